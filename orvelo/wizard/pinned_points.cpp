#include "orvelo/wizard/pinned_points.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/model/declar.h"

namespace orvelo {

namespace {

struct Side {
    double x1, y1, x2, y2;
    double band;  // how near to it a place counts as on the border
};

// The sides of the outline's and the openings' pieces as the input checks
// step them; an arc's chords stand off the arc by up to a thousandth of
// its radius, which its band covers.
std::vector<Side> borderSides(const BasDelaunay& m, double tol) {
    std::vector<Side> sides;
    std::vector<std::pair<double, double>> points;
    const auto add = [&](const OutlinePiece& piece) {
        points.clear();
        AppendPiecePoints(piece, points);
        points.emplace_back(piece.X2, piece.Y2);
        const double r = std::hypot(double(piece.X1) - piece.XC, double(piece.Y1) - piece.YC);
        const double band = tol + (piece.IsArc && r < 10000.0 ? 0.001 * r : 0.0);
        for (std::size_t k = 1; k < points.size(); ++k)
            sides.push_back({points[k - 1].first, points[k - 1].second, points[k].first, points[k].second, band});
    };
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOutlineCount, 0)); ++k)
        add(m.MeshOutline[k]);
    for (std::size_t s = 1; s <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningCount, 0)); ++s)
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshOpeningPieceCount[s], 0)); ++k)
            add(m.MeshOpenings[s][k]);
    return sides;
}

double distanceToSide(const Side& s, double x, double y) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / length2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(x - (s.x1 + t * dx), y - (s.y1 + t * dy));
}

// In the slab by the even-odd rule over every side, or on its border.
bool inSlab(const std::vector<Side>& sides, double x, double y) {
    bool inside = false;
    for (const Side& s : sides) {
        if (distanceToSide(s, x, y) < s.band) return true;
        if ((s.y1 > y) != (s.y2 > y) && x < s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1)) inside = !inside;
    }
    return inside;
}

// The places taken, by cells of the tolerance: a place within the tolerance
// of one lies in its cell or a neighbouring one.
class TakenPlaces {
public:
    explicit TakenPlaces(double tol) : tol_(tol) {}
    bool takes(float x, float y) {
        const std::int64_t cx = cell(x), cy = cell(y);
        for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
            for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
                const auto found = cells_.find(key(i, j));
                if (found == cells_.end()) continue;
                for (const auto& [px, py] : found->second)
                    if (CloserThan(px, x, tol_) && CloserThan(py, y, tol_)) return false;
            }
        cells_[key(cx, cy)].emplace_back(x, y);
        return true;
    }

private:
    std::int64_t cell(float v) const { return static_cast<std::int64_t>(std::floor(double(v) / tol_)); }
    static std::uint64_t key(std::int64_t i, std::int64_t j) {
        return static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(j);
    }
    double tol_;
    std::unordered_map<std::uint64_t, std::vector<std::pair<float, float>>> cells_;
};

}  // namespace

std::int32_t AddPinnedPoints(const std::vector<PointDataPlace>& places) {
    BasDelaunay& m = basDelaunay();
    if (places.empty() || m.MeshOutlineCount < 1) return 0;
    SetScaleFromSlabDescription();  // the tolerance of this slab
    const double tol = CoincidenceTolerance();
    if (!(tol > 0.0) || !std::isfinite(tol)) return 0;

    const std::vector<Side> sides = borderSides(m, tol);
    TakenPlaces taken(tol);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)); ++k)
        taken.takes(m.MeshPoints[k].X, m.MeshPoints[k].Y);
    m.MeshPoints.resize(static_cast<std::size_t>(std::max<std::int16_t>(m.MeshPointCount, 0)) + 1);
    std::int32_t outside = 0;
    for (const PointDataPlace& place : places) {
        if (!std::isfinite(place.x) || !std::isfinite(place.y) || !inSlab(sides, place.x, place.y)) {
            ++outside;
            continue;
        }
        if (!taken.takes(place.x, place.y)) continue;
        m.MeshPoints.push_back(halvex::SinglePoint{place.x, place.y});
    }
    m.MeshPointCount = checkedNetCount(static_cast<long long>(m.MeshPoints.size()) - 1);
    return outside;
}

}  // namespace orvelo
