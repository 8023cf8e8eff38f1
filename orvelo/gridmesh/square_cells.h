// The square-cell index of the grid-based generator and the elements of a
// net by cells.
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/net_sides.h"

namespace orvelo {

// The one spatial index of the grid-based generator's overlap and
// coincidence tests (elements made so far, elements holding a point, nodes
// on a side, points on a side, key points, the band's points, the pieces'
// starts, a loop's sides): items by the square cells of a box that
// their own boxes reach, each cell's items in the order they were added.
// Cell (i, j) spans [i, i + 1) x [j, j + 1) times the cell size from the
// origin; an item's box beyond the index's box is held by the cells at its
// edge, and a query beyond it looks at those cells too. Flat arrays, no
// allocation per item.
class SquareCells {
public:
    SquareCells() = default;
    // The box (x0, y0)-(x1, y1) in cells of the given size (raised so that
    // there are at most about four million cells).
    SquareCells(double x0, double y0, double x1, double y1, double cell);

    void Add(std::int32_t item, double bx0, double by0, double bx1, double by1);
    // Room for this many entries (an item per cell it reaches).
    void Reserve(std::size_t entries) { entries_.reserve(entries); }

    // Calls visit(item) for the items of every cell the box reaches, column
    // by column (x outer, y inner), until visit returns true; true then.
    // An item reaching several of those cells is met once per cell.
    template <class F>
    bool Visit(double bx0, double by0, double bx1, double by1, F&& visit) const {
        if (columns_ == 0) return false;
        const std::int64_t i0 = column(bx0), i1 = column(bx1);
        const std::int64_t j0 = row(by0), j1 = row(by1);
        for (std::int64_t i = i0; i <= i1; ++i)
            for (std::int64_t j = j0; j <= j1; ++j)
                for (std::int32_t k = head_[static_cast<std::size_t>(i * rows_ + j)]; k >= 0; k = entries_[static_cast<std::size_t>(k)].next)
                    if (visit(entries_[static_cast<std::size_t>(k)].item)) return true;
        return false;
    }

    double CellSize() const { return cell_; }

    // The cell size for about `items` items spread over the box, no smaller
    // than `least`.
    static double CellFor(double x0, double y0, double x1, double y1, std::size_t items, double least);

private:
    std::int64_t column(double x) const { return std::clamp<std::int64_t>(cellOf(x, baseX_), 0, columns_ - 1); }
    std::int64_t row(double y) const { return std::clamp<std::int64_t>(cellOf(y, baseY_), 0, rows_ - 1); }
    std::int64_t cellOf(double v, std::int64_t base) const {
        const double c = std::floor(v / cell_);
        return (c > -9e15 && c < 9e15 ? static_cast<std::int64_t>(c) : (c > 0.0 ? 9000000000000000LL : -9000000000000000LL)) - base;
    }

    struct Entry {
        std::int32_t item, next;
    };
    double cell_ = 1.0;
    std::int64_t baseX_ = 0, baseY_ = 0, columns_ = 0, rows_ = 0;
    std::vector<std::int32_t> head_, tail_;
    std::vector<Entry> entries_;
};

// The elements of a net by square cells of their mean size: the first
// element (in order) that holds a point clearly inside.
class ElementCells {
public:
    explicit ElementCells(const BasDelaunay& m);

    // The first element that holds (x, y) farther than tol from each of its
    // sides (anticlockwise), other than `besides`; 0 when none does.
    std::int32_t Holder(double x, double y, double tol, std::int32_t besides = 0) const;

private:
    const BasDelaunay& m_;
    SquareCells cells_;
};

}  // namespace orvelo
