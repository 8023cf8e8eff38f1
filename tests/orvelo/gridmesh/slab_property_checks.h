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
#include <string>
#include <utility>
#include <vector>

#include "grid_fixture.h"
#include "grid_net_checks.h"
#include "orvelo/delaunay/bas_delaunay.h"

namespace orvelo::gridcheck {

constexpr double kPi = 3.14159265358979323846;

using Corners = std::vector<std::pair<float, float>>;

// --- The slab's own measures --------------------------------------------

// The tangent of a piece at its start (end false) or its end (end true), in
// the direction of travel.
inline std::array<double, 2> tangentOf(const OutlinePiece& p, bool end) {
    if (!p.IsArc) {
        const double dx = static_cast<double>(p.X2) - p.X1, dy = static_cast<double>(p.Y2) - p.Y1, len = std::hypot(dx, dy);
        return {dx / len, dy / len};
    }
    const double rx = (end ? p.X2 : p.X1) - static_cast<double>(p.XC), ry = (end ? p.Y2 : p.Y1) - static_cast<double>(p.YC);
    const double len = std::hypot(rx, ry), s = p.Direction ? 1.0 : -1.0;
    return {-s * ry / len, s * rx / len};
}

// The angle between two directions, 0 to 180 degrees.
inline double angleBetween(const std::array<double, 2>& u, const std::array<double, 2>& v) {
    return std::atan2(std::fabs(u[0] * v[1] - u[1] * v[0]), u[0] * v[0] + u[1] * v[1]) * 180.0 / kPi;
}

inline double loopArea(const Trace& loop) {
    double twice = 0.0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const auto &a = loop[k], &b = loop[(k + 1) % loop.size()];
        twice += a[0] * b[1] - b[0] * a[1];
    }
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
            const OutlinePiece& in = loop[k == 0 ? loop.size() - 1 : k - 1];
            const auto u = tangentOf(in, true), v = tangentOf(loop[k], false);
            const double turn = std::atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1]);
            const double loopCorner = kPi - orientation * turn;  // inside the loop
            corners.push_back({loop[k].X1, loop[k].Y1, (l == 0 ? loopCorner : 2.0 * kPi - loopCorner) * 180.0 / kPi});
        }
    }
    return corners;
}

inline std::vector<ForcedPlace> forcedPlaces(const SlabBorder& slab, double tol) {
    std::vector<ForcedPlace> places;
    for (const ForcedPlace& c : slabCorners(slab))
        if (c.degrees < 30.0) places.push_back(c);
    std::vector<OutlinePiece> pieces = slab.outline;
    for (const auto& o : slab.openings) pieces.insert(pieces.end(), o.begin(), o.end());
    // Lines against pieces (straight ones, or an arc's tangent at the meeting
    // point) and against each other, where they touch or cross.
    for (std::size_t i = 0; i < slab.lines.size(); ++i) {
        const auto& [a, b] = slab.lines[i];
        const double len = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
        const std::array<double, 2> d{(b.X - static_cast<double>(a.X)) / len, (b.Y - static_cast<double>(a.Y)) / len};
        for (const auto& end : {a, b})
            for (const OutlinePiece& p : pieces) {
                const Trace t = SlabBorder::trace({p});
                Trace path = t;
                path.push_back({p.X2, p.Y2});
                for (std::size_t k = 0; k + 1 < path.size(); ++k)
                    if (segmentDistance(end.X, end.Y, path[k][0], path[k][1], path[k + 1][0], path[k + 1][1]) <= 4.0 * tol) {
                        const std::array<double, 2> s{path[k + 1][0] - path[k][0], path[k + 1][1] - path[k][1]};
                        const double sl = std::hypot(s[0], s[1]), angle = angleBetween(d, {s[0] / sl, s[1] / sl});
                        const double least = std::min(angle, 180.0 - angle);
                        if (least < 30.0) places.push_back({end.X, end.Y, least});
                        break;
                    }
            }
        for (std::size_t j = i + 1; j < slab.lines.size(); ++j) {
            const auto& [c, e] = slab.lines[j];
            const double ex = e.X - static_cast<double>(c.X), ey = e.Y - static_cast<double>(c.Y), el = std::hypot(ex, ey);
            const double denom = d[0] * ey - d[1] * ex;
            if (std::fabs(denom) < 1e-12) continue;
            const double t = ((c.X - static_cast<double>(a.X)) * ey - (c.Y - static_cast<double>(a.Y)) * ex) / denom;
            const double s = ((c.X - static_cast<double>(a.X)) * d[1] - (c.Y - static_cast<double>(a.Y)) * d[0]) / denom;
            if (t < -tol || t > len + tol || s < -tol * el || s > el * (1.0 + tol)) continue;
            const double angle = angleBetween(d, {ex / el, ey / el});
            const double least = std::min(angle, 180.0 - angle);
            if (least < 30.0) places.push_back({a.X + t * d[0], a.Y + t * d[1], least});
        }
    }
    return places;
}

// The smallest corner angle of an element, degrees.
inline double smallestAngle(const BasDelaunay& m, const NetElement& t) {
    double smallest = 180.0;
    for (int k = 1; k <= t.CornerCount; ++k) {
        const auto p = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        const auto q = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        const auto s = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k == 1 ? t.CornerCount : k - 1)]);
        const std::array<double, 2> u{static_cast<double>(m.MeshNodeX[q]) - m.MeshNodeX[p], static_cast<double>(m.MeshNodeY[q]) - m.MeshNodeY[p]};
        const std::array<double, 2> v{static_cast<double>(m.MeshNodeX[s]) - m.MeshNodeX[p], static_cast<double>(m.MeshNodeY[s]) - m.MeshNodeY[p]};
        smallest = std::min(smallest, angleBetween(u, v));
    }
    return smallest;
}

// The radius of the circle through a triangle's corners (0 for another
// element).
inline double circumradius(const BasDelaunay& m, const NetElement& t) {
    if (t.CornerCount != 3) return 0.0;
    const auto at = [&](int k) {
        const auto n = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        return std::array<double, 2>{m.MeshNodeX[n], m.MeshNodeY[n]};
    };
    const auto a = at(1), b = at(2), c = at(3);
    const double twice = std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    const double product = std::hypot(b[0] - a[0], b[1] - a[1]) * std::hypot(c[0] - b[0], c[1] - b[1]) * std::hypot(a[0] - c[0], a[1] - c[1]);
    return twice > 0.0 ? product / (2.0 * twice) : INFINITY;
}

// The smallest angle of the net, and the smallest of the elements none of
// whose corners lies within `radius` of a forced place and that are larger
// than the band's floor (a triangle whose circumradius is at most `floor`
// is left as the detail it stands at made it).
struct Angles {
    double all = 180.0, unforced = 180.0;
    std::int32_t unforcedUnder30 = 0;
    std::int32_t floorSized = 0;  // triangles under 30 degrees at the floor's size
};

inline Angles netAngles(const BasDelaunay& m, const std::vector<ForcedPlace>& forced, double radius, double floor) {
    Angles angles;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        const double angle = smallestAngle(m, t);
        angles.all = std::min(angles.all, angle);
        if (angle < 30.0 && t.CornerCount == 3 && circumradius(m, t) <= floor) {
            ++angles.floorSized;
            continue;
        }
        bool near = false;
        for (int k = 1; k <= t.CornerCount && !near; ++k) {
            const auto n = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
            for (const ForcedPlace& f : forced) near = near || std::hypot(m.MeshNodeX[n] - f.x, m.MeshNodeY[n] - f.y) <= radius;
        }
        if (near) continue;
        angles.unforced = std::min(angles.unforced, angle);
        if (angle < 30.0) ++angles.unforcedUnder30;
    }
    return angles;
}

// --- Areas of elements against the slab's loops -------------------------

// The area of a convex element (any turn) that lies inside a loop (any turn,
// not crossing itself): the loop clipped by the element's sides.
inline double areaInLoop(const Polygon& element, const Trace& loop, const std::array<double, 4>& loopBox) {
    if (element.maxX < loopBox[0] || element.minX > loopBox[2] || element.maxY < loopBox[1] || element.minY > loopBox[3]) return 0.0;
    Trace corners(element.p.begin(), element.p.end());
    if (loopArea(corners) < 0.0) std::reverse(corners.begin(), corners.end());
    Trace clipped = loop;
    for (std::size_t k = 0; k < corners.size() && !clipped.empty(); ++k) {
        const auto &a = corners[k], &b = corners[(k + 1) % corners.size()];
        const auto side = [&](const std::array<double, 2>& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); };
        Trace kept;
        for (std::size_t i = 0; i < clipped.size(); ++i) {
            const auto &p = clipped[i], &q = clipped[(i + 1) % clipped.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0.0) kept.push_back(p);
            if ((sp >= 0.0) != (sq >= 0.0)) {
                const double t = sp / (sp - sq);
                kept.push_back({p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])});
            }
        }
        clipped = std::move(kept);
    }
    return clipped.size() < 3 ? 0.0 : std::fabs(loopArea(clipped));
}

inline std::array<double, 4> boxOf(const Trace& loop) {
    std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
    for (const auto& p : loop) box = {std::min(box[0], p[0]), std::min(box[1], p[1]), std::max(box[2], p[0]), std::max(box[3], p[1])};
    return box;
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
            const double x = m.MeshNodeX[static_cast<std::size_t>(n)], y = m.MeshNodeY[static_cast<std::size_t>(n)];
            if (std::fabs(std::hypot(x - p.XC, y - p.YC) - r) > tol) continue;
            const double t = sweepTo(x, y);
            if (t <= sweep + tol / r) along.emplace_back(t, static_cast<std::int16_t>(n));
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
    const Trace outline = SlabBorder::trace(slab.outline);
    const std::array<double, 4> outlineBox = boxOf(outline);
    std::vector<Trace> openings;
    std::vector<std::array<double, 4>> openingBoxes;
    std::vector<OutlinePiece> pieces = slab.outline;
    double slabArea = std::fabs(loopArea(outline));
    for (const auto& o : slab.openings) {
        openings.push_back(SlabBorder::trace(o));
        openingBoxes.push_back(boxOf(openings.back()));
        slabArea -= std::fabs(loopArea(openings.back()));
        pieces.insert(pieces.end(), o.begin(), o.end());
    }
    const auto chords = arcChords(m, pieces, tol);
    std::vector<bool> covered(openings.size(), false);
    double inSlab = 0.0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        const Polygon element = polygonOf(m, t);
        double perimeter = 0.0;
        for (std::size_t k = 0; k < element.p.size(); ++k) {
            const auto &a = element.p[k], &b = element.p[(k + 1) % element.p.size()];
            perimeter += std::hypot(b[0] - a[0], b[1] - a[1]);
        }
        double area = areaInLoop(element, outline, outlineBox);
        for (std::size_t o = 0; o < openings.size(); ++o) {
            const double over = areaInLoop(element, openings[o], openingBoxes[o]);
            if (over <= 0.0) continue;
            area -= over;
            double segments = 0.0;  // its sides' segments off the opening's arcs
            for (int k = 1; k <= t.CornerCount; ++k) {
                const auto found = chords.find(sideNodes(t, k));
                if (found != chords.end() && inTraces({openings[o]}, found->second.x, found->second.y, 0.0)) segments += found->second.area;
            }
            if (over > segments + tol * perimeter) {
                covered[o] = true;
                cover.largestOverlap = std::max(cover.largestOverlap, over - segments);
            }
        }
        inSlab += area;
    }
    for (const bool c : covered) cover.coveredOpenings += c ? 1 : 0;
    // The segments between the outline's arcs and the border sides along them.
    const std::vector<Trace> loops = tracesOf(slab);
    double segments = 0.0;
    for (const auto& side : borderSides(m)) {
        const auto found = chords.find(side);
        if (found != chords.end() && inTraces(loops, found->second.x, found->second.y, 0.0)) segments += found->second.area;
    }
    cover.bareFraction = std::max(0.0, (slabArea - segments - inSlab) / slabArea);
    return cover;
}

// The single points that are no node of the net (within tol).
inline std::int32_t pointsNotNodes(const BasDelaunay& m, const std::vector<halvex::SinglePoint>& points, double tol) {
    std::int32_t missing = 0;
    for (const halvex::SinglePoint& p : points) {
        bool found = false;
        for (std::int32_t n = 1; n <= m.MeshNodeCount && !found; ++n)
            found = std::hypot(m.MeshNodeX[static_cast<std::size_t>(n)] - static_cast<double>(p.X), m.MeshNodeY[static_cast<std::size_t>(n)] - static_cast<double>(p.Y)) <= tol;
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

// The corners of a random outline about (10, 10), counter-clockwise:
// convex (on an ellipse), star-shaped, or orthogonal (columns over a base).
inline Corners randomCorners(std::mt19937& random, Shape shape, int fewest = 4) {
    const auto uniform = [&random](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    Corners corners;
    if (shape == Shape::Orthogonal) {
        std::vector<float> xs{uniform(2.0f, 3.0f)};
        const float base = uniform(2.0f, 3.0f);
        for (int i = pick(1, 4); i > 0; --i) xs.push_back(xs.back() + uniform(2.0f, 5.0f));
        corners.emplace_back(xs[0], base);
        corners.emplace_back(xs.back(), base);
        float last = -1.0f;
        for (std::size_t i = xs.size() - 1; i > 0; --i) {
            float h = base + uniform(3.0f, 12.0f);
            if (std::fabs(h - last) < 1.0f) h += 1.5f;  // no step narrower than the pieces beside it
            last = h;
            corners.emplace_back(xs[i], h);
            corners.emplace_back(xs[i - 1], h);
        }
        return corners;
    }
    const int n = pick(std::max(fewest, shape == Shape::Star ? 5 : 4), 11);
    const float a = uniform(5.0f, 9.0f), b = uniform(5.0f, 9.0f);
    for (int i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) + uniform(0.2f, 0.8f)) * 6.2831853f / static_cast<float>(n);
        const float r = shape == Shape::Star ? uniform(0.4f, 1.0f) : 1.0f;
        corners.emplace_back(10.0f + r * a * std::cos(angle), 10.0f + r * b * std::sin(angle));
    }
    return corners;
}

// The arc from a to b bulging to the right (outward of a counter-clockwise
// loop) when `outward`, else to the left, by `bulge` times half the chord.
inline OutlinePiece bulgingArc(const std::pair<float, float>& a, const std::pair<float, float>& b, float bulge, bool outward) {
    const double dx = static_cast<double>(b.first) - a.first, dy = static_cast<double>(b.second) - a.second;
    const double h = std::hypot(dx, dy) / 2.0, s = bulge * h;
    const double r = (h * h + s * s) / (2.0 * s);  // the sagitta s over the half chord h
    // The centre lies on the chord's normal, r - s from its middle, on the side away from the bulge.
    const double nx = -dy / (2.0 * h), ny = dx / (2.0 * h);  // the left normal
    const double side = outward ? 1.0 : -1.0;              // the centre to the left of an outward arc
    const double cx = (a.first + b.first) / 2.0 + side * nx * (r - s), cy = (a.second + b.second) / 2.0 + side * ny * (r - s);
    return arcPiece(a.first, a.second, b.first, b.second, static_cast<float>(cx), static_cast<float>(cy), outward);
}

// The corners rounded by arcs of radius up to `share` of what the shorter
// piece beside each allows.
inline std::vector<OutlinePiece> roundedLoop(std::mt19937& random, const Corners& c) {
    const std::size_t n = c.size();
    std::vector<std::array<double, 2>> from(n), to(n);  // the tangent points before and after each corner
    std::vector<std::array<double, 2>> centre(n);
    std::vector<bool> left(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto &p = c[(k + n - 1) % n], &q = c[k], &s = c[(k + 1) % n];
        const double ux = p.first - static_cast<double>(q.first), uy = p.second - static_cast<double>(q.second), ul = std::hypot(ux, uy);
        const double vx = s.first - static_cast<double>(q.first), vy = s.second - static_cast<double>(q.second), vl = std::hypot(vx, vy);
        const double corner = std::acos(std::clamp((ux * vx + uy * vy) / (ul * vl), -1.0, 1.0));
        const double reach = std::uniform_real_distribution<double>(0.1, 0.45)(random) * std::min(ul, vl);
        const double r = reach * std::tan(corner / 2.0);
        from[k] = {q.first + ux / ul * reach, q.second + uy / ul * reach};
        to[k] = {q.first + vx / vl * reach, q.second + vy / vl * reach};
        const double bx = ux / ul + vx / vl, by = uy / ul + vy / vl, bl = std::hypot(bx, by);
        const double d = r / std::sin(corner / 2.0);
        centre[k] = {q.first + bx / bl * d, q.second + by / bl * d};
        left[k] = (-ux) * vy - (-uy) * vx > 0.0;  // a left turn: the arc runs counter-clockwise
    }
    std::vector<OutlinePiece> loop;
    const auto f = [](double v) { return static_cast<float>(v); };
    for (std::size_t k = 0; k < n; ++k) {
        loop.push_back(arcPiece(f(from[k][0]), f(from[k][1]), f(to[k][0]), f(to[k][1]), f(centre[k][0]), f(centre[k][1]), left[k]));
        const std::size_t j = (k + 1) % n;
        loop.push_back(straightPiece(f(to[k][0]), f(to[k][1]), f(from[j][0]), f(from[j][1])));
    }
    return loop;
}

// A circle of `count` counter-clockwise arcs.
inline std::vector<OutlinePiece> arcCircle(float cx, float cy, float r, int count, float turn = 0.0f) {
    std::vector<OutlinePiece> loop;
    const auto at = [&](int k) {
        const double a = turn + 2.0 * kPi * k / count;
        return std::pair<float, float>{static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))};
    };
    for (int k = 0; k < count; ++k) {
        const auto a = at(k), b = at(k + 1 == count ? 0 : k + 1);
        loop.push_back(arcPiece(a.first, a.second, b.first, b.second, cx, cy, true));
    }
    return loop;
}

// A random slab of the shape, on a project grid of `cells` steps across its
// extent (lines at a random offset), with up to two openings (rectangles,
// triangles or circles, from a tenth of a grid cell to a cell and a half, a
// clearance of a twentieth of a step from everything else), up to two
// internal lines (one end on a straight outline piece at times) and up to
// two single points. `border` is what the net is judged against.
inline gridtest::GridSlab randomShapedSlab(std::mt19937& random, Shape shape, int cells, std::int16_t meshType, SlabBorder& border) {
    const auto uniform = [&random](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    gridtest::GridSlab slab;
    slab.meshType = meshType;
    switch (shape) {
        case Shape::Convex:
        case Shape::Star:
        case Shape::Orthogonal: slab.outline = gridtest::Polygon(randomCorners(random, shape)); break;
        case Shape::OutwardArcs:
        case Shape::InwardArcs: {
            const Corners c = randomCorners(random, Shape::Convex, shape == Shape::InwardArcs ? 5 : 3);
            for (std::size_t k = 0; k < c.size(); ++k) {
                const bool arc = pick(0, 3) > 0;
                const auto &a = c[k], &b = c[(k + 1) % c.size()];
                slab.outline.push_back(arc ? bulgingArc(a, b, uniform(0.05f, shape == Shape::InwardArcs ? 0.2f : 0.9f), shape == Shape::OutwardArcs)
                                           : straightPiece(a.first, a.second, b.first, b.second));
            }
            break;
        }
        case Shape::RoundedCorners:
            slab.outline = roundedLoop(random, randomCorners(random, pick(0, 1) == 0 ? Shape::Orthogonal : Shape::Convex));
            break;
        default:
            if (pick(0, 1) == 0) {
                slab.outline = arcCircle(10.0f, 10.0f, uniform(4.0f, 9.0f), pick(2, 8), uniform(0.0f, 1.0f));
            } else {  // a regular polygon of sides bulging inwards
                const int n = pick(6, 12);
                const float r = uniform(4.0f, 9.0f), bulge = uniform(0.1f, 0.4f);
                const std::vector<OutlinePiece> ring = arcCircle(10.0f, 10.0f, r, n);
                for (const OutlinePiece& p : ring) slab.outline.push_back(bulgingArc({p.X1, p.Y1}, {p.X2, p.Y2}, bulge, false));
            }
            break;
    }
    border = SlabBorder{slab.outline, {}, {}};
    for (const ForcedPlace& c : slabCorners(border))  // arcs bulging inwards that meet at a cusp or cross
        if (c.degrees < 10.0) return randomShapedSlab(random, shape, cells, meshType, border);
    std::array<double, 4> box = boxOf(SlabBorder::trace(slab.outline));
    const double extent = std::max(box[2] - box[0], box[3] - box[1]);
    const float step = static_cast<float>(extent / cells);
    const float x0 = static_cast<float>(box[0]) - uniform(0.0f, 0.9f) * step, y0 = static_cast<float>(box[1]) - uniform(0.0f, 0.9f) * step;
    slab.gridX = gridtest::Lines(x0, x0 + step * std::ceil((static_cast<float>(box[2]) - x0) / step + 0.01f), step);
    slab.gridY = gridtest::Lines(y0, y0 + step * std::ceil((static_cast<float>(box[3]) - y0) / step + 0.01f), step);

    const double clearance = step / 20.0;
    // Whether the point keeps the clearance from every loop and line (and lies in the slab).
    const auto clear = [&](double px, double py, double from) {
        const std::vector<Trace> loops = tracesOf(border);
        if (!inTraces(loops, px, py, 0.0)) return false;
        for (const Trace& loop : loops)
            for (std::size_t k = 0; k < loop.size(); ++k)
                if (segmentDistance(px, py, loop[k][0], loop[k][1], loop[(k + 1) % loop.size()][0], loop[(k + 1) % loop.size()][1]) < from) return false;
        for (const auto& [a, b] : border.lines)
            if (segmentDistance(px, py, a.X, a.Y, b.X, b.Y) < from) return false;
        for (const halvex::SinglePoint& p : slab.points)
            if (std::hypot(px - p.X, py - p.Y) < from) return false;
        return true;
    };
    const auto inside = [&]() {
        for (;;) {
            const double px = uniform(static_cast<float>(box[0]), static_cast<float>(box[2])), py = uniform(static_cast<float>(box[1]), static_cast<float>(box[3]));
            if (inTraces(tracesOf(border), px, py, 0.0)) return std::array<double, 2>{px, py};
        }
    };
    for (int o = pick(0, 2), attempt = 0; o > 0 && attempt < 40; ++attempt) {
        const auto c = inside();
        const float w = uniform(0.1f, 1.5f) * step / 2.0f, h = uniform(0.1f, 1.5f) * step / 2.0f;
        const auto cx = static_cast<float>(c[0]), cy = static_cast<float>(c[1]);
        std::vector<OutlinePiece> opening;
        switch (pick(0, 2)) {
            case 0: opening = gridtest::Polygon({{cx - w, cy - h}, {cx + w, cy - h}, {cx + w, cy + h}, {cx - w, cy + h}}); break;
            case 1: opening = gridtest::Polygon({{cx - w, cy - h}, {cx + w, cy + uniform(-1.0f, 1.0f) * h}, {cx + uniform(-1.0f, 1.0f) * w, cy + h}}); break;
            default: opening = arcCircle(cx, cy, std::min(w, h), pick(2, 4)); break;
        }
        bool fits = true;
        for (const auto& p : SlabBorder::trace(opening)) fits = fits && clear(p[0], p[1], clearance);
        for (const auto& other : border.openings)  // no opening inside another
            for (const auto& q : SlabBorder::trace(other)) fits = fits && !inTraces({SlabBorder::trace(opening)}, q[0], q[1], clearance);
        for (const Trace& b : tracesOf(border)) {  // nor across another or the outline
            const Trace a = SlabBorder::trace(opening);
            for (std::size_t i = 0; i < a.size() && fits; ++i)
                for (std::size_t j = 0; j < b.size() && fits; ++j) {
                    const auto &p = a[i], &q = a[(i + 1) % a.size()], &u = b[j], &v = b[(j + 1) % b.size()];
                    const auto side = [](const std::array<double, 2>& o, const std::array<double, 2>& d, const std::array<double, 2>& r) {
                        return (d[0] - o[0]) * (r[1] - o[1]) - (d[1] - o[1]) * (r[0] - o[0]);
                    };
                    fits = (side(p, q, u) > 0.0) == (side(p, q, v) > 0.0) || (side(u, v, p) > 0.0) == (side(u, v, q) > 0.0);
                }
        }
        if (!fits) continue;
        slab.openings.push_back(opening);
        border.openings = slab.openings;
        --o;
    }
    for (int l = pick(0, 2), attempt = 0; l > 0 && attempt < 60; ++attempt) {
        const auto a = inside();
        auto b = inside();
        const OutlinePiece& p = slab.outline[static_cast<std::size_t>(pick(0, static_cast<int>(slab.outline.size()) - 1))];
        const bool onOutline = !p.IsArc && pick(0, 2) == 0;
        if (onOutline) {
            const float t = uniform(0.2f, 0.8f);
            b = {p.X1 + t * (p.X2 - p.X1), p.Y1 + t * (static_cast<double>(p.Y2) - p.Y1)};
        }
        const halvex::SinglePoint pa{static_cast<float>(a[0]), static_cast<float>(a[1])}, pb{static_cast<float>(b[0]), static_cast<float>(b[1])};
        if (std::hypot(b[0] - a[0], b[1] - a[1]) < step / 2.0 || !clear(a[0], a[1], clearance) || (!onOutline && !clear(b[0], b[1], clearance))) continue;
        // The line stays in the slab: its points, a clearance off the openings.
        bool stays = true;
        for (int k = 1; k < 64 && stays; ++k) {
            const double t = k / 64.0, px = a[0] + t * (b[0] - a[0]), py = a[1] + t * (b[1] - a[1]);
            stays = inTraces(tracesOf(border), px, py, 0.0);
            for (const auto& opening : border.openings) {
                const Trace t = SlabBorder::trace(opening);
                for (std::size_t j = 0; j < t.size(); ++j) {  // its points a clearance off the line, its sides not across it
                    const auto &q = t[j], &r = t[(j + 1) % t.size()];
                    const auto side = [&](const std::array<double, 2>& p) { return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]); };
                    const auto across = [&](const std::array<double, 2>& p) { return (r[0] - q[0]) * (p[1] - q[1]) - (r[1] - q[1]) * (p[0] - q[0]); };
                    stays = stays && segmentDistance(q[0], q[1], a[0], a[1], b[0], b[1]) >= clearance &&
                            ((side(q) > 0.0) == (side(r) > 0.0) || (across(a) > 0.0) == (across(b) > 0.0));
                }
            }
        }
        for (const auto& [c, d] : border.lines)  // no line passing close by another's end
            for (const auto& end : {c, d}) stays = stays && segmentDistance(end.X, end.Y, a[0], a[1], b[0], b[1]) >= clearance;
        if (!stays) continue;
        slab.lines.emplace_back(pa, pb);
        border.lines = slab.lines;
        --l;
    }
    for (int k = pick(0, 2), attempt = 0; k > 0 && attempt < 40; ++attempt) {
        const auto p = inside();
        if (!clear(p[0], p[1], clearance)) continue;
        slab.points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
        --k;
    }
    return slab;
}

}  // namespace orvelo::gridcheck
