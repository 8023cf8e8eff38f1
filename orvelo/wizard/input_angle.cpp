#include "orvelo/wizard/input_angle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "platform/runtime/strings.h"
#include "outside/quillon/language_text.h"

namespace orvelo {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0.0, y = 0.0;
};
Vec operator+(Vec p, Vec q) { return {p.x + q.x, p.y + q.y}; }
Vec operator-(Vec p, Vec q) { return {p.x - q.x, p.y - q.y}; }
Vec operator*(double s, Vec p) { return {s * p.x, s * p.y}; }
double dot(Vec p, Vec q) { return p.x * q.x + p.y * q.y; }
double cross(Vec p, Vec q) { return p.x * q.y - p.y * q.x; }
double length(Vec p) { return std::hypot(p.x, p.y); }

// A straight piece from a to b, or an arc from a to b about c (anticlockwise
// when ccw; a whole circle when a and b coincide).
struct Piece {
    Vec a, b;
    bool arc = false;
    Vec c;
    bool ccw = false;
    Vec low, high;  // bounding box
};

class Geometry {
public:
    explicit Geometry(double tolerance) : tol_(tolerance) {}

    // The smallest angle between a direction of p and one of q at the
    // points where they meet (180 when they do not).
    double smallestAngle(const Piece& p, const Piece& q) const {
        if (p.high.x < q.low.x - tol_ || q.high.x < p.low.x - tol_ || p.high.y < q.low.y - tol_ ||
            q.high.y < p.low.y - tol_)
            return 180.0;
        std::vector<Vec> points = {p.a, p.b, q.a, q.b};
        if (!p.arc && !q.arc) {
            const Vec dp = p.b - p.a, dq = q.b - q.a;
            const double denominator = cross(dp, dq);
            if (std::abs(denominator) > 1e-12 * length(dp) * length(dq))
                points.push_back(p.a + (cross(q.a - p.a, dq) / denominator) * dp);
        } else if (p.arc != q.arc) {
            lineCircle(p.arc ? q : p, p.arc ? p : q, points);
        } else {
            circleCircle(p, q, points);
        }
        double smallest = 180.0;
        for (const Vec& x : points) {
            if (!on(p, x) || !on(q, x)) continue;
            for (const Vec& u : directions(p, x))
                for (const Vec& v : directions(q, x))
                    smallest = std::min(smallest, std::atan2(std::abs(cross(u, v)), dot(u, v)) * 180.0 / kPi);
        }
        return smallest;
    }

private:
    bool near(Vec p, Vec q) const { return length(p - q) <= tol_; }
    bool whole(const Piece& p) const { return p.arc && near(p.a, p.b); }

    // The turn from a to x about the arc's centre in its direction, radians
    // in [0, 2 pi).
    static double turn(const Piece& p, Vec x) {
        const Vec ra = p.a - p.c, rx = x - p.c;
        double angle = std::atan2(cross(ra, rx), dot(ra, rx));
        if (!p.ccw) angle = -angle;
        return angle < 0.0 ? angle + 2.0 * kPi : angle;
    }

    bool on(const Piece& p, Vec x) const {
        if (near(x, p.a) || near(x, p.b)) return true;
        if (p.arc) {
            if (std::abs(length(x - p.c) - length(p.a - p.c)) > tol_) return false;
            return whole(p) || turn(p, x) < turn(p, p.b);
        }
        const Vec d = p.b - p.a;
        const double squared = dot(d, d);
        if (squared <= tol_ * tol_) return false;
        const double t = dot(x - p.a, d) / squared;
        return t > 0.0 && t < 1.0 && std::abs(cross(d, x - p.a)) <= tol_ * std::sqrt(squared);
    }

    // The directions in which the piece leaves x: forward unless x is its
    // end, backward unless x is its start (an arc by its tangent).
    std::vector<Vec> directions(const Piece& p, Vec x) const {
        Vec forward = p.b - x, backward = p.a - x;
        if (p.arc) {
            const Vec r = x - p.c;
            forward = p.ccw ? Vec{-r.y, r.x} : Vec{r.y, -r.x};
            backward = -1.0 * forward;
        }
        std::vector<Vec> result;
        if (!near(x, p.b) || whole(p)) result.push_back(forward);
        if (!near(x, p.a) || whole(p)) result.push_back(backward);
        return result;
    }

    static void lineCircle(const Piece& line, const Piece& arc, std::vector<Vec>& points) {
        const Vec d = line.b - line.a, f = line.a - arc.c;
        const double a = dot(d, d), b = 2.0 * dot(f, d), c = dot(f, f) - dot(arc.a - arc.c, arc.a - arc.c);
        const double discriminant = b * b - 4.0 * a * c;
        if (a <= 0.0 || discriminant < 0.0) return;
        for (const double sign : {-1.0, 1.0})
            points.push_back(line.a + ((-b + sign * std::sqrt(discriminant)) / (2.0 * a)) * d);
    }

    static void circleCircle(const Piece& p, const Piece& q, std::vector<Vec>& points) {
        const double rp = length(p.a - p.c), rq = length(q.a - q.c);
        const Vec between = q.c - p.c;
        const double d = length(between);
        if (d <= 0.0 || d > rp + rq || d < std::abs(rp - rq)) return;
        const double along = (rp * rp - rq * rq + d * d) / (2.0 * d);
        const double across = std::sqrt(std::max(0.0, rp * rp - along * along));
        const Vec unit = (1.0 / d) * between, normal{-unit.y, unit.x};
        points.push_back(p.c + along * unit + across * normal);
        points.push_back(p.c + along * unit - across * normal);
    }

    double tol_;
};

Piece pieceOf(const OutlinePiece& source) {
    Piece p;
    p.a = {source.X1, source.Y1};
    p.b = {source.X2, source.Y2};
    p.arc = source.IsArc;
    p.c = {source.XC, source.YC};
    p.ccw = source.Direction;
    return p;
}

}  // namespace

namespace {

// The pieces of the input: outline and opening pieces, then the lines.
std::vector<Piece> inputPieces(const Declar& d) {
    std::vector<Piece> pieces;
    auto addPieces = [&](const std::vector<OutlinePiece>& source, std::int32_t count) {
        for (std::int32_t i = 1; i <= count && i < static_cast<std::int32_t>(source.size()); ++i)
            pieces.push_back(pieceOf(source[static_cast<std::size_t>(i)]));
    };
    addPieces(d.OutlinePieces, d.OutlinePieceCount);
    for (std::int32_t o = 1; o <= d.OpeningCount && o < static_cast<std::int32_t>(d.OpeningPieces.size()) &&
                             o < static_cast<std::int32_t>(d.OpeningPieceCount.size());
         ++o)
        addPieces(d.OpeningPieces[static_cast<std::size_t>(o)], d.OpeningPieceCount[static_cast<std::size_t>(o)]);
    for (std::int32_t l = 1;
         l <= d.LineCount && l < static_cast<std::int32_t>(std::min(d.LineStart.size(), d.LineEnd.size())); ++l) {
        const auto& start = d.LineStart[static_cast<std::size_t>(l)];
        const auto& end = d.LineEnd[static_cast<std::size_t>(l)];
        Piece line;
        line.a = {start.X, start.Y};
        line.b = {end.X, end.Y};
        pieces.push_back(line);
    }
    return pieces;
}

}  // namespace

double SmallestInputAngle(const Declar& d) {
    std::vector<Piece> pieces = inputPieces(d);

    // Points closer than a millionth of the slab's extent are one point:
    // the input's coordinates are single precision.
    double extent = 0.0;
    for (Piece& p : pieces) {
        p.low = {std::min(p.a.x, p.b.x), std::min(p.a.y, p.b.y)};
        p.high = {std::max(p.a.x, p.b.x), std::max(p.a.y, p.b.y)};
        if (p.arc) {
            const double r = length(p.a - p.c);
            p.low = {p.c.x - r, p.c.y - r};
            p.high = {p.c.x + r, p.c.y + r};
        }
        extent = std::max({extent, std::abs(p.low.x), std::abs(p.low.y), std::abs(p.high.x), std::abs(p.high.y)});
    }
    const Geometry geometry(1e-6 * (1.0 + extent));
    double smallest = 180.0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            smallest = std::min(smallest, geometry.smallestAngle(pieces[i], pieces[j]));
    return smallest;
}

namespace {

// The smallest angle of the triangle `element` of the net in d, and its
// centroid.
double triangleSmallestAngle(const Declar& d, const NetElement& element, double& x, double& y) {
    double smallest = 180.0;
    x = 0.0, y = 0.0;
    for (int k = 0; k < 3; ++k) {
        const auto at = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k + 1)]);
        const auto a = static_cast<std::size_t>(element.Node[static_cast<std::size_t>((k + 1) % 3 + 1)]);
        const auto b = static_cast<std::size_t>(element.Node[static_cast<std::size_t>((k + 2) % 3 + 1)]);
        const Vec u{static_cast<double>(d.NodeX[a]) - d.NodeX[at], static_cast<double>(d.NodeY[a]) - d.NodeY[at]};
        const Vec v{static_cast<double>(d.NodeX[b]) - d.NodeX[at], static_cast<double>(d.NodeY[b]) - d.NodeY[at]};
        smallest = std::min(smallest, std::atan2(std::fabs(cross(u, v)), dot(u, v)) * 180.0 / kPi);
        x += d.NodeX[at] / 3.0, y += d.NodeY[at] / 3.0;
    }
    return smallest;
}

}  // namespace

double SmallestNetAngle(const Declar& d) {
    double smallest = 180.0, x = 0.0, y = 0.0;
    for (std::int32_t e = 1; e <= d.ElementCount; ++e) {
        const NetElement& element = d.ElementList[static_cast<std::size_t>(e)];
        if (element.CornerCount == 3) smallest = std::min(smallest, triangleSmallestAngle(d, element, x, y));
    }
    return smallest;
}

namespace {

// The smallest angle of the triangles of the project grid's cell that holds
// (x, y): its narrower side against its wider (45 for a square cell). Beyond
// the grid the cells are those of its first or last spacing, as the
// generator extends it.
double gridCellAngleAt(const Declar& d, double x, double y) {
    const auto spacing = [](const std::vector<float>& lines, std::int16_t count, double at) {
        const std::size_t last = std::min(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)) + 1, lines.size() - 1);
        if (last < 2) return 0.0;
        std::size_t k = 2;
        while (k < last && at > lines[k]) ++k;
        return static_cast<double>(lines[k]) - lines[k - 1];
    };
    const double w = d.GridX.empty() ? 0.0 : spacing(d.GridX, d.GridCountX, x);
    const double h = d.GridY.empty() ? 0.0 : spacing(d.GridY, d.GridCountY, y);
    if (!(w > 0.0 && h > 0.0)) return 45.0;
    return std::atan(std::min(w, h) / std::max(w, h)) * 180.0 / kPi;
}

// The triangle of a grid-based net furthest under what the net keeps where
// it lies (half of 30 degrees, or of the smallest angle of the triangles of
// the project grid's cell under its centre where that is smaller): its
// smallest angle and that bound, (180, 15) when none is under its bound.
std::pair<double, double> gridNetAngleMissed(const Declar& d) {
    std::pair<double, double> worst{180.0, 15.0};
    double furthest = 0.0;
    for (std::int32_t e = 1; e <= d.ElementCount; ++e) {
        const NetElement& element = d.ElementList[static_cast<std::size_t>(e)];
        if (element.CornerCount != 3) continue;
        double x = 0.0, y = 0.0;
        const double smallest = triangleSmallestAngle(d, element, x, y);
        const double kept = std::min(30.0, gridCellAngleAt(d, x, y)) / 2.0;
        if (kept - smallest > furthest) furthest = kept - smallest, worst = {smallest, kept};
    }
    return worst;
}

constexpr double kAngleSlack = 0.05;  // degrees a net may miss what it keeps by unnoticed
constexpr double kGradingReach = 4.0;  // how many of its longest sides a triangle may lie from pinned data it owes its angle to

// The distance from x to the piece (an arc along its sweep).
double distanceTo(const Piece& p, Vec x) {
    if (p.arc) {
        const Vec ra = p.a - p.c, rx = x - p.c, rb = p.b - p.c;
        const auto turn = [&](Vec r) {
            double angle = std::atan2(cross(ra, r), dot(ra, r));
            if (!p.ccw) angle = -angle;
            return angle < 0.0 ? angle + 2.0 * kPi : angle;
        };
        const double sweep = length(rb - ra) <= 1e-12 * (1.0 + length(ra)) ? 2.0 * kPi : turn(rb);
        if (turn(rx) <= sweep) return std::abs(length(rx) - length(ra));
        return std::min(length(x - p.a), length(x - p.b));
    }
    const Vec d = p.b - p.a;
    const double squared = dot(d, d);
    const double t = squared > 0.0 ? std::clamp(dot(x - p.a, d) / squared, 0.0, 1.0) : 0.0;
    return length(x - (p.a + t * d));
}

// What the smallest angle of the net owes to pinned point data: the place
// of the data, how far it stands from the nearest other fixed thing of the
// input, and that thing when it is a point (else a piece of the outline,
// an opening or a line).
struct PinnedCause {
    Vec place;
    double apart = HUGE_VAL;
    bool toPoint = false;
    Vec other;
};

bool pinnedCause(const Declar& d, const std::vector<PointDataPlace>& pinned, double kept, PinnedCause& cause) {
    // The triangle of the smallest angle.
    double smallest = 180.0;
    Vec corners[3];
    double longest = 0.0, extent = 0.0;
    for (std::int32_t e = 1; e <= d.ElementCount; ++e) {
        const NetElement& element = d.ElementList[static_cast<std::size_t>(e)];
        if (element.CornerCount != 3) continue;
        Vec c[3];
        for (int k = 0; k < 3; ++k) {
            const auto n = static_cast<std::size_t>(element.Node[static_cast<std::size_t>(k + 1)]);
            c[k] = {d.NodeX[n], d.NodeY[n]};
            extent = std::max({extent, std::abs(c[k].x), std::abs(c[k].y)});
        }
        for (int k = 0; k < 3; ++k) {
            const Vec u = c[(k + 1) % 3] - c[k], v = c[(k + 2) % 3] - c[k];
            const double angle = std::atan2(std::fabs(cross(u, v)), dot(u, v)) * 180.0 / kPi;
            if (angle < smallest) {
                smallest = angle;
                std::copy(c, c + 3, corners);
                longest = std::max({length(c[1] - c[0]), length(c[2] - c[1]), length(c[0] - c[2])});
            }
        }
    }
    if (pinned.empty() || !(longest > 0.0)) return false;
    const double same = 1e-6 * (1.0 + extent);
    std::vector<Piece> pieces = inputPieces(d);
    std::vector<Vec> points;
    for (const PointDataPlace& place : pinned) points.push_back({place.x, place.y});
    for (std::int32_t s = 1; s <= d.SinglePointCount && s < static_cast<std::int32_t>(d.SinglePoints.size()); ++s)
        points.push_back({d.SinglePoints[static_cast<std::size_t>(s)].X, d.SinglePoints[static_cast<std::size_t>(s)].Y});
    const double reach = longest * std::tan(std::min(kept, 45.0) * kPi / 180.0);
    bool found = false;
    for (const PointDataPlace& place : pinned) {
        const Vec p{place.x, place.y};
        // The net grades its elements down to such a place over a few of
        // their sizes: a triangle that far off is still its doing.
        if (std::min({length(p - corners[0]), length(p - corners[1]), length(p - corners[2])}) > kGradingReach * longest) continue;
        PinnedCause here;
        here.place = p;
        for (const Piece& piece : pieces)
            if (const double apart = distanceTo(piece, p); apart > same && apart < here.apart) here.apart = apart, here.toPoint = false;
        for (const Vec& q : points)
            if (const double apart = length(q - p); apart > same && apart < here.apart)
                here.apart = apart, here.toPoint = true, here.other = q;
        if (here.apart <= reach && (!found || here.apart < cause.apart)) cause = here, found = true;
    }
    return found;
}

}  // namespace

std::string SmallestAngleNote(const Declar& d, const std::vector<PointDataPlace>& pinned, float refinedTo) {
    const bool triangulated = d.MeshType == 5;
    if (!triangulated && !(d.MeshType >= 0 && d.MeshType <= 4)) return "";
    const bool refinedLower = triangulated && refinedTo > 0.0f && refinedTo < d.MinAngle;
    // (A grid-based net is judged where each triangle lies: a narrow bay
    // excuses its own cells only.)
    const auto [reached, kept] = triangulated ? std::pair<double, double>{SmallestNetAngle(d), d.MinAngle} : gridNetAngleMissed(d);
    const double forced = refinedLower ? HUGE_VAL : SmallestInputAngle(d) / (triangulated ? 1.0 : 2.0);
    if (!(reached < kept - kAngleSlack && reached < forced - kAngleSlack)) return "";
    if (refinedLower)
        return LanguageTexts().GetText(quillon::TextNo(190520),
                                       {rt::Variant("|1"), rt::Variant(MessageDecimals(reached, 1)),
                                        rt::Variant("|2"), rt::Variant(MessageNumber(static_cast<double>(d.MinAngle), 6)),
                                        rt::Variant("|3"), rt::Variant(MessageNumber(static_cast<double>(refinedTo), 6))});
    if (PinnedCause cause; pinnedCause(d, pinned, kept, cause)) {
        std::vector<rt::Variant> pairs = {rt::Variant("|1"), rt::Variant(MessageDecimals(reached, 1)),
                                          rt::Variant("|2"), rt::Variant(MessageNumber(std::round(kept * 10.0) / 10.0, 6)),
                                          rt::Variant("|3"), rt::Variant(MessagePlace(cause.place.x, cause.place.y, 6)),
                                          rt::Variant("|4"), rt::Variant(rt::trim(MessageNumber(cause.apart, 3) + " " + d.LengthUnit))};
        if (cause.toPoint) pairs.insert(pairs.end(), {rt::Variant("|5"), rt::Variant(MessagePlace(cause.other.x, cause.other.y, 6))});
        return LanguageTexts().GetText(quillon::TextNo(cause.toPoint ? 190425 : 190424), pairs);
    }
    const std::string floor = MessageNumber(triangulated ? static_cast<double>(d.MinAngle) : std::round(kept * 10.0) / 10.0, 6);
    return LanguageTexts().GetText(quillon::TextNo(triangulated ? 190303 : 190304),
                                   {rt::Variant("|1"), rt::Variant(MessageDecimals(reached, 1)), rt::Variant("|2"), rt::Variant(floor)});
}

}  // namespace orvelo
