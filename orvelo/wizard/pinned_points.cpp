#include "orvelo/wizard/pinned_points.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/model/declar.h"
#include "orvelo/model/net.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"

namespace orvelo {

namespace {

struct Side {
    double x1, y1, x2, y2;
    double band;  // how near to it a place counts as on the border
    bool arc = false;  // a chord of the stepping of an arc about (cx, cy) of radius r
    double cx = 0.0, cy = 0.0, r = 0.0;
};

// The sides of the outline's and the openings' pieces as the input checks
// step them; an arc's chords stand off the arc by up to a thousandth of
// its radius, which its band covers.
std::vector<Side> borderSides(const BasDelaunay& m, double tol) {
    std::vector<Side> sides;
    std::vector<std::pair<double, double>> points;
    const auto add = [&](const OutlinePiece& piece) {
        points.clear();
        AppendPiecePoints(piece, points);
        points.emplace_back(piece.X2, piece.Y2);
        const double r = std::hypot(double(piece.X1) - piece.XC, double(piece.Y1) - piece.YC);
        const bool arc = piece.IsArc && r < 10000.0;
        const double band = tol + (arc ? 0.001 * r : 0.0);
        for (std::size_t k = 1; k < points.size(); ++k)
            sides.push_back({points[k - 1].first, points[k - 1].second, points[k].first, points[k].second, band, arc, piece.XC, piece.YC, r});
    };
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOutlineCount, 0)); ++k)
        add(m.MeshOutline[k]);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)); ++s)
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)); ++k)
            add(m.MeshOpenings[s][k]);
    return sides;
}

double distanceToSide(const Side& s, double x, double y) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

// In the slab by the even-odd rule over every side, or on its border.
bool inSlab(const std::vector<Side>& sides, double x, double y) {
    bool inside = false;
    for (const Side& s : sides) {
        if (distanceToSide(s, x, y) < s.band) return true;
        if ((s.y1 > y) != (s.y2 > y) && x < s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1)) inside = !inside;
    }
    return inside;
}

// The places taken, by cells of the tolerance: a place within the tolerance
// of one lies in its cell or a neighbouring one.
class TakenPlaces {
public:
    explicit TakenPlaces(double tol) : tol_(tol) {}
    bool takes(float x, float y) {
        if (holds(x, y)) return false;
        cells_[key(cell(x), cell(y))].emplace_back(x, y);
        return true;
    }

    bool holds(float x, float y) const {
        const std::int64_t cx = cell(x), cy = cell(y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto found = cells_.find(key(i, j));
                if (found == cells_.end()) continue;
                for (const auto& [px, py] : found->second)
                    if (CloserThan(px, x, tol_) && CloserThan(py, y, tol_)) return true;
            }
        return false;
    }

private:
    std::int64_t cell(float v) const { return static_cast<std::int64_t>(std::floor(double(v) / tol_)); }
    static std::uint64_t key(std::int64_t i, std::int64_t j) {
        return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
    }
    double tol_;
    std::unordered_map<std::uint64_t, std::vector<std::pair<float, float>>> cells_;
};

// The part of member a + t u (0 <= t <= length) that lies along the
// segment c-d: both ends of c-d within tol of the member's line, and the
// overlap longer than tol. Positions along the member.
bool collinearStretch(const MemberLine& a, double ux, double uy, double length, double cx, double cy, double dx,
                      double dy, double tol, double& from, double& to) {
    const double ax = a.x1, ay = a.y1;
    if (std::fabs(ux * (cy - ay) - uy * (cx - ax)) > tol || std::fabs(ux * (dy - ay) - uy * (dx - ax)) > tol)
        return false;
    const double tc = ux * (cx - ax) + uy * (cy - ay), td = ux * (dx - ax) + uy * (dy - ay);
    from = std::max(0.0, std::min(tc, td));
    to = std::min(length, std::max(tc, td));
    return to - from > tol;
}

// The stretch of p-q (positions 0..|p-q| along it) that runs within tol of
// the segment c-d: nearer than tol to its line and over it (to tol beyond
// its ends); its length, and where its middle lies.
double stretchNear(double px, double py, double qx, double qy, double cx, double cy, double dx, double dy,
                   double tol, double& mx, double& my) {
    const double length = std::hypot(qx - px, qy - py), side = std::hypot(dx - cx, dy - cy);
    if (!(length > 0.0) || !(side > 0.0)) return 0.0;
    const double vx = (dx - cx) / side, vy = (dy - cy) / side;
    const double ux = (qx - px) / length, uy = (qy - py) / length;
    // Across and along c-d as functions of the position t on p-q.
    const double n0 = vx * (py - cy) - vy * (px - cx), n1 = vx * uy - vy * ux;
    const double s0 = vx * (px - cx) + vy * (py - cy), s1 = vx * ux + vy * uy;
    double lo = 0.0, hi = length;
    const auto clip = [&](double v0, double v1, double low, double high) {
        if (std::fabs(v1) < 1e-15) {
            if (v0 < low || v0 > high) hi = lo - 1.0;
            return;
        }
        double ta = (low - v0) / v1, tb = (high - v0) / v1;
        if (ta > tb) std::swap(ta, tb);
        lo = std::max(lo, ta), hi = std::min(hi, tb);
    };
    clip(n0, n1, -tol, tol);
    clip(s0, s1, -tol, side + tol);
    if (!(hi > lo)) return 0.0;
    mx = px + ux * (lo + hi) / 2.0, my = py + uy * (lo + hi) / 2.0;
    return hi - lo;
}

// Where p-q crosses or touches s, as a position along p-q; false when it
// does not.
bool crossingAt(double px, double py, double qx, double qy, const Side& s, double& t) {
    const double rx = qx - px, ry = qy - py, sx = s.x2 - s.x1, sy = s.y2 - s.y1;
    const double denominator = rx * sy - ry * sx;
    if (std::fabs(denominator) < 1e-30) return false;
    const double a = ((s.x1 - px) * sy - (s.y1 - py) * sx) / denominator;
    const double b = ((s.x1 - px) * ry - (s.y1 - py) * rx) / denominator;
    if (a < 0.0 || a > 1.0 || b < 0.0 || b > 1.0) return false;
    t = a * std::hypot(rx, ry);
    return true;
}

// Whether p-q is a chord of the border: both ends on arcs (within their
// band) of one circle.
bool chordOfArc(const std::vector<Side>& sides, double tol, double px, double py, double qx, double qy) {
    for (const Side& a : sides) {
        if (!a.arc || !(distanceToSide(a, px, py) < a.band)) continue;
        for (const Side& b : sides)
            if (b.arc && distanceToSide(b, qx, qy) < b.band && std::fabs(a.cx - b.cx) < tol && std::fabs(a.cy - b.cy) < tol &&
                std::fabs(a.r - b.r) < tol)
                return true;
    }
    return false;
}

// Whether a place lies on the border: within the band of one of its sides.
bool onBorder(const std::vector<Side>& sides, double x, double y) {
    for (const Side& s : sides)
        if (distanceToSide(s, x, y) < s.band) return true;
    return false;
}


// The place in the first brackets from `from` on in a generator's message,
// as MessagePlace wrote it; false when there is none.
bool placeIn(const std::string& text, std::size_t from, std::string& place) {
    const std::size_t open = text.find('(', from);
    const std::size_t close = open == std::string::npos ? open : text.find(')', open);
    if (close == std::string::npos || close == open + 1) return false;
    place = text.substr(open + 1, close - open - 1);
    return true;
}

// The coordinates of a place as MessagePlace writes it ("x, y", or "x; y"
// with decimal commas); false when it holds no two numbers.
bool placeCoordinates(const std::string& place, double& x, double& y) {
    const bool comma = place.find("; ") != std::string::npos;
    std::string text = place;
    if (comma) std::replace(text.begin(), text.end(), ',', '.');
    const std::size_t apart = text.find(comma ? "; " : ", ");
    if (apart == std::string::npos) return false;
    char* end = nullptr;
    x = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + apart) return false;
    const char* second = text.c_str() + apart + 2;
    y = std::strtod(second, &end);
    return end != second && *end == '\0';
}

double distanceToLine(const BasDelaunay& m, std::size_t k, double px, double py) {
    const double ax = m.MeshLineStart[k].X, ay = m.MeshLineStart[k].Y, bx = m.MeshLineEnd[k].X, by = m.MeshLineEnd[k].Y;
    const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    const double t = length2 > 0.0 ? std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (ax + t * (bx - ax)), py - (ay + t * (by - ay)));
}

using NodePair = std::pair<std::int16_t, std::int16_t>;

// The sides of the meshers' net by square cells over its nodes' extent:
// the sides that may lie on a segment are found in the cells along it.
class SideCells {
public:
    SideCells(const BasDelaunay& m, const std::vector<NodePair>& sides) : seen_(sides.size(), 0) {
        for (std::size_t n = 1; n <= static_cast<std::size_t>(m.MeshNodeCount); ++n) {
            x0_ = std::min(x0_, double(m.MeshNodeX[n])), y0_ = std::min(y0_, double(m.MeshNodeY[n]));
            x1_ = std::max(x1_, double(m.MeshNodeX[n])), y1_ = std::max(y1_, double(m.MeshNodeY[n]));
        }
        const double extent = std::max(x1_ - x0_, y1_ - y0_);
        cell_ = extent > 0.0 && std::isfinite(extent) ? extent / 128.0 : 1.0;
        nx_ = index(x1_, x0_) + 1, ny_ = index(y1_, y0_) + 1;
        cells_.assign(nx_ * ny_, {});
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const double ax = m.MeshNodeX[sides[i].first], ay = m.MeshNodeY[sides[i].first];
            const double bx = m.MeshNodeX[sides[i].second], by = m.MeshNodeY[sides[i].second];
            for (std::size_t ix = index(std::min(ax, bx), x0_); ix <= index(std::max(ax, bx), x0_); ++ix)
                for (std::size_t iy = index(std::min(ay, by), y0_); iy <= index(std::max(ay, by), y0_); ++iy)
                    cells_[ix + nx_ * iy].push_back(i);
        }
    }

    // f(side index) once for each side in the cells within one cell of the
    // segment p-q.
    template <class F>
    void along(double px, double py, double qx, double qy, F&& f) {
        ++stamp_;
        const double length = std::hypot(qx - px, qy - py);
        const auto steps = static_cast<std::size_t>(std::ceil(length / (cell_ / 2.0)));
        for (std::size_t k = 0; k <= steps; ++k) {
            const double t = steps == 0 ? 0.0 : double(k) / double(steps);
            const std::size_t cx = index(px + (qx - px) * t, x0_), cy = index(py + (qy - py) * t, y0_);
            for (std::size_t ix = cx == 0 ? 0 : cx - 1; ix <= cx + 1 && ix < nx_; ++ix)
                for (std::size_t iy = cy == 0 ? 0 : cy - 1; iy <= cy + 1 && iy < ny_; ++iy)
                    for (const std::size_t i : cells_[ix + nx_ * iy])
                        if (seen_[i] != stamp_) seen_[i] = stamp_, f(i);
        }
    }

private:
    std::size_t index(double v, double low) const {
        const double i = std::floor((v - low) / cell_);
        return i > 0.0 && std::isfinite(i) ? static_cast<std::size_t>(std::min(i, 1e6)) : 0;
    }

    double x0_ = std::numeric_limits<double>::infinity(), y0_ = x0_;
    double x1_ = -std::numeric_limits<double>::infinity(), y1_ = x1_;
    double cell_ = 1.0;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<std::uint32_t> seen_;
    std::uint32_t stamp_ = 0;
};

}  // namespace

std::string MemberNamedRefusal(const std::string& said, const std::vector<std::int16_t>& memberOfLine,
                               const std::string& memberFile) {
    if (std::none_of(memberOfLine.begin(), memberOfLine.end(), [](std::int16_t o) { return o != 0; })) return {};
    const quillon::ClsLanguageText& texts = LanguageTexts();
    const auto told = [&](std::int16_t member, std::int32_t number, const std::string& place) {
        return texts.GetText(rt::Variant(number), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(member)), rt::Variant("|2"),
                                                   rt::Variant(memberFile), rt::Variant("|3"), rt::Variant(place)});
    };
    // A refusal's text up to where its second value stands.
    const auto prefix = [&texts](std::int32_t number, std::size_t line) {
        const std::string marked = texts.GetText(rt::Variant(number), {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(line)),
                                                                     rt::Variant("|2"), rt::Variant("\x01")});
        return marked.substr(0, marked.find('\x01'));
    };
    std::string place;
    // A line within the tolerance of the border, an opening or another line.
    for (std::size_t k = 1; k < memberOfLine.size(); ++k)
        for (const std::int32_t number : {quillon::TextNo(190240), quillon::TextNo(190241), quillon::TextNo(190242)}) {
            const std::string start = prefix(number, k);
            if (start.empty() || said.compare(0, start.size(), start) != 0) continue;
            std::int16_t member = memberOfLine[k];
            if (member == 0 && number == quillon::TextNo(190242)) {  // a line of the file along a member's
                const auto other = static_cast<std::size_t>(std::strtol(said.c_str() + start.size(), nullptr, 10));
                member = other < memberOfLine.size() ? memberOfLine[other] : 0;
            }
            // (The text may end at the bracket of the place.)
            if (member != 0 && placeIn(said, start.size() - 1, place)) return told(member, quillon::TextNo(190401), place);
        }
    // A line the grid-based net could not follow: the member whose line
    // passes nearest the place, when no line of the file passes nearer.
    const std::string followed = texts.GetText(rt::Variant(quillon::TextNo(190095)));
    const std::size_t bracket = followed.find('(');
    double px = 0.0, py = 0.0;
    if (bracket == std::string::npos || said.compare(0, bracket, followed, 0, bracket) != 0 || !placeIn(said, bracket, place) ||
        !placeCoordinates(place, px, py))
        return {};
    const BasDelaunay& m = basDelaunay();
    double nearest = std::numeric_limits<double>::infinity();
    std::int16_t member = 0;
    for (std::size_t k = 1; k < memberOfLine.size() && k < m.MeshLineStart.size() && k < m.MeshLineEnd.size(); ++k) {
        const double distance = distanceToLine(m, k, px, py);
        if (distance < nearest) nearest = distance, member = memberOfLine[k];
    }
    return member != 0 ? told(member, quillon::TextNo(190402), place) : std::string();
}

MemberRefusal AddMemberLines(const std::vector<MemberLine>& members, std::vector<std::int16_t>* memberOfLine) {
    BasDelaunay& m = basDelaunay();
    if (memberOfLine) memberOfLine->assign(static_cast<std::size_t>(std::max<std::int16_t>(m.MeshLineCount, 0)) + 1, 0);
    if (members.empty() || m.MeshOutlineCount < 1) return {};
    SetScaleFromSlabDescription();
    const double tol = CoincidenceTolerance();
    if (!(tol > 0.0) || !std::isfinite(tol)) return {};
    const std::vector<Side> border = borderSides(m, tol);
    // The lines the member parts are measured against: the outline file's
    // first, then the parts handed before.
    std::vector<Side> lines;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshLineCount, 0)); ++k)
        lines.push_back({m.MeshLineStart[k].X, m.MeshLineStart[k].Y, m.MeshLineEnd[k].X, m.MeshLineEnd[k].Y, tol});
    m.MeshLineStart.resize(static_cast<std::size_t>(std::max<std::int16_t>(m.MeshLineCount, 0)) + 1);
    m.MeshLineEnd.resize(m.MeshLineStart.size());

    const std::array<const std::vector<Side>*, 2> measured{&border, &lines};
    std::vector<std::int16_t> owners(m.MeshLineStart.size(), 0);
    const auto handed = [&](MemberRefusal refusal) {
        m.MeshLineCount = checkedNetCount(static_cast<long long>(m.MeshLineStart.size()) - 1);
        if (memberOfLine) *memberOfLine = owners;
        return refusal;
    };
    for (const MemberLine& member : members) {
        if (!std::isfinite(member.x1) || !std::isfinite(member.y1) || !std::isfinite(member.x2) ||
            !std::isfinite(member.y2))
            continue;
        const double length = std::hypot(double(member.x2) - member.x1, double(member.y2) - member.y1);
        if (!(length > tol)) continue;  // its ends are one node (the transfer tells it)
        const double ux = (double(member.x2) - member.x1) / length, uy = (double(member.y2) - member.y1) / length;
        // (A member's own ends exactly: they are pinned nodes.)
        const auto at = [&](double t, double& x, double& y) {
            if (t <= 0.0) x = member.x1, y = member.y1;
            else if (t >= length) x = member.x2, y = member.y2;
            else x = member.x1 + ux * t, y = member.y1 + uy * t;
        };

        // What the border, the lines and the members before already follow.
        std::vector<std::pair<double, double>> covered;
        double from = 0.0, to = 0.0;
        for (const std::vector<Side>* list : measured)
            for (const Side& s : *list)
                if (collinearStretch(member, ux, uy, length, s.x1, s.y1, s.x2, s.y2, tol, from, to))
                    covered.emplace_back(from, to);
        std::sort(covered.begin(), covered.end());
        std::vector<std::pair<double, double>> parts;
        double reached = 0.0;
        for (const auto& [a, b] : covered) {
            if (a - reached > tol) parts.emplace_back(reached, a);
            reached = std::max(reached, b);
        }
        if (length - reached > tol) parts.emplace_back(reached, length);

        for (const auto& [a, b] : parts) {
            double px = 0.0, py = 0.0, qx = 0.0, qy = 0.0;
            at(a, px, py);
            at(b, qx, qy);
            // A chord of an arc of the border is left to the arc: the net
            // follows it where the arc's division has no node between its
            // ends (UnfollowedMember tells it where it has).
            if (chordOfArc(border, tol, px, py, qx, qy)) continue;
            // Inside the slab between every place where it meets the border.
            std::vector<double> cuts{0.0, b - a};
            for (const Side& s : border) {
                double t = 0.0;
                if (crossingAt(px, py, qx, qy, s, t)) cuts.push_back(t);
            }
            std::sort(cuts.begin(), cuts.end());
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                if (cuts[i + 1] - cuts[i] <= tol) continue;
                const double mid = (cuts[i] + cuts[i + 1]) / 2.0;
                double mx = 0.0, my = 0.0;
                at(a + mid, mx, my);
                if (onBorder(border, mx, my) || inSlab(border, mx, my)) continue;
                double x = 0.0, y = 0.0;
                at(a + (cuts[i] > 0.0 ? cuts[i] : mid), x, y);
                return handed({member.member, quillon::TextNo(190400), x, y});
            }
            // Apart from every side and line it does not lie on.
            for (const std::vector<Side>* list : measured)
                for (const Side& s : *list) {
                    double mx = 0.0, my = 0.0;
                    if (stretchNear(px, py, qx, qy, s.x1, s.y1, s.x2, s.y2, tol, mx, my) > 20.0 * tol)
                        return handed({member.member, quillon::TextNo(190401), mx, my});
                }
            // Through every fixed point it passes within the tolerance of:
            // the generators divide it there, and a side through a point
            // beside it does not lie on the member (as .GL2 finds sides,
            // within 10^-5 of its length or of its coordinates).
            const double onIt = 0.5e-5 * std::max({length, std::fabs(double(member.x1)), std::fabs(double(member.y1)),
                                                   std::fabs(double(member.x2)), std::fabs(double(member.y2))});
            for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)) &&
                                    k < m.MeshPoints.size();
                 ++k) {
                const double x = m.MeshPoints[k].X, y = m.MeshPoints[k].Y;
                const double t = ux * (x - member.x1) + uy * (y - member.y1);
                const double off = std::fabs(ux * (y - member.y1) - uy * (x - member.x1));
                if (t > a + tol && t < b - tol && off < tol && off > onIt)
                    return handed({member.member, quillon::TextNo(190406), x, y});
            }
            lines.push_back({px, py, qx, qy, tol});
            m.MeshLineStart.push_back({static_cast<float>(px), static_cast<float>(py)});
            m.MeshLineEnd.push_back({static_cast<float>(qx), static_cast<float>(qy)});
            owners.push_back(member.member);
        }
    }
    return handed({});
}

std::int32_t AddPinnedPoints(const std::vector<PointDataPlace>& places) {
    BasDelaunay& m = basDelaunay();
    if (places.empty() || m.MeshOutlineCount < 1) return 0;
    SetScaleFromSlabDescription();  // the tolerance of this slab
    const double tol = CoincidenceTolerance();
    if (!(tol > 0.0) || !std::isfinite(tol)) return 0;

    const std::vector<Side> sides = borderSides(m, tol);
    TakenPlaces taken(tol);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)); ++k)
        taken.takes(m.MeshPoints[k].X, m.MeshPoints[k].Y);
    m.MeshPoints.resize(static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)) + 1);
    std::int32_t outside = 0;
    for (const PointDataPlace& place : places) {
        if (!std::isfinite(place.x) || !std::isfinite(place.y) || !inSlab(sides, place.x, place.y)) {
            ++outside;
            continue;
        }
        if (!taken.takes(place.x, place.y)) continue;
        m.MeshPoints.push_back(halvex::SinglePoint{place.x, place.y});
    }
    m.MeshPointCount = checkedNetCount(static_cast<long long>(m.MeshPoints.size()) - 1);
    return outside;
}

MemberRefusal UnfollowedMember(const std::vector<MemberLine>& members) {
    const BasDelaunay& m = basDelaunay();
    if (members.empty() || m.MeshNodeCount < 1) return {};
    const double tol = CoincidenceTolerance();
    // The sides of the net, each once.
    std::vector<NodePair> sides;
    const auto nodeOf = [&m](std::int16_t n) {
        return n >= 1 && n <= m.MeshNodeCount && static_cast<std::size_t>(n) < m.MeshNodeX.size() &&
               static_cast<std::size_t>(n) < m.MeshNodeY.size();
    };
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount) && e < m.MeshElementList.size(); ++e) {
        const NetElement& element = m.MeshElementList[e];
        for (int k = 1; k <= element.CornerCount && k <= 4; ++k) {
            const std::int16_t a = element.Node[static_cast<std::size_t>(k)];
            const std::int16_t b = element.Node[static_cast<std::size_t>(k == element.CornerCount ? 1 : k + 1)];
            if (nodeOf(a) && nodeOf(b)) sides.emplace_back(std::min(a, b), std::max(a, b));
        }
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    SideCells cells(m, sides);
    const drovik::ClsPointListTools& tools = PointListTools();
    const std::vector<Side> border = borderSides(m, tol);
    for (const MemberLine& member : members) {
        const double length = std::hypot(double(member.x2) - member.x1, double(member.y2) - member.y1);
        if (!(length > tol)) continue;
        const double ux = (double(member.x2) - member.x1) / length, uy = (double(member.y2) - member.y1) / length;
        std::vector<std::pair<double, double>> on;
        cells.along(member.x1, member.y1, member.x2, member.y2, [&](std::size_t i) {
            const auto [a, b] = sides[i];
            const float ax = m.MeshNodeX[a], ay = m.MeshNodeY[a], bx = m.MeshNodeX[b], by = m.MeshNodeY[b];
            // A side of the net on the member as .GL2 finds it.
            std::int16_t code = 0;
            float first = 0.0f, second = 0.0f;
            tools.SegmentRelation(member.x1, member.y1, member.x2, member.y2, ax, ay, bx, by, code, first, second);
            if (code != 2) return;
            const double ta = ux * (ax - member.x1) + uy * (ay - member.y1);
            const double tb = ux * (bx - member.x1) + uy * (by - member.y1);
            on.emplace_back(std::min(ta, tb), std::max(ta, tb));
        });
        on.emplace_back(length, length);
        std::sort(on.begin(), on.end());
        double reached = 0.0;
        for (const auto& [a, b] : on) {
            if (a - reached > tol) {
                // A gap between two points of an arc of the border: a
                // chord of it that AddMemberLines left to the arc, which the
                // net divided.
                const double gx = member.x1 + ux * reached, gy = member.y1 + uy * reached;
                const double hx = member.x1 + ux * std::min(a, length), hy = member.y1 + uy * std::min(a, length);
                return {member.member, quillon::TextNo(chordOfArc(border, tol, gx, gy, hx, hy) ? 190407 : 190402), gx, gy};
            }
            reached = std::max(reached, b);
        }
    }
    return {};
}

std::int32_t HeldNodeCount(const std::vector<PointDataPlace>& places) {
    const BasDelaunay& m = basDelaunay();
    const double tol = CoincidenceTolerance();
    if (places.empty() || !(tol > 0.0) || !std::isfinite(tol)) return 0;
    TakenPlaces pinned(tol);
    for (const PointDataPlace& place : places)
        if (std::isfinite(place.x) && std::isfinite(place.y)) pinned.takes(place.x, place.y);
    std::int32_t held = 0;
    for (std::size_t n = 1; n <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshNodeCount, 0)) &&
                            n < m.MeshNodeX.size() && n < m.MeshNodeY.size();
         ++n)
        if (pinned.holds(m.MeshNodeX[n], m.MeshNodeY[n])) ++held;
    return held;
}

DenseData DataBeyondNetLimit(const std::vector<PointDataPlace>& places) {
    const BasDelaunay& m = basDelaunay();
    DenseData dense;
    const double tol = CoincidenceTolerance();
    if (places.empty() || !(tol > 0.0) || !std::isfinite(tol)) return dense;
    const std::vector<Side> sides = borderSides(m, tol);
    // The fixed points of the meshers, inside and on the border.
    TakenPlaces taken(tol);
    std::int64_t inner = 0, bordering = 0;
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)) &&
                            k < m.MeshPoints.size();
         ++k) {
        const float x = m.MeshPoints[k].X, y = m.MeshPoints[k].Y;
        if (!taken.takes(x, y)) continue;
        ++(onBorder(sides, x, y) ? bordering : inner);
    }
    // A triangulation of n nodes, b of them on its border, has at least
    // 2n - b - 2 triangles, and any net at least as many nodes as it fixes.
    dense.elements = 2 * inner + bordering - 2;
    dense.nodes = inner + bordering;
    if (dense.elements <= kMaxNetCount && dense.nodes <= kMaxNetCount) return dense;
    // The file whose data stand at the most nodes.
    std::map<std::string, std::pair<TransferKind, TakenPlaces>> files;
    std::map<std::string, std::int32_t> counts;
    for (const PointDataPlace& place : places) {
        auto found = files.try_emplace(place.extension, place.kind, TakenPlaces(tol)).first;
        if (found->second.second.takes(place.x, place.y)) ++counts[place.extension];
    }
    for (const auto& [extension, count] : counts)
        if (count > dense.fileNodes) dense.extension = extension, dense.kind = files.at(extension).first, dense.fileNodes = count;
    dense.beyond = true;
    return dense;
}

}  // namespace orvelo
