// The places of the old nodes that carry point data (point_data.h), handed
// to the net generators as fixed points beside the single points of the
// outline file, for both net types and whichever outline the run takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvelo/project/point_data.h"

namespace orvelo {

// Appends the places to the meshers' single points (MeshPoints after those
// of the outline file, in the order given), each place once: a place within
// the coincidence tolerance (in both coordinates) of a single point or of
// a place taken before is the same place. A place outside the meshers'
// outline or inside one of its openings (the even-odd rule over every loop,
// as the generators have it) is left out: no node of the new net can stand
// there, and the transfer tells its datum as moved. A place on or beside
// the border (within the tolerance, or within an arc's stepping of it) is
// handed on: the generators put it on the border. The outline file is not
// changed. Needs the meshers' outline and openings set; sets the unit
// factor from the slab description (DrawingScale kept). Returns how many
// places were left out for lying outside the slab.
std::int32_t AddPinnedPoints(const std::vector<PointDataPlace>& places);

// Why a line member cannot be handed to the generators: its number in
// .GL1, the text that tells it (member |1, file |2, place |3, |4) and the
// place; member 0 when every member was handed.
struct MemberRefusal {
    std::int16_t member = 0;
    std::int32_t text = 0;
    double x = 0.0;
    double y = 0.0;
};

// Appends the line members to the meshers' internal lines (after those of
// the outline file, in member order), so that the new net has element
// sides along each: the parts of a member that lie along a side of the
// outline or of an opening, along a line of the outline file or along a
// member handed before (both ends of that side within the coincidence
// tolerance of the member's line) are left to it, and so is a part whose
// two ends lie on arcs of one circle of the border (a chord of it); every
// other part becomes a line, which the generators split where it crosses
// a line, a member or the border and where a fixed point lies on it. A
// member shorter than the tolerance is passed over. A part that leaves the
// slab (through an opening or beyond the outline) or runs within the
// tolerance of a side or line it does not lie on (over more than 20
// tolerances, as the generators refuse lines), or passes within the
// tolerance of a fixed point (MeshPoints) farther off it than .GL2's
// relation allows, is refused: the refusal names the first such member,
// and the lines handed so far stay. The
// outline file is not changed. Needs the meshers' outline, openings and
// lines set; sets the unit factor from the slab description.
// memberOfLine, when given, receives per meshers' line 1..MeshLineCount
// the member it was handed for (0 for a line of the outline file).
MemberRefusal AddMemberLines(const std::vector<MemberLine>& members, std::vector<std::int16_t>* memberOfLine = nullptr);

// The refusal `said` of a generator (error 5) told of the member whose
// line it refuses, or empty: a line within the coincidence tolerance of
// the outline, an opening or another line (texts 190240 to 190242, either
// line a member's) becomes text 190401, a line the grid-based net could
// not follow (190095) text 190402 of the member whose line passes nearest
// its place (unless a line of the outline file passes nearer), each with
// the place the generator gave. memberOfLine as AddMemberLines gives it,
// with the meshers' lines as they were handed; memberFile the .GL1 as
// messages show it.
std::string MemberNamedRefusal(const std::string& said, const std::vector<std::int16_t>& memberOfLine,
                               const std::string& memberFile);

// The first member (in the order given) that the meshers' net does not
// follow over its whole length: stretches of it that no side of the net
// lies on (as .GL2 finds such sides: the point-list routines' relation 2)
// longer than the coincidence tolerance; the refusal names the member, its
// text (one of its own for a stretch between two points of arcs of one
// circle of the border, a chord AddMemberLines left to the arc) and the place where the
// first such stretch begins. Member 0 when every member is followed.
MemberRefusal UnfollowedMember(const std::vector<MemberLine>& members);

// How many nodes of the meshers' net stand at one of the places (within
// the coincidence tolerance in both coordinates).
std::int32_t HeldNodeCount(const std::vector<PointDataPlace>& places);

// The least net through the meshers' fixed points when they are joined by
// triangles: at least 2n - b - 2 triangles for n fixed points of which b
// lie on the border, and n nodes. beyond when either passes the limit of a
// net (32767); the file of `places` (by extension) whose data stand at the
// most distinct places is named then, with its kind and that count.
struct DenseData {
    bool beyond = false;
    std::int64_t elements = 0;
    std::int64_t nodes = 0;
    std::string extension;
    TransferKind kind = TransferKind::Springs;
    std::int32_t fileNodes = 0;
};
DenseData DataBeyondNetLimit(const std::vector<PointDataPlace>& places);

}  // namespace orvelo
