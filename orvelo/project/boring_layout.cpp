/*
 * Lays out the borings for the nodes of the net and stores the result in boringData().
 * LayOutBorings makes a LayoutRun, which first puts the node positions into the system of the
 * borings. It then assigns each node an edge region (triangles, bands and wedges of a polygon, or
 * bands along a straight line), a cell bounded by perpendicular bisectors, and a region from the
 * stored triangles and strips, and finally rebuilds the constant-node list. Run-time errors and
 * std exceptions thrown during the run become a Failed outcome, and coincident borings become
 * Coincident. ComputeBoringLayout replaces either outcome with SetDefaultBoringLayout. The
 * geometry helpers below the run clip lines to the Extent rectangle of boringData() and test sides
 * with OppositeSideTest.
 */
#include "orvelo/project/boring_layout.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "orvelo/model/boring_data.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/services.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// The value OppositeSideTest returns when the point and the reference lie strictly on opposite
// sides of the line; opposite() compares against it.
constexpr std::int16_t kOpposite = -1;
// Stored as both coordinates of a cell corner when two consecutive dividing lines are parallel and
// so have no intersection.
constexpr float kParallelCorner = -9999.0f;

// Entry i of a 1-based list whose length the layout does not control
// (stored numbers, caller-sized arrays): error 9 outside the list.
template <class T>
T& entry(std::vector<T>& list, long long i) {
    // Index 0 passes the check: it is the unused first slot of the 1-based lists.
    if (i < 0 || i >= static_cast<long long>(list.size())) rt::raise(9);
    return list[static_cast<std::size_t>(i)];
}

template <class T>
void growTo(std::vector<T>& list, long long size, const T& value = T{}) {
    // Only enlarges a list and never shrinks it; existing entries are kept. A 3-entry list grown
    // to 6 gains three entries of value, while growTo(list, 2) leaves it at 3 entries.
    if (static_cast<long long>(list.size()) < size) list.resize(static_cast<std::size_t>(size), value);
}

// A Single result of the layout: error 6 when it overflowed.
float checkedSingle(float value) {
    // Catches both infinities and NaN, for example a slope divided by a tiny y difference.
    if (!std::isfinite(value)) rt::raise(6);
    return value;
}

void showStatus(std::int32_t textNo) {
    // Shows the status text only when a wait window exists; otherwise the call does nothing.
    if (drovik::ClsWaitWindow* window = OperationWaitWindow())
        window->StatusText(LanguageTexts().GetText(textNo));
}

// A boring number of the stored triangles and strips: 1..K, else error 9.
std::int16_t checkedBoring(std::int16_t boring, std::int16_t boringCount) {
    // Rejects 0 and negative numbers, as well as numbers above K.
    if (boring < 1 || boring > boringCount) rt::raise(9);
    return boring;
}

// A line through a point with its direction (u, v) for OppositeSideTest.
struct Line {
    // (x, y) lies on the line and (u, v) is its direction. OppositeSideTest is called with mode 0,
    // so the direction is used as given, without normalizing.
    float x, y, u, v;
};

// alongLine runs in direction (dirX, dirY), following the edge; acrossLine uses (dirY, -dirX), the
// perpendicular through the point. For an edge along x (dirX 1, dirY 0), acrossLine runs in
// direction (0, -1), a vertical line.
Line alongLine(float x, float y, float dirY, float dirX) { return {x, y, dirX, dirY}; }
Line acrossLine(float x, float y, float dirY, float dirX) { return {x, y, dirY, -dirX}; }

// Points or references on the line, within OppositeSideTest's tolerance, are never opposite. The
// region loops therefore keep nodes that lie exactly on a boundary.
bool opposite(const Line& line, float px, float py, float rx, float ry) {
    return OppositeSideTest(line.x, line.y, line.u, line.v, px, py, rx, ry, 0) == kOpposite;
}

// The layout of one run: the module data, the net and the transformed node
// positions.
class LayoutRun {
public:
    // Holds references only, so the data and the net must outlive the run.
    LayoutRun(BoringData& data, const Declar& net) : b_(data), net_(net) {}

    // Steps 3 to 13; false when two borings of an edge, stored triangle or
    // strip lie at one position (the message has been shown).
    bool run();

private:
    bool edgeLayout();
    void polygonLayout();
    bool polygonBands();
    void straightLineLayout();
    void dividingLines();
    void cells();
    void cellCorners();
    bool storedRegions();
    void rebuildConstantNodes();

    // The indexing is unchecked; run() ensures BoringX and BoringY have more than K entries before
    // any of these calls.
    float bx(int k) const { return b_.BoringX[static_cast<std::size_t>(k)]; }
    float by(int k) const { return b_.BoringY[static_cast<std::size_t>(k)]; }

    BoringData& b_;
    const Declar& net_;
    int k_ = 0;  // K
    int n_ = 0;  // N
    // Transformed node positions, 1-based; entry 0 is unused.
    std::vector<float> tx_, ty_;
    // Slope and intercept of each dividing line (y = s x + c), and whether
    // it is vertical.
    std::vector<float> slope_, intercept_;
    // Set when both borings of a pair share a y, which makes the bisector vertical; slope_ is then
    // left at 0 and only DividingMidX places the line.
    std::vector<bool> vertical_;
};

bool LayoutRun::run() {
    // A negative NodeCount counts as an empty net.
    k_ = b_.BoringCount;
    n_ = std::max<int>(net_.NodeCount, 0);
    // The lists are 1-based, so they need K + 1 entries; error 9 here is turned into Failed by
    // LayOutBorings.
    if (static_cast<int>(b_.BoringX.size()) <= k_ || static_cast<int>(b_.BoringY.size()) <= k_)
        rt::raise(9);

    // Every node starts from the default assignment; entries of an earlier
    // net are never left standing.
    const std::string constant(kRegionConstant);
    // Arrays longer than N + 1 from a larger net keep their extra entries; only entries 1..N are
    // reset in the loop below.
    growTo(b_.NodeLayoutRegion, n_ + 1);
    growTo(b_.NodeLayoutKind, n_ + 1);
    growTo(b_.NodeCellBoring, n_ + 1);
    growTo(b_.NodeRegion, n_ + 1);
    growTo(b_.NodeRegionKind, n_ + 1);
    for (int i = 1; i <= n_; ++i) {
        b_.NodeLayoutRegion[i] = 1;
        b_.NodeLayoutKind[i] = constant;
        b_.NodeCellBoring[i] = 1;
        b_.NodeRegion[i] = 1;
        b_.NodeRegionKind[i] = constant;
    }
    // Two outer points per edge: edge k stores its start point at 2k - 1 and its end point at 2k.
    growTo(b_.EdgeDirY, k_ + 1);
    growTo(b_.EdgeDirX, k_ + 1);
    growTo(b_.EdgeOuterX, 2 * k_ + 1);
    growTo(b_.EdgeOuterY, 2 * k_ + 1);

    // Step 3: the nodes in the system of the borings.
    if (static_cast<int>(net_.NodeX.size()) <= n_ || static_cast<int>(net_.NodeY.size()) <= n_)
        rt::raise(9);
    tx_.assign(static_cast<std::size_t>(n_) + 1, 0.0f);
    ty_.assign(static_cast<std::size_t>(n_) + 1, 0.0f);
    const drovik::ClsGeometryHelper& geometry = GeometryHelper();
    for (int i = 1; i <= n_; ++i) geometry.TransformPoint(net_.NodeX[i], net_.NodeY[i], tx_[i], ty_[i]);

    // The order matters: cells and cellCorners read the tables that dividingLines builds, and
    // rebuildConstantNodes reads the NodeRegionKind that storedRegions writes. A false return
    // leaves the arrays partly updated.
    if (!edgeLayout()) return false;
    dividingLines();
    cells();
    cellCorners();
    if (!storedRegions()) return false;
    rebuildConstantNodes();
    return true;
}

// Steps 4 to 7.
bool LayoutRun::edgeLayout() {
    // Edge k runs from boring k to boring k + 1. Two coincident neighbours make UnitDirection show
    // its message and return -1, which ends the layout.
    for (int k = 1; k <= k_ - 1; ++k) {
        if (UnitDirection(bx(k), by(k), bx(k + 1), by(k + 1), b_.EdgeDirY[k], b_.EdgeDirX[k]) != 0)
            return false;
    }
    // Step 5: on one line when every edge has the direction of the first,
    // compared exactly; a line whose order turns back changes direction.
    bool oneLine = true;
    // With K = 2 there is only one edge, so oneLine stays true. Because the comparison is exact,
    // collinear borings whose unit directions round differently may still be laid out as a
    // polygon.
    for (int k = 2; k <= k_ - 1; ++k) {
        if (b_.EdgeDirY[k] != b_.EdgeDirY[1] || b_.EdgeDirX[k] != b_.EdgeDirX[1]) {
            oneLine = false;
            break;
        }
    }
    if (oneLine) {
        straightLineLayout();
        return true;
    }
    // Triangles, then bands, then wedges write the same node arrays, so a node matched by more
    // than one keeps the last match.
    polygonLayout();
    return polygonBands();
}

// Step 6.1: the strip triangles of three consecutive borings.
void LayoutRun::polygonLayout() {
    const drovik::ClsPointListTools& tools = PointListTools();
    // Entry 0 is unused; corners 1..3 hold the three borings.
    std::vector<float> cornerX(4), cornerY(4);
    std::vector<std::int16_t> work(4);
    const std::string triangle(kRegionTriangle);
    // Triangle j is formed by borings j, j + 1 and j + 2; for K = 4 these are (1, 2, 3) and (2, 3,
    // 4). A node in more than one triangle keeps the later one.
    for (int j = 1; j <= k_ - 2; ++j) {
        for (int c = 1; c <= 3; ++c) {
            cornerX[c] = bx(j + c - 1);
            cornerY[c] = by(j + c - 1);
        }
        tools.LayoutLines(3, cornerX, cornerY, work);
        for (int i = 1; i <= n_; ++i) {
            std::int16_t inside = 0;
            tools.PointInPolygon(3, cornerX, cornerY, tx_[i], ty_[i], inside);
            if (inside != 0) {
                b_.NodeLayoutRegion[i] = static_cast<std::int16_t>(j);
                b_.NodeLayoutKind[i] = triangle;
            }
        }
    }
}

// Steps 6.2 and 6.3: the bands outside the edges of the closed polygon, then
// the wedges outside its corners.
bool LayoutRun::polygonBands() {
    const std::string linear(kRegionLinear);
    const std::string constant(kRegionConstant);
    // The closing edge K runs from boring K back to boring 1. The directions of edges 1..K - 1 are
    // recomputed with the same values that edgeLayout stored.
    for (int k = 1; k <= k_; ++k) {
        const int next = k == k_ ? 1 : k + 1;
        if (UnitDirection(bx(k), by(k), bx(next), by(next), b_.EdgeDirY[k], b_.EdgeDirX[k]) != 0)
            return false;
        const float dirY = b_.EdgeDirY[k];
        const float dirX = b_.EdgeDirX[k];
        // The reference lies inside the polygon: boring 3 for the first
        // edge, boring K - 1 for the last, boring 1 for the others.
        const int ref = k == 1 ? 3 : (k == k_ ? k_ - 1 : 1);
        // Both outer points lie on the perpendiculars at the two ends of the edge, chosen across
        // the edge from the reference, so they mark the outer side of the polygon.
        OuterPointAcrossExtent(bx(k), by(k), bx(k), by(k), dirY, dirX, bx(ref), by(ref),
                               b_.EdgeOuterX[2 * k - 1], b_.EdgeOuterY[2 * k - 1]);
        OuterPointAcrossExtent(bx(next), by(next), bx(k), by(k), dirY, dirX, bx(ref), by(ref),
                               b_.EdgeOuterX[2 * k], b_.EdgeOuterY[2 * k]);

        const Line edge = alongLine(bx(k), by(k), dirY, dirX);
        const Line startAcross = acrossLine(bx(k), by(k), dirY, dirX);
        const Line endAcross = acrossLine(bx(next), by(next), dirY, dirX);
        const float endOuterX = b_.EdgeOuterX[2 * k], endOuterY = b_.EdgeOuterY[2 * k];
        const float startOuterX = b_.EdgeOuterX[2 * k - 1], startOuterY = b_.EdgeOuterY[2 * k - 1];
        for (int i = 1; i <= n_; ++i) {
            // A node is kept when it is not across the edge from the outer side and lies between
            // the two perpendiculars. That is the band outside edge k; points on any of the lines
            // count as inside.
            if (opposite(edge, tx_[i], ty_[i], endOuterX, endOuterY)) continue;
            if (opposite(startAcross, tx_[i], ty_[i], endOuterX, endOuterY)) continue;
            if (opposite(endAcross, tx_[i], ty_[i], startOuterX, startOuterY)) continue;
            b_.NodeLayoutRegion[i] = static_cast<std::int16_t>(k);
            b_.NodeLayoutKind[i] = linear;
        }
    }
    // A wedge at corner k lies between the perpendicular of the previous edge and that of edge k,
    // both through boring k; the previous edge of boring 1 is edge K.
    for (int k = 1; k <= k_; ++k) {
        const int prev = k == 1 ? k_ : k - 1;
        const Line prevAcross = acrossLine(bx(k), by(k), b_.EdgeDirY[prev], b_.EdgeDirX[prev]);
        const Line ownAcross = acrossLine(bx(k), by(k), b_.EdgeDirY[k], b_.EdgeDirX[k]);
        // The start outer point of edge k and the end outer point of the previous edge both sit on
        // perpendiculars through boring k, so each one serves as the reference for the other
        // perpendicular.
        const float ownOuterX = b_.EdgeOuterX[2 * k - 1], ownOuterY = b_.EdgeOuterY[2 * k - 1];
        const float prevOuterX = b_.EdgeOuterX[2 * prev], prevOuterY = b_.EdgeOuterY[2 * prev];
        for (int i = 1; i <= n_; ++i) {
            if (opposite(prevAcross, tx_[i], ty_[i], ownOuterX, ownOuterY)) continue;
            if (opposite(ownAcross, tx_[i], ty_[i], prevOuterX, prevOuterY)) continue;
            b_.NodeLayoutRegion[i] = static_cast<std::int16_t>(k);
            b_.NodeLayoutKind[i] = constant;
        }
    }
    return true;
}

// Step 7: borings on one line: bands between neighbours, then one boring
// alone beyond each end. The edge outer points are not used.
void LayoutRun::straightLineLayout() {
    const std::string linear(kRegionLinear);
    const std::string constant(kRegionConstant);
    // Band k lies between the perpendiculars at borings k and k + 1, each tested against the other
    // boring.
    for (int k = 1; k <= k_ - 1; ++k) {
        const Line startAcross = acrossLine(bx(k), by(k), b_.EdgeDirY[k], b_.EdgeDirX[k]);
        const Line endAcross = acrossLine(bx(k + 1), by(k + 1), b_.EdgeDirY[k], b_.EdgeDirX[k]);
        for (int i = 1; i <= n_; ++i) {
            if (opposite(startAcross, tx_[i], ty_[i], bx(k + 1), by(k + 1))) continue;
            if (opposite(endAcross, tx_[i], ty_[i], bx(k), by(k))) continue;
            b_.NodeLayoutRegion[i] = static_cast<std::int16_t>(k);
            b_.NodeLayoutKind[i] = linear;
        }
    }
    // LayOutBorings guarantees K >= 2, so borings 2 and K - 1 exist. The last end uses the
    // direction of the last edge, K - 1.
    const Line firstEnd = acrossLine(bx(1), by(1), b_.EdgeDirY[1], b_.EdgeDirX[1]);
    const Line lastEnd = acrossLine(bx(k_), by(k_), b_.EdgeDirY[k_ - 1], b_.EdgeDirX[k_ - 1]);
    for (int i = 1; i <= n_; ++i) {
        if (opposite(firstEnd, tx_[i], ty_[i], bx(2), by(2))) {
            b_.NodeLayoutRegion[i] = 1;
            b_.NodeLayoutKind[i] = constant;
        }
        if (opposite(lastEnd, tx_[i], ty_[i], bx(k_ - 1), by(k_ - 1))) {
            b_.NodeLayoutRegion[i] = static_cast<std::int16_t>(k_);
            b_.NodeLayoutKind[i] = constant;
        }
    }
}

// Steps 8 and 10: the perpendicular bisectors of the neighbour pairs
// (k, k + 1), then of the pairs (1, j + 2).
void LayoutRun::dividingLines() {
    // This gives K - 1 neighbour lines plus K - 2 lines from boring 1. For K = 4 there are 5
    // lines: 1 to 3 for (1,2), (2,3), (3,4), and 4, 5 for (1,3), (1,4).
    const int lineCount = 2 * k_ - 3;
    const auto lines = static_cast<std::size_t>(lineCount + 1);
    b_.DividingMidX.assign(lines, 0.0f);
    b_.DividingMidY.assign(lines, 0.0f);
    b_.DividingNormalX.assign(lines, 0.0f);
    b_.DividingNormalY.assign(lines, 0.0f);
    b_.CellCornerX.assign(static_cast<std::size_t>(k_) + 3, 0.0f);
    b_.CellCornerY.assign(static_cast<std::size_t>(k_) + 3, 0.0f);
    b_.BoringLineCount.assign(static_cast<std::size_t>(k_) + 1, 0);
    // Boring 1 receives K - 1 lines and every other boring at most 3, so K + 2 columns are enough.
    b_.BoringLineTable.assign(static_cast<std::size_t>(k_) + 2,
                              std::vector<std::int16_t>(static_cast<std::size_t>(k_) + 2, 0));
    slope_.assign(lines, 0.0f);
    intercept_.assign(lines, 0.0f);
    vertical_.assign(lines, false);

    // The line is the perpendicular bisector of a and b, and its unit normal runs along the
    // segment with a positive y part. For a = (0,0), b = (2,2): mid (1,1), s = 2 / -2 = -1, normal
    // (1/sqrt2, 1/sqrt2), and the intercept below is 1 - (-1)(1) = 2.
    auto addLine = [this](int line, int a, int b) {
        const auto l = static_cast<std::size_t>(line);
        ++b_.BoringLineCount[a];
        ++b_.BoringLineCount[b];
        b_.DividingMidX[l] = (bx(b) + bx(a)) / 2.0f;
        b_.DividingMidY[l] = (by(b) + by(a)) / 2.0f;
        if (by(a) == by(b)) {
            vertical_[l] = true;
            b_.DividingNormalX[l] = -1.0f;
            b_.DividingNormalY[l] = 0.0f;
            slope_[l] = 0.0f;
        } else {
            const float s = checkedSingle((bx(b) - bx(a)) / (by(a) - by(b)));
            slope_[l] = s;
            b_.DividingNormalY[l] = 1.0f / std::sqrt(checkedSingle(s * s) + 1.0f);
            b_.DividingNormalX[l] = -s * b_.DividingNormalY[l];
        }
        // Each boring's row lists its lines in the order they were added, in columns 1..count.
        b_.BoringLineTable[a][b_.BoringLineCount[a]] = static_cast<std::int16_t>(line);
        b_.BoringLineTable[b][b_.BoringLineCount[b]] = static_cast<std::int16_t>(line);
    };
    for (int k = 1; k <= k_ - 1; ++k) addLine(k, k, k + 1);
    for (int j = 1; j <= k_ - 2; ++j) addLine(k_ - 1 + j, 1, j + 2);
    b_.DividingLineCount = static_cast<std::int16_t>(lineCount);

    // For a vertical line this stores MidY, which cellCorners never uses, because vertical lines
    // are placed by MidX.
    for (int l = 1; l <= lineCount; ++l)
        intercept_[l] = checkedSingle(b_.DividingMidY[l] - slope_[l] * b_.DividingMidX[l]);
}

// Step 9: a node lies in the cell of boring k when it is on the boring's
// side of every dividing line of the boring (a side value of exactly 0
// counts as side 2); later borings win.
void LayoutRun::cells() {
    // The value is the signed distance of the point from the line along the line's normal.
    auto side = [this](int line, float x, float y) {
        const float value = (x - b_.DividingMidX[line]) * b_.DividingNormalX[line] +
                            (y - b_.DividingMidY[line]) * b_.DividingNormalY[line];
        return value > 0.0f ? 1 : 2;
    };
    // The cell of boring 1 is bounded by all K - 1 of its lines; any other boring uses only its
    // neighbour lines and, from boring 3 on, its line with boring 1. A node in no cell keeps
    // boring 1 from the reset in run().
    for (int k = 1; k <= k_; ++k) {
        const int count = b_.BoringLineCount[k];
        std::vector<int> boringSide(static_cast<std::size_t>(count) + 1);
        // The boring's own side of each line is computed once and then compared for every node.
        for (int m = 1; m <= count; ++m) boringSide[m] = side(b_.BoringLineTable[k][m], bx(k), by(k));
        for (int i = 1; i <= n_; ++i) {
            bool inCell = true;
            for (int m = 1; m <= count; ++m) {
                if (side(b_.BoringLineTable[k][m], tx_[i], ty_[i]) != boringSide[m]) {
                    inCell = false;
                    break;
                }
            }
            if (inCell) b_.NodeCellBoring[i] = static_cast<std::int16_t>(k);
        }
    }
}

// Step 11: the corners of the cell of boring 1, where its consecutive
// dividing lines meet.
void LayoutRun::cellCorners() {
    // Corner m joins table entries m and m + 1 of boring 1, giving K - 2 corners; entries from m =
    // K - 1 on keep the 0 assigned in dividingLines. For s1 = 1, c1 = 0 and s2 = -1, c2 = 2, the
    // corner is x = -(0 - 2) / 2 = 1, y = 1.
    for (int m = 1; m <= b_.BoringLineCount[1] - 1; ++m) {
        const int l1 = b_.BoringLineTable[1][m];
        const int l2 = b_.BoringLineTable[1][m + 1];
        float x = 0.0f, y = 0.0f;
        // Slopes are compared exactly, so nearly parallel lines get a far corner or overflow,
        // which raises error 6.
        if ((vertical_[l1] && vertical_[l2]) ||
            (!vertical_[l1] && !vertical_[l2] && slope_[l1] == slope_[l2])) {
            x = kParallelCorner;
            y = kParallelCorner;
        } else if (vertical_[l1]) {
            x = b_.DividingMidX[l1];
            y = checkedSingle(slope_[l2] * x + intercept_[l2]);
        } else if (vertical_[l2]) {
            x = b_.DividingMidX[l2];
            y = checkedSingle(slope_[l1] * x + intercept_[l1]);
        } else {
            x = checkedSingle(-(intercept_[l1] - intercept_[l2]) / (slope_[l1] - slope_[l2]));
            y = checkedSingle(slope_[l1] * x + intercept_[l1]);
        }
        b_.CellCornerX[m] = x;
        b_.CellCornerY[m] = y;
    }
}

// Step 12: the constant-node list, then the stored triangles, then the
// stored strips.
bool LayoutRun::storedRegions() {
    const std::string constant(kRegionConstant);
    const std::string triangle(kRegionTriangle);
    const std::string linear(kRegionLinear);

    // Entries of the list that name no node of this net name nothing.
    for (int e = 1; e <= b_.ConstantNodeCount; ++e) {
        const std::int16_t node = entry(b_.ConstantNodes, e);
        const std::int16_t boring = entry(b_.ConstantNodeBoring, e);
        if (node < 1 || node > n_) continue;
        b_.NodeRegionKind[node] = constant;
        b_.NodeRegion[node] = boring;
    }

    // The side directions of the triangle in hand are kept in StripDirY/X
    // (1..3) until the strips need them.
    b_.StripDirY.assign(4, 0.0f);
    b_.StripDirX.assign(4, 0.0f);
    for (int t = 1; t <= b_.BoringTriangleCount; ++t) {
        // Slot 0 is unused; each corner must name a boring 1..K or error 9 is raised.
        const int corner[4] = {0, checkedBoring(entry(b_.TriangleBoringA, t), k_),
                               checkedBoring(entry(b_.TriangleBoringB, t), k_),
                               checkedBoring(entry(b_.TriangleBoringC, t), k_)};
        // Side 1 runs from corner 1 to 2, side 2 from 2 to 3, side 3 from 3 to 1. Coincident
        // corners end the run with false after the message.
        for (int side = 1; side <= 3; ++side) {
            const int from = corner[side];
            const int to = corner[side % 3 + 1];
            if (UnitDirection(bx(from), by(from), bx(to), by(to), b_.StripDirY[side],
                              b_.StripDirX[side]) != 0)
                return false;
        }
        // Side s runs from corner s; the corner across from it is the
        // reference.
        Line sides[4];
        for (int side = 1; side <= 3; ++side)
            sides[side] = alongLine(bx(corner[side]), by(corner[side]), b_.StripDirY[side],
                                    b_.StripDirX[side]);
        // Each side is tested against the corner across from it, so the nodes kept are the closed
        // triangle. Triangles overwrite the constant-list assignments, later triangles overwrite
        // earlier ones, and strips overwrite all of them.
        for (int i = 1; i <= n_; ++i) {
            if (opposite(sides[1], tx_[i], ty_[i], bx(corner[3]), by(corner[3]))) continue;
            if (opposite(sides[2], tx_[i], ty_[i], bx(corner[1]), by(corner[1]))) continue;
            if (opposite(sides[3], tx_[i], ty_[i], bx(corner[2]), by(corner[2]))) continue;
            b_.NodeRegion[i] = static_cast<std::int16_t>(t);
            b_.NodeRegionKind[i] = triangle;
        }
    }

    // A negative count gives no strips and one-entry arrays.
    const int strips = std::max<int>(b_.BoringStripCount, 0);
    b_.StripOuterX.assign(2 * static_cast<std::size_t>(strips) + 1, 0.0f);
    b_.StripOuterY.assign(2 * static_cast<std::size_t>(strips) + 1, 0.0f);
    b_.StripDirY.assign(static_cast<std::size_t>(strips) + 1, 0.0f);
    b_.StripDirX.assign(static_cast<std::size_t>(strips) + 1, 0.0f);
    for (int m = 1; m <= strips; ++m) {
        const int a = checkedBoring(entry(b_.StripBoringA, m), k_);
        const int b = checkedBoring(entry(b_.StripBoringB, m), k_);
        // The corner of the extent on the strip's inner side; any other
        // value is broken data, never the previous strip's corner.
        float qx = 0.0f, qy = 0.0f;
        switch (entry(b_.StripCorner, m)) {
        case 1: qx = b_.ExtentMaxX; qy = b_.ExtentMaxY; break;
        case 2: qx = b_.ExtentMinX; qy = b_.ExtentMaxY; break;
        case 3: qx = b_.ExtentMaxX; qy = b_.ExtentMinY; break;
        case 4: qx = b_.ExtentMinX; qy = b_.ExtentMinY; break;
        default: rt::raise(9);
        }
        if (UnitDirection(bx(a), by(a), bx(b), by(b), b_.StripDirY[m], b_.StripDirX[m]) != 0)
            return false;
        const float dirY = b_.StripDirY[m];
        const float dirX = b_.StripDirX[m];
        // The outer points lie on the perpendiculars at a and b, across the strip line from the
        // extent corner q.
        OuterPointAcrossExtent(bx(a), by(a), bx(a), by(a), dirY, dirX, qx, qy,
                               b_.StripOuterX[2 * m - 1], b_.StripOuterY[2 * m - 1]);
        OuterPointAcrossExtent(bx(b), by(b), bx(a), by(a), dirY, dirX, qx, qy,
                               b_.StripOuterX[2 * m], b_.StripOuterY[2 * m]);
        const Line strip = alongLine(bx(a), by(a), dirY, dirX);
        const Line startAcross = acrossLine(bx(a), by(a), dirY, dirX);
        const Line endAcross = acrossLine(bx(b), by(b), dirY, dirX);
        const float endOuterX = b_.StripOuterX[2 * m], endOuterY = b_.StripOuterY[2 * m];
        const float startOuterX = b_.StripOuterX[2 * m - 1], startOuterY = b_.StripOuterY[2 * m - 1];
        // This is the same band test as for the polygon edges, here with the strip's own outer
        // points.
        for (int i = 1; i <= n_; ++i) {
            if (opposite(strip, tx_[i], ty_[i], endOuterX, endOuterY)) continue;
            if (opposite(startAcross, tx_[i], ty_[i], endOuterX, endOuterY)) continue;
            if (opposite(endAcross, tx_[i], ty_[i], startOuterX, startOuterY)) continue;
            b_.NodeRegion[i] = static_cast<std::int16_t>(m);
            b_.NodeRegionKind[i] = linear;
        }
    }
    return true;
}

// Step 13: every node of kind "Constant", in node order, with its boring.
void LayoutRun::rebuildConstantNodes() {
    // Slot 0 is a placeholder. For N = 5 with kinds C, T, C, L, C the list becomes nodes 1, 3, 5
    // and the count 3.
    b_.ConstantNodes.assign(1, 0);
    b_.ConstantNodeBoring.assign(1, 0);
    for (int i = 1; i <= n_; ++i) {
        // Because run() reset every kind, a node reached by no stored triangle or strip, and
        // absent from the previous list, joins as a constant node of boring 1.
        if (b_.NodeRegionKind[i] != kRegionConstant) continue;
        b_.ConstantNodes.push_back(static_cast<std::int16_t>(i));
        b_.ConstantNodeBoring.push_back(b_.NodeRegion[i]);
    }
    b_.ConstantNodeCount = static_cast<std::int16_t>(b_.ConstantNodes.size() - 1);
}

// The information message of a layout that could not be determined.
void reportLayoutFailure() {
    const quillon::ClsLanguageText& texts = LanguageTexts();
    // The first text is the message and the second its title, shown with the information icon.
    forms::MsgBox(texts.GetText(quillon::TextNo(10188)),
                  forms::vbInformation | texts.MessageBoxFlags(),
                  texts.GetText(quillon::TextNo(10043)));
}

}  // namespace

BoringLayoutOutcome LayOutBorings(std::string& failure) {
    BoringData& data = boringData();
    const Declar& net = declar();
    failure.clear();
    // Every return path sets the pointer back to 0; on the Coincident path,
    // ReportCoincidentBorings has already done so.
    forms::screen().MousePointer(11);
    // With fewer than two borings nothing is computed and boringData() keeps its earlier contents;
    // ComputeBoringLayout does not replace them either, because the outcome is LaidOut.
    if (data.BoringCount < 2) {
        forms::screen().MousePointer(0);
        return BoringLayoutOutcome::LaidOut;
    }
    bool laidOut = false;
    // Only these exception types are turned into a failure text: a run-time error keeps its
    // description, index and length errors read as error 9, and allocation failure as error 7. Any
    // other exception propagates to the caller.
    try {
        showStatus(quillon::TextNo(10186));
        LayoutRun run(data, net);
        laidOut = run.run();
    } catch (const rt::RuntimeError& error) {
        failure = error.description();
    } catch (const std::out_of_range&) {
        failure = rt::errorDescription(9);
    } catch (const std::length_error&) {
        failure = rt::errorDescription(9);
    } catch (const std::bad_alloc&) {
        failure = rt::errorDescription(7);
    }
    if (!failure.empty()) {
        forms::screen().MousePointer(0);
        try {
            // Any error from closing data file 1 is swallowed, so Failed is still returned.
            CloseDataFile(1);
        } catch (const rt::RuntimeError&) {
        }
        return BoringLayoutOutcome::Failed;
    }
    // Two borings at one position (reported already).
    if (!laidOut) return BoringLayoutOutcome::Coincident;
    // The finished-status text is shown only after a complete run.
    showStatus(quillon::TextNo(10187));
    forms::screen().MousePointer(0);
    return BoringLayoutOutcome::LaidOut;
}

void ComputeBoringLayout() {
    // The node count is taken before the run and narrowed to 16 bits, for use by the default
    // layout.
    const auto nodeCount = static_cast<std::int16_t>(std::max<int>(declar().NodeCount, 0));
    std::string failure;
    const BoringLayoutOutcome outcome = LayOutBorings(failure);
    // A run-time error: the regions could not be determined; every node
    // takes the first boring.
    if (outcome == BoringLayoutOutcome::Failed) reportLayoutFailure();
    // Two borings at one position (reported already): what was computed
    // before is no layout; the default one is stored instead.
    if (outcome != BoringLayoutOutcome::LaidOut) SetDefaultBoringLayout(nodeCount);
    // A coincident run ends with the same status text as a successful one; a failed run leaves the
    // status as it was.
    if (outcome == BoringLayoutOutcome::Coincident) showStatus(quillon::TextNo(10187));
    forms::screen().MousePointer(0);
}

// With mode 0, (c, d) is the line's direction. Otherwise (c, d) is a second point and the
// direction is the unit vector from it toward (ax, ay), or (1, 0) when the two points coincide.
std::int16_t OppositeSideTest(float ax, float ay, float c, float d, float px, float py, float rx,
                              float ry, std::int16_t mode) {
    float u = c;
    float v = d;
    if (mode != 0) {
        const float length = std::sqrt((ax - c) * (ax - c) + (ay - d) * (ay - d));
        if (length == 0.0f) {
            u = 1.0f;
            v = 0.0f;
        } else {
            u = (ax - c) / length;
            v = (ay - d) / length;
        }
    }
    // o is the cross product of the direction with p - a: positive left of the direction, negative
    // right. Snapping |o| < 1e-6 is an absolute tolerance and applies to the point only, not to
    // the reference.
    float o = (py - ay) * u - (px - ax) * v;
    if (std::fabs(o) < 1e-6f) o = 0.0f;
    const float q = (ry - ay) * u - (rx - ax) * v;
    // For the line through (0,0) with direction (1,0), p = (0,-1) gives o = -1 and r = (0,2) gives
    // q = 2, so the result is -1. If either value is 0, the result is 0.
    return ((o < 0.0f && q > 0.0f) || (o > 0.0f && q < 0.0f)) ? kOpposite : 0;
}

// Returns the unit vector from point 1 to point 2, y part first. For (0,0) to (3,4) this gives
// outY 0.8 and outX 0.6.
std::int16_t UnitDirection(float x1, float y1, float x2, float y2, float& outY, float& outX) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Only an exact zero length counts as coincident; the outputs are left untouched and -1 is
    // returned after the message.
    if (length == 0.0f) {
        ReportCoincidentBorings();
        return -1;
    }
    outY = (y2 - y1) / length;
    outX = (x2 - x1) / length;
    return 0;
}

// Builds the line through (x, y) perpendicular to the direction, clipped to the extent, and
// returns its end points in xs/ys[1..count].
std::int16_t PerpendicularAcrossExtent(float x, float y, float dirY, float dirX,
                                       std::vector<float>& xs, std::vector<float>& ys) {
    const BoringData& data = boringData();
    // The slope -dirX / dirY is perpendicular to the direction; for dirX = dirY = 1 it is -1.
    // Since dirX is nonzero here, ClipLineToExtent never divides by a zero slope.
    if (dirY != 0.0f && dirX != 0.0f) {
        const float slope = checkedSingle(-dirX / dirY);
        const float intercept = checkedSingle(y - slope * x);
        return ClipLineToExtent(intercept, slope, xs, ys);
    }
    // These are the axis-parallel cases. Their two end points span the extent along one axis and
    // are not checked against the other axis, so the result is always 2 points.
    growTo(xs, 5);
    growTo(ys, 5);
    // The direction is vertical (dirX 0), so the perpendicular is horizontal at y. When both parts
    // are 0, the else branch gives a vertical line.
    if (dirY != 0.0f) {
        xs[1] = data.ExtentMinX;
        ys[1] = y;
        xs[2] = data.ExtentMaxX;
        ys[2] = y;
    } else {
        xs[1] = x;
        ys[1] = data.ExtentMinY;
        xs[2] = x;
        ys[2] = data.ExtentMaxY;
    }
    return 2;
}

// The line is y = a + b x, with the intercept first. Each side of the extent is tested with
// inclusive bounds; a line that misses the extent returns 0.
std::int16_t ClipLineToExtent(float a, float b, std::vector<float>& xs, std::vector<float>& ys) {
    const BoringData& data = boringData();
    // A fresh list for every line: nothing of an earlier line is left in it.
    xs.assign(5, 0.0f);
    ys.assign(5, 0.0f);
    std::int16_t count = 0;
    auto append = [&](float x, float y) {
        ++count;
        xs[static_cast<std::size_t>(count)] = x;
        ys[static_cast<std::size_t>(count)] = y;
    };
    const float atMinX = a + b * data.ExtentMinX;
    if (atMinX >= data.ExtentMinY && atMinX <= data.ExtentMaxY) append(data.ExtentMinX, atMinX);
    const float atMaxX = a + b * data.ExtentMaxX;
    if (atMaxX >= data.ExtentMinY && atMaxX <= data.ExtentMaxY) append(data.ExtentMaxX, atMaxX);
    const float atMinY = (data.ExtentMinY - a) / b;
    if (atMinY >= data.ExtentMinX && atMinY <= data.ExtentMaxX) append(atMinY, data.ExtentMinY);
    const float atMaxY = (data.ExtentMaxY - a) / b;
    if (atMaxY >= data.ExtentMinX && atMaxY <= data.ExtentMaxX) append(atMaxY, data.ExtentMaxY);
    // More than two hits occur when the line passes through an extent corner, where two sides
    // report the same point. For extent 0..10 and y = x, the hits are (0,0), (10,10), (0,0),
    // (10,10), a count of 4. At most 4 hits fit the five-slot list.
    if (count > 2) PointListTools().ReducePointList(count, xs, ys);
    return count;
}

// (x, y) fixes the perpendicular and (lineX, lineY) with the direction fixes the line. The result
// is the end of the perpendicular lying across that line from the reference.
void OuterPointAcrossExtent(float x, float y, float lineX, float lineY, float dirY, float dirX,
                            float refX, float refY, float& outX, float& outY) {
    std::vector<float> xs(5), ys(5);
    const std::int16_t count = PerpendicularAcrossExtent(x, y, dirY, dirX, xs, ys);
    const Line line = alongLine(lineX, lineY, dirY, dirX);
    // The side of the reference: 0 on the line.
    const float refSide = (refY - lineY) * dirX - (refX - lineX) * dirY;
    if (count >= 2) {
        if (opposite(line, xs[1], ys[1], refX, refY)) {
            outX = xs[1];
            outY = ys[1];
            return;
        }
        // When the reference lies on the line, the second end is taken without a side test.
        if (refSide == 0.0f || opposite(line, xs[2], ys[2], refX, refY)) {
            outX = xs[2];
            outY = ys[2];
            return;
        }
    }
    // No end point lies across: a point of the perpendicular across the line
    // from the reference (to the right of the direction when the reference
    // gives no side). (x + s dirY, y - s dirX) lies on the side -s.
    const BoringData& data = boringData();
    // The fallback distance is the extent's diagonal, at least 1. For x = y = 0, direction (1, 0)
    // and reference (0, 5): refSide = 5 and s = d, so the point is (0, -d), below the line and
    // away from the reference.
    const float diagonal = std::hypot(data.ExtentMaxX - data.ExtentMinX,
                                      data.ExtentMaxY - data.ExtentMinY);
    const float distance = std::max(1.0f, checkedSingle(diagonal));
    const float s = refSide < 0.0f ? -distance : distance;
    outX = checkedSingle(x + s * dirY);
    outY = checkedSingle(y - s * dirX);
}

void ReportCoincidentBorings() {
    // The pointer is reset before the critical message, which takes the first text as its message
    // and the second as its title.
    forms::screen().MousePointer(0);
    const quillon::ClsLanguageText& texts = LanguageTexts();
    forms::MsgBox(texts.GetText(quillon::TextNo(80089)),
                  forms::vbCritical | texts.MessageBoxFlags(),
                  texts.GetText(quillon::TextNo(80069)));
}

// Every node becomes a constant node of boring 1 and the constant list holds all nodes 1..N. No
// triangles, strips or dividing lines remain, and the layout kind is 1 for SymmetryKind 1, else 3.
void SetDefaultBoringLayout(std::int16_t nodeCount) {
    BoringData& data = boringData();
    const auto n = static_cast<std::size_t>(std::max<int>(nodeCount, 0));
    const auto k = static_cast<std::size_t>(std::max<int>(data.BoringCount, 0));
    const std::string constant(kRegionConstant);

    data.BoringTriangleCount = 0;
    data.BoringStripCount = 0;
    data.BoringLayoutKind = declar().SymmetryKind == 1 ? 1 : 3;

    data.NodeLayoutRegion.assign(n + 1, 1);
    data.NodeLayoutKind.assign(n + 1, constant);
    data.NodeCellBoring.assign(n + 1, 1);
    data.NodeRegion.assign(n + 1, 1);
    data.NodeRegionKind.assign(n + 1, constant);
    data.ConstantNodeCount = static_cast<std::int16_t>(n);
    data.ConstantNodes.assign(n + 1, 1);
    data.ConstantNodeBoring.assign(n + 1, 1);
    // Slot 0 also gets 0 from this loop. For n = 3, ConstantNodes becomes [0, 1, 2, 3] and
    // ConstantNodeBoring becomes [0, 1, 1, 1].
    for (std::size_t i = 0; i <= n; ++i) data.ConstantNodes[i] = static_cast<std::int16_t>(i);
    data.NodeLayoutRegion[0] = data.NodeCellBoring[0] = data.NodeRegion[0] = 0;
    data.NodeLayoutKind[0].clear();
    data.NodeRegionKind[0].clear();
    data.ConstantNodeBoring[0] = 0;

    // The edge arrays are only resized, so values already stored for edges 1..K stay.
    data.EdgeDirY.resize(k + 1, 0.0f);
    data.EdgeDirX.resize(k + 1, 0.0f);
    data.EdgeOuterX.resize(2 * k + 1, 0.0f);
    data.EdgeOuterY.resize(2 * k + 1, 0.0f);

    data.DividingLineCount = 0;
    data.DividingMidX.assign(1, 0.0f);
    data.DividingMidY.assign(1, 0.0f);
    data.DividingNormalX.assign(1, 0.0f);
    data.DividingNormalY.assign(1, 0.0f);
    data.BoringLineCount.assign(k + 1, 0);
    data.BoringLineTable.assign(k + 2, std::vector<std::int16_t>(k + 2, 0));
    data.CellCornerX.assign(1, 0.0f);
    data.CellCornerY.assign(1, 0.0f);

    data.TriangleBoringA.assign(1, 0);
    data.TriangleBoringB.assign(1, 0);
    data.TriangleBoringC.assign(1, 0);
    data.StripBoringA.assign(1, 0);
    data.StripBoringB.assign(1, 0);
    data.StripCorner.assign(1, 0);
    data.StripDirY.assign(1, 0.0f);
    data.StripDirX.assign(1, 0.0f);
    data.StripOuterX.assign(1, 0.0f);
    data.StripOuterY.assign(1, 0.0f);
}

}  // namespace orvelo
