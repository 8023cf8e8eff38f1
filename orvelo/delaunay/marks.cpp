/*
 * Carries fixed-node and constraint-side marks of the mesher elements across a change of the net,
 * and sets the mesher extents and drawing scale. SaveBoundaryFlags gathers corner flags into the
 * 1-based FixedNodes and ConstraintEdges lists. ResetSideFlags clears side bits.
 * RestoreBoundaryFlags then writes the marks back through a ListedBoundaryMarks built once from
 * the lists, and empties them. ResetAndRestoreBoundaryFlags does the last two in one pass.
 * SetScaleFromSlabDescription measures the slab, widens the box and derives the geometry unit
 * factor from it.
 */
#include "orvelo/delaunay/marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/model/declar.h"
#include "orvelo/model/net_scale.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// Orders the ends so both directions of a side give one key, the lower end in the high half;
// sideKey(7, 3) and sideKey(3, 7) are both 3 << 32 | 7.
std::uint64_t sideKey(std::int32_t a, std::int32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Every loop here reads corners 1..count, so an element of more than 4 corners stops the pass with
// a generator fault.
int cornersOf(const NetElement& element) {
    if (element.CornerCount > 4) RaiseGeneratorFault();
    return element.CornerCount;
}

// Corners are 1-based and wrap: with count 3, corner 3 is followed by corner 1.
int nextCorner(int k, int count) { return k + 1 > count ? 1 : k + 1; }

// The text of a number from the text tables.
std::string textOf(std::int32_t number) { return LanguageTexts().GetText(rt::Variant(number)); }

// The rows 1..count of a list of `size` entries that exist (a count below
// zero, read unsigned, takes them all).
std::size_t rowsListed(std::int16_t count, std::size_t size) {
    // Row 0 is the placeholder entry, so at most size - 1 rows exist; count 5 with size 4 gives 3
    // rows, and an empty list gives 0.
    return size == 0 ? 0 : std::min(static_cast<std::size_t>(count), size - 1);
}

}  // namespace

void SaveBoundaryFlags(bool finishOnStop) {
    BasDelaunay& m = basDelaunay();
    m.FixedNodeCount = 0;
    // The lists restart with only the placeholder at index 0, so the first saved entry lands at
    // index 1 and the count equals the last index.
    m.FixedNodes.assign(1, 0);
    m.ConstraintEdgeCount = 0;
    m.ConstraintEdges.assign(1, {0, 0});
    const bool watched = mesher::HasWaitWindow();
    const std::size_t n = m.MeshElementList.size() - 1;
    // Each fixed node is listed once, however many corners carry its mark:
    // a net may fix as many nodes as it may hold.
    std::vector<bool> listed(std::size_t{1} << 16, false);
    for (std::size_t e = 1; e <= n; ++e) {
        const NetElement& element = m.MeshElementList[e];
        const int count = cornersOf(element);
        // (Most triangles carry neither mark.)
        constexpr std::int32_t kMarks = halvex::BoundaryNode | halvex::BoundarySide;
        // Quadrilaterals always go through the corner loop; only triangles take the shortcut.
        const bool unmarkedTriangle = count == 3 && ((element.Flag[1] | element.Flag[2] | element.Flag[3]) & kMarks) == 0;
        for (int k = 1; k <= count && !unmarkedTriangle; ++k) {
            const std::int32_t flag = element.Flag[static_cast<std::size_t>(k)];
            if ((flag & (halvex::BoundaryNode | halvex::BoundarySide)) == 0) continue;
            const std::int16_t node = element.Node[static_cast<std::size_t>(k)];
            // The uint16 cast gives every int16 node, negative ones included, its own slot in the
            // 65536-entry table.
            if ((flag & halvex::BoundaryNode) != 0 && !listed[static_cast<std::uint16_t>(node)]) {
                listed[static_cast<std::uint16_t>(node)] = true;
                // Raises error 6 before the list would exceed kMaxNetCount entries; the entries
                // added so far stay in the list.
                if (m.FixedNodeCount >= kMaxNetCount) rt::raise(6, textOf(quillon::TextNo(190252)));
                ++m.FixedNodeCount;
                m.FixedNodes.push_back(node);
            }
            if ((flag & halvex::BoundarySide) != 0) {
                if (m.ConstraintEdgeCount >= kMaxNetCount) rt::raise(6, textOf(quillon::TextNo(190253)));
                ++m.ConstraintEdgeCount;
                // The side runs from corner k to the next corner, in element order; the key lookup
                // in ListedBoundaryMarks ignores that order.
                m.ConstraintEdges.push_back({element.Node[static_cast<std::size_t>(k)],
                                             element.Node[static_cast<std::size_t>(nextCorner(k, count))]});
            }
        }
        // StopRequested is only called when a wait window exists; a stop without finishOnStop
        // leaves the lists partly filled.
        if (watched && mesher::StopRequested(true) && !finishOnStop) return;
    }
}

void ResetSideFlags(bool finishOnStop) {
    BasDelaunay& m = basDelaunay();
    const bool watched = mesher::HasWaitWindow();
    constexpr std::int32_t kCleared = halvex::BoundaryNode | halvex::BoundarySide | halvex::InnerSide | halvex::RepeatedSide;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        NetElement& element = m.MeshElementList[e];
        const int count = cornersOf(element);
        for (int k = 1; k <= count; ++k) {
            std::int32_t& flag = element.Flag[static_cast<std::size_t>(k)];
            // Only the four side bits are cleared and OuterSide set on every corner; all other
            // flag bits survive.
            flag = (flag & ~kCleared) | halvex::OuterSide;
        }
        if (watched && mesher::StopRequested(false) && !finishOnStop) return;
    }
}

// Builds the sorted side keys and a role table covering only the node range the rows name, so
// roleOf answers for any other node with 0.
ListedBoundaryMarks::ListedBoundaryMarks(const BasDelaunay& m) {
    // The rows that count, and the sides among them sorted.
    const std::size_t fixedRows = rowsListed(m.FixedNodeCount, m.FixedNodes.size());
    const std::size_t sideRows = rowsListed(m.ConstraintEdgeCount, m.ConstraintEdges.size());
    constrained_.reserve(sideRows);
    for (std::size_t i = 1; i <= sideRows; ++i) constrained_.push_back(sideKey(m.ConstraintEdges[i][0], m.ConstraintEdges[i][1]));
    std::sort(constrained_.begin(), constrained_.end());
    // role_[node - lowest_]: kFixed for a listed fixed node (1 or more),
    // kOnSide for an end of a listed side, over the nodes the rows name;
    // a side with a corner off every listed side needs no search.
    std::int32_t highest = -32768;
    auto extend = [&](std::int32_t node) {
        lowest_ = std::min(lowest_, node);
        highest = std::max(highest, node);
    };
    // Fixed entries below 1 are skipped and get no role; side ends are taken as they stand.
    for (std::size_t i = 1; i <= fixedRows; ++i)
        if (m.FixedNodes[i] >= 1) extend(m.FixedNodes[i]);
    for (std::size_t i = 1; i <= sideRows; ++i) {
        extend(m.ConstraintEdges[i][0]);
        extend(m.ConstraintEdges[i][1]);
    }
    // With nothing listed, lowest_ stays 32767 above highest, so role_ is empty. A fixed node 5
    // and a side (3, 9) give lowest 3, highest 9, seven entries: role_[2] = kFixed, role_[0] and
    // role_[6] = kOnSide.
    role_.assign(lowest_ <= highest ? static_cast<std::size_t>(highest - lowest_) + 1 : 0, 0);
    for (std::size_t i = 1; i <= fixedRows; ++i)
        if (m.FixedNodes[i] >= 1) role_[static_cast<std::size_t>(m.FixedNodes[i] - lowest_)] |= kFixed;
    for (std::size_t i = 1; i <= sideRows; ++i) {
        role_[static_cast<std::size_t>(m.ConstraintEdges[i][0] - lowest_)] |= kOnSide;
        role_[static_cast<std::size_t>(m.ConstraintEdges[i][1] - lowest_)] |= kOnSide;
    }
}

void ListedBoundaryMarks::apply(NetElement& element, int count) const {
    for (int k = 1; k <= count; ++k) {
        const std::int16_t node = element.Node[static_cast<std::size_t>(k)];
        const unsigned char nodeRole = roleOf(node);
        if (nodeRole == 0) continue;
        const std::int16_t next = element.Node[static_cast<std::size_t>(nextCorner(k, count))];
        if ((nodeRole & kFixed) != 0) element.Flag[static_cast<std::size_t>(k)] |= halvex::BoundaryNode;
        // The role checks spare most sides the binary search: it runs only when both ends are ends
        // of some listed side, and the key confirms they belong to the same row.
        if ((nodeRole & kOnSide) != 0 && (roleOf(next) & kOnSide) != 0 &&
            std::binary_search(constrained_.begin(), constrained_.end(), sideKey(node, next)))
            element.Flag[static_cast<std::size_t>(k)] |= halvex::BoundarySide;
    }
}

void EmptyBoundaryLists(BasDelaunay& m) {
    m.FixedNodeCount = 0;
    m.FixedNodes.assign(1, 0);
    m.ConstraintEdgeCount = 0;
    m.ConstraintEdges.assign(1, {0, 0});
}

void RestoreBoundaryFlags(bool finishOnStop) {
    BasDelaunay& m = basDelaunay();
    const ListedBoundaryMarks marks(m);
    const bool watched = mesher::HasWaitWindow();
    const std::size_t n = m.MeshElementList.size() - 1;
    for (std::size_t e = 1; e <= n; ++e) {
        NetElement& element = m.MeshElementList[e];
        const int count = cornersOf(element);
        // The marks are only ever added here, so the element must have been reset first or old
        // marks remain.
        if (!marks.passesBy(element, count)) marks.apply(element, count);
        // A stop returns before EmptyBoundaryLists, so the lists stay filled.
        if (watched && mesher::StopRequested(true) && !finishOnStop) return;
    }
    EmptyBoundaryLists(m);
}

void ResetAndRestoreBoundaryFlags() {
    BasDelaunay& m = basDelaunay();
    const std::size_t n = m.MeshElementList.size() - 1;
    // (The reset covers MeshElementCount elements, the restore the whole
    // list: where the two differ, the two steps.)
    if (n != static_cast<std::size_t>(std::max<std::int16_t>(m.MeshElementCount, 0))) {
        ResetSideFlags(true);
        RestoreBoundaryFlags(true);
        return;
    }
    const ListedBoundaryMarks marks(m);
    const bool watched = mesher::HasWaitWindow();
    for (std::size_t e = 1; e <= n; ++e) {
        NetElement& element = m.MeshElementList[e];
        // The oversized element is reached only after earlier elements were reset and re-marked in
        // this pass, so their marks are stripped again first.
        if (element.CornerCount > 4) {
            // ResetSideFlags stops here with error 9, the elements before
            // reset only (the marks taken off again) and the wait window
            // told of each.
            for (std::size_t done = 1; done < e; ++done) {
                NetElement& before = m.MeshElementList[done];
                for (int k = 1; k <= before.CornerCount; ++k)
                    before.Flag[static_cast<std::size_t>(k)] &= ~(halvex::BoundaryNode | halvex::BoundarySide);
                if (watched) mesher::StopRequested(false);
            }
            // Called only for its fault, which ends the pass here.
            cornersOf(element);
        }
        marks.resetAndApply(element);
    }
    // The wait window's calls of the reset, then those of the restore.
    if (watched) {
        // Issued after the pass, n calls with false and then n with true, the counts the two
        // separate passes make; nothing checks their answer, so a stop cannot cut the combined
        // pass short.
        for (std::size_t e = 1; e <= n; ++e) mesher::StopRequested(false);
        for (std::size_t e = 1; e <= n; ++e) mesher::StopRequested(true);
    }
    EmptyBoundaryLists(m);
}

namespace {

// Multiplying degrees by it gives the radians cos and sin take below.
constexpr double kDegreeOfArc = 0.0174532;

// The extent of the slab description: piece ends, the far points of arcs,
// line ends and single points.
struct Extent {
    // False until the first point, so the first point sets the box instead of widening a zero box.
    bool any = false;
    float xMin = 0.0f, yMin = 0.0f, xMax = 0.0f, yMax = 0.0f;
    void include(float x, float y) {
        if (!any) {
            any = true;
            xMin = xMax = x;
            yMin = yMax = y;
            return;
        }
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    }
    void include(const OutlinePiece& piece) {
        include(piece.X1, piece.Y1);
        include(piece.X2, piece.Y2);
        const double radius = std::hypot(static_cast<double>(piece.X1) - piece.XC, static_cast<double>(piece.Y1) - piece.YC);
        // Only arcs reach past their ends; a radius of 10000 or more, or one that is not a number,
        // is treated as a straight piece.
        if (!piece.IsArc || !(radius < 10000.0)) return;
        const halvex::SinglePoint centre{piece.XC, piece.YC};
        double a = 0.0;
        double b = 0.0;
        if (piece.Direction) {
            a = LineAngleDeg(centre, {piece.X1, piece.Y1});
            b = LineAngleDeg(centre, {piece.X2, piece.Y2});
            // With Direction set the arc runs from the first end to the second; a start above the
            // end is moved down 360 so [a, b] ascends, e.g. 350 to 10 becomes -10 to 10, taking in
            // the 0-degree point.
            if (a > b) a -= 360.0;
        } else {
            a = LineAngleDeg(centre, {piece.X2, piece.Y2});
            b = LineAngleDeg(centre, {piece.X1, piece.Y1});
            if (a > b) b += 360.0;
        }
        // Quarters -4..8 cover -360 to 720 degrees, so every axis angle within a shifted range is
        // tested, and each one inside adds the arc's outermost point in that direction.
        for (int quarter = -4; quarter <= 8; ++quarter) {
            const double angle = quarter * 90.0;
            if (angle >= a && angle <= b)
                include(static_cast<float>(piece.XC + radius * std::cos(angle * kDegreeOfArc)),
                        static_cast<float>(piece.YC + radius * std::sin(angle * kDegreeOfArc)));
        }
    }
};

}  // namespace

void SetScaleFromSlabDescription() {
    BasDelaunay& m = basDelaunay();
    Extent extent;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshOutlineCount); ++k) extent.include(m.MeshOutline[k]);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s)
        for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshOpeningPieceCount[s]); ++k)
            extent.include(m.MeshOpenings[s][k]);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshLineCount); ++k) {
        extent.include(m.MeshLineStart[k].X, m.MeshLineStart[k].Y);
        extent.include(m.MeshLineEnd[k].X, m.MeshLineEnd[k].Y);
    }
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshPointCount); ++k)
        extent.include(m.MeshPoints[k].X, m.MeshPoints[k].Y);
    // With nothing included the box stays at 0, and so does every extent.
    const float width = extent.xMax - extent.xMin;
    const float height = extent.yMax - extent.yMin;
    // Each side is pushed out by the full width or height: x from 2 to 6 (width 4) becomes -2 to
    // 10.
    m.MeshExtentXMin = extent.xMin - width;
    m.MeshExtentYMin = extent.yMin - height;
    m.MeshExtentXMax = extent.xMax + width;
    m.MeshExtentYMax = extent.yMax + height;
    SetUnitFactorFromExtent();
}

void SetUnitFactorFromExtent() {
    const BasDelaunay& m = basDelaunay();
    // The factor is 0.05 divided by the drawing scale of the extent.
    GeometryHelper().UnitFactor(0.05f / DrawingScaleOfExtent(m.MeshExtentXMin, m.MeshExtentYMin, m.MeshExtentXMax, m.MeshExtentYMax));
}

void ComputeDrawingScale() {
    BasDelaunay& m = basDelaunay();
    float& drawingScale = declar().DrawingScale;
    drawingScale = DrawingScaleOfExtent(m.MeshExtentXMin, m.MeshExtentYMin, m.MeshExtentXMax, m.MeshExtentYMax);
    // A scale of 0.5 gives MarkSize 10 and unit factor 0.1.
    m.MarkSize = 5.0f / drawingScale;
    GeometryHelper().UnitFactor(0.05f / drawingScale);
}

}  // namespace orvelo
