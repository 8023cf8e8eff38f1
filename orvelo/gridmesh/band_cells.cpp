#include "orvelo/gridmesh/band_cells.h"

#include <algorithm>
#include <cmath>

#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/grid_regions.h"
#include "orvelo/model/declar.h"

namespace orvelo {

namespace {

// Whether the segment from a to b meets the box (x0, y0)-(x1, y1)
// (clipped to it, Liang-Barsky).
bool segmentMeetsBox(double ax, double ay, double bx, double by, double x0, double y0, double x1, double y1) {
    double from = 0.0, to = 1.0;
    const double d[2] = {bx - ax, by - ay}, low[2] = {x0 - ax, y0 - ay}, high[2] = {x1 - ax, y1 - ay};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0) {
            if (low[k] > 0.0 || high[k] < 0.0) return false;
            continue;
        }
        double t0 = low[k] / d[k], t1 = high[k] / d[k];
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0), to = std::min(to, t1);
        if (from > to) return false;
    }
    return true;
}

// The first index i in [first, last] of the ascending lines with lines[i]
// at or beyond v (last + 1 when none).
std::int32_t firstLineFrom(const std::vector<float>& lines, std::int32_t first, std::int32_t last, double v) {
    const auto begin = lines.begin() + first, end = lines.begin() + last + 1;
    return static_cast<std::int32_t>(std::lower_bound(begin, end, v, [](float line, double at) { return line < at; }) - lines.begin());
}

}  // namespace

PatternCells::PatternCells(std::size_t patternNodes) {
    const BasGridBased& g = basGridBased();
    columns_ = std::max<std::int32_t>(g.GridIntervalsX, 0);
    rows_ = std::max<std::int32_t>(g.GridIntervalsY, 0);
    if (g.GridLineX.size() < static_cast<std::size_t>(columns_) + 2 || g.GridLineY.size() < static_cast<std::size_t>(rows_) + 2)
        columns_ = rows_ = 0;
    // The grid point of every pattern node standing at one (a key node only
    // where it stands there within the coincidence tolerance).
    const BasDelaunay& m = basDelaunay();
    const double tol = CoincidenceTolerance();
    gridPoint_.assign(patternNodes + 1, {-1, -1});
    for (std::int32_t iy = 1; iy <= rows_ + 1 && iy <= g.GridNodeNumber.maxY(); ++iy)
        for (std::int32_t ix = 1; ix <= columns_ + 1 && ix <= g.GridNodeNumber.maxX(); ++ix) {
            const std::int16_t n = g.GridNodeNumber(ix, iy);
            if (n < 1 || static_cast<std::size_t>(n) > patternNodes) continue;
            const auto i = static_cast<std::size_t>(n);
            if (n > g.KeyNodeCount || (std::fabs(m.MeshNodeX[i] - g.GridLineX[static_cast<std::size_t>(ix)]) <= tol &&
                                       std::fabs(m.MeshNodeY[i] - g.GridLineY[static_cast<std::size_t>(iy)]) <= tol))
                gridPoint_[i] = {ix, iy};
        }
    kept_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), true);
    const bool checkerboard = declar().MeshType == 4;
    released_.assign(kept_.size(), false);
    markNearFeatures();
    for (std::int32_t iy = 1; iy <= rows_; ++iy)
        for (std::int32_t ix = 2; ix <= columns_ + 1; ++ix) {
            auto&& kept = kept_[static_cast<std::size_t>(index(ix, iy))];
            if (!kept) continue;
            // (Type 4 leaves every other grid point out, a checkerboard, and
            // bridges it.)
            for (const auto& [cx, cy] : {std::pair{ix, iy}, std::pair{ix - 1, iy}, std::pair{ix, iy + 1}, std::pair{ix - 1, iy + 1}}) {
                const std::int16_t n = g.GridNodeNumber(cx, cy);
                kept = kept && ((n == 0 && checkerboard && (cx % 2) != (cy % 2)) || (n > g.KeyNodeCount && static_cast<std::size_t>(n) <= patternNodes));
            }
            const double x = (static_cast<double>(g.GridLineX[static_cast<std::size_t>(ix - 1)]) + g.GridLineX[static_cast<std::size_t>(ix)]) / 2.0;
            const double y = (static_cast<double>(g.GridLineY[static_cast<std::size_t>(iy)]) + g.GridLineY[static_cast<std::size_t>(iy + 1)]) / 2.0;
            kept = kept && InsideSlabPieces(x, y);
        }
    // A cell beside a thin one across its long side, itself not thin that
    // way (the cells beside a narrow bay), is not kept: wherever the band
    // met the bay between two kept cells, the bay's short side would stand
    // beside their long ones, which the band does not divide, and no
    // triangle of 30 degrees could bridge them. The bay's own cells stay,
    // with a strip of band along each side.
    constexpr double kTan30 = 0.57735026918962576;
    std::vector<std::int64_t> besideBay;
    const auto width = [&](std::int32_t ix, std::int32_t iy) {
        return std::pair<double, double>{g.GridSpacingX[static_cast<std::size_t>(ix - 1)], g.GridSpacingY[static_cast<std::size_t>(iy)]};
    };
    for (std::int32_t iy = 1; iy <= rows_; ++iy)
        for (std::int32_t ix = 2; ix <= columns_ + 1; ++ix) {
            const auto [w, h] = width(ix, iy);
            for (const std::int32_t side : {-1, 1}) {
                if (w < kTan30 * h && ix + side >= 2 && ix + side <= columns_ + 1 && width(ix + side, iy).first >= kTan30 * h)
                    besideBay.push_back(index(ix + side, iy));
                if (h < kTan30 * w && iy + side >= 1 && iy + side <= rows_ && width(ix, iy + side).second >= kTan30 * w)
                    besideBay.push_back(index(ix, iy + side));
            }
        }
    for (const std::int64_t cell : besideBay) kept_[static_cast<std::size_t>(cell)] = false;
}

std::int64_t PatternCells::index(std::int32_t ix, std::int32_t iy) const {
    if (ix < 2 || ix > columns_ + 1 || iy < 1 || iy > rows_) return -1;
    return static_cast<std::int64_t>(ix - 2) + static_cast<std::int64_t>(iy - 1) * columns_;
}

// Every cell whose box, widened by its own width across and its own height
// up and down (a neighbour's where that is wider), meets a piece of the outline or of an opening (an arc by
// chords of at most 5 degrees, widened by their bulge), an internal line
// or a single point, is not kept.
void PatternCells::markNearFeatures() {
    if (kept_.empty()) return;
    const BasGridBased& g = basGridBased();
    const BasDelaunay& m = basDelaunay();
    double widest = 0.0, tallest = 0.0;
    for (std::int32_t i = 1; i <= columns_; ++i) widest = std::max<double>(widest, g.GridSpacingX[static_cast<std::size_t>(i)]);
    for (std::int32_t j = 1; j <= rows_; ++j) tallest = std::max<double>(tallest, g.GridSpacingY[static_cast<std::size_t>(j)]);
    // A cell's own width, or a wider neighbour's across the same line (so
    // that a narrow bay's cells reach no nearer to the details than the
    // cells beside them: a cell standing out of the kept ones into the band
    // would leave the band its short side beside their long ones).
    const auto widthAround = [](const std::vector<float>& spacings, std::int32_t i, std::int32_t count) {
        double w = spacings[static_cast<std::size_t>(i)];
        if (i > 1) w = std::max<double>(w, spacings[static_cast<std::size_t>(i - 1)]);
        if (i < count) w = std::max<double>(w, spacings[static_cast<std::size_t>(i + 1)]);
        return w;
    };
    const auto segment = [&](double ax, double ay, double bx, double by, double margin) {
        // The cells whose widened box could reach the segment's box.
        const std::int32_t i0 = std::max(2, firstLineFrom(g.GridLineX, 1, columns_ + 1, std::min(ax, bx) - margin - widest));
        const std::int32_t i1 = std::min(columns_ + 1, firstLineFrom(g.GridLineX, 1, columns_ + 1, std::max(ax, bx) + margin + widest) + 1);
        const std::int32_t j0 = std::max(1, firstLineFrom(g.GridLineY, 1, rows_ + 1, std::min(ay, by) - margin - tallest) - 1);
        const std::int32_t j1 = std::min(rows_, firstLineFrom(g.GridLineY, 1, rows_ + 1, std::max(ay, by) + margin + tallest));
        for (std::int32_t iy = j0; iy <= j1; ++iy)
            for (std::int32_t ix = i0; ix <= i1; ++ix) {
                const std::size_t c = static_cast<std::size_t>(index(ix, iy));
                if (!kept_[c]) continue;
                const double x0 = g.GridLineX[static_cast<std::size_t>(ix - 1)], x1 = g.GridLineX[static_cast<std::size_t>(ix)];
                const double y0 = g.GridLineY[static_cast<std::size_t>(iy)], y1 = g.GridLineY[static_cast<std::size_t>(iy + 1)];
                const double w = widthAround(g.GridSpacingX, ix - 1, columns_) + margin, h = widthAround(g.GridSpacingY, iy, rows_) + margin;
                if (segmentMeetsBox(ax, ay, bx, by, x0 - w, y0 - h, x1 + w, y1 + h)) kept_[c] = false;
            }
    };
    const auto pieces = [&](const std::vector<OutlinePiece>& list, std::int32_t count) {
        std::vector<std::pair<double, double>> points;
        for (std::size_t p = 1; p <= static_cast<std::size_t>(std::max(count, 0)) && p < list.size(); ++p) {
            points.clear();
            AppendPiecePoints(list[p], points);
            points.emplace_back(list[p].X2, list[p].Y2);
            for (std::size_t k = 1; k < points.size(); ++k) {
                const auto& [ax, ay] = points[k - 1];
                const auto& [bx, by] = points[k];
                segment(ax, ay, bx, by, list[p].IsArc ? 0.02 * std::hypot(bx - ax, by - ay) : 0.0);
            }
        }
    };
    pieces(m.MeshOutline, m.MeshOutlineCount);
    for (std::size_t o = 1; o <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)) && o < m.MeshOpenings.size(); ++o)
        pieces(m.MeshOpenings[o], m.MeshOpeningPieceCount[o]);
    for (std::size_t l = 1; l <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshLineCount, 0)) && l < m.MeshLineStart.size(); ++l)
        segment(m.MeshLineStart[l].X, m.MeshLineStart[l].Y, m.MeshLineEnd[l].X, m.MeshLineEnd[l].Y, 0.0);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)) && k < m.MeshPoints.size(); ++k)
        segment(m.MeshPoints[k].X, m.MeshPoints[k].Y, m.MeshPoints[k].X, m.MeshPoints[k].Y, 0.0);
}

std::array<std::int64_t, 2> PatternCells::CellsOf(const BasDelaunay&, const NetElement& t) const {
    std::int32_t x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto n = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        if (n >= gridPoint_.size() || gridPoint_[n].first < 0) return {-1, -1};
        x0 = std::min(x0, gridPoint_[n].first), x1 = std::max(x1, gridPoint_[n].first);
        y0 = std::min(y0, gridPoint_[n].second), y1 = std::max(y1, gridPoint_[n].second);
    }
    if (y1 - y0 != 1 || x1 - x0 < 1 || x1 - x0 > 2) return {-1, -1};
    return {index(x0 + 1, y0), x1 - x0 == 2 ? index(x1, y0) : -1};
}

double PatternCells::Angle(std::int64_t cell) const {
    if (cell < 0 || columns_ == 0) return 45.0;
    const BasGridBased& g = basGridBased();
    const auto ix = static_cast<std::size_t>(cell % columns_) + 2, iy = static_cast<std::size_t>(cell / columns_) + 1;
    const double w = g.GridSpacingX[ix - 1], h = g.GridSpacingY[iy];
    return std::atan(std::min(w, h) / std::max(w, h)) * 180.0 / M_PI;
}


}  // namespace orvelo

namespace orvelo {

void PatternCells::ReleaseBesideNarrow(std::int64_t cell) {
    if (cell < 0 || columns_ == 0) return;
    const BasGridBased& g = basGridBased();
    const auto ix = static_cast<std::int32_t>(cell % columns_) + 2, iy = static_cast<std::int32_t>(cell / columns_) + 1;
    const double w = g.GridSpacingX[static_cast<std::size_t>(ix - 1)], h = g.GridSpacingY[static_cast<std::size_t>(iy)];
    constexpr double kTan30 = 0.57735026918962576;
    if (w < kTan30 * h) Release(index(ix - 1, iy)), Release(index(ix + 1, iy));
    if (h < kTan30 * w) Release(index(ix, iy - 1)), Release(index(ix, iy + 1));
}

bool PatternCells::BesideNarrowBay(std::int16_t node, double least) const {
    const auto n = static_cast<std::size_t>(node);
    if (n >= gridPoint_.size() || gridPoint_[n].first < 0) return false;
    const BasGridBased& g = basGridBased();
    const auto [ix, iy] = gridPoint_[n];
    const auto narrow = [least](const std::vector<float>& lines, std::int32_t i, std::int32_t last) {
        return (i > 1 && lines[static_cast<std::size_t>(i)] - lines[static_cast<std::size_t>(i - 1)] < least) ||
               (i < last && lines[static_cast<std::size_t>(i + 1)] - lines[static_cast<std::size_t>(i)] < least);
    };
    return narrow(g.GridLineX, ix, columns_ + 1) || narrow(g.GridLineY, iy, rows_ + 1);
}

}  // namespace orvelo
