/*
 * Builds a table of every element side of the net, paired with the element number and ordered by
 * side key then element, so that Holders can count how many elements share a side by binary
 * search; TwiceElementArea gives an element's signed doubled area from its corner coordinates.
 */
#include "orvelo/gridmesh/net_sides.h"

#include <algorithm>

namespace orvelo {

NetSides::NetSides(const BasDelaunay& m) {
    // Bucketed by the lower end (node numbers are small), each bucket sorted
    // by the higher end and the element: linear in the net.
    const auto nodes = static_cast<std::size_t>(std::max<std::int32_t>(m.MeshNodeCount, 0)) + 2;
    std::vector<std::uint32_t> start(nodes + 1, 0);
    const auto eachSide = [&m](const auto& visit) {
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
            const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
            for (std::int32_t k = 1; k <= t.CornerCount; ++k) visit(Key(t.Node[static_cast<std::size_t>(k)], t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]), e);
        }
    };
    // First pass counts the sides per lower-end bucket into start[bucket + 1], so the prefix sums
    // that follow turn start[i] into the first slot of bucket i.
    eachSide([&](std::uint32_t key, std::int32_t) { ++start[std::min<std::size_t>(key >> 16, nodes - 1) + 1]; });
    for (std::size_t i = 1; i <= nodes; ++i) start[i] += start[i - 1];
    std::vector<std::uint64_t> sides(start[nodes]);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    eachSide([&](std::uint32_t key, std::int32_t e) {
        // The key goes in the high 32 bits and the element in the low 32, so sorting the packed
        // values orders by key first, then by element.
        sides[next[std::min<std::size_t>(key >> 16, nodes - 1)]++] = static_cast<std::uint64_t>(key) << 32 | static_cast<std::uint32_t>(e);
    });
    // Buckets follow the key's high bits in ascending order, so sorting inside each one leaves the
    // whole array sorted, which equal_range in Holders relies on.
    for (std::size_t i = 0; i < nodes; ++i) std::sort(sides.begin() + start[i], sides.begin() + start[i + 1]);
    keys_.resize(sides.size());
    elements_.resize(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        keys_[i] = static_cast<std::uint32_t>(sides[i] >> 32);
        elements_[i] = static_cast<std::int32_t>(sides[i] & 0xffffffffu);
    }
}

std::size_t NetSides::Holders(std::int16_t a, std::int16_t b) const {
    // The element count of a side is the length of its run of equal keys.
    const auto [from, to] = std::equal_range(keys_.begin(), keys_.end(), Key(a, b));
    return static_cast<std::size_t>(to - from);
}

double TwiceElementArea(const BasDelaunay& m, const NetElement& t) {
    double twice = 0.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        // Shoelace sum: the unit square (0,0),(1,0),(1,1),(0,1) gives 0 + 1 + 1 + 0 = 2, positive
        // for counter-clockwise corners.
        twice += static_cast<double>(m.MeshNodeX[a]) * m.MeshNodeY[b] - static_cast<double>(m.MeshNodeX[b]) * m.MeshNodeY[a];
    }
    return twice;
}

}  // namespace orvelo
