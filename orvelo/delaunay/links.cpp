/*
 * Keeps neighbour links next to the element list. RebuildLinks pairs each directed side with its
 * reverse through a hash map, marks constraint sides from the two edge lists and records one
 * element per node. LinksMatchNet, EnsureLinks and EnsureLinksSized decide when a rebuild is
 * needed, and SetElementCorners updates one element in the list and the links together.
 * visitElementsAtNode turns around a node across Across entries and serves ElementsAtNode,
 * ElementWithSide, IsElementSide and LockSide. WalkAlongLine steps across exit sides towards a
 * point, and LocatePoint builds on it with a scan as a fallback; the two share the last reached
 * element's orientations through one function-local static record.
 */
#include "orvelo/delaunay/links.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/predicates.h"

namespace orvelo {

namespace {

// Puts a in the high 32 bits and b in the low ones, so (3, 5) and (5, 3) give different keys;
// going through uint32 keeps the bits of a negative value without sign extension.
std::uint64_t directedKey(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

// Puts the smaller index first, so both directions of a side give one key: (7, 2) and (2, 7) both
// become directedKey(2, 7).
std::uint64_t undirectedKey(std::int32_t a, std::int32_t b) {
    return a < b ? directedKey(a, b) : directedKey(b, a);
}

// A slot with at most three corners counts as a triangle; larger slots are skipped by the rebuild,
// the scans and the node search, and they make LinksMatchNet fail.
bool isTriangleSlot(const NetElement& e) { return e.CornerCount <= 3; }

// A corner as the links keep it: within a generation the same as the
// element list's, in a far smaller list.
inline std::int16_t linkCorner(const BasDelaunay& m, std::int32_t e, int j) {
    // Here j indexes Corners from 0, while CornerOf reads Node(j + 1) of the element list.
    return m.Links.Elements[static_cast<std::size_t>(e)].Corners[static_cast<std::size_t>(j)];
}

// Widens the float coordinates to double for the predicates.
double nodeX(const BasDelaunay& m, std::int32_t n) { return m.MeshNodeX[static_cast<std::size_t>(n)]; }
double nodeY(const BasDelaunay& m, std::int32_t n) { return m.MeshNodeY[static_cast<std::size_t>(n)]; }

// The orientations of the sides of the element a walk ended in towards its
// target, with the coordinates they were worked out from. The predicates
// give the same numbers for the same coordinates, so a location of the
// same point in an element with the same corners at the same places takes
// them instead of asking again (the quality refinement walks to a
// circumcentre, then locates it there and inserts it).
struct ReachedSides {
    // Kept as floats, like MeshNodeX and MeshNodeY, so that LocatePoint can compare them exactly
    // with what cornerPlaces reads.
    std::array<float, 6> corners{};  // x and y of the three corners
    double x = 0.0, y = 0.0;
    double orientations[3] = {0.0, 0.0, 0.0};
    // Stays false until the first walk reaches its target; after that it holds the most recent
    // such walk, which each later one overwrites.
    bool valid = false;
};

// A single record shared by all callers: every Reached walk overwrites it, so it only ever matches
// the latest walk.
ReachedSides& reachedSides() {
    static ReachedSides last;
    return last;
}

// Reads the coordinates of the three link corners in the order x0, y0, x1, y1, x2, y2.
std::array<float, 6> cornerPlaces(const float* xs, const float* ys, const ElementLink& at) {
    return {xs[at.Corners[0]], ys[at.Corners[0]], xs[at.Corners[1]], ys[at.Corners[1]], xs[at.Corners[2]], ys[at.Corners[2]]};
}

}  // namespace

// clear keeps the capacity of both vectors; Made is only unhooked, and the vector it pointed to is
// left as it is.
void ClearLinks(TriangulationLinks& links) {
    links.Elements.clear();
    links.NodeElement.clear();
    links.Hint = 0;
    links.VisitStamp = 0;
    links.Made = nullptr;
    links.DeferCircles = false;
}

void RebuildLinks(BasDelaunay& m) {
    TriangulationLinks& links = m.Links;
    const std::size_t count = static_cast<std::size_t>(m.MeshElementCount);
    // Index 0 stays unused in both vectors, so elements and nodes index them directly, and 0 in
    // Across or NodeElement means none.
    links.Elements.assign(count + 1, ElementLink{});
    links.NodeElement.assign(static_cast<std::size_t>(m.MeshNodeCount) + 1, 0);

    // Maps each directed side (corner j to corner j + 1) to e * 4 + j. Element 10, side 2 is
    // stored as 42, and 42 / 4 gives back 10.
    std::unordered_map<std::uint64_t, std::int32_t> sideOwner;
    sideOwner.reserve(count * 3);
    for (std::size_t e = 1; e <= count; ++e) {
        const NetElement& element = m.MeshElementList[e];
        if (!isTriangleSlot(element)) continue;
        for (int j = 0; j < 3; ++j) {
            links.Elements[e].Corners[static_cast<std::size_t>(j)] = element.Node[static_cast<std::size_t>(j + 1)];
            const std::int16_t node = element.Node[static_cast<std::size_t>(j + 1)];
            // Each node ends up naming the last triangle that has it as a corner; a node outside
            // 1..MeshNodeCount is not recorded.
            if (node > 0 && node <= m.MeshNodeCount) links.NodeElement[static_cast<std::size_t>(node)] = static_cast<std::int32_t>(e);
        }
        // When two elements share a directed side, the later element overwrites the earlier one.
        for (int j = 0; j < 3; ++j)
            sideOwner[directedKey(CornerOf(m, static_cast<std::int32_t>(e), j),
                                  CornerOf(m, static_cast<std::int32_t>(e), (j + 1) % 3))] =
                static_cast<std::int32_t>(e) * 4 + j;
    }
    // All elements run counter-clockwise, so the neighbour across a→b holds b→a. A side whose
    // reverse is missing (on the border) keeps Across 0.
    for (std::size_t e = 1; e <= count; ++e) {
        if (!isTriangleSlot(m.MeshElementList[e])) continue;
        for (int j = 0; j < 3; ++j) {
            const auto found = sideOwner.find(directedKey(CornerOf(m, static_cast<std::int32_t>(e), (j + 1) % 3),
                                                          CornerOf(m, static_cast<std::int32_t>(e), j)));
            // Only the element (second / 4) is kept; the neighbour's own side index is dropped.
            if (found != sideOwner.end()) links.Elements[e].Across[static_cast<std::size_t>(j)] = found->second / 4;
        }
    }
    // Constraint sides: the rows of both lists that are element sides.
    std::unordered_map<std::uint64_t, bool> listed;
    // Rows start at 1 and stop at whichever ends first, the vector or the count field.
    for (std::size_t k = 1; k < m.BoundaryEdges.size() && k <= static_cast<std::size_t>(m.BoundaryEdgeCount); ++k)
        listed[undirectedKey(m.BoundaryEdges[k][0], m.BoundaryEdges[k][1])] = true;
    for (std::size_t k = 1; k < m.ConstraintEdges.size() && k <= static_cast<std::size_t>(m.ConstraintEdgeCount); ++k)
        listed[undirectedKey(m.ConstraintEdges[k][0], m.ConstraintEdges[k][1])] = true;
    // The keys are undirected, so a listed edge locks its side in both elements that hold it,
    // whichever way the row runs.
    if (!listed.empty()) {
        for (std::size_t e = 1; e <= count; ++e) {
            if (!isTriangleSlot(m.MeshElementList[e])) continue;
            // Sets bit j of Locked for side j when that side is a listed edge; the bits are only
            // ever added, onto the zeroed record from assign.
            for (int j = 0; j < 3; ++j)
                if (listed.count(undirectedKey(CornerOf(m, static_cast<std::int32_t>(e), j),
                                               CornerOf(m, static_cast<std::int32_t>(e), (j + 1) % 3))) != 0)
                    links.Elements[e].Locked = static_cast<std::uint8_t>(links.Elements[e].Locked | (1u << j));
        }
    }
    // A hint still in range survives the rebuild; otherwise it becomes 1, or 0 when there are no
    // elements.
    if (links.Hint < 1 || links.Hint > static_cast<std::int32_t>(count)) links.Hint = count > 0 ? 1 : 0;
}

// Checks sizes and corners only. Across, Locked and NodeElement are not compared, so edits to the
// constraint lists alone still answer true.
bool LinksMatchNet(const BasDelaunay& m) {
    const TriangulationLinks& links = m.Links;
    const std::size_t count = static_cast<std::size_t>(m.MeshElementCount);
    if (links.Elements.size() != count + 1 ||
        links.NodeElement.size() != static_cast<std::size_t>(m.MeshNodeCount) + 1)
        return false;
    for (std::size_t e = 1; e <= count; ++e) {
        const NetElement& element = m.MeshElementList[e];
        // One slot with more than three corners makes the answer false, so EnsureLinks then
        // rebuilds on every call.
        if (!isTriangleSlot(element)) return false;
        for (std::size_t j = 0; j < 3; ++j)
            if (links.Elements[e].Corners[j] != element.Node[j + 1]) return false;
    }
    return true;
}

void EnsureLinks(BasDelaunay& m) {
    if (!LinksMatchNet(m)) RebuildLinks(m);
}

// When the element count matches, this only grows NodeElement (new nodes get 0), without looking
// at any corner.
void EnsureLinksSized(BasDelaunay& m) {
    const TriangulationLinks& links = m.Links;
    const std::size_t count = static_cast<std::size_t>(m.MeshElementCount);
    if (links.Elements.size() != count + 1) {
        RebuildLinks(m);
        return;
    }
    if (m.Links.NodeElement.size() < static_cast<std::size_t>(m.MeshNodeCount) + 1)
        m.Links.NodeElement.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1, 0);
}

// Writes both copies of the corners so that LinksMatchNet keeps holding for e; Across and Locked
// are left unchanged.
void SetElementCorners(BasDelaunay& m, std::int32_t e, std::int16_t a, std::int16_t b,
                       std::int16_t c) {
    NetElement& element = m.MeshElementList[static_cast<std::size_t>(e)];
    element.Node[1] = a;
    element.Node[2] = b;
    element.Node[3] = c;
    TriangulationLinks& links = m.Links;
    links.Elements[static_cast<std::size_t>(e)].Corners = {a, b, c};
    // Sized to fit the largest corner: corners 4, 9 and 7 need a size of 10.
    const std::size_t needed = static_cast<std::size_t>(std::max({a, b, c})) + 1;
    if (links.NodeElement.size() < needed) links.NodeElement.resize(needed, 0);
    links.NodeElement[static_cast<std::size_t>(a)] = e;
    links.NodeElement[static_cast<std::size_t>(b)] = e;
    links.NodeElement[static_cast<std::size_t>(c)] = e;
    // e is appended each time it gets corners, so an element remade twice appears twice in Made.
    if (links.Made != nullptr) links.Made->push_back(e);
}

std::uint32_t NextVisitStamp(BasDelaunay& m) {
    TriangulationLinks& links = m.Links;
    // Rebuilds when the element count changed, so that there is one Visit mark per element.
    if (links.Elements.size() != static_cast<std::size_t>(m.MeshElementCount) + 1) RebuildLinks(m);
    // When the stamp wraps to 0, all marks are reset and the stamp restarts at 1, so an old mark
    // never equals a new stamp and 0 is never handed out.
    if (++links.VisitStamp == 0) {
        for (ElementLink& element : links.Elements) element.Visit = 0;
        links.VisitStamp = 1;
    }
    return links.VisitStamp;
}

// Reads the element list, not the links.
std::int16_t CornerOf(const BasDelaunay& m, std::int32_t e, int j) {
    return m.MeshElementList[static_cast<std::size_t>(e)].Node[static_cast<std::size_t>(j + 1)];
}

namespace {

// The elements at node in ElementsAtNode's order, handed to visit until it
// answers true; returns that element (0 when none did).
template <class Visit>
std::int32_t visitElementsAtNode(const BasDelaunay& m, std::int16_t node, std::vector<std::int32_t>& around,
                                 Visit&& visit) {
    around.clear();
    const TriangulationLinks& links = m.Links;
    auto cornerIndex = [&](std::int32_t e) {
        for (int j = 0; j < 3; ++j)
            if (CornerOf(m, e, j) == node) return j;
        return -1;
    };
    std::int32_t start = 0;
    // NodeElement is only a starting guess. It is checked because a node can keep pointing at an
    // element that was later given other corners.
    if (node > 0 && static_cast<std::size_t>(node) < links.NodeElement.size())
        start = links.NodeElement[static_cast<std::size_t>(node)];
    if (start < 1 || start > m.MeshElementCount || cornerIndex(start) < 0) {
        // The node's element is not known: look for one.
        start = 0;
        // Otherwise the first triangle with the node as a corner, found by a linear scan.
        for (std::int32_t e = 1; e <= m.MeshElementCount && start == 0; ++e)
            if (isTriangleSlot(m.MeshElementList[static_cast<std::size_t>(e)]) && cornerIndex(e) >= 0) start = e;
        if (start == 0) return 0;
    }
    // Counter-clockwise: across the side that arrives at the node.
    std::int32_t e = start;
    bool closed = false;
    const std::size_t limit = static_cast<std::size_t>(m.MeshElementCount) + 1;
    // Bounds both loops to count + 1 entries in case the links do not form a clean fan.
    while (around.size() <= limit) {
        around.push_back(e);
        if (visit(e)) return e;
        const int i = cornerIndex(e);
        // Side (i + 2) % 3 runs from the previous corner into the node. With the node at corner 1
        // that is side 0 (corner 0 to corner 1), and crossing it turns counter-clockwise.
        const std::int32_t next = links.Elements[static_cast<std::size_t>(e)].Across[static_cast<std::size_t>((i + 2) % 3)];
        // Coming back to the start means a full ring, so no clockwise pass is needed.
        if (next == start) {
            closed = true;
            break;
        }
        if (next == 0 || cornerIndex(next) < 0) break;
        e = next;
    }
    // A closed ring that visit never accepted ends here with 0.
    if (closed) return 0;
    // Clockwise from the start for the rest of a node on the border.
    e = start;
    while (around.size() <= limit) {
        const int i = cornerIndex(e);
        // Side i leaves the node, so crossing it turns clockwise.
        const std::int32_t next = links.Elements[static_cast<std::size_t>(e)].Across[static_cast<std::size_t>(i)];
        if (next == 0 || next == start || cornerIndex(next) < 0) break;
        // Also stops at an element already collected.
        if (std::find(around.begin(), around.end(), next) != around.end()) break;
        around.push_back(next);
        if (visit(next)) return next;
        e = next;
    }
    return 0;
}

}  // namespace

// visit never accepts, so the whole fan is collected: first the counter-clockwise run from the
// start, then the clockwise elements appended after it.
std::vector<std::int32_t> ElementsAtNode(const BasDelaunay& m, std::int16_t node) {
    std::vector<std::int32_t> around;
    visitElementsAtNode(m, node, around, [](std::int32_t) { return false; });
    return around;
}

std::int32_t ElementWithSide(const BasDelaunay& m, std::int16_t a, std::int16_t b, int& j) {
    // A thread_local buffer, so repeated calls reuse its capacity.
    static thread_local std::vector<std::int32_t> around;
    int found = -1;
    const std::int32_t e = visitElementsAtNode(m, a, around, [&](std::int32_t element) {
        for (int k = 0; k < 3; ++k)
            if (CornerOf(m, element, k) == a && CornerOf(m, element, (k + 1) % 3) == b) {
                found = k;
                return true;
            }
        return false;
    });
    // j is -1 when no element holds the directed side.
    j = e != 0 ? found : -1;
    return e;
}

bool IsElementSide(const BasDelaunay& m, std::int16_t a, std::int16_t b) {
    int j = 0;
    // A side on the border is held in one direction only, so both directions are tried.
    return ElementWithSide(m, a, b, j) != 0 || ElementWithSide(m, b, a, j) != 0;
}

void LockSide(BasDelaunay& m, std::int16_t a, std::int16_t b, bool locked) {
    // Each pass handles the element holding one direction; a pass with no such element is skipped.
    for (int pass = 0; pass < 2; ++pass) {
        int j = 0;
        const std::int32_t e = pass == 0 ? ElementWithSide(m, a, b, j) : ElementWithSide(m, b, a, j);
        if (e == 0) continue;
        std::uint8_t& bits = m.Links.Elements[static_cast<std::size_t>(e)].Locked;
        bits = static_cast<std::uint8_t>(locked ? (bits | (1u << j)) : (bits & ~(1u << j)));
    }
}

// A value of zero or more, as the walks read it, puts c on the left of a→b or on the line; a point
// with all three values at zero or more lies inside a counter-clockwise element or on its border.
double OrientNodes(const BasDelaunay& m, std::int16_t a, std::int16_t b, std::int16_t c) {
    return predicates::Orient2d(nodeX(m, a), nodeY(m, a), nodeX(m, b), nodeY(m, b), nodeX(m, c),
                                nodeY(m, c));
}

double OrientToPoint(const BasDelaunay& m, std::int16_t a, std::int16_t b, double x, double y) {
    return predicates::Orient2d(nodeX(m, a), nodeY(m, a), nodeX(m, b), nodeY(m, b), x, y);
}

WalkResult WalkAlongLine(const BasDelaunay& m, std::int32_t start, double fromX, double fromY,
                         double toX, double toY, bool stopAtConstraints) {
    const ElementLink* link = m.Links.Elements.data();
    const float* nodeXs = m.MeshNodeX.data();
    const float* nodeYs = m.MeshNodeY.data();
    std::int32_t e = start;
    // Caps the walk at 4 × count + 16 steps (416 for 100 elements), after which it ends as Failed.
    const std::int64_t limit = 4 * static_cast<std::int64_t>(m.MeshElementCount) + 16;
    for (std::int64_t step = 0; step < limit; ++step) {
        const ElementLink& at = link[e];
        // Sides beyond which the target lies.
        double beyond[3];
        bool inside = true;
        for (int j = 0; j < 3; ++j) {
            const std::int16_t a = at.Corners[static_cast<std::size_t>(j)];
            const std::int16_t b = at.Corners[static_cast<std::size_t>((j + 1) % 3)];
            beyond[j] = predicates::Orient2d(nodeXs[a], nodeYs[a], nodeXs[b], nodeYs[b], toX, toY);
            // Zero counts as inside, so a target on a side or a corner is Reached in the first
            // element that holds it.
            inside &= !(beyond[j] < 0.0);  // (no branch: the signs come in no foreseeable order)
        }
        if (inside) {
            // Saves the exact corner places and the orientations for a LocatePoint of the same
            // point that follows.
            ReachedSides& reached = reachedSides();
            reached.corners = cornerPlaces(nodeXs, nodeYs, at);
            reached.x = toX;
            reached.y = toY;
            std::copy(beyond, beyond + 3, reached.orientations);
            reached.valid = true;
            return {WalkEnd::Reached, e, -1};
        }
        // The exit side: the target lies beyond it and the line from the
        // start to the target passes between its two ends.
        // (A side it entered by never qualifies: the target lies on this
        // element's side of it.) When the line runs through a corner, or the
        // start point is not exact, the first side the target lies beyond
        // does.
        int exit = -1;
        int fallback = -1;
        // Looks at each side the target lies beyond. The side is the exit when its start corner
        // lies on or to the right of from→to and its end corner on or to the left.
        for (int j = 0; j < 3 && exit < 0; ++j) {
            if (beyond[j] >= 0.0) continue;
            if (fallback < 0) fallback = j;
            const std::int16_t a = at.Corners[static_cast<std::size_t>(j)];
            const std::int16_t b = at.Corners[static_cast<std::size_t>((j + 1) % 3)];
            const double sideA = predicates::Orient2d(fromX, fromY, toX, toY, nodeXs[a], nodeYs[a]);
            const double sideB = predicates::Orient2d(fromX, fromY, toX, toY, nodeXs[b], nodeYs[b]);
            if (sideA <= 0.0 && sideB >= 0.0) exit = j;
        }
        if (exit < 0) exit = fallback;
        // Reports the side that stopped the walk, so the caller knows which constraint side it
        // met.
        if (stopAtConstraints && (at.Locked & (1u << exit)) != 0) return {WalkEnd::Blocked, e, exit};
        const std::int32_t next = at.Across[static_cast<std::size_t>(exit)];
        // Across 0 means the side is on the border, so the walk ends Outside.
        if (next == 0) return {WalkEnd::Outside, e, exit};
        e = next;
    }
    return {WalkEnd::Failed, e, -1};
}

std::int32_t LocatePoint(BasDelaunay& m, double x, double y, std::int32_t hint, double* orientations) {
    // The start is the given hint, else Links.Hint, else 1, each used only when it lies in
    // 1..MeshElementCount.
    std::int32_t start = hint;
    if (start < 1 || start > m.MeshElementCount) start = m.Links.Hint;
    if (start < 1 || start > m.MeshElementCount) start = 1;
    if (m.MeshElementCount < 1) return 0;
    const std::int16_t a = linkCorner(m, start, 0);
    const std::int16_t b = linkCorner(m, start, 1);
    const std::int16_t c = linkCorner(m, start, 2);
    const float* xs = m.MeshNodeX.data();
    const float* ys = m.MeshNodeY.data();
    // The orientations a walk found for the same corner places and point.
    auto fromWalk = [&](std::int32_t e, double* to) {
        const ReachedSides& reached = reachedSides();
        if (!reached.valid || reached.x != x || reached.y != y ||
            reached.corners != cornerPlaces(xs, ys, m.Links.Elements[static_cast<std::size_t>(e)]))
            return false;
        std::copy(reached.orientations, reached.orientations + 3, to);
        return true;
    };
    // The start element itself holds the point (the walk's first step).
    double sides[3];
    if (!fromWalk(start, sides)) {
        sides[0] = OrientToPoint(m, a, b, x, y);
        sides[1] = OrientToPoint(m, b, c, x, y);
        sides[2] = OrientToPoint(m, c, a, x, y);
    }
    // Zero passes, so a point on a side or a corner of the start element is taken there.
    if ((sides[0] >= 0.0) & (sides[1] >= 0.0) & (sides[2] >= 0.0)) {  // (one branch for the three)
        if (orientations != nullptr) std::copy(sides, sides + 3, orientations);
        return start;
    }
    // The walk starts from the centroid of the start element, which lies inside it unless the
    // element is flat.
    const double fromX = (nodeX(m, a) + nodeX(m, b) + nodeX(m, c)) / 3.0;
    const double fromY = (nodeY(m, a) + nodeY(m, b) + nodeY(m, c)) / 3.0;
    const WalkResult walk = WalkAlongLine(m, start, fromX, fromY, x, y, false);
    if (walk.end == WalkEnd::Reached) {
        if (orientations != nullptr && !fromWalk(walk.element, orientations))
            for (int j = 0; j < 3; ++j)
                orientations[j] = OrientToPoint(m, linkCorner(m, walk.element, j), linkCorner(m, walk.element, (j + 1) % 3), x, y);
        return walk.element;
    }
    // A walk with stopAtConstraints false never ends Blocked, so only Failed reaches the scan
    // below.
    if (walk.end == WalkEnd::Outside) return 0;
    // The walk found no way (a flat start element): scan the triangles.
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        if (!isTriangleSlot(m.MeshElementList[static_cast<std::size_t>(e)])) continue;
        // Flat or clockwise triangles are skipped (strictly positive orientation); a point on a
        // side still counts as inside.
        bool inside = OrientNodes(m, linkCorner(m, e, 0), linkCorner(m, e, 1), linkCorner(m, e, 2)) > 0.0;
        for (int j = 0; j < 3 && inside; ++j)
            if (OrientToPoint(m, linkCorner(m, e, j), linkCorner(m, e, (j + 1) % 3), x, y) < 0.0) inside = false;
        if (inside) {
            if (orientations != nullptr)
                for (int j = 0; j < 3; ++j)
                    orientations[j] = OrientToPoint(m, linkCorner(m, e, j), linkCorner(m, e, (j + 1) % 3), x, y);
            return e;
        }
    }
    return 0;
}

}  // namespace orvelo
