// Random slabs of every shape and the judgement of a net against the slab
// itself, for the property tests of the grid-based nets: the places where
// the input forces angles under 30 degrees, the smallest angle away from
// them, the area of an element over an opening, the bare part of the slab
// (arcs by their true area) and the single points kept as nodes.
// Header-only.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "grid_fixture.h"
#include "grid_net_checks.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/square_cells.h"

namespace orvelo::gridcheck {

constexpr double kPi = 3.14159265358979323846;

using Corners = std::vector<std::pair<float, float>>;
using Point = std::array<double, 2>;

// --- The slab's own measures --------------------------------------------

// The tangent of a piece at its start (end false) or its end (end true), in
// the direction of travel (not of unit length).
inline Point tangentOf(const OutlinePiece& p, bool end) {
    if (!p.IsArc) return {static_cast<double>(p.X2) - p.X1, static_cast<double>(p.Y2) - p.Y1};
    const double rx = (end ? p.X2 : p.X1) - static_cast<double>(p.XC), ry = (end ? p.Y2 : p.Y1) - static_cast<double>(p.YC), s = p.Direction ? 1.0 : -1.0;
    return {-s * ry, s * rx};
}

// Twice the signed area of the triangle o, d, r (positive: r left of o to d).
inline double cross(const Point& o, const Point& d, const Point& r) { return (d[0] - o[0]) * (r[1] - o[1]) - (d[1] - o[1]) * (r[0] - o[0]); }

inline bool segmentsCross(const Point& p, const Point& q, const Point& u, const Point& v) {
    return (cross(p, q, u) > 0.0) != (cross(p, q, v) > 0.0) && (cross(u, v, p) > 0.0) != (cross(u, v, q) > 0.0);
}

// The angle between two directions, 0 to 180 degrees; `acute`: 0 to 90.
inline double angleBetween(const Point& u, const Point& v) {
    return std::atan2(std::fabs(u[0] * v[1] - u[1] * v[0]), u[0] * v[0] + u[1] * v[1]) * 180.0 / kPi;
}
inline double acute(const Point& u, const Point& v) { return std::min(angleBetween(u, v), 180.0 - angleBetween(u, v)); }

inline double loopArea(const Trace& loop) {
    double twice = 0.0;
    for (std::size_t k = 0; k < loop.size(); ++k) twice += cross({0.0, 0.0}, loop[k], loop[(k + 1) % loop.size()]);
    return twice / 2.0;
}

// A place where the input itself forces an angle under 30 degrees: a corner
// of the outline or of an opening narrower than that inside the slab
// (tangents of arcs), a line meeting a piece or another line at such an
// angle.
struct ForcedPlace {
    double x, y, degrees;
};

// The corners of the outline's and the openings' loops with their angle
// inside the slab (between the tangents where an arc meets a piece).
inline std::vector<ForcedPlace> slabCorners(const SlabBorder& slab) {
    std::vector<ForcedPlace> corners;
    std::vector<std::vector<OutlinePiece>> loops{slab.outline};
    loops.insert(loops.end(), slab.openings.begin(), slab.openings.end());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const std::vector<OutlinePiece>& loop = loops[l];
        const double orientation = loopArea(SlabBorder::trace(loop)) > 0.0 ? 1.0 : -1.0;
        for (std::size_t k = 0; k < loop.size(); ++k) {
            const auto u = tangentOf(loop[k == 0 ? loop.size() - 1 : k - 1], true), v = tangentOf(loop[k], false);
            const double loopCorner = kPi - orientation * std::atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]);  // inside the loop
            corners.push_back({loop[k].X1, loop[k].Y1, (l == 0 ? loopCorner : 2.0 * kPi - loopCorner) * 180.0 / kPi});
        }
    }
    return corners;
}

inline std::vector<ForcedPlace> forcedPlaces(const SlabBorder& slab, double tol) {
    std::vector<ForcedPlace> places;
    // (An opening's corner sharper than that is a sliver of the opening,
    // narrower than any floor near it.)
    for (const ForcedPlace& c : slabCorners(slab))
        if (c.degrees < 30.0 || c.degrees > 330.0) places.push_back({c.x, c.y, std::min(c.degrees, 360.0 - c.degrees)});
    std::vector<OutlinePiece> pieces = slab.outline;
    for (const auto& o : slab.openings) pieces.insert(pieces.end(), o.begin(), o.end());
    // Lines against pieces (straight ones, or an arc's chord at the meeting
    // point) and against each other, where they touch or cross.
    for (std::size_t i = 0; i < slab.lines.size(); ++i) {
        const auto& [a, b] = slab.lines[i];
        const double len = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
        const Point d{(b.X - static_cast<double>(a.X)) / len, (b.Y - static_cast<double>(a.Y)) / len};
        for (const auto& end : {a, b})
            for (const OutlinePiece& p : pieces) {
                Trace path = SlabBorder::trace({p});
                path.push_back({p.X2, p.Y2});
                for (std::size_t k = 0; k + 1 < path.size(); ++k)
                    if (segmentDistance(end.X, end.Y, path[k][0], path[k][1], path[k + 1][0], path[k + 1][1]) <= 4.0 * tol) {
                        const double least = acute(d, {path[k + 1][0] - path[k][0], path[k + 1][1] - path[k][1]});
                        if (least < 30.0) places.push_back({end.X, end.Y, least});
                        break;
                    }
            }
        for (std::size_t j = i + 1; j < slab.lines.size(); ++j) {
            const auto& [c, e] = slab.lines[j];
            const double ex = e.X - static_cast<double>(c.X), ey = e.Y - static_cast<double>(c.Y), el = std::hypot(ex, ey);
            const double denom = d[0] * ey - d[1] * ex, cx = c.X - static_cast<double>(a.X), cy = c.Y - static_cast<double>(a.Y);
            if (std::fabs(denom) < 1e-12) continue;
            const double t = (cx * ey - cy * ex) / denom, s = (cx * d[1] - cy * d[0]) / denom;
            if (t < -tol || t > len + tol || s < -tol * el || s > el * (1.0 + tol)) continue;
            const double least = acute(d, {ex, ey});
            if (least < 30.0) places.push_back({a.X + t * d[0], a.Y + t * d[1], least});
        }
    }
    return places;
}

inline Point nodeAt(const BasDelaunay& m, std::int32_t n) { return {m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)]}; }
inline Point cornerOf(const BasDelaunay& m, const NetElement& t, int k) {  // k from 0, any number (cyclic)
    return nodeAt(m, t.Node[static_cast<std::size_t>((k % t.CornerCount + t.CornerCount) % t.CornerCount + 1)]);
}

// The smallest corner angle of an element, degrees.
inline double smallestAngle(const BasDelaunay& m, const NetElement& t) {
    double smallest = 180.0;
    for (int k = 0; k < t.CornerCount; ++k) {
        const Point p = cornerOf(m, t, k), q = cornerOf(m, t, k + 1), s = cornerOf(m, t, k - 1);
        smallest = std::min(smallest, angleBetween({q[0] - p[0], q[1] - p[1]}, {s[0] - p[0], s[1] - p[1]}));
    }
    return smallest;
}

// The largest corner angle of a quadrilateral turning counter-clockwise,
// degrees (above 180 at a reflex corner); 0 for another element.
inline double largestQuadrilateralCorner(const BasDelaunay& m, const NetElement& t) {
    double largest = 0.0;
    for (int k = 0; t.CornerCount == 4 && k < 4; ++k) {
        const Point p = cornerOf(m, t, k), q = cornerOf(m, t, k + 1), s = cornerOf(m, t, k - 1);
        const double angle = std::atan2(cross(p, q, s), (q[0] - p[0]) * (s[0] - p[0]) + (q[1] - p[1]) * (s[1] - p[1])) * 180.0 / kPi;
        largest = std::max(largest, angle < 0.0 ? angle + 360.0 : angle);
    }
    return largest;
}

// An element's shortest side against its longest.
inline double shortestSideShare(const BasDelaunay& m, const NetElement& t) {
    std::vector<double> l;
    for (int k = 0; k < t.CornerCount; ++k) l.push_back(std::hypot(cornerOf(m, t, k + 1)[0] - cornerOf(m, t, k)[0], cornerOf(m, t, k + 1)[1] - cornerOf(m, t, k)[1]));
    const auto [shortest, longest] = std::minmax_element(l.begin(), l.end());
    return *longest > 0.0 ? *shortest / *longest : 0.0;
}

// The radius of the circle through a triangle's corners (0 for another
// element).
inline double circumradius(const BasDelaunay& m, const NetElement& t) {
    if (t.CornerCount != 3) return 0.0;
    double product = 1.0;
    for (int k = 0; k < 3; ++k) product *= std::hypot(cornerOf(m, t, k + 1)[0] - cornerOf(m, t, k)[0], cornerOf(m, t, k + 1)[1] - cornerOf(m, t, k)[1]);
    const double twice = std::fabs(TwiceElementArea(m, t));
    return twice > 0.0 ? product / (2.0 * twice) : INFINITY;
}

// The input's details, beside which the band leaves triangles no larger
// than its floor as the detail made them: the ends of the pieces of the
// outline and the openings, the points along arcs smaller than a grid step,
// the ends and crossings of the lines, the single points.
inline std::vector<Point> inputDetails(const SlabBorder& slab, const std::vector<halvex::SinglePoint>& points, double step) {
    std::vector<Point> details;
    std::vector<OutlinePiece> pieces = slab.outline;
    for (const auto& o : slab.openings) pieces.insert(pieces.end(), o.begin(), o.end());
    for (const OutlinePiece& p : pieces) {
        details.push_back({p.X1, p.Y1});
        if (p.IsArc && std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC) < step)
            for (const auto& q : SlabBorder::trace({p})) details.push_back({q[0], q[1]});
    }
    const auto at = [](const auto& q) { return Point{q.X, q.Y}; };
    for (std::size_t i = 0; i < slab.lines.size(); ++i) {
        const Point a = at(slab.lines[i].first), b = at(slab.lines[i].second);
        details.insert(details.end(), {a, b});
        for (std::size_t j = i + 1; j < slab.lines.size(); ++j)
            if (const Point c = at(slab.lines[j].first), d = at(slab.lines[j].second); segmentsCross(a, b, c, d))
                details.push_back({a[0] + cross(c, d, a) / (cross(c, d, a) - cross(c, d, b)) * (b[0] - a[0]), a[1] + cross(c, d, a) / (cross(c, d, a) - cross(c, d, b)) * (b[1] - a[1])});
    }
    for (const halvex::SinglePoint& q : points) details.push_back(at(q));
    return details;
}

// The range of grid lines {i0, j0, i1, j1} that t's corners stand on
// (within the coincidence tolerance: a key node within it of a grid point
// stands for it); i0 = -1 when a corner stands on no grid point.
inline std::array<std::ptrdiff_t, 4> gridSpanOf(const BasDelaunay& m, const NetElement& t, const std::vector<float>& gridX, const std::vector<float>& gridY) {
    const auto lineAt = [eps = CoincidenceTolerance()](const std::vector<float>& lines, double v) {
        const auto it = std::lower_bound(lines.begin(), lines.end(), static_cast<float>(v - eps));
        return it != lines.end() && std::fabs(*it - v) <= eps ? it - lines.begin() : std::ptrdiff_t{-1};
    };
    std::array<std::ptrdiff_t, 4> span{1 << 30, 1 << 30, -1, -1};
    for (int k = 0; k < t.CornerCount; ++k) {
        const std::ptrdiff_t i = lineAt(gridX, cornerOf(m, t, k)[0]), j = lineAt(gridY, cornerOf(m, t, k)[1]);
        if (i < 0 || j < 0) return {-1, -1, -1, -1};
        span = {std::min(span[0], i), std::min(span[1], j), std::max(span[2], i), std::max(span[3], j)};
    }
    return span;
}

// The grid's cell {x0, y0, x1, y1} whose corners are all t's; empty when t
// is no pattern element of one cell.
inline std::vector<double> patternCellOf(const BasDelaunay& m, const NetElement& t, const std::vector<float>& gridX, const std::vector<float>& gridY) {
    const auto s = gridSpanOf(m, t, gridX, gridY);
    if (s[0] < 0 || s[2] - s[0] != 1 || s[3] - s[1] != 1) return {};
    return {gridX.begin()[s[0]], gridY.begin()[s[1]], gridX.begin()[s[2]], gridY.begin()[s[3]]};
}

// Whether t is a pattern element of thin cells (narrower than tan 30
// degrees against their width): its corners those of one cell, or of two
// beside each other in x (a triangle of type 4 bridging a grid point), one
// of them thin.
inline bool thinPattern(const BasDelaunay& m, const NetElement& t, const std::vector<float>& gridX, const std::vector<float>& gridY) {
    const auto s = gridSpanOf(m, t, gridX, gridY);
    if (s[0] < 0 || s[3] - s[1] != 1 || s[2] - s[0] < 1 || s[2] - s[0] > 2) return false;
    const double h = gridY.begin()[s[3]] - gridY.begin()[s[1]];
    for (auto i = s[0]; i < s[2]; ++i)
        if (const double w = gridX.begin()[i + 1] - gridX.begin()[i]; std::min(w, h) < std::tan(30.0 * kPi / 180.0) * std::max(w, h)) return true;
    return false;
}

// How a net is judged: the forced places and the details, the reach of a
// forced place, the band's floor, the grid (whose thin cells are excused).
struct Judgement {
    std::vector<ForcedPlace> forced;
    std::vector<Point> details;
    double radius = 0.0, floor = 0.0;
    std::vector<float> gridX, gridY;
};

// An internal line nearer to the border than the floor is a detail smaller
// than the floor along that stretch: its places there (a floor apart).
inline void addNarrowGaps(const SlabBorder& border, double floor, std::vector<Point>& details) {
    std::vector<Trace> loops{SlabBorder::trace(border.outline)};
    for (const auto& o : border.openings) loops.push_back(SlabBorder::trace(o));
    for (const auto& [a, b] : border.lines) {
        const double length = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / floor)));
        for (int k = 0; k <= steps; ++k) {
            const double x = a.X + (b.X - a.X) * static_cast<double>(k) / steps, y = a.Y + (b.Y - a.Y) * static_cast<double>(k) / steps;
            bool near = false;
            for (const Trace& t : loops)
                for (std::size_t i = 0; i < t.size() && !near; ++i)
                    near = segmentDistance(x, y, t[i][0], t[i][1], t[(i + 1) % t.size()][0], t[(i + 1) % t.size()][1]) < floor;
            if (near) details.push_back({x, y});
        }
    }
}

// The judgement of a net on the slab: forced places reach `radius`, the
// floor is a 128th of `floorStep` (ten tolerances at least).
inline Judgement judge(const SlabBorder& border, const std::vector<halvex::SinglePoint>& points, double radius, double floorStep,
                       std::vector<float> gridX = {}, std::vector<float> gridY = {}) {
    const double tol = CoincidenceTolerance();
    Judgement judged{forcedPlaces(border, tol), inputDetails(border, points, radius), radius, std::max(floorStep / 128.0, 10.0 * tol), std::move(gridX), std::move(gridY)};
    addNarrowGaps(border, judged.floor, judged.details);
    return judged;
}

// The smallest angle of the elements none of whose corners lies within
// `radius` of a forced place, nor where the wedge of its angle is narrower
// than the band's floor, other than a triangle no larger than the floor
// within twice its reach (floor / 0.35) of an input detail and a thin cell's
// pattern element, and how many of them lie under 30.
struct Angles {
    double unforced = 180.0;
    std::int32_t unforcedUnder30 = 0;
};

inline Angles netAngles(const BasDelaunay& m, const Judgement& judged) {
    Angles angles;
    const double reach = 2.0 * judged.floor / 0.35;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        const double angle = smallestAngle(m, t);
        if (!(angle < 30.0)) {
            angles.unforced = std::min(angles.unforced, angle);
            continue;
        }
        const Point centre{(cornerOf(m, t, 0)[0] + cornerOf(m, t, 1)[0] + cornerOf(m, t, 2)[0]) / 3.0,
                           (cornerOf(m, t, 0)[1] + cornerOf(m, t, 1)[1] + cornerOf(m, t, 2)[1]) / 3.0};
        if (t.CornerCount == 3 && circumradius(m, t) <= judged.floor &&
            std::any_of(judged.details.begin(), judged.details.end(), [&](const Point& d) { return std::hypot(d[0] - centre[0], d[1] - centre[1]) <= reach; }))
            continue;
        if (!judged.gridX.empty() && thinPattern(m, t, judged.gridX, judged.gridY)) continue;
        bool near = false;
        for (int k = 0; k < t.CornerCount; ++k)
            for (const ForcedPlace& f : judged.forced)
                near = near || std::hypot(cornerOf(m, t, k)[0] - f.x, cornerOf(m, t, k)[1] - f.y) <= std::max(judged.radius, judged.floor / std::tan(f.degrees * kPi / 180.0));
        if (near) continue;
        angles.unforced = std::min(angles.unforced, angle);
        angles.unforcedUnder30 += 1;
    }
    return angles;
}

// --- Areas of elements against the slab's loops -------------------------

inline std::array<double, 4> boxOf(const Trace& loop) {
    std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
    for (const auto& p : loop) box = {std::min(box[0], p[0]), std::min(box[1], p[1]), std::max(box[2], p[0]), std::max(box[3], p[1])};
    return box;
}

// The area of a convex element (any turn) that lies inside a loop (any turn,
// not crossing itself): the loop clipped by the element's sides.
inline double areaInLoop(const Polygon& element, const Trace& loop, const std::array<double, 4>& loopBox) {
    if (element.maxX < loopBox[0] || element.minX > loopBox[2] || element.maxY < loopBox[1] || element.minY > loopBox[3]) return 0.0;
    Trace corners(element.p.begin(), element.p.end()), clipped = loop;
    if (loopArea(corners) < 0.0) std::reverse(corners.begin(), corners.end());
    for (std::size_t k = 0; k < corners.size() && !clipped.empty(); ++k) {
        const auto &a = corners[k], &b = corners[(k + 1) % corners.size()];
        Trace kept;
        for (std::size_t i = 0; i < clipped.size(); ++i) {
            const auto &p = clipped[i], &q = clipped[(i + 1) % clipped.size()];
            const double sp = cross(a, b, p), sq = cross(a, b, q);
            if (sp >= 0.0) kept.push_back(p);
            if ((sp >= 0.0) != (sq >= 0.0)) kept.push_back({p[0] + sp / (sp - sq) * (q[0] - p[0]), p[1] + sp / (sp - sq) * (q[1] - p[1])});
        }
        clipped = std::move(kept);
    }
    return clipped.size() < 3 ? 0.0 : std::fabs(loopArea(clipped));
}

// The chords of the arcs of `pieces` between nodes next to each other
// along an arc (within tol of it): per node pair (smaller first), the area of
// the segment between the chord and the arc and a point inside the segment.
struct ArcChord {
    double area, x, y;
};

inline std::map<std::pair<std::int16_t, std::int16_t>, ArcChord> arcChords(const BasDelaunay& m, const std::vector<OutlinePiece>& pieces,
                                                                          double tol) {
    std::map<std::pair<std::int16_t, std::int16_t>, ArcChord> chords;
    for (const OutlinePiece& p : pieces) {
        const double r = std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC);
        if (!p.IsArc || r > 10000.0) continue;
        const double s = p.Direction ? 1.0 : -1.0;
        const double a1 = std::atan2(static_cast<double>(p.Y1) - p.YC, static_cast<double>(p.X1) - p.XC);
        const auto sweepTo = [&](double x, double y) {  // the arc's turn from its start to (x, y), 0 to 2 pi
            const double t = s * (std::atan2(y - p.YC, x - p.XC) - a1);
            return t < -1e-9 ? t + 2.0 * kPi : t;
        };
        const double sweep = p.X1 == p.X2 && p.Y1 == p.Y2 ? 2.0 * kPi : sweepTo(p.X2, p.Y2);
        std::vector<std::pair<double, std::int16_t>> along;
        for (std::int32_t n = 1; n <= m.MeshNodeCount; ++n) {
            const Point q = nodeAt(m, n);
            if (std::fabs(std::hypot(q[0] - p.XC, q[1] - p.YC) - r) <= tol && sweepTo(q[0], q[1]) <= sweep + tol / r) along.emplace_back(sweepTo(q[0], q[1]), static_cast<std::int16_t>(n));
        }
        std::sort(along.begin(), along.end());
        for (std::size_t k = 0; k + 1 < along.size(); ++k) {
            const std::int16_t a = along[k].second, b = along[k + 1].second;
            const double theta = along[k + 1].first - along[k].first, mid = a1 + s * (along[k].first + along[k + 1].first) / 2.0;
            const double inset = r * (1.0 + std::cos(theta / 2.0)) / 2.0;  // halfway between the chord and the arc
            chords[{std::min(a, b), std::max(a, b)}] = {r * r / 2.0 * (theta - std::sin(theta)), p.XC + inset * std::cos(mid), p.YC + inset * std::sin(mid)};
        }
    }
    return chords;
}

// What a net does to the slab: the openings that elements cover by more
// than the tolerance (an element's area in the opening beyond the segments
// its own sides cut off the opening's arcs, and beyond tol along its
// perimeter), and the part of the slab (less its openings, arcs by their
// true area) that no element covers, beyond the segments off the chords the
// net's border sides follow along arcs.
struct SlabCover {
    std::int32_t coveredOpenings = 0;  // openings an element covers
    double largestOverlap = 0.0;       // the largest area of one element in an opening
    double bareFraction = 0.0;         // of the slab's area
};

inline SlabCover slabCover(const BasDelaunay& m, const SlabBorder& slab, double tol) {
    SlabCover cover;
    std::vector<Trace> loops{SlabBorder::trace(slab.outline)};  // the outline, then the openings
    std::vector<OutlinePiece> pieces = slab.outline;
    for (const auto& o : slab.openings) {
        loops.push_back(SlabBorder::trace(o));
        pieces.insert(pieces.end(), o.begin(), o.end());
    }
    std::vector<std::array<double, 4>> boxes;
    double slabArea = 0.0;
    for (const Trace& loop : loops) {
        boxes.push_back(boxOf(loop));
        slabArea += (boxes.size() == 1 ? 1.0 : -1.0) * std::fabs(loopArea(loop));
    }
    const auto chords = arcChords(m, pieces, tol);
    std::vector<bool> covered(loops.size(), false);
    double inSlab = 0.0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        const Polygon element = polygonOf(m, t);
        double perimeter = 0.0, area = areaInLoop(element, loops[0], boxes[0]);
        for (int k = 0; k < t.CornerCount; ++k) perimeter += std::hypot(cornerOf(m, t, k + 1)[0] - cornerOf(m, t, k)[0], cornerOf(m, t, k + 1)[1] - cornerOf(m, t, k)[1]);
        for (std::size_t o = 1; o < loops.size(); ++o) {
            const double over = areaInLoop(element, loops[o], boxes[o]);
            if (over <= 0.0) continue;
            area -= over;
            double segments = 0.0;  // its sides' segments off the opening's arcs
            for (int k = 1; k <= t.CornerCount; ++k) {
                const auto found = chords.find(sideNodes(t, k));
                if (found != chords.end() && inTraces({loops[o]}, found->second.x, found->second.y, 0.0)) segments += found->second.area;
            }
            if (over > segments + tol * perimeter) {
                covered[o] = true;
                cover.largestOverlap = std::max(cover.largestOverlap, over - segments);
            }
        }
        inSlab += area;
    }
    cover.coveredOpenings = static_cast<std::int32_t>(std::count(covered.begin(), covered.end(), true));
    // The segments between the outline's arcs and the border sides along them.
    const std::vector<Trace> slabLoops = tracesOf(slab);
    double segments = 0.0;
    for (const auto& side : borderSides(m)) {
        const auto found = chords.find(side);
        if (found != chords.end() && inTraces(slabLoops, found->second.x, found->second.y, 0.0)) segments += found->second.area;
    }
    cover.bareFraction = std::max(0.0, (slabArea - segments - inSlab) / slabArea);
    return cover;
}

// The single points that are no node of the net (within tol).
inline std::int32_t pointsNotNodes(const BasDelaunay& m, const std::vector<halvex::SinglePoint>& points, double tol) {
    std::int32_t missing = 0;
    for (const halvex::SinglePoint& p : points) {
        bool found = false;
        for (std::int32_t n = 1; n <= m.MeshNodeCount && !found; ++n) found = std::hypot(nodeAt(m, n)[0] - p.X, nodeAt(m, n)[1] - p.Y) <= tol;
        missing += found ? 0 : 1;
    }
    return missing;
}

// --- Random slabs of every shape -----------------------------------------

enum class Shape { Convex, Star, Orthogonal, OutwardArcs, InwardArcs, RoundedCorners, RingOfArcs, Count };

inline const char* shapeName(Shape s) {
    static const char* names[] = {"convex", "star", "orthogonal", "outward arcs", "inward arcs", "rounded corners", "ring of arcs"};
    return names[static_cast<int>(s)];
}

struct Draw {  // random numbers for the generators
    std::mt19937& random;
    float operator()(float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); }
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }
};

// The corners of a random outline about (10, 10), counter-clockwise:
// convex (on an ellipse), star-shaped, or orthogonal (columns over a base).
inline Corners randomCorners(Draw draw, Shape shape, int fewest = 4) {
    Corners corners;
    if (shape == Shape::Orthogonal) {
        std::vector<float> xs{draw(2.0f, 3.0f)};
        const float base = draw(2.0f, 3.0f);
        for (int i = draw.pick(1, 4); i > 0; --i) xs.push_back(xs.back() + draw(2.0f, 5.0f));
        corners = {{xs[0], base}, {xs.back(), base}};
        for (std::size_t i = xs.size() - 1; i > 0; --i) {
            float h = base + draw(3.0f, 12.0f);
            if (std::fabs(h - corners.back().second) < 1.0f) h += 1.5f;  // no step narrower than the pieces beside it
            corners.insert(corners.end(), {{xs[i], h}, {xs[i - 1], h}});
        }
        return corners;
    }
    const int n = draw.pick(std::max(fewest, shape == Shape::Star ? 5 : 4), 11);
    const float a = draw(5.0f, 9.0f), b = draw(5.0f, 9.0f);
    for (int i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) + draw(0.2f, 0.8f)) * 6.2831853f / static_cast<float>(n);
        const float r = shape == Shape::Star ? draw(0.4f, 1.0f) : 1.0f;
        corners.emplace_back(10.0f + r * a * std::cos(angle), 10.0f + r * b * std::sin(angle));
    }
    return corners;
}

// The arc from a to b bulging to the right (outward of a counter-clockwise
// loop) when `outward`, else to the left, by `bulge` times half the chord.
inline OutlinePiece bulgingArc(const std::pair<float, float>& a, const std::pair<float, float>& b, float bulge, bool outward) {
    const double dx = static_cast<double>(b.first) - a.first, dy = static_cast<double>(b.second) - a.second;
    const double h = std::hypot(dx, dy) / 2.0, s = bulge * h, r = (h * h + s * s) / (2.0 * s);  // the sagitta s over the half chord h
    // The centre lies on the chord's left normal n, r - s from its middle, to the left of an outward arc.
    const double nx = -dy / (2.0 * h), ny = dx / (2.0 * h), side = outward ? 1.0 : -1.0;
    return arcPiece(a.first, a.second, b.first, b.second, static_cast<float>((a.first + b.first) / 2.0 + side * nx * (r - s)),
                    static_cast<float>((a.second + b.second) / 2.0 + side * ny * (r - s)), outward);
}

// The corners rounded by arcs reaching a random share of the shorter piece
// beside each.
inline std::vector<OutlinePiece> roundedLoop(Draw draw, const Corners& c) {
    const std::size_t n = c.size();
    const auto f = [](double v) { return static_cast<float>(v); };
    std::vector<OutlinePiece> arcs, loop;
    for (std::size_t k = 0; k < n; ++k) {
        const auto &p = c[(k + n - 1) % n], &q = c[k], &s = c[(k + 1) % n];
        const double ux = p.first - static_cast<double>(q.first), uy = p.second - static_cast<double>(q.second), ul = std::hypot(ux, uy);
        const double vx = s.first - static_cast<double>(q.first), vy = s.second - static_cast<double>(q.second), vl = std::hypot(vx, vy);
        const double corner = std::acos(std::clamp((ux * vx + uy * vy) / (ul * vl), -1.0, 1.0));
        const double reach = std::uniform_real_distribution<double>(0.1, 0.45)(draw.random) * std::min(ul, vl);
        const double bx = ux / ul + vx / vl, by = uy / ul + vy / vl, bl = std::hypot(bx, by), d = reach * std::tan(corner / 2.0) / std::sin(corner / 2.0);
        arcs.push_back(arcPiece(f(q.first + ux / ul * reach), f(q.second + uy / ul * reach), f(q.first + vx / vl * reach), f(q.second + vy / vl * reach),
                                f(q.first + bx / bl * d), f(q.second + by / bl * d), (-ux) * vy - (-uy) * vx > 0.0));  // a left turn runs counter-clockwise
    }
    for (std::size_t k = 0; k < n; ++k) loop.insert(loop.end(), {arcs[k], straightPiece(arcs[k].X2, arcs[k].Y2, arcs[(k + 1) % n].X1, arcs[(k + 1) % n].Y1)});
    return loop;
}

// A circle of `count` counter-clockwise arcs.
inline std::vector<OutlinePiece> arcCircle(float cx, float cy, float r, int count, float turn = 0.0f) {
    std::vector<OutlinePiece> loop;
    const auto at = [&](int k) {
        const double a = turn + 2.0 * kPi * (k % count) / count;
        return std::pair<float, float>{static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))};
    };
    for (int k = 0; k < count; ++k) loop.push_back(arcPiece(at(k).first, at(k).second, at(k + 1).first, at(k + 1).second, cx, cy, true));
    return loop;
}

// Whether no side of loop a crosses a side of loop b.
inline bool noSidesCross(const Trace& a, const Trace& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            if (segmentsCross(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return false;
    return true;
}

// A random slab of the shape, on a project grid of `cells` steps across its
// extent (lines at a random offset), with up to two openings (rectangles,
// triangles or circles, from a tenth of a grid cell to a cell and a half, a
// clearance of a twentieth of a step from everything else), up to two
// internal lines (one end on a straight outline piece at times) and up to
// two single points. `border` is what the net is judged against.
inline gridtest::GridSlab randomShapedSlab(std::mt19937& random, Shape shape, int cells, std::int16_t meshType, SlabBorder& border) {
    Draw draw{random};
    gridtest::GridSlab slab;
    slab.meshType = meshType;
    if (shape <= Shape::Orthogonal) {
        slab.outline = gridtest::Polygon(randomCorners(draw, shape));
    } else if (shape <= Shape::InwardArcs) {
        const Corners c = randomCorners(draw, Shape::Convex, shape == Shape::InwardArcs ? 5 : 3);
        for (std::size_t k = 0; k < c.size(); ++k) {
            const auto &a = c[k], &b = c[(k + 1) % c.size()];
            slab.outline.push_back(draw.pick(0, 3) > 0 ? bulgingArc(a, b, draw(0.05f, shape == Shape::InwardArcs ? 0.2f : 0.9f), shape == Shape::OutwardArcs)
                                                       : straightPiece(a.first, a.second, b.first, b.second));
        }
    } else if (shape == Shape::RoundedCorners) {
        slab.outline = roundedLoop(draw, randomCorners(draw, draw.pick(0, 1) == 0 ? Shape::Orthogonal : Shape::Convex));
    } else if (draw.pick(0, 1) == 0) {
        slab.outline = arcCircle(10.0f, 10.0f, draw(4.0f, 9.0f), draw.pick(2, 8), draw(0.0f, 1.0f));
    } else {  // a regular polygon of sides bulging inwards
        const int n = draw.pick(6, 12);
        const float r = draw(4.0f, 9.0f), bulge = draw(0.1f, 0.4f);
        for (const OutlinePiece& p : arcCircle(10.0f, 10.0f, r, n)) slab.outline.push_back(bulgingArc({p.X1, p.Y1}, {p.X2, p.Y2}, bulge, false));
    }
    border = SlabBorder{slab.outline, {}, {}};
    for (const ForcedPlace& c : slabCorners(border))  // arcs bulging inwards that meet at a cusp or cross
        if (c.degrees < 10.0) return randomShapedSlab(random, shape, cells, meshType, border);
    const std::array<double, 4> box = boxOf(SlabBorder::trace(slab.outline));
    const float step = static_cast<float>(std::max(box[2] - box[0], box[3] - box[1]) / cells);
    const float x0 = static_cast<float>(box[0]) - draw(0.0f, 0.9f) * step, y0 = static_cast<float>(box[1]) - draw(0.0f, 0.9f) * step;
    slab.gridX = gridtest::Lines(x0, x0 + step * std::ceil((static_cast<float>(box[2]) - x0) / step + 0.01f), step);
    slab.gridY = gridtest::Lines(y0, y0 + step * std::ceil((static_cast<float>(box[3]) - y0) / step + 0.01f), step);

    const double clearance = step / 20.0;
    // Whether the point lies in the slab and keeps the clearance from every loop, line and point.
    const auto clear = [&](const Point& p) {
        const std::vector<Trace> loops = tracesOf(border);
        bool clear = inTraces(loops, p[0], p[1], 0.0);
        for (const Trace& loop : loops)
            for (std::size_t k = 0; k < loop.size(); ++k)
                clear = clear && segmentDistance(p[0], p[1], loop[k][0], loop[k][1], loop[(k + 1) % loop.size()][0], loop[(k + 1) % loop.size()][1]) >= clearance;
        for (const auto& [a, b] : border.lines) clear = clear && segmentDistance(p[0], p[1], a.X, a.Y, b.X, b.Y) >= clearance;
        for (const halvex::SinglePoint& q : slab.points) clear = clear && std::hypot(p[0] - q.X, p[1] - q.Y) >= clearance;
        return clear;
    };
    const auto inside = [&]() {
        for (;;) {
            const Point p{draw(static_cast<float>(box[0]), static_cast<float>(box[2])), draw(static_cast<float>(box[1]), static_cast<float>(box[3]))};
            if (inTraces(tracesOf(border), p[0], p[1], 0.0)) return p;
        }
    };
    for (int o = draw.pick(0, 2), attempt = 0; o > 0 && attempt < 40; ++attempt) {
        const auto c = inside();
        const float w = draw(0.1f, 1.5f) * step / 2.0f, h = draw(0.1f, 1.5f) * step / 2.0f, cx = static_cast<float>(c[0]), cy = static_cast<float>(c[1]);
        std::vector<OutlinePiece> opening;
        switch (draw.pick(0, 2)) {
            case 0: opening = gridtest::Polygon({{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}}); break;
            case 1: opening = gridtest::Polygon({{cx - w, cy - h}, {cx + w, cy + draw(-1.0f, 1.0f) * h}, {cx + draw(-1.0f, 1.0f) * w, cy + h}}); break;
            default: opening = arcCircle(cx, cy, std::min(w, h), draw.pick(2, 4)); break;
        }
        const Trace a = SlabBorder::trace(opening);
        bool fits = true;
        for (const auto& p : a) fits = fits && clear(p);
        for (const auto& other : border.openings)  // no opening inside another
            for (const auto& q : SlabBorder::trace(other)) fits = fits && !inTraces({a}, q[0], q[1], clearance);
        for (const Trace& b : tracesOf(border)) fits = fits && noSidesCross(a, b);  // nor across another or the outline
        if (!fits) continue;
        slab.openings.push_back(opening);
        border.openings = slab.openings;
        --o;
    }
    for (int l = draw.pick(0, 2), attempt = 0; l > 0 && attempt < 60; ++attempt) {
        const auto a = inside();
        auto b = inside();
        const OutlinePiece& p = slab.outline[static_cast<std::size_t>(draw.pick(0, static_cast<int>(slab.outline.size()) - 1))];
        const bool onOutline = !p.IsArc && draw.pick(0, 2) == 0;
        if (onOutline) {
            const float t = draw(0.2f, 0.8f);
            b = {p.X1 + t * (p.X2 - p.X1), p.Y1 + t * (static_cast<double>(p.Y2) - p.Y1)};
        }
        if (std::hypot(b[0] - a[0], b[1] - a[1]) < step / 2.0 || !clear(a) || (!onOutline && !clear(b))) continue;
        // The line stays in the slab, a clearance off the openings' points and not across their sides, nor close by another line's end.
        // (a lies inside: a line crossing no loop stays inside; one ending on
        // the outline is judged short of that end.)
        const double reach = onOutline ? 1.0 - clearance / std::hypot(b[0] - a[0], b[1] - a[1]) : 1.0;
        bool stays = true;
        for (const Trace& loop : tracesOf(border)) stays = stays && noSidesCross({a, {a[0] + reach * (b[0] - a[0]), a[1] + reach * (b[1] - a[1])}}, loop);
        for (const auto& opening : border.openings) {
            const Trace t = SlabBorder::trace(opening);
            stays = stays && noSidesCross({a, b}, t);
            for (const Point& q : t) stays = stays && segmentDistance(q[0], q[1], a[0], a[1], b[0], b[1]) >= clearance;
        }
        for (const auto& [c, d] : border.lines)
            for (const auto& end : {c, d}) stays = stays && segmentDistance(end.X, end.Y, a[0], a[1], b[0], b[1]) >= clearance;
        if (!stays) continue;
        slab.lines.push_back({{static_cast<float>(a[0]), static_cast<float>(a[1])}, {static_cast<float>(b[0]), static_cast<float>(b[1])}});
        border.lines = slab.lines;
        --l;
    }
    for (int k = draw.pick(0, 2), attempt = 0; k > 0 && attempt < 40; ++attempt) {
        const auto p = inside();
        if (!clear(p)) continue;
        slab.points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
        --k;
    }
    return slab;
}

// --- The engineer's own grids -------------------------------------------

// Square cells; random bays (0.4 to 1.6 steps); rectangular cells (one axis
// 2 to 4 times the other); square cells with a narrow bay (a line a tenth
// of a step beside an inner one); lines through the outline's corners,
// bays between them no wider than 1.5 steps (a grid that follows the
// outline).
enum class GridKind { Square, Bays, Rectangular, NarrowBay, AlongOutline, Count };

inline const char* gridKindName(GridKind k) { return std::array{"square", "random bays", "rectangular", "narrow bay", "along the outline"}[static_cast<std::size_t>(k)]; }

// The lines of one axis from `from` to past `to`: `ratio` times the step
// for rectangular cells, `corners` the outline's corners on that axis.
inline std::vector<float> kindLines(Draw draw, GridKind kind, float from, float to, float step, float ratio, std::vector<float> corners) {
    std::vector<float> lines{from};
    if (kind == GridKind::AlongOutline) {
        std::sort(corners.begin(), corners.end());
        corners.push_back(to + step);
        for (const float c : corners) {
            if (c - lines.back() < 0.05f * step) continue;
            const int bays = static_cast<int>(std::ceil((c - lines.back()) / (1.5f * step)));
            const float start = lines.back();
            for (int b = 1; b <= bays; ++b) lines.push_back(start + (c - start) * static_cast<float>(b) / static_cast<float>(bays));
        }
        return lines;
    }
    while (lines.back() < to) lines.push_back(lines.back() + (kind == GridKind::Bays ? draw(0.4f, 1.6f) : ratio) * step);
    if (kind == GridKind::NarrowBay && lines.size() > 3) {
        const std::size_t k = static_cast<std::size_t>(draw.pick(1, static_cast<int>(lines.size()) - 2));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines[k] + 0.1f * step);
    }
    return lines;
}

// Puts the project grid of the kind on the slab (whose square grid of
// `step` randomShapedSlab drew).
inline void setGridOfKind(Draw draw, GridKind kind, gridtest::GridSlab& slab, float step) {
    std::vector<float> xs, ys;
    for (const OutlinePiece& p : slab.outline) xs.push_back(p.X1), ys.push_back(p.Y1);
    const bool wideX = draw.pick(0, 1) == 0;
    const float ratio = kind == GridKind::Rectangular ? draw(2.0f, 4.0f) : 1.0f;
    slab.gridX = kindLines(draw, kind, slab.gridX.front(), slab.gridX.back(), step, wideX ? ratio : 1.0f, xs);
    slab.gridY = kindLines(draw, kind, slab.gridY.front(), slab.gridY.back(), step, wideX ? 1.0f : ratio, ys);
}

// Whether the segment meets the box (x0, y0)-(x1, y1).
inline bool segmentMeetsBox(const Point& a, const Point& b, double x0, double y0, double x1, double y1) {
    const Point c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const auto inside = [&](const Point& p) { return p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1; };
    return inside(a) || inside(b) || segmentsCross(a, b, c[0], c[1]) || segmentsCross(a, b, c[1], c[2]) || segmentsCross(a, b, c[2], c[3]) ||
           segmentsCross(a, b, c[3], c[0]);
}

// The grid's cells wholly inside the slab and more than one cell of their
// own size from the outline, the openings, the lines and the single points,
// as {x0, y0, x1, y1}; where a cell beside is wider (taller), as far as
// that one: a key node would take a corner of a narrower cell.
inline std::vector<std::array<double, 4>> clearCells(const SlabBorder& slab, const std::vector<halvex::SinglePoint>& points, const std::vector<float>& gridX,
                                                     const std::vector<float>& gridY) {
    std::vector<std::array<Point, 2>> segments;
    const std::vector<Trace> loops = tracesOf(slab);
    for (const Trace& loop : loops)
        for (std::size_t k = 0; k < loop.size(); ++k) segments.push_back({loop[k], loop[(k + 1) % loop.size()]});
    for (const auto& [a, b] : slab.lines) segments.push_back({Point{a.X, a.Y}, Point{b.X, b.Y}});
    for (const halvex::SinglePoint& q : points) segments.push_back({Point{q.X, q.Y}, Point{q.X, q.Y}});
    std::vector<std::array<double, 4>> cells;
    for (std::size_t i = 1; i < gridX.size(); ++i)
        for (std::size_t j = 1; j < gridY.size(); ++j) {
            const double x0 = gridX[i - 1], x1 = gridX[i], y0 = gridY[j - 1], y1 = gridY[j];
            double w = x1 - x0, h = y1 - y0;
            if (i >= 2) w = std::max<double>(w, gridX[i - 1] - gridX[i - 2]);
            if (i + 1 < gridX.size()) w = std::max<double>(w, gridX[i + 1] - gridX[i]);
            if (j >= 2) h = std::max<double>(h, gridY[j - 1] - gridY[j - 2]);
            if (j + 1 < gridY.size()) h = std::max<double>(h, gridY[j + 1] - gridY[j]);
            if (!inTraces(loops, (x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0)) continue;
            if (std::none_of(segments.begin(), segments.end(), [&](const auto& s) { return segmentMeetsBox(s[0], s[1], x0 - w, y0 - h, x1 + w, y1 + h); }))
                cells.push_back({x0, y0, x1, y1});
        }
    return cells;
}

// How many of the cells do not keep the pattern's elements: one
// quadrilateral of the cell's corners in type 0, triangles of its corners
// covering it in types 1 to 3; in type 4, whose triangles bridge grid points
// the pattern leaves out, triangles of grid points covering two quarters of
// it.
inline std::int32_t cellsLosingPattern(const BasDelaunay& m, const std::vector<std::array<double, 4>>& cells, std::int16_t type,
                                       const std::vector<float>& gridX, const std::vector<float>& gridY) {
    std::map<std::array<double, 4>, double> found;  // the area of each cell's pattern elements
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        if (const auto c = patternCellOf(m, t, gridX, gridY); !c.empty() && (type == 0) == (t.CornerCount == 4))
            found[{c[0], c[1], c[2], c[3]}] += std::fabs(TwiceElementArea(m, t)) / 2.0;
    }
    std::int32_t losing = 0;
    if (type == 4) {
        std::vector<Polygon> pattern;
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e)
            if (const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)]; gridSpanOf(m, t, gridX, gridY)[0] >= 0) pattern.push_back(polygonOf(m, t));
        const auto covered = [&](double x, double y) { return std::any_of(pattern.begin(), pattern.end(), [&](const Polygon& p) { return inTraces({p.p}, x, y, 0.0); }); };
        for (const auto& c : cells)
            losing += covered(0.7 * c[0] + 0.3 * c[2], 0.6 * c[1] + 0.4 * c[3]) && covered(0.3 * c[0] + 0.7 * c[2], 0.4 * c[1] + 0.6 * c[3]) ? 0 : 1;
        return losing;
    }
    for (const auto& c : cells) losing += std::fabs(found[c] - (c[2] - c[0]) * (c[3] - c[1])) > 1e-6 * (c[2] - c[0]) * (c[3] - c[1]) ? 1 : 0;
    return losing;
}

}  // namespace orvelo::gridcheck
