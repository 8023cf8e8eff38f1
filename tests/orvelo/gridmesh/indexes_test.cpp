// The indexes of the grid-based generator answer as the scans they stand
// for: the key points' cells, and on random slabs of every shape the border
// index (and its answers per cell that no piece reaches), the traced
// regions' bands and cells and the elements' holder cells. (Whether a
// segment reaches through an arc is tested through the index only for the
// arcs near it, so it is not compared with the scan.)
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "orvelo/gridmesh/grid_regions.h"
#include "orvelo/gridmesh/key_points.h"
#include "orvelo/gridmesh/square_cells.h"
#include "orvelo/gridmesh/trace_piece.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/rounding.h"
#include "slab_property_checks.h"

namespace orvelo {
namespace {

// Traces the outline (one loop) and the openings into their regions, as the
// generator does.
void traceRegions() {
    BasDelaunay& m = basDelaunay();
    BasGridBased& g = basGridBased();
    const auto trace = [&g](const std::vector<OutlinePiece>& pieces, std::size_t count, std::int32_t opening) {
        g.RegionPointCount = 0;
        g.RegionPoints.assign(1, halvex::POINTAPI{});
        for (std::size_t p = 1; p <= count; ++p) TraceSlabPiece(pieces[p], kTraceBoundaryPiece);
        ++g.RegionPointCount;
        g.RegionPoints.push_back(RegionPoint(pieces[count].X2, pieces[count].Y2, UnitFactor()));
        MakeTracedRegion(opening);
    };
    g.OpeningRegions.assign(static_cast<std::size_t>(m.MeshOpeningCount) + 1, 0);
    trace(m.MeshOutline, static_cast<std::size_t>(m.MeshOutlineCount), 0);
    for (std::int32_t o = 1; o <= m.MeshOpeningCount; ++o)
        trace(m.MeshOpenings[static_cast<std::size_t>(o)], static_cast<std::size_t>(m.MeshOpeningPieceCount[static_cast<std::size_t>(o)]), o);
}

TEST(GridIndexes, AnswerAsTheScansTheyStandFor) {
    std::mt19937 random(4911);
    gridtest::ResetAll();
    const float keyTol = KeyTolerance();
    std::uniform_real_distribution<float> at(0.0f, 40.0f * keyTol);
    for (int k = 0; k < 600; ++k) {  // key points: the first within the tolerance, else a new one
        const halvex::SinglePoint p{at(random), at(random)};
        const BasGridBased& g = basGridBased();
        auto first = static_cast<std::int16_t>(g.KeyPointCount + 1);
        for (std::int16_t q = g.KeyPointCount; q >= 1; --q)
            if (CloserThan(g.KeyPoints[static_cast<std::size_t>(q)].X, p.X, keyTol) && CloserThan(g.KeyPoints[static_cast<std::size_t>(q)].Y, p.Y, keyTol)) first = q;
        ASSERT_EQ(FindOrAddKeyPoint(p), first) << k;
    }
    for (int s = 0; s < static_cast<int>(gridcheck::Shape::Count); ++s)
        for (const int cells : {3, 12, 30}) {
            gridcheck::SlabBorder border;
            const gridtest::GridSlab slab = gridcheck::randomShapedSlab(random, static_cast<gridcheck::Shape>(s), cells, static_cast<std::int16_t>((s + cells) % 5), border);
            SCOPED_TRACE(std::string(gridcheck::shapeName(static_cast<gridcheck::Shape>(s))) + ", " + std::to_string(cells) + " cells");
            gridtest::InstallGridSlab(slab);
            SetScaleFromSlabDescription();
            CollectKeyPointsAndGrid();
            BuildBorderIndex();
            traceRegions();
            const BasGridBased& g = basGridBased();
            const double step = g.GridSpacingX[1], scale = 100.0 * UnitFactor(), tol = CoincidenceTolerance();
            // Points anywhere, near the traced corners and near the pieces' points.
            std::vector<std::array<double, 4>> probes;  // a point and a segment's other end
            std::uniform_real_distribution<double> along(-0.5, 1.5), near(-3.0, 3.0), turn(0.0, 2.0 * gridcheck::kPi);
            const auto probe = [&](double x, double y) {
                const double a = turn(random), r = std::uniform_real_distribution<double>(0.0, step)(random);
                probes.push_back({x, y, x + r * std::cos(a), y + r * std::sin(a)});
            };
            for (int k = 0; k < 2000; ++k) probe(g.GridLineX[1] + along(random) * (g.GridLineX.back() - g.GridLineX[1]), g.GridLineY[1] + along(random) * (g.GridLineY.back() - g.GridLineY[1]));
            for (const auto& corners : g.TracedRegionCorners)
                for (const halvex::POINTAPI& c : corners) probe((c.X + near(random)) / scale, (c.Y + near(random)) / scale);
            for (const auto& p : gridcheck::SlabBorder::trace(border.outline)) probe(p[0] + near(random) * tol, p[1] + near(random) * tol);
            const auto answers = [&]() {
                std::vector<int> a;
                for (const auto& [x, y, ex, ey] : probes)
                    a.insert(a.end(), {InsideSlabRegions(rt::CLng(x * scale), rt::CLng(y * scale)) ? 1 : 0, InsideSlabRegionsAt(x * scale, y * scale) ? 1 : 0,
                                       InsideSlabPieces(x, y) ? 1 : 0, InsideSlabOrOnBorder(x, y) ? 1 : 0});
                return a;
            };
            const std::vector<int> indexed = answers();
            // Where no piece is near, no side crosses the border and both ends lie alike.
            for (const auto& [x, y, ex, ey] : probes) {
                if (NoBorderPieceNear(std::min(x, ex), std::min(y, ey), std::max(x, ex), std::max(y, ey))) {
                    EXPECT_TRUE(!CrossesSlabBorder(x, y, ex, ey) && InsideSlabPieces(x, y) == InsideSlabPieces(ex, ey)) << x << " " << y;
                }
            }
            ClearBorderIndex();
            basGridBased().TracedRegionIndexes.clear();
            basGridBased().TracedCells.reset();
            EXPECT_EQ(indexed, answers());
            DeleteGridRegions();
            // The elements' holder cells: the first element holding the point by more than `within`, besides one.
            gridtest::InstallGridSlab(slab);
            GenerateGridBasedMesh();
            const BasDelaunay& m = basDelaunay();
            const ElementCells holders(m);
            std::uniform_real_distribution<double> x(0.0, 20.0), held(0.0, 1e-3);
            for (int k = 0; k < 1000; ++k) {
                const double px = x(random), py = x(random), within = held(random);
                const auto besides = static_cast<std::int32_t>(k % (m.MeshElementCount + 1));
                std::int32_t first = 0;
                for (std::int32_t e = m.MeshElementCount; e >= 1; --e) {
                    const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
                    bool in = e != besides;
                    for (int c = 0; c < t.CornerCount && in; ++c) {
                        const auto a = gridcheck::cornerOf(m, t, c), b = gridcheck::cornerOf(m, t, c + 1);
                        in = gridcheck::cross(a, b, {px, py}) > within * std::hypot(b[0] - a[0], b[1] - a[1]);
                    }
                    if (in) first = e;
                }
                ASSERT_EQ(holders.Holder(px, py, within, besides), first) << k;
            }
        }
}

}  // namespace
}  // namespace orvelo
