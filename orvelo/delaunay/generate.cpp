#include "orvelo/delaunay/generate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "orvelo/delaunay/angles.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/classify.h"
#include "orvelo/delaunay/delete_nodes.h"
#include "orvelo/delaunay/division_plan.h"
#include "orvelo/delaunay/edge_recovery.h"
#include "orvelo/delaunay/kept_room.h"
#include "orvelo/delaunay/kernel.h"
#include "orvelo/delaunay/links.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/predicates.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/refine.h"
#include "orvelo/delaunay/target_size.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "outside/drovik/region_test.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

constexpr std::int32_t kOpDeleteNodesQuiet = 3;

// Frees the slab region on every way out of the generation.
class SlabRegionGuard {
public:
    explicit SlabRegionGuard(BasDelaunay& m) : m_(m) {}
    ~SlabRegionGuard() { release(); }
    SlabRegionGuard(const SlabRegionGuard&) = delete;
    SlabRegionGuard& operator=(const SlabRegionGuard&) = delete;
    void release() {
        if (m_.SlabRegion != 0) drovik::DeleteObject(m_.SlabRegion);
        m_.SlabRegion = 0;
        m_.SlabRegionCorners.clear();
    }

private:
    BasDelaunay& m_;
};

std::string textOf(std::int32_t number, std::vector<rt::Variant> pairs = {}) {
    return LanguageTexts().GetText(rt::Variant(number), pairs);
}

// textNumber tells what the slab description lists (190254 outline pieces,
// 190255 openings, 190256 opening pieces, 190257 lines, 190258 single
// points).
void checkListed(std::size_t count, std::size_t size, std::int32_t textNumber) {
    if (count + 1 > size) rt::raise(9, textOf(quillon::TextNo(textNumber)));
}

// The consecutive pairs of a chain as rows (a pair of one node twice is no
// side and is left out); with close, a chain that does not end at its first
// node is closed by a row back to it.
void appendChainRows(EdgeList& rows, std::int16_t& count, const std::vector<std::int16_t>& chain, bool close) {
    auto append = [&](std::int16_t a, std::int16_t b) {
        if (count >= kMaxNetCount) rt::raise(6, textOf(quillon::TextNo(190253)));
        ++count;
        rows.resize(static_cast<std::size_t>(count) + 1);
        rows[static_cast<std::size_t>(count)] = {a, b};
    };
    for (std::size_t j = 0; j + 1 < chain.size(); ++j)
        if (chain[j] != chain[j + 1]) append(chain[j], chain[j + 1]);
    if (close && chain.size() >= 2 && chain.back() != chain.front()) append(chain.back(), chain.front());
}

// Whether the chain's nodes enclose an area: at least three of them not on
// one line.
bool enclosesArea(const BasDelaunay& m, const std::vector<std::int16_t>& chain) {
    if (chain.empty()) return false;
    const std::int16_t first = chain.front();
    std::int16_t second = 0;
    for (std::int16_t n : chain) {
        if (n == first) continue;
        if (second == 0) {
            second = n;
            continue;
        }
        if (OrientNodes(m, first, second, n) != 0.0) return true;
    }
    return false;
}

// A straight piece whose ends coincide within the tolerance: it adds no
// side and is merged into its neighbours, wherever it stands in its loop.
bool isShortPiece(const OutlinePiece& piece, double tol) {
    const bool arc = piece.IsArc && std::hypot(static_cast<double>(piece.X1) - piece.XC,
                                               static_cast<double>(piece.Y1) - piece.YC) < 10000.0;
    return !arc && CloserThan(piece.X1, piece.X2, tol) && CloserThan(piece.Y1, piece.Y2, tol);
}

// Refuses a loop whose nodes meet again away from its closing (two of its
// points coincide within the tolerance, so the loop pinches): a thin spike
// would lose its tip, a narrow gap would close, without either being told.
// opening: 0 for the slab outline, else the opening's number.
void checkLoopKeepsApart(const BasDelaunay& m, const std::vector<std::int16_t>& chain, std::size_t opening) {
    std::vector<std::int16_t> nodes;
    for (std::int16_t n : chain)
        if (nodes.empty() || nodes.back() != n) nodes.push_back(n);
    if (nodes.size() > 1 && nodes.front() == nodes.back()) nodes.pop_back();
    std::vector<std::int16_t> sorted = nodes;
    std::sort(sorted.begin(), sorted.end());
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    if (twice == sorted.end()) return;
    const std::size_t n = static_cast<std::size_t>(*twice);
    const rt::Variant place(MessagePlace(m.MeshNodeX[n], m.MeshNodeY[n]));
    if (opening == 0) RaiseText(5, quillon::TextNo(190249), {place});
    RaiseText(5, quillon::TextNo(190250), {rt::Variant(static_cast<std::int32_t>(opening)), place});
}

struct Point2 {
    double x, y;
};

std::vector<Point2> chainPoints(const BasDelaunay& m, const std::vector<std::int16_t>& chain) {
    std::vector<Point2> points;
    for (std::int16_t n : chain) {
        const Point2 p{m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)]};
        if (points.empty() || points.back().x != p.x || points.back().y != p.y) points.push_back(p);
    }
    if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y) points.pop_back();
    return points;
}

double polygonArea(const std::vector<Point2>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2.0;
}

bool polygonHolds(const std::vector<Point2>& polygon, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if ((polygon[i].y > y) != (polygon[j].y > y) &&
            x < polygon[j].x + (y - polygon[j].y) * (polygon[i].x - polygon[j].x) / (polygon[i].y - polygon[j].y))
            in = !in;
    return in;
}

double segmentPointDistance(const Point2& a, const Point2& b, const Point2& p) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Whether two closed polylines come within tol of each other (touch or
// cross); boxes of the sides keep the pairs looked at few. Only the sides of
// each that reach the other's box (widened by tol) can meet a side of the
// other, so the pairs are made of those alone.
bool polygonsMeet(const std::vector<Point2>& p, const std::vector<Point2>& q, double tol) {
    auto box = [](const std::vector<Point2>& polygon) {
        std::array<double, 4> b{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const Point2& v : polygon) b = {std::min(b[0], v.x), std::min(b[1], v.y), std::max(b[2], v.x), std::max(b[3], v.y)};
        return b;
    };
    const auto pb = box(p), qb = box(q);
    if (pb[2] + tol < qb[0] || qb[2] + tol < pb[0] || pb[3] + tol < qb[1] || qb[3] + tol < pb[1]) return false;
    // A side of p is passed below for every side of q when its box, widened
    // by tol, misses q's box; a side of q likewise when it misses p's box
    // widened by tol (the rounding of "+ tol" and "- tol" keeps the order).
    // A NaN coordinate, which the boxes leave out, keeps every side.
    auto hasNaN = [](const std::vector<Point2>& polygon) {
        return std::any_of(polygon.begin(), polygon.end(), [](const Point2& v) { return v.x != v.x || v.y != v.y; });
    };
    const bool all = hasNaN(p) || hasNaN(q);
    std::vector<std::size_t> pSides, qSides;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point2& a = p[i];
        const Point2& b = p[(i + 1) % p.size()];
        if (all || !(qb[2] < std::min(a.x, b.x) - tol || qb[0] > std::max(a.x, b.x) + tol ||
                     qb[3] < std::min(a.y, b.y) - tol || qb[1] > std::max(a.y, b.y) + tol))
            pSides.push_back(i);
    }
    if (pSides.empty()) return false;
    for (std::size_t j = 0; j < q.size(); ++j) {
        const Point2& c = q[j];
        const Point2& d = q[(j + 1) % q.size()];
        if (all || !(std::max(c.x, d.x) < pb[0] - tol || std::min(c.x, d.x) > pb[2] + tol ||
                     std::max(c.y, d.y) < pb[1] - tol || std::min(c.y, d.y) > pb[3] + tol))
            qSides.push_back(j);
    }
    auto orient = [](const Point2& a, const Point2& b, const Point2& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    for (std::size_t i : pSides) {
        const Point2& a = p[i];
        const Point2& b = p[(i + 1) % p.size()];
        const double xLow = std::min(a.x, b.x) - tol, xHigh = std::max(a.x, b.x) + tol;
        const double yLow = std::min(a.y, b.y) - tol, yHigh = std::max(a.y, b.y) + tol;
        for (std::size_t j : qSides) {
            const Point2& c = q[j];
            const Point2& d = q[(j + 1) % q.size()];
            if (std::max(c.x, d.x) < xLow || std::min(c.x, d.x) > xHigh || std::max(c.y, d.y) < yLow ||
                std::min(c.y, d.y) > yHigh)
                continue;
            const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
            if (((o1 > 0) != (o2 > 0)) && ((o3 > 0) != (o4 > 0))) return true;
            if (segmentPointDistance(a, b, c) < tol || segmentPointDistance(a, b, d) < tol ||
                segmentPointDistance(c, d, a) < tol || segmentPointDistance(c, d, b) < tol)
                return true;
        }
    }
    return false;
}

// Refuses, before any triangle is made, an opening that comes within the
// coincidence tolerance of the outline or of another opening (touching or
// crossing it): no net could keep it apart.
void checkOpenings(const std::vector<std::vector<Point2>>& outline, const std::vector<std::vector<Point2>>& openings,
                   const std::vector<std::size_t>& numbers, double tol) {
    for (std::size_t s = 0; s < openings.size(); ++s) {
        for (const auto& loop : outline)
            if (polygonsMeet(openings[s], loop, tol))
                rt::raise(5, textOf(quillon::TextNo(190243), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(numbers[s]))}));
        for (std::size_t t = s + 1; t < openings.size(); ++t)
            if (polygonsMeet(openings[s], openings[t], tol))
                rt::raise(5, textOf(quillon::TextNo(190244), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(numbers[s])),
                                                               rt::Variant("|2"), rt::Variant(static_cast<std::int32_t>(numbers[t]))}));
    }
}

// The stretch of segment (ax, ay)-(bx, by) that lies within tol of the
// side (cx, cy)-(dx, dy), measured across the side and along it (the band
// of the side widened by tol, its ends by tol too): its length, 0 when none.
double stretchAlong(double ax, double ay, double bx, double by, const Point2& c, const Point2& d, double tol) {
    const double ux = d.x - c.x, uy = d.y - c.y;
    const double length = std::hypot(ux, uy);
    if (!(length > 0.0)) return 0.0;
    const double ex = ux / length, ey = uy / length;
    // Along the side (from c) and across it, at both ends of the segment.
    const double s0 = (ax - c.x) * ex + (ay - c.y) * ey, s1 = (bx - c.x) * ex + (by - c.y) * ey;
    const double n0 = (ay - c.y) * ex - (ax - c.x) * ey, n1 = (by - c.y) * ex - (bx - c.x) * ey;
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p0, double p1, double low, double high) {
        const double dp = p1 - p0;
        if (dp == 0.0) {
            if (p0 < low || p0 > high) t1 = -1.0;
            return;
        }
        double a = (low - p0) / dp, b = (high - p0) / dp;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    };
    clip(s0, s1, -tol, length + tol);
    clip(n0, n1, -tol, tol);
    if (!(t1 > t0)) return 0.0;
    return (t1 - t0) * std::hypot(bx - ax, by - ay);
}

// Refuses an internal line that runs within the coincidence tolerance of a
// side of the outline, of an opening or of another line over more than a
// crossing or an end on it takes: its nodes would merge with the side's, or
// a strip of slivers a few millimetres wide would follow it.
void checkLinesKeepApart(const BasDelaunay& m, const std::vector<std::vector<Point2>>& outline,
                         const std::vector<std::vector<Point2>>& openings, const std::vector<std::size_t>& openingNumbers,
                         double tol, bool otherLines = true) {
    // (A crossing at an angle under about 6 degrees is taken for running
    // along: its stretch within the tolerance is 20 tolerances long.)
    const double along = 20.0 * tol;
    // what: 0 the slab outline, else the number of the opening (190241)
    // or of the other line (190242) it runs along.
    auto refuse = [&](std::size_t k, std::int32_t textNumber, std::size_t what, double x, double y) {
        const rt::Variant line(static_cast<std::int32_t>(k)), place(MessagePlace(x, y));
        if (textNumber == 190240) RaiseText(5, quillon::TextNo(190240), {line, place});
        RaiseText(5, quillon::TextNo(textNumber), {line, rt::Variant(static_cast<std::int32_t>(what)), place});
    };
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshLineCount); ++k) {
        const double ax = m.MeshLineStart[k].X, ay = m.MeshLineStart[k].Y;
        const double bx = m.MeshLineEnd[k].X, by = m.MeshLineEnd[k].Y;
        auto loops = [&](const std::vector<std::vector<Point2>>& list, std::int32_t textNumber, auto&& number) {
            for (std::size_t i = 0; i < list.size(); ++i)
                for (std::size_t j = 0; j < list[i].size(); ++j) {
                    const Point2& c = list[i][j];
                    const Point2& d = list[i][(j + 1) % list[i].size()];
                    if (stretchAlong(ax, ay, bx, by, c, d, tol) > along) refuse(k, textNumber, number(i), (c.x + d.x) / 2.0, (c.y + d.y) / 2.0);
                }
        };
        loops(outline, 190240, [](std::size_t) { return std::size_t{0}; });
        loops(openings, 190241, [&](std::size_t i) { return openingNumbers[i]; });
        for (std::size_t j = k + 1; otherLines && j <= static_cast<std::size_t>(m.MeshLineCount); ++j) {
            const Point2 c{m.MeshLineStart[j].X, m.MeshLineStart[j].Y}, d{m.MeshLineEnd[j].X, m.MeshLineEnd[j].Y};
            if (stretchAlong(ax, ay, bx, by, c, d, tol) > along)
                refuse(k, 190242, j, (ax + bx) / 2.0, (ay + by) / 2.0);
        }
    }
}

// AppendPiecePoints as points of the checks here.
void appendPiecePoints(const OutlinePiece& piece, std::vector<Point2>& points) {
    std::vector<std::pair<double, double>> pairs;
    AppendPiecePoints(piece, pairs);
    for (const auto& [x, y] : pairs) points.push_back({x, y});
}

// Where two sides of a loop that do not follow each other cross or come
// within tol of each other; false when none do.
bool loopMeetsItself(const std::vector<Point2>& loop, double tol, Point2& where) {
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const std::vector<Point2> p{loop[i], loop[(i + 1) % n]}, q{loop[j], loop[(j + 1) % n]};
            if (polygonsMeet(p, q, tol)) return where = loop[j], true;
        }
    return false;
}

// The outline (opening 0) or opening s of the file as closed loops of
// points; error 5 for a loop that does not come back to its start, one
// whose piece does not start where the piece before it ends (a gap at a
// corner), or one that meets itself.
std::vector<std::vector<Point2>> checkedLoops(const std::vector<OutlinePiece>& pieces, std::size_t count, std::size_t s,
                                              double tol, const std::string& file) {
    const rt::Variant fileName(file), opening(static_cast<std::int32_t>(s));
    std::vector<std::vector<Point2>> loops(1);
    std::size_t first = 0;
    const OutlinePiece* before = nullptr;  // the piece before, within the loop begun
    for (std::size_t k = 1; k <= count && k < pieces.size(); ++k) {
        const OutlinePiece& piece = pieces[k];
        if (before != nullptr && !(CloserThan(piece.X1, before->X2, tol) && CloserThan(piece.Y1, before->Y2, tol))) {
            // (To the digits of a Single: the two places differ by little.)
            const rt::Variant ends(MessagePlace(before->X2, before->Y2, 7)), starts(MessagePlace(piece.X1, piece.Y1, 7));
            if (s == 0) RaiseText(5, quillon::TextNo(190282), {fileName, ends, starts});
            RaiseText(5, quillon::TextNo(190283), {fileName, opening, ends, starts});
        }
        // A short piece before a loop's first piece belongs to no loop.
        if (isShortPiece(piece, tol) && loops.back().empty()) continue;
        before = &piece;
        if (isShortPiece(piece, tol)) continue;
        if (loops.back().empty()) first = k;
        appendPiecePoints(piece, loops.back());
        if (CloserThan(piece.X2, pieces[first].X1, tol) && CloserThan(piece.Y2, pieces[first].Y1, tol)) {
            loops.emplace_back();
            before = nullptr;
        } else if (k == count) {
            const rt::Variant ends(MessagePlace(piece.X2, piece.Y2, 7));
            if (s == 0) RaiseText(5, quillon::TextNo(190280), {fileName, ends});
            RaiseText(5, quillon::TextNo(190281), {fileName, opening, ends});
        }
    }
    loops.pop_back();
    for (const auto& loop : loops) {
        Point2 where{};
        if (!loopMeetsItself(loop, tol, where)) continue;
        const rt::Variant place(MessagePlace(where.x, where.y));
        if (s == 0) RaiseText(5, quillon::TextNo(190153), {place});
        RaiseText(5, quillon::TextNo(190154), {rt::Variant(static_cast<std::int32_t>(s)), place});
    }
    return loops;
}

// The point by which a loop is told inside another: the middle of its
// first side, which lies on no other loop even where loops touch at a
// corner (parts of slab meeting at a node, as a recalculated border has
// them); a corner may be that very node.
Point2 probeOf(const std::vector<Point2>& loop) {
    if (loop.size() < 2) return loop.front();
    return {(loop[0].x + loop[1].x) / 2.0, (loop[0].y + loop[1].y) / 2.0};
}

// The area the net must cover: the outline loops' less the openings.
double slabArea(const std::vector<std::vector<Point2>>& outline, const std::vector<std::vector<Point2>>& openings) {
    // The even-odd rule over all loops, openings included: a loop adds its
    // area when an even number of other loops hold it and takes it away
    // otherwise.
    std::vector<const std::vector<Point2>*> loops;
    for (const auto& loop : outline) loops.push_back(&loop);
    for (const auto& opening : openings) loops.push_back(&opening);
    double area = 0.0;
    for (const auto* loop : loops) {
        int within = 0;
        for (const auto* other : loops)
            if (other != loop && polygonHolds(*other, probeOf(*loop).x, probeOf(*loop).y)) ++within;
        area += (within % 2 == 0 ? 1.0 : -1.0) * std::fabs(polygonArea(*loop));
    }
    return area;
}

// For every border piece, the outline's (1..count) and then each
// opening's, on which side of its course the slab lies: +1 left, -1 right,
// 0 for a short piece or one of a loop that does not close. The loops are
// cut as the division cuts them; the slab lies inside a loop that an even
// number of other loops hold (the even-odd rule), outside the others.
std::vector<int> slabSides(const BasDelaunay& m, double tol) {
    struct Loop {
        std::vector<std::size_t> pieces;  // indices into the result
        std::vector<Point2> polygon;
    };
    std::vector<Loop> loops;
    std::vector<int> sides;
    auto cut = [&](const std::vector<OutlinePiece>& list, std::size_t count) {
        Loop loop;
        std::size_t first = 0;
        for (std::size_t k = 1; k <= count && k < list.size(); ++k) {
            const OutlinePiece& piece = list[k];
            sides.push_back(0);
            if (isShortPiece(piece, tol)) continue;
            if (loop.pieces.empty()) first = k;
            loop.pieces.push_back(sides.size() - 1);
            appendPiecePoints(piece, loop.polygon);
            if (CloserThan(piece.X2, list[first].X1, tol) && CloserThan(piece.Y2, list[first].Y1, tol)) {
                loops.push_back(std::move(loop));
                loop = Loop{};
            }
        }
    };
    cut(m.MeshOutline, static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOutlineCount, 0)));
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)) &&
                            s < m.MeshOpenings.size() && s < m.MeshOpeningPieceCount.size();
         ++s)
        cut(m.MeshOpenings[s], static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)));
    for (const Loop& loop : loops) {
        if (loop.polygon.size() < 3) continue;
        const double area = polygonArea(loop.polygon);
        if (!(area != 0.0)) continue;
        std::size_t holding = 0;
        for (const Loop& other : loops)
            if (&other != &loop && other.polygon.size() >= 3 && polygonHolds(other.polygon, probeOf(loop.polygon).x, probeOf(loop.polygon).y))
                ++holding;
        const int side = ((area > 0.0) == (holding % 2 == 0)) ? 1 : -1;
        for (std::size_t i : loop.pieces) sides[i] = side;
    }
    return sides;
}

double netArea(const BasDelaunay& m) {
    double area = 0.0;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        const NetElement& t = m.MeshElementList[e];
        if (t.CornerCount < 1) continue;
        const auto x = [&](int k) { return static_cast<double>(m.MeshNodeX[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])]); };
        const auto y = [&](int k) { return static_cast<double>(m.MeshNodeY[static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)])]); };
        area += std::fabs((x(2) - x(1)) * (y(3) - y(1)) - (y(2) - y(1)) * (x(3) - x(1))) / 2.0;
    }
    return area;
}

}  // namespace

void CheckSlabDescription(const std::string& file) {
    const BasDelaunay& m = basDelaunay();
    SetScaleFromSlabDescription();
    const double tol = CoincidenceTolerance();
    const auto outline = checkedLoops(m.MeshOutline, static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOutlineCount, 0)), 0, tol, file);
    std::vector<std::vector<Point2>> openings;
    std::vector<std::size_t> numbers;
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)) &&
                            s < m.MeshOpenings.size() && s < m.MeshOpeningPieceCount.size();
         ++s) {
        for (auto& loop : checkedLoops(m.MeshOpenings[s], static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)), s, tol, file)) {
            // Inside the slab: within an odd number of the outline's loops.
            const auto holding = std::count_if(outline.begin(), outline.end(),
                                               [&](const auto& o) { return polygonHolds(o, loop.front().x, loop.front().y); });
            if (holding % 2 == 0)
                rt::raise(5, textOf(quillon::TextNo(190155), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(s))}));
            openings.push_back(std::move(loop));
            numbers.push_back(s);
        }
    }
    checkOpenings(outline, openings, numbers, tol);
}

void CheckLinesKeepApartFromBorder() {
    const BasDelaunay& m = basDelaunay();
    // Every side of every piece on its own (an arc by its divided points),
    // as a closed loop of two points: the loop's closing side is the side
    // itself, so no chord of an arc is taken for the border.
    const auto sidesOf = [](const std::vector<OutlinePiece>& pieces, std::size_t count, std::size_t number,
                            std::vector<std::vector<Point2>>& sides, std::vector<std::size_t>& numbers) {
        for (std::size_t k = 1; k <= count && k < pieces.size(); ++k) {
            std::vector<Point2> points;
            appendPiecePoints(pieces[k], points);
            points.push_back({pieces[k].X2, pieces[k].Y2});
            for (std::size_t i = 0; i + 1 < points.size(); ++i) sides.push_back({points[i], points[i + 1]}), numbers.push_back(number);
        }
    };
    std::vector<std::vector<Point2>> outline, openings;
    std::vector<std::size_t> none, numbers;
    sidesOf(m.MeshOutline, static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOutlineCount, 0)), 0, outline, none);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)) &&
                            s < m.MeshOpenings.size() && s < m.MeshOpeningPieceCount.size();
         ++s)
        sidesOf(m.MeshOpenings[s], static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)), s, openings, numbers);
    checkLinesKeepApart(m, outline, openings, numbers, CoincidenceTolerance(), false);
}

namespace {

// The counts of the slab description within its lists (error 9 otherwise).
void checkSlabListsHold(const BasDelaunay& m) {
    checkListed(static_cast<std::size_t>(m.MeshOutlineCount), m.MeshOutline.size(), 190254);
    checkListed(static_cast<std::size_t>(m.MeshOpeningCount), std::min(m.MeshOpeningPieceCount.size(), m.MeshOpenings.size()), 190255);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s)
        checkListed(static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)), m.MeshOpenings[s].size(), 190256);
    checkListed(static_cast<std::size_t>(m.MeshLineCount), std::min(m.MeshLineStart.size(), m.MeshLineEnd.size()), 190257);
    checkListed(static_cast<std::size_t>(m.MeshPointCount), m.MeshPoints.size(), 190258);
}

std::size_t openingPieceCount(const BasDelaunay& m, std::size_t s) {
    return static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0));
}

// What the division of the pieces works from.
// The straight border pieces and the lines (for the places where they meet)
// and the single points that divide a piece (on it or beside it). Made in
// place: `lines` points into `lineSegments`.
struct DivisionInput {
    std::vector<Segment> borderSegments;
    std::vector<Segment> lineSegments;
    std::vector<const Segment*> lines;
    std::vector<SidePoint> sidePoints;

    explicit DivisionInput(const BasDelaunay& m) {
        for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshOutlineCount); ++k)
            if (IsStraightPiece(m.MeshOutline[k])) borderSegments.push_back(SegmentOf(m.MeshOutline[k]));
        for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s)
            for (std::size_t k = 1; k <= openingPieceCount(m, s); ++k)
                if (IsStraightPiece(m.MeshOpenings[s][k])) borderSegments.push_back(SegmentOf(m.MeshOpenings[s][k]));
        for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshLineCount); ++k)
            lineSegments.push_back({m.MeshLineStart[k].X, m.MeshLineStart[k].Y, m.MeshLineEnd[k].X, m.MeshLineEnd[k].Y});
        for (const Segment& line : lineSegments) lines.push_back(&line);
        // Every piece a single point may divide: the border's, arcs too,
        // and the lines.
        std::vector<OutlinePiece> pieces(m.MeshOutline.begin() + 1, m.MeshOutline.begin() + 1 + m.MeshOutlineCount);
        for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s)
            pieces.insert(pieces.end(), m.MeshOpenings[s].begin() + 1,
                          m.MeshOpenings[s].begin() + 1 + static_cast<std::ptrdiff_t>(openingPieceCount(m, s)));
        for (const Segment& line : lineSegments) {
            OutlinePiece piece;
            piece.X1 = static_cast<float>(line.x1), piece.Y1 = static_cast<float>(line.y1);
            piece.X2 = static_cast<float>(line.x2), piece.Y2 = static_cast<float>(line.y2);
            pieces.push_back(piece);
        }
        sidePoints = SinglePointsOnSides(m, pieces, slabSides(m, CoincidenceTolerance()), CoincidenceTolerance());
    }
    DivisionInput(const DivisionInput&) = delete;
    DivisionInput& operator=(const DivisionInput&) = delete;

    // Internal line k as a piece.
    static OutlinePiece linePiece(const BasDelaunay& m, std::size_t k) {
        OutlinePiece line;
        line.X1 = m.MeshLineStart[k].X;
        line.Y1 = m.MeshLineStart[k].Y;
        line.X2 = m.MeshLineEnd[k].X;
        line.Y2 = m.MeshLineEnd[k].Y;
        return line;
    }
    // What divides internal line k: the border and the other lines (for
    // the count and for the division alike).
    std::vector<const Segment*> lineCrossers(std::size_t k) const {
        std::vector<const Segment*> others;
        for (const Segment& border : borderSegments) others.push_back(&border);
        for (std::size_t j = 0; j < lineSegments.size(); ++j)
            if (j + 1 != k) others.push_back(&lineSegments[j]);
        return others;
    }
};

// The border as the division made it: the node chains of the outline's
// loops, and the outline's and the openings' loops as polygons (with the
// openings' numbers).
struct SlabBorder {
    std::vector<std::vector<std::int16_t>> outlineLoops;
    std::vector<std::vector<Point2>> outlinePolygons;
    std::vector<std::vector<Point2>> openingPolygons;
    std::vector<std::size_t> openingNumbers;
};

// The area the net must cover and what the rounding of the border nodes to
// Single may change in it (a few units of the last place along every side).
struct ExpectedArea {
    double area = 0.0;
    double rounding = 0.0;
};

// Refuses a net whose pieces alone would pass the node limit.
// The nodes the pieces need at the target sizes are counted before any is
// made, by the rule the division follows (the places where constraints meet
// and where single points divide a piece included). False on a stop.
bool countNeededNodes(const BasDelaunay& m, const DivisionInput& input) {
    const double tol = CoincidenceTolerance();
    std::int64_t needed = 4 + std::max<std::int64_t>(m.MeshPointCount, 0);
    auto count = [&](const OutlinePiece& piece, const std::vector<const Segment*>& others, std::int64_t ends) {
        if (isShortPiece(piece, tol)) return;
        needed += CountDividedPieceNodes(piece, others, input.sidePoints, tol, kMaxNetCount - needed + 1) - 2 + ends;
        if (needed > kMaxNetCount) RaiseNetTooLarge();
    };
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshOutlineCount); ++k) count(m.MeshOutline[k], input.lines, 1);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s)
        for (std::size_t k = 1; k <= openingPieceCount(m, s); ++k) count(m.MeshOpenings[s][k], input.lines, 1);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshLineCount); ++k)
        count(DivisionInput::linePiece(m, k), input.lineCrossers(k), 2);
    return !TakeDivisionStop();
}

// Divides the outline into nodes and boundary rows, loop by loop.
// The outline is one or more closed loops written one after the other
// (separate slab parts each keep their own outline). A loop ends where its
// last piece comes back to the start of its first piece; each loop is
// closed by the end point of its last piece and gives its own rows.
// Straight pieces whose ends coincide within the tolerance are merged into
// their neighbours wherever they stand (they neither start nor close a
// loop). False on a stop.
bool divideOutline(BasDelaunay& m, const DivisionInput& input, SlabBorder& border) {
    const double tol = CoincidenceTolerance();
    std::vector<std::int16_t> chain;
    std::size_t loopStart = 1;
    const std::size_t count = static_cast<std::size_t>(m.MeshOutlineCount);
    for (std::size_t k = 1; k <= count; ++k) {
        const OutlinePiece& piece = m.MeshOutline[k];
        const bool isShort = isShortPiece(piece, tol);
        if (isShort && chain.empty()) {
            // A short piece at the start of a loop gives the loop's first
            // node (the next piece's start coincides with it), as the end
            // of the piece before does for one further on.
            chain.push_back(AddMeshNode(piece.X1, piece.Y1, -1));
            continue;
        }
        if (!isShort) AddDividedPieceNodes(piece, input.lines, input.sidePoints, chain, tol);
        if (TakeDivisionStop()) return false;
        const OutlinePiece& first = m.MeshOutline[loopStart];
        const bool closes = !isShort && CloserThan(piece.X2, first.X1, tol) && CloserThan(piece.Y2, first.Y1, tol);
        if (k < count && !closes) continue;
        // Short pieces that follow the closing one belong to this loop.
        while (k < count && isShortPiece(m.MeshOutline[k + 1], tol)) ++k;
        chain.push_back(AddMeshNode(piece.X2, piece.Y2, -1));
        appendChainRows(m.BoundaryEdges, m.BoundaryEdgeCount, chain, true);
        if (!enclosesArea(m, chain))
            rt::raise(5, textOf(quillon::TextNo(border.outlineLoops.empty() && k == count ? 190245 : 190246)));
        checkLoopKeepsApart(m, chain, 0);
        border.outlineLoops.push_back(chain);
        chain.clear();
        loopStart = k + 1;
    }
    if (border.outlineLoops.empty()) rt::raise(5, textOf(quillon::TextNo(190245)));
    for (const auto& loop : border.outlineLoops) border.outlinePolygons.push_back(chainPoints(m, loop));
    return true;
}

// Divides each opening into nodes and boundary rows.
// An opening that would vanish, encloses no area or meets itself is
// refused. False on a stop.
bool divideOpenings(BasDelaunay& m, const DivisionInput& input, SlabBorder& border) {
    const double tol = CoincidenceTolerance();
    std::vector<std::int16_t> chain;
    for (std::size_t s = 1; s <= static_cast<std::size_t>(m.MeshOpeningCount); ++s) {
        const std::size_t pieces = openingPieceCount(m, s);
        if (pieces == 0) continue;
        chain.clear();
        for (std::size_t k = 1; k <= pieces; ++k)
            if (!isShortPiece(m.MeshOpenings[s][k], tol)) AddDividedPieceNodes(m.MeshOpenings[s][k], input.lines, input.sidePoints, chain, tol);
        if (TakeDivisionStop()) return false;
        if (chain.empty()) {
            // Every piece shorter than the tolerance: the opening would
            // vanish from the net without a word.
            RaiseText(5, quillon::TextNo(190247), {rt::Variant(static_cast<std::int32_t>(s)),
                                                   rt::Variant(MessagePlace(m.MeshOpenings[s][1].X1, m.MeshOpenings[s][1].Y1))});
        }
        chain.push_back(AddMeshNode(m.MeshOpenings[s][pieces].X2, m.MeshOpenings[s][pieces].Y2, -1));
        appendChainRows(m.BoundaryEdges, m.BoundaryEdgeCount, chain, true);
        if (!enclosesArea(m, chain))
            rt::raise(5, textOf(quillon::TextNo(190248), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(s))}));
        checkLoopKeepsApart(m, chain, s);
        border.openingPolygons.push_back(chainPoints(m, chain));
        border.openingNumbers.push_back(s);
    }
    return true;
}

// Checks the openings and lines against the border; the area to cover.
// Openings that meet the outline or each other and lines that run along a
// side are refused.
ExpectedArea checkBorderAndLines(const BasDelaunay& m, const SlabBorder& border) {
    checkOpenings(border.outlinePolygons, border.openingPolygons, border.openingNumbers, CoincidenceTolerance());
    checkLinesKeepApart(m, border.outlinePolygons, border.openingPolygons, border.openingNumbers, CoincidenceTolerance());
    ExpectedArea expected;
    expected.area = slabArea(border.outlinePolygons, border.openingPolygons);
    for (const auto* polygons : {&border.outlinePolygons, &border.openingPolygons})
        for (const auto& polygon : *polygons)
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Point2& a = polygon[i];
                const Point2& b = polygon[(i + 1) % polygon.size()];
                const double magnitude = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), 1.0});
                expected.rounding += std::hypot(b.x - a.x, b.y - a.y) * std::ldexp(magnitude, -22);
            }
    return expected;
}

// Divides the internal lines into nodes and constraint rows.
// False on a stop.
bool divideLines(BasDelaunay& m, const DivisionInput& input) {
    std::vector<std::int16_t> chain;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshLineCount); ++k) {
        chain.clear();
        AddDividedPieceNodes(DivisionInput::linePiece(m, k), input.lineCrossers(k), input.sidePoints, chain, CoincidenceTolerance());
        if (TakeDivisionStop()) return false;
        appendChainRows(m.ConstraintEdges, m.ConstraintEdgeCount, chain, false);
    }
    return true;
}

// Makes the single points nodes and fixed nodes.
void addSinglePoints(BasDelaunay& m) {
    for (std::size_t k = 1; k <= static_cast<std::size_t>(m.MeshPointCount); ++k) {
        const std::int16_t node = AddMeshNode(m.MeshPoints[k].X, m.MeshPoints[k].Y, -1);
        if (m.FixedNodeCount >= kMaxNetCount) rt::raise(6, textOf(quillon::TextNo(190252)));
        ++m.FixedNodeCount;
        m.FixedNodes.push_back(node);
    }
}

// Frames the nodes: start rectangle, drawing scale and slab region.
// The start rectangle is stretched around the nodes, the drawing scale of
// the net set and the slab region made with the unit factor it gives.
// Several loops make one polygon: after each further loop a way back to the
// very first corner, so every joining side is passed once there and once
// back and the even-odd test holds each loop.
void frameNodes(BasDelaunay& m, const SlabBorder& border) {
    StretchStartRectangle();
    ComputeDrawingScale();
    ComputeCircumcircle(1);
    ComputeCircumcircle(2);
    const float unitFactor = UnitFactor();
    const auto& loops = border.outlineLoops;
    auto cornerOf = [&](std::int16_t node) {
        return RegionPoint(m.MeshNodeX[static_cast<std::size_t>(node)], m.MeshNodeY[static_cast<std::size_t>(node)], unitFactor);
    };
    std::vector<halvex::POINTAPI> corners;
    for (const std::vector<std::int16_t>& loop : loops) {
        for (std::int16_t node : loop) corners.push_back(cornerOf(node));
        if (loops.size() == 1) break;
        const halvex::POINTAPI loopFirst = cornerOf(loop.front());
        const halvex::POINTAPI& last = corners.back();
        if (last.X != loopFirst.X || last.Y != loopFirst.Y) corners.push_back(loopFirst);
        if (&loop != &loops.front()) corners.push_back(corners.front());
    }
    m.SlabRegion = drovik::CreatePolygonRgn(corners.data(), static_cast<std::int32_t>(corners.size()), drovik::ALTERNATE);
    m.SlabRegionCorners = corners;
}

// Inserts every node into the triangulation, in node order.
// Each walk starts at the element made last. The insertions decide by exact
// predicates alone, so the circles are worked out once, for the elements
// that are left (most elements made here are gone again before the end).
// False on a stop.
bool triangulateNodes(BasDelaunay& m) {
    mesher::SetProgressMax(static_cast<std::int64_t>(m.MeshNodeCount) - 4);
    RebuildLinks(m);
    {
        struct Deferred {
            TriangulationLinks& links;
            ~Deferred() { links.DeferCircles = false; }
        } deferred{m.Links};
        m.Links.DeferCircles = true;
        for (std::int32_t node = 5; node <= m.MeshNodeCount; ++node) {
            InsertNodeNear(static_cast<std::int16_t>(node), 0);
            if (mesher::StopRequested(true)) return false;
        }
    }
    const double tol = CoincidenceTolerance();
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) ComputeElementCircle(m, e, tol);
    return true;
}

// Recovers the constraint sides, finds the inside and refines it.
// The outline, opening and line sides are recovered, and the refinement
// works to the minimum angle of declar(). False on a stop.
bool recoverAndRefine(BasDelaunay& m) {
    RecoverConstraintEdges(m.BoundaryEdges, m.BoundaryEdgeCount);
    if (mesher::StopRequested(false)) return false;
    RecoverConstraintEdges(m.ConstraintEdges, m.ConstraintEdgeCount);
    if (mesher::StopRequested(false)) return false;
    ClassifyInsideElements();
    if (mesher::StopRequested(false)) return false;
    RefineMeshQuality(0);
    if (mesher::StopRequested(false)) return false;
    RecoverConstraintEdges(m.ConstraintEdges, m.ConstraintEdgeCount);
    return !mesher::StopRequested(false);
}

// Refuses a net that does not cover the slab exactly (less the openings).
// Such a net is never handed on.
void checkNetCoversSlab(const BasDelaunay& m, const ExpectedArea& expected) {
    const double area = netArea(m);
    if (!(std::fabs(area - expected.area) <= 1e-6 * expected.area + expected.rounding))
        RaiseText(5, quillon::TextNo(190251), {rt::Variant(MessageNumber(area, 7)), rt::Variant(MessageNumber(expected.area, 7))});
}

// Keeps only the triangles inside the slab, in their order, their sides
// outer ones with the marks of FixedNodes and ConstraintEdges written back
// (as RestoreBoundaryFlags writes them; the lists stay, for
// restoreMarksAndDropCorners). The elements across their sides go to
// neighbours, in the new numbers (0 for one outside), where the links
// describe the triangles kept; else the list is left empty. False on a
// stop, the marks not written.
bool keepInsideElements(BasDelaunay& m, ElementNeighbours& neighbours) {
    mesher::ShowStatusText(quillon::TextNo(100036));
    mesher::SetProgressMax(2 * static_cast<std::int64_t>(m.MeshElementCount));
    if (mesher::StopRequested(false)) return false;
    const std::size_t count = static_cast<std::size_t>(m.MeshElementCount);
    const std::vector<ElementLink>& links = m.Links.Elements;
    bool linked = links.size() == count + 1;
    // Element e becomes keptAs[e] (0: not kept). (16 bits a number, as the
    // element count: the map is read at random, at each side.)
    std::vector<std::int16_t> keptAs(linked ? count + 1 : 0, 0);
    // (The marks are written while the element is at hand, not in a pass of
    // their own after this one.)
    const ListedBoundaryMarks marks(m);
    // The elements across a kept element's sides are copied in the old
    // numbers while its link is at hand, and numbered afresh in a second
    // pass over this list (half the bytes of the links read again). (Every
    // entry but 0 is written: the entries the list holds from the last net
    // are not filled first.)
    if (linked) neighbours.resize(count + 1);
    std::size_t kept = 0;
    for (std::size_t e = 1; e <= count; ++e) {
        if (m.MeshElementList[e].CornerCount >= 1) {
            // (Copied whole first and changed in its new place: changed in a
            // copy of its own and copied over whole, the record made the
            // copy wait for the flags just written.)
            NetElement& element = m.MeshElementList[++kept];
            if (kept != e) element = m.MeshElementList[e];
            element.CornerCount = 3;
            element.Flag[1] = element.Flag[2] = element.Flag[3] = halvex::OuterSide;
            if (!marks.passesBy(element, 3)) marks.apply(element, 3);
            if (linked) {
                keptAs[e] = static_cast<std::int16_t>(kept);
                const ElementLink& link = links[e];
                neighbours[kept] = link.Across;
                linked = link.Corners[0] == element.Node[1] && link.Corners[1] == element.Node[2] &&
                         link.Corners[2] == element.Node[3];
            }
        }
    }
    if (!linked) {
        neighbours.clear();
    } else {
        neighbours.resize(kept + 1);
        for (std::size_t k = 1; k <= kept; ++k)
            for (std::int32_t& other : neighbours[k])
                other = other >= 1 && static_cast<std::size_t>(other) <= count ? keptAs[static_cast<std::size_t>(other)] : 0;
    }
    const bool stop = mesher::StepsDone(m.MeshElementCount);
    m.MeshElementCount = static_cast<std::int16_t>(kept);
    m.MeshElementList.resize(kept + 1);
    if (stop) {
        // A stop ends the generation before the marks go back: the sides
        // are outer ones only, as before they were written.
        for (std::size_t e = 1; e <= kept; ++e) {
            NetElement& element = m.MeshElementList[e];
            element.Flag[1] = element.Flag[2] = element.Flag[3] = halvex::OuterSide;
        }
    }
    return !stop;
}

// Ends the writing back of the marks (keepInsideElements wrote them: the
// lists emptied, the wait window told of each element as by
// RestoreBoundaryFlags) and deletes the four auxiliary corner nodes. The
// deletion numbers the nodes afresh and sets the side flags (from the
// neighbours the links gave, see keepInsideElements). False on a stop.
bool restoreMarksAndDropCorners(BasDelaunay& m, ElementNeighbours& neighbours) {
    if (mesher::HasWaitWindow())
        for (std::size_t e = 1; e < m.MeshElementList.size(); ++e) mesher::StopRequested(true);
    EmptyBoundaryLists(m);
    m.DeleteNodeList = {0, 1, 2, 3, 4};
    DeleteNodesTask(kOpDeleteNodesQuiet, neighbours.empty() ? nullptr : &neighbours);
    m.DeleteNodeList.assign(1, 0);
    ClearLinks(m.Links);
    return !mesher::StopRequested(false);
}

// Sets the unit factor from the slab and starts the triangulation afresh.
// The status line tells the generation; a stop the division left from
// before is dropped. False on a stop.
bool startTriangulation() {
    mesher::ShowStatusText(quillon::TextNo(100036));
    if (mesher::StopRequested(false)) return false;
    SetScaleFromSlabDescription();
    InitStartTriangulation();
    if (mesher::StopRequested(false)) return false;
    TakeDivisionStop();
    return true;
}

// One generation at the minimum angle of declar(), step by step.
// The division of the slab description, the triangulation, the refinement
// and the net handed on. False when a stop ended it.
bool generateNet() {
    BasDelaunay& m = basDelaunay();
    NodeIndexScope nodeIndex;
    TargetSizeIndexScope sizeIndex;
    SlabRegionGuard region(m);
    if (!startTriangulation()) return false;

    const DivisionInput input(m);
    if (!countNeededNodes(m, input)) return false;
    SlabBorder border;
    if (!divideOutline(m, input, border)) return false;
    if (!divideOpenings(m, input, border)) return false;
    const ExpectedArea expected = checkBorderAndLines(m, border);
    if (!divideLines(m, input)) return false;
    addSinglePoints(m);

    frameNodes(m, border);
    if (!triangulateNodes(m)) return false;
    if (!recoverAndRefine(m)) return false;
    region.release();
    RunControl().RunState(0);
    checkNetCoversSlab(m, expected);
    // (The neighbours' room is kept for the next net.)
    ElementNeighbours& neighbours = keptRoom().sideFlags.neighbours;
    if (!keepInsideElements(m, neighbours)) return false;
    return restoreMarksAndDropCorners(m, neighbours);
}

// Up to this minimum angle one generation at theta gives the net. Above it
// the refinement may pass the element limit, or end short of theta with
// smaller angles than here, and the net refined to this angle is the one to
// beat.
constexpr float kSettlingAngle = 30.0f;

// The angles tried below theta (those below it, from the top) when the net
// refined to theta is worse than the one refined to 30 degrees, or passes
// the element limit: up to about 34 degrees the refinement mostly still
// ends with every triangle at its angle.
constexpr float kLowerAngles[] = {34.0f, 33.0f, 32.0f, 31.0f};

// The minimum angle the last generation refined its net to.
float refinedMinAngle = 0.0f;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The smallest angle of the mesher net's triangles, degrees (180 when it
// has none), as the closing message measures it.
double smallestNetAngle(const BasDelaunay& m) {
    double smallest = 180.0;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        const NetElement& t = m.MeshElementList[e];
        if (t.CornerCount != 3) continue;
        for (std::size_t k = 1; k <= 3; ++k) {
            const auto at = static_cast<std::size_t>(t.Node[k]);
            const auto a = static_cast<std::size_t>(t.Node[k % 3 + 1]);
            const auto b = static_cast<std::size_t>(t.Node[(k + 1) % 3 + 1]);
            const double ux = static_cast<double>(m.MeshNodeX[a]) - m.MeshNodeX[at];
            const double uy = static_cast<double>(m.MeshNodeY[a]) - m.MeshNodeY[at];
            const double vx = static_cast<double>(m.MeshNodeX[b]) - m.MeshNodeX[at];
            const double vy = static_cast<double>(m.MeshNodeY[b]) - m.MeshNodeY[at];
            smallest = std::min(smallest, std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * kDegreesPerRadian);
        }
    }
    return smallest;
}

// A generation refined to `theta`, made as a run at that minimum angle
// makes it (declar's theta is set for it and put back).
bool generateNetAt(float theta) {
    float& minAngle = declar().MinAngle;
    struct PutBack {
        float& minAngle;
        float asked;
        ~PutBack() { minAngle = asked; }
    } putBack{minAngle, minAngle};
    minAngle = theta;
    return generateNet();
}

// What one generation below or at the asked theta gave.
struct Tried {
    float theta = 0.0f;
    bool made = false;     // a net, not a refusal
    bool stopped = false;  // a stop ended it
    double angle = 0.0;    // the smallest angle of the net made
};

// A generation refined to theta whose refusal (mostly: the refinement
// passed the element limit) is no error: another net is at hand.
Tried tryAt(float theta) {
    Tried tried{theta};
    try {
        tried.stopped = !generateNetAt(theta);
    } catch (const rt::RuntimeError&) {
        return tried;
    }
    tried.made = !tried.stopped;
    if (tried.made) tried.angle = smallestNetAngle(basDelaunay());
    return tried;
}

// Degrees by which a net may miss the angle it was refined to and still
// count as meeting it (the refinement's test and the Single coordinates
// round).
constexpr double kAngleSlack = 0.05;

// Whether tried is a better net than best: a larger smallest angle, or the
// same refined to a higher angle.
bool isBetter(const Tried& tried, const Tried& best) {
    return tried.made && (tried.angle > best.angle || (tried.angle == best.angle && tried.theta > best.theta));
}

// A generation at a theta above 30 degrees, where the refinement may not
// end within the element limit, or end short of theta with smaller angles
// than at 30 (false on a stop). The net refined to 30 degrees, made as a
// run at 30 makes it, is the one to beat. The net refined to theta is
// kept where its smallest angle is no smaller and meets theta (or the
// 30-degree net, too, stays below 30); otherwise the angles below theta
// from 34 degrees down are tried until one is met, and the net with the
// largest smallest angle of all (theta's, those tried, the 30-degree net;
// the higher angle among equals) is made again. A slab refused at 30
// degrees is generated at theta as it stands.
bool generateAboveSettlingAngle(float theta) {
    Tried best{kSettlingAngle};
    try {
        best.stopped = !generateNetAt(kSettlingAngle);
    } catch (const rt::RuntimeError&) {
        return generateNet();
    }
    if (best.stopped) return false;
    best.made = true;
    best.angle = smallestNetAngle(basDelaunay());
    const Tried asked = tryAt(theta);
    if (asked.stopped) return false;
    // (Where the 30-degree net stays below 30 degrees, small input angles or
    // the floor rmin set the smallest angle, at theta as at 30.)
    const bool heldBelow = best.angle < kSettlingAngle - kAngleSlack;
    if (asked.made && asked.angle >= best.angle && (asked.angle >= theta - kAngleSlack || heldBelow)) return true;
    if (isBetter(asked, best)) best = asked;
    float last = theta;
    for (const float lower : kLowerAngles) {
        if (!(lower < theta)) continue;
        const Tried tried = tryAt(lower);
        last = lower;
        if (tried.stopped) return false;
        if (isBetter(tried, best)) best = tried;
        if (tried.made && tried.angle >= lower - kAngleSlack) break;
    }
    refinedMinAngle = best.theta;
    return last == best.theta || generateNetAt(best.theta);
}

}  // namespace

float RefinedMinAngle() { return refinedMinAngle; }

void GenerateDelaunayMesh() {
    BasDelaunay& m = basDelaunay();
    RunControl().RunState(0);
    const float theta = declar().MinAngle;
    refinedMinAngle = theta;
    if (m.MeshOutlineCount < 3) return;
    checkSlabListsHold(m);
    ResetZeroSideNotice();
    const bool made = theta > kSettlingAngle ? generateAboveSettlingAngle(theta) : generateNet();
    if (!made) RunControl().RunState(3);
}

}  // namespace orvelo
