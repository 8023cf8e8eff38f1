/*
 * Geometric tests on net elements, whose corners are Node[1..CornerCount]: the turning direction
 * of a triangle or quadrilateral, strict convexity of a quadrilateral, whether an element holds a
 * point, whether a point stands on a side, and which nodes the side flags hold. Turn and convexity
 * work on a Coordinates view that points either at the mesher net's node arrays or at two vectors
 * given by the caller, so both pairs of entry points share one implementation. Every turn is the
 * sign of predicates::Orient2d at a corner.
 */
#include "orvelo/delaunay/element_shape.h"

#include <algorithm>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/predicates.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

double xOf(const BasDelaunay& m, std::int16_t n) { return m.MeshNodeX[static_cast<std::size_t>(n)]; }
double yOf(const BasDelaunay& m, std::int16_t n) { return m.MeshNodeY[static_cast<std::size_t>(n)]; }

// Maps a determinant to -1, 0 or 1 so turns compare by equality.
int sign(double value) { return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0); }

// Node coordinates 0..count, of the mesher net or of a net given by arrays.
struct Coordinates {
    const float* x;
    const float* y;
    // The highest valid node number; index 0 is not a node.
    std::int32_t count;
};

Coordinates coordinatesOf(const BasDelaunay& m) { return {m.MeshNodeX.data(), m.MeshNodeY.data(), m.MeshNodeCount}; }

// The turn at corner k of the element (the corners before and after it).
int cornerTurn(const Coordinates& p, const NetElement& element, int k) {
    const int count = element.CornerCount;
    // Corners wrap: at k = 1 the previous corner is the last, at k = count the next is the first;
    // a positive result is a counter-clockwise turn.
    const auto a = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k == 1 ? count : k - 1)]);
    const auto b = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k)]);
    const auto c = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k == count ? 1 : k + 1)]);
    return sign(predicates::Orient2d(p.x[a], p.y[a], p.x[b], p.y[b], p.x[c], p.y[c]));
}

bool cornersAreNodes(const Coordinates& p, const NetElement& element) {
    for (int k = 1; k <= element.CornerCount; ++k) {
        const std::int16_t n = element.Node[static_cast<std::size_t>(k)];
        if (n < 1 || n > p.count) return false;
    }
    return true;
}

int elementTurn(const Coordinates& p, const NetElement& element) {
    // Any other corner count, or a corner that is not a node, gives 0, the same as a degenerate
    // element.
    if (element.CornerCount != 3 && element.CornerCount != 4) return 0;
    if (!cornersAreNodes(p, element)) return 0;
    // The orientation of corners 1, 2, 3 is the same at every corner of a triangle, so corner 2
    // decides.
    if (element.CornerCount == 3) return cornerTurn(p, element, 2);
    int left = 0;
    int right = 0;
    for (int k = 1; k <= 4; ++k) {
        const int turn = cornerTurn(p, element, k);
        left += turn > 0 ? 1 : 0;
        right += turn < 0 ? 1 : 0;
    }
    // Quadrilaterals go by majority: a dart with three left corners and one right gives 1; two
    // left against two right gives 0.
    return left > right ? 1 : (right > left ? -1 : 0);
}

bool strictlyConvex(const Coordinates& p, const NetElement& element, int turn) {
    // Only a quadrilateral whose four corners all turn exactly as the given nonzero turn passes; a
    // straight corner (turn 0) fails.
    if (element.CornerCount != 4 || turn == 0 || !cornersAreNodes(p, element)) return false;
    for (int k = 1; k <= 4; ++k)
        if (cornerTurn(p, element, k) != turn) return false;
    return true;
}

Coordinates coordinatesOf(const std::vector<float>& x, const std::vector<float>& y) {
    // The count is one below the shorter vector, so empty vectors give -1 and every element then
    // fails cornersAreNodes.
    return {x.data(), y.data(), static_cast<std::int32_t>(std::min(x.size(), y.size())) - 1};
}

}  // namespace

int ElementTurn(const BasDelaunay& m, const NetElement& element) { return elementTurn(coordinatesOf(m), element); }

bool StrictlyConvex(const BasDelaunay& m, const NetElement& element, int turn) {
    return strictlyConvex(coordinatesOf(m), element, turn);
}

int ElementTurn(const NetElement& element, const std::vector<float>& x, const std::vector<float>& y) {
    return elementTurn(coordinatesOf(x, y), element);
}

bool StrictlyConvex(const NetElement& element, const std::vector<float>& x, const std::vector<float>& y, int turn) {
    return strictlyConvex(coordinatesOf(x, y), element, turn);
}

bool ElementHoldsPoint(const BasDelaunay& m, const NetElement& element, double x, double y) {
    // A degenerate or invalid element holds nothing.
    if (ElementTurn(m, element) == 0) return false;
    const int count = element.CornerCount;
    bool inside = false;
    for (int k = 1; k <= count; ++k) {
        const std::int16_t a = element.Node[static_cast<std::size_t>(k)];
        const std::int16_t b = element.Node[static_cast<std::size_t>(k == count ? 1 : k + 1)];
        const double ax = xOf(m, a), ay = yOf(m, a), bx = xOf(m, b), by = yOf(m, b);
        // A point on any side counts as inside at once.
        if (predicates::OnSegment(ax, ay, bx, by, x, y)) return true;
        // Even-odd: the sides that cross the horizontal line through the
        // point to its right (lower end included, upper end not).
        if (ay <= y && y < by) {
            // Upward side: the crossing lies right of the point exactly when the point is left of
            // the side.
            if (predicates::Orient2d(ax, ay, bx, by, x, y) > 0.0) inside = !inside;
        } else if (by <= y && y < ay) {
            // Downward side: the same test with the sign flipped.
            if (predicates::Orient2d(ax, ay, bx, by, x, y) < 0.0) inside = !inside;
        }
    }
    return inside;
}

bool PointOnSide(const BasDelaunay& m, std::int16_t a, std::int16_t b, double x, double y, double tol) {
    const double ax = xOf(m, a), ay = yOf(m, a), bx = xOf(m, b), by = yOf(m, b);
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // A side of zero length, or of NaN length, has no points.
    if (!(length2 > 0.0)) return false;
    const double along = ((x - ax) * dx + (y - ay) * dy) / length2;
    // The ends are excluded: the projection must fall strictly between a (0) and b (1).
    if (!(along > 0.0 && along < 1.0)) return false;
    if (predicates::Orient2d(ax, ay, bx, by, x, y) == 0.0) return true;
    // Otherwise the perpendicular distance is compared with tol. Example: a = (0, 0), b = (2, 0),
    // point (1, 0.05), tol 0.1: along = 0.5, distance 0.05, so the point is on the side.
    return std::fabs(dx * (y - ay) - dy * (x - ax)) / std::sqrt(length2) < tol;
}

std::vector<bool> NodesHeldByFlags(const BasDelaunay& m) {
    // Flag[k] belongs to the side from corner k to the next, so a node is held by its own side's
    // flags, BoundaryNode included, or by the outer or boundary flag of the side arriving at it.
    constexpr std::int32_t holdingCorner = halvex::OuterSide | halvex::BoundaryNode | halvex::BoundarySide;
    constexpr std::int32_t holdingArrival = halvex::OuterSide | halvex::BoundarySide;
    std::vector<bool> held(static_cast<std::size_t>(m.MeshNodeCount) + 1, false);
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        // More than four corners, or a corner that is not a node, is a generator fault.
        if (t.CornerCount > 4) RaiseGeneratorFault();
        const int count = t.CornerCount;
        for (int k = 1; k <= count; ++k) {
            const std::int16_t j = t.Node[static_cast<std::size_t>(k)];
            if (j < 1 || j > m.MeshNodeCount) RaiseGeneratorFault();
            const int before = k == 1 ? count : k - 1;
            if ((t.Flag[static_cast<std::size_t>(k)] & holdingCorner) != 0 ||
                (t.Flag[static_cast<std::size_t>(before)] & holdingArrival) != 0)
                held[static_cast<std::size_t>(j)] = true;
        }
    }
    return held;
}

}  // namespace orvelo
