/*
 * Lists every side of every element with its holding element, sorted once so counts and ranks come
 * from binary searches. The constructor packs each side key and element into one 64-bit value,
 * distributes the values into buckets by lower end, then insertion-sorts each bucket. Finally it
 * splits them into parallel keys_ and elements_ arrays, which Holders, HolderRank and ForEach
 * read. TwiceElementArea computes the shoelace sum over an element's corners.
 */
#include "orvelo/delaunay/net_sides.h"

#include <algorithm>

namespace orvelo {

NetSides::NetSides(const BasDelaunay& m) {
    // Bucketed by the lower end (node numbers are small), each bucket sorted
    // by the higher end and the element: linear in the net.
    const auto nodes = static_cast<std::size_t>(std::max<std::int32_t>(m.MeshNodeCount, 0)) + 2;
    std::vector<std::uint64_t> all;
    all.reserve(4 * static_cast<std::size_t>(std::max<std::int32_t>(m.MeshElementCount, 0)));
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (std::int32_t k = 1; k <= t.CornerCount; ++k)
            all.push_back(static_cast<std::uint64_t>(Key(t.Node[static_cast<std::size_t>(k)], t.Node[static_cast<std::size_t>(k == t.CornerCount ? 1 : k + 1)]))
                              << 32 |
                          static_cast<std::uint32_t>(e));
    }
    // Bits 48 and up are the key's lower end.
    const auto bucket = [nodes](std::uint64_t side) { return std::min<std::size_t>(side >> 48, nodes - 1); };
    std::vector<std::uint32_t> start(nodes + 1, 0);
    for (const std::uint64_t side : all) ++start[bucket(side) + 1];
    // Prefix sums turn counts into first slots: bucket counts 0, 2, 1 give start 0, 0, 2, 3.
    for (std::size_t i = 1; i <= nodes; ++i) start[i] += start[i - 1];
    std::vector<std::uint64_t> sides(all.size());
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const std::uint64_t side : all) sides[next[bucket(side)]++] = side;
    // (A node's bucket holds a few sides: sorted by insertion.)
    for (std::size_t i = 0; i < nodes; ++i)
        for (std::size_t k = start[i] + 1; k < start[i + 1]; ++k) {
            const std::uint64_t side = sides[k];
            std::size_t j = k;
            // Sorting whole packed values keeps each side's holders in ascending element order,
            // which HolderRank's lower_bound needs.
            for (; j > start[i] && sides[j - 1] > side; --j) sides[j] = sides[j - 1];
            sides[j] = side;
        }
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

std::size_t NetSides::HolderRank(std::int16_t a, std::int16_t b, std::int32_t e) const {
    const auto [from, to] = std::equal_range(keys_.begin(), keys_.end(), Key(a, b));
    const auto first = elements_.begin() + (from - keys_.begin());
    // An absent side gives an empty range and rank 0.
    return static_cast<std::size_t>(std::lower_bound(first, elements_.begin() + (to - keys_.begin()), e) - first);
}

double TwiceElementArea(const BasDelaunay& m, const NetElement& t) {
    double twice = 0.0;
    for (std::int32_t k = 1; k <= t.CornerCount; ++k) {
        const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
        // k % CornerCount + 1 wraps the last corner to the first; the triangle (0,0), (1,0), (0,1)
        // gives 1.
        const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
        twice += static_cast<double>(m.MeshNodeX[a]) * m.MeshNodeY[b] - static_cast<double>(m.MeshNodeX[b]) * m.MeshNodeY[a];
    }
    return twice;
}

}  // namespace orvelo
