// The slab that a project's outline and openings (.PL8) describe, as a net
// of it covers it, for checking the net against it.
//
// The pieces of the outline and of each opening are cut into loops as the
// meshers cut them: a loop ends where a piece comes back to the start of the
// loop's first piece, straight pieces whose ends coincide are left out. The
// slab is what the loops enclose by the even-odd rule, every loop counted
// (several slab parts, islands in openings). A net follows an arc by chords
// between its nodes on it, so each arc is taken as the chords through the
// net's border nodes within the tolerance of it, in their order along it
// (a refinement node may lie beyond a concave arc, within the chord), and
// where no such node lies within a quarter circle, as chords of at most a
// quarter circle (the longest a net of the slab has).
//
// A net that fills the slab covers that area, within the tolerance along the
// border. A grid-based net may fall short of it (slivers at corners finer
// than its grid, cells left empty where keys crowd, docs/gridmesh.md); no
// sound net covers more.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "orvelo/model/declar.h"
#include "orvelo/model/net.h"

namespace orvelo {

class SlabShape {
public:
    // The slab of the outline and openings of d followed by the net of the
    // nodes x, y (1-based lists) whose border nodes are `border`; tol is the
    // coincidence tolerance. Closed() is false when a loop does not come
    // back to its start or a piece does not start where the one before ends
    // (within tol), or when no loop of the outline has three corners: then
    // the shape holds nothing to check a net against.
    SlabShape(const Declar& d, double tol, const std::vector<float>& x, const std::vector<float>& y,
              const std::vector<std::size_t>& border);
    // The same from the pieces themselves: the outline's first `outlineCount`
    // pieces and of each opening s (1-based) its first openingCounts[s].
    SlabShape(const std::vector<OutlinePiece>& outline, std::int32_t outlineCount,
              const std::vector<std::vector<OutlinePiece>>& openings, const std::vector<std::int16_t>& openingCounts,
              std::int32_t openingCount, double tol, const std::vector<float>& x, const std::vector<float>& y,
              const std::vector<std::size_t>& border);

    bool Closed() const { return closed_; }

    // Whether (x, y) lies outside the slab by more than tol: outside by the
    // even-odd rule and farther than tol from its border.
    bool Outside(double x, double y) const;

    // The slab's area: each loop's area added when an even number of other
    // loops hold it, taken away otherwise.
    double Area() const { return area_; }

    // How much more than Area() the elements of a net may cover: tol along
    // the length of the border.
    double Allowance() const { return allowance_; }

    // Whether elements covering `covered` in all cover more than the slab,
    // beyond the allowance (and the rounding of the sum).
    bool CoveredBeyond(double covered) const {
        return !(covered - area_ <= allowance_ + 1e-9 * std::fabs(area_));
    }

private:
    struct Edge {
        double x1, y1, x2, y2;
        std::size_t loop;
    };
    bool holds(double x, double y) const;

    bool closed_ = false;
    double tol_ = 0.0;
    double area_ = 0.0;
    double allowance_ = 0.0;
    std::vector<Edge> edges_;
    // Each loop's corners, and +1 where it bounds slab, -1 where a hole.
    std::vector<std::vector<std::pair<double, double>>> loops_;
    std::vector<double> loopSign_;
    // The edges bucketed by the horizontal strips they span.
    std::vector<std::vector<std::size_t>> strips_;
    double y0_ = 0.0, stripHeight_ = 1.0;
};

// The slab of a project's outline and openings as the depth of a net's
// elements beyond it is measured: a point lies outside when it is farther
// than tol from the slab (outside it by the even-odd rule and farther than
// tol from its border), whatever the size of the element it belongs to.
//
// Loops are cut from the pieces as SlabShape cuts them, every loop counted
// by the even-odd rule. Arcs keep their true shape (followed within a
// thousandth of tol), except where the net follows an arc that bounds the
// slab from its hollow side (a round opening, an outline bent inwards) by
// its border from one border node within tol of the arc to the next, at
// most a quarter circle on along it (by one side, or through border nodes
// between their chord and the arc): there the slab reaches to that border,
// the sound way for a net to follow such an arc. Where the slab lies on the
// arc's centre side, the net's chords lie in the slab anyway.
//
// The border's edges are held in a grid of cells; a point or an element is
// measured against the edges of the cells near it only.
class SlabDepth {
public:
    using Point = std::pair<double, double>;

    // The slab of the outline and openings of d followed by `net`, whose
    // border sides (NetBorderSides) are given; tol is the coincidence
    // tolerance. Closed() as for SlabShape.
    SlabDepth(const Declar& d, double tol, const ProjectNet& net, const std::vector<std::pair<std::size_t, std::size_t>>& borderSides);

    bool Closed() const { return closed_; }

    // Whether (x, y) lies farther than tol outside the slab.
    bool Outside(double x, double y) const;

    // A point of the element with these corners (3 or 4, counter-clockwise,
    // a quadrilateral possibly with one reflex corner) that lies farther
    // than tol outside the slab, when one lies anywhere in it, except at its
    // corners, which Outside() tells. The element holds such a point exactly
    // when the border of the slab widened by tol passes through its inside:
    // that border is sought along the tol-offsets of the edges near the
    // element and the polygons about their corners, less what lies nearer
    // than tol to any edge (the border at corners of the slab taken as a
    // polygon of 32 sides about the tol circle, so up to a two-hundredth of
    // tol more is let pass there). Nothing when the slab is not closed.
    std::optional<Point> PointOutside(const std::vector<Point>& corners) const;

private:
    struct Edge {
        double x1, y1, x2, y2;
        bool slabLeft;  // whether the slab lies left of the edge's direction
        double bx, by;  // the direction of the edge before it in its loop
    };
    bool holds(double x, double y) const;
    // The edges whose cells meet the box, each once, into `found`.
    void edgesNear(double x0, double y0, double x1, double y1, std::vector<std::size_t>& found) const;
    std::optional<Point> convexPointOutside(const std::vector<Point>& polygon) const;

    bool closed_ = false;
    double tol_ = 0.0;
    std::vector<Edge> edges_;
    // The grid of cells: nx_ by ny_ cells of size cell_ from (gx_, gy_).
    double gx_ = 0.0, gy_ = 0.0, cell_ = 1.0;
    std::size_t nx_ = 0, ny_ = 0;
    // The edges of cell c: cellEdges_ from cellStart_[c] to cellStart_[c + 1].
    std::vector<std::size_t> cellStart_, cellEdges_;
    std::span<const std::size_t> cellOf(std::size_t c) const {
        return {cellEdges_.data() + cellStart_[c], cellEdges_.data() + cellStart_[c + 1]};
    }
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
};

// The sides of the net that one element alone has (its border), each as
// its two nodes in the element's order, in element and corner order.
std::vector<std::pair<std::size_t, std::size_t>> NetBorderSides(const ProjectNet& net);

// How far the stored outline and openings of d and the border of net lie
// from each other, at most: the larger of the two directed distances
// between them (their Hausdorff distance, taken at the net's border nodes
// and side middles and at points along every stored piece, at most half a
// border side apart), arcs followed exactly. A border side that follows an
// arc by its chord (the ends of its straight run of border sides within tol
// of the arc's circle) is allowed the chord's rise where that rise is at
// most half the run's longest side; a larger rise is an arc bulging beyond
// a straight border the net does not follow, and counts. 0 when the outline or the net's border is empty, or when
// the net names a node it lacks.
double OutlineDeparture(const Declar& d, const ProjectNet& net, double tol);

}  // namespace orvelo
