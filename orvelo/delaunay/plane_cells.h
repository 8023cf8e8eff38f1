// Square cells of the plane, each with the things (sides or nodes) whose
// box, widened by the tolerance, reaches into it: the place index of the
// refinements' border sides.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orvelo {

template <typename Key = std::uint32_t>
class PlaneCells {
public:
    PlaneCells(double size, double tol) : size_(size), tol_(tol) {}

    // Each cell the box (x0, y0)-(x1, y1), widened by the tolerance, reaches.
    template <typename Visit>
    void eachCell(double x0, double y0, double x1, double y1, Visit visit) const {
        const auto first = [this](double v) { return static_cast<std::int64_t>(std::floor((v - tol_) / size_)); };
        const auto last = [this](double v) { return static_cast<std::int64_t>(std::floor((v + tol_) / size_)); };
        for (std::int64_t i = first(std::min(x0, x1)); i <= last(std::max(x0, x1)); ++i)
            for (std::int64_t j = first(std::min(y0, y1)); j <= last(std::max(y0, y1)); ++j) visit(i * 2654435761LL + j);
    }

    // The thing into (add) or out of every cell its box reaches.
    void change(Key key, double x0, double y0, double x1, double y1, bool add) {
        eachCell(x0, y0, x1, y1, [&](std::int64_t cell) {
            std::vector<Key>& list = cells_[cell];
            if (add)
                list.push_back(key);
            else
                list.erase(std::remove(list.begin(), list.end(), key), list.end());
        });
    }

    std::unordered_map<std::int64_t, std::vector<Key>>& cells() { return cells_; }
    const std::unordered_map<std::int64_t, std::vector<Key>>& cells() const { return cells_; }

private:
    double size_;
    double tol_;
    std::unordered_map<std::int64_t, std::vector<Key>> cells_;
};

}  // namespace orvelo
