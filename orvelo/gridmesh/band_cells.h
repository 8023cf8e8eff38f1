// The grid's cells as the border band sees them (docs/gridmesh.md, "The
// border band"): which pattern elements are a cell's own, which cells the
// band never takes, and how thin each cell is.
//
// A cell is kept when it lies wholly inside the slab and more than one cell
// of its own size (its width across, its height up and down) from every
// piece of the outline and of the openings, every internal line and every
// single point, and its corners are grid nodes (or, in type 4, gaps of its
// checkerboard): its pattern elements stay, and the band's refinement does
// not divide their sides, unless the band releases it (it could not reach
// its angle beside it). A narrow bay makes its own cells thin and no other:
// a cell's angle is that of its own triangles, the narrower side against
// the wider.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"

namespace orvelo {

class PatternCells {
public:
    // The cells of the grid of basGridBased(), against the slab of
    // basDelaunay(); nodes up to `patternNodes` are the pattern's.
    explicit PatternCells(std::size_t patternNodes);

    // The cells whose pattern element t is (every corner a grid node of
    // them): one cell, or two beside each other in x for a triangle of
    // type 4 bridging a grid point the pattern left out; -1 for none.
    std::array<std::int64_t, 2> CellsOf(const BasDelaunay& m, const NetElement& t) const;
    // The one cell whose pattern element t is, or -1.
    std::int64_t CellOf(const BasDelaunay& m, const NetElement& t) const {
        const auto cells = CellsOf(m, t);
        return cells[1] < 0 ? cells[0] : -1;
    }
    // Whether t is a pattern element of a thin cell (its triangles' angle
    // under `angle`; a bridging triangle over one): it keeps the shape the
    // cell gives it.
    bool ThinPattern(const BasDelaunay& m, const NetElement& t, double angle) const {
        const auto cells = CellsOf(m, t);
        return cells[0] >= 0 && (Angle(cells[0]) < angle || (cells[1] >= 0 && Angle(cells[1]) < angle));
    }
    // Whether the band never takes the cell's pattern elements.
    bool Kept(std::int64_t cell) const { return cell >= 0 && kept_[static_cast<std::size_t>(cell)]; }
    // The smallest angle of the cell's own triangles (degrees, 45 for a
    // square cell).
    double Angle(std::int64_t cell) const;
    // The band takes the cell after all: it could not mesh beside it to its
    // angle without dividing the cell's sides.
    void Release(std::int64_t cell) {
        if (Kept(cell)) kept_[static_cast<std::size_t>(cell)] = false, released_[static_cast<std::size_t>(cell)] = true;
    }
    // No cell is kept any more: the band takes pattern elements as any
    // other (those it has not taken stay).
    void KeepNone() { kept_.assign(kept_.size(), false); }
    // Releases the kept cells beside a released one across its long sides
    // where it is narrower than tan 30 degrees times that side: the band
    // in its place would be a strip too narrow beside their sides, which
    // it does not divide.
    void ReleaseBesideNarrow(std::int64_t cell);
    bool Released(std::int64_t cell) const { return cell >= 0 && released_[static_cast<std::size_t>(cell)]; }
    // Whether t is a pattern element of a kept cell (a bridging triangle of
    // type 4: of two kept cells).
    bool KeptElement(const BasDelaunay& m, const NetElement& t) const {
        const auto cells = CellsOf(m, t);
        return Kept(cells[0]) && (cells[1] < 0 || Kept(cells[1]));
    }
    // Whether the node stands at a grid point with a grid line nearer than
    // `least` beside it (a narrow bay's): the band does not take such a
    // node no element uses, so the bay's lines do not grade it.
    bool BesideNarrowBay(std::int16_t node, double least) const;

private:
    std::int64_t index(std::int32_t ix, std::int32_t iy) const;
    void markNearFeatures();

    std::int32_t columns_ = 0, rows_ = 0;           // cells across and up
    std::vector<std::pair<std::int32_t, std::int32_t>> gridPoint_;  // of each pattern node, (-1, -1) for a key node
    std::vector<bool> kept_, released_;
};

}  // namespace orvelo
