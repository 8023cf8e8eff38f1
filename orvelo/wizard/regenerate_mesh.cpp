/*
 * Checks the slab's dimensions, builds its outline in the basDelaunay() record and regenerates the
 * net with the generator that MeshType selects: type 5 goes to GenerateDelaunayMesh, types 6 to 8
 * go to GeneratePolarMesh, and every other type goes to GenerateGridBasedMesh. Input and output
 * pass through the shared declar(), basDelaunay() and basOrvelo() records, not through parameters.
 * For type 5 the size field is one of two things: the project net itself, when its counts match
 * the field, or a one-node field of MaxElementSize that UniformSizeField installs for the length
 * of the call. RegenerateMeshOperation wraps the regeneration so that MeshType and MinAngle come
 * back unchanged. It then runs the triangulation follow-ups unless the run was stopped or the slab
 * is an annulus.
 */
#include "orvelo/wizard/regenerate_mesh.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "orvelo/gridmesh/polar_mesh.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "orvelo/wizard/mesh_generation.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// SlabShape codes that BuildSlabOutline draws as circles. Every other shape becomes a rectangle of
// SlabLength by SlabWidth.
constexpr std::int16_t kCircle = 2;
constexpr std::int16_t kAnnulus = 5;

// Mesh types 6, 7 and 8 are the ones checked by CheckPolarInput and handed to GeneratePolarMesh.
bool isPolarType(std::int16_t type) { return type >= 6 && type <= 8; }

rt::Variant valueText(float value) { return rt::Variant(MessageNumber(value, 7)); }

// Refuses zero, negatives, NaN and infinities. NaN already fails the comparison, and isfinite
// catches positive infinity.
bool positive(float value) { return value > 0.0f && std::isfinite(value); }

// Operation 9 made a size field for the current project net, and the
// project net holds what its counts say.
bool fieldCoversProjectNet(const Declar& d) {
    const auto nodes = static_cast<std::size_t>(d.NodeCount);
    // The arrays are indexed from 1, so a net of n nodes needs more than n entries. For example,
    // NodeCount 10 needs NodeTargetSize, NodeX and NodeY of at least 11 entries, and ElementList
    // needs more than ElementCount entries. OldNodeCount equal to NodeCount ties the field to this
    // net.
    return d.NodeCount > 0 && d.OldNodeCount == d.NodeCount && d.NodeTargetSize.size() > nodes &&
           d.NodeX.size() > nodes && d.NodeY.size() > nodes && d.ElementCount >= 0 &&
           d.ElementList.size() > static_cast<std::size_t>(d.ElementCount);
}

// A slab whose sizes no net can be made for: error 5 with text textNo.
[[noreturn]] void refuseSlab(std::int32_t textNo, std::vector<rt::Variant> pairs) {
    // The pairs alternate a marker such as "|1" with the value that belongs to it, and go to
    // GetText together with the text number.
    rt::raise(5, LanguageTexts().GetText(rt::Variant(textNo), pairs));
}

void checkSlabInput(const Declar& d) {
    // Polar types have their own check, which also sees the division count, and they skip the
    // shape checks below.
    if (isPolarType(d.MeshType)) {
        CheckPolarInput(d.SlabShape, d.SlabLength, d.SlabWidth, d.PolarDivisionCount, d.MeshType);
    } else if (d.SlabShape == kCircle || d.SlabShape == kAnnulus) {
        // For a circle or annulus, SlabLength is the outer diameter; BuildSlabOutline uses half of
        // it as the radius.
        if (!positive(d.SlabLength)) refuseSlab(quillon::TextNo(190431), {rt::Variant("|1"), valueText(d.SlabLength)});
        // An annulus also needs an inner diameter SlabWidth strictly between 0 and the outer one.
        // With length 10, a width of 10 is refused and a width of 4 is accepted; NaN fails the
        // comparison as well.
        if (d.SlabShape == kAnnulus && !(d.SlabWidth > 0.0f && d.SlabWidth < d.SlabLength))
            refuseSlab(quillon::TextNo(190432),
                       {rt::Variant("|1"), valueText(d.SlabLength), rt::Variant("|2"), valueText(d.SlabWidth)});
    } else if (!positive(d.SlabLength) || !positive(d.SlabWidth)) {
        refuseSlab(quillon::TextNo(190433),
                   {rt::Variant("|1"), valueText(d.SlabLength), rt::Variant("|2"), valueText(d.SlabWidth)});
    }
    // MaxElementSize matters only when the project net cannot serve as the size field, so it is
    // checked only in that case.
    if (d.MeshType == 5 && !fieldCoversProjectNet(d) && !positive(d.MaxElementSize))
        refuseSlab(quillon::TextNo(190434), {rt::Variant("|1"), valueText(d.MaxElementSize)});
}

// The project net becomes the old net the size field belongs to.
void useProjectNetAsOldNet(const Declar& d) {
    BasOrvelo& old = basOrvelo();
    const auto nodes = static_cast<std::size_t>(d.NodeCount) + 1;
    const auto elements = static_cast<std::size_t>(d.ElementCount) + 1;
    // Copies entries 0..NodeCount inclusive. For NodeCount 10 that is 11 values, which
    // fieldCoversProjectNet has already guaranteed exist.
    old.OldNodeX.assign(d.NodeX.begin(), d.NodeX.begin() + static_cast<std::ptrdiff_t>(nodes));
    old.OldNodeY.assign(d.NodeY.begin(), d.NodeY.begin() + static_cast<std::ptrdiff_t>(nodes));
    old.OldElementCount = d.ElementCount;
    old.OldElementList.assign(d.ElementList.begin(), d.ElementList.begin() + static_cast<std::ptrdiff_t>(elements));
    // Slot 0 of the old element list is reset to an empty element, whatever the project list held
    // there.
    old.OldElementList[0] = NetElement{};
}

// While it lives, the size function answers `size` everywhere: a field of
// one old node and no element. The field and the old net are put back
// afterwards, whatever happened.
class UniformSizeField {
public:
    // Moves the current field and old net into the members, so that the destructor can move them
    // back unchanged.
    explicit UniformSizeField(float size)
        : d_(declar()), old_(basOrvelo()), nodeCount_(d_.OldNodeCount), sizes_(std::move(d_.NodeTargetSize)),
          nodeX_(std::move(old_.OldNodeX)), nodeY_(std::move(old_.OldNodeY)), elementCount_(old_.OldElementCount),
          elements_(std::move(old_.OldElementList)) {
        // The single old node is index 1. The entries at index 0 only fill the unused slot.
        d_.OldNodeCount = 1;
        d_.NodeTargetSize = {0.0f, size};
        old_.OldNodeX = {0.0f, 0.0f};
        old_.OldNodeY = {0.0f, 0.0f};
        old_.OldElementCount = 0;
        old_.OldElementList.assign(1, NetElement{});
    }
    // Runs both on a normal return and when GenerateDelaunayMesh throws, so the project's field is
    // never left replaced.
    ~UniformSizeField() {
        d_.OldNodeCount = nodeCount_;
        d_.NodeTargetSize = std::move(sizes_);
        old_.OldNodeX = std::move(nodeX_);
        old_.OldNodeY = std::move(nodeY_);
        old_.OldElementCount = elementCount_;
        old_.OldElementList = std::move(elements_);
    }
    // A copy would restore the saved state a second time.
    UniformSizeField(const UniformSizeField&) = delete;
    UniformSizeField& operator=(const UniformSizeField&) = delete;

private:
    Declar& d_;
    BasOrvelo& old_;
    std::int16_t nodeCount_;
    std::vector<float> sizes_;
    std::vector<float> nodeX_;
    std::vector<float> nodeY_;
    std::int16_t elementCount_;
    std::vector<NetElement> elements_;
};

// Four quarter arcs of radius rho about (c, c), counter-clockwise from
// (c + rho, c), into pieces 1..4.
void quarterArcs(std::vector<OutlinePiece>& pieces, float c, float rho) {
    // The start points lie at 0, 90, 180 and 270 degrees. Piece k ends where piece k+1 starts, and
    // % 4 closes the ring. With c 5 and rho 5 the path is (10,5), (5,10), (0,5), (5,0), then back
    // to (10,5). Slot 0 of pieces is left untouched, so the vector needs at least five entries.
    const float startX[4] = {c + rho, c, c - rho, c};
    const float startY[4] = {c, c + rho, c, c - rho};
    for (int k = 0; k < 4; ++k) {
        OutlinePiece& piece = pieces[static_cast<std::size_t>(k) + 1];
        piece = OutlinePiece{};
        piece.IsArc = true;
        piece.X1 = startX[k];
        piece.Y1 = startY[k];
        piece.X2 = startX[(k + 1) % 4];
        piece.Y2 = startY[(k + 1) % 4];
        piece.XC = c;
        piece.YC = c;
        piece.Direction = true;
    }
}

// MeshType and MinAngle as the caller had them, on every way out.
class KeepNetParameters {
public:
    // Saves the values on construction and restores them in the destructor, so a throw from
    // RegenerateMesh also puts them back.
    KeepNetParameters() : d_(declar()), meshType_(d_.MeshType), minAngle_(d_.MinAngle) {}
    ~KeepNetParameters() {
        d_.MeshType = meshType_;
        d_.MinAngle = minAngle_;
    }
    KeepNetParameters(const KeepNetParameters&) = delete;
    KeepNetParameters& operator=(const KeepNetParameters&) = delete;

private:
    Declar& d_;
    std::int16_t meshType_;
    float minAngle_;
};

// Tests for the state that RegenerateMesh sets when a stop was requested before any work.
bool runStopped() { return RunControl().RunState() == halvex::ExitWithoutSaving; }

}  // namespace

void BuildSlabOutline() {
    const Declar& d = declar();
    BasDelaunay& m = basDelaunay();
    // An annulus has one opening, the inner circle. Other shapes have none.
    const std::int16_t openings = d.SlabShape == kAnnulus ? 1 : 0;
    m.MeshOutlineCount = 4;
    // Pieces are numbered 1..4 and slot 0 stays unused, hence five entries.
    m.MeshOutline.assign(5, OutlinePiece{});
    m.MeshOpeningCount = openings;
    m.MeshOpeningPieceCount.assign(static_cast<std::size_t>(openings) + 1, 0);
    // Every opening gets five piece slots, but only the annulus fills them.
    m.MeshOpenings.assign(static_cast<std::size_t>(openings) + 1, std::vector<OutlinePiece>(5));

    // Rectangle corners run counter-clockwise from the origin: (0,0), (L,0), (L,W), (0,W).
    if (d.SlabShape != kCircle && d.SlabShape != kAnnulus) {
        const float L = d.SlabLength;
        const float W = d.SlabWidth;
        m.MeshOutline[1] = straightPiece(0.0f, 0.0f, L, 0.0f);
        m.MeshOutline[2] = straightPiece(L, 0.0f, L, W);
        m.MeshOutline[3] = straightPiece(L, W, 0.0f, W);
        m.MeshOutline[4] = straightPiece(0.0f, W, 0.0f, 0.0f);
        return;
    }
    // The centre (c,c) keeps the circle inside the square 0..SlabLength. For example, SlabLength 8
    // gives centre (4,4) and radius 4, and an annulus of width 3 gets an inner radius of 1.5.
    const float c = d.SlabLength / 2.0f;
    quarterArcs(m.MeshOutline, c, d.SlabLength / 2.0f);
    if (d.SlabShape == kAnnulus) {
        quarterArcs(m.MeshOpenings[1], c, d.SlabWidth / 2.0f);
        m.MeshOpeningPieceCount[1] = 4;
    }
}

void RegenerateMesh() {
    Declar& d = declar();
    // Clears the previous run's state, so an earlier stop is not read as a stop of this run.
    RunControl().RunState(0);
    mesher::ShowStatusText(quillon::TextNo(100036));
    if (mesher::StopRequested(false)) {
        // Marks the run as stopped, so RegenerateMeshOperation skips the follow-ups.
        RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving));
        return;
    }
    // Raises before the outline or net is touched.
    checkSlabInput(d);
    BuildSlabOutline();
    // The unit factor of this slab, whatever ran before (DrawingScale and
    // MarkSize are written by the Delaunay generation alone).
    SetScaleFromSlabDescription();

    if (d.MeshType == 5) {
        if (fieldCoversProjectNet(d)) {
            useProjectNetAsOldNet(d);
            GenerateDelaunayMesh();
        } else {
            // The uniform field lives only in this block, so the project field and old net return
            // as soon as GenerateDelaunayMesh ends, either by returning or by throwing.
            const UniformSizeField uniform(d.MaxElementSize);
            GenerateDelaunayMesh();
        }
    } else if (isPolarType(d.MeshType)) {
        GeneratePolarMesh();
    } else {
        GenerateGridBasedMesh();
    }
}

void RegenerateMeshOperation() {
    const KeepNetParameters keep;
    RegenerateMesh();
    // KeepNetParameters restores MeshType and MinAngle only when this function leaves, so the
    // follow-ups still see whatever values the generation left.
    if (runStopped() || declar().SlabShape == kAnnulus) return;
    RunTriangulationFollowUps();
}

}  // namespace orvelo
