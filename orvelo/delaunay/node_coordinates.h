// How the kernel, the walks and the refinement read the coordinates of an
// element's corners: from the node lists (MeshNodeX, MeshNodeY), or, while a
// PairedCoordinatesScope is open (kernel.h), from the pairs of the links,
// each node's x and y side by side. Both give the same Single values.
#pragma once

#include <array>
#include <cstdint>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/links.h"

namespace orvelo {

// The corners' coordinates from the node lists.
struct SplitNodes {
    const float* xs;
    const float* ys;
    float x(std::int32_t n) const { return xs[n]; }
    float y(std::int32_t n) const { return ys[n]; }
};

// The corners' coordinates from the pairs of PairedCoordinatesScope (valid
// for every node that is a corner of an element while it is open).
struct PairedNodes {
    const std::array<float, 2>* xy;
    float x(std::int32_t n) const { return xy[n][0]; }
    float y(std::int32_t n) const { return xy[n][1]; }
};

// Calls f with the reader that fits: the pairs while they are kept, else
// the node lists.
template <class F>
decltype(auto) WithCornerReader(const BasDelaunay& m, F&& f) {
    if (m.Links.PairedCoordinates) return f(PairedNodes{m.Links.NodeXY.data()});
    return f(SplitNodes{m.MeshNodeX.data(), m.MeshNodeY.data()});
}

}  // namespace orvelo
