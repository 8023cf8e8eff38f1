// The border promise of the grid-based nets over random slabs of every shape
// (convex, star-shaped, orthogonal, outward and inward arcs, rounded corners,
// rings of arcs; openings from a tenth of a grid cell up, internal lines,
// single points), every grid type and grid steps of a third, a twelfth and a
// thirtieth of the slab's extent. Each generated net is judged against the
// slab itself: no generator fault or refusal; a whole net (no overlap, no
// hanging node, every internal line a chain of element sides); every single
// point a node; no element over an opening by more than the tolerance; no
// bare part over 0.1 %; no angle under 30 degrees away from the places where
// the input forces one (within a grid step of them), except in a triangle
// no larger than the border band's floor (its circumradius at most the
// larger of a 128th of the grid step and ten tolerances: a detail of that
// size, such as the chords of a small round opening, stands there).
//
// With GRIDMESH_PROPERTY_REPORT set in the environment the test only prints
// its figures per grid step (smallest angles' medians, nets with an opening
// covered, bare nets, faults) and judges nothing; GRIDMESH_PROPERTY_SLABS
// sets the slabs per shape, type and step (1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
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

struct StepFigures {
    int nets = 0, faults = 0, refused = 0, broken = 0, pointsLost = 0, covering = 0, bare = 0, under30 = 0, floorSized = 0;
    std::vector<double> smallest, unforced;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(GridNetProperties, RandomSlabsOfEveryShapeTypeAndStep) {
    const bool report = std::getenv("GRIDMESH_PROPERTY_REPORT") != nullptr;
    const char* slabs = std::getenv("GRIDMESH_PROPERTY_SLABS");  // per shape, type and step; 1 unless set
    const int kSlabsPerCase = slabs != nullptr ? std::max(1, std::atoi(slabs)) : 1;
    std::map<int, StepFigures> figures;
    std::mt19937 random(4907);
    for (const int cells : {3, 12, 30})
        for (int s = 0; s < static_cast<int>(Shape::Count); ++s)
            for (std::int16_t type = 0; type <= 4; ++type)
                for (int k = 0; k < kSlabsPerCase; ++k) {
                    const auto shape = static_cast<Shape>(s);
                    gridcheck::SlabBorder border;
                    const gridtest::GridSlab slab = gridcheck::randomShapedSlab(random, shape, cells, type, border);
                    const double step = slab.gridX[1] - slab.gridX[0];
                    StepFigures& f = figures[cells];
                    ++f.nets;
                    gridtest::InstallGridSlab(slab);
                    SCOPED_TRACE(std::string(gridcheck::shapeName(shape)) + ", type " + std::to_string(type) + ", " + std::to_string(cells) +
                                 " cells across, slab " + std::to_string(k));
                    try {
                        GenerateGridBasedMesh();
                    } catch (const rt::RuntimeError& e) {
                        const bool fault = e.description().find("could not be completed") != std::string::npos;
                        ++(fault ? f.faults : f.refused);
                        if (!report) ADD_FAILURE() << (fault ? "generator fault: " : "refused: ") << e.description();
                        continue;
                    }
                    const BasDelaunay& m = basDelaunay();
                    const double tol = CoincidenceTolerance();
                    const std::vector<std::string> whole = gridcheck::wholeNetFaults(m, border, tol);
                    const std::int32_t lost = gridcheck::pointsNotNodes(m, slab.points, tol);
                    const gridcheck::SlabCover cover = gridcheck::slabCover(m, border, tol);
                    const double floor = std::max(step / 128.0, 10.0 * tol);
                    const gridcheck::Angles angles = gridcheck::netAngles(m, gridcheck::forcedPlaces(border, tol), step, floor);
                    f.broken += whole.empty() ? 0 : 1;
                    f.pointsLost += lost > 0 ? 1 : 0;
                    f.covering += cover.coveredOpenings > 0 ? 1 : 0;
                    f.bare += cover.bareFraction > 1e-3 ? 1 : 0;
                    f.under30 += angles.unforced < 30.0 ? 1 : 0;
                    f.floorSized += angles.floorSized > 0 ? 1 : 0;
                    f.smallest.push_back(angles.all);
                    f.unforced.push_back(angles.unforced);
                    if (report) continue;
                    EXPECT_EQ(whole, std::vector<std::string>{});
                    EXPECT_EQ(lost, 0) << "single points that are no node";
                    EXPECT_EQ(cover.coveredOpenings, 0) << "largest area of an element in an opening " << cover.largestOverlap;
                    EXPECT_LE(cover.bareFraction, 1e-3);
                    EXPECT_GE(angles.unforced, 30.0) << angles.unforcedUnder30 << " elements above the floor under 30 degrees away from forced places";
                }
    if (!report) return;
    for (const auto& [cells, f] : figures)
        std::printf("step 1/%d of the extent: %d nets; smallest angle median %.2f (all), %.2f (away from forced places), "
                    "%d nets under 30 there above the band's floor (%d with triangles under 30 at the floor's size); %d nets cover an opening, %d bare over 0.1 %%, %d not whole, %d lose a point; "
                    "%d generator faults, %d other refusals\n",
                    cells, f.nets, median(f.smallest), median(f.unforced), f.under30, f.floorSized, f.covering, f.bare, f.broken, f.pointsLost, f.faults, f.refused);
}

}  // namespace
}  // namespace orvelo
