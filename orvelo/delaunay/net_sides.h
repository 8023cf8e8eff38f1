// The sides of a net and the elements that hold them: one sorted list,
// built once, for the border-side counts (the whole-net check, the
// grid-based generator's band, hanging-node joins and border checks), and
// the measure of an element.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"

namespace orvelo {

class NetSides {
public:
    // Every side of every element of m (its ends the lower number first),
    // in the order of (lower end, higher end), the holders of a side in
    // ascending element order.
    explicit NetSides(const BasDelaunay& m);

    // How many elements hold the side between nodes a and b.
    std::size_t Holders(std::int16_t a, std::int16_t b) const;
    // How many elements numbered below e hold the side.
    std::size_t HolderRank(std::int16_t a, std::int16_t b, std::int32_t e) const;

    // Calls visit(a, b, holders) for every side once, in order (a < b).
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t i = 0; i < keys_.size();) {
            std::size_t j = i + 1;
            while (j < keys_.size() && keys_[j] == keys_[i]) ++j;
            visit(static_cast<std::int16_t>(keys_[i] >> 16), static_cast<std::int16_t>(keys_[i] & 0xffff),
                  std::span<const std::int32_t>(elements_.data() + i, j - i));
            i = j;
        }
    }

    static std::uint32_t Key(std::int16_t a, std::int16_t b) {
        return static_cast<std::uint32_t>(std::min(a, b)) << 16 | static_cast<std::uint32_t>(std::max(a, b));
    }

private:
    std::vector<std::uint32_t> keys_;
    std::vector<std::int32_t> elements_;
};

// Twice the signed area of an element of m (anticlockwise positive).
double TwiceElementArea(const BasDelaunay& m, const NetElement& t);

}  // namespace orvelo
