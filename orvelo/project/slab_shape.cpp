#include "orvelo/project/slab_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace orvelo {

namespace {

constexpr double kTurn = 6.283185307179586;

using Point = std::pair<double, double>;

double radiusOf(const OutlinePiece& p) { return std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC); }

bool isArc(const OutlinePiece& p) { return p.IsArc && radiusOf(p) < 10000.0; }

// The signed angle an arc sweeps from its start to its end: anticlockwise
// (Direction) in (0, 2 pi], clockwise in [-2 pi, 0); the same ends make a
// whole circle.
double sweepOf(const OutlinePiece& p) {
    const double a = std::atan2(p.Y1 - static_cast<double>(p.YC), p.X1 - static_cast<double>(p.XC));
    double sweep = std::atan2(p.Y2 - static_cast<double>(p.YC), p.X2 - static_cast<double>(p.XC)) - a;
    while (p.Direction ? sweep <= 0.0 : sweep >= 0.0) sweep += p.Direction ? kTurn : -kTurn;
    return sweep;
}

// The angle of (x, y) about the arc's centre, from its start along its
// sweep, in [0, 2 pi).
double alongArc(const OutlinePiece& p, double x, double y) {
    const double a = std::atan2(p.Y1 - static_cast<double>(p.YC), p.X1 - static_cast<double>(p.XC));
    double along = std::atan2(y - static_cast<double>(p.YC), x - static_cast<double>(p.XC)) - a;
    if (sweepOf(p) < 0.0) along = -along;
    along = std::fmod(along, kTurn);
    return along < 0.0 ? along + kTurn : along;
}

bool coincide(float a, float b, double tol) {
    const float difference = a - b;
    return std::fabs(difference) < tol;
}

bool isShort(const OutlinePiece& p, double tol) { return !isArc(p) && coincide(p.X1, p.X2, tol) && coincide(p.Y1, p.Y2, tol); }

double segmentDistance(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    const double t = l2 > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

bool polygonHolds(const std::vector<Point>& polygon, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto& [xi, yi] = polygon[i];
        const auto& [xj, yj] = polygon[j];
        if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
    }
    return in;
}

// The slab's loops as pieces, as the meshers cut them: a loop ends where a
// piece comes back to the start of its first piece, straight pieces whose
// ends coincide are left out. Broken when a piece does not start where the
// one before ends or a loop does not close.
struct PieceLoops {
    std::vector<std::vector<const OutlinePiece*>> loops;
    std::size_t outlineLoops = 0;
    bool broken = false;
};

PieceLoops cutLoops(const std::vector<OutlinePiece>& outline, std::int32_t outlineCount,
                    const std::vector<std::vector<OutlinePiece>>& openings, const std::vector<std::int16_t>& openingCounts,
                    std::int32_t openingCount, double tol) {
    PieceLoops cut;
    const auto cutList = [&](const std::vector<OutlinePiece>& list, std::size_t count) {
        std::vector<const OutlinePiece*> loop;
        const OutlinePiece* first = nullptr;
        const OutlinePiece* before = nullptr;
        for (std::size_t k = 1; k <= count && k < list.size(); ++k) {
            const OutlinePiece& piece = list[k];
            if (before != nullptr && !(coincide(piece.X1, before->X2, tol) && coincide(piece.Y1, before->Y2, tol))) cut.broken = true;
            if (isShort(piece, tol) && first == nullptr) continue;
            before = &piece;
            if (isShort(piece, tol)) continue;
            if (first == nullptr) first = &piece;
            loop.push_back(&piece);
            if (coincide(piece.X2, first->X1, tol) && coincide(piece.Y2, first->Y1, tol)) {
                cut.loops.push_back(std::move(loop));
                loop.clear();
                first = before = nullptr;
            }
        }
        if (first != nullptr) cut.broken = true;
    };
    cutList(outline, static_cast<std::size_t>(std::max<std::int32_t>(outlineCount, 0)));
    cut.outlineLoops = cut.loops.size();
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int32_t>(openingCount, 0)) && s < openings.size() &&
                            s < openingCounts.size();
         ++s)
        cutList(openings[s], static_cast<std::size_t>(std::max<std::int16_t>(openingCounts[s], 0)));
    return cut;
}

}  // namespace

SlabShape::SlabShape(const Declar& d, double tol, const std::vector<float>& x, const std::vector<float>& y,
                     const std::vector<std::size_t>& border)
    : SlabShape(d.OutlinePieces, d.OutlinePieceCount, d.OpeningPieces, d.OpeningPieceCount, d.OpeningCount, tol, x, y, border) {}

SlabShape::SlabShape(const std::vector<OutlinePiece>& outline, std::int32_t outlineCount,
                     const std::vector<std::vector<OutlinePiece>>& openings, const std::vector<std::int16_t>& openingCounts,
                     std::int32_t openingCount, double tol, const std::vector<float>& x, const std::vector<float>& y,
                     const std::vector<std::size_t>& border)
    : tol_(tol) {
    std::vector<std::vector<Point>> loops;
    // The piece as the net follows it: its start, then for an arc the
    // border nodes on it by their angle along it (not its end).
    auto follow = [&](const OutlinePiece& p, std::vector<Point>& polygon) {
        polygon.emplace_back(p.X1, p.Y1);
        if (!isArc(p)) return;
        const double sweep = std::fabs(sweepOf(p)), r = radiusOf(p);
        std::vector<std::pair<double, std::size_t>> on;
        for (std::size_t n : border) {
            const double along = alongArc(p, x[n], y[n]);
            if (along > 0.0 && along < sweep && std::fabs(std::hypot(x[n] - p.XC, y[n] - p.YC) - r) <= tol) on.emplace_back(along, n);
        }
        std::sort(on.begin(), on.end());
        // Between its nodes (and its ends) the arc is taken as chords of at
        // most a quarter circle, the longest a net of the slab has: an arc
        // without nodes of the net on it (an element over a round opening)
        // still bounds its area.
        const double a0 = std::atan2(p.Y1 - static_cast<double>(p.YC), p.X1 - static_cast<double>(p.XC));
        const double turn = sweepOf(p) < 0.0 ? -1.0 : 1.0;
        double from = 0.0;
        const auto divide = [&](double to) {
            const int parts = static_cast<int>(std::ceil((to - from) / (kTurn / 4.0 * 1.01)));  // (nodes rounded to Single)
            for (int k = 1; k < parts; ++k) {
                const double angle = a0 + turn * (from + (to - from) * k / parts);
                polygon.emplace_back(p.XC + r * std::cos(angle), p.YC + r * std::sin(angle));
            }
            from = to;
        };
        for (const auto& [along, n] : on) {
            divide(along);
            polygon.emplace_back(x[n], y[n]);
        }
        divide(sweep);
    };
    const PieceLoops cut = cutLoops(outline, outlineCount, openings, openingCounts, openingCount, tol);
    bool broken = cut.broken;
    for (const auto& pieces : cut.loops) {
        loops.emplace_back();
        for (const OutlinePiece* piece : pieces) follow(*piece, loops.back());
    }
    const std::size_t outlineLoops = cut.outlineLoops;
    bool outlineWithArea = false;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].size() < 2) broken = true;
        if (i < outlineLoops && loops[i].size() >= 3) outlineWithArea = true;
    }
    closed_ = !broken && outlineWithArea;
    if (!closed_) return;

    // The area by the even-odd rule: a loop held by an odd number of others
    // bounds a hole. Each is probed on its first side next to its start,
    // which lies on the piece itself (the middle of a chord of an arc may lie
    // in an opening near it).
    double y1 = -HUGE_VAL;
    y0_ = HUGE_VAL;
    for (const std::vector<Point>& loop : loops) {
        const double px = loop[0].first + (loop[1].first - loop[0].first) * 1e-3;
        const double py = loop[0].second + (loop[1].second - loop[0].second) * 1e-3;
        std::size_t holding = 0;
        for (const std::vector<Point>& other : loops)
            if (&other != &loop && other.size() >= 3 && polygonHolds(other, px, py)) ++holding;
        double twice = 0.0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const auto& [ax, ay] = loop[i];
            const auto& [bx, by] = loop[(i + 1) % loop.size()];
            twice += ax * by - bx * ay;
            edges_.push_back({ax, ay, bx, by, loops_.size()});
            allowance_ += tol * std::hypot(bx - ax, by - ay);
            y0_ = std::min(y0_, ay);
            y1 = std::max(y1, ay);
        }
        area_ += (holding % 2 == 0 ? 0.5 : -0.5) * std::fabs(twice);
        loops_.push_back(loop);
        loopSign_.push_back(holding % 2 == 0 ? 1.0 : -1.0);
    }

    // Every edge into the horizontal strips it spans.
    const std::size_t count = std::clamp<std::size_t>(edges_.size(), 1, 4096);
    stripHeight_ = y1 > y0_ ? (y1 - y0_) / static_cast<double>(count) : 1.0;
    strips_.assign(count, {});
    auto stripOf = [&](double at) {
        return static_cast<std::size_t>(std::clamp((at - y0_) / stripHeight_, 0.0, static_cast<double>(count - 1)));
    };
    for (std::size_t i = 0; i < edges_.size(); ++i)
        for (std::size_t s = stripOf(std::min(edges_[i].y1, edges_[i].y2)), last = stripOf(std::max(edges_[i].y1, edges_[i].y2)); s <= last; ++s)
            strips_[s].push_back(i);
}

bool SlabShape::holds(double x, double y) const {
    if (strips_.empty() || !(y >= y0_) || !(y <= y0_ + stripHeight_ * static_cast<double>(strips_.size()))) return false;
    const std::size_t s = std::min(strips_.size() - 1, static_cast<std::size_t>((y - y0_) / stripHeight_));
    bool in = false;
    for (std::size_t i : strips_[s]) {
        const Edge& e = edges_[i];
        if ((e.y2 > y) != (e.y1 > y) && x < e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1)) in = !in;
    }
    return in;
}

bool SlabShape::Outside(double x, double y) const {
    if (!closed_ || holds(x, y)) return false;
    // Only an edge that reaches within tol of y in height can come within
    // tol of the point: those of the strips from y - tol to y + tol.
    const double top = y0_ + stripHeight_ * static_cast<double>(strips_.size());
    if (!(y + tol_ >= y0_ && y - tol_ <= top)) return true;
    const auto stripOf = [&](double at) {
        return static_cast<std::size_t>(std::clamp((at - y0_) / stripHeight_, 0.0, static_cast<double>(strips_.size() - 1)));
    };
    for (std::size_t s = stripOf(y - tol_), last = stripOf(y + tol_); s <= last; ++s)
        for (std::size_t i : strips_[s]) {
            const Edge& e = edges_[i];
            if (!(segmentDistance(e.x1, e.y1, e.x2, e.y2, x, y) > tol_)) return false;
        }
    return true;
}

std::vector<std::pair<std::size_t, std::size_t>> NetBorderSides(const ProjectNet& net) {
    // Each side as one sortable key: its lower node, its higher node (node
    // numbers fit 16 bits), its place in element and corner order and
    // whether it runs from the higher node.
    std::vector<std::uint64_t> keys;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(std::max<std::int16_t>(net.ElementCount, 0)) && e < net.ElementList.size(); ++e) {
        const NetElement& element = net.ElementList[e];
        for (int k = 1; k <= element.CornerCount; ++k) {
            const auto a = static_cast<std::uint16_t>(element.Node[static_cast<std::size_t>(k)]);
            const auto b = static_cast<std::uint16_t>(element.Node[static_cast<std::size_t>(k == element.CornerCount ? 1 : k + 1)]);
            keys.push_back(static_cast<std::uint64_t>(std::min(a, b)) << 48 | static_cast<std::uint64_t>(std::max(a, b)) << 32 |
                           keys.size() << 1 | (a > b ? 1u : 0u));
        }
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::uint64_t> single;  // place, then the key
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i + 1;
        while (j < keys.size() && keys[j] >> 32 == keys[i] >> 32) ++j;
        if (j - i == 1) single.push_back(keys[i]);
        i = j;
    }
    std::sort(single.begin(), single.end(), [](std::uint64_t x, std::uint64_t y) { return (x & 0xFFFFFFFFu) < (y & 0xFFFFFFFFu); });
    std::vector<std::pair<std::size_t, std::size_t>> sides;
    sides.reserve(single.size());
    for (const std::uint64_t key : single) {
        const std::size_t low = key >> 48, high = key >> 32 & 0xFFFFu;
        sides.emplace_back((key & 1u) ? high : low, (key & 1u) ? low : high);
    }
    return sides;
}

namespace {

// The points of the arc p strictly between the angles `from` and `to` along
// it (from its start, in its sense), so close that the arc departs from
// the chords between them by at most `within`.
void followArc(const OutlinePiece& p, double from, double to, double within, std::vector<Point>& polygon) {
    const double r = radiusOf(p);
    const double a0 = std::atan2(p.Y1 - static_cast<double>(p.YC), p.X1 - static_cast<double>(p.XC));
    const double turn = sweepOf(p) < 0.0 ? -1.0 : 1.0;
    const double step = 2.0 * std::acos(std::clamp(1.0 - within / r, -1.0, 1.0));
    const double parts = std::clamp(std::ceil((to - from) / std::max(step, 1e-12)), 1.0, 65536.0);
    for (int k = 1; k < static_cast<int>(parts); ++k) {
        const double angle = a0 + turn * (from + (to - from) * k / parts);
        polygon.emplace_back(p.XC + r * std::cos(angle), p.YC + r * std::sin(angle));
    }
}

double twiceArea(const std::vector<Point>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        twice += polygon[j].first * polygon[i].second - polygon[i].first * polygon[j].second;
    return twice;
}

// The part [lo, hi] of the segment p + s d (s in [0, 1]) that lies nearer
// than r to the segment from a to b (empty when lo >= hi).
std::pair<double, double> nearerThan(Point p, Point d, Point a, Point b, double r) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    const auto disk = [&](Point c) {
        const double ex = p.first - c.first, ey = p.second - c.second;
        const double qa = d.first * d.first + d.second * d.second, qb = 2.0 * (d.first * ex + d.second * ey);
        const double qc = ex * ex + ey * ey - r * r;
        if (!(qa > 0.0)) {
            if (qc < 0.0) lo = std::min(lo, 0.0), hi = std::max(hi, 1.0);
            return;
        }
        const double disc = qb * qb - 4.0 * qa * qc;
        if (!(disc > 0.0)) return;
        const double root = std::sqrt(disc);
        lo = std::min(lo, (-qb - root) / (2.0 * qa));
        hi = std::max(hi, (-qb + root) / (2.0 * qa));
    };
    disk(a);
    disk(b);
    const double ux = b.first - a.first, uy = b.second - a.second, length = std::hypot(ux, uy);
    if (length > 0.0) {
        // The band over the segment: 0 < along < length, |across| < r.
        double from = -HUGE_VAL, to = HUGE_VAL;
        const auto within = [&](double c0, double c1, double low, double high) {  // low < c0 + s c1 < high
            if (c1 == 0.0) {
                if (!(c0 > low && c0 < high)) from = HUGE_VAL, to = -HUGE_VAL;
                return;
            }
            const double s1 = (low - c0) / c1, s2 = (high - c0) / c1;
            from = std::max(from, std::min(s1, s2));
            to = std::min(to, std::max(s1, s2));
        };
        const double ex = p.first - a.first, ey = p.second - a.second;
        within((ex * ux + ey * uy) / length, (d.first * ux + d.second * uy) / length, 0.0, length);
        within((ux * ey - uy * ex) / length, (ux * d.second - uy * d.first) / length, -r, r);
        if (from < to) lo = std::min(lo, from), hi = std::max(hi, to);
    }
    return {std::max(lo, 0.0), std::min(hi, 1.0)};
}

// Whether the segment from (x1, y1) to (x2, y2) meets the box.
bool meetsBox(double x1, double y1, double x2, double y2, double bx0, double by0, double bx1, double by1) {
    double from = 0.0, to = 1.0;
    const double dx = x2 - x1, dy = y2 - y1;
    for (const auto& [d, low, high, start] : {std::tuple(dx, bx0, bx1, x1), std::tuple(dy, by0, by1, y1)}) {
        if (d == 0.0) {
            if (start < low || start > high) return false;
            continue;
        }
        const double a = (low - start) / d, b = (high - start) / d;
        from = std::max(from, std::min(a, b)), to = std::min(to, std::max(a, b));
    }
    return from <= to;
}

constexpr int kCornerSides = 32;  // of the polygon about the tol circle at a corner of the slab

}  // namespace

SlabDepth::SlabDepth(const Declar& d, double tol, const ProjectNet& net, const std::vector<std::pair<std::size_t, std::size_t>>& borderSides)
    : tol_(tol) {
    const PieceLoops cut = cutLoops(d.OutlinePieces, d.OutlinePieceCount, d.OpeningPieces, d.OpeningPieceCount, d.OpeningCount, tol);
    if (cut.broken) return;
    const double within = 1e-3 * tol;

    // Each loop with its arcs as they are; which side of it the slab lies on
    // (the even-odd rule, probed on its first side next to its start).
    std::vector<std::vector<Point>> loops;
    for (const auto& pieces : cut.loops) {
        std::vector<Point> polygon;
        for (const OutlinePiece* p : pieces) {
            polygon.emplace_back(p->X1, p->Y1);
            if (isArc(*p)) followArc(*p, 0.0, std::fabs(sweepOf(*p)), within, polygon);
        }
        loops.push_back(std::move(polygon));
    }
    bool outlineWithArea = false;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (i < cut.outlineLoops && loops[i].size() >= 3) outlineWithArea = true;
    if (!outlineWithArea) return;
    struct Box {
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    };
    std::vector<Box> boxes(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i)
        for (const auto& [x, y] : loops[i])
            boxes[i] = {std::min(boxes[i].x0, x), std::min(boxes[i].y0, y), std::max(boxes[i].x1, x), std::max(boxes[i].y1, y)};
    std::vector<bool> slabLeft(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const std::vector<Point>& loop = loops[i];
        const double px = loop[0].first + (loop[1 % loop.size()].first - loop[0].first) * 1e-3;
        const double py = loop[0].second + (loop[1 % loop.size()].second - loop[0].second) * 1e-3;
        std::size_t holding = 0;
        for (std::size_t j = 0; j < loops.size(); ++j)
            if (j != i && loops[j].size() >= 3 && px >= boxes[j].x0 && px <= boxes[j].x1 && py >= boxes[j].y0 && py <= boxes[j].y1 &&
                polygonHolds(loops[j], px, py))
                ++holding;
        slabLeft[i] = (twiceArea(loop) > 0.0) == (holding % 2 == 0);
    }

    // The loops as the net may follow them: an arc whose hollow side is not
    // slab by the chords of the net's border sides along it.
    // The net's border: each border node's neighbours along it.
    std::vector<std::vector<std::size_t>> beside(net.NodeX.size());
    std::vector<std::size_t> borderNodes;
    for (const auto& [a, b] : borderSides) {
        if (a >= beside.size() || b >= beside.size() || b >= net.NodeY.size() || a >= net.NodeY.size()) continue;
        beside[a].push_back(b), beside[b].push_back(a);
        borderNodes.push_back(a);
    }
    std::sort(borderNodes.begin(), borderNodes.end());
    borderNodes.erase(std::unique(borderNodes.begin(), borderNodes.end()), borderNodes.end());
    const auto at = [&](std::size_t n) { return Point(net.NodeX[n], net.NodeY[n]); };
    for (std::size_t l = 0; l < cut.loops.size(); ++l) {
        std::vector<Point> polygon;
        for (const OutlinePiece* p : cut.loops[l]) {
            polygon.emplace_back(p->X1, p->Y1);
            if (!isArc(*p)) continue;
            const double sweep = std::fabs(sweepOf(*p)), r = radiusOf(*p);
            if ((sweepOf(*p) > 0.0) == slabLeft[l]) {  // the slab on the centre side
                followArc(*p, 0.0, sweep, within, polygon);
                continue;
            }
            // The border nodes within tol of the arc, by their angle along it.
            const auto angleOf = [&](std::size_t n) {
                const double angle = alongArc(*p, net.NodeX[n], net.NodeY[n]);
                return angle > sweep && (kTurn - angle) * r <= tol ? angle - kTurn : angle;
            };
            const auto radialOff = [&](std::size_t n) { return std::hypot(net.NodeX[n] - p->XC, net.NodeY[n] - p->YC) - r; };
            std::vector<std::pair<double, std::size_t>> on;
            for (std::size_t n : borderNodes) {
                if (!(std::fabs(radialOff(n)) <= tol)) continue;
                const double angle = angleOf(n);
                if (angle * r >= -tol && (angle - sweep) * r <= tol) on.emplace_back(angle, n);
            }
            std::sort(on.begin(), on.end());
            // From each to the next, at most a quarter circle on: the net's
            // border between them, when it runs there through nodes between
            // their chord and the arc (refinement nodes on the chord).
            std::vector<std::vector<std::size_t>> path(on.size());  // its nodes after node i up to node i + 1
            for (std::size_t i = 0; i + 1 < on.size(); ++i) {
                const double angleA = on[i].first, angleB = on[i + 1].first;  // (no capture of bindings)
                const std::size_t a = on[i].second, b = on[i + 1].second;
                if (angleB - angleA > kTurn / 4.0 * 1.01) continue;
                const Point pa = at(a), pb = at(b);
                const double cx = pb.first - pa.first, cy = pb.second - pa.second, chord = std::hypot(cx, cy);
                const double hollow = (cx * (p->YC - pa.second) - cy * (p->XC - pa.first)) > 0.0 ? -1.0 : 1.0;  // away from the centre
                const auto between = [&](std::size_t n) {
                    const double angle = angleOf(n);
                    const double off = hollow * (cx * (net.NodeY[n] - pa.second) - cy * (net.NodeX[n] - pa.first)) / std::max(chord, 1e-300);
                    return radialOff(n) <= tol && off >= -tol && (angle - angleA) * r >= -tol && (angle - angleB) * r <= tol;
                };
                std::vector<std::size_t> walked;
                std::size_t before = 0, here = a;
                for (int step = 0; step < 256 && here != b; ++step) {
                    std::size_t next = 0;  // b, else the farthest on along the arc
                    for (std::size_t n : beside[here])
                        if (n == b || (next != b && n != before && n != a && between(n) && (next == 0 || angleOf(n) > angleOf(next)))) next = n;
                    if (next == 0) break;
                    walked.push_back(next);
                    before = here, here = next;
                }
                if (here == b) path[i] = std::move(walked);
            }
            double from = 0.0;
            for (std::size_t i = 0; i < on.size(); ++i) {
                if (path[i].empty()) continue;
                const double angle = std::clamp(on[i].first, from, sweep);
                if (!(i > 0 && !path[i - 1].empty())) {
                    followArc(*p, from, angle, within, polygon);
                    polygon.push_back(at(on[i].second));
                }
                for (std::size_t n : path[i]) polygon.push_back(at(n));
                from = std::clamp(on[i + 1].first, from, sweep);
            }
            followArc(*p, from, sweep, within, polygon);
        }
        const std::size_t first = edges_.size();
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const auto& [ax, ay] = polygon[i];
            const auto& [bx, by] = polygon[(i + 1) % polygon.size()];
            if (ax != bx || ay != by) edges_.push_back({ax, ay, bx, by, slabLeft[l], 0.0, 0.0});
        }
        for (std::size_t i = first; i < edges_.size(); ++i) {
            const Edge& before = edges_[i == first ? edges_.size() - 1 : i - 1];
            edges_[i].bx = before.x2 - before.x1, edges_[i].by = before.y2 - before.y1;
        }
    }
    closed_ = !edges_.empty();
    if (!closed_) return;

    // The grid: about four cells an edge over the edges' extent widened by
    // twice tol, each edge in every cell its segment passes through and the
    // cells beside them in its row.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Edge& e : edges_)
        x0 = std::min({x0, e.x1, e.x2}), y0 = std::min({y0, e.y1, e.y2}), x1 = std::max({x1, e.x1, e.x2}), y1 = std::max({y1, e.y1, e.y2});
    const double margin = 2.0 * tol + 1e-9 * std::max(x1 - x0, y1 - y0);
    gx_ = x0 - margin, gy_ = y0 - margin;
    const double width = x1 - x0 + 2.0 * margin, height = y1 - y0 + 2.0 * margin;
    cell_ = std::max(std::sqrt(width * height / (4.0 * static_cast<double>(edges_.size()) + 1.0)), std::max(width, height) / 4096.0);
    nx_ = static_cast<std::size_t>(std::ceil(width / cell_)), ny_ = static_cast<std::size_t>(std::ceil(height / cell_));
    seen_.assign(edges_.size(), 0);
    const auto column = [&](double x) { return static_cast<std::size_t>(std::clamp((x - gx_) / cell_, 0.0, static_cast<double>(nx_ - 1))); };
    const auto row = [&](double y) { return static_cast<std::size_t>(std::clamp((y - gy_) / cell_, 0.0, static_cast<double>(ny_ - 1))); };
    // Counted first, then filled: each cell's edges one after the other.
    const auto eachCell = [&](const auto& take) {
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            const Edge& e = edges_[i];
            for (std::size_t j = row(std::min(e.y1, e.y2)), last = row(std::max(e.y1, e.y2)); j <= last; ++j) {
                // The edge's x within the row.
                const double band0 = gy_ + cell_ * static_cast<double>(j), band1 = band0 + cell_;
                double from = std::min(e.x1, e.x2), to = std::max(e.x1, e.x2);
                if (e.y1 != e.y2) {
                    const auto xAt = [&](double y) {
                        return e.x1 + (std::clamp(y, std::min(e.y1, e.y2), std::max(e.y1, e.y2)) - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
                    };
                    from = std::min(xAt(band0), xAt(band1)), to = std::max(xAt(band0), xAt(band1));
                }
                const std::size_t c0 = column(from), c1 = column(to);
                for (std::size_t c = c0 > 0 ? c0 - 1 : 0; c <= std::min(c1 + 1, nx_ - 1); ++c) take(j * nx_ + c, i);
            }
        }
    };
    cellStart_.assign(nx_ * ny_ + 1, 0);
    eachCell([&](std::size_t cell, std::size_t) { ++cellStart_[cell + 1]; });
    for (std::size_t c = 0; c < nx_ * ny_; ++c) cellStart_[c + 1] += cellStart_[c];
    cellEdges_.resize(cellStart_.back());
    std::vector<std::size_t> filled(cellStart_.begin(), cellStart_.end() - 1);
    eachCell([&](std::size_t cell, std::size_t edge) { cellEdges_[filled[cell]++] = edge; });
}

void SlabDepth::edgesNear(double x0, double y0, double x1, double y1, std::vector<std::size_t>& found) const {
    found.clear();
    if (!closed_ || !(x1 >= gx_ && y1 >= gy_ && x0 <= gx_ + cell_ * static_cast<double>(nx_) && y0 <= gy_ + cell_ * static_cast<double>(ny_))) return;
    if (++stamp_ == 0) std::fill(seen_.begin(), seen_.end(), 0), stamp_ = 1;
    const auto column = [&](double x) { return static_cast<std::size_t>(std::clamp((x - gx_) / cell_, 0.0, static_cast<double>(nx_ - 1))); };
    const auto row = [&](double y) { return static_cast<std::size_t>(std::clamp((y - gy_) / cell_, 0.0, static_cast<double>(ny_ - 1))); };
    for (std::size_t j = row(y0), jl = row(y1); j <= jl; ++j)
        for (std::size_t c = column(x0), cl = column(x1); c <= cl; ++c)
            for (std::size_t i : cellOf(j * nx_ + c))
                if (seen_[i] != stamp_) seen_[i] = stamp_, found.push_back(i);
}

bool SlabDepth::holds(double x, double y) const {
    // Crossings of the ray to the right, each counted in the cell of the
    // row where it lies.
    if (!closed_ || !(y >= gy_ && y < gy_ + cell_ * static_cast<double>(ny_) && x < gx_ + cell_ * static_cast<double>(nx_))) return false;
    const auto column = [&](double at) { return static_cast<std::size_t>(std::clamp((at - gx_) / cell_, 0.0, static_cast<double>(nx_ - 1))); };
    const std::size_t j = static_cast<std::size_t>(std::clamp((y - gy_) / cell_, 0.0, static_cast<double>(ny_ - 1)));
    bool in = false;
    for (std::size_t c = column(x); c < nx_; ++c)
        for (std::size_t i : cellOf(j * nx_ + c)) {
            const Edge& e = edges_[i];
            if ((e.y2 > y) == (e.y1 > y)) continue;
            const double cross = e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
            if (cross > x && column(cross) == c) in = !in;
        }
    return in;
}

bool SlabDepth::Outside(double x, double y) const {
    if (!closed_ || holds(x, y)) return false;
    std::vector<std::size_t> near;
    edgesNear(x - tol_, y - tol_, x + tol_, y + tol_, near);
    for (std::size_t i : near) {
        const Edge& e = edges_[i];
        if (!(segmentDistance(e.x1, e.y1, e.x2, e.y2, x, y) > tol_)) return false;
    }
    return true;
}

std::optional<SlabDepth::Point> SlabDepth::PointOutside(const std::vector<Point>& corners) const {
    if (!closed_ || corners.size() < 3) return std::nullopt;
    if (corners.size() != 4) return convexPointOutside(corners);
    // A quadrilateral with a reflex corner as the two triangles on the
    // diagonal from it.
    const auto turn = [&](std::size_t i) {
        const auto& [ax, ay] = corners[(i + 3) % 4];
        const auto& [bx, by] = corners[i];
        const auto& [cx, cy] = corners[(i + 1) % 4];
        return (bx - ax) * (cy - by) - (by - ay) * (cx - bx);
    };
    std::size_t reflex = 4;
    for (std::size_t i = 0; i < 4; ++i)
        if (turn(i) < 0.0) reflex = i;
    if (reflex == 4) return convexPointOutside(corners);
    const Point &a = corners[reflex], &b = corners[(reflex + 1) % 4], &c = corners[(reflex + 2) % 4], &e = corners[(reflex + 3) % 4];
    if (auto found = convexPointOutside({a, b, c})) return found;
    return convexPointOutside({c, e, a});
}

std::optional<SlabDepth::Point> SlabDepth::convexPointOutside(const std::vector<Point>& polygon) const {
    // The widened border: at `reach` from the edges (a millionth beyond
    // tol), less what lies nearer than `nearer` to any edge.
    const double reach = tol_ * (1.0 + 1e-6), nearer = reach * (1.0 - 1e-9);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto& [x, y] : polygon) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    std::vector<std::size_t> candidates, covering;
    const double corner = reach / std::cos(kTurn / (2.0 * kCornerSides));
    edgesNear(x0 - corner, y0 - corner, x1 + corner, y1 + corner, candidates);
    // Only an edge that comes within `corner` of the element can bound a
    // point of it.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](std::size_t i) {
                                        const Edge& e = edges_[i];
                                        return !meetsBox(e.x1, e.y1, e.x2, e.y2, x0 - corner, y0 - corner, x1 + corner, y1 + corner);
                                    }),
                     candidates.end());
    if (candidates.empty()) return std::nullopt;
    std::vector<std::pair<double, double>> covered;
    // Whether a point of the piece from p to q inside the polygon lies
    // outside the slab, nearer to no edge than `nearer`.
    const auto search = [&](Point p, Point q) -> std::optional<Point> {
        const Point d(q.first - p.first, q.second - p.second);
        double from = 0.0, to = 1.0;
        for (std::size_t k = 0; k < polygon.size() && from < to; ++k) {
            const Point& a = polygon[k];
            const Point& b = polygon[(k + 1) % polygon.size()];
            const double ex = b.first - a.first, ey = b.second - a.second;
            const double c0 = ex * (p.second - a.second) - ey * (p.first - a.first), c1 = ex * d.second - ey * d.first;  // >= 0 inside
            if (c1 == 0.0) {
                if (c0 < 0.0) return std::nullopt;
            } else if (c1 > 0.0) {
                from = std::max(from, -c0 / c1);
            } else {
                to = std::min(to, -c0 / c1);
            }
        }
        const double length = std::hypot(d.first, d.second);
        const double least = 1e-7 * tol_ / std::max(length, 1e-300);  // a gap shorter is rounding
        if (!(to - from > least)) return std::nullopt;
        edgesNear(std::min(p.first + from * d.first, p.first + to * d.first) - nearer,
                  std::min(p.second + from * d.second, p.second + to * d.second) - nearer,
                  std::max(p.first + from * d.first, p.first + to * d.first) + nearer,
                  std::max(p.second + from * d.second, p.second + to * d.second) + nearer, covering);
        covered.clear();
        for (std::size_t i : covering) {
            const Edge& f = edges_[i];
            const auto span = nearerThan(p, d, {f.x1, f.y1}, {f.x2, f.y2}, nearer);
            if (span.first < span.second) covered.push_back(span);
        }
        std::sort(covered.begin(), covered.end());
        double at = from;
        for (std::size_t k = 0; k <= covered.size() && at < to; ++k) {
            const double next = k < covered.size() ? std::min(covered[k].first, to) : to;
            if (next - at > least) {
                const Point middle(p.first + (at + next) / 2.0 * d.first, p.second + (at + next) / 2.0 * d.second);
                if (!holds(middle.first, middle.second)) return middle;
            }
            if (k < covered.size()) at = std::max(at, covered[k].second);
        }
        return std::nullopt;
    };
    for (std::size_t i : candidates) {
        const Edge& e = edges_[i];
        const double length = std::hypot(e.x2 - e.x1, e.y2 - e.y1);
        const double side = e.slabLeft ? 1.0 : -1.0;  // the offset away from the slab: right of a slab on the left
        const double nx = side * (e.y2 - e.y1) / length * reach, ny = -side * (e.x2 - e.x1) / length * reach;
        // The offset, unless the element lies wholly on the slab's side of it.
        const auto outward = [&](const Point& c) { return -side * ((e.x2 - e.x1) * (c.second - e.y1) - (e.y2 - e.y1) * (c.first - e.x1)) / length; };
        if (std::any_of(polygon.begin(), polygon.end(), [&](const Point& c) { return outward(c) >= reach; }))
            if (auto found = search({e.x1 + nx, e.y1 + ny}, {e.x2 + nx, e.y2 + ny})) return found;
        // The polygon about the edge's start, but for its sides on the slab's
        // side of both edges that meet there (in the slab near the corner,
        // and no point there is nearer to the corner than to another edge).
        const auto inSlab = [&](double x, double y) {
            const double across = (e.x2 - e.x1) * (y - e.y1) - (e.y2 - e.y1) * (x - e.x1);
            const double acrossBefore = e.bx * (y - e.y1) - e.by * (x - e.x1);
            return side * across > 0.0 && side * acrossBefore > 0.0;
        };
        if (!(e.x1 >= x0 - corner && e.x1 <= x1 + corner && e.y1 >= y0 - corner && e.y1 <= y1 + corner) ||
            std::all_of(polygon.begin(), polygon.end(), [&](const Point& c) { return inSlab(c.first, c.second); }))
            continue;
        static const std::array<Point, kCornerSides + 1> around = [] {
            std::array<Point, kCornerSides + 1> unit;
            for (int k = 0; k <= kCornerSides; ++k) unit[static_cast<std::size_t>(k)] = {std::cos(kTurn * k / kCornerSides), std::sin(kTurn * k / kCornerSides)};
            return unit;
        }();
        for (std::size_t k = 0; k < kCornerSides; ++k) {
            const Point from(e.x1 + corner * around[k].first, e.y1 + corner * around[k].second);
            const Point to(e.x1 + corner * around[k + 1].first, e.y1 + corner * around[k + 1].second);
            if (inSlab(from.first, from.second) && inSlab(to.first, to.second)) continue;
            if (auto found = search(from, to)) return found;
        }
    }
    return std::nullopt;
}

namespace {

// How far a point of a border side lies from the arc p beyond the rise of
// the side's straight run from a to b as a chord of it, when both ends lie
// on the arc's circle (within tol): else the plain distance off. A chord a
// net follows an arc by rises at most half its longest side above the arc
// (a generated chord of at most a quarter circle, divided once by the
// refinement; a flatter one divided more often): a rise beyond that is an
// arc bulging past a straight border the net does not follow, and counts.
double offChord(const OutlinePiece& p, Point a, Point b, double longestSide, double off, double tol) {
    const double r = radiusOf(p);
    const auto onCircle = [&](Point q) { return std::fabs(std::hypot(q.first - p.XC, q.second - p.YC) - r) <= tol; };
    if (!isArc(p) || !onCircle(a) || !onCircle(b)) return off;
    const double chord = std::hypot(b.first - a.first, b.second - a.second);
    const double rise = r - std::sqrt(std::max(0.0, r * r - chord * chord / 4.0));
    if (rise > longestSide / 2.0 + tol) return off;
    return std::max(0.0, off - rise);
}

// The distance from (x, y) to the piece: an arc along its sweep.
double pieceDistance(const OutlinePiece& p, double x, double y) {
    if (!isArc(p)) return segmentDistance(p.X1, p.Y1, p.X2, p.Y2, x, y);
    if (alongArc(p, x, y) <= std::fabs(sweepOf(p))) return std::fabs(std::hypot(x - p.XC, y - p.YC) - radiusOf(p));
    return std::min(std::hypot(x - p.X1, y - p.Y1), std::hypot(x - p.X2, y - p.Y2));
}

}  // namespace

double OutlineDeparture(const Declar& d, const ProjectNet& net, double tol) {
    std::vector<OutlinePiece> pieces;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(d.OutlinePieceCount, 0)) && k < d.OutlinePieces.size(); ++k)
        pieces.push_back(d.OutlinePieces[k]);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(d.OpeningCount, 0)) && s < d.OpeningPieces.size() &&
                            s < d.OpeningPieceCount.size();
         ++s)
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(d.OpeningPieceCount[s], 0)) && k < d.OpeningPieces[s].size(); ++k)
            pieces.push_back(d.OpeningPieces[s][k]);
    const std::vector<std::pair<std::size_t, std::size_t>> sides = NetBorderSides(net);
    if (pieces.empty() || sides.empty()) return 0.0;
    // A net naming nodes it lacks is the opening check's to refuse.
    const std::size_t nodeCount = static_cast<std::size_t>(std::max<std::int16_t>(net.NodeCount, 0));
    if (std::any_of(sides.begin(), sides.end(), [&](const auto& side) {
            return side.first < 1 || side.second < 1 || side.first > nodeCount || side.second > nodeCount ||
                   nodeCount >= net.NodeX.size() || nodeCount >= net.NodeY.size();
        }))
        return 0.0;
    const auto at = [&](std::size_t n) { return Point(net.NodeX[n], net.NodeY[n]); };

    // Each border side as part of the longest straight run of border sides
    // it lies in (every node of the run within tol of the line joining its
    // ends): a net follows an arc by such chords, refinement nodes lying on
    // them.
    const std::size_t nodes = nodeCount + 1;
    std::vector<long> startsAt(nodes, -1), endsAt(nodes, -1);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        long& start = startsAt[sides[i].first];
        long& end = endsAt[sides[i].second];
        start = start == -1 ? static_cast<long>(i) : -2;  // a node where parts meet goes on nowhere
        end = end == -1 ? static_cast<long>(i) : -2;
    }
    std::vector<std::pair<std::size_t, std::size_t>> chordOf(sides.size(), {0, 0});
    std::vector<double> runLongest(sides.size(), 0.0);  // the longest side of each side's run
    std::vector<bool> done(sides.size(), false);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        if (done[i]) continue;
        std::vector<std::size_t> run = {i};
        std::vector<std::size_t> points = {sides[i].first, sides[i].second};
        const auto straight = [&](std::size_t from, std::size_t to) {
            const auto f = at(from);
            const auto t = at(to);
            const double fx = f.first, fy = f.second, tx = t.first, ty = t.second;  // (no capture of bindings)
            return std::all_of(points.begin(), points.end(), [&](std::size_t n) {
                const auto [x, y] = at(n);
                return segmentDistance(fx, fy, tx, ty, x, y) <= tol;
            });
        };
        for (long j = startsAt[points.back()]; j >= 0 && !done[static_cast<std::size_t>(j)] && run.size() < sides.size() &&
                                               straight(points.front(), sides[static_cast<std::size_t>(j)].second);
             j = startsAt[points.back()])
            run.push_back(static_cast<std::size_t>(j)), points.push_back(sides[static_cast<std::size_t>(j)].second),
                done[static_cast<std::size_t>(j)] = true;
        for (long j = endsAt[points.front()]; j >= 0 && !done[static_cast<std::size_t>(j)] && run.size() < sides.size() &&
                                             static_cast<std::size_t>(j) != i &&
                                             straight(sides[static_cast<std::size_t>(j)].first, points.back());
             j = endsAt[points.front()])
            run.push_back(static_cast<std::size_t>(j)), points.insert(points.begin(), sides[static_cast<std::size_t>(j)].first),
                done[static_cast<std::size_t>(j)] = true;
        done[i] = true;
        double longestInRun = 0.0;
        for (std::size_t k : run) {
            const auto [ax, ay] = at(sides[k].first);
            const auto [bx, by] = at(sides[k].second);
            longestInRun = std::max(longestInRun, std::hypot(bx - ax, by - ay));
        }
        for (std::size_t k : run) chordOf[k] = {points.front(), points.back()}, runLongest[k] = longestInRun;
    }

    // The net's border from the stored pieces: each side's ends and middle,
    // allowed the rise of its chord over an arc.
    double departure = 0.0, longest = 0.0;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const auto [a, b] = sides[i];
        const auto [ax, ay] = at(a);
        const auto [bx, by] = at(b);
        longest = std::max(longest, std::hypot(bx - ax, by - ay));
        for (const Point& q : {at(a), at(b), Point((ax + bx) / 2.0, (ay + by) / 2.0)}) {
            double off = HUGE_VAL;
            for (const OutlinePiece& p : pieces)
                off = std::min(off, offChord(p, at(chordOf[i].first), at(chordOf[i].second), runLongest[i],
                                             pieceDistance(p, q.first, q.second), tol));
            departure = std::max(departure, off);
        }
    }
    // The stored pieces from the net's border, at points at most half the
    // longest border side apart.
    const double step = std::max(longest / 2.0, 1e-9);
    for (const OutlinePiece& p : pieces) {
        const bool arc = isArc(p);
        const double sweep = arc ? sweepOf(p) : 0.0, r = arc ? radiusOf(p) : 0.0;
        const double length = arc ? std::fabs(sweep) * r : std::hypot(p.X2 - static_cast<double>(p.X1), p.Y2 - static_cast<double>(p.Y1));
        const int parts = static_cast<int>(std::clamp(std::ceil(length / step), 1.0, 1024.0));
        const double a0 = std::atan2(p.Y1 - static_cast<double>(p.YC), p.X1 - static_cast<double>(p.XC));
        for (int i = 0; i <= parts; ++i) {
            const double t = static_cast<double>(i) / parts;
            const double x = arc ? p.XC + r * std::cos(a0 + t * sweep) : p.X1 + t * (p.X2 - static_cast<double>(p.X1));
            const double y = arc ? p.YC + r * std::sin(a0 + t * sweep) : p.Y1 + t * (p.Y2 - static_cast<double>(p.Y1));
            double nearest = HUGE_VAL;
            for (std::size_t i = 0; i < sides.size(); ++i) {
                const auto [ax, ay] = at(sides[i].first);
                const auto [bx, by] = at(sides[i].second);
                nearest = std::min(nearest, offChord(p, at(chordOf[i].first), at(chordOf[i].second), runLongest[i],
                                                     segmentDistance(ax, ay, bx, by, x, y), tol));
            }
            departure = std::max(departure, nearest);
        }
    }
    return departure;
}

}  // namespace orvelo
