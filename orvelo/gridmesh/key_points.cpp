/*
 * Collects the slab's key points, merged within a small tolerance, and builds the grid lines the
 * mesher traces along. CollectKeyPointsAndGrid clears the net tables, gathers keys from the
 * outline, openings, lines and points through FindOrAddKeyPoint, measures their box widened by arc
 * bulges, extends the project grid lines over it and sizes the grid tables. FindOrAddKeyPoint
 * looks keys up through a static square-cell index that follows appended keys and is rebuilt when
 * the keys are cleared or the tolerance changes. The interval and nearest-line lookups expect the
 * 1-based ascending line arrays, with slot 0 unused, that ExtendGridLines returns.
 */
#include "orvelo/gridmesh/key_points.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/boundary.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/square_cells.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// More grid points than this are refused before the tables are made: the
// net could never hold them, and the tables would take gigabytes.
constexpr long long kMaxGridPoints = 4'000'000;

// Returns count + 1, raising grid text 6 with the given text once count has reached kMaxNetCount,
// so a count never passes that limit.
std::int16_t nextCount(std::int16_t count, std::int32_t text) {
    if (count >= kMaxNetCount) RaiseGridText(6, text);
    return static_cast<std::int16_t>(count + 1);
}

// Each candidate is rounded to a Single before it is compared.
void widenX(SlabExtent& e, double x) {
    const float fx = static_cast<float>(x);
    if (fx < e.XMin) e.XMin = fx;
    if (fx > e.XMax) e.XMax = fx;
}

void widenY(SlabExtent& e, double y) {
    const float fy = static_cast<float>(y);
    if (fy < e.YMin) e.YMin = fy;
    if (fy > e.YMax) e.YMax = fy;
}

void widen(SlabExtent& e, double x, double y) {
    widenX(e, x);
    widenY(e, y);
}

// The box of an arc piece: half the chord about both ends, and for an arc
// the tracing follows as an arc, the points of the arc where it runs
// parallel to an axis.
void widenByArc(SlabExtent& e, const OutlinePiece& piece) {
    if (!piece.IsArc) return;
    const double dx = static_cast<double>(piece.X2) - piece.X1;
    const double dy = static_cast<double>(piece.Y2) - piece.Y1;
    const double h = std::sqrt(dx * dx + dy * dy) / 2.0;
    // Each end is widened by h both ways in each axis: ends (0,0) and (6,8) give a chord of 10 and
    // h = 5, so x reaches from -5 to 11 and y from -5 to 13.
    for (const double x : {piece.X1 + h, piece.X1 - h, piece.X2 + h, piece.X2 - h}) widenX(e, x);
    for (const double y : {piece.Y1 + h, piece.Y1 - h, piece.Y2 + h, piece.Y2 - h}) widenY(e, y);
    const double rx = static_cast<double>(piece.X1) - piece.XC;
    const double ry = static_cast<double>(piece.Y1) - piece.YC;
    const double radius = std::sqrt(rx * rx + ry * ry);
    // An arc whose radius, measured from its first end to its centre, exceeds 10000 keeps only the
    // half-chord widening; no axis points are added for it.
    if (radius > 10000.0) return;
    float low = 0.0f;
    float high = 0.0f;
    ArcAngleRange(piece, low, high);
    // The axis directions 0, 90, 180, 270 and their turns by +-360 degrees.
    for (int quarter = -4; quarter <= 8; ++quarter) {
        // The angles run from -360 to 720 degrees, so a sweep that ArcAngleRange has shifted below
        // 0 or above 360 still meets its axis directions.
        const float angle = static_cast<float>(quarter * 90);
        if (angle < low || angle > high) continue;
        // Folds negative quarters into 0..3 as well: quarter -1 gives -1 % 4 = -1, then 3, the
        // direction (0, -1) at -90 degrees.
        const int q = ((quarter % 4) + 4) % 4;
        const double cx = q == 0 ? 1.0 : (q == 2 ? -1.0 : 0.0);
        const double cy = q == 1 ? 1.0 : (q == 3 ? -1.0 : 0.0);
        widen(e, piece.XC + radius * cx, piece.YC + radius * cy);
    }
}

// Raises grid text 6 instead of appending once the list already holds more than kMaxNetCount
// entries, slot 0 included.
void appendLine(std::vector<float>& lines, double value) {
    if (lines.size() > static_cast<std::size_t>(kMaxNetCount))
        RaiseGridText(6, quillon::TextNo(190513));
    lines.push_back(static_cast<float>(value));
}

// Spacing i is lines[i+1] - lines[i] for i from 1, and slot 0 stays 0: lines {_, 0, 10, 25} give
// spacings {0, 10, 15}.
std::vector<float> spacingsOf(const std::vector<float>& lines) {
    std::vector<float> spacing(lines.size() - 1, 0.0f);
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) spacing[i] = lines[i + 1] - lines[i];
    return spacing;
}

// Returns the 1-based interval among lines[1..intervals+1] that holds v, as a float; 0 for NaN or
// when there is no interval. Values beyond the lines are clamped to the first or the last
// interval.
float findInterval(const std::vector<float>& lines, std::int16_t intervals, float v) {
    if (std::isnan(v) || intervals < 1) return 0.0f;
    // The lines are ascending: the first line at or above v closes the first
    // interval that holds v.
    const auto begin = lines.begin() + 1;
    const auto end = lines.begin() + 1 + intervals + 1;
    const auto at = std::lower_bound(begin, end, v);
    if (at == begin) return 1.0f;  // at or below the first line
    if (at == end) return static_cast<float>(intervals);  // above the last line
    // The offset of the first line at or above v is the interval ending there, so a value on an
    // inner line falls in the lower interval: with lines {_, 0, 10, 20}, v = 10 gives interval 1
    // and v = 15 gives interval 2.
    return static_cast<float>(at - begin);
}

// Returns the index of the line nearest v, as a float, by rounding v's offset in its interval's
// spacing; beyond the lines it counts on in the end interval's spacing, so the result can be 0 or
// above intervals + 1.
float nearestLine(const std::vector<float>& lines, const std::vector<float>& spacing,
                  std::int16_t intervals, float v) {
    const auto i = static_cast<std::int32_t>(findInterval(lines, intervals, v));
    if (i < 1 || i > intervals) RaiseGridText(9, quillon::TextNo(190517));
    const float s = spacing[static_cast<std::size_t>(i)];
    if (s == 0.0f) rt::raise(11);
    const float offset = (v - lines[static_cast<std::size_t>(i)]) / s;
    return static_cast<float>(i) + std::floor(offset + 0.5f);
}

}  // namespace

// The merge tolerance for key points: 0.001 divided by UnitFactor(), with the division checked by
// the runtime.
float KeyTolerance() { return static_cast<float>(rt::divideChecked(0.001, UnitFactor())); }

namespace {

// The key points by square cells over the box of the slab's input (a key
// beyond it is held by the cells at its edge). Key points are only
// appended (or all cleared), so the index follows them by their count and
// its last point.
class KeyPointCells {
public:
    // The first key (in order) within the tolerance of the point in both
    // coordinates, 0 when none is.
    std::int16_t find(const BasGridBased& g, const halvex::SinglePoint& point, float tol) {
        sync(g, point, tol);
        std::int32_t first = 0;
        const double reach = 2.0 * static_cast<double>(tol);
        cells_.Visit(point.X - reach, point.Y - reach, point.X + reach, point.Y + reach, [&](std::int32_t k) {
            // A candidate numbered at or above a match already found is passed over, so the
            // lowest-numbered key within tolerance wins whatever order the cells give.
            if (first != 0 && k >= first) return false;
            const halvex::SinglePoint& p = g.KeyPoints[static_cast<std::size_t>(k)];
            if (CloserThan(p.X, point.X, tol) && CloserThan(p.Y, point.Y, tol)) first = k;
            return false;
        });
        return static_cast<std::int16_t>(first);
    }

private:
    void sync(const BasGridBased& g, const halvex::SinglePoint& point, float tol) {
        // The cells stay valid while the tolerance is unchanged, no keys have been dropped and the
        // last key indexed still sits at its number; a clear and refill that puts a different
        // point at that number fails the last test.
        const bool same = tol == tol_ && g.KeyPointCount >= count_ &&
                          (count_ == 0 || (last_.X == g.KeyPoints[static_cast<std::size_t>(count_)].X &&
                                           last_.Y == g.KeyPoints[static_cast<std::size_t>(count_)].Y));
        // The cells are also rebuilt when nothing is indexed and there are no keys, so each run
        // after CollectKeyPointsAndGrid clears the keys sizes the box from the current input.
        if (!same || (count_ == 0 && g.KeyPointCount == 0)) {
            // The slab's corners, line ends and points (and the point sought)
            // span the box; the keys traced later lie on its pieces.
            const BasDelaunay& m = basDelaunay();
            double box[4] = {point.X, point.Y, point.X, point.Y};
            std::size_t inputs = 1;
            const auto take = [&](float x, float y) {
                if (!(std::isfinite(x) && std::isfinite(y))) return;
                box[0] = std::min<double>(box[0], x), box[1] = std::min<double>(box[1], y);
                box[2] = std::max<double>(box[2], x), box[3] = std::max<double>(box[3], y);
                ++inputs;
            };
            for (std::int32_t p = 1; p <= m.MeshOutlineCount && static_cast<std::size_t>(p) < m.MeshOutline.size(); ++p)
                take(m.MeshOutline[static_cast<std::size_t>(p)].X1, m.MeshOutline[static_cast<std::size_t>(p)].Y1);
            for (std::int32_t o = 1; o <= m.MeshOpeningCount && static_cast<std::size_t>(o) < m.MeshOpenings.size(); ++o)
                for (std::int32_t p = 1; p <= m.MeshOpeningPieceCount[static_cast<std::size_t>(o)] &&
                                         static_cast<std::size_t>(p) < m.MeshOpenings[static_cast<std::size_t>(o)].size();
                     ++p)
                    take(m.MeshOpenings[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)].X1,
                         m.MeshOpenings[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)].Y1);
            for (std::int32_t l = 1; l <= m.MeshLineCount && static_cast<std::size_t>(l) < m.MeshLineEnd.size(); ++l)
                take(m.MeshLineStart[static_cast<std::size_t>(l)].X, m.MeshLineStart[static_cast<std::size_t>(l)].Y),
                    take(m.MeshLineEnd[static_cast<std::size_t>(l)].X, m.MeshLineEnd[static_cast<std::size_t>(l)].Y);
            for (std::int32_t k = 1; k <= m.MeshPointCount && static_cast<std::size_t>(k) < m.MeshPoints.size(); ++k)
                take(m.MeshPoints[static_cast<std::size_t>(k)].X, m.MeshPoints[static_cast<std::size_t>(k)].Y);
            for (std::int32_t k = 1; k <= g.KeyPointCount; ++k)
                take(g.KeyPoints[static_cast<std::size_t>(k)].X, g.KeyPoints[static_cast<std::size_t>(k)].Y);
            // The cell size comes from SquareCells::CellFor, given four times the number of finite
            // points taken (the point sought included) and four times the tolerance.
            cells_ = SquareCells(box[0], box[1], box[2], box[3], SquareCells::CellFor(box[0], box[1], box[2], box[3], 4 * inputs, 4.0 * static_cast<double>(tol)));
            count_ = 0;
            tol_ = tol;
        }
        // Adds each key appended since the last call under its 1-based number as a box of zero
        // size, and remembers the last one for the check above.
        for (; count_ < g.KeyPointCount; ++count_) {
            last_ = g.KeyPoints[static_cast<std::size_t>(count_) + 1];
            cells_.Add(count_ + 1, last_.X, last_.Y, last_.X, last_.Y);
        }
    }

    // The tolerance the cells were built for, -1 before any build; count_ counts the keys indexed,
    // and last_ is the key at that number.
    float tol_ = -1.0f;
    std::int32_t count_ = 0;
    halvex::SinglePoint last_{};
    SquareCells cells_;
};

}  // namespace

std::int16_t FindOrAddKeyPoint(const halvex::SinglePoint& point) {
    BasGridBased& g = basGridBased();
    // Static, so the index lives across calls and across runs; sync keeps it in step with
    // g.KeyPoints.
    static KeyPointCells cells;
    const float tol = KeyTolerance();
    // A NaN or infinite tolerance takes a scan of every key, so the cells are never sized from it;
    // the scan likewise returns the lowest-numbered key within tolerance.
    if (!(tol < INFINITY) || tol != tol) {
        for (std::int32_t k = 1; k <= g.KeyPointCount; ++k) {
            const halvex::SinglePoint& key = g.KeyPoints[static_cast<std::size_t>(k)];
            if (CloserThan(key.X, point.X, tol) && CloserThan(key.Y, point.Y, tol)) return static_cast<std::int16_t>(k);
        }
    } else if (const std::int16_t found = cells.find(g, point, tol); found != 0) {
        return found;
    }
    // No key lies within tolerance, so the point becomes a new key at the next number, raising
    // grid text 6 past kMaxNetCount keys; slot 0 stays unused, hence the resize to count + 1.
    g.KeyPointCount = nextCount(g.KeyPointCount, quillon::TextNo(190511));
    g.KeyPoints.resize(static_cast<std::size_t>(g.KeyPointCount) + 1);
    g.KeyPoints[static_cast<std::size_t>(g.KeyPointCount)] = point;
    return g.KeyPointCount;
}

float FindGridIntervalX(float x) {
    const BasGridBased& g = basGridBased();
    return findInterval(g.GridLineX, g.GridIntervalsX, x);
}

float FindGridIntervalY(float y) {
    const BasGridBased& g = basGridBased();
    return findInterval(g.GridLineY, g.GridIntervalsY, y);
}

float NearestGridLineX(const halvex::SinglePoint& point) {
    const BasGridBased& g = basGridBased();
    return nearestLine(g.GridLineX, g.GridSpacingX, g.GridIntervalsX, point.X);
}

float NearestGridLineY(const halvex::SinglePoint& point) {
    const BasGridBased& g = basGridBased();
    return nearestLine(g.GridLineY, g.GridSpacingY, g.GridIntervalsY, point.Y);
}

// Gives the arc's sweep as low <= high from each end's angle about the centre: with Direction set
// it runs from the first end to the second, otherwise from the second to the first. A wrapping
// sweep moves one bound by 360: ends at 350 and 10 with Direction set give -10..10, and ends at 10
// and 350 without it give 350..370.
void ArcAngleRange(const OutlinePiece& piece, float& low, float& high) {
    const halvex::SinglePoint centre{piece.XC, piece.YC};
    const float a1 = LineAngleDeg(centre, halvex::SinglePoint{piece.X1, piece.Y1});
    const float a2 = LineAngleDeg(centre, halvex::SinglePoint{piece.X2, piece.Y2});
    if (piece.Direction) {
        low = a1;
        high = a2;
        if (low > high) low -= 360.0f;
    } else {
        low = a2;
        high = a1;
        if (low > high) high += 360.0f;
    }
}

// Extends the project lines g[1..n+1] over lo..hi, adding lines below and above at the first and
// last spacing and dropping project lines wholly outside the range. Returns a 1-based list with
// slot 0 unused, and raises grid text 9 for no interval or a g too short.
std::vector<float> ExtendGridLines(const std::vector<float>& g, std::int16_t n, float lo, float hi) {
    if (n < 1 || g.size() < static_cast<std::size_t>(n) + 2)
        RaiseGridText(9, quillon::TextNo(190510));
    const auto at = [&g](std::int32_t k) { return static_cast<double>(g[static_cast<std::size_t>(k)]); };
    const double d1 = at(2) - at(1);
    const double dn = at(n + 1) - at(n);
    std::vector<float> lines(1, 0.0f);
    std::int32_t first = 1;
    if (lo < g[1]) {
        // Lines to add below, rounded: with g[1] = 0, d1 = 100 and lo = -260 the count is 3 (-300,
        // -200, -100); lo = -40 gives 0, so a lo less than half a spacing below g[1] adds no line.
        const double below = -std::floor((static_cast<double>(lo) - at(1)) / d1 + 0.5);
        if (below > kMaxNetCount) RaiseGridText(6, quillon::TextNo(190513));
        const auto count = static_cast<std::int32_t>(below);
        for (std::int32_t k = 1; k <= count; ++k) appendLine(lines, at(1) - (count + 1 - k) * d1);
    } else if (lo > g[2]) {
        for (std::int32_t k = 2; k <= n + 1; ++k) {
            if (g[static_cast<std::size_t>(k)] >= lo) {
                first = g[static_cast<std::size_t>(k)] == lo ? k : k - 1;
                break;
            }
        }
    }
    std::int32_t last = n + 1;
    // last becomes the first line above hi, so that line closes the top interval.
    if (hi < g[static_cast<std::size_t>(n) + 1]) {
        for (std::int32_t k = 1; k <= n + 1; ++k) {
            if (g[static_cast<std::size_t>(k)] > hi) {
                last = k;
                break;
            }
        }
    }
    for (std::int32_t k = first; k <= last; ++k) appendLine(lines, at(k));
    if (hi > g[static_cast<std::size_t>(n) + 1]) {
        // Lines to add above, rounded but at least one: with g[n+1] = 500 and dn = 100, hi = 520
        // adds 600, and hi = 660 adds 600 and 700.
        double above = std::floor((static_cast<double>(hi) - at(n + 1)) / dn + 0.5);
        if (above < 1.0) above = 1.0;
        if (above > kMaxNetCount) RaiseGridText(6, quillon::TextNo(190513));
        const auto count = static_cast<std::int32_t>(above);
        for (std::int32_t k = 1; k <= count; ++k) appendLine(lines, at(n + 1) + k * dn);
    }
    // A slab of no width below the first project line: one more line, so
    // the grid always has an interval.
    if (lines.size() < 3) appendLine(lines, static_cast<double>(lines.back()) + dn);
    // Lines that fall together in single precision (a spacing far below the
    // coordinates' resolution) would stall the tracing.
    for (std::size_t k = 2; k < lines.size(); ++k)
        if (!(lines[k] > lines[k - 1]))
            RaiseGridText(5, quillon::TextNo(190514));
    return lines;
}

SlabExtent MeasureSlabExtent() {
    const BasGridBased& g = basGridBased();
    const BasDelaunay& m = basDelaunay();
    // At least one key is needed, or grid text 9 is raised; the box starts at key 1 and grows over
    // the rest.
    if (g.KeyPointCount < 1) RaiseGridText(9, quillon::TextNo(190516));
    SlabExtent e;
    e.XMin = e.XMax = g.KeyPoints[1].X;
    e.YMin = e.YMax = g.KeyPoints[1].Y;
    for (std::int32_t k = 2; k <= g.KeyPointCount; ++k)
        widen(e, g.KeyPoints[static_cast<std::size_t>(k)].X, g.KeyPoints[static_cast<std::size_t>(k)].Y);
    // An arc can bulge beyond its ends, so each arc of the outline and of the openings widens the
    // box through widenByArc.
    for (std::int32_t p = 1; p <= m.MeshOutlineCount; ++p) widenByArc(e, m.MeshOutline[static_cast<std::size_t>(p)]);
    for (std::int32_t o = 1; o <= m.MeshOpeningCount; ++o)
        for (std::int32_t p = 1; p <= m.MeshOpeningPieceCount[static_cast<std::size_t>(o)]; ++p)
            widenByArc(e, m.MeshOpenings[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)]);
    return e;
}

// Resets the net to empty 1-based tables, then collects keys in a fixed order: each outline
// piece's first end, each opening piece's first end, each line's start and end, then each point.
// This order sets the numbers, since a point within tolerance of an earlier key takes that key's
// number.
void CollectKeyPointsAndGrid() {
    BasDelaunay& m = basDelaunay();
    BasGridBased& g = basGridBased();
    m.MeshElementCount = 0;
    m.MeshElementList.assign(1, NetElement{});
    m.MeshNodeCount = 0;
    m.MeshNodeX.assign(1, 0.0f);
    m.MeshNodeY.assign(1, 0.0f);
    m.FixedNodeCount = 0;
    m.FixedNodes.assign(1, 0);
    m.ConstraintEdgeCount = 0;
    m.ConstraintEdges.assign(1, {0, 0});
    g.ConstraintKeys.assign(1, {0, 0});
    g.KeyPointCount = 0;
    g.KeyPoints.assign(1, halvex::SinglePoint{});

    for (std::int32_t p = 1; p <= m.MeshOutlineCount; ++p) {
        const OutlinePiece& piece = m.MeshOutline[static_cast<std::size_t>(p)];
        FindOrAddKeyPoint(halvex::SinglePoint{piece.X1, piece.Y1});
    }
    for (std::int32_t o = 1; o <= m.MeshOpeningCount; ++o) {
        for (std::int32_t p = 1; p <= m.MeshOpeningPieceCount[static_cast<std::size_t>(o)]; ++p) {
            const OutlinePiece& piece = m.MeshOpenings[static_cast<std::size_t>(o)][static_cast<std::size_t>(p)];
            FindOrAddKeyPoint(halvex::SinglePoint{piece.X1, piece.Y1});
        }
    }
    for (std::int32_t l = 1; l <= m.MeshLineCount; ++l) {
        FindOrAddKeyPoint(m.MeshLineStart[static_cast<std::size_t>(l)]);
        FindOrAddKeyPoint(m.MeshLineEnd[static_cast<std::size_t>(l)]);
    }
    for (std::int32_t s = 1; s <= m.MeshPointCount; ++s) {
        // Each point becomes a fixed node by its key number, even when it merges with a corner or
        // a line end; grid text 6 is raised past kMaxNetCount fixed nodes.
        const std::int16_t key = FindOrAddKeyPoint(m.MeshPoints[static_cast<std::size_t>(s)]);
        m.FixedNodeCount = nextCount(m.FixedNodeCount, quillon::TextNo(190252));
        m.FixedNodes.push_back(key);
    }
    // Keys up to InputKeyCount come from the input; any key added later is numbered after them.
    g.InputKeyCount = g.KeyPointCount;

    const SlabExtent extent = MeasureSlabExtent();
    g.GridLineX = ExtendGridLines(m.MeshGridX, m.MeshGridCountX, extent.XMin, extent.XMax);
    g.GridLineY = ExtendGridLines(m.MeshGridY, m.MeshGridCountY, extent.YMin, extent.YMax);
    // A list of size s holds its lines in slots 1 to s - 1, so it has s - 2 intervals.
    g.GridIntervalsX = static_cast<std::int16_t>(g.GridLineX.size() - 2);
    g.GridIntervalsY = static_cast<std::int16_t>(g.GridLineY.size() - 2);
    g.GridSpacingX = spacingsOf(g.GridLineX);
    g.GridSpacingY = spacingsOf(g.GridLineY);
    // Counts one more than the lines in each axis: 1999 intervals each way give 2001 * 2001 =
    // 4,004,001, which is above kMaxGridPoints and raises grid text 6 with that number.
    const long long points = (static_cast<long long>(g.GridIntervalsX) + 2) * (static_cast<long long>(g.GridIntervalsY) + 2);
    if (points > kMaxGridPoints)
        RaiseGridText(6, quillon::TextNo(190515), {rt::Variant(std::to_string(points))});
    g.GridNodeNumber.create(g.GridIntervalsX + 1, g.GridIntervalsY + 1);
    g.GridPointUsed.create(g.GridIntervalsX + 1, g.GridIntervalsY + 1);
}

}  // namespace orvelo
