// The nets the program makes pass the check against their outline, whatever
// the slab and mesh type; damaged copies are refused, naming what is wrong.
#include "wizard_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "orvelo/model/net_scale.h"
#include "orvelo/project/open_project.h"
#include "orvelo/project/slab_shape.h"
#include "orvelo/wizard/mesh_generation.h"

namespace {

using orvelo::arcPiece;
using orvelo::OutlinePiece;
using orvelo::straightPiece;

// The error text of the check, or "" when the net passes.
std::string refusal(const orvelo::ProjectNet& net) {
    try {
        orvelo::CheckNetGeometry(net, orvelo::declar(), "NET.PL6");
    } catch (const rt::RuntimeError& e) {
        return e.description();
    }
    return "";
}

class NetOutlineTest : public WizardTest {};

TEST_F(NetOutlineTest, NetsTheProgramMakesPassAndDamagedOnesAreRefused) {
    std::mt19937 random(42);
    auto uniform = [&](double a, double b) { return static_cast<float>(std::uniform_real_distribution<double>(a, b)(random)); };
    const std::int16_t types[] = {5, 3, 0, 5, 1, 5, 2, 4};
    for (int round = 0; round < 32; ++round) {
        orvelo::resetDeclar();
        orvelo::resetBasDelaunay();
        orvelo::resetBasOrvelo();
        orvelo::RunControl().RunState(0);
        orvelo::Declar& d = orvelo::declar();
        d.CurrentDataDir = folder.path(""), d.CurrentProjectName = "NET";
        d.RecalculateBoundaryFlag = false;
        d.MeshType = types[round % 8];
        d.MinAngle = 25;
        const float w = uniform(6, 16), h = uniform(4, 12), r = std::min(w, h) / uniform(4, 8);
        d.MaxElementSize = r, d.MinElementSize = r / 4;

        // A rectangle of straight sides or arcs bulging out or in.
        d.OutlinePieces.assign(1, OutlinePiece{});
        const float cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
        for (int k = 0; k < 4; ++k) {
            const float x1 = cx[k], y1 = cy[k], x2 = cx[(k + 1) % 4], y2 = cy[(k + 1) % 4];
            const int kind = std::uniform_int_distribution<int>(0, 2)(random);
            const float f = (kind == 1 ? 1.0f : -1.0f) * uniform(1.2, 2.5);  // the centre's distance in lengths
            d.OutlinePieces.push_back(kind == 0 ? straightPiece(x1, y1, x2, y2)
                                                : arcPiece(x1, y1, x2, y2, (x1 + x2) / 2 - f * (y2 - y1), (y1 + y2) / 2 + f * (x2 - x1), kind == 1));
        }
        // A second slab part every other round.
        if (round % 2 == 1) {
            const float x0 = w + uniform(1, 3), x1 = x0 + uniform(2, 5), y1 = uniform(2, h);
            for (const OutlinePiece& p : {straightPiece(x0, 0, x1, 0), straightPiece(x1, 0, x1, y1), straightPiece(x1, y1, x0, y1),
                                          straightPiece(x0, y1, x0, 0)})
                d.OutlinePieces.push_back(p);
        }
        d.OutlinePieceCount = static_cast<std::int16_t>(d.OutlinePieces.size() - 1);
        // An opening: a circle of two half circles.
        const float ox = w / 2, oy = h / 2, rho = std::min(w, h) * uniform(0.08f, 0.15f);
        d.OpeningCount = 1;
        d.OpeningPieceCount = {0, 2};
        d.OpeningPieces.assign(2, std::vector<OutlinePiece>(5));
        d.OpeningPieces[1][1] = arcPiece(ox + rho, oy, ox - rho, oy, ox, oy, true);
        d.OpeningPieces[1][2] = arcPiece(ox - rho, oy, ox + rho, oy, ox, oy, true);
        d.MaxOpeningPieces = 4;
        d.LineStart = {{}, {w * 0.3f, h * 0.4f}}, d.LineEnd = {{}, {w * 0.3f, h * 0.6f}};
        d.LineCount = 1;
        d.GridCountX = d.GridCountY = 1;
        // The old net: two triangles over the whole.
        d.NodeCount = d.OldNodeCount = 4;
        d.NodeX = {0, -1, 2 * w + 8, 2 * w + 8, -1}, d.NodeY = {0, -1, -1, h + 1, h + 1};
        d.ElementCount = 2;
        d.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}, {3, {0, 1, 3, 4, 0}, {}}};
        d.NodeTargetSize = {0, r, r, r, r};
        d.GridX = d.GridY = {0, 0, r};

        SCOPED_TRACE("round " + std::to_string(round) + ", mesh type " + std::to_string(d.MeshType));
        orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY, d.ElementCount, d.ElementList,
                              d.GridCountX, d.GridX, d.GridCountY, d.GridY, d.OpeningCount, d.OpeningPieceCount, d.OpeningPieces,
                              d.LineCount, d.LineStart, d.LineEnd, d.SinglePointCount, d.SinglePoints, "[m]", 1.0, "");
        ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
        ASSERT_GT(d.ElementCount, 8);
        const orvelo::ProjectNet net = orvelo::projectNetOf(d);
        EXPECT_EQ(refusal(net), "");
        // Its border is its outline's, arcs followed by chords: no step-1 note.
        const double tol = orvelo::NetCoincidenceTolerance(net.NodeX, net.NodeY, net.NodeCount);
        EXPECT_LE(orvelo::OutlineDeparture(d, net, tol), tol);

        // Damaged: a quadrilateral over two neighbouring triangles; a triangle
        // of three far corners laid over the slab.
        auto said = [&](const orvelo::NetElement& more) {
            orvelo::ProjectNet damaged = net;
            return damaged.ElementList.push_back(more), ++damaged.ElementCount, refusal(damaged);
        };
        const std::string last = "Element " + std::to_string(net.ElementCount + 1) + " of the net file NET.PL6 ";
        std::size_t low = 1, right = 1, top = 1;
        for (std::size_t n = 1; n <= static_cast<std::size_t>(net.NodeCount); ++n) {
            if (net.NodeX[n] + net.NodeY[n] < net.NodeX[low] + net.NodeY[low]) low = n;
            if (net.NodeX[n] - net.NodeY[n] > net.NodeX[right] - net.NodeY[right]) right = n;
            if (net.NodeY[n] > net.NodeY[top]) top = n;
        }
        bool overlapTried = false;
        for (std::size_t e = 1; e <= static_cast<std::size_t>(net.ElementCount) && !overlapTried; ++e)
            for (std::size_t f = e + 1; f <= static_cast<std::size_t>(net.ElementCount) && !overlapTried; ++f) {
                const auto &a = net.ElementList[e].Node, &b = net.ElementList[f].Node;
                const auto off = std::find_if(b.begin() + 1, b.begin() + 4, [&](std::int16_t n) { return n != a[1] && n != a[2]; });
                if (net.ElementList[e].CornerCount + net.ElementList[f].CornerCount != 6 ||
                    std::count(b.begin() + 1, b.begin() + 4, a[1]) + std::count(b.begin() + 1, b.begin() + 4, a[2]) != 2)
                    continue;
                const orvelo::NetElement quad{4, {0, a[1], *off, a[2], a[3]}, {}};
                EXPECT_NE(said(quad).find(last + "overlaps element "), std::string::npos) << said(quad);
                overlapTried = true;
            }
        EXPECT_TRUE(overlapTried || d.MeshType == 0);
        const std::string covered = said(orvelo::NetElement{3, {0, static_cast<std::int16_t>(low), static_cast<std::int16_t>(right),
                                                               static_cast<std::int16_t>(top), 0}, {}});
        EXPECT_TRUE(covered.find("The elements of the net file NET.PL6 cover an area of") != std::string::npos ||
                    covered.find(last + "reaches over an opening") != std::string::npos)
            << covered;
    }
}

// An element larger than an opening, lying over it with neither a node nor
// its centroid inside it, is refused, the opening a square or a circle of
// two half circles; moved off the opening, it passes.
TEST_F(NetOutlineTest, ElementOverAnOpeningIsRefusedWhateverItsNodesAndCentroid) {
    for (const bool round : {false, true}) {
        orvelo::resetDeclar();
        orvelo::Declar& d = orvelo::declar();
        d.CurrentDataDir = folder.path(""), d.CurrentProjectName = "NET";
        d.OutlinePieces = {OutlinePiece{}, straightPiece(0, 0, 10, 0), straightPiece(10, 0, 10, 10), straightPiece(10, 10, 0, 10),
                           straightPiece(0, 10, 0, 0)};
        d.OutlinePieceCount = 4, d.OpeningCount = 1;
        d.OpeningPieces.assign(2, std::vector<OutlinePiece>(5));
        if (round) {
            d.OpeningPieceCount = {0, 2};
            d.OpeningPieces[1][1] = arcPiece(4.8f, 3.8f, 4.2f, 3.8f, 4.5f, 3.8f, true);
            d.OpeningPieces[1][2] = arcPiece(4.2f, 3.8f, 4.8f, 3.8f, 4.5f, 3.8f, true);
        } else {
            d.OpeningPieceCount = {0, 4};
            const float c[4][2] = {{5.0f, 4.0f}, {5.4f, 4.0f}, {5.4f, 4.4f}, {5.0f, 4.4f}};
            for (int k = 0; k < 4; ++k) d.OpeningPieces[1][k + 1] = straightPiece(c[k][0], c[k][1], c[(k + 1) % 4][0], c[(k + 1) % 4][1]);
        }
        orvelo::ProjectNet net;
        net.NodeCount = 3, net.ElementCount = 1, net.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}};
        net.NodeX = {0, 3, 8, 3}, net.NodeY = {0, 3, 3, 8};  // centroid (4.67, 4.67)
        SCOPED_TRACE(round ? "round opening" : "square opening");
        EXPECT_EQ(refusal(net).rfind("Element 1 of the net file NET.PL6 reaches over an opening", 0), 0u) << refusal(net);
        net.NodeX = {0, 5.6f, 9, 5.6f};  // beside the opening
        EXPECT_EQ(refusal(net), "");
    }
}

using P = std::pair<double, double>;
struct Opening { bool round; P centre; double size, angle; };  // radius, or half side

P polar(P c, double r, double at) { return {c.first + r * std::cos(at), c.second + r * std::sin(at)}; }
P squarePoint(const Opening& o, double u, double v) {  // (u, v) in the square's own axes
    return {o.centre.first + u * std::cos(o.angle) - v * std::sin(o.angle), o.centre.second + u * std::sin(o.angle) + v * std::cos(o.angle)};
}

// A circle as two half-circle arcs (behind the unused piece 0).
std::vector<OutlinePiece> circle(P c, double r) {
    const auto x = static_cast<float>(c.first), y = static_cast<float>(c.second), rr = static_cast<float>(r);
    return {OutlinePiece{}, arcPiece(x + rr, y, x - rr, y, x, y, true), arcPiece(x - rr, y, x + rr, y, x, y, true)};
}

// The project NET in dir: a round slab with these openings.
void setSlab(const std::string& dir, P centre, double radius, const std::vector<Opening>& openings) {
    orvelo::Declar& d = orvelo::declar();
    d.CurrentDataDir = dir, d.CurrentProjectName = "NET";
    d.OutlinePieces = circle(centre, radius), d.OutlinePieceCount = 2, d.MaxOpeningPieces = 4;
    d.OpeningCount = static_cast<std::int16_t>(openings.size()), d.OpeningPieces = {{}}, d.OpeningPieceCount = {0};
    for (const Opening& q : openings) {
        std::vector<OutlinePiece> sides = q.round ? circle(q.centre, q.size) : std::vector<OutlinePiece>(1);
        const double u[5] = {-1, 1, 1, -1, -1}, v[5] = {-1, -1, 1, 1, -1};
        for (int k = 0; k < 4 && !q.round; ++k) {
            const P a = squarePoint(q, u[k] * q.size, v[k] * q.size), b = squarePoint(q, u[k + 1] * q.size, v[k + 1] * q.size);
            sides.push_back(straightPiece(static_cast<float>(a.first), static_cast<float>(a.second), static_cast<float>(b.first), static_cast<float>(b.second)));
        }
        d.OpeningPieceCount.push_back(static_cast<std::int16_t>(sides.size() - 1)), d.OpeningPieces.push_back(sides);
    }
}

// An opening near the middle of a round slab's first arc's chord (no net
// node on the outline) is a hole, not the outline: a net elsewhere passes.
TEST_F(NetOutlineTest, OpeningNearTheChordOfAnOutlineArcIsAHole) {
    setSlab(folder.path(""), {10, 10}, 10, {{false, {15, 15}, 1, 0}});
    orvelo::ProjectNet net;
    net.NodeCount = 3, net.ElementCount = 1, net.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}};
    net.NodeX = {0, 3, 8, 5}, net.NodeY = {0, 5, 5, 8};
    EXPECT_EQ(refusal(net), "");
}

// Random one-element nets in a round slab with one or two openings (squares at any angle, circles;
// tiny to large): the element over an opening, cutting a circle's edge or a square's corner by a side,
// or a corner beyond the outline, at depths around the tolerance. Refused when a point lies deeper than
// 1.05 tolerance, taken when none lies deeper than 0.95, as a branch-and-bound search finds.
TEST_F(NetOutlineTest, ElementsAreRefusedByTheirDeepestPointWhateverTheirSizeAndTheOpenings) {
    std::mt19937 random(7);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
    int tally[2][2] = {};  // [refused expected][grazing]
    for (int round = 0; round < 600; ++round) {
        const double radius = uniform(5, 30), h = radius * uniform(0.02, 0.12);
        const P centre(radius + 1, radius + 2);
        orvelo::ProjectNet net;  // four nodes far out set the extent, and so the tolerance
        for (const P& far : {P(0.9, 0), P(0, 0.9), P(-0.9, 0), P(0, -0.9)})
            net.NodeX.push_back(static_cast<float>(centre.first + radius * far.first)), net.NodeY.push_back(static_cast<float>(centre.second + radius * far.second));
        net.NodeCount = 4;
        const double tol = orvelo::NetCoincidenceTolerance(net.NodeX, net.NodeY, net.NodeCount);
        std::vector<Opening> openings;
        for (int k = 0, count = 1 + static_cast<int>(random() % 2); k < count; ++k) {
            const int size = static_cast<int>(random() % 3);
            const double a = std::min(0.3 * radius, size == 0 ? tol * uniform(0.3, 4) : size == 1 ? h * uniform(0.25, 0.7) : h * uniform(1.5, 4));
            const double at = uniform(0, 6.3), off = uniform(0, 0.4 * radius);
            const Opening o{random() % 2 == 0, polar(centre, off, at), a, uniform(0, 6.3)};
            const auto apart = [&](const Opening& q) { return std::hypot(q.centre.first - o.centre.first, q.centre.second - o.centre.second) > 1.5 * std::sqrt(2.0) * (q.size + o.size); };
            if (std::all_of(openings.begin(), openings.end(), apart)) openings.push_back(o);
        }
        const auto depth = [&](P p) {  // how deep a point lies outside the slab (negative: inside)
            double deepest = std::hypot(p.first - centre.first, p.second - centre.second) - radius;
            for (const Opening& o : openings) {
                const double dx = p.first - o.centre.first, dy = p.second - o.centre.second;
                const double u = std::fabs(dx * std::cos(o.angle) + dy * std::sin(o.angle)) - o.size;
                const double v = std::fabs(-dx * std::sin(o.angle) + dy * std::cos(o.angle)) - o.size;
                deepest = std::max(deepest, o.round ? o.size - std::hypot(dx, dy)
                                                    : u > 0 || v > 0 ? -std::hypot(std::max(u, 0.0), std::max(v, 0.0)) : -std::max(u, v));
            }
            return deepest;
        };

        // The element: around an opening's centre, or grazing one by a side or the outline by a corner.
        std::vector<P> corners;
        const int kind = static_cast<int>(random() % 4);
        const Opening& o = openings.front();
        const double d = tol * (random() % 2 == 0 ? uniform(0, 0.9) : uniform(1.1, 3));
        if (kind == 0) {  // corners around g in turn, a dart at times: no bow-tie
            const double spread = random() % 2 == 0 ? o.size / 2 : o.size + h, at = uniform(0, 6.3);
            const P g = polar(o.centre, uniform(0, spread), at);
            const int n = 3 + static_cast<int>(random() % 2);
            for (int k = 0; k < n; ++k) {
                const double angle = 6.2832 * (k + uniform(0, 0.8)) / n, r = h * uniform(0.4, 1.0) * (n == 4 && k == 1 && random() % 2 == 0 ? 0.15 : 1.0);
                corners.push_back(polar(g, r, angle));
            }
        } else if (kind <= 2) {  // a side across a circle as a chord d deep or across a square's corner, the rest outward
            P a, b, out;
            if (o.round) {
                const double w = std::sqrt(std::max(0.0, o.size * o.size - (o.size - d) * (o.size - d))) + tol * uniform(3, 6) + h * uniform(0, 0.5);
                const double at = uniform(0, 6.3), cx = std::cos(at), cy = std::sin(at);
                const P m = polar(o.centre, o.size - d, at);
                a = {m.first + w * cy, m.second - w * cx}, b = {m.first - w * cy, m.second + w * cx}, out = {cx, cy};
            } else {
                const double t = tol * uniform(3, 6) + h * uniform(0, 0.5);
                a = squarePoint(o, o.size - 2 * d - t, o.size + t), b = squarePoint(o, o.size + t, o.size - 2 * d - t);
                out = polar({0, 0}, 1, o.angle + M_PI / 4);
            }
            if ((b.first - a.first) * out.second < (b.second - a.second) * out.first) std::swap(a, b);  // counter-clockwise
            corners = {a, b, {b.first + h * out.first, b.second + h * out.second}};
            if (kind == 2) corners.emplace_back(a.first + h * out.first, a.second + h * out.second);
        } else {
            const double at = uniform(0, 6.3), cx = std::cos(at), cy = std::sin(at);
            const P v = polar(centre, radius + d, at);
            corners = {v, {v.first - h * (cx + 0.5 * cy), v.second - h * (cy - 0.5 * cx)}, {v.first - h * (cx - 0.5 * cy), v.second - h * (cy + 0.5 * cx)}};
        }

        // The deepest point, over triangles of a fan from the second corner (a dart's reflex one), split
        // in four until decided: none in a triangle lies deeper than at its centroid plus its reach.
        std::vector<std::array<P, 3>> parts;
        for (std::size_t k = 2; k < corners.size(); ++k) parts.push_back({corners[1], corners[k], corners[(k + 1) % corners.size()]});
        const auto mid = [](P a, P b) { return P((a.first + b.first) / 2, (a.second + b.second) / 2); };
        int verdict = 0;  // 1 deeper than 1.05 tol somewhere, 0 nowhere deeper than 0.95 tol, -1 undecided
        while (!parts.empty() && verdict != 1) {
            const auto [a, b, c] = parts.back();
            parts.pop_back();
            const P g((a.first + b.first + c.first) / 3, (a.second + b.second + c.second) / 3);
            double reach = 0, at = depth(g);
            for (const P& q : {a, b, c}) reach = std::max(reach, std::hypot(q.first - g.first, q.second - g.second));
            if (at + reach <= 0.95 * tol) continue;
            if (at > 1.05 * tol) verdict = 1;
            else if (reach < 1e-3 * tol) verdict = -1;
            else parts.insert(parts.end(), {{a, mid(a, b), mid(a, c)}, {mid(a, b), b, mid(b, c)}, {mid(a, c), mid(b, c), c}, {mid(a, b), mid(b, c), mid(a, c)}});
        }
        // Left out: undecided, or two nodes within the tolerance of a circle (the net would follow it by its side).
        const auto on = [&](const P& c, const Opening& q) { return q.round && std::fabs(std::hypot(c.first - q.centre.first, c.second - q.centre.second) - q.size) <= 2 * tol; };
        const auto onCircle = [&](const P& c) { return std::any_of(openings.begin(), openings.end(), [&](const Opening& q) { return on(c, q); }); };
        if (verdict == -1 || std::count_if(corners.begin(), corners.end(), onCircle) >= 2) continue;

        orvelo::resetDeclar();
        setSlab(folder.path(""), centre, radius, openings);
        net.ElementCount = 1, net.ElementList.push_back({static_cast<std::int32_t>(corners.size()), {}, {}});
        for (std::size_t k = 0; k < corners.size(); ++k)
            net.NodeX.push_back(static_cast<float>(corners[k].first)), net.NodeY.push_back(static_cast<float>(corners[k].second)), net.ElementList[1].Node[k + 1] = ++net.NodeCount;
        const std::string said = refusal(net);
        SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind) + ", depth " + std::to_string(d / tol) + " tol: " + said);
        if (verdict == 1) EXPECT_TRUE(said.find("reaches over an opening") != std::string::npos || said.rfind("Node ", 0) == 0);
        else EXPECT_EQ(said, "");
        ++tally[verdict][kind >= 1];
    }
    for (const auto& row : tally)  // both verdicts came both ways: over an opening, and grazing
        for (const int count : row) EXPECT_GT(count, 20);
}

}  // namespace
