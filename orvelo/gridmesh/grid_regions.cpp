#include "orvelo/gridmesh/grid_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/key_points.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "outside/drovik/plane_geometry.h"
#include "outside/drovik/region_test.h"
#include "platform/runtime/rounding.h"

namespace orvelo {

namespace {

// The process-wide region test, made on first use.
const drovik::ClsRegionTest& regionTest() {
    static const drovik::ClsRegionTest test;
    return test;
}

// The straight steps by which the inside test follows a piece: the piece
// itself, or an arc in steps of at most 1/64 of a quarter turn, from its
// start to its end.
template <class Take>
void pieceSteps(const OutlinePiece& piece, const Take& take) {
    const double radius = std::hypot(static_cast<double>(piece.X1) - piece.XC, static_cast<double>(piece.Y1) - piece.YC);
    if (!piece.IsArc || !(radius <= 10000.0)) {
        take(piece.X1, piece.Y1, piece.X2, piece.Y2);
        return;
    }
    float low = 0.0f;
    float high = 0.0f;
    ArcAngleRange(piece, low, high);
    const int steps = std::max(1, static_cast<int>(std::ceil((high - low) / (90.0f / 64.0f))));
    const double from = piece.Direction ? low : high;
    const double to = piece.Direction ? high : low;
    double ax = piece.X1;
    double ay = piece.Y1;
    for (int k = 1; k <= steps; ++k) {
        const double angle = (from + (to - from) * k / steps) * M_PI / 180.0;
        const double bx = k == steps ? piece.X2 : piece.XC + radius * std::cos(angle);
        const double by = k == steps ? piece.Y2 : piece.YC + radius * std::sin(angle);
        take(ax, ay, bx, by);
        ax = bx;
        ay = by;
    }
}

// Flips `inside` when the ray from (x, y) towards +x crosses the step.
void crossStep(double ax, double ay, double bx, double by, double x, double y, bool& inside) {
    if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
}

// Every piece of the outline and of the openings, in order.
template <class Visit>
void eachBorderPiece(const BasDelaunay& m, const Visit& visit) {
    for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOutlineCount) && p < m.MeshOutline.size(); ++p) visit(m.MeshOutline[p]);
    for (std::size_t o = 1; o <= static_cast<std::size_t>(m.MeshOpeningCount) && o < m.MeshOpenings.size(); ++o)
        for (std::size_t p = 1; p <= static_cast<std::size_t>(m.MeshOpeningPieceCount[o]) && p < m.MeshOpenings[o].size(); ++p)
            visit(m.MeshOpenings[o][p]);
}

bool isRoundArc(const OutlinePiece& p) {
    return p.IsArc && std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC) <= 10000.0;
}

}  // namespace

// The steps of the inside test in horizontal bands, and the pieces in
// square cells (a straight piece by its box, an arc by the box of its
// circle, each widened by the coincidence tolerance).
struct BorderIndex {
    struct Step {
        double ax, ay, bx, by;
    };
    std::vector<Step> steps;
    double bandFrom = 0.0, bandHeight = 1.0;
    std::int32_t bandCount = 0;
    std::vector<std::vector<std::int32_t>> bands;

    std::vector<const OutlinePiece*> pieces;
    double cellX0 = 0.0, cellY0 = 0.0, cellSize = 1.0;
    std::int32_t cellsX = 0, cellsY = 0;
    std::vector<std::vector<std::int32_t>> cells;
    // Per cell that no piece reaches: whether it lies in the slab (-1 not
    // yet known). No step of the inside test passes through such a cell, so
    // the test's answer is the same at every point of it.
    mutable std::vector<std::int8_t> cellInside;
    // How many cells that pieces reach lie below and left of each cell
    // corner ((cellsX + 1) x (cellsY + 1), row by row).
    std::vector<std::int32_t> reachedBelow;
    // The round arcs again, in cells of about four per piece (coarser than
    // the cells above): whether a segment is tested for reaching through
    // an arc depends on the cells they share.
    double arcCellSize = 1.0;
    std::int32_t arcCellsX = 0, arcCellsY = 0;
    std::vector<std::vector<std::int32_t>> arcCells;
    mutable std::vector<std::uint32_t> seen;
    mutable std::uint32_t stamp = 0;

    std::int32_t band(double y) const {
        const double b = std::floor((y - bandFrom) / bandHeight);
        return static_cast<std::int32_t>(std::clamp(b, 0.0, static_cast<double>(bandCount - 1)));
    }
    std::int32_t cellX(double x) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((x - cellX0) / cellSize), 0.0, static_cast<double>(cellsX - 1)));
    }
    std::int32_t cellY(double y) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((y - cellY0) / cellSize), 0.0, static_cast<double>(cellsY - 1)));
    }
    bool outsideCells(double x0, double y0, double x1, double y1) const {
        return cellsX == 0 || x1 < cellX0 || y1 < cellY0 || x0 > cellX0 + cellSize * cellsX || y0 > cellY0 + cellSize * cellsY;
    }

    bool inside(double x, double y) const {
        if (!outsideCells(x, y, x, y)) {
            const std::size_t c = static_cast<std::size_t>(cellY(y)) * static_cast<std::size_t>(cellsX) + static_cast<std::size_t>(cellX(x));
            if (cells[c].empty()) {
                if (cellInside[c] < 0) cellInside[c] = crossings(x, y) ? 1 : 0;
                return cellInside[c] == 1;
            }
        }
        return crossings(x, y);
    }

    // The even-odd test of the steps in the band of y.
    bool crossings(double x, double y) const {
        bool in = false;
        if (bandCount == 0) return false;
        for (const std::int32_t k : bands[static_cast<std::size_t>(band(y))]) {
            const Step& s = steps[static_cast<std::size_t>(k)];
            crossStep(s.ax, s.ay, s.bx, s.by, x, y, in);
        }
        return in;
    }

    std::int32_t arcCellX(double x) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((x - cellX0) / arcCellSize), 0.0, static_cast<double>(arcCellsX - 1)));
    }
    std::int32_t arcCellY(double y) const {
        return static_cast<std::int32_t>(std::clamp(std::floor((y - cellY0) / arcCellSize), 0.0, static_cast<double>(arcCellsY - 1)));
    }
    bool outsideArcCells(double x0, double y0, double x1, double y1) const {
        return arcCellsX == 0 || x1 < cellX0 || y1 < cellY0 || x0 > cellX0 + arcCellSize * arcCellsX || y0 > cellY0 + arcCellSize * arcCellsY;
    }

    // Whether the test holds for a round arc whose arc cells meet the box.
    template <class Test>
    bool anyArcNear(double x0, double y0, double x1, double y1, const Test& test) const {
        if (outsideArcCells(x0, y0, x1, y1)) return false;
        return anyInCells(arcCells, arcCellsX, arcCellX(x0), arcCellX(x1), arcCellY(y0), arcCellY(y1), test);
    }

    // Whether the test holds for a piece listed in the cells i0..i1 x j0..j1
    // of `list` (rows of `stride` cells), each piece tested once.
    template <class Test>
    bool anyInCells(const std::vector<std::vector<std::int32_t>>& list, std::int32_t stride, std::int32_t i0, std::int32_t i1,
                    std::int32_t j0, std::int32_t j1, const Test& test) const {
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0u);
            stamp = 1;
        }
        for (std::int32_t j = j0; j <= j1; ++j)
            for (std::int32_t i = i0; i <= i1; ++i)
                for (const std::int32_t k : list[static_cast<std::size_t>(j) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(i)]) {
                    if (seen[static_cast<std::size_t>(k)] == stamp) continue;
                    seen[static_cast<std::size_t>(k)] = stamp;
                    if (test(*pieces[static_cast<std::size_t>(k)])) return true;
                }
        return false;
    }

    // Whether no piece reaches a cell that the box meets (nor a round arc
    // an arc cell).
    bool noPieceIn(double x0, double y0, double x1, double y1) const {
        if (!outsideArcCells(x0, y0, x1, y1))
            for (std::int32_t j = arcCellY(y0); j <= arcCellY(y1); ++j)
                for (std::int32_t i = arcCellX(x0); i <= arcCellX(x1); ++i)
                    if (!arcCells[static_cast<std::size_t>(j) * static_cast<std::size_t>(arcCellsX) + static_cast<std::size_t>(i)].empty()) return false;
        if (outsideCells(x0, y0, x1, y1)) return true;
        const auto at = [this](std::int32_t i, std::int32_t j) {
            return reachedBelow[static_cast<std::size_t>(j) * static_cast<std::size_t>(cellsX + 1) + static_cast<std::size_t>(i)];
        };
        const std::int32_t i0 = cellX(x0), i1 = cellX(x1) + 1, j0 = cellY(y0), j1 = cellY(y1) + 1;
        return at(i1, j1) - at(i0, j1) - at(i1, j0) + at(i0, j0) == 0;
    }

    // Whether the test holds for a piece whose cell box meets the box.
    template <class Test>
    bool anyNear(double x0, double y0, double x1, double y1, const Test& test) const {
        if (outsideCells(x0, y0, x1, y1)) return false;
        return anyInCells(cells, cellsX, cellX(x0), cellX(x1), cellY(y0), cellY(y1), test);
    }
};

void BuildBorderIndex() {
    const BasDelaunay& m = basDelaunay();
    auto index = std::make_shared<BorderIndex>();
    const double tol = CoincidenceTolerance();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    std::vector<std::array<double, 4>> boxes;
    eachBorderPiece(m, [&](const OutlinePiece& p) {
        pieceSteps(p, [&](double ax, double ay, double bx, double by) { index->steps.push_back({ax, ay, bx, by}); });
        std::array<double, 4> box{std::min<double>(p.X1, p.X2), std::min<double>(p.Y1, p.Y2), std::max<double>(p.X1, p.X2),
                                  std::max<double>(p.Y1, p.Y2)};
        if (isRoundArc(p)) {
            const double r = std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC);
            box = {p.XC - r, p.YC - r, p.XC + r, p.YC + r};
        }
        box = {box[0] - tol, box[1] - tol, box[2] + tol, box[3] + tol};
        x0 = std::min(x0, box[0]), y0 = std::min(y0, box[1]), x1 = std::max(x1, box[2]), y1 = std::max(y1, box[3]);
        boxes.push_back(box);
        index->pieces.push_back(&p);
    });
    if (index->pieces.empty() || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        basGridBased().BorderPieces.reset();
        return;
    }
    // Bands of the inside test: about one step in each.
    double sy0 = INFINITY, sy1 = -INFINITY;
    for (const BorderIndex::Step& s : index->steps) sy0 = std::min({sy0, s.ay, s.by}), sy1 = std::max({sy1, s.ay, s.by});
    index->bandCount = static_cast<std::int32_t>(std::clamp<std::size_t>(index->steps.size(), 1, 1 << 16));
    index->bandFrom = sy0;
    index->bandHeight = sy1 > sy0 ? (sy1 - sy0) / index->bandCount : 1.0;
    index->bands.resize(static_cast<std::size_t>(index->bandCount));
    for (std::size_t k = 0; k < index->steps.size(); ++k) {
        const BorderIndex::Step& s = index->steps[k];
        for (std::int32_t b = index->band(std::min(s.ay, s.by)); b <= index->band(std::max(s.ay, s.by)); ++b)
            index->bands[static_cast<std::size_t>(b)].push_back(static_cast<std::int32_t>(k));
    }
    // Cells of the piece tests: about four per piece, and no larger than
    // half the project grid's smallest step (so that most of the net's
    // elements meet cells no piece reaches), no finer than 1/2048 of the
    // extent.
    double gridStep = INFINITY;
    for (const auto& [lines, count] : {std::pair{&m.MeshGridX, m.MeshGridCountX}, std::pair{&m.MeshGridY, m.MeshGridCountY}})
        for (std::size_t i = 2; i <= static_cast<std::size_t>(std::max<std::int16_t>(count, 0)) + 1 && i < lines->size(); ++i)
            if ((*lines)[i] > (*lines)[i - 1]) gridStep = std::min(gridStep, static_cast<double>((*lines)[i]) - (*lines)[i - 1]);
    const double width = x1 - x0, height = y1 - y0;
    const double coarse = std::max({std::sqrt(width * height / (4.0 * static_cast<double>(index->pieces.size()))), std::max(width, height) / 2048.0, tol});
    // (At most about 2^18 cells however fine the grid, unless the pieces
    // need more.)
    const double cell = std::min(coarse, std::max({gridStep / 2.0, std::sqrt(width * height / 262144.0), std::max(width, height) / 2048.0, tol}));
    index->arcCellSize = coarse;
    index->arcCellsX = static_cast<std::int32_t>(std::floor(width / coarse)) + 1;
    index->arcCellsY = static_cast<std::int32_t>(std::floor(height / coarse)) + 1;
    index->arcCells.resize(static_cast<std::size_t>(index->arcCellsX) * static_cast<std::size_t>(index->arcCellsY));
    index->cellX0 = x0;
    index->cellY0 = y0;
    index->cellSize = cell;
    index->cellsX = static_cast<std::int32_t>(std::floor(width / cell)) + 1;
    index->cellsY = static_cast<std::int32_t>(std::floor(height / cell)) + 1;
    index->cells.resize(static_cast<std::size_t>(index->cellsX) * static_cast<std::size_t>(index->cellsY));
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (!isRoundArc(*index->pieces[k])) continue;
        for (std::int32_t j = index->arcCellY(boxes[k][1]); j <= index->arcCellY(boxes[k][3]); ++j)
            for (std::int32_t i = index->arcCellX(boxes[k][0]); i <= index->arcCellX(boxes[k][2]); ++i)
                index->arcCells[static_cast<std::size_t>(j) * static_cast<std::size_t>(index->arcCellsX) + static_cast<std::size_t>(i)].push_back(
                    static_cast<std::int32_t>(k));
    }
    for (std::size_t k = 0; k < boxes.size(); ++k)
        for (std::int32_t j = index->cellY(boxes[k][1]); j <= index->cellY(boxes[k][3]); ++j)
            for (std::int32_t i = index->cellX(boxes[k][0]); i <= index->cellX(boxes[k][2]); ++i)
                index->cells[static_cast<std::size_t>(j) * static_cast<std::size_t>(index->cellsX) + static_cast<std::size_t>(i)].push_back(
                    static_cast<std::int32_t>(k));
    index->seen.assign(index->pieces.size(), 0u);
    index->cellInside.assign(index->cells.size(), -1);
    const auto columns = static_cast<std::size_t>(index->cellsX) + 1;
    index->reachedBelow.assign(columns * (static_cast<std::size_t>(index->cellsY) + 1), 0);
    for (std::size_t j = 1; j <= static_cast<std::size_t>(index->cellsY); ++j)
        for (std::size_t i = 1; i < columns; ++i)
            index->reachedBelow[j * columns + i] = (index->cells[(j - 1) * (columns - 1) + (i - 1)].empty() ? 0 : 1) +
                                                   index->reachedBelow[(j - 1) * columns + i] + index->reachedBelow[j * columns + i - 1] -
                                                   index->reachedBelow[(j - 1) * columns + i - 1];
    basGridBased().BorderPieces = std::move(index);
}

void ClearBorderIndex() { basGridBased().BorderPieces.reset(); }

bool InsideSlabPieces(double x, double y) {
    const BasDelaunay& m = basDelaunay();
    if (m.MeshOutlineCount < 1) return true;  // no pieces: the regions alone judge
    if (const BorderIndex* index = basGridBased().BorderPieces.get()) return index->inside(x, y);
    // One parity over every loop: an opening flips it like an outline loop.
    bool inside = false;
    eachBorderPiece(m, [&](const OutlinePiece& piece) {
        pieceSteps(piece, [&](double ax, double ay, double bx, double by) { crossStep(ax, ay, bx, by, x, y, inside); });
    });
    return inside;
}

// Whether the test holds for some piece of the outline or of an opening
// (through the index: for a piece near the box).
template <class Test>
bool anyBorderPiece(double x0, double y0, double x1, double y1, const Test& test) {
    if (const BorderIndex* index = basGridBased().BorderPieces.get()) return index->anyNear(x0, y0, x1, y1, test);
    bool found = false;
    eachBorderPiece(basDelaunay(), [&](const OutlinePiece& p) { found = found || test(p); });
    return found;
}

namespace {

// Whether (x, y) lies within tol of the piece (an arc: of its circle within
// its sweep, or of an end; the rest of the circle may run through the slab).
bool onPiece(const OutlinePiece& p, double x, double y, double tol) {
    if (isRoundArc(p)) {
        const double radius = std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC);
        if (std::fabs(std::hypot(x - p.XC, y - p.YC) - radius) > tol) return false;
        float low = 0.0f;
        float high = 0.0f;
        ArcAngleRange(p, low, high);
        if (!(high > low)) return true;
        double angle = std::atan2(y - p.YC, x - p.XC) * 180.0 / M_PI;
        while (angle < low) angle += 360.0;
        while (angle >= static_cast<double>(low) + 360.0) angle -= 360.0;
        return angle <= high || std::hypot(x - p.X1, y - p.Y1) <= tol || std::hypot(x - p.X2, y - p.Y2) <= tol;
    }
    const double dx = static_cast<double>(p.X2) - p.X1, dy = static_cast<double>(p.Y2) - p.Y1;
    const double squared = dx * dx + dy * dy;
    const double t = squared > 0.0 ? std::clamp(((x - p.X1) * dx + (y - p.Y1) * dy) / squared, 0.0, 1.0) : 0.0;
    return std::hypot(p.X1 + t * dx - x, p.Y1 + t * dy - y) <= tol;
}

}  // namespace

bool NoBorderPieceNear(double x0, double y0, double x1, double y1) {
    const BorderIndex* index = basGridBased().BorderPieces.get();
    return index != nullptr && basDelaunay().MeshOutlineCount >= 1 && index->noPieceIn(x0, y0, x1, y1);
}

bool InsideSlabOrOnBorder(double x, double y) {
    if (InsideSlabPieces(x, y)) return true;
    const double tol = CoincidenceTolerance();
    return anyBorderPiece(x, y, x, y, [&](const OutlinePiece& p) { return onPiece(p, x, y, tol); });
}

void ForEachBorderPieceAt(double x, double y, const std::function<void(const OutlinePiece&)>& visit) {
    const double tol = CoincidenceTolerance();
    anyBorderPiece(x, y, x, y, [&](const OutlinePiece& p) {
        if (onPiece(p, x, y, tol)) visit(p);
        return false;
    });
}

double ShortestBorderPieceNear(double x, double y, double within) {
    double shortest = INFINITY;
    anyBorderPiece(x - within, y - within, x + within, y + within, [&](const OutlinePiece& p) {
        const double dx = static_cast<double>(p.X2) - p.X1, dy = static_cast<double>(p.Y2) - p.Y1;
        const double length = std::hypot(dx, dy);
        const double t = length > 0.0 ? std::clamp(((x - p.X1) * dx + (y - p.Y1) * dy) / (length * length), 0.0, 1.0) : 0.0;
        if (std::hypot(p.X1 + t * dx - x, p.Y1 + t * dy - y) <= within) shortest = std::min(shortest, length);
        return false;
    });
    return shortest;
}

bool CrossesSlabBorder(double ax, double ay, double bx, double by) {
    const double tol = CoincidenceTolerance();
    // Each end of one segment clearly on its own side of the other.
    const auto apart = [tol](double px, double py, double qx, double qy, double rx, double ry, double sx, double sy) {
        const double length = std::hypot(qx - px, qy - py);
        const double r = ((qx - px) * (ry - py) - (qy - py) * (rx - px)) / length;
        const double s = ((qx - px) * (sy - py) - (qy - py) * (sx - px)) / length;
        return (r > tol && s < -tol) || (r < -tol && s > tol);
    };
    // The segment's point nearest an arc's centre, away from its ends, off
    // the slab: the segment reaches through the arc into an opening (or out
    // of an outline bent inwards).
    const double dx = bx - ax, dy = by - ay;
    const double squared = dx * dx + dy * dy;
    const auto throughArc = [&](const OutlinePiece& p) {
        const double t = squared > 0.0 ? ((p.XC - ax) * dx + (p.YC - ay) * dy) / squared : 0.0;
        const double margin = tol / std::sqrt(std::max(squared, tol * tol));
        return t > margin && t < 1.0 - margin && !InsideSlabOrOnBorder(ax + t * dx, ay + t * dy);
    };
    const double x0 = std::min(ax, bx), y0 = std::min(ay, by), x1 = std::max(ax, bx), y1 = std::max(ay, by);
    const auto straight = [&](const OutlinePiece& p) {
        return !p.IsArc && apart(ax, ay, bx, by, p.X1, p.Y1, p.X2, p.Y2) && apart(p.X1, p.Y1, p.X2, p.Y2, ax, ay, bx, by);
    };
    // Through the index: the straight pieces near the segment, the arcs in
    // the arc cells it meets.
    if (const BorderIndex* index = basGridBased().BorderPieces.get())
        return index->anyNear(x0, y0, x1, y1, [&](const OutlinePiece& p) { return !isRoundArc(p) && straight(p); }) ||
               index->anyArcNear(x0, y0, x1, y1, throughArc);
    return anyBorderPiece(x0, y0, x1, y1, [&](const OutlinePiece& p) { return isRoundArc(p) ? throughArc(p) : straight(p); });
}

bool BorderSideLeavesSlab(double ax, double ay, double bx, double by) {
    if (CrossesSlabBorder(ax, ay, bx, by) || !InsideSlabOrOnBorder((ax + bx) / 2.0, (ay + by) / 2.0)) return true;
    const double tol = CoincidenceTolerance();
    const double dx = bx - ax, dy = by - ay;
    const double squared = dx * dx + dy * dy;
    // The segment meeting an arc's circle away from its own ends at a point of
    // the arc (clear of the arc's ends), with the part on either side of that
    // point, tested at its middle, off the slab: the segment passes through
    // the arc out of the slab (a convex arc, or into the notch between two).
    const auto acrossArc = [&](const OutlinePiece& p) {
        if (!(squared > 0.0)) return false;
        const double fx = ax - p.XC, fy = ay - p.YC;
        const double radius = std::hypot(static_cast<double>(p.X1) - p.XC, static_cast<double>(p.Y1) - p.YC);
        const double b = fx * dx + fy * dy, c = fx * fx + fy * fy - radius * radius;
        const double disc = b * b - squared * c;
        if (!(disc > 0.0)) return false;
        const double margin = tol / std::sqrt(squared);
        for (const double t : {(-b - std::sqrt(disc)) / squared, (-b + std::sqrt(disc)) / squared}) {
            if (!(t > margin && t < 1.0 - margin)) continue;
            const double x = ax + t * dx, y = ay + t * dy;
            if (std::hypot(x - p.X1, y - p.Y1) <= tol || std::hypot(x - p.X2, y - p.Y2) <= tol) continue;
            if (!onPiece(p, x, y, tol)) continue;
            if (!InsideSlabOrOnBorder(ax + t / 2.0 * dx, ay + t / 2.0 * dy) ||
                !InsideSlabOrOnBorder(ax + (1.0 + t) / 2.0 * dx, ay + (1.0 + t) / 2.0 * dy))
                return true;
        }
        return false;
    };
    return anyBorderPiece(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by),
                          [&](const OutlinePiece& p) { return isRoundArc(p) && acrossArc(p); });
}

// The sides of a traced region (corner i - 1 to corner i, the last to the
// first) by bands of y: a side is in every band its y range reaches, ends
// included, so the sides that a point's horizontal line meets or that
// could hold the point are all in the point's band.
struct TracedRegionIndex {
    std::int32_t region = 0;  // the handle the corners made
    std::size_t corners = 0;
    double low = 0.0, high = 0.0, height = 1.0;
    std::vector<std::vector<std::int32_t>> bands;

    TracedRegionIndex(std::int32_t handle, const std::vector<halvex::POINTAPI>& c) : region(handle), corners(c.size()) {
        if (c.empty()) return;
        low = high = c[0].Y;
        for (const halvex::POINTAPI& p : c) low = std::min<double>(low, p.Y), high = std::max<double>(high, p.Y);
        bands.resize(std::max<std::size_t>(c.size(), 1));
        height = high > low ? (high - low) / static_cast<double>(bands.size()) : 1.0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const halvex::POINTAPI& a = c[i == 0 ? c.size() - 1 : i - 1];
            const halvex::POINTAPI& b = c[i];
            for (std::size_t k = band(std::min(a.Y, b.Y)); k <= band(std::max(a.Y, b.Y)); ++k) bands[k].push_back(static_cast<std::int32_t>(i));
        }
    }
    // The band of y within [low, high].
    std::size_t band(double y) const {
        return static_cast<std::size_t>(std::clamp(std::floor((y - low) / height), 0.0, static_cast<double>(bands.size() - 1)));
    }
    // The sides whose y range may hold y (none beyond the corners' range).
    const std::vector<std::int32_t>* sidesAt(double y) const {
        static const std::vector<std::int32_t> none;
        return bands.empty() || y < low || y > high ? &none : &bands[band(y)];
    }
};

namespace {

// The index of traced region `entry` (0 the outline, o opening o) when it
// was made for `region` from the corners there now, else nullptr.
const TracedRegionIndex* tracedIndex(const BasGridBased& g, std::size_t entry, std::int32_t region) {
    if (entry >= g.TracedRegionIndexes.size() || entry >= g.TracedRegionCorners.size()) return nullptr;
    const TracedRegionIndex* index = g.TracedRegionIndexes[entry].get();
    return index != nullptr && index->region == region && index->corners == g.TracedRegionCorners[entry].size() ? index : nullptr;
}

// PtInRegion for a traced region through its index: the sides in the
// point's band, by the region's own rule (drovik::geometry::sideFlipsParity).
bool inTracedRegion(const TracedRegionIndex& index, const std::vector<halvex::POINTAPI>& c, std::int32_t x, std::int32_t y) {
    bool inside = false;
    for (const std::int32_t i : *index.sidesAt(y)) {
        const auto k = static_cast<std::size_t>(i);
        if (drovik::geometry::sideFlipsParity(c[k == 0 ? c.size() - 1 : k - 1], c[k], x, y)) inside = !inside;
    }
    return inside;
}

bool inRegion(const BasGridBased& g, std::size_t entry, std::int32_t region, std::int32_t x, std::int32_t y) {
    if (const TracedRegionIndex* index = tracedIndex(g, entry, region)) return inTracedRegion(*index, g.TracedRegionCorners[entry], x, y);
    return drovik::PtInRegion(region, x, y);
}

}  // namespace

bool InsideSlabOutline(std::int32_t x, std::int32_t y) {
    const BasGridBased& g = basGridBased();
    if (const TracedRegionIndex* index = tracedIndex(g, 0, g.SlabRegion)) return inTracedRegion(*index, g.TracedRegionCorners[0], x, y);
    bool inside = false;
    regionTest().PointInRegion(g.SlabRegion, x, y, inside);
    return inside;
}

// Square cells of region coordinates over the traced regions' corners,
// those that a side of a region (the outline's and the openings' the
// region tests take) comes within two region units of marked: in any other
// cell the region tests give one answer at every point, rounded or not (no
// side lies between two of its points), kept once known.
struct TracedRegionCells {
    static constexpr std::int8_t kNearSide = -2, kUnknown = -1;
    std::int32_t openings = 0;  // the opening count the cells were made for
    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    std::int64_t columns = 0, rows = 0;
    std::vector<std::int8_t> state;

    std::int64_t column(double x) const { return static_cast<std::int64_t>(std::floor((x - x0) / cell)); }
    std::int64_t row(double y) const { return static_cast<std::int64_t>(std::floor((y - y0) / cell)); }
    // The state of the cell of (x, y); nullptr beyond the cells.
    std::int8_t* at(double x, double y) {
        if (!(x >= x0 && y >= y0)) return nullptr;
        const std::int64_t i = column(x), j = row(y);
        return i < columns && j < rows ? &state[static_cast<std::size_t>(j * columns + i)] : nullptr;
    }
};

namespace {

bool insideSlabRegionsTested(std::int32_t x, std::int32_t y);
bool insideSlabRegionsAtTested(double x, double y);
TracedRegionCells* tracedCells();

// The answer kept for the cell of (x, y) where no traced side comes near,
// else tested(x, y) (kept there once known).
template <class Tested>
bool knownInside(double x, double y, const Tested& tested) {
    if (TracedRegionCells* cells = tracedCells())
        if (std::int8_t* known = cells->at(x, y); known != nullptr && *known != TracedRegionCells::kNearSide) {
            if (*known == TracedRegionCells::kUnknown) *known = tested() ? 1 : 0;
            return *known == 1;
        }
    return tested();
}

// The cells of the regions the tests take now, made on first use after the
// regions were traced; nullptr when a region the tests take was not traced
// (made otherwise) or there is no grid yet.
TracedRegionCells* tracedCells() {
    BasGridBased& g = basGridBased();
    const std::int32_t openings = basDelaunay().MeshOpeningCount;
    if (g.TracedCells) return g.TracedCells->openings == openings ? g.TracedCells.get() : nullptr;
    if (tracedIndex(g, 0, g.SlabRegion) == nullptr || g.GridSpacingX.size() < 2 || g.GridSpacingY.size() < 2) return nullptr;
    std::vector<std::size_t> taken{0};
    for (std::int32_t o = 1; o <= openings && static_cast<std::size_t>(o) < g.OpeningRegions.size(); ++o) {
        const std::int32_t region = g.OpeningRegions[static_cast<std::size_t>(o)];
        if (region == 0) continue;
        if (tracedIndex(g, static_cast<std::size_t>(o), region) == nullptr) return nullptr;
        taken.push_back(static_cast<std::size_t>(o));
    }
    auto cells = std::make_shared<TracedRegionCells>();
    cells->openings = openings;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const std::size_t o : taken)
        for (const halvex::POINTAPI& p : g.TracedRegionCorners[o])
            x0 = std::min<double>(x0, p.X), y0 = std::min<double>(y0, p.Y), x1 = std::max<double>(x1, p.X), y1 = std::max<double>(y1, p.Y);
    if (!(x1 >= x0 && y1 >= y0)) return nullptr;
    double step = INFINITY;
    for (const auto* spacings : {&g.GridSpacingX, &g.GridSpacingY})
        for (std::size_t i = 1; i < spacings->size(); ++i)
            if ((*spacings)[i] > 0.0f) step = std::min<double>(step, (*spacings)[i]);
    const double extent = std::max(x1 - x0, y1 - y0) + 8.0;
    // Half the smallest grid step in region units; at least 16 units, so
    // that the marks of a side's points every half cell reach well over two
    // units beyond the side.
    cells->cell = std::max({step * 50.0 * static_cast<double>(UnitFactor()), extent / 2048.0, 16.0});
    if (!std::isfinite(cells->cell)) return nullptr;
    cells->x0 = x0 - 4.0, cells->y0 = y0 - 4.0;
    cells->columns = cells->column(x1 + 4.0) + 1, cells->rows = cells->row(y1 + 4.0) + 1;
    cells->state.assign(static_cast<std::size_t>(cells->columns * cells->rows), TracedRegionCells::kUnknown);
    const auto mark = [&cells](double x, double y) {
        const std::int64_t i = cells->column(x), j = cells->row(y);
        for (std::int64_t c = std::max<std::int64_t>(i - 1, 0); c <= std::min(i + 1, cells->columns - 1); ++c)
            for (std::int64_t r = std::max<std::int64_t>(j - 1, 0); r <= std::min(j + 1, cells->rows - 1); ++r)
                cells->state[static_cast<std::size_t>(r * cells->columns + c)] = TracedRegionCells::kNearSide;
    };
    for (const std::size_t o : taken) {
        const std::vector<halvex::POINTAPI>& c = g.TracedRegionCorners[o];
        for (std::size_t i = 0; i < c.size(); ++i) {
            const halvex::POINTAPI& a = c[i == 0 ? c.size() - 1 : i - 1];
            const halvex::POINTAPI& b = c[i];
            const double length = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
            const auto samples = static_cast<std::int64_t>(std::ceil(length / (cells->cell / 2.0)));
            for (std::int64_t k = 0; k <= samples; ++k) {
                const double t = samples > 0 ? static_cast<double>(k) / static_cast<double>(samples) : 0.0;
                mark(a.X + t * (static_cast<double>(b.X) - a.X), a.Y + t * (static_cast<double>(b.Y) - a.Y));
            }
        }
    }
    g.TracedCells = std::move(cells);
    return g.TracedCells.get();
}

}  // namespace

bool InsideSlabRegions(std::int32_t x, std::int32_t y) {
    return knownInside(x, y, [x, y] { return insideSlabRegionsTested(x, y); });
}

namespace {

bool insideSlabRegionsTested(std::int32_t x, std::int32_t y) {
    const BasGridBased& g = basGridBased();
    bool inside = InsideSlabOutline(x, y);
    const std::int32_t count = basDelaunay().MeshOpeningCount;
    for (std::int32_t o = 1; o <= count && static_cast<std::size_t>(o) < g.OpeningRegions.size(); ++o) {
        const std::int32_t region = g.OpeningRegions[static_cast<std::size_t>(o)];
        if (region != 0 && inRegion(g, static_cast<std::size_t>(o), region, x, y)) inside = !inside;
    }
    return inside;
}

// How often the polygon of the corners holds the point (x, y) by the
// even-odd rule: 1 or 0, or -1 when the point lies on a side.
int holdsStrictly(const std::vector<halvex::POINTAPI>& corners, const TracedRegionIndex* index, double x, double y) {
    const std::size_t n = corners.size();
    if (n < 3) return 0;
    bool inside = false;
    // The side from corner i - 1 to corner i: false when the point lies on
    // it, else flips `inside` where it crosses the point's line to the right.
    const auto side = [&](std::size_t i) {
        const std::size_t j = i == 0 ? n - 1 : i - 1;
        const double ax = corners[j].X, ay = corners[j].Y, bx = corners[i].X, by = corners[i].Y;
        const double cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (cross == 0.0 && x >= std::min(ax, bx) && x <= std::max(ax, bx) && y >= std::min(ay, by) && y <= std::max(ay, by)) return false;
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
        return true;
    };
    // Through the index: only the sides whose y range holds y can hold the
    // point or meet its line.
    if (index != nullptr) {
        for (const std::int32_t k : *index->sidesAt(y))
            if (!side(static_cast<std::size_t>(k))) return -1;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            if (!side(i)) return -1;
    }
    return inside ? 1 : 0;
}

}  // namespace

bool InsideSlabRegionsAt(double x, double y) {
    return knownInside(x, y, [x, y] { return insideSlabRegionsAtTested(x, y); });
}

namespace {

bool insideSlabRegionsAtTested(double x, double y) {
    if (insideSlabRegionsTested(rt::CLng(x), rt::CLng(y))) return true;
    const BasGridBased& g = basGridBased();
    if (g.TracedRegionCorners.empty() || g.TracedRegionCorners[0].empty()) return false;
    const std::size_t openings = std::min(g.TracedRegionCorners.size(), g.OpeningRegions.size());
    bool inside = false;
    for (std::size_t o = 0; o < openings; ++o) {
        if (o > 0 && (o > static_cast<std::size_t>(basDelaunay().MeshOpeningCount) || g.OpeningRegions[o] == 0)) continue;
        const int held = holdsStrictly(g.TracedRegionCorners[o], tracedIndex(g, o, o == 0 ? g.SlabRegion : g.OpeningRegions[o]), x, y);
        if (held < 0) return false;  // on a side: the rounded test stands
        if (held == 1) inside = !inside;
    }
    return inside;
}

}  // namespace

void MakeTracedRegion(std::int32_t opening) {
    BasGridBased& g = basGridBased();
    const std::int32_t region = drovik::CreatePolygonRgn(g.RegionPoints.data() + 1, g.RegionPointCount, drovik::ALTERNATE);
    if (g.TracedRegionCorners.size() <= static_cast<std::size_t>(opening))
        g.TracedRegionCorners.resize(static_cast<std::size_t>(opening) + 1);
    g.TracedRegionCorners[static_cast<std::size_t>(opening)].assign(
        g.RegionPoints.begin() + 1, g.RegionPoints.begin() + 1 + std::max<std::int16_t>(g.RegionPointCount, 0));
    if (g.TracedRegionIndexes.size() <= static_cast<std::size_t>(opening))
        g.TracedRegionIndexes.resize(static_cast<std::size_t>(opening) + 1);
    g.TracedRegionIndexes[static_cast<std::size_t>(opening)] =
        std::make_shared<const TracedRegionIndex>(region, g.TracedRegionCorners[static_cast<std::size_t>(opening)]);
    g.TracedCells.reset();
    if (opening == 0) {
        g.SlabRegion = region;
        return;
    }
    if (g.OpeningRegions.size() <= static_cast<std::size_t>(opening))
        g.OpeningRegions.resize(static_cast<std::size_t>(opening) + 1, 0);
    g.OpeningRegions[static_cast<std::size_t>(opening)] = region;
}

void DeleteGridRegions() {
    BasGridBased& g = basGridBased();
    if (g.SlabRegion != 0) drovik::DeleteObject(g.SlabRegion);
    g.SlabRegion = 0;
    g.TracedRegionCorners.clear();
    g.TracedRegionIndexes.clear();
    g.TracedCells.reset();
    for (std::size_t o = 1; o < g.OpeningRegions.size(); ++o) {
        if (g.OpeningRegions[o] != 0) drovik::DeleteObject(g.OpeningRegions[o]);
        g.OpeningRegions[o] = 0;
    }
}

}  // namespace orvelo
