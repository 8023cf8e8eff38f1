// The grid-based generator as a whole: node numbering, the flags of the net
// it leaves, stops, and properties on random slabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "grid_fixture.h"
#include "grid_net_checks.h"
#include "slab_property_checks.h"
#include "halvex/interface/enums.h"
#include "orvelo/delaunay/adaptive_refinement.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/border_band.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "outside/drovik/region_test.h"
#include "outside/drovik/wait_window.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {
namespace {

using gridtest::GridSlab;
using gridtest::Lines;
using gridtest::Polygon;
using Corners = std::vector<std::pair<float, float>>;

double polygonArea(const Corners& p) {
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        twice += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
    }
    return std::fabs(twice) / 2.0;
}

// The refusal of GenerateGridBasedMesh: its error number and text, 0 and
// "" when the slab was meshed.
std::pair<int, std::string> refusal() {
    try {
        GenerateGridBasedMesh();
    } catch (const rt::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    return {0, ""};
}

// Every side of every element carries OuterSide exactly when no other
// element holds it.
void expectBorderFlags(const BasDelaunay& m) {
    const auto border = gridcheck::borderSides(m);
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (int k = 1; k <= t.CornerCount; ++k) {
            const bool outer = (t.Flag[static_cast<std::size_t>(k)] & halvex::OuterSide) != 0;
            ASSERT_EQ(outer, border.count(gridcheck::sideNodes(t, k)) == 1) << "element " << e << " corner " << k;
        }
    }
}

TEST(GridBasedMesh, RectangleNumbersCornersThenCrossingsThenGridRows) {
    GridSlab slab;
    slab.outline = Polygon({{0.3f, 0.2f}, {5.7f, 0.2f}, {5.7f, 3.8f}, {0.3f, 3.8f}});
    slab.gridX = Lines(0, 6, 1);
    slab.gridY = Lines(0, 4, 1);
    gridtest::InstallGridSlab(slab);
    GenerateGridBasedMesh();
    const BasDelaunay& m = basDelaunay();
    ASSERT_EQ(m.MeshNodeCount, 35);
    // The corners in outline order, with their own coordinates.
    const Corners corners{{0.3f, 0.2f}, {5.7f, 0.2f}, {5.7f, 3.8f}, {0.3f, 3.8f}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(m.MeshNodeX[k + 1], corners[k].first);
        EXPECT_EQ(m.MeshNodeY[k + 1], corners[k].second);
    }
    // The crossings in outline order: bottom, right, top (right to left),
    // left (top down).
    EXPECT_EQ(m.MeshNodeX[5], 1.0f);
    EXPECT_EQ(m.MeshNodeY[5], 0.2f);
    EXPECT_EQ(m.MeshNodeX[10], 5.7f);
    EXPECT_EQ(m.MeshNodeY[10], 1.0f);
    EXPECT_EQ(m.MeshNodeX[13], 5.0f);
    EXPECT_EQ(m.MeshNodeY[13], 3.8f);
    EXPECT_EQ(m.MeshNodeX[18], 0.3f);
    EXPECT_EQ(m.MeshNodeY[18], 3.0f);
    EXPECT_EQ(basGridBased().KeyNodeCount, 20);
    // Then the grid nodes row by row from the lowest, on their grid points.
    for (std::int32_t n = 21; n <= 35; ++n) {
        EXPECT_EQ(m.MeshNodeX[static_cast<std::size_t>(n)], static_cast<float>((n - 21) % 5 + 1));
        EXPECT_EQ(m.MeshNodeY[static_cast<std::size_t>(n)], static_cast<float>((n - 21) / 5 + 1));
    }
    EXPECT_EQ(m.MeshElementCount, 48);
    EXPECT_EQ(gridcheck::numberFault(m), "");
    EXPECT_NEAR(gridcheck::totalArea(m), 5.4 * 3.6, 1e-4);
    EXPECT_EQ(gridcheck::conformityFault(m), "");
    expectBorderFlags(m);
    EXPECT_EQ(m.FixedNodeCount, 0);
    EXPECT_EQ(m.ConstraintEdgeCount, 0);
}

TEST(GridBasedMesh, SinglePointIsAFixedNodeAndTheFlagsAreCleared) {
    GridSlab slab;
    slab.outline = Polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}});
    slab.points = {{2.6f, 1.7f}};
    slab.gridX = Lines(0, 6, 1);
    slab.gridY = Lines(0, 4, 1);
    gridtest::InstallGridSlab(slab);
    declar().SmoothMeshFlag = true;
    declar().BoundaryFrontPointsFlag = true;
    GenerateGridBasedMesh();
    EXPECT_FALSE(declar().SmoothMeshFlag);
    EXPECT_FALSE(declar().BoundaryFrontPointsFlag);
    const BasDelaunay& m = basDelaunay();
    // Node 5 is the single point (after the four corners); every corner at
    // it is marked, no other. It stands off its grid point, so the band
    // around it is meshed anew: at least three triangles meet there.
    EXPECT_EQ(m.MeshNodeX[5], 2.6f);
    int marked = 0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
        for (int k = 1; k <= t.CornerCount; ++k) {
            const bool fixed = (t.Flag[static_cast<std::size_t>(k)] & halvex::BoundaryNode) != 0;
            EXPECT_EQ(fixed, t.Node[static_cast<std::size_t>(k)] == 5);
            marked += fixed ? 1 : 0;
        }
    }
    EXPECT_GE(marked, 3);
}

// A key node no element uses (a single point in an opening) is dropped and
// the later nodes move up one number; the fixed nodes and the line's sides
// move with them, so their flags stand on the second point and on the line.
TEST(GridBasedMesh, FlagsFollowTheNodesRenumberedAfterADroppedKey) {
    GridSlab slab;
    slab.outline = Polygon({{0, 0}, {6, 0}, {6, 4}, {0, 4}});
    slab.openings = {Polygon({{3.2f, 1.2f}, {4.8f, 1.2f}, {4.8f, 2.8f}, {3.2f, 2.8f}})};
    slab.points = {{4.0f, 2.0f}, {1.6f, 1.7f}};
    slab.lines = {{{0.6f, 3.3f}, {2.6f, 3.3f}}};
    slab.gridX = Lines(0, 6, 1);
    slab.gridY = Lines(0, 4, 1);
    gridtest::InstallGridSlab(slab);
    GenerateGridBasedMesh();
    const BasDelaunay& m = basDelaunay();
    const auto at = [&m](std::int16_t n) { return std::make_pair(m.MeshNodeX[static_cast<std::size_t>(n)], m.MeshNodeY[static_cast<std::size_t>(n)]); };
    EXPECT_EQ(at(11), std::make_pair(1.6f, 1.7f)) << "the second point follows the corners and the line's ends";
    std::set<std::pair<float, float>> fixed, sides;  // (the heights of a side's ends)
    for (const NetElement& t : std::vector<NetElement>(m.MeshElementList.begin() + 1, m.MeshElementList.begin() + m.MeshElementCount + 1))
        for (std::size_t k = 1; k <= static_cast<std::size_t>(t.CornerCount); ++k) {
            if ((t.Flag[k] & halvex::BoundaryNode) != 0) fixed.insert(at(t.Node[k]));
            if ((t.Flag[k] & halvex::BoundarySide) != 0) sides.insert({at(t.Node[k]).second, at(t.Node[k % static_cast<std::size_t>(t.CornerCount) + 1]).second});
        }
    EXPECT_EQ(fixed, (std::set<std::pair<float, float>>{{1.6f, 1.7f}}));
    EXPECT_EQ(sides, (std::set<std::pair<float, float>>{{3.3f, 3.3f}}));
}

// A stop at any check ends the generation with the run aborted, and frees
// the regions.
TEST(GridBasedMesh, StopAbortsTheRunAndLeavesNoRegion) {
    GridSlab slab;
    slab.outline = Polygon({{0.3f, 0.2f}, {5.7f, 0.2f}, {5.7f, 3.8f}, {0.3f, 3.8f}});
    slab.openings = {Polygon({{2.2f, 1.2f}, {3.8f, 1.2f}, {3.8f, 2.8f}})};
    slab.gridX = Lines(0, 6, 1);
    slab.gridY = Lines(0, 4, 1);
    const int regionsBefore = drovik::liveRegionCount();
    for (const int updates : {1, 3, 40, 120, 140, 150}) {
        gridtest::InstallGridSlab(slab);
        auto window = std::make_shared<drovik::ClsWaitWindow>();
        SetOperationWaitWindowSource([window]() { return window.get(); });
        drovik::ClsWaitWindow::stopAfterUpdates(updates);
        GenerateGridBasedMesh();
        drovik::ClsWaitWindow::stopAfterUpdates(0);
        SetOperationWaitWindowSource({});
        EXPECT_EQ(RunControl().RunState(), halvex::ExitWithoutSaving) << updates;
        EXPECT_EQ(drovik::liveRegionCount(), regionsBefore) << updates;
        if (updates <= 40) {
            // Stopped before or during the tracing: no net at all.
            EXPECT_EQ(basDelaunay().MeshNodeCount, 0) << updates;
            EXPECT_EQ(basDelaunay().MeshElementCount, 0) << updates;
        }
    }
}

TEST(GridBasedMesh, MoreThan32767NodesIsAnOverflowWithAMessage) {
    GridSlab slab;
    slab.outline = Polygon({{0, 0}, {200, 0}, {200, 200}, {0, 200}});
    slab.gridX = Lines(0, 200, 1);
    slab.gridY = Lines(0, 200, 1);
    gridtest::InstallGridSlab(slab);
    EXPECT_EQ(refusal(), std::make_pair(6, std::string("The grid-based net would have more than 32767 nodes.")));
    EXPECT_EQ(basDelaunay().MeshNodeCount, 32767);
}

// A border band that would take the net past 32,767 elements is meshed
// more coarsely: on the round slab of radius 20 whose outline has 2000
// pieces of 6 cm, at a grid step of 0.3, the pattern keeps about 24,500
// elements and the band meshed to 30 degrees would add about 13,900. At a
// step of 0.275 even the band at the step's floor does not fit beside the
// pattern, and the net is refused.
TEST(GridBasedMesh, ABandPastTheElementLimitIsMeshedCoarserOrRefused) {
    const auto install = [](float step) {
        Corners corners;
        for (int k = 0; k < 2000; ++k) {
            const double a = 2.0 * gridcheck::kPi * k / 2000.0;
            corners.emplace_back(static_cast<float>(21.0 + 20.0 * std::cos(a)), static_cast<float>(21.0 + 20.0 * std::sin(a)));
        }
        GridSlab slab;
        slab.outline = Polygon(corners);
        slab.gridX = slab.gridY = Lines(0, 42, step);
        gridtest::InstallGridSlab(slab);
        return slab;
    };
    const GridSlab slab = install(0.3f);
    ASSERT_NO_THROW(GenerateGridBasedMesh());
    const BasDelaunay& m = basDelaunay();
    const double tol = CoincidenceTolerance();
    const gridcheck::SlabBorder border{slab.outline, {}, {}};
    EXPECT_EQ(gridcheck::wholeNetFaults(m, border, tol, false), std::vector<std::string>{});
    EXPECT_LE(gridcheck::slabCover(m, border, tol).bareFraction, 1e-3);

    install(0.275f);
    EXPECT_EQ(refusal(), std::make_pair(6, std::string("The grid-based net would have more than 32767 elements.")));
}

TEST(GridBasedMesh, NoElementInsideTheOutlineIsRefused) {
    GridSlab slab;
    // An outline that runs out and back encloses nothing.
    slab.outline = Polygon({{0.5f, 0.5f}, {3.5f, 0.5f}});
    slab.gridX = Lines(0, 4, 1);
    slab.gridY = Lines(0, 4, 1);
    gridtest::InstallGridSlab(slab);
    const auto [number, text] = refusal();
    EXPECT_EQ(number, 5);
    EXPECT_NE(text.find("No element"), std::string::npos) << text;
}

// In German the generator's refusals are the table's texts: input it
// cannot use, an empty net, the limits of the net's nodes and elements.
TEST(GridBasedMesh, RefusalsAreTextsOfTheTables) {
    const std::vector<std::tuple<std::function<void(GridSlab&)>, std::int32_t, int>> cases{
        {[](GridSlab& s) { s.outline.clear(); }, 190502, 5},
        {[](GridSlab& s) { s.gridY = {0.0f}; }, 190500, 5},
        {[](GridSlab& s) { s.outline = Polygon({{0.5f, 0.5f}, {3.5f, 0.5f}}); }, 190507, 5},
        {[](GridSlab& s) { s.gridX = s.gridY = Lines(0, 4, 1.0f / 64.0f); }, 190509, 6},
        {[](GridSlab& s) { s.gridX = s.gridY = Lines(0, 4, 1.0f / 32.0f); }, 190508, 6}};
    for (const auto& [change, textNumber, errorNumber] : cases) {
        GridSlab slab;
        slab.outline = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        slab.gridX = slab.gridY = Lines(0, 4, 1);
        change(slab);
        gridtest::InstallGridSlab(slab);
        useLanguageTexts(std::make_unique<quillon::ClsLanguageText>(std::string(OH_PROGDIR) + "/language", "German"));
        const std::string full = LanguageTexts().GetText(rt::Variant(textNumber), {"|1", "X"});
        const auto [number, text] = refusal();
        EXPECT_EQ(number, errorNumber) << textNumber;
        EXPECT_EQ(text.substr(0, full.find('X')), full.substr(0, full.find('X'))) << textNumber;
    }
    gridtest::ResetAll();
}

TEST(GridBasedMesh, ArcOutlinesFollowTheirCrossings) {
    // A disk of radius 4 from two half circles, and a three-quarter disk
    // whose arc reaches beyond the box of its ends.
    const double pi = 3.14159265358979;
    for (const bool whole : {true, false}) {
        GridSlab slab;
        if (whole)
            slab.outline = {arcPiece(14, 10, 6, 10, 10, 10, true), arcPiece(6, 10, 14, 10, 10, 10, true)};
        else
            slab.outline = {arcPiece(14, 10, 10, 6, 10, 10, true), straightPiece(10, 6, 10, 10),
                            straightPiece(10, 10, 14, 10)};
        slab.gridX = Lines(8, 12, 0.5f);
        slab.gridY = Lines(8, 12, 0.5f);
        gridtest::InstallGridSlab(slab);
        GenerateGridBasedMesh();
        const BasDelaunay& m = basDelaunay();
        ASSERT_EQ(gridcheck::numberFault(m), "");
        EXPECT_TRUE(gridcheck::unusedNodes(m).empty());
        EXPECT_TRUE(gridcheck::overlappingPairs(m).empty());
        EXPECT_EQ(gridcheck::conformityFault(m), "");
        const double area = (whole ? 1.0 : 0.75) * pi * 16.0;
        EXPECT_LT(gridcheck::totalArea(m), area);
        EXPECT_GT(gridcheck::totalArea(m), 0.95 * area);
        // The grid was extended to cover the whole arc.
        EXPECT_LE(basGridBased().GridLineX[1], 6.0f);
        EXPECT_GE(basGridBased().GridLineY[static_cast<std::size_t>(basGridBased().GridIntervalsY) + 1], 14.0f);
    }
}

// A star-shaped polygon about (10, 10): 4 to 12 corners at jittered angles
// (every gap below a half turn) and radii from 2 to 6.
Corners randomStar(std::mt19937& random) {
    const int n = std::uniform_int_distribution<int>(4, 12)(random);
    std::uniform_real_distribution<float> jitter(0.1f, 0.9f);
    std::uniform_real_distribution<float> radius(2.0f, 6.0f);
    Corners corners;
    for (int i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) + jitter(random)) * 6.2831853f / static_cast<float>(n);
        const float r = radius(random);
        corners.emplace_back(10.0f + r * std::cos(angle), 10.0f + r * std::sin(angle));
    }
    return corners;
}

// Meshes the slab on a grid of the step from 0 to 20, type run % 5.
const BasDelaunay& generateRun(GridSlab& slab, float step, int run) {
    slab.gridX = Lines(0, 20, step);
    slab.gridY = Lines(0, 20, step);
    slab.meshType = static_cast<std::int16_t>(run % 5);
    gridtest::InstallGridSlab(slab);
    GenerateGridBasedMesh();
    return basDelaunay();
}

TEST(GridBasedMeshProperties, RandomSlabsGiveNetsWithoutOverlapOrLooseNodes) {
    const int regionsBefore = drovik::liveRegionCount();
    std::mt19937 random(20240611);
    for (int run = 0; run < 250; ++run) {
        GridSlab slab;
        const Corners outline = randomStar(random);
        slab.outline = Polygon(outline);
        double area = polygonArea(outline);
        if (run % 2 == 1) {
            const float h = std::uniform_real_distribution<float>(0.4f, 1.3f)(random);
            const Corners opening{{10 - h, 10 - h}, {10 + h, 10 - h}, {10 + h, 10 + h}, {10 - h, 10 + h}};
            slab.openings = {Polygon(opening)};
            area -= polygonArea(opening);
        }
        if (run % 3 == 0) slab.points = {{outline[0].first * 0.8f + 2.0f, outline[0].second * 0.8f + 2.0f}};
        const BasDelaunay& m = generateRun(slab, 1.0f, run);
        SCOPED_TRACE("run " + std::to_string(run) + " type " + std::to_string(slab.meshType));
        ASSERT_EQ(gridcheck::numberFault(m), "");
        ASSERT_TRUE(gridcheck::unusedNodes(m).empty());
        ASSERT_TRUE(gridcheck::overlappingPairs(m).empty());
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e)
            ASSERT_GT(gridcheck::signedArea(m, m.MeshElementList[static_cast<std::size_t>(e)]), 0.0) << "element " << e << " runs clockwise";
        if (slab.meshType >= 1 && slab.meshType <= 3) {
            ASSERT_EQ(gridcheck::conformityFault(m), "");
        }
        // The net never reaches beyond the slab; where the grid cannot
        // follow a corner of the outline a sliver stays uncovered. (The
        // bridging triangles of type 4 span two cells and may cut across a
        // bend of the outline.)
        const double covered = gridcheck::totalArea(m);
        if (slab.meshType != 4) {
            EXPECT_LE(covered, area * (1.0 + 1e-5));
            EXPECT_GE(covered, area * 0.9);
        } else {
            EXPECT_GE(covered, area * 0.7);
        }
        expectBorderFlags(m);
        EXPECT_EQ(drovik::liveRegionCount(), regionsBefore);
    }
}

TEST(GridBasedMeshProperties, RectilinearSlabsAreCoveredExactly) {
    // Columns of random widths and heights over a common base, corners off
    // the grid lines; neighbouring heights differ by a spacing or more.
    std::mt19937 random(99);
    for (int run = 0; run < 200; ++run) {
        std::uniform_real_distribution<float> width(1.5f, 4.0f);
        std::uniform_real_distribution<float> offset(0.05f, 0.95f);
        const int columns = std::uniform_int_distribution<int>(1, 6)(random);
        float x = 2.0f + offset(random);
        const float base = 2.0f + offset(random);
        std::vector<float> xs{x};
        std::vector<float> heights;
        for (int i = 0; i < columns; ++i) {
            x += width(random);
            xs.push_back(x);
            float h = 0.0f;
            do {
                h = base + 1.5f + static_cast<float>(std::uniform_int_distribution<int>(0, 4)(random)) + offset(random);
            } while (!heights.empty() && std::fabs(h - heights.back()) < 1.0f);
            heights.push_back(h);
        }
        Corners outline{{xs[0], base}, {xs.back(), base}};
        for (int i = columns - 1; i >= 0; --i) {
            outline.emplace_back(xs[static_cast<std::size_t>(i) + 1], heights[static_cast<std::size_t>(i)]);
            outline.emplace_back(xs[static_cast<std::size_t>(i)], heights[static_cast<std::size_t>(i)]);
        }
        GridSlab slab;
        slab.outline = Polygon(outline);
        slab.gridX = Lines(0, 30, 1);
        slab.gridY = Lines(0, 12, 1);
        slab.meshType = static_cast<std::int16_t>(run % 4);
        gridtest::InstallGridSlab(slab);
        GenerateGridBasedMesh();
        const BasDelaunay& m = basDelaunay();
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_EQ(gridcheck::numberFault(m), "");
        ASSERT_TRUE(gridcheck::unusedNodes(m).empty());
        ASSERT_TRUE(gridcheck::overlappingPairs(m).empty());
        EXPECT_NEAR(gridcheck::totalArea(m), polygonArea(outline), 1e-5 * polygonArea(outline));
        if (slab.meshType != 0) {
            EXPECT_EQ(gridcheck::conformityFault(m), "");
        }
    }
}

TEST(GridBasedMeshProperties, SlabPartsApartAreEachCoveredWhateverTheirOrder) {
    // Three parts of slab, their loops one after the other in the outline in
    // every order: the steps between the loops bound no slab.
    std::vector<Corners> parts{{{0.1f, 0.1f}, {3.1f, 0.1f}, {3.1f, 3.1f}, {0.1f, 3.1f}},
                               {{5.1f, 0.1f}, {7.1f, 0.1f}, {7.1f, 4.1f}, {5.1f, 4.1f}},
                               {{0.1f, 6.1f}, {2.1f, 6.1f}, {2.1f, 8.1f}, {0.1f, 8.1f}}};
    std::sort(parts.begin(), parts.end());
    do {
        for (std::int16_t type = 0; type <= 3; ++type) {
            GridSlab slab;
            for (const Corners& part : parts) {
                const auto loop = Polygon(part);
                slab.outline.insert(slab.outline.end(), loop.begin(), loop.end());
            }
            slab.gridX = Lines(-1, 9, 0.37f);
            slab.gridY = Lines(-1, 9, 0.37f);
            slab.meshType = type;
            gridtest::InstallGridSlab(slab);
            GenerateGridBasedMesh();
            EXPECT_NEAR(gridcheck::totalArea(basDelaunay()), 21.0, 1e-4) << "type " << type;
        }
    } while (std::next_permutation(parts.begin(), parts.end()));
}

// A net of quadrilaterals refined to a finer field: every quadrilateral
// whose side is divided takes the midpoint, so no node hangs, and every
// element runs counter-clockwise.
TEST(GridBasedMeshRefinement, QuadrilateralNetsStayConforming) {
    GridSlab slab;
    // (The cut corner gives the triangles the refinement divides.)
    slab.outline = Polygon({{0.3f, 0.2f}, {9.6f, 0.2f}, {9.6f, 7.7f}, {2.6f, 7.7f}, {0.3f, 5.1f}});
    slab.openings = {Polygon({{3.4f, 3.3f}, {5.6f, 3.3f}, {5.6f, 5.4f}, {3.4f, 5.4f}})};
    slab.gridX = Lines(0, 10, 1);
    slab.gridY = Lines(0, 8, 1);
    slab.meshType = 0;
    gridtest::InstallGridSlab(slab);
    slabsetup::SetOldNet(10.0f, 8.0f, 10, 8, [](float x, float) { return x < 3.0f ? 0.35f : 1.5f; });
    declar().MinElementSize = 0.1f;
    GenerateGridBasedMesh();
    RefineMeshAdaptively();
    const BasDelaunay& m = basDelaunay();
    int quadrilaterals = 0;
    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
        quadrilaterals += m.MeshElementList[static_cast<std::size_t>(e)].CornerCount == 4;
        EXPECT_GT(gridcheck::signedArea(m, m.MeshElementList[static_cast<std::size_t>(e)]), 0.0) << "element " << e;
    }
    EXPECT_GT(quadrilaterals, 10);  // away from the fine strip the quadrilaterals stay
    EXPECT_EQ(gridcheck::conformityFault(m, 1e-6, true), "");
    EXPECT_GT(m.MeshNodeCount, 150);
    EXPECT_NEAR(gridcheck::totalArea(m), 9.3 * 7.5 - 2.3 * 2.6 / 2.0 - 2.2 * 2.1, 1e-3);
}

// Rotated rectangles (every input angle 90 degrees) with a small square
// opening, a line and a single point inside, every type, coarse to fine:
// no element under 30 degrees but at the floor beside a detail (before the
// band, most had one under 5), no part of the opening covered, nothing
// bare, the line and the point kept.
TEST(GridBasedMeshProperties, TheBorderBandMeetsTheQualityAndKeepsTheSlab) {
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int thinNets = 0;
    for (int run = 0; run < 60; ++run) {
        const float turn = unit(random) * 1.5f, w = 6.0f + 6.0f * unit(random), h = 4.0f + 5.0f * unit(random);
        const auto at = [&](float u, float v) {
            return std::pair<float, float>(10.0f + u * std::cos(turn) - v * std::sin(turn), 10.0f + u * std::sin(turn) + v * std::cos(turn));
        };
        const float step = std::max(w, h) / static_cast<float>(std::array<int, 3>{3, 12, 30}[static_cast<std::size_t>(run % 3)]);
        const float o = std::max(0.3f * step, 0.2f) * (0.5f + unit(random)), ou = -w / 4.0f, ov = -h / 4.0f;
        GridSlab slab;
        slab.outline = Polygon({at(-w / 2, -h / 2), at(w / 2, -h / 2), at(w / 2, h / 2), at(-w / 2, h / 2)});
        slab.openings = {Polygon({at(ou, ov), at(ou + o, ov), at(ou + o, ov + o), at(ou, ov + o)})};
        const auto [l0x, l0y] = at(0.05f * w, -0.3f * h);
        const auto [l1x, l1y] = at(0.3f * w, 0.3f * h);
        slab.lines = {{{l0x, l0y}, {l1x, l1y}}};
        const auto [px, py] = at(-0.25f * w, 0.25f * h);
        slab.points = {{px, py}};
        const BasDelaunay& m = generateRun(slab, step, run);
        SCOPED_TRACE("run " + std::to_string(run) + " type " + std::to_string(slab.meshType));
        ASSERT_EQ(gridcheck::numberFault(m), "");
        EXPECT_NEAR(gridcheck::totalArea(m), w * h - o * o, (w * h - o * o) * 1e-3);
        EXPECT_EQ(gridcheck::pointsNotNodes(m, slab.points, 0.0), 0);
        // Every input angle is 90 degrees (type 4's kept bridging triangles
        // leave the band a few of 24 degrees and more beside them).
        const gridcheck::Angles angles = gridcheck::netAngles(m, gridcheck::judge({slab.outline, slab.openings, slab.lines}, slab.points, step, step));
        EXPECT_GE(angles.unforced, slab.meshType == 4 ? 20.0 : 30.0) << angles.unforcedUnder30 << " elements under 30 degrees";
        bool thin = false;
        for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
            const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
            const double smallest = gridcheck::smallestAngle(m, t);
            thin = thin || smallest < 20.0;
            const auto inside = [&](double x, double y, double margin) {  // by more than the margin
                for (int k = 1; k <= t.CornerCount; ++k) {
                    const auto a = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k)]);
                    const auto b = static_cast<std::size_t>(t.Node[static_cast<std::size_t>(k % t.CornerCount + 1)]);
                    const double dx = m.MeshNodeX[b] - m.MeshNodeX[a], dy = m.MeshNodeY[b] - m.MeshNodeY[a];
                    if (!(dx * (y - m.MeshNodeY[a]) - dy * (x - m.MeshNodeX[a]) > margin * std::hypot(dx, dy))) return false;
                }
                return true;
            };
            for (int q = 1; q < 20; ++q) {
                const auto [ox, oy] = at(ou + o * static_cast<float>(q % 4 + 1) / 5.0f, ov + o * static_cast<float>(q / 4 + 1) / 6.0f);
                EXPECT_FALSE(inside(ox, oy, 1e-3)) << "element " << e << " covers the opening";
                const float s = static_cast<float>(q) / 20.0f;
                EXPECT_FALSE(inside(l0x + s * (l1x - l0x), l0y + s * (l1y - l0y), 1e-2)) << "element " << e << " crosses the line";
            }
        }
        thinNets += thin ? 1 : 0;
    }
    EXPECT_LE(thinNets, 6);
}

// A line meeting the outline at a degree runs within the tolerance of it
// for many tolerances: where a grid this coarse cannot divide the wedge,
// the refusal names the line, as the triangulated net's does, not a border
// detail too small for the grid.
TEST(GridBasedMesh, ALineAlongTheOutlineThatCannotBeDividedIsNamed) {
    GridSlab slab;
    slab.outline = Polygon({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 6.0f}, {0.0f, 6.0f}});
    slab.lines = {{{3.0f, 5.9f}, {9.0f, 6.0f}}};
    slab.gridX = Lines(-0.25f, 10.25f, 2.5f);
    slab.gridY = Lines(-0.25f, 6.25f, 2.5f);
    gridtest::InstallGridSlab(slab);
    const std::string along = refusal().second;
    EXPECT_NE(along.find("Line 1 runs within the coincidence tolerance of the slab outline"), std::string::npos) << along;

    // A line ending on the bottom of a notch at 5.5 degrees, within the
    // tolerance of it for its last 5 cm, at a step of 4.8: where the band's
    // node on the outline there cannot be joined to the line's side without
    // a sliver, the line is named; a net made is whole, the line a chain of
    // its sides.
    slab.outline = Polygon({{2.61704612f, 2.04187489f}, {17.1269646f, 2.04187489f}, {17.1269646f, 11.6295519f}, {14.5284996f, 11.6295519f},
                            {14.5284996f, 12.3976126f}, {10.9655075f, 12.3976126f}, {10.9655075f, 8.59823227f}, {6.82758999f, 8.59823227f},
                            {6.82758999f, 12.8721819f}, {2.61704612f, 12.8721819f}});
    slab.openings = {gridcheck::arcCircle(11.1092691f, 5.78870773f, 0.9668503f, 4)};
    slab.lines = {{{16.6993999f, 7.81241035f}, {8.56552887f, 8.59823227f}}, {{16.6191349f, 4.41448545f}, {3.46995664f, 2.56775713f}}};
    slab.gridX = {-1.23750114f, 3.59913826f, 8.43577766f, 13.2724171f, 18.1090565f};
    slab.gridY = {-1.06420875f, 3.77243066f, 8.60906982f, 13.4457092f};
    slab.meshType = 2;
    gridtest::InstallGridSlab(slab);
    const std::string meeting = refusal().second;
    if (!meeting.empty()) {
        EXPECT_NE(meeting.find("An internal line could not be followed"), std::string::npos) << meeting;
    } else {
        EXPECT_EQ(gridcheck::wholeNetFaults(basDelaunay(), {slab.outline, slab.openings, slab.lines}, CoincidenceTolerance()), std::vector<std::string>{});
    }
}

// A sliver of a row of cells along the border (the outline 9 mm below a
// grid line, type 4): each time the band was meshed again its refinement
// divided the kept diagonals at its end, so the band crept along the border
// a few cells per round, ran out of rounds and left the last divided side
// as a hanging node, splitting a pattern triangle into one of 18 degrees.
TEST(GridBasedMeshProperties, ABandCreepingAlongTheBorderReachesItsEnd) {
    GridSlab slab;
    slab.outline = Polygon({{2.85054207f, 2.85411501f}, {9.27225494f, 2.85411501f}, {9.27225494f, 8.68535805f}, {5.6175046f, 8.68535805f},
                            {5.6175046f, 9.69001389f}, {2.85054207f, 9.69001389f}});
    slab.lines = {{{5.85045767f, 3.72136116f}, {2.85054207f, 4.95821238f}}};
    slab.points = {{9.14735794f, 4.51110411f}};
    const float step = 0.0683588982f;
    slab.gridX = Lines(2.79447174f, 2.79447174f + 95.0f * step, step);
    slab.gridY = Lines(2.80886197f, 2.80886197f + 101.0f * step, step);
    slab.meshType = 4;
    gridtest::InstallGridSlab(slab);
    GenerateGridBasedMesh();
    const gridcheck::Angles angles = gridcheck::netAngles(basDelaunay(), gridcheck::judge({slab.outline, {}, slab.lines}, slab.points, step, step));
    EXPECT_GE(angles.unforced, 30.0) << angles.unforcedUnder30 << " elements under 30 degrees";
}

// Thin places. Slits of about a degree: in the star slab a node on one wall,
// where the slit is narrower than the tolerance, hung on the other's side
// and the net joined the walls; in the convex one (0.8 degrees) a grid node
// on both walls closed the slit, and band triangles crossed it. Band node
// moves: by a rounded notch (type 1) a node moved off a kept cell's side
// left 29.93 degrees; on random bays (type 2) a move left a neighbour 29.81.
TEST(GridBasedMeshProperties, ThinPlacesAreMeshedWithoutThinTriangles) {
    GridSlab star, convex;
    star.outline = Polygon({{52.8643723f, 51.8620186f}, {51.5707321f, 52.679451f}, {51.9054489f, 52.056015f}, {51.0269814f, 53.619297f}, {51.792141f, 53.0295601f},
                            {49.4062958f, 55.7421646f}, {47.9673691f, 54.6422043f}, {46.9171295f, 53.1908417f}, {46.7489471f, 49.5418243f}, {47.3487396f, 48.5099182f},
                            {48.4767189f, 45.6224899f}, {49.1713371f, 44.2208519f}, {49.1565895f, 43.8849449f}, {50.3665504f, 46.6277084f}, {51.6200485f, 48.0832596f},
                            {52.3210068f, 48.5559692f}});
    star.points = {{47.5319748f, 50.8750534f}};
    star.lines = {{{50.2556992f, 52.9732132f}, {48.8150444f, 48.0875092f}}};
    star.gridX = Lines(46.4173927f, 46.4173927f + 7.0f * 0.988101661f, 0.988101661f);
    star.gridY = Lines(43.1583633f, 43.1583633f + 13.0f * 0.988101661f, 0.988101661f);
    convex.outline = Polygon({{16.9559364f, 13.6159115f}, {12.8207235f, 17.0024567f}, {7.9662981f, 17.2410355f}, {2.67063189f, 12.8861628f}, {2.32886887f, 8.0583477f},
                              {4.31718349f, 6.22557354f}, {6.36206341f, 8.52611637f}, {4.3497529f, 6.1970315f}, {8.11995125f, 2.72212362f}, {14.6307774f, 3.91413879f},
                              {16.5428276f, 5.75325298f}});
    convex.gridX = Lines(0.285408467f, 0.285408467f + 44.0f * 0.474749506f, 0.474749506f);
    convex.gridY = Lines(0.192353144f, 0.192353144f + 44.0f * 0.474749506f, 0.474749506f);
    const auto arc = [](float x1, float y1, float x2, float y2, float xc, float yc) { return arcPiece(x1, y1, x2, y2, xc, yc, true); };
    GridSlab notch;
    for (const OutlinePiece& a : {arc(2.02138281f, 3.12414813f, 2.81577182f, 2.32975912f, 2.81577182f, 3.12414813f),
                                  arc(13.0678768f, 2.32975912f, 14.0503397f, 3.31222224f, 13.0678768f, 3.31222224f),
                                  arc(14.0503397f, 4.15860176f, 12.7980089f, 5.41093254f, 12.7980089f, 4.15860176f),
                                  arcPiece(11.5110493f, 5.41093254f, 9.88938236f, 7.03259945f, 11.5110493f, 7.03259945f, false),
                                  arc(9.88938236f, 9.23087883f, 8.49963093f, 10.6206303f, 8.49963093f, 9.23087883f),
                                  arc(6.71553183f, 10.6206303f, 5.49591255f, 9.40101051f, 6.71553183f, 9.40101051f),
                                  arcPiece(5.49591255f, 8.58535385f, 4.52450943f, 7.61395025f, 4.52450943f, 8.58535385f, false),
                                  arc(2.78923249f, 7.61395025f, 2.02138281f, 6.84610081f, 2.78923249f, 6.84610081f)}) {
        if (!notch.outline.empty()) notch.outline.push_back(straightPiece(notch.outline.back().X2, notch.outline.back().Y2, a.X1, a.Y1));
        notch.outline.push_back(a);
    }
    notch.outline.push_back(straightPiece(notch.outline.back().X2, notch.outline.back().Y2, notch.outline[0].X1, notch.outline[0].Y1));
    notch.lines = {{{6.17318821f, 6.93283367f}, {2.02138281f, 4.25745821f}}, {{9.1506815f, 3.06985855f}, {10.9331512f, 4.78032303f}}};
    notch.points = {{4.31864309f, 6.92375946f}, {2.86274576f, 6.19352818f}};
    std::mt19937 unused;  // (square cells, each line a step from the one before)
    notch.gridX = gridcheck::kindLines({unused}, gridcheck::GridKind::Square, 1.32771254f, 15.0f, 1.00241303f, 1.0f, {});
    notch.gridY = gridcheck::kindLines({unused}, gridcheck::GridKind::Square, 1.54358602f, 12.0f, 1.00241303f, 1.0f, {});
    GridSlab bays;
    bays.outline = Polygon({{2.66022229f, 2.12205195f}, {6.57085752f, 2.12205195f}, {6.57085752f, 13.8644476f}, {2.66022229f, 13.8644476f}});
    bays.openings = {{arc(4.30202866f, 3.75975347f, 4.24017906f, 3.75975347f, 4.27110386f, 3.75975347f), arc(4.24017906f, 3.75975347f, 4.30202866f, 3.75975347f, 4.27110386f, 3.75975347f)},
                     Polygon({{4.58262062f, 4.67503357f}, {4.89186001f, 4.80490446f}, {4.77743101f, 5.05904579f}})};
    bays.lines = {{{2.8394773f, 5.42005539f}, {4.46627998f, 9.5394783f}}, {{6.4696126f, 9.5065794f}, {6.08382893f, 3.49738693f}}};
    bays.gridX = {2.62057781f, 2.97489047f, 3.21805334f, 3.77936888f, 3.99487257f, 4.50459909f, 4.66615725f, 4.89909124f, 5.30647898f, 5.67649508f, 6.13288879f, 6.75274372f, 7.14634085f};
    bays.gridY = {1.89870882f, 2.33132243f, 2.94850683f, 3.37992382f, 3.72332883f, 4.13525295f, 4.4411664f, 5.06295013f, 5.25584412f, 5.46166611f, 6.05135298f, 6.25052595f,
                  6.69178963f, 7.20371962f, 7.63049746f, 8.04130077f, 8.3943758f, 8.76622009f, 8.94916248f, 9.33637905f, 9.63315582f, 9.93386555f, 10.288434f, 10.7043953f,
                  11.0576086f, 11.3520031f, 11.7211094f, 12.033288f, 12.2837276f, 12.6832008f, 13.099268f, 13.639328f, 13.8735952f, 14.3464985f};
    for (const auto& [slab, first, last] : std::vector<std::tuple<GridSlab*, int, int>>{{&star, 0, 4}, {&convex, 0, 4}, {&notch, 1, 1}, {&bays, 2, 2}}) {
        const gridcheck::SlabBorder border{slab->outline, slab->openings, slab->lines};
        std::vector<double> steps;  // (the largest and smallest bay judge the net, as in the property test)
        for (const auto* lines : {&slab->gridX, &slab->gridY}) for (std::size_t k = 1; k < lines->size(); ++k) steps.push_back((*lines)[k] - (*lines)[k - 1]);
        for (slab->meshType = static_cast<std::int16_t>(first); slab->meshType <= last; ++slab->meshType) {
            gridtest::InstallGridSlab(*slab);
            ASSERT_EQ(refusal(), std::make_pair(0, std::string())) << "type " << slab->meshType;
            EXPECT_EQ(gridcheck::wholeNetFaults(basDelaunay(), border, CoincidenceTolerance()), std::vector<std::string>{});
            EXPECT_LE(gridcheck::slabCover(basDelaunay(), border, CoincidenceTolerance()).bareFraction, 1e-3);
            const auto judged = gridcheck::judge(border, slab->points, *std::max_element(steps.begin(), steps.end()), *std::min_element(steps.begin(), steps.end()),
                                                 slab->gridX, slab->gridY);
            EXPECT_GE(gridcheck::netAngles(basDelaunay(), judged).unforced, 30.0) << "type " << slab->meshType;
        }
    }
}

// The grid-based generation and its refinement take their scale values
// from the slab: the same slab and field give the same net whatever unit
// factor an earlier run left.
TEST(GridBasedMeshRefinement, TheNetDoesNotDependOnEarlierRuns) {
    std::vector<std::pair<std::vector<float>, std::vector<NetElement>>> nets;
    for (const float left : {1.0f, 0.0f, 7.25f, 0.013f}) {
        GridSlab slab;
        slab.outline = Polygon({{0.3f, 0.2f}, {19.6f, 0.2f}, {19.6f, 13.7f}, {0.3f, 13.7f}});
        slab.gridX = Lines(0, 20, 1);
        slab.gridY = Lines(0, 14, 1);
        gridtest::InstallGridSlab(slab);
        slabsetup::SetOldNet(20.0f, 14.0f, 20, 14, [](float x, float y) { return 0.2f + 0.05f * std::hypot(x - 7.0f, y - 5.0f); });
        declar().MinElementSize = 0.05f;
        GeometryHelper().UnitFactor(left);
        GenerateGridBasedMesh();
        RefineMeshAdaptively();
        const BasDelaunay& m = basDelaunay();
        std::vector<float> coordinates(m.MeshNodeX.begin(), m.MeshNodeX.begin() + m.MeshNodeCount + 1);
        coordinates.insert(coordinates.end(), m.MeshNodeY.begin(), m.MeshNodeY.begin() + m.MeshNodeCount + 1);
        nets.emplace_back(coordinates, std::vector<NetElement>(m.MeshElementList.begin(), m.MeshElementList.begin() + m.MeshElementCount + 1));
    }
    EXPECT_GT(nets[0].second.size(), 1000u);
    for (std::size_t k = 1; k < nets.size(); ++k) {
        EXPECT_EQ(nets[k].first, nets[0].first) << "run " << k;
        EXPECT_TRUE(nets[k].second == nets[0].second) << "run " << k;
    }
}

// A narrow bay (a grid line a tenth of a step beside another) makes its
// own cells thin and nothing else: the net grows by them, not along the bay.
TEST(GridBasedMeshProperties, ANarrowBayGrowsTheNetByItsOwnCells) {
    std::mt19937 random(2741);
    for (int run = 0; run < 12; ++run) {
        gridcheck::SlabBorder border;
        const auto shape = run % 2 == 0 ? gridcheck::Shape::Convex : gridcheck::Shape::Orthogonal;
        GridSlab slab = gridcheck::randomShapedSlab(random, shape, 12, static_cast<std::int16_t>(run % 4), border);
        gridtest::InstallGridSlab(slab);
        GenerateGridBasedMesh();
        const std::int32_t square = basDelaunay().MeshElementCount;
        const std::size_t k = slab.gridX.size() / 2;
        const float step = slab.gridX[1] - slab.gridX[0];
        slab.gridX.insert(slab.gridX.begin() + static_cast<std::ptrdiff_t>(k) + 1, slab.gridX[k] + 0.1f * step);
        gridtest::InstallGridSlab(slab);
        GenerateGridBasedMesh();
        const std::int32_t narrow = basDelaunay().MeshElementCount;
        SCOPED_TRACE("run " + std::to_string(run) + " type " + std::to_string(run % 4));
        // (Two triangles a cell of the bay and the band's grading where the
        // bay meets it; before, the band meshed the whole bay to its width.)
        EXPECT_LE(narrow, square + square / 5 + 20 * static_cast<std::int32_t>(slab.gridY.size())) << "the square grid's net has " << square;
        // The band reaches its angle without creeping along the bay, and
        // the bay takes from the pattern only the cells beside it.
        EXPECT_GE(gridcheck::netAngles(basDelaunay(), gridcheck::judge(border, slab.points, step, 0.1 * step, slab.gridX, slab.gridY)).unforced, 30.0);
        std::vector<std::array<double, 4>> clear;
        for (const auto& c : gridcheck::clearCells(border, slab.points, slab.gridX, slab.gridY))
            if (c[2] < slab.gridX[k] - 1.5 * step || c[0] > slab.gridX[k + 1] + 1.5 * step) clear.push_back(c);
        EXPECT_LE(gridcheck::cellsLosingPattern(basDelaunay(), clear, static_cast<std::int16_t>(run % 4), slab.gridX, slab.gridY),
                  static_cast<std::int32_t>(clear.size() / 10)) << "of " << clear.size() << " cells away from the bay";
    }
}

}  // namespace
}  // namespace orvelo
