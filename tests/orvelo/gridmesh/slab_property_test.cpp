// The border promise of the grid-based nets over random slabs of every shape
// (convex, star-shaped, orthogonal, outward and inward arcs, rounded corners,
// rings of arcs; openings from a tenth of a grid cell up, internal lines,
// single points), every grid type and grid steps of a third, a twelfth and a
// thirtieth of the slab's extent. Each generated net is judged against the
// slab itself: no generator fault or refusal; a whole net (no overlap, no
// hanging node, every internal line a chain of element sides); every single
// point a node; no element over an opening by more than the tolerance; no
// bare part over 0.1 %; no angle under 30 degrees away from the places where
// the input forces one (within a grid step of them, or farther where the
// wedge of a narrow angle stays narrower than the floor), except in a triangle
// no larger than the border band's floor (its circumradius at most the
// larger of a 128th of the grid step and ten tolerances: a detail of that
// size, such as the chords of a small round opening, stands there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "grid_net_checks.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "platform/runtime/errors.h"
#include "slab_property_checks.h"

namespace orvelo {
namespace {

using gridcheck::Shape;

// GRID_PROPERTY_SLABS sets the slabs per shape, type and step (five in the
// suite; a few dozen for a measuring run).
int slabsPerCase() {
    const char* given = std::getenv("GRID_PROPERTY_SLABS");
    return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 5;
}

TEST(GridNetProperties, RandomSlabsOfEveryShapeTypeAndStep) {
    std::mt19937 random(4907);
    for (int round = slabsPerCase(); round > 0; --round)
        for (const int cells : {3, 12, 30})
            for (int s = 0; s < static_cast<int>(Shape::Count); ++s)
                for (std::int16_t type = 0; type <= 4; ++type) {
                    const auto shape = static_cast<Shape>(s);
                    gridcheck::SlabBorder border;
                    const gridtest::GridSlab slab = gridcheck::randomShapedSlab(random, shape, cells, type, border);
                    const double step = slab.gridX[1] - slab.gridX[0];
                    gridtest::InstallGridSlab(slab);
                    SCOPED_TRACE(std::string(gridcheck::shapeName(shape)) + ", type " + std::to_string(type) + ", " + std::to_string(cells) + " cells across");
                    try {
                        GenerateGridBasedMesh();
                    } catch (const rt::RuntimeError& e) {
                        ADD_FAILURE() << "refused: " << e.description();
                        continue;
                    }
                    const BasDelaunay& m = basDelaunay();
                    const double tol = CoincidenceTolerance();
                    EXPECT_EQ(gridcheck::wholeNetFaults(m, border, tol), std::vector<std::string>{});
                    EXPECT_EQ(gridcheck::pointsNotNodes(m, slab.points, tol), 0) << "single points that are no node";
                    const gridcheck::SlabCover cover = gridcheck::slabCover(m, border, tol);
                    EXPECT_EQ(cover.coveredOpenings, 0) << "largest area of an element in an opening " << cover.largestOverlap;
                    EXPECT_LE(cover.bareFraction, 1e-3);
                    const gridcheck::Angles angles = gridcheck::netAngles(m, gridcheck::forcedPlaces(border, tol), step, std::max(step / 128.0, 10.0 * tol));
                    EXPECT_GE(angles.unforced, 30.0) << angles.unforcedUnder30 << " elements above the floor under 30 degrees away from forced places";
                    double quadrilateralCorner = 0.0;  // (near 180: a triangle with a node on a side, which the refinement splits into slivers)
                    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e)
                        quadrilateralCorner = std::max(quadrilateralCorner, gridcheck::largestQuadrilateralCorner(m, m.MeshElementList[static_cast<std::size_t>(e)]));
                    EXPECT_LE(quadrilateralCorner, 150.0);
                }
}

}  // namespace
}  // namespace orvelo
