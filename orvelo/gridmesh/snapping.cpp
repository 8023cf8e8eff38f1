#include "orvelo/gridmesh/snapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/grid_regions.h"
#include "orvelo/gridmesh/key_points.h"
#include "orvelo/gridmesh/square_cells.h"
#include "orvelo/model/declar.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

struct GridIndex {
    std::int32_t gx = 0;
    std::int32_t gy = 0;
    bool operator==(const GridIndex&) const = default;
};

halvex::SinglePoint gridPoint(std::int32_t gx, std::int32_t gy) {
    const BasGridBased& g = basGridBased();
    return halvex::SinglePoint{g.GridLineX[static_cast<std::size_t>(gx)], g.GridLineY[static_cast<std::size_t>(gy)]};
}

float distance(const halvex::SinglePoint& a, const halvex::SinglePoint& b) {
    const double dx = static_cast<double>(a.X) - b.X;
    const double dy = static_cast<double>(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool inGrid(const GridIndex& at) {
    const BasGridBased& g = basGridBased();
    return at.gx >= 1 && at.gy >= 1 && at.gx <= g.GridIntervalsX + 1 && at.gy <= g.GridIntervalsY + 1;
}

// The key's grid point; rounding at the outermost half spacing may give an
// index one beyond the extended grid, which stands for its outermost line.
GridIndex nearestIndex(const halvex::SinglePoint& p) {
    const BasGridBased& g = basGridBased();
    const auto gx = static_cast<std::int32_t>(NearestGridLineX(p));
    const auto gy = static_cast<std::int32_t>(NearestGridLineY(p));
    return GridIndex{std::clamp(gx, 1, g.GridIntervalsX + 1), std::clamp(gy, 1, g.GridIntervalsY + 1)};
}

class KeySnapper {
public:
    KeySnapper() : g_(basGridBased()), at_(static_cast<std::size_t>(g_.KeyPointCount) + 1) {
        for (std::int32_t k = 1; k <= g_.KeyPointCount; ++k) {
            at_[static_cast<std::size_t>(k)] = nearestIndex(key(k));
            keysAt_[cellKey(at(k))].push_back(k);
        }
        // The starts of the pieces by square cells (isBorderCorner).
        const BasDelaunay& m = basDelaunay();
        for (std::int32_t p = 1; p <= m.MeshOutlineCount; ++p) corners_.push_back(m.MeshOutline[static_cast<std::size_t>(p)]);
        for (std::int32_t o = 1; o <= m.MeshOpeningCount; ++o)
            for (std::int32_t p = 1; p <= m.MeshOpeningPieceCount[static_cast<std::size_t>(o)]; ++p)
                corners_.push_back(m.MeshOpenings[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)]);
        double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const OutlinePiece& p : corners_)
            box[0] = std::min<double>(box[0], p.X1), box[1] = std::min<double>(box[1], p.Y1), box[2] = std::max<double>(box[2], p.X1),
            box[3] = std::max<double>(box[3], p.Y1);
        cornerCells_ = SquareCells(box[0], box[1], box[2], box[3],
                                   SquareCells::CellFor(box[0], box[1], box[2], box[3], corners_.size(), 4.0 * static_cast<double>(KeyTolerance())));
        for (std::size_t c = 0; c < corners_.size(); ++c)
            cornerCells_.Add(static_cast<std::int32_t>(c), corners_[c].X1, corners_[c].Y1, corners_[c].X1, corners_[c].Y1);
    }

    // Two input keys on one grid point: the farther one moves next to the
    // other, on its side, where no input key stands.
    void separateInputKeys() {
        for (std::int32_t k = 2; k <= g_.InputKeyCount; ++k) {
            // The keys before k on k's grid point, in order (k's grid point
            // as it stands when each is met).
            for (std::int32_t m = nextAt(at(k), 0, k); m != 0; m = nextAt(at(k), m, k)) {
                const halvex::SinglePoint p = gridPoint(at(k).gx, at(k).gy);
                const bool kMoves = distance(key(k), p) >= distance(key(m), p);
                moveBeside(kMoves ? k : m, kMoves ? m : k, 1, g_.InputKeyCount);
            }
        }
    }

    // A single point or an end of an internal line off its grid point, where
    // the outline or an opening crosses that very grid point: the crossing
    // keeps the grid point (taking it would cut the slab's border in to the
    // key and leave part of the slab uncovered) and the key moves beside it,
    // on its side, where no key stands.
    void keepSinglePointsOffBorderCrossings() {
        const float tol = KeyTolerance();
        for (std::int32_t k = 1; k <= g_.InputKeyCount; ++k) {
            if (isBorderCorner(k)) continue;
            const halvex::SinglePoint p = gridPoint(at(k).gx, at(k).gy);
            if (distance(key(k), p) < tol) continue;
            for (std::int32_t c = nextAt(at(k), g_.InputKeyCount, g_.KeyPointCount + 1); c != 0;
                 c = nextAt(at(k), c, g_.KeyPointCount + 1)) {
                if (distance(key(c), p) >= tol) continue;
                moveBeside(k, c, 1, g_.KeyPointCount);
                break;
            }
        }
    }

    // Two crossing keys on one grid point: the farther one moves one grid
    // point away along its grid line, when that point lies in the grid and no
    // crossing key stands there.
    void separateCrossingKeys() {
        const float tol = KeyTolerance();
        for (std::int32_t i = g_.InputKeyCount + 1; i <= g_.KeyPointCount; ++i) {
            for (std::int32_t j = nextAt(at(i), i, g_.KeyPointCount + 1); j != 0; j = nextAt(at(i), j, g_.KeyPointCount + 1)) {
                const GridIndex shared = at(i);
                const halvex::SinglePoint p = gridPoint(shared.gx, shared.gy);
                const std::int32_t mover = distance(key(i), p) > distance(key(j), p) ? i : j;
                const halvex::SinglePoint& q = key(mover);
                GridIndex candidate = shared;
                if (CloserThan(q.Y, p.Y, tol))
                    candidate.gx += q.X > p.X ? 1 : -1;
                else
                    candidate.gy += q.Y > p.Y ? 1 : -1;
                if (!inGrid(candidate)) continue;
                if (heldByKey(candidate, g_.InputKeyCount + 1, g_.KeyPointCount)) continue;
                setAt(mover, candidate);
            }
        }
    }

    // One key node per surviving key, in key order; then the grid tables and
    // the constraint edges' node numbers.
    void makeKeyNodes() {
        BasDelaunay& m = basDelaunay();
        m.MeshNodeCount = 0;
        m.MeshNodeX.assign(1, 0.0f);
        m.MeshNodeY.assign(1, 0.0f);

        std::vector<bool> dropped(static_cast<std::size_t>(g_.KeyPointCount) + 1, false);
        std::vector<std::int16_t> nodeOfKey(static_cast<std::size_t>(g_.KeyPointCount) + 1, 0);
        std::vector<GridIndex> nodeAt(1);
        for (std::int32_t k = 1; k <= g_.KeyPointCount; ++k) {
            if (dropped[static_cast<std::size_t>(k)]) continue;
            if (k > g_.InputKeyCount) {
                const halvex::SinglePoint p = gridPoint(at(k).gx, at(k).gy);
                const float dk = distance(key(k), p);
                for (const std::int32_t other : keysAt_.at(cellKey(at(k)))) {
                    if (other == k) continue;
                    if (other <= g_.InputKeyCount) {
                        dropped[static_cast<std::size_t>(k)] = true;
                        break;
                    }
                    if (dropped[static_cast<std::size_t>(other)]) continue;
                    if (dk > distance(key(other), p)) {
                        dropped[static_cast<std::size_t>(k)] = true;
                        break;
                    }
                    dropped[static_cast<std::size_t>(other)] = true;
                }
                if (dropped[static_cast<std::size_t>(k)]) continue;
            }
            const std::int16_t n = AppendMeshNode();
            m.MeshNodeX[static_cast<std::size_t>(n)] = key(k).X;
            m.MeshNodeY[static_cast<std::size_t>(n)] = key(k).Y;
            nodeOfKey[static_cast<std::size_t>(k)] = n;
            nodeAt.push_back(at(k));
        }

        g_.KeyNodeCount = m.MeshNodeCount;
        g_.KeyGridX.assign(static_cast<std::size_t>(g_.KeyNodeCount) + 1, 0);
        g_.KeyGridY.assign(static_cast<std::size_t>(g_.KeyNodeCount) + 1, 0);
        for (std::int32_t n = 1; n <= g_.KeyNodeCount; ++n) {
            const GridIndex& where = nodeAt[static_cast<std::size_t>(n)];
            g_.KeyGridX[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(where.gx);
            g_.KeyGridY[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(where.gy);
            g_.GridPointUsed(where.gx, where.gy) = 1;
            g_.GridNodeNumber(where.gx, where.gy) = static_cast<std::int16_t>(n);
        }

        // A constraint edge's end whose key was dropped ends at the node that
        // took the key's grid point.
        for (std::int32_t e = 1; e <= m.ConstraintEdgeCount; ++e) {
            for (std::size_t end = 0; end < 2; ++end) {
                const std::int16_t k = g_.ConstraintKeys[static_cast<std::size_t>(e)][end];
                if (k < 1 || k > g_.KeyPointCount) RaiseGridText(9, quillon::TextNo(190519));
                std::int16_t node = nodeOfKey[static_cast<std::size_t>(k)];
                if (node == 0) node = g_.GridNodeNumber(at(k).gx, at(k).gy);
                m.ConstraintEdges[static_cast<std::size_t>(e)][end] = node;
            }
        }
    }

private:
    // Moves the key `mover` from the grid point it shares with `stayer` to
    // the neighbouring grid point on its side of `stayer` (along the axis
    // in which they lie farther apart, else along the other), when that
    // point lies in the grid and none of the keys first..last stands there.
    void moveBeside(std::int32_t mover, std::int32_t stayer, std::int32_t first, std::int32_t last) {
        const float tol = KeyTolerance();
        const float dx = key(mover).X - key(stayer).X;
        const float dy = key(mover).Y - key(stayer).Y;
        const GridIndex from = at(mover);
        const double relX = std::fabs(dx) / spacingAround(g_.GridSpacingX, g_.GridIntervalsX, from.gx);
        const double relY = std::fabs(dy) / spacingAround(g_.GridSpacingY, g_.GridIntervalsY, from.gy);
        std::array<GridIndex, 2> candidates{};
        std::size_t count = 0;
        const GridIndex alongX{from.gx + (dx > 0.0f ? 1 : -1), from.gy};
        const GridIndex alongY{from.gx, from.gy + (dy > 0.0f ? 1 : -1)};
        if (relX >= relY) {
            if (std::fabs(dx) >= tol) candidates[count++] = alongX;
            if (std::fabs(dy) >= tol) candidates[count++] = alongY;
        } else {
            if (std::fabs(dy) >= tol) candidates[count++] = alongY;
            if (std::fabs(dx) >= tol) candidates[count++] = alongX;
        }
        for (std::size_t c = 0; c < count; ++c) {
            if (inGrid(candidates[c]) && !heldByKey(candidates[c], first, last)) {
                setAt(mover, candidates[c]);
                return;
            }
        }
    }

    // Whether key k stands for a corner of the outline or of an opening.
    bool isBorderCorner(std::int32_t k) const {
        const float tol = KeyTolerance();
        const halvex::SinglePoint& q = key(k);
        const double reach = 2.0 * static_cast<double>(tol);
        return cornerCells_.Visit(q.X - reach, q.Y - reach, q.X + reach, q.Y + reach, [&](std::int32_t c) {
            const OutlinePiece& p = corners_[static_cast<std::size_t>(c)];
            return CloserThan(p.X1, q.X, tol) && CloserThan(p.Y1, q.Y, tol);
        });
    }

    // The grid point of key k becomes `where`.
    void setAt(std::int32_t k, const GridIndex& where) {
        std::vector<std::int32_t>& from = keysAt_[cellKey(at(k))];
        from.erase(std::find(from.begin(), from.end(), k));
        std::vector<std::int32_t>& to = keysAt_[cellKey(where)];
        to.insert(std::lower_bound(to.begin(), to.end(), k), k);
        at_[static_cast<std::size_t>(k)] = where;
    }

    // The first key after `after` and before `before` at the grid point, 0
    // when there is none.
    std::int32_t nextAt(const GridIndex& where, std::int32_t after, std::int32_t before) const {
        const auto found = keysAt_.find(cellKey(where));
        if (found == keysAt_.end()) return 0;
        const auto next = std::upper_bound(found->second.begin(), found->second.end(), after);
        return next != found->second.end() && *next < before ? *next : 0;
    }

    const halvex::SinglePoint& key(std::int32_t k) const { return g_.KeyPoints[static_cast<std::size_t>(k)]; }
    const GridIndex& at(std::int32_t k) const { return at_[static_cast<std::size_t>(k)]; }

    bool heldByKey(const GridIndex& where, std::int32_t first, std::int32_t last) const { return nextAt(where, first - 1, last + 1) != 0; }

    static double spacingAround(const std::vector<float>& spacing, std::int32_t intervals, std::int32_t line) {
        return static_cast<double>(spacing[static_cast<std::size_t>(std::clamp(line, 1, intervals))]);
    }

    static std::int64_t cellKey(const GridIndex& where) {
        return (static_cast<std::int64_t>(where.gx) << 32) | static_cast<std::uint32_t>(where.gy);
    }

    BasGridBased& g_;
    std::vector<GridIndex> at_;  // grid point of each key, 1..KeyPointCount
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> keysAt_;  // the keys at each grid point, ascending
    std::vector<OutlinePiece> corners_;  // the pieces of the outline and the openings
    SquareCells cornerCells_;
};

}  // namespace

std::int16_t AppendMeshNode() {
    BasDelaunay& m = basDelaunay();
    if (m.MeshNodeCount >= kMaxNetCount) RaiseGridText(6, quillon::TextNo(190509));
    ++m.MeshNodeCount;
    m.MeshNodeX.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1, 0.0f);
    m.MeshNodeY.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1, 0.0f);
    return m.MeshNodeCount;
}

void SnapKeyNodes() {
    KeySnapper snapper;
    snapper.separateInputKeys();
    snapper.keepSinglePointsOffBorderCrossings();
    snapper.separateCrossingKeys();
    snapper.makeKeyNodes();
}

bool PlaceGridNodes() {
    BasDelaunay& m = basDelaunay();
    BasGridBased& g = basGridBased();
    const bool checkerboard = declar().MeshType == 4;
    const float u = UnitFactor();  // (constant during the pass)
    mesher::SetProgressMax(static_cast<std::int64_t>(g.GridIntervalsY) + 1);
    for (std::int32_t j = 1; j <= g.GridIntervalsY + 1; ++j) {
        for (std::int32_t i = 1; i <= g.GridIntervalsX + 1; ++i) {
            if (checkerboard && (i % 2) != (j % 2)) continue;
            if (g.GridPointUsed(i, j) == 1) continue;  // a key node stands here
            const float x = g.GridLineX[static_cast<std::size_t>(i)];
            const float y = g.GridLineY[static_cast<std::size_t>(j)];
            const halvex::POINTAPI at = RegionPoint(x, y, u);
            if (!InsideSlabRegions(at.X, at.Y)) continue;
            const std::int16_t n = AppendMeshNode();
            m.MeshNodeX[static_cast<std::size_t>(n)] = x;
            m.MeshNodeY[static_cast<std::size_t>(n)] = y;
            g.GridNodeNumber(i, j) = n;
            g.GridPointUsed(i, j) = 1;
        }
        if (mesher::StopRequested(true)) return false;
    }
    return true;
}

}  // namespace orvelo
