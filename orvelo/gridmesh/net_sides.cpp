#include "orvelo/gridmesh/net_sides.h"

#include <algorithm>

namespace orvelo {

NetSides::NetSides(const BasDelaunay& m) {
    std::vector<std::uint64_t> sides;
    sides.reserve(static_cast<std::size_t>(std::max<std::int32_t>(m.MeshElementCount, 0)) * 4);
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (std::int32_t k = 1; k <= t.CornerCount; ++k)
            sides.push_back(static_cast<std::uint64_t>(Key(t.Node[static_cast<std::size_t>(k)], t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]))
                                << 32 |
                            static_cast<std::uint32_t>(e));
    }
    std::sort(sides.begin(), sides.end());
    keys_.resize(sides.size());
    elements_.resize(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        keys_[i] = static_cast<std::uint32_t>(sides[i] >> 32);
        elements_[i] = static_cast<std::int32_t>(sides[i] & 0xffffffffu);
    }
}

std::size_t NetSides::Holders(std::int16_t a, std::int16_t b) const {
    const auto [from, to] = std::equal_range(keys_.begin(), keys_.end(), Key(a, b));
    return static_cast<std::size_t>(to - from);
}

double TwiceElementArea(const BasDelaunay& m, const NetElement& t) {
    double twice = 0.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        twice += static_cast<double>(m.MeshNodeX[a]) * m.MeshNodeY[b] - static_cast<double>(m.MeshNodeX[b]) * m.MeshNodeY[a];
    }
    return twice;
}

}  // namespace orvelo
