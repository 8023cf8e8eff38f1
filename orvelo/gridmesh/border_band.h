// The border band of a grid-based net (docs/gridmesh.md, "The border
// band"): the parts of the slab the element pattern leaves bare, and the
// pattern elements that are thin (under 30 degrees where they are not the
// pattern of a thin cell), lie beside a bare part, are run through by an
// internal line or hold a point of an opening, meshed anew by the
// constrained triangulation and its quality refinement to 30 degrees; the
// internal lines are rows of it. The cells away from the slab's details
// (band_cells.h) keep their pattern whatever their shape: the band's
// refinement does not divide their sides.
//
// The steps (border_band.cpp), each round:
//  1. the band's points and rows (collectBandPoints): the ends of the net's
//     border sides, the nodes no element uses inside the slab (single
//     points, grid nodes of empty cells), the border of the slab (the ends
//     of every outline and opening piece, the nodes lying on a piece, and
//     points along an arc, on a small arc no chord shorter than four
//     tolerances where half a tolerance off the arc allows it), the rows
//     the net's border sides and the border's segments between those
//     points, a side that is both left out, so that by the even-odd rule
//     the parts between the two borders, and the holes of the net, are
//     inside;
//  2. the scratch triangulation, refined (meshBand), its own nodes moved
//     where that mends its angle;
//  3. where it divided a side of the pattern, or could not reach its angle
//     beside a kept cell, more of the pattern joins the band and the round
//     is meshed again; else its inside triangles whose centre lies in the
//     slab and in no element become elements (takeBandTriangles), a
//     triangle flat within the tolerance left out.
// New nodes follow all others. A node that the triangulation puts on a side
// of the net hangs there until the net is made whole (line_sides.h); so
// does every point of the band lying on a border side of the net (an arc
// running beside it within the tolerance), which divides the side's row
// and becomes a node even where no triangle takes it.
#pragma once

#include <cstdint>

namespace orvelo {

// `MeshBorderBand`: meshes the band with triangles (counter-clockwise,
// flags 0). False when the user asked to stop.
// Run-time error 5 (text 190222) naming the place when a part larger than
// a thousandth of the slab stays bare; error 6 past 32767 nodes or
// elements.
bool MeshBorderBand();

// `CheckNetCoversSlab`: the finished net measured against the slab itself
// (the outline less the openings, arcs by their true area): a net whose
// elements leave more than a thousandth of it bare is refused as run-time
// error 5 (text 190222), at the longest border side of the net inside the
// slab. Before that, a net with an element over a point of an opening's
// border (farther than the tolerance inside the element) is refused there
// through RaiseGridNetFault (text 190225), and one with a node inside an
// element it is no corner of there as elements over one another (190320).
void CheckNetCoversSlab();

// Refuses the grid-based net at (x, y) as run-time error 5, naming the
// cause: a piece of the outline or of an opening shorter than the grid
// step within a step of the place (text 190223, with its length and the
// step), else a fault of the generator (text 190224 with the fault's text
// `fault`, e.g. 190094).
[[noreturn]] void RaiseGridNetFault(double x, double y, std::int32_t fault);

}  // namespace orvelo
