/*
 * Indexes items by the square cells their boxes reach, and finds the mesh element that holds a
 * point. Each cell keeps a singly linked list threaded through one entries_ vector by indices in
 * head_ and tail_, so appends keep their order without allocating per item. ElementCells gives
 * each element the bounding box of its corners, sizes cells at the mean box size, adds every
 * element, and then tests Holder's candidates side by side. An index left default or rejected has
 * zero columns, so Add and Visit do nothing.
 */
#include "orvelo/gridmesh/square_cells.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvelo {

SquareCells::SquareCells(double x0, double y0, double x1, double y1, double cell) {
    // A non-finite or inverted box returns here with columns_ still zero.
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) || x1 < x0 || y1 < y0) return;
    const double extent = std::max(x1 - x0, y1 - y0);
    // With the floor of extent / 2048, an axis spans about 2049 cells at most; for example, extent
    // 4096 with cell 1 becomes cell 2.
    cell_ = std::max({std::isfinite(cell) ? cell : 0.0, extent / 2048.0, 1e-12});
    // The cell grid is aligned to multiples of cell_ from the origin, and the base makes x0's cell
    // column 0.
    baseX_ = cellOf(x0, 0);
    baseY_ = cellOf(y0, 0);
    columns_ = cellOf(x1, baseX_) + 1;
    rows_ = cellOf(y1, baseY_) + 1;
    // Cell (i, j) sits at i * rows_ + j, the same column-major order Visit walks.
    head_.assign(static_cast<std::size_t>(columns_ * rows_), -1);
    tail_.assign(head_.size(), -1);
}

double SquareCells::CellFor(double x0, double y0, double x1, double y1, std::size_t items, double least) {
    const double area = std::max(x1 - x0, 0.0) * std::max(y1 - y0, 0.0);
    // For example, a 100 x 100 box with 25 items gives cell 20; zero items counts as one.
    const double cell = std::sqrt(area / static_cast<double>(std::max<std::size_t>(items, 1)));
    return std::max({std::isfinite(cell) ? cell : 0.0, std::isfinite(least) ? least : 0.0, std::max(x1 - x0, y1 - y0) / 2048.0});
}

void SquareCells::Add(std::int32_t item, double bx0, double by0, double bx1, double by1) {
    if (columns_ == 0) return;
    const std::int64_t i0 = column(bx0), i1 = column(bx1);
    const std::int64_t j0 = row(by0), j1 = row(by1);
    for (std::int64_t i = i0; i <= i1; ++i)
        for (std::int64_t j = j0; j <= j1; ++j) {
            const auto c = static_cast<std::size_t>(i * rows_ + j);
            const auto k = static_cast<std::int32_t>(entries_.size());
            entries_.push_back({item, -1});
            // A negative tail marks an empty cell, so the new entry becomes its head; otherwise it
            // is linked after the old tail.
            if (tail_[c] < 0)
                head_[c] = k;
            else
                entries_[static_cast<std::size_t>(tail_[c])].next = k;
            tail_[c] = k;
        }
}

namespace {

std::array<double, 4> elementBox(const BasDelaunay& m, const NetElement& t) {
    std::array<double, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto n = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        b = {std::min<double>(b[0], m.MeshNodeX[n]), std::min<double>(b[1], m.MeshNodeY[n]), std::max<double>(b[2], m.MeshNodeX[n]),
             std::max<double>(b[3], m.MeshNodeY[n])};
    }
    return b;
}

}  // namespace

ElementCells::ElementCells(const BasDelaunay& m) : m_(m) {
    const std::int32_t count = m.MeshElementCount;
    double total = 0.0;
    std::array<double, 4> all{INFINITY, INFINITY, -INFINITY, -INFINITY};
    // Slot 0 is unused, so boxes match the 1-based element numbers.
    std::vector<std::array<double, 4>> boxes(static_cast<std::size_t>(std::max(count, 0)) + 1);
    for (std::int32_t e = 1; e <= count; ++e) {
        const auto& b = boxes[static_cast<std::size_t>(e)] = elementBox(m, m.MeshElementList[static_cast<std::size_t>(e)]);
        total += std::max(b[2] - b[0], b[3] - b[1]);
        all = {std::min(all[0], b[0]), std::min(all[1], b[1]), std::max(all[2], b[2]), std::max(all[3], b[3])};
    }
    if (count == 0) return;
    cells_ = SquareCells(all[0], all[1], all[2], all[3], std::max(total / count, 1e-9));
    cells_.Reserve(4 * static_cast<std::size_t>(count));
    for (std::int32_t e = 1; e <= count; ++e) {
        const auto& b = boxes[static_cast<std::size_t>(e)];
        cells_.Add(e, b[0], b[1], b[2], b[3]);
    }
}

std::int32_t ElementCells::Holder(double x, double y, double tol, std::int32_t besides) const {
    std::int32_t found = 0;
    cells_.Visit(x, y, x, y, [&](std::int32_t e) {
        if (e == besides) return false;
        const NetElement& t = m_.MeshElementList[static_cast<std::size_t>(e)];
        for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
            const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
            const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
            const double ax = m_.MeshNodeX[a], ay = m_.MeshNodeY[a], bx = m_.MeshNodeX[b], by = m_.MeshNodeY[b];
            // The cross product divided by side length is the point's signed distance left of a→b;
            // each side must exceed tol, and a NaN fails too.
            if (!((bx - ax) * (y - ay) - (by - ay) * (x - ax) > tol * std::hypot(bx - ax, by - ay))) return false;
        }
        found = e;
        // Returning true stops Visit at the first holder.
        return true;
    });
    return found;
}

}  // namespace orvelo
