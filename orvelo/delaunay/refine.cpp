#include "orvelo/delaunay/refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orvelo/delaunay/angles.h"
#include "orvelo/delaunay/plane_cells.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/edge_recovery.h"
#include "orvelo/delaunay/insert_point.h"
#include "orvelo/delaunay/kept_room.h"
#include "orvelo/delaunay/kernel.h"
#include "orvelo/delaunay/links.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/target_size.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

constexpr double kDegree = 0.0174532;

std::uint64_t sideKey(std::int32_t a, std::int32_t b) { return SideKey(a, b); }

// Whether triangle `element` has an angle below theta (its cosine above
// cosT), by TriangleAngleCosines.
bool hasAngleBelow(const BasDelaunay& m, const NetElement& element, double cosT) {
    const std::size_t n1 = static_cast<std::size_t>(element.Node[1]);
    const std::size_t n2 = static_cast<std::size_t>(element.Node[2]);
    const std::size_t n3 = static_cast<std::size_t>(element.Node[3]);
    return HasAngleCosineAbove(m.MeshNodeX[n1], m.MeshNodeX[n2], m.MeshNodeX[n3], m.MeshNodeY[n1], m.MeshNodeY[n2],
                               m.MeshNodeY[n3], cosT);
}

// What the sweeps ask of each element and keep while its corners stay the
// same (the answers depend on the corners only): its target size and
// whether it is bad.
class ElementAnswers {
public:
    // sizesNonNegative: no size of the field is negative (or not a
    // number), so no interpolated size is.
    // smallestSize: the smallest size of the field's nodes.
    // constantSize above 0: every triangle's target is that size, and no
    // field is read.
    ElementAnswers(bool sizesNonNegative, double smallestSize, float constantSize = 0.0f)
        : nodes_(keptRoom().refinement.nodeSizes), sizesNonNegative_(sizesNonNegative), smallestSize_(smallestSize),
          constantSize_(constantSize), entries_(keptRoom().refinement.answers) {
        nodes_.clear();
        entries_.clear();
    }
    ElementAnswers(const ElementAnswers&) = delete;
    ElementAnswers& operator=(const ElementAnswers&) = delete;
    // GetTriangleTargetSize, with the sizes at the nodes kept as well.
    float targetSize(const BasDelaunay& m, std::int32_t e) {
        Entry& entry = entryOf(m, e);
        if (!entry.hasTarget) {
            const auto [a, b, c] = entry.corners;
            const float centreX = (m.MeshNodeX[static_cast<std::size_t>(a)] + m.MeshNodeX[static_cast<std::size_t>(b)] +
                                   m.MeshNodeX[static_cast<std::size_t>(c)]) / 3.0f;
            const float centreY = (m.MeshNodeY[static_cast<std::size_t>(a)] + m.MeshNodeY[static_cast<std::size_t>(b)] +
                                   m.MeshNodeY[static_cast<std::size_t>(c)]) / 3.0f;
            float size = InterpolateTargetSize(centreX, centreY);
            for (std::int16_t corner : {a, b, c}) {
                const float atCorner = nodeSize(m, corner);
                if (size > atCorner) size = atCorner;
            }
            entry.target = size;
            entry.hasTarget = true;
        }
        return entry.target;
    }
    // Whether triangle e is bad: its circumradius above rmin and an angle
    // below theta or the circumradius above its target size. Worked out
    // once while the corners stay the same.
    bool isBad(const BasDelaunay& m, std::int32_t e, double cosT, float rminSquared) {
        Entry& entry = entryOf(m, e);
        if (entry.bad < 0) {
            const NetElement& element = m.MeshElementList[static_cast<std::size_t>(e)];
            const float r2 = m.ElementCircle[static_cast<std::size_t>(e)][2];
            bool bad = false;
            if (r2 > rminSquared && constantSize_ > 0.0f) {
                bad = hasAngleBelow(m, element, cosT) || r2 > constantSize_ * constantSize_;
            } else if (r2 > rminSquared) {
                // (The corners' sizes, asked next when the angles pass, are
                // read at random: their entries are fetched while the angles
                // are worked out. Nothing is read or written by it.)
                if (sizesNonNegative_)
                    for (const std::int16_t corner : entry.corners)
                        if (static_cast<std::size_t>(corner) < nodes_.size()) __builtin_prefetch(&nodes_[static_cast<std::size_t>(corner)]);
                bad = hasAngleBelow(m, element, cosT);
                if (!bad && sizesNonNegative_) {
                    // The target is the smaller of the sizes at the centroid
                    // and at the corners, none negative: a circle too big
                    // for the corners' is too big for the target too.
                    const auto [a, b, c] = entry.corners;
                    float corners = nodeSize(m, a);
                    for (std::int16_t corner : {b, c}) {
                        const float atCorner = nodeSize(m, corner);
                        if (corners > atCorner) corners = atCorner;
                    }
                    bad = static_cast<double>(r2) > static_cast<double>(corners) * corners;
                    // Nor is the centroid's size below the field's smallest
                    // (less the rounding of the weighting): a circle within
                    // both is within the target.
                    const double floor = std::min(static_cast<double>(corners), smallestSize_ * (1.0 - 1e-6));
                    if (!bad && static_cast<double>(r2) <= floor * floor) {
                        entry.bad = 0;
                        return false;
                    }
                }
                if (!bad) {
                    const double t = targetSize(m, e);
                    bad = static_cast<double>(r2) > t * t;
                }
            }
            entry.bad = bad ? 1 : 0;
        }
        return entry.bad == 1;
    }

private:
    float nodeSize(const BasDelaunay& m, std::int16_t node) {
        const std::size_t i = static_cast<std::size_t>(node);
        if (nodes_.size() <= i) nodes_.resize(i + 1);
        NodeSize& known = nodes_[i];
        const float x = m.MeshNodeX[i];
        const float y = m.MeshNodeY[i];
        if (!known.valid || known.x != x || known.y != y) known = {true, x, y, InterpolateTargetSize(x, y)};
        return known.size;
    }
    using NodeSize = KeptRoom::Refinement::NodeSize;
    using Entry = KeptRoom::Refinement::Answer;
    // (Lists whose room is kept for the next run.)
    std::vector<NodeSize>& nodes_;
    bool sizesNonNegative_ = false;
    double smallestSize_ = 0.0;
    float constantSize_ = 0.0f;
    Entry& entryOf(const BasDelaunay& m, std::int32_t e) {
        const std::size_t i = static_cast<std::size_t>(e);
        if (entries_.size() <= i) entries_.resize(i + 1);
        const NetElement& element = m.MeshElementList[i];
        const std::array<std::int16_t, 3> key{element.Node[1], element.Node[2], element.Node[3]};
        Entry& entry = entries_[i];
        if (entry.corners[0] != key[0] || entry.corners[1] != key[1] || entry.corners[2] != key[2]) entry = Entry{key};
        return entry;
    }
    std::vector<Entry>& entries_;
};

// The floor of the refinement near single points that stand closer to a
// constraint side (outline, opening or internal line) than the floor's
// reach. There the triangles at the point and at its foot are smaller than
// rmin, so rmin would leave them as the division made them (slivers a few
// degrees wide). Near such a point the floor follows the local feature
// size instead: kGrading times the point's gap to the side plus the
// distance from it, never above rmin; so the net is graded from the gap at
// the point up to rmin, on both sides of a line, and the refinement still
// ends (the floor stays above kGrading times the gap, at least the
// coincidence tolerance).
class LocalFloor {
public:
    static constexpr double kGrading = 0.35;
    // A constant-size refinement's floor near short sides stays at or above
    // this many coincidence tolerances: nearer, the refinement puts nodes a
    // tolerance or two apart, around which the grid-based net's hanging
    // nodes cannot be joined.
    static constexpr double kLeastInTolerances = 4.0;

    LocalFloor(const BasDelaunay& m, float rmin, double tol, bool shortRows, double least = 0.0)
        : rmin_(rmin), least_(shortRows ? std::min<double>(rmin, std::max(kLeastInTolerances * tol, least)) : 0.0) {
        const double reach = rmin / kGrading;
        auto rows = [&](const EdgeList& list, std::int16_t count, std::size_t node, double x, double y, double& gap) {
            for (std::size_t h = 1; h <= static_cast<std::size_t>(std::max<std::int16_t>(count, 0)) && h < list.size(); ++h) {
                const std::size_t a = static_cast<std::size_t>(list[h][0]), b = static_cast<std::size_t>(list[h][1]);
                if (a == node || b == node) continue;
                const double ax = m.MeshNodeX[a], ay = m.MeshNodeY[a], bx = m.MeshNodeX[b], by = m.MeshNodeY[b];
                if (std::min(ax, bx) - gap > x || std::max(ax, bx) + gap < x || std::min(ay, by) - gap > y ||
                    std::max(ay, by) + gap < y)
                    continue;
                const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
                const double t = l2 > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
                gap = std::min(gap, std::hypot(ax + t * dx - x, ay + t * dy - y));
            }
        };
        // The single points by x, for the nearest other one.
        std::vector<std::pair<double, double>> points;
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.FixedNodeCount, 0)) && k < m.FixedNodes.size(); ++k) {
            const std::size_t node = static_cast<std::size_t>(m.FixedNodes[k]);
            if (node >= 5 && node < m.MeshNodeX.size()) points.emplace_back(m.MeshNodeX[node], m.MeshNodeY[node]);
        }
        std::sort(points.begin(), points.end());
        auto others = [&](double x, double y, double& gap) {
            auto it = std::lower_bound(points.begin(), points.end(), std::make_pair(x - gap, -HUGE_VAL));
            for (; it != points.end() && it->first <= x + gap; ++it) {
                const double d = std::hypot(it->first - x, it->second - y);
                if (d > 0.0) gap = std::min(gap, d);
            }
        };
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(m.FixedNodeCount, 0)) && k < m.FixedNodes.size(); ++k) {
            const std::size_t node = static_cast<std::size_t>(m.FixedNodes[k]);
            if (node < 5 || node >= m.MeshNodeX.size()) continue;
            const double x = m.MeshNodeX[node], y = m.MeshNodeY[node];
            double gap = reach;
            rows(m.BoundaryEdges, m.BoundaryEdgeCount, node, x, y, gap);
            rows(m.ConstraintEdges, m.ConstraintEdgeCount, node, x, y, gap);
            others(x, y, gap);
            if (gap < reach) spots_.push_back({x, y, std::max(gap, tol)});
        }
        // (With shortRows, a constant-size refinement's: the floor near a
        // constraint side shorter than the floor's reach follows its length
        // too, so the triangles on a chord of a small arc, which the floor
        // would leave as the division made them, are refined.)
        if (shortRows) {
            for (const auto* list : {&m.BoundaryEdges, &m.ConstraintEdges}) {
                const std::int16_t count = list == &m.BoundaryEdges ? m.BoundaryEdgeCount : m.ConstraintEdgeCount;
                for (std::size_t h = 1; h <= static_cast<std::size_t>(std::max<std::int16_t>(count, 0)) && h < list->size(); ++h) {
                    const std::size_t a = static_cast<std::size_t>((*list)[h][0]), b = static_cast<std::size_t>((*list)[h][1]);
                    const double length = std::hypot(static_cast<double>(m.MeshNodeX[b]) - m.MeshNodeX[a], static_cast<double>(m.MeshNodeY[b]) - m.MeshNodeY[a]);
                    if (!(length < reach)) continue;
                    for (const std::size_t n : {a, b}) spots_.push_back({m.MeshNodeX[n], m.MeshNodeY[n], std::max(length, tol)});
                }
            }
        }
        bucket();
    }
    bool empty() const { return spots_.empty(); }
    // The floor of the triangle with corners a, b, c: the least of rmin and
    // kGrading times (gap + distance) over the spots, from each corner. The
    // cells are looked at ring by ring around the corner until no spot
    // farther out could lower the floor, so a corner meets the spots near
    // it only, however many the outline has.
    float of(const BasDelaunay& m, std::int16_t a, std::int16_t b, std::int16_t c) const {
        const double floor = std::min({atNode(m, a), atNode(m, b), atNode(m, c)});
        return static_cast<float>(std::max(floor, least_));
    }

private:
    struct Spot {
        double x, y, gap;
    };
    // The floor at one node (at most rmin; any value at or below least_
    // stands for least_), kept while the node stays where it is.
    double atNode(const BasDelaunay& m, std::int16_t node) const {
        const std::size_t n = static_cast<std::size_t>(node);
        const double x = m.MeshNodeX[n], y = m.MeshNodeY[n];
        if (known_.size() <= n) known_.resize(std::max<std::size_t>(n + 1, 2 * known_.size()));
        Known& known = known_[n];
        if (known.valid && known.x == x && known.y == y) return known.floor;
        double floor = rmin_;
        const std::int64_t ci = cellOf(x, x0_), cj = cellOf(y, y0_);
        const std::int64_t first = std::max<std::int64_t>({0, -ci, ci - (columns_ - 1), -cj, cj - (rows_ - 1)});
        const std::int64_t last = std::max<std::int64_t>({ci, columns_ - 1 - ci, cj, rows_ - 1 - cj});
        auto visit = [&](std::int64_t i, std::int64_t j) {
            if (i < 0 || j < 0 || i >= columns_ || j >= rows_) return;
            const std::size_t cell = static_cast<std::size_t>(i * rows_ + j);
            for (std::size_t s = start_[cell]; s < start_[cell + 1]; ++s) {
                const double dx = x - spots_[s].x, dy = y - spots_[s].y;
                // (The distance is at least the larger of dx and dy.)
                if (kGrading * (spots_[s].gap + std::max(std::fabs(dx), std::fabs(dy))) < floor)
                    floor = std::min(floor, kGrading * (spots_[s].gap + std::hypot(dx, dy)));
            }
        };
        for (std::int64_t r = first; r <= last && floor > least_; ++r) {
            // (Every spot of ring r is at least r - 1 cells away.)
            if (r > 0 && kGrading * static_cast<double>(r - 1) * cell_ >= floor) break;
            if (r == 0) {
                visit(ci, cj);
                continue;
            }
            for (std::int64_t i = std::max<std::int64_t>(ci - r, 0); i <= std::min<std::int64_t>(ci + r, columns_ - 1); ++i) {
                visit(i, cj - r);
                visit(i, cj + r);
            }
            for (std::int64_t j = std::max<std::int64_t>(cj - r + 1, 0); j <= std::min<std::int64_t>(cj + r - 1, rows_ - 1); ++j) {
                visit(ci - r, j);
                visit(ci + r, j);
            }
        }
        known = {true, x, y, floor};
        return floor;
    }
    std::int64_t cellOf(double v, double origin) const {
        const double c = std::floor((v - origin) / cell_);
        return c > -1e15 && c < 1e15 ? static_cast<std::int64_t>(c) : (c > 0.0 ? 1000000000000000LL : -1000000000000000LL);
    }
    // The spots in square cells over their box, about one spot per cell,
    // cell by cell (start_ gives each cell's first).
    void bucket() {
        if (spots_.empty()) return;
        // (Of the spots at one place only the one of the least gap counts.)
        std::sort(spots_.begin(), spots_.end(), [](const Spot& a, const Spot& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.gap < b.gap;
        });
        spots_.erase(std::unique(spots_.begin(), spots_.end(), [](const Spot& a, const Spot& b) { return a.x == b.x && a.y == b.y; }),
                     spots_.end());
        double x1 = x0_ = spots_[0].x, y1 = y0_ = spots_[0].y;
        for (const Spot& s : spots_) x0_ = std::min(x0_, s.x), x1 = std::max(x1, s.x), y0_ = std::min(y0_, s.y), y1 = std::max(y1, s.y);
        const double count = static_cast<double>(spots_.size());
        // Cells of about a third of the floor's reach, but not many more
        // than sixteen per spot.
        const double area = (x1 - x0_) * (y1 - y0_);
        cell_ = std::max({std::min(rmin_ / kGrading / 3.0, std::sqrt(area / count)), std::sqrt(area / (16.0 * count)),
                          std::max(x1 - x0_, y1 - y0_) / count, 1e-9});
        columns_ = cellOf(x1, x0_) + 1;
        rows_ = cellOf(y1, y0_) + 1;
        auto cellIndex = [&](const Spot& s) { return static_cast<std::size_t>(cellOf(s.x, x0_) * rows_ + cellOf(s.y, y0_)); };
        start_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
        for (const Spot& s : spots_) ++start_[cellIndex(s) + 1];
        for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
        std::vector<Spot> sorted(spots_.size());
        std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
        for (const Spot& s : spots_) sorted[next[cellIndex(s)]++] = s;
        spots_ = std::move(sorted);
    }
    double rmin_;
    double least_;  // (a constant-size refinement's floor stays above a few tolerances)
    std::vector<Spot> spots_;
    double x0_ = 0.0, y0_ = 0.0, cell_ = 1.0;
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<std::size_t> start_;
    struct Known {
        bool valid = false;
        double x = 0.0, y = 0.0, floor = 0.0;
    };
    mutable std::vector<Known> known_;
};

// The border rows (outline and opening sides) while a refinement runs. In
// the constant-size refinement they are also found by place (square cells
// of about their mean length): a border side is not divided where its
// midpoint would lie within the coincidence tolerance of another border
// side. At a slit narrower than the tolerance there (two pieces meeting at
// a degree or two), that node would hang on the wall across, and the
// grid-based net made of it would join the two walls over the slit.
class BorderRows {
public:
    BorderRows(const BasDelaunay& m, bool byPlace, double tol) : m_(m), byPlace_(byPlace), tol_(tol), cells_(1.0, tol) {
        double total = 0.0;
        for (std::size_t h = 1; h <= static_cast<std::size_t>(m.BoundaryEdgeCount) && h < m.BoundaryEdges.size(); ++h) {
            keys_.insert(sideKey(m.BoundaryEdges[h][0], m.BoundaryEdges[h][1]));
            total += length(m.BoundaryEdges[h][0], m.BoundaryEdges[h][1]);
        }
        if (!byPlace_ || keys_.empty()) return;
        cells_ = PlaneCells<std::uint64_t>(std::max(total / static_cast<double>(keys_.size()), 4.0 * tol_), tol_);
        for (const std::uint64_t key : keys_) place(key, true);
    }
    bool holds(std::int16_t p, std::int16_t q) const { return keys_.count(sideKey(p, q)) != 0; }
    // Whether (x, y) lies within the tolerance of a border side other than
    // (p, q), inside its span (found by place only).
    bool nearOther(double x, double y, std::int16_t p, std::int16_t q) const {
        if (!byPlace_) return false;
        bool near = false;
        cells_.eachCell(x, y, x, y, [&](std::int64_t cell) {
            const auto found = cells_.cells().find(cell);
            if (found == cells_.cells().end()) return;
            for (const std::uint64_t key : found->second) {
                if (near || key == sideKey(p, q)) continue;
                const auto [ax, ay] = at(static_cast<std::int16_t>(key >> 32));
                const auto [bx, by] = at(static_cast<std::int16_t>(key & 0xffffffffu));
                const double dx = bx - ax, dy = by - ay, squared = dx * dx + dy * dy;
                const double along = squared > 0.0 ? ((x - ax) * dx + (y - ay) * dy) / squared : -1.0;
                near = along > 0.0 && along < 1.0 && std::fabs((x - ax) * dy - (y - ay) * dx) <= tol_ * std::sqrt(squared);
            }
        });
        return near;
    }
    void divided(std::int16_t p, std::int16_t q, std::int16_t node) {
        keys_.erase(sideKey(p, q));
        if (byPlace_) place(sideKey(p, q), false);
        for (const std::uint64_t key : {sideKey(p, node), sideKey(node, q)}) {
            keys_.insert(key);
            if (byPlace_) place(key, true);
        }
    }

private:
    std::pair<double, double> at(std::int16_t n) const {
        return {m_.MeshNodeX[static_cast<std::size_t>(n)], m_.MeshNodeY[static_cast<std::size_t>(n)]};
    }
    double length(std::int16_t a, std::int16_t b) const {
        return std::hypot(at(b).first - at(a).first, at(b).second - at(a).second);
    }
    void place(std::uint64_t key, bool add) {
        const auto [ax, ay] = at(static_cast<std::int16_t>(key >> 32));
        const auto [bx, by] = at(static_cast<std::int16_t>(key & 0xffffffffu));
        cells_.change(key, ax, ay, bx, by, add);
    }

    const BasDelaunay& m_;
    bool byPlace_;
    double tol_;
    std::unordered_set<std::uint64_t> keys_;
    PlaneCells<std::uint64_t> cells_;
};

void dropLastNode(BasDelaunay& m, std::int16_t node) {
    FreeElementStack(-1);
    if (node != m.MeshNodeCount) return;
    --m.MeshNodeCount;
    m.MeshNodeX.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1);
    m.MeshNodeY.resize(static_cast<std::size_t>(m.MeshNodeCount) + 1);
}

// Divides the constraint side `side` of `element` at its midpoint when it is
// longer than rmin: an outline or opening side (its element beyond stays
// outside) as well as an internal-line side. The midpoint is taken in double
// precision from the side's ends, which lie on the input segment, so it lies
// there too. A node already standing within the tolerance of the midpoint
// leaves the side as it is (the side would bend through it).
void divideConstraintSide(BasDelaunay& m, std::int32_t element, int side, float rmin,
                          BorderRows& borderRows, const std::unordered_set<std::uint64_t>* fixedSides) {
    const std::int16_t p = CornerOf(m, element, side);
    const std::int16_t q = CornerOf(m, element, (side + 1) % 3);
    if (fixedSides != nullptr && fixedSides->count(sideKey(p, q)) != 0) return;
    const double px = m.MeshNodeX[static_cast<std::size_t>(p)];
    const double py = m.MeshNodeY[static_cast<std::size_t>(p)];
    const double qx = m.MeshNodeX[static_cast<std::size_t>(q)];
    const double qy = m.MeshNodeY[static_cast<std::size_t>(q)];
    const double length = std::hypot(qx - px, qy - py);
    if (!(length > rmin)) return;
    const std::int16_t before = m.MeshNodeCount;
    const std::int16_t node = AddMeshNode(static_cast<float>((px + qx) / 2.0), static_cast<float>((py + qy) / 2.0), -1);
    if (node != before + 1) return;
    const bool border = borderRows.holds(p, q);
    if (border && borderRows.nearOther((px + qx) / 2.0, (py + qy) / 2.0, p, q)) return dropLastNode(m, node);
    if (InsertNodeOnSide(node, element, side, border) != InsertOutcome::Inserted) return dropLastNode(m, node);
    if (border) borderRows.divided(p, q, node);
}

bool isFixed(const BasDelaunay& m, std::int32_t element, int side, const std::unordered_set<std::uint64_t>* fixedSides) {
    return fixedSides != nullptr && fixedSides->count(sideKey(CornerOf(m, element, side), CornerOf(m, element, (side + 1) % 3))) != 0;
}

// Refines bad triangle e with circumcentre (cx, cy): the circumcentre goes
// in, unless it lies beyond a constraint side (outline, opening or internal
// line) as seen from the triangle, or encroaches one that its insertion
// would face; that side is divided at its midpoint instead (while it is
// longer than rmin, the floor that ends the refinement near small input
// angles), and the triangle is looked at again in a later sweep.
void refineTriangle(BasDelaunay& m, std::int32_t e, float cx, float cy, float rmin, BorderRows& borderRows,
                    const std::unordered_set<std::uint64_t>* fixedSides) {
    const std::int16_t a = CornerOf(m, e, 0);
    const std::int16_t b = CornerOf(m, e, 1);
    const std::int16_t c = CornerOf(m, e, 2);
    const double fromX = (static_cast<double>(m.MeshNodeX[static_cast<std::size_t>(a)]) +
                          m.MeshNodeX[static_cast<std::size_t>(b)] + m.MeshNodeX[static_cast<std::size_t>(c)]) / 3.0;
    const double fromY = (static_cast<double>(m.MeshNodeY[static_cast<std::size_t>(a)]) +
                          m.MeshNodeY[static_cast<std::size_t>(b)] + m.MeshNodeY[static_cast<std::size_t>(c)]) / 3.0;
    const WalkResult way = WalkAlongLine(m, e, fromX, fromY, cx, cy, true);
    if (way.end == WalkEnd::Blocked) return divideConstraintSide(m, way.element, way.side, rmin, borderRows, fixedSides);
    if (way.end != WalkEnd::Reached) return;
    if (m.MeshElementList[static_cast<std::size_t>(way.element)].CornerCount < 0) return;
    const std::int16_t before = m.MeshNodeCount;
    const std::int16_t node = AddMeshNode(cx, cy, -1);
    if (node != before + 1) return;  // an existing node stands there
    std::pair<std::int32_t, int> encroached{0, -1};
    InsertOutcome outcome = InsertNodeNear(node, way.element, &encroached);
    // (A side never divided does not keep out a circumcentre that encroaches it.)
    if (outcome == InsertOutcome::Encroaching && isFixed(m, encroached.first, encroached.second, fixedSides))
        outcome = InsertNodeNear(node, way.element);
    if (outcome == InsertOutcome::Inserted) return;
    dropLastNode(m, node);
    if (outcome == InsertOutcome::Encroaching) divideConstraintSide(m, encroached.first, encroached.second, rmin, borderRows, fixedSides);
}

// Window mode: the circumcentres of the bad triangles whose circumcentres
// lie in the refinement window go into the net by InsertPointIntoNet.
void refineInWindow(std::int16_t mode) {
    BasDelaunay& m = basDelaunay();
    const double cosT = std::cos(static_cast<double>(declar().MinAngle) * kDegree);
    NetEditScope editIndex;
    TargetSizeIndexScope sizeIndex;
    if (m.ElementCircle.size() < static_cast<std::size_t>(m.MeshElementCount) + 1)
        m.ElementCircle.resize(static_cast<std::size_t>(m.MeshElementCount) + 1, {0.0f, 0.0f, 0.0f});
    for (;;) {
        const std::int16_t start = m.MeshNodeCount;
        mesher::SetProgressMax(m.MeshElementCount);
        const std::int32_t bound = m.MeshElementCount;
        for (std::int32_t e = 1; e <= bound; ++e) {
            // (A merge of new triangles into a quadrilateral may have taken
            // the last numbers away.)
            if (e <= m.MeshElementCount) {
                const NetElement element = m.MeshElementList[static_cast<std::size_t>(e)];
                if (element.CornerCount == 3 && CircumcentreInWindow(static_cast<std::int16_t>(e), mode)) {
                    const bool smallAngle = hasAngleBelow(m, element, cosT);
                    const double t = GetTriangleTargetSize(element.Node[1], element.Node[2], element.Node[3]);
                    const auto circle = m.ElementCircle[static_cast<std::size_t>(e)];
                    // rmin as the insertions may have raised it.
                    const float rmin = declar().MinElementSize;
                    if (circle[2] > rmin * rmin &&
                        (static_cast<double>(circle[2]) > t * t || smallAngle)) {
                        AppendNode(circle[0], circle[1]);
                        InsertPointIntoNet();
                    }
                }
            }
            if (mesher::StopRequested(true)) return;
        }
        if (mesher::StopRequested(false)) return;
        if (m.MeshNodeCount == start) break;
    }
}

// The sweeps of RefineMeshQuality (returns on a stop).
template <class Unsettle>
void sweepUntilSettled(BasDelaunay& m, ElementAnswers& answers, const LocalFloor& localFloor, double cosT, float rminSquared, float rmin,
                       BorderRows& borderRows, std::vector<std::uint8_t>& unsettled,
                       std::vector<std::uint8_t>& circleDue, Unsettle&& unsettle, double tol,
                       const std::unordered_set<std::uint64_t>* fixedSides) {
    for (;;) {
        const std::int16_t start = m.MeshNodeCount;
        mesher::SetProgressMax(m.MeshElementCount);
        const std::int32_t bound = m.MeshElementCount;
        if (unsettled.size() < static_cast<std::size_t>(bound) + 1) {
            unsettled.resize(static_cast<std::size_t>(bound) + 1, 1);
            circleDue.resize(unsettled.size(), 0);
        }
        // (The progress steps of the elements passed over are counted
        // before the next one is looked at. The wait window is looked up
        // once a round, as the passes over the marks do: without one, the
        // two polls an element does nothing but look for it.)
        const bool watched = mesher::HasWaitWindow();
        std::int64_t passed = 0;
        for (std::int32_t e = 1; e <= bound; ++e) {
            if (!unsettled[static_cast<std::size_t>(e)]) {
                ++passed;
                continue;
            }
            if (watched && mesher::StepsDone(passed)) return;
            passed = 0;
            if (circleDue[static_cast<std::size_t>(e)]) {
                circleDue[static_cast<std::size_t>(e)] = 0;
                ComputeElementCircle(m, e, tol);
            }
            const NetElement& element = m.MeshElementList[static_cast<std::size_t>(e)];
            // The floor of this triangle: rmin, or less near a single point
            // close to a constraint side.
            float floor = rmin, floorSquared = rminSquared;
            if (!localFloor.empty() && element.CornerCount == 3) {
                floor = localFloor.of(m, element.Node[1], element.Node[2], element.Node[3]);
                if (floor < rmin) floorSquared = floor * floor;
                else floor = rmin;
            }
            // (A circle of radius 0 is never refined.)
            if (element.CornerCount == 3 && m.ElementCircle.at(static_cast<std::size_t>(e))[2] != 0.0f &&
                answers.isBad(m, e, cosT, floorSquared)) {
                const auto circle = m.ElementCircle[static_cast<std::size_t>(e)];
                refineTriangle(m, e, circle[0], circle[1], floor, borderRows, fixedSides);
                unsettle();
            } else {
                unsettled[static_cast<std::size_t>(e)] = 0;
            }
            if (watched && mesher::StopRequested(true)) return;
        }
        if (mesher::StepsDone(passed)) return;
        if (mesher::StopRequested(false)) return;
        if (m.MeshNodeCount == start) break;
    }
}

void refineGeneration(float theta, float rmin, float constantSize, float least = 0.0f,
                      const std::unordered_set<std::uint64_t>* fixedSides = nullptr);

}  // namespace

std::uint64_t SideKey(std::int32_t a, std::int32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

void RefineMeshQuality(std::int16_t mode) {
    if (mode != 0) return refineInWindow(mode);
    refineGeneration(declar().MinAngle, declar().MinElementSize, 0.0f);
}

void RefineMeshQualityToSize(const ConstantSizeQuality& quality) {
    refineGeneration(quality.theta, quality.rmin, quality.size, quality.least, quality.fixedSides);
}

namespace {

void refineGeneration(float theta, float rmin, float constantSize, float least, const std::unordered_set<std::uint64_t>* fixedSides) {
    BasDelaunay& m = basDelaunay();
    EnsureLinks(m);
    const double cosT = std::cos(static_cast<double>(theta) * kDegree);
    const float rminSquared = rmin * rmin;

    // The sizes of the old nodes (entry 0 is none).
    const std::vector<float>& sizes = declar().NodeTargetSize;
    const bool sizesNonNegative = std::all_of(sizes.begin(), sizes.end(), [](float size) { return size >= 0.0f; });
    const float smallestSize = sizes.size() > 1 ? *std::min_element(sizes.begin() + 1, sizes.end()) : 0.0f;
    // (Only where every old node has its size, so no look-up left out
    // would have failed.)
    const BasOrvelo& old = basOrvelo();
    const bool everySize = sizes.size() >= old.OldNodeX.size() && sizes.size() >= old.OldNodeY.size();
    ElementAnswers answers(sizesNonNegative, sizesNonNegative && everySize ? smallestSize : 0.0, constantSize);

    // The elements that may be bad: every one at first; one found good
    // leaves the set until the kernel makes it again (its verdict depends on
    // its corners only), so a sweep looks at exactly the elements it would
    // find bad, in the same order.
    // The circle of a new element is worked out when a sweep first looks at
    // it (many are gone again before), and for the rest at the end.
    KeptRoom::Refinement& room = keptRoom().refinement;
    std::vector<std::uint8_t>& unsettled = room.unsettled;
    std::vector<std::uint8_t>& circleDue = room.circleDue;
    std::vector<std::int32_t>& made = room.made;
    unsettled.assign(static_cast<std::size_t>(m.MeshElementCount) + 1, 1);
    circleDue.assign(unsettled.size(), 0);
    made.clear();
    struct MadeRecorder {
        TriangulationLinks& links;
        ~MadeRecorder() {
            links.Made = nullptr;
            links.DeferCircles = false;
        }
    } recorder{m.Links};
    m.Links.Made = &made;
    m.Links.DeferCircles = true;
    const double tol = CoincidenceTolerance();
    auto unsettle = [&]() {
        for (std::int32_t e : made) {
            if (unsettled.size() <= static_cast<std::size_t>(e)) {
                unsettled.resize(std::max(static_cast<std::size_t>(e) + 1, 2 * unsettled.size()), 1);
                circleDue.resize(unsettled.size(), 0);
            }
            unsettled[static_cast<std::size_t>(e)] = 1;
            circleDue[static_cast<std::size_t>(e)] = 1;
        }
        made.clear();
    };
    BorderRows borderRows(m, constantSize > 0.0f, tol);
    const LocalFloor localFloor(m, rmin, tol, constantSize > 0.0f, least);
    sweepUntilSettled(m, answers, localFloor, cosT, rminSquared, rmin, borderRows, unsettled, circleDue, unsettle, tol, fixedSides);
    unsettle();
    m.Links.DeferCircles = false;
    for (std::size_t e = 1; e < circleDue.size() && e <= static_cast<std::size_t>(m.MeshElementCount); ++e)
        if (circleDue[e]) ComputeElementCircle(m, static_cast<std::int32_t>(e), tol);
}

}  // namespace

}  // namespace orvelo
