#include "orvelo/wizard/mesh_generation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/adaptive_refinement.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/delaunay/front_points.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/smooth_mesh.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/data_file_io.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/point_data.h"
#include "orvelo/project/services.h"
#include "orvelo/project/transfer.h"
#include "orvelo/wizard/operation_runner.h"
#include "orvelo/wizard/pinned_points.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/forms/types.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/numbertext.h"
#include "platform/runtime/paths.h"

namespace orvelo {

namespace {

bool runStopped() { return RunControl().RunState() == halvex::ExitWithoutSaving; }

void stopRun() { RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving)); }

// The largest index of a 1-based list (0 for a list never sized).
std::int16_t upperBound(std::size_t size) { return checkedNetCount(size == 0 ? 0 : static_cast<long long>(size) - 1); }

// Error 9 unless the list holds the entries 1..count.
template <class T>
void requireEntries(const std::vector<T>& list, long long count) {
    if (count < 0 || static_cast<long long>(list.size()) < count + 1) RaiseGeneratorFault();
}

// Entries 1..count of a 1-based list, entry 0 empty (a list never sized
// gives count 0).
template <class T>
std::vector<T> firstEntries(const std::vector<T>& list, std::int16_t count) {
    std::vector<T> copy(static_cast<std::size_t>(count) + 1);
    if (count > 0) std::copy(list.begin() + 1, list.begin() + count + 1, copy.begin() + 1);
    return copy;
}

// A grid of count intervals: count + 1 lines, so count + 1 must be a count.
std::int16_t gridLineCount(std::int16_t intervals) {
    if (intervals < 0) RaiseGeneratorFault();
    return checkedNetCount(static_cast<long long>(intervals) + 1);
}

// A grid of 0 intervals may come without its one line (a project without
// net files has no grid); the line is then 0.
std::vector<float> copyGridLines(const std::vector<float>& from, std::int16_t intervals) {
    const std::int16_t lines = gridLineCount(intervals);
    if (intervals == 0 && from.size() < 2) return std::vector<float>(2, 0.0f);
    requireEntries(from, lines);
    return std::vector<float>(from.begin(), from.begin() + lines + 1);
}

// The user is told why no net replaces the project's net.
void showCannotGenerate(std::int32_t textNo) {
    const quillon::ClsLanguageText& texts = LanguageTexts();
    forms::MsgBox(texts.GetText(textNo), forms::vbExclamation | texts.MessageBoxFlags());
}

// Copies the caller's net into the old net, which the size function
// interpolates over.
void copyOldNet(std::int16_t nodeCount, const std::vector<float>& nodeX, const std::vector<float>& nodeY,
                std::int16_t elementCount, const std::vector<NetElement>& elementList) {
    Declar& d = declar();
    BasOrvelo& old = basOrvelo();
    requireEntries(nodeX, nodeCount);
    requireEntries(nodeY, nodeCount);
    requireEntries(elementList, elementCount);
    d.OldNodeCount = nodeCount;
    old.OldNodeX = firstEntries(nodeX, nodeCount);
    old.OldNodeY = firstEntries(nodeY, nodeCount);
    old.OldElementCount = elementCount;
    old.OldElementList = firstEntries(elementList, elementCount);
}

std::string denseDataText(std::int32_t textNo) {
    const DenseData& dense = meshGenerationRun().denseData;
    const quillon::ClsLanguageText& texts = LanguageTexts();
    return texts.GetText(
        rt::Variant(quillon::TextNo(textNo)),
        {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(dense.nodes)), rt::Variant("|2"), rt::Variant(dense.fileNodes),
         rt::Variant("|3"), rt::Variant(texts.GetText(rt::Variant(TransferKindTextNo(dense.kind)))), rt::Variant("|4"),
         rt::Variant(ShownFilePath(CurrentProjectFile(dense.extension), true)), rt::Variant("|5"),
         rt::Variant(static_cast<std::int32_t>(std::min<std::int64_t>(dense.elements, 2147483647)))});
}

// A generator's refusal of one of the lines a member was handed as names
// the member, its file and the place instead (error 5, as the generator's).
void rethrowNamingMember(const rt::RuntimeError& error) {
    if (error.number() != 5) return;
    const std::string named = MemberNamedRefusal(error.description(), meshGenerationRun().memberOfLine, ShownFilePath(CurrentProjectFile("GL1"), true));
    if (!named.empty()) throw rt::RuntimeError(5, named);
}

// Operation 0 itself (GenerateMeshByType). An outline taken as it stands
// is checked before any net is made (the check sets the unit factor from
// the slab).
void generateByType() {
    const Declar& d = declar();
    if (!d.RecalculateBoundaryFlag) CheckSlabDescription(rt::projectFilePath(d.CurrentDataDir, d.CurrentProjectName, "PL8"));
    if (d.MeshType != 5) {
        // A grid-based net, made to follow the size field. A stopped
        // generation is not refined: its net is never taken. A net past
        // the limit where the fixed points alone, joined by triangles off
        // the grid, would pass it is told as their doing.
        try {
            GenerateGridBasedMesh();
            if (!runStopped()) RefineMeshAdaptively();
        } catch (const rt::RuntimeError& error) {
            if (error.number() != 6 || !meshGenerationRun().denseData.beyond) throw;
            throw rt::RuntimeError(6, denseDataText(190405));
        }
        return;
    }
    // A triangulation, then the smoothing (25 passes) and the boundary front
    // points as asked. Both set the run state to 0 when they start, so they
    // follow only a generation that did not stop the run: a stopped
    // generation's net is never taken.
    GenerateDelaunayMesh();
    RunTriangulationFollowUps();
}

void showMemberRefusal(const MemberRefusal& refusal) {
    forms::screen().MousePointer(forms::vbDefault);
    const quillon::ClsLanguageText& texts = LanguageTexts();
    forms::MsgBox(texts.GetText(rt::Variant(refusal.text),
                                {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(refusal.member)),
                                 rt::Variant("|2"), rt::Variant(ShownFilePath(CurrentProjectFile("GL1"), true)),
                                 rt::Variant("|3"), rt::Variant(MessagePlace(refusal.x, refusal.y, 7))}),
                  forms::vbExclamation | texts.MessageBoxFlags());
}

// The members become lines of the meshers, and point data that alone need
// more than a triangulated net may hold stop its run (a grid-based run is
// told so if it passes the limit: GenerateMeshByType); false when the run
// stops (the user told why).
bool handDataOn(const std::vector<PointDataPlace>& places, const std::vector<MemberLine>& members, bool triangles) {
    const MemberRefusal refusal = AddMemberLines(members, &meshGenerationRun().memberOfLine);
    if (refusal.member != 0) {
        showMemberRefusal(refusal);
        return false;
    }
    DenseData& dense = meshGenerationRun().denseData;
    dense = DataBeyondNetLimit(places);
    if (!triangles || !dense.beyond) return true;
    forms::screen().MousePointer(forms::vbDefault);
    forms::MsgBox(denseDataText(190403), forms::vbExclamation | LanguageTexts().MessageBoxFlags());
    return false;
}

// About how many elements the size field asks for over the old net: each
// old element's area over that of an element at the mean target size of
// its corners (within the smallest and largest element size).
double elementsAskedFor(bool triangles) {
    const Declar& d = declar();
    const BasOrvelo& old = basOrvelo();
    double asked = 0.0;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(std::max<std::int16_t>(old.OldElementCount, 0)) &&
                            e < old.OldElementList.size();
         ++e) {
        const NetElement& element = old.OldElementList[e];
        double area = 0.0, size = 0.0;
        int corners = 0;
        for (int k = 1; k <= element.CornerCount && k <= 4; ++k) {
            const auto a = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k)]);
            const auto b = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k == element.CornerCount ? 1 : k + 1)]);
            if (a < 1 || a >= old.OldNodeX.size() || b < 1 || b >= old.OldNodeX.size() || a >= old.OldNodeY.size() ||
                b >= old.OldNodeY.size())
                return 0.0;
            area += double(old.OldNodeX[a]) * old.OldNodeY[b] - double(old.OldNodeX[b]) * old.OldNodeY[a];
            if (a < d.NodeTargetSize.size()) size += d.NodeTargetSize[a], ++corners;
        }
        if (corners == 0) return 0.0;
        size /= corners;
        if (d.MaxElementSize > 0.0f) size = std::min(size, double(d.MaxElementSize));
        if (d.MinElementSize > 0.0f) size = std::max(size, double(d.MinElementSize));
        if (!(size > 0.0)) return 0.0;
        asked += std::fabs(area) / 2.0 / (triangles ? 0.433 * size * size : size * size);
    }
    return asked;
}

// Where most nodes of the new net are old nodes that point data fix and
// the net is much finer than the size field asks for, the data held it.
void noteHeldNet(const std::vector<PointDataPlace>& places) {
    const BasDelaunay& m = basDelaunay();
    const std::int32_t held = HeldNodeCount(places);
    if (2 * held <= m.MeshNodeCount) return;
    const double asked = elementsAskedFor(declar().MeshType == 5);
    if (!(asked > 0.0) || m.MeshElementCount <= 1.5 * asked) return;
    const quillon::ClsLanguageText& texts = LanguageTexts();
    meshGenerationRun().heldNetNote = texts.GetText(rt::Variant(quillon::TextNo(190404)),
                                                    {rt::Variant("|1"), rt::Variant(held), rt::Variant("|2"),
                                                     rt::Variant(static_cast<std::int32_t>(m.MeshNodeCount)), rt::Variant("|3"),
                                                     rt::Variant(static_cast<std::int32_t>(m.MeshElementCount)), rt::Variant("|4"),
                                                     rt::Variant(static_cast<std::int32_t>(std::lround(asked)))});
}

}  // namespace

MeshGenerationRun& meshGenerationRun() {
    static MeshGenerationRun run;
    return run;
}

void resetMeshGenerationRun() { meshGenerationRun() = MeshGenerationRun{}; }

const PinnedPlaces& LastPinnedPlaces() { return meshGenerationRun().pinnedPlaces; }

std::string PinnedOutsideNote() {
    const std::int32_t outside = meshGenerationRun().pinnedPlaces.outside;
    if (outside <= 0) return "";
    return LanguageTexts().GetText(quillon::TextNo(190423), {rt::Variant("|1"), rt::Variant(outside)});
}

std::string TakeHeldNetNote() {
    std::string note = std::move(meshGenerationRun().heldNetNote);
    meshGenerationRun().heldNetNote.clear();
    return note;
}

std::int16_t GenerateFENet(std::int16_t& /*OutlinePieceCount*/, std::vector<OutlinePiece>& OutlinePieces,
                           std::int16_t& NodeCount, std::vector<float>& NodeX, std::vector<float>& NodeY,
                           std::int16_t& ElementCount, std::vector<NetElement>& ElementList,
                           std::int16_t& GridCountX, std::vector<float>& GridX, std::int16_t& GridCountY,
                           std::vector<float>& GridY, std::int16_t& OpeningCount,
                           std::vector<std::int16_t>& OpeningPieceCount,
                           std::vector<std::vector<OutlinePiece>>& OpeningPieces, std::int16_t& /*LineCount*/,
                           std::vector<halvex::SinglePoint>& LineStart,
                           std::vector<halvex::SinglePoint>& LineEnd, std::int16_t& /*SinglePointCount*/,
                           std::vector<halvex::SinglePoint>& SinglePoints, std::string LengthUnit,
                           double LengthFactor, std::string NumberFormat) {
    if (runStopped()) return 0;
    Declar& d = declar();
    BasDelaunay& m = basDelaunay();
    MeshGenerationRun& run = meshGenerationRun();
    run.pinnedPlaces = {};
    try {
        d.NumberFormat = std::move(NumberFormat);
        d.LengthUnit = std::move(LengthUnit);
        d.LengthFactor = LengthFactor;
        // Smoothing and boundary front points follow a triangulation only.
        if (d.MeshType >= 0 && d.MeshType <= 4) {
            d.SmoothMeshFlag = false;
            d.BoundaryFrontPointsFlag = false;
        }

        copyOldNet(NodeCount, NodeX, NodeY, ElementCount, ElementList);
        FindSingularPoints();

        // Grid lines: count + 1 lines at 1..count + 1.
        m.MeshGridX = copyGridLines(GridX, GridCountX);
        m.MeshGridCountX = GridCountX;
        m.MeshGridY = copyGridLines(GridY, GridCountY);
        m.MeshGridCountY = GridCountY;

        // The outline: as many pieces as the list holds.
        const std::int16_t outlineCount = upperBound(OutlinePieces.size());
        m.MeshOutline = firstEntries(OutlinePieces, outlineCount);
        m.MeshOutlineCount = outlineCount;

        // The openings, sized (0..count, 0..largest piece count).
        if (OpeningCount < 0) RaiseGeneratorFault();
        requireEntries(OpeningPieceCount, OpeningCount);
        requireEntries(OpeningPieces, OpeningCount);
        std::int16_t largest = 0;
        for (std::int32_t o = 1; o <= OpeningCount; ++o) {
            if (OpeningPieceCount[o] < 0) RaiseGeneratorFault();
            requireEntries(OpeningPieces[o], OpeningPieceCount[o]);
            largest = std::max(largest, OpeningPieceCount[o]);
        }
        m.MeshOpeningCount = OpeningCount;
        m.MeshOpeningPieceCount.assign(OpeningCount + 1, 0);
        m.MeshOpenings.assign(OpeningCount + 1, std::vector<OutlinePiece>(largest + 1));
        for (std::int32_t o = 1; o <= OpeningCount; ++o) {
            m.MeshOpeningPieceCount[o] = OpeningPieceCount[o];
            std::copy(OpeningPieces[o].begin() + 1, OpeningPieces[o].begin() + OpeningPieceCount[o] + 1,
                      m.MeshOpenings[o].begin() + 1);
        }

        // Internal lines (every start needs its end) and single points.
        const std::int16_t lineCount = upperBound(LineStart.size());
        requireEntries(LineEnd, lineCount);
        m.MeshLineStart = firstEntries(LineStart, lineCount);
        m.MeshLineEnd = firstEntries(LineEnd, lineCount);
        m.MeshLineCount = lineCount;
        const std::int16_t pointCount = upperBound(SinglePoints.size());
        m.MeshPoints = firstEntries(SinglePoints, pointCount);
        m.MeshPointCount = pointCount;
        // Every old node that carries point data is a fixed point too, so
        // its data keep their places, and every line member a line, so
        // that element sides follow it (the outline file stays as it is).
        std::vector<PointDataPlace> places;
        std::vector<MemberLine> members;
        run.heldNetNote.clear();
        // (What this run hands on for its operation 0 only.)
        run.denseData = DenseData{};
        run.memberOfLine.clear();
        if (d.SourceNetLoaded) {
            if (!ReadPointDataPlaces(d.SourceNet, places, &members)) {
                stopRun();
                return 0;
            }
            run.pinnedPlaces.outside = AddPinnedPoints(places);
            run.pinnedPlaces.places = places;
            if (!handDataOn(places, members, d.MeshType == 5)) {
                stopRun();
                return 0;
            }
        }

        RunWaitOperation(OpGenerateMesh);
        run.denseData = DenseData{};
        run.memberOfLine.clear();
        if (!runStopped() && m.MeshElementCount > 0 && m.MeshNodeCount > 0) {
            const MemberRefusal unfollowed = UnfollowedMember(members);
            if (unfollowed.member != 0) {
                showMemberRefusal(unfollowed);
                stopRun();
            } else {
                noteHeldNet(places);
            }
        }

        // Only a net generated whole replaces the project's net: a failed or
        // stopped generation, or one that made no element, leaves the old
        // net and stops the run.
        if (!runStopped() && (m.MeshElementCount <= 0 || m.MeshNodeCount <= 0)) {
            forms::screen().MousePointer(forms::vbDefault);
            showCannotGenerate(quillon::TextNo(190013));
            stopRun();
        }
        if (runStopped()) {
            std::int16_t nodes = 0;
            std::int16_t elements = 0;
            std::vector<float> x;
            std::vector<float> y;
            std::vector<NetElement> list;
            CopyOutFENet(nodes, x, y, elements, list);  // empties the meshers' net
            return 0;
        }

        GridCountX = m.MeshGridCountX;
        GridX = copyGridLines(m.MeshGridX, m.MeshGridCountX);
        GridCountY = m.MeshGridCountY;
        GridY = copyGridLines(m.MeshGridY, m.MeshGridCountY);
        CopyOutFENet(NodeCount, NodeX, NodeY, ElementCount, ElementList);
        return 0;
    } catch (const forms::MsgBoxError&) {
        throw;  // a box nobody answers is a fault of a test
    } catch (const std::exception&) {
        run.denseData = DenseData{};
        run.memberOfLine.clear();
        HandleError();
        stopRun();
        operationRunner().CurrentOperation.reset();
        // The meshers' net is never left for a later run.
        m.MeshNodeCount = 0;
        m.MeshElementCount = 0;
        m.MeshNodeX.assign(1, 0.0f);
        m.MeshNodeY.assign(1, 0.0f);
        m.MeshElementList.assign(1, NetElement{});
        return -1;
    }
}

void CopyOutFENet(std::int16_t& NodeCount, std::vector<float>& NodeX, std::vector<float>& NodeY,
                  std::int16_t& ElementCount, std::vector<NetElement>& ElementList) {
    BasDelaunay& m = basDelaunay();
    const std::int16_t nodes = std::max<std::int16_t>(m.MeshNodeCount, 0);
    const std::int16_t elements = std::max<std::int16_t>(m.MeshElementCount, 0);
    requireEntries(m.MeshNodeX, nodes);
    requireEntries(m.MeshNodeY, nodes);
    requireEntries(m.MeshElementList, elements);
    // Entry 0 of the mesher's coordinates is its scratch slot; a project
    // list holds nothing there.
    std::vector<float> x = firstEntries(m.MeshNodeX, nodes);
    std::vector<float> y = firstEntries(m.MeshNodeY, nodes);
    std::vector<NetElement> list = firstEntries(m.MeshElementList, elements);
    NodeCount = nodes;
    NodeX = std::move(x);
    NodeY = std::move(y);
    ElementCount = elements;
    ElementList = std::move(list);
    m.MeshElementCount = 0;
    m.MeshNodeCount = 0;
    m.MeshElementList.assign(1, NetElement{});
    m.MeshNodeY.assign(1, 0.0f);
    m.MeshNodeX.assign(1, 0.0f);
}

void FindSingularPoints() {
    const Declar& d = declar();
    drovik::ClsWaitWindow* window = OperationWaitWindow();
    try {
        if (window) {
            window->StatusText(LanguageTexts().GetText(rt::Variant(quillon::TextNo(190435))));
            window->ProgressMax(d.OldNodeCount);
        }
        for (std::int32_t n = 1; n <= d.OldNodeCount; ++n) {
            if (window && OperationStopRequested(true)) return;
            if (static_cast<std::size_t>(n) >= d.NodeTargetSize.size()) RaiseGeneratorFault();
        }
    } catch (const forms::MsgBoxError&) {
        throw;
    } catch (const std::exception&) {
        HandleError();
    }
}

void GenerateMeshByType() {
    try {
        generateByType();
    } catch (const rt::RuntimeError& error) {
        rethrowNamingMember(error);
        throw;
    }
}

void RunTriangulationFollowUps() {
    const Declar& d = declar();
    const std::int64_t underBeforeSmoothing = d.SmoothMeshFlag && !runStopped() ? SmoothMesh(25) : -1;
    if (d.BoundaryFrontPointsFlag && !runStopped()) AddBoundaryFrontPoints(underBeforeSmoothing);
}

}  // namespace orvelo
