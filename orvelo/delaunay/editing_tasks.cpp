/*
 * Two editing tasks on the mesher net: adding one node whose coordinates wait in slot 0 of the
 * node arrays, and refining the part of the net inside the refine window. Both save the boundary
 * flags before changing the net, then reset the side flags, restore the saved flags and rebuild
 * every element's side flags from the list. The window refinement runs in order: constraint sides
 * with an end in the window are divided by the target element size, quadrilaterals touching the
 * window are split into triangles while every triangle gets its circumcircle, and quality
 * refinement follows unless a stop was asked for.
 */
#include "orvelo/delaunay/editing_tasks.h"

#include <cmath>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/element_shape.h"
#include "orvelo/delaunay/insert_point.h"
#include "orvelo/delaunay/kernel.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/refine.h"
#include "orvelo/delaunay/side_flags.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// The window is half open: a point on the minimum x edge or the maximum y edge is in, one on the
// maximum x or minimum y edge is out.
bool inWindow(const BasDelaunay& m, float x, float y) {
    return x >= m.RefineWindowXMin && x < m.RefineWindowXMax && y > m.RefineWindowYMin && y <= m.RefineWindowYMax;
}

bool nodeInWindow(const BasDelaunay& m, std::int16_t n) {
    // A corner number outside 1..MeshNodeCount raises a generator fault rather than counting as
    // outside the window.
    if (n < 1 || n > m.MeshNodeCount) RaiseGeneratorFault();
    return inWindow(m, m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)]);
}

void removeLastNode(BasDelaunay& m) {
    // Index 0 stays in use, so each array keeps MeshNodeCount + 1 entries after the drop.
    --m.MeshNodeCount;
    m.MeshNodeX.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1);
    m.MeshNodeY.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1);
}

// The number of pieces a constraint side of this length is divided into.
std::int32_t piecesOf(double length, float size) {
    // A zero size raises before the division. Example: length 10 with size 3 gives floor(3.33 +
    // 0.5) = 3 pieces; a length under half the size rounds to 0 and still gives 1 piece.
    if (size == 0.0f) RaiseText(11, quillon::TextNo(190543));
    const double pieces = std::floor(length / static_cast<double>(size) + 0.5);
    // The negated test also raises when the quotient is NaN.
    if (!(pieces < static_cast<double>(kMaxNetCount))) RaiseText(6, quillon::TextNo(190542));
    return pieces < 1.0 ? 1 : static_cast<std::int32_t>(pieces);
}

// Step 1 of the window refinement: the constraint sides with an end in the
// window divided by the target size; rows appended here are not visited.
void divideConstraintSides(BasDelaunay& m) {
    const float size = declar().MaxElementSize;
    const double tol = CoincidenceTolerance();
    // The row count is taken once, so the tail rows appended below are not divided again.
    const std::int32_t rows = m.ConstraintEdgeCount;
    NetEditScope index;
    for (std::int32_t c = 1; c <= rows; ++c) {
        const std::array<std::int16_t, 2> row = m.ConstraintEdges[static_cast<std::size_t>(c)];
        // Rows whose ends are not nodes of the net are skipped without a fault.
        if (row[0] < 1 || row[0] > m.MeshNodeCount || row[1] < 1 || row[1] > m.MeshNodeCount) continue;
        const float x1 = m.MeshNodeX[static_cast<std::size_t>(row[0])];
        const float y1 = m.MeshNodeY[static_cast<std::size_t>(row[0])];
        const float x2 = m.MeshNodeX[static_cast<std::size_t>(row[1])];
        const float y2 = m.MeshNodeY[static_cast<std::size_t>(row[1])];
        if (!inWindow(m, x1, y1) && !inWindow(m, x2, y2)) continue;
        const double dx = static_cast<double>(x2) - x1;
        const double dy = static_cast<double>(y2) - y1;
        const std::int32_t pieces = piecesOf(std::sqrt(dx * dx + dy * dy), size);
        std::int32_t current = c;
        // The division points run from the first end to the second; after each split the tail row
        // from the new node to the second end becomes current, so the next point falls on the
        // current row.
        for (std::int32_t i = 1; i < pieces; ++i) {
            const float px = static_cast<float>(x1 + i * dx / pieces);
            const float py = static_cast<float>(y1 + i * dy / pieces);
            if (!inWindow(m, px, py)) continue;
            // Copied by value because the resize below may move ConstraintEdges.
            const std::array<std::int16_t, 2> side = m.ConstraintEdges[static_cast<std::size_t>(current)];
            AppendNode(px, py);
            const PointInsertionResult result = InsertPoint(false);
            std::int16_t at = 0;
            if (result.outcome == PointInsertion::Inserted) {
                at = m.MeshNodeCount;
            } else if (result.outcome == PointInsertion::NearNode) {
                // A node that stands on the side divides the row there; one
                // beside it does not (the side would lose its mark).
                const std::int16_t near = result.nearNode;
                if (near != side[0] && near != side[1] &&
                    PointOnSide(m, side[0], side[1], m.MeshNodeX[static_cast<std::size_t>(near)],
                                m.MeshNodeY[static_cast<std::size_t>(near)], tol))
                    at = near;
            }
            // A point that neither went in nor met a node on the side leaves the current row whole
            // here; the next point still splits that same row.
            if (at == 0) continue;
            if (m.ConstraintEdgeCount >= kMaxNetCount) RaiseText(6, quillon::TextNo(190253));
            ++m.ConstraintEdgeCount;
            m.ConstraintEdges.resize(static_cast<std::size_t>(m.ConstraintEdgeCount) + 1);
            m.ConstraintEdges[static_cast<std::size_t>(m.ConstraintEdgeCount)] = {at, side[1]};
            // With side = {a, b} and at = n, the current row becomes {a, n} and the appended row
            // is {n, b}.
            m.ConstraintEdges[static_cast<std::size_t>(current)][1] = at;
            current = m.ConstraintEdgeCount;
        }
    }
}

// Step 2: the circles of the triangles, the quadrilaterals with a corner in
// the window split; false when a stop was asked for.
bool splitQuadrilaterals(BasDelaunay& m) {
    // Elements appended by the splits below lie past count and are not visited; their circles are
    // computed where they are made.
    const std::int32_t count = m.MeshElementCount;
    for (std::int32_t e = 1; e <= count; ++e) {
        NetElement& element = m.MeshElementList[static_cast<std::size_t>(e)];
        if (element.CornerCount == 3) {
            ComputeCircumcircle(static_cast<std::int16_t>(e));
        } else if (element.CornerCount == 4) {
            const auto q = element.Node;
            // nodeInWindow raises on a corner that is not a node.
            if (nodeInWindow(m, q[1]) || nodeInWindow(m, q[2]) || nodeInWindow(m, q[3]) || nodeInWindow(m, q[4])) {
                const int turn = ElementTurn(m, element);
                NetElement first = element;
                first.CornerCount = 3;
                first.Node = {0, q[1], q[2], q[3], 0};
                // A triangle has three sides, so the fourth flag copied from the quadrilateral is
                // cleared; second starts from a default element.
                first.Flag[4] = 0;
                NetElement second;
                second.CornerCount = 3;
                second.Node = {0, q[1], q[3], q[4], 0};
                // Both halves must turn as the quadrilateral does; with a concave corner at q2 or
                // q4 the q1-q3 split gives a half that turns the other way.
                if (ElementTurn(m, first) != turn || ElementTurn(m, second) != turn) {
                    // q1-q3 runs outside: the other diagonal.
                    first.Node = {0, q[1], q[2], q[4], 0};
                    second.Node = {0, q[2], q[3], q[4], 0};
                }
                const std::int32_t added = AppendElement();
                m.MeshElementList[static_cast<std::size_t>(e)] = first;
                m.MeshElementList[static_cast<std::size_t>(added)] = second;
                ComputeCircumcircle(static_cast<std::int16_t>(e));
                ComputeCircumcircle(static_cast<std::int16_t>(added));
            }
        }
        // A stop returns false at once, leaving later quadrilaterals unsplit and later triangles
        // without circles.
        if (mesher::StopRequested(true)) return false;
    }
    return true;
}

void restoreFlags(BasDelaunay& m) {
    // The saved boundary flags come back before the side flags of every element are built from the
    // list.
    RestoreBoundaryFlags(true);
    BuildElementSideFlags(m.MeshElementList, OperationWaitWindow());
}

}  // namespace

void AddNodeTask() {
    BasDelaunay& m = basDelaunay();
    // Slot 0 of the node arrays holds the coordinates of the node to add; arrays without it are a
    // fault.
    if (m.MeshNodeX.empty() || m.MeshNodeY.empty()) RaiseGeneratorFault();
    AppendNode(m.MeshNodeX[0], m.MeshNodeY[0]);
    RunControl().RunState(0);
    mesher::ShowStatusText(quillon::TextNo(100032));
    // A stop here drops the appended node again before any flags are saved, so the net is left as
    // it was.
    if (mesher::StopRequested(false)) {
        removeLastNode(m);
        return;
    }
    SaveBoundaryFlags(true);
    // The circle array is grown, never shrunk, to one slot per element plus index 0 before the
    // insertion.
    if (m.ElementCircle.size() < static_cast<std::size_t>(m.MeshElementCount) + 1)
        m.ElementCircle.resize(static_cast<std::size_t>(m.MeshElementCount) + 1, {0.0f, 0.0f, 0.0f});
    InsertPointIntoNet();
    // Afterwards only the index 0 slot is kept.
    m.ElementCircle.assign(1, {0.0f, 0.0f, 0.0f});
    ResetSideFlags(true);
    restoreFlags(m);
}

void RefineWindowTask() {
    BasDelaunay& m = basDelaunay();
    RunControl().RunState(0);
    mesher::ShowStatusText(quillon::TextNo(100037));
    mesher::SetProgressMax(2 * static_cast<std::int64_t>(m.MeshElementCount));
    // A stop before anything is saved returns with the net untouched.
    if (mesher::StopRequested(false)) return;

    // Every element gets a zeroed circle slot; splitQuadrilaterals then computes the triangles'
    // circles.
    m.ElementCircle.assign(static_cast<std::size_t>(m.MeshElementCount) + 1, {0.0f, 0.0f, 0.0f});
    SaveBoundaryFlags(true);
    divideConstraintSides(m);
    ResetSideFlags(true);
    // When a stop was asked for during the splits, quality refinement is skipped, but the flags
    // are still restored below.
    if (splitQuadrilaterals(m)) {
        RefineMeshQuality(-1);
        RunControl().RunState(0);
        mesher::ShowStatusText(quillon::TextNo(100036));
        // The result is not used; the flags are restored either way.
        mesher::StopRequested(false);
    }
    restoreFlags(m);
}

}  // namespace orvelo
