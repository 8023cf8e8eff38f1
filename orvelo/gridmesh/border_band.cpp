#include "orvelo/gridmesh/border_band.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/classify.h"
#include "orvelo/delaunay/edge_recovery.h"
#include "orvelo/delaunay/kernel.h"
#include "orvelo/delaunay/links.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/refine.h"
#include "orvelo/model/declar.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/band_cells.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/grid_regions.h"
#include "orvelo/gridmesh/key_points.h"
#include "orvelo/gridmesh/square_cells.h"
#include "orvelo/gridmesh/snapping.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/numbertext.h"

namespace orvelo {

namespace {

// The band's tolerances and limits, each with what it is for (the ones that
// follow the slab and the grid are set in bandTolerances below).
//
// Points along an arc of the border stand no more than this apart (degrees).
constexpr double kArcStepDeg = 90.0 / 8.0;
// ... and closer where the chords would leave more than this share of the
// slab bare (arcStepFor), but no closer than a degree.
constexpr double kArcBareShare = 5e-4;
// At most this many points between two points of an arc already there.
constexpr int kArcPointsMost = 512;
// The chords of an arc whose circle lies off the slab stay within this many
// tolerances of it (they would reach into the opening), but are no shorter
// than kArcChordLeast tolerances where that allows (points a tolerance or
// two apart leave triangles the hanging-node joins cannot divide).
constexpr double kArcChordOff = 0.5;
constexpr double kArcChordLeast = 4.0;
// Which side of an arc the slab lies on is asked this far inside its
// middle: a quarter of its radius at most, eight tolerances or a thousandth
// of the radius at least.
constexpr double kArcProbeMost = 0.25, kArcProbeTolerances = 8.0, kArcProbeLeast = 1e-3;
// The band's floor: a triangle whose circumradius is at most this share of
// the grid's smallest step, or this many tolerances, is not refined.
constexpr double kFloorOfStep = 1.0 / 128.0, kFloorTolerances = 10.0;
// A grid node no element uses joins the band's points only farther from the
// border than this share of the largest step.
constexpr double kNearBorderOfStep = 0.25;
// A band leaving more than this share of the net's area bare is refused.
constexpr double kBareShare = 1e-3;
// A node of the band moves by these shares of its shortest side (in
// kMoveDirections directions) when that raises the smallest angle around it (the largest
// cosine of an angle falls by more than kMoveGain).
constexpr double kMoveShares[] = {0.1, 0.25, 0.5};
constexpr int kMoveDirections = 8;
constexpr double kMoveGain = 1e-5;
// Where a node still holds a triangle under the band's angle after
// kSmoothingPasses passes (a neighbour's move may have pushed one under
// it), kFinePasses more passes try it by these shares in
// kFineMoveDirections directions.
constexpr double kFineMoveShares[] = {0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5};
constexpr int kFineMoveDirections = 24;
constexpr int kFinePasses = 4;
// The smallest angle the band is meshed to (degrees).
constexpr float kBandAngle = 30.0f;
// The refinement aims a little above it, so that rounding leaves no
// triangle a hair under 30 degrees.
constexpr float kBandRefineAngle = 30.1f;
// The rings of elements around the band's elements (and around the holders
// of the kept pattern's sides the band divided) that join the band.
constexpr int kBandRings = 2;
// Rounds of the band meshed again at most for divided sides of the
// pattern; after the last a divided side is joined as a hanging node.
constexpr int kBandRounds = 8;
// Rounds at most that release the kept cells beside which the band stays
// under its angle (kReleaseReach, kBandRings rings);
constexpr int kReleaseRounds = 8;
// then rounds that release them as before, the reach and the rings
// doubling from round to round (kReleaseReach and kBandRings times 2, 4,
// 8, ...), so that only the cells near the triangles still under the angle
// join the band. After them no cell is kept (the band divides their sides,
// and their elements join it as any pattern element holding a divided
// side, with rings doubling from round to round), so no round ends with
// such a triangle.
constexpr int kWideningRounds = 4;
// A segment of the border that both walls of a slit share (the slit
// narrower than the tolerance there) is kept as a row, with slab on both
// sides, when longer than this many tolerances (nodes a tolerance or two
// apart, both within the tolerance of both walls, are left as they are).
constexpr double kClosedSlitLeast = 4.0;
// A quadrilateral whose longest side is more than this many times its
// shortest joins the band.
constexpr double kThinQuadrilateralSides = 10.0;
// A kept cell is released where a band triangle under the band's angle
// (above the floor) has one of its sides within this many circumradii of
// its circumcentre: within one, the refinement could neither put the centre
// in nor divide the side; the moves of the band's own nodes after it
// (improveBandNodes) may carry such a triangle's circle a little off the
// side, which is still what kept it from its angle.
constexpr double kReleaseReach = 2.0;
// At a reflex corner of the kept cells (the band's corner of 90 degrees)
// between kept sides one of which is at least kCornerSideRatio times the
// other, but no more than kCornerSideRatioMost (2 + sqrt 3: beyond it the
// point's triangles on both sides cannot keep 30 degrees), the band takes
// the point that makes triangles of 30 degrees on both (keptCornerPoints).
constexpr double kCornerSideRatio = 2.5, kCornerSideRatioMost = 3.7320508075688772;
// Rounds at most that mesh the band again without the corner points that
// left a triangle under the band's angle; after them it takes none.
constexpr int kCornerRounds = 4;
// Passes of the moves of the band's own nodes that mend its triangles under
// its angle (improveBandNodes).
constexpr int kSmoothingPasses = 6;

struct BandPoint {
    float x = 0.0f;
    float y = 0.0f;
    std::int16_t node = 0;  // the net node standing there, 0 for a new one
};

// The points of the fill, found again within a distance through square
// cells over a box (a point beyond it is held by the cells at its edge).
class BandPoints {
public:
    // About `expected` points over the box, merged within tol.
    BandPoints(double tol, const std::array<double, 4>& box, std::size_t expected)
        : tol_(tol), cells_(box[0], box[1], box[2], box[3], SquareCells::CellFor(box[0], box[1], box[2], box[3], expected, 4.0 * tol)) {
        cells_.Reserve(expected);
    }

    // The point nearest (x, y) within `within` (of two as near, the later
    // one), or -1.
    std::int64_t find(double x, double y, double within) const {
        std::int64_t best = -1;
        double bestDistance = within;
        const double reach = within * (1.0 + 1e-9);
        cells_.Visit(x - reach, y - reach, x + reach, y + reach, [&](std::int32_t k) {
            const BandPoint& p = list[static_cast<std::size_t>(k)];
            const double d = std::hypot(static_cast<double>(p.x) - x, static_cast<double>(p.y) - y);
            if (d < bestDistance || (d == bestDistance && k > best)) best = k, bestDistance = d;
            return false;
        });
        return best;
    }

    // The point at (x, y): with merge, one within the tolerance is taken;
    // otherwise only one at the very same place.
    std::size_t add(float x, float y, std::int16_t node, bool merge) {
        const std::int64_t found = find(x, y, merge ? tol_ : 0.0);
        if (found >= 0) return static_cast<std::size_t>(found);
        list.push_back({x, y, node});
        cells_.Add(static_cast<std::int32_t>(list.size() - 1), x, y, x, y);
        return list.size() - 1;
    }

    std::vector<BandPoint> list;

private:
    double tol_;
    SquareCells cells_;
};

bool isRoundArc(const OutlinePiece& p) {
    return p.IsArc && std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC) <= 10000.0;
}

// Where (x, y) lies along the piece from its start: a share of a straight
// piece, degrees along an arc (its sweep from ArcAngleRange).
double alongPiece(const OutlinePiece& p, double x, double y) {
    if (!isRoundArc(p)) {
        const double dx = static_cast<double>(p.X2) - p.X1, dy = static_cast<double>(p.Y2) - p.Y1;
        const double squared = dx * dx + dy * dy;
        return squared > 0.0 ? std::clamp(((x - p.X1) * dx + (y - p.Y1) * dy) / squared, 0.0, 1.0) : 0.0;
    }
    float low = 0.0f;
    float high = 0.0f;
    ArcAngleRange(p, low, high);
    double angle = std::atan2(y - p.YC, x - p.XC) * 180.0 / M_PI;
    while (angle < low) angle += 360.0;
    while (angle >= static_cast<double>(low) + 360.0) angle -= 360.0;
    if (angle > high) angle = angle - high < static_cast<double>(low) + 360.0 - angle ? high : low;
    return p.Direction ? angle - low : high - angle;
}

// The border of the slab as segments between fill points: every piece from
// its start to its end through the points lying on it, an arc with further
// points where two are more than kArcStepDeg apart.
void borderSegments(BandPoints& points, const std::vector<std::size_t>& netPoints, double arcStepDeg,
                    std::vector<std::pair<std::size_t, std::size_t>>& segments) {
    const double tol = CoincidenceTolerance();
    std::map<const OutlinePiece*, std::vector<std::size_t>> onPiece;
    for (const std::size_t k : netPoints)
        ForEachBorderPieceAt(points.list[k].x, points.list[k].y, [&](const OutlinePiece& p) { onPiece[&p].push_back(k); });
    const BasDelaunay& m = basDelaunay();
    const auto piece = [&](const OutlinePiece& p) {
        const std::size_t start = points.add(p.X1, p.Y1, 0, true);
        const std::size_t end = points.add(p.X2, p.Y2, 0, true);
        std::vector<std::pair<double, std::size_t>> chain;
        for (const std::size_t k : onPiece[&p])
            if (k != start && k != end) chain.emplace_back(alongPiece(p, points.list[k].x, points.list[k].y), k);
        std::sort(chain.begin(), chain.end());
        float low = 0.0f;
        float high = 0.0f;
        const bool arc = isRoundArc(p);
        if (arc) ArcAngleRange(p, low, high);
        chain.insert(chain.begin(), {0.0, start});
        chain.emplace_back(arc ? static_cast<double>(high) - low : 1.0, end);
        // Chords of an arc whose circle lies off the slab (an opening's, an
        // outline bent inwards) reach off it: their points stand so close
        // that a chord stays within half the tolerance of the arc.
        double arcStep = arcStepDeg;
        const double radius = std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC);
        if (arc) {
            const double middle = (p.Direction ? low + (high - low) / 2.0 : high - (high - low) / 2.0) * M_PI / 180.0;
            const double inwards = radius - std::min(kArcProbeMost * radius, std::max(kArcProbeTolerances * tol, kArcProbeLeast * radius));
            const double halfTolerance = 2.0 * std::acos(std::max(0.0, 1.0 - kArcChordOff * tol / radius)) * 180.0 / M_PI;
            if (!InsideSlabPieces(p.XC + inwards * std::cos(middle), p.YC + inwards * std::sin(middle)))
                arcStep = std::min(arcStepDeg, halfTolerance);
            // No chord of a small arc shorter than four tolerances where one
            // of that length stays within half the tolerance of the arc:
            // points a tolerance or two apart would leave triangles that
            // the hanging-node joins cannot divide.
            const double fourTolerances = radius > kArcChordLeast / 2.0 * tol ? 2.0 * std::asin(kArcChordLeast / 2.0 * tol / radius) * 180.0 / M_PI : 180.0;
            arcStep = std::max(arcStep, std::min(fourTolerances, halfTolerance));
        }
        std::size_t previous = start;
        for (std::size_t c = 1; c < chain.size(); ++c) {
            if (arc) {
                const double from = chain[c - 1].first, to = chain[c].first;
                const int parts = std::min(kArcPointsMost, static_cast<int>(std::ceil((to - from) / arcStep - 1e-9)));
                for (int q = 1; q < parts; ++q) {
                    const double at = from + (to - from) * q / parts;
                    const double angle = (p.Direction ? low + at : high - at) * M_PI / 180.0;
                    const std::size_t k = points.add(static_cast<float>(p.XC + radius * std::cos(angle)),
                                                     static_cast<float>(p.YC + radius * std::sin(angle)), 0, true);
                    if (k != previous) segments.emplace_back(previous, k);
                    previous = k;
                }
            }
            if (chain[c].second != previous) segments.emplace_back(previous, chain[c].second);
            previous = chain[c].second;
        }
    };
    for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOutlineCount) && p < m.MeshOutline.size(); ++p) piece(m.MeshOutline[p]);
    for (std::size_t o = 1; o <= static_cast<std::size_t>(m.MeshOpeningCount) && o < m.MeshOpenings.size(); ++o)
        for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOpeningPieceCount[o]) && p < m.MeshOpenings[o].size(); ++p)
            piece(m.MeshOpenings[o][p]);
}

// The border sides of the net as rows, each divided at the points of the
// fill that lie on it (within the tolerance, farther than it from its
// ends), which are added to `onSides`: an arc of the border running beside
// a side within the tolerance puts its points there. Each of them becomes
// a node, at which the net's elements are divided once the net is made
// whole (line_sides.h): the side then follows the arc through all its
// points, never by a chord past one of them (which would cut into an
// opening farther than the tolerance).
std::vector<std::pair<std::size_t, std::size_t>> dividedAtPoints(const std::vector<BandPoint>& points,
                                                                 const std::vector<std::pair<std::size_t, std::size_t>>& sides,
                                                                 double tol, std::vector<std::size_t>& onSides,
                                                                 std::vector<std::size_t>* sidesWithPoints = nullptr) {
    double total = 0.0;
    for (const auto& [a, b] : sides)
        total += std::hypot(static_cast<double>(points[b].x) - points[a].x, static_cast<double>(points[b].y) - points[a].y);
    const double cell = std::max({sides.empty() ? 0.0 : total / static_cast<double>(sides.size()), 4.0 * tol, 1e-9});
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& [a, b] : sides)
        for (const std::size_t k : {a, b})
            x0 = std::min<double>(x0, points[k].x), x1 = std::max<double>(x1, points[k].x),
            y0 = std::min<double>(y0, points[k].y), y1 = std::max<double>(y1, points[k].y);
    SquareCells cells(x0 - tol, y0 - tol, x1 + tol, y1 + tol, cell);
    for (std::size_t s = 0; s < sides.size(); ++s) {
        const BandPoint& a = points[sides[s].first];
        const BandPoint& b = points[sides[s].second];
        cells.Add(static_cast<std::int32_t>(s), std::min(a.x, b.x) - tol, std::min(a.y, b.y) - tol, std::max(a.x, b.x) + tol,
                  std::max(a.y, b.y) + tol);
    }
    std::vector<std::vector<std::pair<double, std::size_t>>> on(sides.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        const double px = points[k].x, py = points[k].y;
        cells.Visit(px, py, px, py, [&](std::int32_t item) {
            const auto s = static_cast<std::size_t>(item);
            const auto [a, b] = sides[s];
            if (k == a || k == b) return false;
            const double ax = points[a].x, ay = points[a].y;
            const double dx = static_cast<double>(points[b].x) - ax, dy = static_cast<double>(points[b].y) - ay;
            const double length = std::hypot(dx, dy);
            if (!(length > 0.0)) return false;
            const double along = ((px - ax) * dx + (py - ay) * dy) / length;
            if (along > tol && along < length - tol && std::fabs((px - ax) * dy - (py - ay) * dx) / length <= tol) on[s].emplace_back(along, k);
            return false;
        });
    }
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        std::sort(on[s].begin(), on[s].end());
        std::size_t previous = sides[s].first;
        for (const auto& [along, k] : on[s]) rows.emplace_back(previous, k), previous = k, onSides.push_back(k);
        if (sidesWithPoints != nullptr && !on[s].empty()) sidesWithPoints->push_back(s);
        rows.emplace_back(previous, sides[s].second);
    }
    return rows;
}

// The mesher's net set aside while the scratch triangulation runs in the
// module data, and put back on every way out. The scratch data keeps its
// room for the next scratch triangulation.
class ScratchMesher {
public:
    ScratchMesher() : saved_(std::move(basDelaunay())) {
        basDelaunay() = std::move(scratchRoom());
        ClearKeepingRoom(basDelaunay());
    }
    ~ScratchMesher() {
        scratchRoom() = std::move(basDelaunay());
        basDelaunay() = std::move(saved_);
    }
    ScratchMesher(const ScratchMesher&) = delete;
    ScratchMesher& operator=(const ScratchMesher&) = delete;

private:
    static BasDelaunay& scratchRoom() {
        static BasDelaunay room;
        return room;
    }
    BasDelaunay saved_;
};

struct ScratchResult {
    std::vector<std::array<std::int16_t, 3>> triangles;  // scratch node numbers
    std::vector<BandPoint> nodes;                        // scratch nodes 1.., index 0 unused
    std::vector<std::size_t> dividedRows;                // rows (1..) that the band's nodes divided
    std::vector<bool> onRows;                            // scratch nodes at an end of a row or a line's row
    // The band's own nodes that moved off a kept side with a triangle still
    // under the band's angle, with the kept sides (rows) of the triangles
    // around them (improveBandNodes).
    std::unordered_map<std::int16_t, std::vector<std::array<std::int16_t, 2>>> movedOffKept;
    bool stopped = false;
    bool tooLarge = false;  // the scratch mesher's own net passed its limits
};

// The constrained triangulation of the points (scratch nodes 5..) with the
// rows, its triangles inside by the even-odd rule over the rows, refined to
// the band's quality (theta kBandRefineAngle, no circumradius above `size`, the
// floor `floor`, near short rows no lower than `least`).
ScratchResult triangulateOnce(const std::vector<BandPoint>& points, const EdgeList& rows, const EdgeList& lineRows, float size, float floor,
                              float least, const std::unordered_set<std::uint64_t>& fixedRows) {
    ScratchResult result;
    const ScratchMesher scratch;
    BasDelaunay& m = basDelaunay();
    InitStartTriangulation();
    for (const BandPoint& p : points) AppendNode(p.x, p.y);
    StretchStartRectangle();
    // The refinement finds coincident nodes through the hash of positions
    // (from here on nodes are only appended or the last ones removed).
    const NodeIndexScope nodeIndex;
    ComputeCircumcircle(1);
    ComputeCircumcircle(2);
    RebuildLinks(m);
    for (std::int32_t node = 5; node <= m.MeshNodeCount; ++node) InsertNodeNear(static_cast<std::int16_t>(node), 0);
    const double tol = CoincidenceTolerance();
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) ComputeElementCircle(m, e, tol);
    m.BoundaryEdges = rows;
    m.BoundaryEdgeCount = static_cast<std::int16_t>(rows.size() - 1);
    mesher::SetProgressMax(static_cast<std::int64_t>(m.BoundaryEdgeCount) * 2 + 2);
    m.ConstraintEdges = lineRows;
    m.ConstraintEdgeCount = static_cast<std::int16_t>(lineRows.size() - 1);
    RecoverConstraintEdges(m.BoundaryEdges, m.BoundaryEdgeCount);
    RecoverConstraintEdges(m.ConstraintEdges, m.ConstraintEdgeCount);
    if (mesher::StopRequested(false)) {
        result.stopped = true;
        return result;
    }
    ClassifyInsideElements();
    if (mesher::StopRequested(false)) {
        result.stopped = true;
        return result;
    }
    ConstantSizeQuality quality;
    quality.theta = kBandRefineAngle;
    quality.rmin = floor;
    quality.size = size;
    quality.least = least;
    quality.fixedSides = &fixedRows;
    RefineMeshQualityToSize(quality);
    RecoverConstraintEdges(m.ConstraintEdges, m.ConstraintEdgeCount);
    if (mesher::StopRequested(false)) {
        result.stopped = true;
        return result;
    }
    std::unordered_set<std::uint64_t> present;
    const auto rowKey = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::uint64_t>(std::min(a, b)) << 32 | static_cast<std::uint32_t>(std::max(a, b));
    };
    for (std::size_t h = 1; h <= static_cast<std::size_t>(m.BoundaryEdgeCount) && h < m.BoundaryEdges.size(); ++h)
        present.insert(rowKey(m.BoundaryEdges[h][0], m.BoundaryEdges[h][1]));
    for (std::size_t h = 1; h < rows.size(); ++h)
        if (present.count(rowKey(rows[h][0], rows[h][1])) == 0) result.dividedRows.push_back(h);
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        if (t.CornerCount != 3 || t.Node[1] <= 4 || t.Node[2] <= 4 || t.Node[3] <= 4) continue;
        result.triangles.push_back({t.Node[1], t.Node[2], t.Node[3]});
    }
    result.nodes.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1);
    for (std::int32_t n = 1; n <= m.MeshNodeCount; ++n)
        result.nodes[static_cast<std::size_t>(n)] = {m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)], 0};
    result.onRows.assign(result.nodes.size(), false);
    for (const auto* list : {&m.BoundaryEdges, &m.ConstraintEdges}) {
        const std::int16_t count = list == &m.BoundaryEdges ? m.BoundaryEdgeCount : m.ConstraintEdgeCount;
        for (std::size_t h = 1; h <= static_cast<std::size_t>(std::max<std::int16_t>(count, 0)) && h < list->size(); ++h)
            for (const std::int16_t n : (*list)[h])
                if (n > 0 && static_cast<std::size_t>(n) < result.onRows.size()) result.onRows[static_cast<std::size_t>(n)] = true;
    }
    return result;
}

// How good the triangle a, b, c is, growing with its smallest angle: minus
// the cosine of that angle (no trigonometry: the moves below weigh many
// places); and its twice signed area.
std::pair<double, double> triangleShape(const BandPoint& a, const BandPoint& b, const BandPoint& c) {
    const BandPoint* p[3] = {&a, &b, &c};
    double largestCosine = -1.0;
    for (int k = 0; k < 3; ++k) {
        const double ux = static_cast<double>(p[(k + 1) % 3]->x) - p[k]->x, uy = static_cast<double>(p[(k + 1) % 3]->y) - p[k]->y;
        const double vx = static_cast<double>(p[(k + 2) % 3]->x) - p[k]->x, vy = static_cast<double>(p[(k + 2) % 3]->y) - p[k]->y;
        const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
        largestCosine = std::max(largestCosine, lengths > 0.0 ? (ux * vx + uy * vy) / lengths : 1.0);
    }
    const double twice = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) - (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
    return {-largestCosine, twice};
}

// triangleShape's measure of the band's angle.
const double kBandShape = -std::cos(static_cast<double>(kBandAngle) * M_PI / 180.0);

// Takes out the band's own nodes (the refinement's, on no row) of three or
// four triangles one of which is under the band's angle, where the one or
// two triangles of their neighbours (the better diagonal) have a larger
// smallest angle: a node the refinement put too near a kept side, which it
// cannot divide, leaves triangles that no move of the node mends.
void removeBandNodes(ScratchResult& band, std::size_t firstOwn) {
    std::vector<std::vector<std::size_t>> around(band.nodes.size());
    for (std::size_t t = 0; t < band.triangles.size(); ++t)
        for (const std::int16_t n : band.triangles[t]) around[static_cast<std::size_t>(n)].push_back(t);
    std::vector<bool> gone(band.triangles.size(), false);
    const auto shape = [&](const std::array<std::int16_t, 3>& t) {
        return triangleShape(band.nodes[static_cast<std::size_t>(t[0])], band.nodes[static_cast<std::size_t>(t[1])], band.nodes[static_cast<std::size_t>(t[2])]);
    };
    for (std::size_t node = firstOwn; node < band.nodes.size(); ++node) {
        const std::vector<std::size_t>& star = around[node];
        if (band.onRows[node] || star.size() < 3 || star.size() > 4) continue;
        double worst = 1.0, turn = 0.0;
        bool live = true;
        // The link: the side of each triangle opposite the node, as it runs.
        std::map<std::int16_t, std::int16_t> next;
        for (const std::size_t t : star) {
            live = live && !gone[t];
            const auto& c = band.triangles[t];
            const auto [angle, twice] = shape(c);
            worst = std::min(worst, angle), turn = twice;
            const int k = c[0] == static_cast<std::int16_t>(node) ? 0 : c[1] == static_cast<std::int16_t>(node) ? 1 : 2;
            next[c[static_cast<std::size_t>((k + 1) % 3)]] = c[static_cast<std::size_t>((k + 2) % 3)];
        }
        if (!live || !(worst < kBandShape) || next.size() != star.size()) continue;
        std::vector<std::int16_t> ring{next.begin()->first};
        while (ring.size() < star.size() && next.count(ring.back()) != 0) ring.push_back(next[ring.back()]);
        if (ring.size() != star.size() || next[ring.back()] != ring.front()) continue;
        std::vector<std::array<std::int16_t, 3>> made;
        if (ring.size() == 3) {
            made.push_back({ring[0], ring[1], ring[2]});
        } else {
            const std::array<std::array<std::int16_t, 3>, 2> a{{{ring[0], ring[1], ring[2]}, {ring[0], ring[2], ring[3]}}};
            const std::array<std::array<std::int16_t, 3>, 2> b{{{ring[1], ring[2], ring[3]}, {ring[1], ring[3], ring[0]}}};
            const auto least = [&](const auto& pair) {
                const auto p = shape(pair[0]), q = shape(pair[1]);
                return p.second * turn > 0.0 && q.second * turn > 0.0 ? std::min(p.first, q.first) : -1.0;
            };
            made.assign(least(a) >= least(b) ? a.begin() : b.begin(), least(a) >= least(b) ? a.end() : b.end());
        }
        double better = 1.0;
        for (const auto& t : made) better = shape(t).second * turn > 0.0 ? std::min(better, shape(t).first) : -1.0;
        if (!(better > worst)) continue;
        for (const std::size_t t : star) gone[t] = true;
        for (const auto& t : made) {
            band.triangles.push_back(t);
            gone.push_back(false);
            for (const std::int16_t n : t) around[static_cast<std::size_t>(n)].push_back(band.triangles.size() - 1);
        }
        for (const std::int16_t n : ring) {
            auto& list = around[static_cast<std::size_t>(n)];
            list.erase(std::remove_if(list.begin(), list.end(), [&](std::size_t t) { return gone[t]; }), list.end());
        }
        around[node].clear();
    }
    std::size_t kept = 0;
    for (std::size_t t = 0; t < band.triangles.size(); ++t)
        if (!gone[t]) band.triangles[kept++] = band.triangles[t];
    band.triangles.resize(kept);
}

// Moves the band's own nodes (the refinement's, on no row) that hold a
// triangle under the band's angle, where a move raises the smallest angle
// of the triangles around the node and turns none over: to the mean of its
// neighbours, or by a share of its shortest side (kMoveShares) in one of
// kMoveDirections directions (kSmoothingPasses passes; then kFinePasses
// on a finer pattern of moves for the nodes still beside such a triangle
// larger than the floor, which a neighbour's move may have made). The refinement cannot divide the kept cells'
// sides, so beside them it leaves triangles a little under its angle that
// such a move mends. A node of a triangle on a kept side (a row in
// `fixedRows`) that the moves leave with a triangle under the band's angle
// is noted with those sides (movedOffKept): the moves carried its thin
// triangle off the kept side, where the release of the cell
// (releaseCellsBesideThinTriangles) would no longer find it.
void improveBandNodes(ScratchResult& band, std::size_t firstOwn, const std::unordered_set<std::uint64_t>& fixedRows, float floor) {
    std::vector<std::vector<std::size_t>> around(band.nodes.size());
    for (std::size_t t = 0; t < band.triangles.size(); ++t)
        for (const std::int16_t n : band.triangles[t]) around[static_cast<std::size_t>(n)].push_back(t);
    std::vector<int> turn(band.triangles.size());
    for (std::size_t t = 0; t < band.triangles.size(); ++t) {
        const auto& c = band.triangles[t];
        turn[t] = triangleShape(band.nodes[static_cast<std::size_t>(c[0])], band.nodes[static_cast<std::size_t>(c[1])], band.nodes[static_cast<std::size_t>(c[2])]).second > 0.0 ? 1 : -1;
    }
    // The worst triangle around the node; false where one turns over or is flat.
    const auto starQuality = [&](std::size_t node, double& worst) {
        worst = 1.0;
        for (const std::size_t t : around[node]) {
            const auto& c = band.triangles[t];
            const auto [shape, twice] = triangleShape(band.nodes[static_cast<std::size_t>(c[0])], band.nodes[static_cast<std::size_t>(c[1])],
                                                      band.nodes[static_cast<std::size_t>(c[2])]);
            if (!(twice * turn[t] > 0.0)) return false;
            worst = std::min(worst, shape);
        }
        return true;
    };
    // Each triangle's measure as its corners stand (recomputed around a
    // node that moved), so that the nodes with no triangle under the angle
    // are passed over without weighing their triangles again.
    std::vector<double> shapeOf(band.triangles.size());
    std::vector<bool> turnsRight(band.triangles.size());
    const auto weigh = [&](std::size_t t) {
        const auto& c = band.triangles[t];
        const auto [shape, twice] = triangleShape(band.nodes[static_cast<std::size_t>(c[0])], band.nodes[static_cast<std::size_t>(c[1])],
                                                  band.nodes[static_cast<std::size_t>(c[2])]);
        shapeOf[t] = shape, turnsRight[t] = twice * turn[t] > 0.0;
    };
    for (std::size_t t = 0; t < band.triangles.size(); ++t) weigh(t);
    const std::vector<BandPoint> started = band.nodes;  // (where the refinement put them)
    // Whether a triangle under the band's angle around the node is larger
    // than the floor (a smaller one the refinement left as its detail made it).
    const auto thinAboveFloor = [&](std::size_t node) {
        return std::any_of(around[node].begin(), around[node].end(), [&](std::size_t t) {
            const auto& c = band.triangles[t];
            const BandPoint &a = band.nodes[static_cast<std::size_t>(c[0])], &b = band.nodes[static_cast<std::size_t>(c[1])],
                            &d = band.nodes[static_cast<std::size_t>(c[2])];
            const double sides = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y) *
                                 std::hypot(static_cast<double>(d.x) - b.x, static_cast<double>(d.y) - b.y) *
                                 std::hypot(static_cast<double>(a.x) - d.x, static_cast<double>(a.y) - d.y);
            return shapeOf[t] < kBandShape && sides > 2.0 * floor * std::fabs(triangleShape(a, b, d).second);
        });
    };
    // One pass over the nodes, each tried at the mean of its neighbours
    // and by the shares of its shortest side in the directions; whether
    // any moved.
    const auto movePass = [&](std::span<const double> shares, int directions, bool aboveFloor) {
        bool moved = false;
        for (std::size_t node = firstOwn; node < band.nodes.size(); ++node) {
            if (band.onRows[node] || around[node].empty()) continue;
            double before = 1.0;
            bool right = true;
            for (const std::size_t t : around[node]) right = right && turnsRight[t], before = std::min(before, shapeOf[t]);
            if (!right || !(before < kBandShape) || (aboveFloor && !thinAboveFloor(node))) continue;
            BandPoint& p = band.nodes[node];
            const BandPoint start = p;
            double sumX = 0.0, sumY = 0.0, shortest = INFINITY;
            std::size_t count = 0;
            for (const std::size_t t : around[node])
                for (const std::int16_t n : band.triangles[t]) {
                    if (static_cast<std::size_t>(n) == node) continue;
                    const BandPoint& q = band.nodes[static_cast<std::size_t>(n)];
                    sumX += q.x, sumY += q.y, ++count;
                    shortest = std::min(shortest, std::hypot(static_cast<double>(q.x) - start.x, static_cast<double>(q.y) - start.y));
                }
            std::vector<std::pair<double, double>> tries{{sumX / static_cast<double>(count), sumY / static_cast<double>(count)}};
            for (const double share : shares)
                for (int k = 0; k < directions; ++k)
                    tries.emplace_back(start.x + share * shortest * std::cos(2.0 * M_PI * k / directions),
                                       start.y + share * shortest * std::sin(2.0 * M_PI * k / directions));
            BandPoint best = start;
            double bestQuality = before;
            for (const auto& [x, y] : tries) {
                p.x = static_cast<float>(x), p.y = static_cast<float>(y);
                double quality = 0.0;
                if (starQuality(node, quality) && quality > bestQuality + kMoveGain) best = p, bestQuality = quality;
            }
            p = best;
            if (best.x == start.x && best.y == start.y) continue;
            moved = true;
            for (const std::size_t t : around[node]) weigh(t);
        }
        return moved;
    };
    for (int pass = 0; pass < kSmoothingPasses && movePass(kMoveShares, kMoveDirections, false); ++pass) continue;
    // (Nodes still beside a triangle under the angle: a finer search.)
    for (int pass = 0; pass < kFinePasses && movePass(kFineMoveShares, kFineMoveDirections, true); ++pass) continue;
    for (std::size_t node = firstOwn; node < band.nodes.size(); ++node) {
        double worst = 1.0;
        if (band.nodes[node].x == started[node].x && band.nodes[node].y == started[node].y) continue;
        if (!starQuality(node, worst) || !(worst < kBandShape)) continue;
        for (const std::size_t t : around[node])
            for (int k = 0; k < 3; ++k) {
                const std::int16_t a = band.triangles[t][static_cast<std::size_t>(k)], b = band.triangles[t][static_cast<std::size_t>((k + 1) % 3)];
                if (fixedRows.count(SideKey(a, b)) != 0) band.movedOffKept[static_cast<std::int16_t>(node)].push_back({a, b});
            }
    }
}

// triangulateOnce; a scratch net that passes the mesher's limits (32767
// nodes, elements or rows: overflow, run-time error 6) comes back as
// tooLarge, the net set aside put back.
ScratchResult triangulate(const std::vector<BandPoint>& points, const EdgeList& rows, const EdgeList& lineRows, float size, float floor,
                          float least, const std::unordered_set<std::uint64_t>& fixedRows) {
    try {
        return triangulateOnce(points, rows, lineRows, size, floor, least, fixedRows);
    } catch (const rt::RuntimeError& e) {
        if (e.number() != 6) throw;
        ScratchResult result;
        result.tooLarge = true;
        return result;
    }
}

double elementArea(const BasDelaunay& m, const NetElement& t) { return TwiceElementArea(m, t) / 2.0; }


// At corner k of an element: the cross and dot products of the sides to its
// previous and next corner (the angle there is atan2(|cross|, dot)).
std::pair<double, double> cornerProducts(const BasDelaunay& m, const NetElement& t, std::int32_t k) {
    const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>((k + t.CornerCount - 2) % t.CornerCount + 1)]);
    const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
    const auto c = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
    const double ux = static_cast<double>(m.MeshNodeX[a]) - m.MeshNodeX[b], uy = static_cast<double>(m.MeshNodeY[a]) - m.MeshNodeY[b];
    const double vx = static_cast<double>(m.MeshNodeX[c]) - m.MeshNodeX[b], vy = static_cast<double>(m.MeshNodeY[c]) - m.MeshNodeY[b];
    return {std::fabs(ux * vy - uy * vx), ux * vx + uy * vy};
}

// The smallest angle of an element (degrees), at any corner.
double smallestAngle(const BasDelaunay& m, const NetElement& t) {
    double smallest = 180.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto [cross, dot] = cornerProducts(m, t, k);
        smallest = std::min(smallest, std::atan2(cross, dot) * 180.0 / M_PI);
    }
    return smallest;
}

// The largest corner angle of an element turning counter-clockwise
// (degrees; above 180 at a reflex corner).
double largestCorner(const BasDelaunay& m, const NetElement& t) {
    double largest = 0.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>((k + t.CornerCount - 2) % t.CornerCount + 1)]);
        const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        const auto c = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        const double ux = static_cast<double>(m.MeshNodeX[b]) - m.MeshNodeX[a], uy = static_cast<double>(m.MeshNodeY[b]) - m.MeshNodeY[a];
        const double vx = static_cast<double>(m.MeshNodeX[c]) - m.MeshNodeX[b], vy = static_cast<double>(m.MeshNodeY[c]) - m.MeshNodeY[b];
        largest = std::max(largest, 180.0 - std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / M_PI);
    }
    return largest;
}

// Whether a quadrilateral has a side under a tenth of its longest (the
// refinement would divide it into slivers).
bool thinQuadrilateral(const BasDelaunay& m, const NetElement& t) {
    double shortest = INFINITY, longest = 0.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        const double length = std::hypot(static_cast<double>(m.MeshNodeX[b]) - m.MeshNodeX[a], static_cast<double>(m.MeshNodeY[b]) - m.MeshNodeY[a]);
        shortest = std::min(shortest, length), longest = std::max(longest, length);
    }
    return shortest < longest / kThinQuadrilateralSides;
}

// The bound of clearlyNoAngleUnder for an angle (degrees, below 90).
double clearAngleLimit(double degrees) { return std::tan((degrees + 1e-6) * M_PI / 180.0); }

// Whether every corner angle of the element is clearly at least the angle
// whose clearAngleLimit is `limit`: beyond the rounding of smallestAngle by
// a wide margin, so that smallestAngle(m, t) is at least that angle
// whenever this holds. Tells the regular elements apart without their
// angles.
bool clearlyNoAngleUnder(const BasDelaunay& m, const NetElement& t, double limit) {
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto [cross, dot] = cornerProducts(m, t, k);
        // The angle atan2(cross, dot) is at least 90 degrees for dot <= 0.
        if (!(dot <= 0.0 || cross >= dot * limit) || !(cross > 0.0)) return false;
    }
    return true;
}


// Whether the segment lies on one piece of the outline or of an opening
// (its ends and its middle, within the tolerance).
bool alongSlabBorder(double ax, double ay, double bx, double by) {
    std::vector<const OutlinePiece*> atStart;
    ForEachBorderPieceAt(ax, ay, [&](const OutlinePiece& p) { atStart.push_back(&p); });
    if (atStart.empty()) return false;
    bool along = false;
    ForEachBorderPieceAt(bx, by, [&](const OutlinePiece& p) {
        if (std::find(atStart.begin(), atStart.end(), &p) == atStart.end()) return;
        ForEachBorderPieceAt((ax + bx) / 2.0, (ay + by) / 2.0, [&](const OutlinePiece& q) { along = along || &q == &p; });
    });
    return along;
}

// The grid's largest and smallest spacing.
std::pair<double, double> gridSteps() {
    const BasGridBased& g = basGridBased();
    double largest = 0.0, smallest = INFINITY;
    for (const auto* spacings : {&g.GridSpacingX, &g.GridSpacingY})
        for (std::size_t i = 1; i < spacings->size(); ++i)
            if ((*spacings)[i] > 0.0f) largest = std::max<double>(largest, (*spacings)[i]), smallest = std::min<double>(smallest, (*spacings)[i]);
    if (!(largest > 0.0)) largest = smallest = 1.0;
    return {largest, smallest};
}

// The step (degrees) of the points along an outward arc of the border, so
// that the chords leave less than half a thousandth of the slab bare: the
// segment between an arc of radius r and its chords over the angle a in
// steps of t is about r^2 a t^2 / 12.
// The slab's area by its pieces (arcs by their true area), and the sum of
// r^2 a over its arcs.
std::pair<double, double> slabAreaAndArcs() {
    const BasDelaunay& m = basDelaunay();
    double area = 0.0, arcs = 0.0;
    const auto loopArea = [&](const std::vector<OutlinePiece>& pieces, std::size_t count) {
        double twice = 0.0;
        for (std::size_t p = 1; p <= count && p < pieces.size(); ++p) {
            const OutlinePiece& piece = pieces[p];
            twice += static_cast<double>(piece.X1) * piece.Y2 - static_cast<double>(piece.X2) * piece.Y1;
            if (!isRoundArc(piece)) continue;
            float low = 0.0f, high = 0.0f;
            ArcAngleRange(piece, low, high);
            const double sweep = (static_cast<double>(high) - low) * M_PI / 180.0;
            const double r2 = std::pow(std::hypot(static_cast<double>(piece.X1) - piece.XC, static_cast<double>(piece.Y1) - piece.YC), 2.0);
            twice += (piece.Direction ? 1.0 : -1.0) * r2 * (sweep - std::sin(sweep));
            arcs += r2 * sweep;
        }
        return std::fabs(twice) / 2.0;
    };
    area += loopArea(m.MeshOutline, static_cast<std::size_t>(m.MeshOutlineCount));
    for (std::size_t o = 1; o <= static_cast<std::size_t>(m.MeshOpeningCount) && o < m.MeshOpenings.size(); ++o)
        area -= loopArea(m.MeshOpenings[o], static_cast<std::size_t>(m.MeshOpeningPieceCount[o]));
    return {area, arcs};
}

double arcStepFor() {
    const auto [area, arcs] = slabAreaAndArcs();
    if (!(arcs > 0.0) || !(area > 0.0)) return kArcStepDeg;
    return std::clamp(std::sqrt(12.0 * kArcBareShare * area / arcs) * 180.0 / M_PI, 1.0, kArcStepDeg);
}

// Removes the elements marked in `drop`, the others keeping their order.
void removeElements(BasDelaunay& m, const std::vector<bool>& drop) {
    std::size_t kept = 0;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e)
        if (!drop[e]) m.MeshElementList[++kept] = m.MeshElementList[e];
    m.MeshElementCount = static_cast<std::int16_t>(kept);
    m.MeshElementList.resize(kept + 1);
}

// Whether an internal line runs through the inside of the element (a part
// of it farther than tol from the element's sides).
bool crossedByLine(const BasDelaunay& m, const NetElement& t, double tol) {
    for (std::size_t l = 1; l <= static_cast<std::size_t>(m.MeshLineCount) && l < m.MeshLineStart.size(); ++l) {
        double from = 0.0, to = 1.0;
        const double px = m.MeshLineStart[l].X, py = m.MeshLineStart[l].Y;
        const double dx = m.MeshLineEnd[l].X - px, dy = m.MeshLineEnd[l].Y - py;
        // The part of the line inside every side's half plane, shrunk by tol.
        for (std::int32_t k = 1; k <= t.CornerCount && from < to; ++k) {
            const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
            const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
            const double ax = m.MeshNodeX[a], ay = m.MeshNodeY[a], ex = m.MeshNodeX[b] - ax, ey = m.MeshNodeY[b] - ay;
            const double length = std::hypot(ex, ey);
            if (!(length > 0.0)) return false;
            // Height of the line's point over the side, less tol: h0 + t h1 > 0.
            const double h0 = (ex * (py - ay) - ey * (px - ax)) / length - tol, h1 = (ex * dy - ey * dx) / length;
            if (h1 == 0.0) {
                if (!(h0 > 0.0)) return false;
            } else if (h1 > 0.0) {
                from = std::max(from, -h0 / h1);
            } else {
                to = std::min(to, -h0 / h1);
            }
        }
        if (from < to) return true;
    }
    return false;
}

// The internal lines as rows between the points of the band lying on them
// (within the tolerance), with points added at their ends and where two
// lines cross. A row that is a side of the kept net is left out.
EdgeList lineRows(BandPoints& points, double tol, const NetSides& holders) {
    const BasDelaunay& m = basDelaunay();
    EdgeList rows(1);
    const auto count = static_cast<std::size_t>(std::max<std::int16_t>(m.MeshLineCount, 0));
    for (std::size_t l = 1; l <= count && l < m.MeshLineStart.size(); ++l) {
        points.add(m.MeshLineStart[l].X, m.MeshLineStart[l].Y, 0, true);
        points.add(m.MeshLineEnd[l].X, m.MeshLineEnd[l].Y, 0, true);
    }
    for (std::size_t l = 1; l <= count && l < m.MeshLineStart.size(); ++l)
        for (std::size_t k = l + 1; k <= count && k < m.MeshLineStart.size(); ++k) {
            const double ax = m.MeshLineStart[l].X, ay = m.MeshLineStart[l].Y, bx = m.MeshLineEnd[l].X - ax, by = m.MeshLineEnd[l].Y - ay;
            const double cx = m.MeshLineStart[k].X, cy = m.MeshLineStart[k].Y, dx = m.MeshLineEnd[k].X - cx, dy = m.MeshLineEnd[k].Y - cy;
            const double cross = bx * dy - by * dx;
            if (cross == 0.0) continue;
            const double s = ((cx - ax) * dy - (cy - ay) * dx) / cross, u = ((cx - ax) * by - (cy - ay) * bx) / cross;
            if (!(s > 0.0 && s < 1.0 && u > 0.0 && u < 1.0)) continue;
            // A point within two tolerances of the crossing (the key node of
            // the crossing, which the snapping may have moved a little)
            // stands for it: a second point beside it would leave the band
            // triangles without area between them, and the line a gap.
            if (points.find(ax + s * bx, ay + s * by, 2.0 * tol) < 0)
                points.add(static_cast<float>(ax + s * bx), static_cast<float>(ay + s * by), 0, true);
        }
    for (std::size_t l = 1; l <= count && l < m.MeshLineStart.size(); ++l) {
        const double ax = m.MeshLineStart[l].X, ay = m.MeshLineStart[l].Y, bx = m.MeshLineEnd[l].X - ax, by = m.MeshLineEnd[l].Y - ay;
        const double length = std::hypot(bx, by);
        if (!(length > tol)) continue;
        std::vector<std::pair<double, std::size_t>> on;
        for (std::size_t k = 0; k < points.list.size(); ++k) {
            const double qx = points.list[k].x - ax, qy = points.list[k].y - ay;
            const double along = (qx * bx + qy * by) / length;
            if (along >= -tol && along <= length + tol && std::fabs(qx * by - qy * bx) / length <= tol) on.emplace_back(along, k);
        }
        std::sort(on.begin(), on.end());
        for (std::size_t i = 1; i < on.size(); ++i) {
            const BandPoint& a = points.list[on[i - 1].second];
            const BandPoint& b = points.list[on[i].second];
            if (on[i - 1].second == on[i].second || (a.node != 0 && b.node != 0 && holders.Holders(a.node, b.node) != 0)) continue;
            rows.push_back({static_cast<std::int16_t>(on[i - 1].second + 5), static_cast<std::int16_t>(on[i].second + 5)});
        }
    }
    return rows;
}

// The zones of the kept cells' sides on the band's border: the points
// over a side, or level with one of its ends, that would make a triangle
// with it of an angle under the band's at one of its ends (lower over it
// than tan 30 degrees times the larger distance from its ends along it).
// The band's refinement does not divide these sides, so no grid node the
// pattern left is taken there (beside a column of long cells, the next
// column's grid nodes stand level with the ends of every long side).
class KeptSideZones {
public:
    KeptSideZones(const BasDelaunay& m, const std::unordered_map<std::uint32_t, std::pair<std::int16_t, std::int16_t>>& sides) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, longest = 0.0;
        for (const auto& [key, side] : sides) {
            const auto a = static_cast<std::size_t>(side.first), b = static_cast<std::size_t>(side.second);
            sides_.push_back({m.MeshNodeX[a], m.MeshNodeY[a], m.MeshNodeX[b], m.MeshNodeY[b]});
            const auto& [ax, ay, bx, by] = sides_.back();
            x0 = std::min({x0, ax, bx}), y0 = std::min({y0, ay, by}), x1 = std::max({x1, ax, bx}), y1 = std::max({y1, ay, by});
            longest = std::max(longest, std::hypot(bx - ax, by - ay));
        }
        if (sides_.empty()) return;
        cells_ = SquareCells(x0, y0, x1, y1, SquareCells::CellFor(x0, y0, x1, y1, sides_.size(), longest / 2.0));
        for (std::size_t k = 0; k < sides_.size(); ++k) {
            const auto& [ax, ay, bx, by] = sides_[k];
            const double reach = kTan30 * std::hypot(bx - ax, by - ay);
            cells_.Add(static_cast<std::int32_t>(k), std::min(ax, bx) - reach, std::min(ay, by) - reach, std::max(ax, bx) + reach, std::max(ay, by) + reach);
        }
    }
    bool Holds(double x, double y) const {
        return cells_.Visit(x, y, x, y, [&](std::int32_t k) {
            const auto& [ax, ay, bx, by] = sides_[static_cast<std::size_t>(k)];
            const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
            const double t = ((x - ax) * dx + (y - ay) * dy) / (length * length), h = std::fabs(dx * (y - ay) - dy * (x - ax)) / length;
            return t >= 0.0 && t <= 1.0 && h < kTan30 * std::max(t, 1.0 - t) * length;
        });
    }

private:
    static constexpr double kTan30 = 0.57735026918962576;
    std::vector<std::array<double, 4>> sides_;
    SquareCells cells_;
};

// Marks the pattern elements the band takes over: those the snapping or a
// cut left thinner than the band's angle (a pattern element of a thin cell
// keeps its cell's shape), quadrilaterals with a corner near a straight
// angle or a side under a tenth of their longest, those with a side on the
// border of the net inside the slab (beside a bare part), those an internal
// line runs through and those that hold a point of an opening (an opening
// smaller than a cell). The pattern elements of kept cells are never
// marked. Returns how many.
std::size_t markBandElements(const BasDelaunay& m, const PatternCells& cells, double tol, std::vector<bool>& drop) {
    drop.assign(static_cast<std::size_t>(m.MeshElementCount) + 1, false);
    const double thinLimit = clearAngleLimit(kBandAngle);
    const auto thin = [&](const NetElement& t) {
        return !clearlyNoAngleUnder(m, t, thinLimit) && smallestAngle(m, t) < kBandAngle && !cells.ThinPattern(m, t, kBandAngle);
    };
    // Beside a bare part: a border side of the net off the slab's border.
    std::vector<bool> besideBare(drop.size(), false);
    NetSides(m).ForEach([&](std::int16_t a, std::int16_t b, std::span<const std::int32_t> holders) {
        if (holders.size() == 1 && !alongSlabBorder(m.MeshNodeX[static_cast<std::size_t>(a)], m.MeshNodeY[static_cast<std::size_t>(a)],
                                                    m.MeshNodeX[static_cast<std::size_t>(b)], m.MeshNodeY[static_cast<std::size_t>(b)]))
            besideBare[static_cast<std::size_t>(holders[0])] = true;
    });
    // A quadrilateral over an opening whose corners lie on it (an opening
    // smaller than a cell): the centre of a triangle of three of its
    // corners lies off the slab.
    const auto overOpening = [&m](const NetElement& t) {
        if (t.CornerCount != 4) return false;
        for (std::size_t skip = 1; skip <= 4; ++skip) {
            double cx = 0.0, cy = 0.0;
            for (std::size_t k = 1; k <= 4; ++k)
                if (k != skip) cx += m.MeshNodeX[static_cast<std::size_t>(t.Node[k])] / 3.0, cy += m.MeshNodeY[static_cast<std::size_t>(t.Node[k])] / 3.0;
            if (!InsideSlabPieces(cx, cy)) return true;
        }
        return false;
    };
    std::size_t count = 0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        if (cells.KeptElement(m, t)) continue;
        if (besideBare[static_cast<std::size_t>(e)] || thin(t) || overOpening(t) ||
            (t.CornerCount == 4 && (largestCorner(m, t) > 180.0 - kBandAngle || (thinQuadrilateral(m, t) && cells.CellOf(m, t) < 0))))
            drop[static_cast<std::size_t>(e)] = true, ++count;
    }
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e)
        if (!drop[static_cast<std::size_t>(e)] && !cells.KeptElement(m, m.MeshElementList[static_cast<std::size_t>(e)]) &&
            crossedByLine(m, m.MeshElementList[static_cast<std::size_t>(e)], tol))
            drop[static_cast<std::size_t>(e)] = true, ++count;
    const ElementCells elements(m);
    std::vector<std::pair<double, double>> openingPoints;
    for (std::size_t o = 1; o <= static_cast<std::size_t>(m.MeshOpeningCount) && o < m.MeshOpenings.size(); ++o)
        for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOpeningPieceCount[o]) && p < m.MeshOpenings[o].size(); ++p)
            AppendPiecePoints(m.MeshOpenings[o][p], openingPoints);
    for (const auto& [x, y] : openingPoints) {
        const std::int32_t e = elements.Holder(x, y, tol);
        if (e != 0 && !drop[static_cast<std::size_t>(e)] && !cells.KeptElement(m, m.MeshElementList[static_cast<std::size_t>(e)]))
            drop[static_cast<std::size_t>(e)] = true, ++count;
    }
    return count;
}

// Marks, `rings` times, the elements that share a node with one marked.
// Marks every pattern element of a cell one of whose elements is marked:
// the band meets the pattern along the grid's lines, not along a diagonal
// (which would make an angle under 30 degrees with them in a thin cell).
void wholeCells(const BasDelaunay& m, const PatternCells& cells, std::vector<bool>& drop) {
    std::unordered_set<std::int64_t> marked;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e)
        if (drop[static_cast<std::size_t>(e)]) marked.insert(cells.CellOf(m, m.MeshElementList[static_cast<std::size_t>(e)]));
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const std::int64_t cell = cells.CellOf(m, m.MeshElementList[static_cast<std::size_t>(e)]);
        if (cell >= 0 && !cells.Kept(cell) && marked.count(cell) != 0) drop[static_cast<std::size_t>(e)] = true;
    }
}

void widenMarks(const BasDelaunay& m, const PatternCells& cells, std::vector<bool>& drop, int rings) {
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<bool> end(static_cast<std::size_t>(m.MeshNodeCount) + 1, false);
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
            if (!drop[static_cast<std::size_t>(e)]) continue;
            const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
            for (std::int32_t k = 1; k <= t.CornerCount; ++k) end[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])] = true;
        }
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
            const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
            for (std::int32_t k = 1; k <= t.CornerCount; ++k)
                if (end[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])] && !cells.KeptElement(m, t)) drop[static_cast<std::size_t>(e)] = true;
        }
    }
    wholeCells(m, cells, drop);
}

// Marks the elements that hold a side of the net in `sides` (node pairs),
// and then `rings` times the elements that share a node with one marked.
// Returns whether any is marked (the pattern elements of kept cells never
// are).
bool markHolders(const BasDelaunay& m, const PatternCells& cells, const std::unordered_set<std::uint32_t>& sides, std::vector<bool>& drop,
                 int rings = 0) {
    drop.assign(static_cast<std::size_t>(m.MeshElementCount) + 1, false);
    std::vector<bool> end(static_cast<std::size_t>(m.MeshNodeCount) + 1, false);
    for (const std::uint32_t side : sides) end[side >> 16] = end[side & 0xffff] = true;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (std::int32_t k = 1; k <= t.CornerCount; ++k)
            if (end[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])] && !cells.KeptElement(m, t)) drop[static_cast<std::size_t>(e)] = true;
    }
    widenMarks(m, cells, drop, rings);
    return std::find(drop.begin() + 1, drop.end(), true) != drop.end();
}

// Releases the kept cells beside which the band stays under its angle: a
// triangle of the band under it (larger than the floor, in the slab) with a
// kept side within kReleaseReach circumradii of its circumcentre (one of
// its own sides among them) could not be mended there, as the refinement
// neither divides the side nor puts the centre in beyond it. Marks their elements and kBandRings rings around
// them; false when there is none. The reach and the rings are doubled
// `widening` times (the rounds after kReleaseRounds).
bool releaseCellsBesideThinTriangles(const BasDelaunay& m, PatternCells& cells, const ScratchResult& scratch, const std::vector<BandPoint>& points,
                                     const EdgeList& rows, const std::unordered_set<std::uint64_t>& fixedRows, float floor, int widening,
                                     std::vector<bool>& drop) {
    // The kept sides among the rows, found through square cells of their boxes.
    std::vector<std::array<std::int16_t, 2>> kept;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, longest = 0.0;
    const auto at = [&](std::int16_t s) -> const BandPoint& { return points[static_cast<std::size_t>(s) - 5]; };
    for (std::size_t h = 1; h < rows.size(); ++h) {
        if (fixedRows.count(SideKey(rows[h][0], rows[h][1])) == 0) continue;
        kept.push_back({rows[h][0], rows[h][1]});
        const BandPoint &a = at(rows[h][0]), &b = at(rows[h][1]);
        x0 = std::min({x0, static_cast<double>(a.x), static_cast<double>(b.x)}), x1 = std::max({x1, static_cast<double>(a.x), static_cast<double>(b.x)});
        y0 = std::min({y0, static_cast<double>(a.y), static_cast<double>(b.y)}), y1 = std::max({y1, static_cast<double>(a.y), static_cast<double>(b.y)});
        longest = std::max(longest, std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
    }
    if (kept.empty()) return false;
    SquareCells keptCells(x0, y0, x1, y1, SquareCells::CellFor(x0, y0, x1, y1, kept.size(), std::max(longest, 1e-9)));
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const BandPoint &a = at(kept[k][0]), &b = at(kept[k][1]);
        keptCells.Add(static_cast<std::int32_t>(k), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    std::unordered_set<std::uint32_t> thinSides;  // kept sides that a triangle under the band's angle meets
    for (const auto& t : scratch.triangles) {
        const BandPoint &a = scratch.nodes[static_cast<std::size_t>(t[0])], &b = scratch.nodes[static_cast<std::size_t>(t[1])],
                        &c = scratch.nodes[static_cast<std::size_t>(t[2])];
        const auto [shape, twice] = triangleShape(a, b, c);
        if (!(shape < kBandShape) || twice == 0.0) continue;
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
        const double la = std::hypot(bx - ax, by - ay), lb = std::hypot(cx - bx, cy - by), lc = std::hypot(ax - cx, ay - cy);
        const double radius = la * lb * lc / (2.0 * std::fabs(twice));
        if (!(radius > floor) || !InsideSlabPieces((ax + bx + cx) / 3.0, (ay + by + cy) / 3.0)) continue;
        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
        const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / twice / 2.0;
        const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / twice / 2.0;
        for (const std::int16_t n : t)  // (the kept sides beside which it stood before the moves)
            if (const auto moved = scratch.movedOffKept.find(n); moved != scratch.movedOffKept.end())
                for (const auto& [p, q] : moved->second) thinSides.insert(NetSides::Key(at(p).node, at(q).node));
        const double reach = kReleaseReach * static_cast<double>(1 << widening) * radius;
        keptCells.Visit(ux - reach, uy - reach, ux + reach, uy + reach, [&](std::int32_t k) {
            const auto& side = kept[static_cast<std::size_t>(k)];
            const BandPoint &p = at(side[0]), &q = at(side[1]);
            const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
            const double along = std::clamp(((ux - p.x) * dx + (uy - p.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            bool own = false;
            for (int j = 0; j < 3; ++j) own = own || SideKey(t[static_cast<std::size_t>(j)], t[static_cast<std::size_t>((j + 1) % 3)]) == SideKey(side[0], side[1]);
            if (own || std::hypot(p.x + along * dx - ux, p.y + along * dy - uy) < reach * (1.0 - 1e-9))
                thinSides.insert(NetSides::Key(p.node, q.node));
            return false;
        });
    }
    if (thinSides.empty()) return false;
    drop.assign(static_cast<std::size_t>(m.MeshElementCount) + 1, false);
    bool released = false;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        if (!cells.KeptElement(m, t)) continue;
        for (std::int32_t k = 1; k <= t.CornerCount; ++k)
            if (thinSides.count(NetSides::Key(t.Node[static_cast<std::size_t>(k)], t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)])) != 0) {
                for (const std::int64_t cell : cells.CellsOf(m, t)) cells.Release(cell), cells.ReleaseBesideNarrow(cell);
                released = true;
            }
    }
    if (!released) return false;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (const std::int64_t cell : cells.CellsOf(m, t))
            if (cells.Released(cell)) drop[static_cast<std::size_t>(e)] = true;
    }
    widenMarks(m, cells, drop, kBandRings << widening);
    return true;
}

}  // namespace

namespace {

// The band's tolerances and limits, in one place (docs/gridmesh.md, "The
// border band"); the floor and the least floor change where the band is
// meshed more coarsely (coarsen).
struct BandTolerances {
    double tol = 0.0;            // coincidence tolerance: points merged, nodes on sides, flat triangles
    double largestStep = 1.0;    // the grid's largest spacing: the band's largest circumradius
    double smallestStep = 1.0;   // the grid's smallest spacing
    double nearBorder = 0.25;    // a grid node no element uses is taken only farther from the border than this
    double arcStep = kArcStepDeg;  // degrees between points along an arc (arcStepFor: half a thousandth of the slab bare at most)
    float qualityFloor = 0.0f;   // no triangle refined within this circumradius: a 128th of the smallest step, at least ten tolerances
    float coarsestFloor = 0.0f;  // the floor the coarsening ends at: the smallest step
    float floor = 0.0f;          // the floor of this meshing
    float least = 0.0f;          // the floor near short rows at least (0: four tolerances, as the refinement keeps it)
    double bareShare = kBareShare;
    std::array<double, 4> gridBox{};  // the box of the extended grid, which holds the slab

    // The floor near short rows no lower than half the floor, then raised by
    // a factor of sqrt 2 step by step (the floor with it) up to the grid's
    // smallest step; past that the net is refused (run-time error 6).
    void coarsen() {
        if (least >= coarsestFloor) RaiseGridText(6, quillon::TextNo(190508));
        least = std::min(least > 0.0f ? static_cast<float>(M_SQRT2) * least : qualityFloor / 2.0f, coarsestFloor);
        floor = std::max(qualityFloor, least);
    }
};

BandTolerances bandTolerances() {
    BandTolerances t;
    t.tol = CoincidenceTolerance();
    std::tie(t.largestStep, t.smallestStep) = gridSteps();
    t.nearBorder = t.largestStep * kNearBorderOfStep;
    t.arcStep = arcStepFor();
    t.qualityFloor = static_cast<float>(std::max(t.smallestStep * kFloorOfStep, kFloorTolerances * t.tol));
    t.coarsestFloor = std::max(t.qualityFloor, static_cast<float>(t.smallestStep));
    t.floor = t.qualityFloor;
    const BasGridBased& grid = basGridBased();
    const auto lastX = static_cast<std::size_t>(std::max<std::int16_t>(grid.GridIntervalsX, 0)) + 1;
    const auto lastY = static_cast<std::size_t>(std::max<std::int16_t>(grid.GridIntervalsY, 0)) + 1;
    if (lastX < grid.GridLineX.size() && lastY < grid.GridLineY.size())
        t.gridBox = {grid.GridLineX[1], grid.GridLineY[1], grid.GridLineX[lastX], grid.GridLineY[lastY]};
    return t;
}

// What the band carries from step to step of one generation.
struct BandRun {
    explicit BandRun(BasDelaunay& net) : m(net), patternNodes(static_cast<std::size_t>(net.MeshNodeCount)), cells(patternNodes) {}
    BasDelaunay& m;
    std::size_t patternNodes;  // nodes 1.. of the pattern (the band's follow)
    PatternCells cells;        // the cells kept, their shape
    BandTolerances limits = bandTolerances();
    std::vector<bool> drop;    // the elements the band takes this round
    int round = 0;             // rounds meshed again
    int joins = 0;             // of them for divided sides (at most kBandRounds)
    int releases = 0;          // of them for cells released (at most kReleaseRounds + kWideningRounds)
    bool sidesFree = false;    // no cell kept any more (after kReleaseRounds + kWideningRounds)
    // The reflex corners whose point left a triangle under the band's angle
    // (keptCornerPoints takes none there), and the rounds meshed again for
    // them (after kCornerRounds no corner takes one).
    std::unordered_set<std::int16_t> cornersLeftOut;
    int cornerRounds = 0;
};

// The band's outline in one round: its points and its rows.
struct BandOutline {
    BandOutline(const BasDelaunay& m, const BandTolerances& limits, std::size_t expected)
        : holders(m), points(limits.tol, limits.gridBox, expected) {}
    NetSides holders;  // the net's sides
    BandPoints points;
    std::vector<std::pair<std::size_t, std::size_t>> netSides;  // the net's border sides, as points
    // The border sides of kept cells' elements, as the element runs them
    // (the band lies to their right): the band does not divide them.
    std::unordered_map<std::uint32_t, std::pair<std::int16_t, std::int16_t>> keptBorder;
    std::vector<std::size_t> onNetSides;       // points lying on a border side of the net
    std::vector<std::size_t> sidesWithPoints;  // netSides with such a point
    EdgeList rows{1}, lines{1};                // the band's border, the internal lines' rows (scratch node numbers)
    std::unordered_set<std::uint64_t> fixedRows;  // rows along kept cells (SideKey of scratch nodes)
    std::vector<std::pair<std::size_t, std::int16_t>> cornerPoints;  // keptCornerPoints' points, with their corner's node
};

// The band's first elements: those markBandElements marks, with kBandRings
// rings around them.
void takeFirstBand(BandRun& run) {
    if (markBandElements(run.m, run.cells, run.limits.tol, run.drop) == 0) return;
    // (Where the refinement grades from short border pieces up it would
    // divide the kept pattern's sides close by; each further round meshes
    // the whole band again.)
    widenMarks(run.m, run.cells, run.drop, kBandRings);
    removeElements(run.m, run.drop);
}

// The points at the reflex corners of the kept cells: where the band's
// border turns by 90 degrees between two kept sides a and b (lengths), one
// at least kCornerSideRatio times the other, neither divided, the refinement
// mostly leaves a triangle under 30 degrees in the corner (on cells of 1:3
// every such corner released its cells, and the releases spread over the
// slab). The point on the corner's bisector sqrt(a b) from it makes
// triangles with both sides whose angles are at least 30 degrees up to a
// ratio of 2 + sqrt 3 (the angle at the far end of the long side is 30
// degrees there, and so is the one at the point over the short side; on
// cells of 1:4 it does not suffice, and none is taken). It is taken
// where it lies in the slab, no element holds it or the points a quarter
// of the shorter side from it across and up and down (a point on a side
// of the net would hang there and divide a kept element), and no point of
// the band lies within half the shorter side of it. No point is taken at
// the corners in `leftOut`.
void keptCornerPoints(const BasDelaunay& m, BandOutline& band, const std::unordered_set<std::int16_t>& leftOut) {
    std::unordered_map<std::int16_t, std::int16_t> next, previous;
    std::unordered_set<std::int16_t> shared;  // nodes of more than one corner
    for (const auto& [key, side] : band.keptBorder) {
        if (next.count(side.first) != 0) shared.insert(side.first);
        if (previous.count(side.second) != 0) shared.insert(side.second);
        next[side.first] = side.second, previous[side.second] = side.first;
    }
    std::optional<ElementCells> elements;  // (built for the first corner only)
    const auto at = [&m](std::int16_t n) { return std::array<double, 2>{m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)]}; };
    for (const auto& [o, y] : next) {
        const auto before = previous.find(o);
        if (before == previous.end() || shared.count(o) != 0 || leftOut.count(o) != 0) continue;
        const auto [ox, oy] = at(o);
        const auto [xx, xy] = at(before->second);
        const auto [yx, yy] = at(y);
        // The kept cells lie left of the sides as they run: the band's
        // corner is a right turn.
        const double inX = ox - xx, inY = oy - xy, outX = yx - ox, outY = yy - oy;
        const double a = std::hypot(inX, inY), b = std::hypot(outX, outY);
        if (!(inX * outY - inY * outX < 0.0) || !(std::max(a, b) >= kCornerSideRatio * std::min(a, b)) ||
            std::max(a, b) > kCornerSideRatioMost * std::min(a, b))
            continue;
        const double bx = outX / b - inX / a, by = outY / b - inY / a, length = std::hypot(bx, by);
        const double px = ox + bx / length * std::sqrt(a * b), py = oy + by / length * std::sqrt(a * b);
        const double clear = 0.25 * std::min(a, b);
        bool free = InsideSlabPieces(px, py) && band.points.find(px, py, 2.0 * clear) < 0;
        if (free && !elements) elements.emplace(m);
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {clear, 0.0}, {-clear, 0.0}, {0.0, clear}, {0.0, -clear}})
            free = free && elements->Holder(px + dx, py + dy, 0.0) == 0;
        if (free) band.cornerPoints.emplace_back(band.points.add(static_cast<float>(px), static_cast<float>(py), 0, true), o);
    }
}

// The band's points: the ends of the net's border sides, the nodes no
// element uses in the slab (a grid node only farther than a quarter step
// from the border and off the kept sides' zones), then the border of the
// slab and the lines' ends and crossings.
void collectBandPoints(const BandRun& run, BandOutline& band) {
    const BasDelaunay& m = run.m;
    std::vector<bool> used(static_cast<std::size_t>(m.MeshNodeCount) + 1, false);
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (std::int32_t k = 1; k <= t.CornerCount; ++k) used[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])] = true;
    }
    std::vector<std::int64_t> pointOfNode(used.size(), -1);
    std::vector<std::size_t> netPoints;
    const auto takeNode = [&](std::int16_t n) {
        if (pointOfNode[static_cast<std::size_t>(n)] >= 0) return;
        const std::size_t k = band.points.add(m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)], n, false);
        pointOfNode[static_cast<std::size_t>(n)] = static_cast<std::int64_t>(k);
        netPoints.push_back(k);
    };
    std::vector<std::pair<std::int16_t, std::int16_t>> netBorder;
    band.holders.ForEach([&](std::int16_t a, std::int16_t b, std::span<const std::int32_t> elements) {
        if (elements.size() != 1) return;
        netBorder.emplace_back(a, b);
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(elements[0])];
        if (!run.cells.KeptElement(m, t)) return;
        for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
            const std::int16_t here = t.Node[static_cast<std::size_t>(k)], next = t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)];
            if ((here == a && next == b) || (here == b && next == a)) band.keptBorder[NetSides::Key(a, b)] = {here, next};
        }
    });
    for (const auto& [a, b] : netBorder) takeNode(a), takeNode(b);
    const BasGridBased& g = basGridBased();
    const KeptSideZones keptZones(m, band.keptBorder);
    for (std::int32_t n = 1; n <= m.MeshNodeCount && static_cast<std::size_t>(n) <= run.patternNodes; ++n) {
        const double x = m.MeshNodeX[static_cast<std::size_t>(n)], y = m.MeshNodeY[static_cast<std::size_t>(n)];
        if (used[static_cast<std::size_t>(n)] || !InsideSlabOrOnBorder(x, y)) continue;
        if (n > g.KeyNodeCount && (ShortestBorderPieceNear(x, y, run.limits.nearBorder) < INFINITY || keptZones.Holds(x, y) ||
                                   run.cells.BesideNarrowBay(static_cast<std::int16_t>(n), run.limits.nearBorder)))
            continue;
        takeNode(static_cast<std::int16_t>(n));
    }
    if (run.cornerRounds < kCornerRounds) keptCornerPoints(m, band, run.cornersLeftOut);
    for (const auto& [a, b] : netBorder)
        band.netSides.emplace_back(static_cast<std::size_t>(pointOfNode[static_cast<std::size_t>(a)]), static_cast<std::size_t>(pointOfNode[static_cast<std::size_t>(b)]));
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    borderSegments(band.points, netPoints, run.limits.arcStep, segments);
    band.lines = lineRows(band.points, run.limits.tol, band.holders);
    // The rows: a segment met twice (a side of the net on the border)
    // bounds no bare part. One that two pieces of the border share (a slit
    // narrower than the tolerance, closed between two points on both its
    // walls) has slab on both sides: it is kept as a line's row, so that no
    // triangle crosses it.
    std::map<std::pair<std::size_t, std::size_t>, std::array<int, 2>> rowCount;  // as sides of the net, as border segments
    const auto toggle = [&rowCount](std::size_t a, std::size_t b, std::size_t of) {
        if (a != b) ++rowCount[{std::min(a, b), std::max(a, b)}][of];
    };
    for (const auto& [a, b] : dividedAtPoints(band.points.list, band.netSides, run.limits.tol, band.onNetSides, &band.sidesWithPoints)) toggle(a, b, 0);
    for (const auto& [a, b] : segments) toggle(a, b, 1);
    for (const auto& [side, counts] : rowCount) {
        const BandPoint &p = band.points.list[side.first], &q = band.points.list[side.second];
        if (counts[0] == 0 && counts[1] == 2 && std::hypot(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y) > kClosedSlitLeast * run.limits.tol)
            band.lines.push_back({static_cast<std::int16_t>(side.first + 5), static_cast<std::int16_t>(side.second + 5)});
        if ((counts[0] + counts[1]) % 2 == 0) continue;
        band.rows.push_back({static_cast<std::int16_t>(side.first + 5), static_cast<std::int16_t>(side.second + 5)});
        const std::int16_t a = band.points.list[side.first].node, b = band.points.list[side.second].node;
        if (!run.sidesFree && a != 0 && b != 0 && band.keptBorder.count(NetSides::Key(a, b)) != 0) band.fixedRows.insert(SideKey(band.rows.back()[0], band.rows.back()[1]));
    }
}

// The net's sides in `sides` (as point pairs of the band) as node pairs.
std::unordered_set<std::uint32_t> sidesOfNet(const BandOutline& band, const std::vector<std::size_t>& sides) {
    std::unordered_set<std::uint32_t> keys;
    for (const std::size_t side : sides)
        keys.insert(NetSides::Key(band.points.list[band.netSides[side].first].node, band.points.list[band.netSides[side].second].node));
    return keys;
}

// The sides of the kept pattern that the band divided, or that a point of
// the border or a node of the band lies on (it would hang there): their
// holders join the band (with rings doubling from round to round) and true
// is returned; else how many nodes would hang on kept sides goes to hanging.
bool joinHoldersOfDividedSides(BandRun& run, BandOutline& band, const ScratchResult& scratch, std::size_t& hanging) {
    std::unordered_set<std::uint32_t> divided;
    for (const std::size_t h : scratch.dividedRows) {
        const auto& a = band.points.list[static_cast<std::size_t>(band.rows[h][0]) - 5];
        const auto& b = band.points.list[static_cast<std::size_t>(band.rows[h][1]) - 5];
        if (a.node != 0 && b.node != 0 && band.holders.Holders(a.node, b.node) != 0) divided.insert(NetSides::Key(a.node, b.node));
    }
    // (Where the band is taken so, each such node divides at most two
    // elements once the net is made whole.)
    std::vector<std::size_t> sidesWithPoints = band.sidesWithPoints, onSides;
    const std::vector<BandPoint> nodes(scratch.nodes.begin() + std::min<std::ptrdiff_t>(5, std::ssize(scratch.nodes)), scratch.nodes.end());
    dividedAtPoints(nodes, band.netSides, run.limits.tol, onSides, &sidesWithPoints);
    hanging = onSides.size();
    divided.merge(sidesOfNet(band, sidesWithPoints));
    if (divided.empty() || run.joins >= kBandRounds) return false;
    if (!markHolders(run.m, run.cells, divided, run.drop, kBandRings << run.joins)) return false;
    ++run.joins;
    removeElements(run.m, run.drop);
    return true;
}

// The band's triangles in the slab and in no element become elements
// (counter-clockwise, flags 0; new nodes after all others); false, and
// nothing changed, where they would take the net past its elements (with
// the two each hanging node may add). A band leaving more than bareShare
// of the net's area bare is refused (run-time error 5, text 190222).
bool takeBandTriangles(BandRun& run, const BandOutline& band, const ScratchResult& scratch, std::size_t hanging) {
    BasDelaunay& m = run.m;
    const double tol = run.limits.tol;
    const ElementCells elements(m);
    double filled = 0.0, bare = 0.0, largestBare = 0.0;
    std::pair<double, double> bareAt{0.0, 0.0};
    std::vector<std::pair<std::size_t, bool>> taken;  // triangle, counter-clockwise as it stands
    for (std::size_t i = 0; i < scratch.triangles.size(); ++i) {
        const auto& t = scratch.triangles[i];
        const BandPoint &a = scratch.nodes[static_cast<std::size_t>(t[0])], &b = scratch.nodes[static_cast<std::size_t>(t[1])],
                        &c = scratch.nodes[static_cast<std::size_t>(t[2])];
        const double twice = triangleShape(a, b, c).second;
        const double longest = std::max({std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y),
                                         std::hypot(static_cast<double>(c.x) - b.x, static_cast<double>(c.y) - b.y),
                                         std::hypot(static_cast<double>(a.x) - c.x, static_cast<double>(a.y) - c.y)});
        const double cx = (static_cast<double>(a.x) + b.x + c.x) / 3.0, cy = (static_cast<double>(a.y) + b.y + c.y) / 3.0;
        if (!InsideSlabPieces(cx, cy)) continue;
        const double area = std::fabs(twice) / 2.0;
        if (std::fabs(twice) <= tol * longest || elements.Holder(cx, cy, tol) != 0) {
            bare += area;
            if (area > largestBare) largestBare = area, bareAt = {cx, cy};
            continue;
        }
        taken.emplace_back(i, twice > 0.0);
        filled += area;
    }
    if (static_cast<std::size_t>(m.MeshElementCount) + taken.size() + 2 * hanging > static_cast<std::size_t>(kMaxNetCount)) return false;
    std::vector<std::int16_t> netNode(scratch.nodes.size(), 0);
    const auto nodeOf = [&](std::int16_t s) {
        std::int16_t& n = netNode[static_cast<std::size_t>(s)];
        if (n != 0) return n;
        const std::size_t k = static_cast<std::size_t>(s) - 5;
        if (k < band.points.list.size() && band.points.list[k].node != 0) return n = band.points.list[k].node;
        n = AppendMeshNode();
        m.MeshNodeX[static_cast<std::size_t>(n)] = scratch.nodes[static_cast<std::size_t>(s)].x;
        m.MeshNodeY[static_cast<std::size_t>(n)] = scratch.nodes[static_cast<std::size_t>(s)].y;
        return n;
    };
    double netArea = 0.0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) netArea += elementArea(m, m.MeshElementList[static_cast<std::size_t>(e)]);
    for (const auto& [i, counterClockwise] : taken) {
        const auto& t = scratch.triangles[i];
        NetElement element;
        element.CornerCount = 3;
        element.Node[1] = nodeOf(t[0]);
        element.Node[2] = nodeOf(counterClockwise ? t[1] : t[2]);
        element.Node[3] = nodeOf(counterClockwise ? t[2] : t[1]);
        m.MeshElementList.resize(static_cast<std::size_t>(++m.MeshElementCount) + 1);
        m.MeshElementList[static_cast<std::size_t>(m.MeshElementCount)] = element;
    }
    for (const std::size_t k : band.onNetSides) nodeOf(static_cast<std::int16_t>(k + 5));
    if (bare > run.limits.bareShare * (netArea + filled + bare))
        RaiseGridText(5, quillon::TextNo(190222), {rt::Variant(MessagePlace(bareAt.first, bareAt.second, 7)), rt::Variant(MessageNumber(bare))});
    return true;
}

enum class RoundEnd { Done, Stopped, Again };

// The corner points (keptCornerPoints) that are a corner of a band triangle
// under the band's angle in the slab: their corners are left out from now
// on, and true is returned (the band is meshed again before any cell is
// released). A corner point fits a lone reflex corner whose sides run on
// beyond their far ends; where the kept cells step up a cell at a time, or
// a released cell leaves a notch one cell wide with a corner at each end
// of its long side (at 1:3 the two points stand 0.18 of it apart, and no
// triangles between them keep 30 degrees), the point leaves a triangle
// under the angle that no move mends, which released the cells beside it,
// and the releases, making new steps and notches, spread round after round.
bool leaveOutCornersBesideThinTriangles(BandRun& run, const BandOutline& band, const ScratchResult& scratch) {
    if (band.cornerPoints.empty()) return false;
    std::unordered_map<std::int16_t, std::int16_t> cornerOf;  // scratch node -> corner
    for (const auto& [k, corner] : band.cornerPoints) cornerOf[static_cast<std::int16_t>(k + 5)] = corner;
    bool any = false;
    for (const auto& t : scratch.triangles) {
        const BandPoint &a = scratch.nodes[static_cast<std::size_t>(t[0])], &b = scratch.nodes[static_cast<std::size_t>(t[1])],
                        &c = scratch.nodes[static_cast<std::size_t>(t[2])];
        if (!(triangleShape(a, b, c).first < kBandShape) || !InsideSlabPieces((static_cast<double>(a.x) + b.x + c.x) / 3.0, (static_cast<double>(a.y) + b.y + c.y) / 3.0))
            continue;
        for (const std::int16_t n : t)
            if (const auto found = cornerOf.find(n); found != cornerOf.end()) any = true, run.cornersLeftOut.insert(found->second);
    }
    return any;
}

// One round: the band meshed on the scratch mesher (again more coarsely
// where it would take the net past its elements, the kept pattern the same
// each time), its own nodes moved where that mends its angle; where it
// divided a side of the pattern, or could not reach its angle beside a kept
// cell (whose sides it does not divide: the cell is kept no longer), more
// of the pattern joins the band and the round ends Again; else its
// triangles become elements.
RoundEnd meshBand(BandRun& run, BandOutline& band) {
    if (band.points.list.size() + 4 > static_cast<std::size_t>(kMaxNetCount) || band.rows.size() > static_cast<std::size_t>(kMaxNetCount))
        RaiseGridText(6, quillon::TextNo(190509));
    for (;;) {
        ScratchResult scratch = triangulate(band.points.list, band.rows, band.lines, static_cast<float>(run.limits.largestStep), run.limits.floor,
                                            run.limits.least, band.fixedRows);
        if (scratch.stopped) return RoundEnd::Stopped;
        if (scratch.tooLarge) {
            run.limits.coarsen();
            continue;
        }
        removeBandNodes(scratch, band.points.list.size() + 5);
        improveBandNodes(scratch, band.points.list.size() + 5, band.fixedRows, run.limits.floor);
        std::size_t hanging = 0;
        if (joinHoldersOfDividedSides(run, band, scratch, hanging)) return RoundEnd::Again;
        if (!run.sidesFree && leaveOutCornersBesideThinTriangles(run, band, scratch)) {
            ++run.cornerRounds;
            return RoundEnd::Again;
        }
        if (!run.sidesFree && releaseCellsBesideThinTriangles(run.m, run.cells, scratch, band.points.list, band.rows, band.fixedRows, run.limits.floor,
                                                              std::max(0, run.releases - kReleaseRounds + 1), run.drop)) {
            // (After the last release round the same band is meshed again
            // with the kept sides free.)
            if (++run.releases >= kReleaseRounds + kWideningRounds) run.sidesFree = true, run.cells.KeepNone();
            removeElements(run.m, run.drop);
            return RoundEnd::Again;
        }
        if (takeBandTriangles(run, band, scratch, hanging)) return RoundEnd::Done;
        run.limits.coarsen();
    }
}

}  // namespace

bool MeshBorderBand() {
    BandRun run(basDelaunay());
    takeFirstBand(run);
    std::size_t borderPieces = static_cast<std::size_t>(std::max<std::int32_t>(run.m.MeshOutlineCount, 0));
    for (std::int32_t o = 1; o <= run.m.MeshOpeningCount; ++o)
        borderPieces += static_cast<std::size_t>(std::max<std::int16_t>(run.m.MeshOpeningPieceCount[static_cast<std::size_t>(o)], 0));
    for (;; ++run.round) {
        BandOutline band(run.m, run.limits, static_cast<std::size_t>(run.m.MeshNodeCount) + borderPieces);
        collectBandPoints(run, band);
        if (band.rows.size() > 1) {
            const RoundEnd end = meshBand(run, band);
            if (end != RoundEnd::Again) return end == RoundEnd::Done;
            continue;
        }
        // The net covers the slab; a node no element uses lying on a side
        // of it (a key the pattern left out) would hang there: the side's
        // elements join the band.
        if (band.sidesWithPoints.empty() || run.round >= kBandRounds ||
            !markHolders(run.m, run.cells, sidesOfNet(band, band.sidesWithPoints), run.drop))
            return true;
        removeElements(run.m, run.drop);
    }
}

void CheckNetCoversSlab() {
    const BasDelaunay& m = basDelaunay();
    // No element holds a point of an opening's border farther than the
    // tolerance inside it: it would lie over the opening.
    {
        const double tol = CoincidenceTolerance();
        const ElementCells elements(m);
        std::vector<std::pair<double, double>> openingPoints;
        for (std::size_t o = 1; o <= static_cast<std::size_t>(m.MeshOpeningCount) && o < m.MeshOpenings.size(); ++o)
            for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOpeningPieceCount[o]) && p < m.MeshOpenings[o].size(); ++p)
                AppendPiecePoints(m.MeshOpenings[o][p], openingPoints);
        for (const auto& [x, y] : openingPoints)
            if (elements.Holder(x, y, tol) != 0) RaiseGridNetFault(x, y, 190225);
        // Nor a node: it would lie in an element it is no corner of, which
        // the elements at the node overlap, however little area they share
        // (the sum of the areas below would not tell).
        for (std::size_t n = 1; n <= static_cast<std::size_t>(m.MeshNodeCount); ++n)
            if (elements.Holder(m.MeshNodeX[n], m.MeshNodeY[n], tol) != 0) RaiseGridNetFault(m.MeshNodeX[n], m.MeshNodeY[n], 190320);
    }
    const double area = slabAreaAndArcs().first;
    double covered = 0.0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) covered += elementArea(m, m.MeshElementList[static_cast<std::size_t>(e)]);
    if (!(area > 0.0) || covered >= area * (1.0 - kBareShare)) return;
    // The place: the middle of the longest border side of the net that
    // does not run along the slab's border.
    double longest = -1.0, x = m.MeshOutline[1].X1, y = m.MeshOutline[1].Y1;
    NetSides(m).ForEach([&](std::int16_t na, std::int16_t nb, std::span<const std::int32_t> elements) {
        if (elements.size() != 1) return;
        const auto a = static_cast<std::size_t>(na), b = static_cast<std::size_t>(nb);
        const double ax = m.MeshNodeX[a], ay = m.MeshNodeY[a], bx = m.MeshNodeX[b], by = m.MeshNodeY[b];
        const double length = std::hypot(bx - ax, by - ay);
        if (length > longest && !alongSlabBorder(ax, ay, bx, by)) longest = length, x = (ax + bx) / 2.0, y = (ay + by) / 2.0;
    });
    RaiseGridText(5, quillon::TextNo(190222), {rt::Variant(MessagePlace(x, y, 7)), rt::Variant(MessageNumber(area - covered))});
}

void RaiseGridNetFault(double x, double y, std::int32_t fault) {
    // A line along a side of the border within the tolerance, which the
    // triangulated net refuses, is named as the cause: the net's divisions
    // fail there as at a detail too small for the grid.
    CheckLinesKeepApartFromBorder();
    const BasGridBased& g = basGridBased();
    const auto spacing = [](const std::vector<float>& spacings, std::int16_t count, float at) {
        const auto i = static_cast<std::size_t>(std::clamp<float>(at, 1.0f, std::max<float>(count, 1.0f)));
        return i < spacings.size() ? static_cast<double>(spacings[i]) : 0.0;
    };
    const double step = std::max(spacing(g.GridSpacingX, g.GridIntervalsX, FindGridIntervalX(static_cast<float>(x))),
                                 spacing(g.GridSpacingY, g.GridIntervalsY, FindGridIntervalY(static_cast<float>(y))));
    const double detail = step > 0.0 ? ShortestBorderPieceNear(x, y, step) : INFINITY;
    const rt::Variant place(MessagePlace(x, y, 7));
    if (detail < step) RaiseGridText(5, quillon::TextNo(190223), {place, rt::Variant(MessageNumber(detail, 7)), rt::Variant(MessageNumber(step, 7))});
    RaiseGridText(5, quillon::TextNo(190224), {place, rt::Variant(LanguageTexts().GetText(quillon::TextNo(fault)))});
}

}  // namespace orvelo
