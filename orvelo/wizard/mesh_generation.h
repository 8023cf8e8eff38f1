// The net-generation entry (the module `BasMeshGeneration`): the one bridge
// between the project's net and the meshers.
//
// GenerateFENet copies the project's net into the old net that the size
// function reads (declar().OldNodeCount, basOrvelo()), runs the pass over
// the old net, copies the slab description and the grid into the meshers'
// arrays (basDelaunay()), runs operation 0 in its wait window and hands the
// generated net back into the caller's net arrays. Operation 0 itself is
// GenerateMeshByType.
//
// Lists are 1-based (entry 0 unused); the grid lists hold count + 1 lines at
// 1..count + 1; the opening pieces are [opening][piece].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/model/net.h"
#include "orvelo/project/point_data.h"
#include "orvelo/wizard/pinned_points.h"

namespace orvelo {

// Makes a new net for the slab description. OutlinePieceCount, LineCount
// and SinglePointCount are not read: the counts are taken from the lists'
// sizes. The net arguments are the old net on the way in and the new net on
// the way out; the grid goes to the meshers and back. The meshers' single
// points are SinglePoints followed by the places of the input project's
// point data on its net (declar().SourceNet, when opening read it;
// point_data.h, AddPinnedPoints): the new net keeps a node at each. The
// line members of the input project become internal lines of the meshers
// after LineStart/LineEnd (AddMemberLines; LineStart and LineEnd stay as
// they were). A point-data file that cannot be read (told by its reader), a
// member the meshers cannot follow (told by name, file and place) and
// fixed points that alone need more than a net may hold (told with their
// kind and file) set the run state to 3 before anything is generated; so
// does a generated net that does not follow every member over its whole
// length (UnfollowedMember, told likewise), and the project keeps its net.
// Where the fixed points held the new net, TakeHeldNetNote gives the note.
//
// Returns 0 at once, changing nothing, when the run state is 3. The project's
// net is replaced only by a net that was generated whole: when operation 0
// failed, was stopped or left no net (an outline of fewer than three pieces
// makes none), the net arguments keep the old net, the run state is 3 (the
// user told "No FE net could be generated ..." when nothing else said why)
// and 0 is returned. An error of its own steps (lists that do not agree
// with each other, a count that overflows) is reported, the run state
// becomes 3, the current operation is released and -1 is returned. The
// meshers' net is empty afterwards in every case.
std::int16_t GenerateFENet(std::int16_t& OutlinePieceCount, std::vector<OutlinePiece>& OutlinePieces,
                           std::int16_t& NodeCount, std::vector<float>& NodeX, std::vector<float>& NodeY,
                           std::int16_t& ElementCount, std::vector<NetElement>& ElementList,
                           std::int16_t& GridCountX, std::vector<float>& GridX, std::int16_t& GridCountY,
                           std::vector<float>& GridY, std::int16_t& OpeningCount,
                           std::vector<std::int16_t>& OpeningPieceCount,
                           std::vector<std::vector<OutlinePiece>>& OpeningPieces, std::int16_t& LineCount,
                           std::vector<halvex::SinglePoint>& LineStart,
                           std::vector<halvex::SinglePoint>& LineEnd, std::int16_t& SinglePointCount,
                           std::vector<halvex::SinglePoint>& SinglePoints, std::string LengthUnit,
                           double LengthFactor, std::string NumberFormat);

// The places of point data the last GenerateFENet handed the generators as
// fixed points, and how many of them AddPinnedPoints left out for lying
// outside the slab (their data then stand at the nearest node): the closing
// message tells both (PinnedOutsideNote, SmallestAngleNote). Empty before a
// generation and after one without a source net.
struct PinnedPlaces {
    std::vector<PointDataPlace> places;
    std::int32_t outside = 0;
};
const PinnedPlaces& LastPinnedPlaces();

// The generation's run record (the module data of `BasMeshGeneration`):
// what one GenerateFENet hands its operation 0 and the closing message.
struct MeshGenerationRun {
    // The fixed points of point data (LastPinnedPlaces).
    PinnedPlaces pinnedPlaces;
    // The note where point data held the net (TakeHeldNetNote).
    std::string heldNetNote;
    // The least net through the fixed points of the run, and the file that
    // names them (operation 0 only).
    DenseData denseData;
    // Per line of the meshers, the member it was handed for (0: a line of
    // the outline file; operation 0 only).
    std::vector<std::int16_t> memberOfLine;
};
MeshGenerationRun& meshGenerationRun();
// Tests only: the record of a fresh start.
void resetMeshGenerationRun();
// The closing message's line for the places left out (text 190423), "" when
// none was.
std::string PinnedOutsideNote();
// The closing note of the last GenerateFENet where point data held its
// net (more than half of the new nodes stand where point data fix old
// nodes, and the net has over 1.5 times the elements the size field asks
// for over the old net), emptied; empty when they did not.
std::string TakeHeldNetNote();

// Moves the meshers' net (MeshNodeCount, MeshNodeX, MeshNodeY,
// MeshElementCount, MeshElementList) into the given arrays and empties the
// meshers' net.
void CopyOutFENet(std::int16_t& NodeCount, std::vector<float>& NodeX, std::vector<float>& NodeY,
                  std::int16_t& ElementCount, std::vector<NetElement>& ElementList);

// The pass over the old net before a generation: "Determining singular
// points" on the wait window of the current operation, one progress step per
// old node, each reading that node's target size. A stop ends the pass; an
// error (a size field shorter than the old net) is reported and ends the
// pass. Neither changes the run state.
void FindSingularPoints();

// Operation 0: the new net by MeshType. Without RecalculateBoundaryFlag the
// slab description is checked first (CheckSlabDescription, error 5 for a
// broken one). 5: GenerateDelaunayMesh, then
// SmoothMesh (25 passes) when SmoothMeshFlag and AddBoundaryFrontPoints
// when BoundaryFrontPointsFlag, each only when the generation did not stop
// the run; any other type: GenerateGridBasedMesh, then RefineMeshAdaptively
// (unless the generation stopped the run).
void GenerateMeshByType();

// What follows a triangulation: SmoothMesh (25 passes) when SmoothMeshFlag,
// then AddBoundaryFrontPoints when BoundaryFrontPointsFlag, each only while
// the run state is not 3 (a stopped or failed generation's net is never
// smoothed or completed, and its state 3 is never cleared by them).
void RunTriangulationFollowUps();

}  // namespace orvelo
