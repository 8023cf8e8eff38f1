// The border promise of the grid-based nets over random slabs of every shape
// (convex, star-shaped, orthogonal, outward and inward arcs, rounded corners,
// rings of arcs; openings from a tenth of a grid cell up, internal lines,
// single points), every grid type, grid steps of a third, a twelfth and a
// thirtieth of the slab's extent, and project grids of every kind. Each generated net is judged against the
// slab itself: no generator fault or refusal; a whole net (no overlap, no
// hanging node, every internal line a chain of element sides); every single
// point a node; no element over an opening by more than the tolerance; no
// bare part over 0.1 %; the pattern kept in the cells clear of the details;
// no quadrilateral with a side under a tenth of its longest but a cell's own;
// no angle under 30 degrees away from the places where the input forces one
// (within a grid step of them, or farther where the wedge of a narrow angle
// stays narrower than the floor), except in a thin cell's pattern and in a
// triangle no larger than the band's floor beside a detail of the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "grid_fixture.h"
#include "grid_net_checks.h"
#include "orvelo/delaunay/units.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "platform/runtime/errors.h"
#include "slab_property_checks.h"

namespace orvelo {
namespace {

using gridcheck::GridKind;
using gridcheck::Shape;

// GRID_PROPERTY_SLABS sets the slabs per shape, type and step (five in the
// suite; a few dozen for a measuring run).
int slabsPerCase() {
    const char* given = std::getenv("GRID_PROPERTY_SLABS");
    return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 5;
}

// The share of the cells away from the slab's details that may lose the
// pattern (the band takes them where it cannot reach its angle beside them,
// docs/gridmesh.md), per kind of grid: about one and a half times what the
// suite's slabs lose (5, 11, 41, 21 and 13 %).
constexpr double kLosingShare[] = {0.08, 0.18, 0.60, 0.32, 0.20};

TEST(GridNetProperties, RandomSlabsOfEveryShapeTypeStepAndGrid) {
    std::mt19937 random(4907);
    std::array<std::int64_t, static_cast<std::size_t>(GridKind::Count)> clearCells{}, lostCells{};
    for (int round = slabsPerCase(); round > 0; --round)
        for (const int cells : {3, 12, 30})
            for (int s = 0; s < static_cast<int>(Shape::Count); ++s)
                for (std::int16_t type = 0; type <= 4; ++type) {
                    const auto shape = static_cast<Shape>(s);
                    const auto kind = static_cast<GridKind>((round + s + type) % static_cast<int>(GridKind::Count));
                    gridcheck::SlabBorder border;
                    gridtest::GridSlab slab = gridcheck::randomShapedSlab(random, shape, cells, type, border);
                    gridcheck::setGridOfKind(gridcheck::Draw{random}, kind, slab, slab.gridX[1] - slab.gridX[0]);
                    std::vector<double> bays;  // (the smallest and largest spacing of the lines)
                    for (const auto* lines : {&slab.gridX, &slab.gridY}) for (std::size_t k = 1; k < lines->size(); ++k) bays.push_back((*lines)[k] - (*lines)[k - 1]);
                    const auto [least, most] = std::minmax_element(bays.begin(), bays.end());
                    gridtest::InstallGridSlab(slab);
                    SCOPED_TRACE(std::string(gridcheck::shapeName(shape)) + ", type " + std::to_string(type) + ", " + std::to_string(cells) +
                                 " cells across, " + gridcheck::gridKindName(kind));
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
                    const auto clear = gridcheck::clearCells(border, slab.points, slab.gridX, slab.gridY);
                    clearCells[static_cast<std::size_t>(kind)] += static_cast<std::int64_t>(clear.size());
                    lostCells[static_cast<std::size_t>(kind)] += gridcheck::cellsLosingPattern(m, clear, type, slab.gridX, slab.gridY);
                    const gridcheck::Angles angles = gridcheck::netAngles(m, gridcheck::judge(border, slab.points, *most, *least, slab.gridX, slab.gridY));
                    EXPECT_GE(angles.unforced, 30.0) << angles.unforcedUnder30 << " elements above the floor under 30 degrees away from forced places";
                    for (std::int32_t e = 1; e <= m.MeshElementCount; ++e) {
                        const NetElement& t = m.MeshElementList[static_cast<std::size_t>(e)];
                        // (A corner near 180 degrees or a side under a tenth of the longest: the refinement splits it into slivers.)
                        EXPECT_LE(gridcheck::largestQuadrilateralCorner(m, t), 150.0) << "element " << e;
                        if (t.CornerCount == 4 && gridcheck::patternCellOf(m, t, slab.gridX, slab.gridY).empty()) {
                            EXPECT_GE(gridcheck::shortestSideShare(m, t), 0.1) << "element " << e;
                        }
                    }
                }
    // The cells away from the slab's details keep their pattern, but for
    // those the band had to take to reach its angle beside them.
    for (std::size_t kind = 0; kind < clearCells.size(); ++kind) {
        EXPECT_LE(static_cast<double>(lostCells[kind]), kLosingShare[kind] * static_cast<double>(clearCells[kind]))
            << "cells losing the pattern on grids with " << gridcheck::gridKindName(static_cast<GridKind>(kind)) << " of " << clearCells[kind];
    }
}

// Grids on which the band's releases took (nearly) every cell clear of
// the details: a narrow bay on each axis, along which the releases creep
// round after round (455 of 458 cells lost when after the eighth round no
// cell was kept), cells of 1:3 about two openings and a line, whose long
// sides faced the next column's grid nodes level with their ends and whose
// reflex corners left the band a triangle under 30 degrees (773 to 797 of
// 797 lost), and cells of 1:3 inside a convex outline, where the points at
// the corners of the kept cells' steps left such triangles (77 of 101
// lost). Each net is whole, keeps 30 degrees outside the exceptions, and
// the pattern in most of those cells.
TEST(GridNetProperties, CellsClearOfTheDetailsKeepThePatternBesideNarrowBaysAndLongCells) {
    gridtest::GridSlab bays, longCells, steps;
    bays.outline = gridtest::Polygon({{2.1f, 2.2f}, {18.64f, 2.2f}, {18.64f, 11.54f}, {15.11f, 11.54f}, {15.11f, 12.96f}, {10.15f, 12.96f},
                                      {10.15f, 11.95f}, {5.73f, 11.95f}, {5.73f, 14.27f}, {2.1f, 14.27f}});
    for (auto [lines, from, count, narrow] : {std::tuple{&bays.gridX, 2.0022f, 31, 16.3947f}, {&bays.gridY, 1.9571f, 23, 7.5266f}}) {
        *lines = gridtest::Lines(from, from + 0.55144f * static_cast<float>(count), 0.55144f);
        lines->insert(std::upper_bound(lines->begin(), lines->end(), narrow), narrow);
    }
    longCells.outline = gridtest::Polygon({{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 20.0f}, {0.0f, 20.0f}});
    longCells.openings = {gridtest::Polygon({{5.0f, 5.0f}, {9.0f, 5.0f}, {9.0f, 8.0f}, {5.0f, 8.0f}}),
                          gridtest::Polygon({{18.0f, 12.0f}, {24.0f, 12.0f}, {24.0f, 16.0f}, {18.0f, 16.0f}})};
    longCells.lines = {{{12.0f, 2.0f}, {12.0f, 18.0f}}};
    longCells.gridX = gridtest::Lines(0.0f, 30.0f, 0.375f);
    longCells.gridY = gridtest::Lines(0.0f, 21.375f, 1.125f);
    steps.outline = gridtest::Polygon({{14.908f, 12.2815f}, {11.6706f, 15.5193f}, {7.6725f, 15.2295f}, {5.6496f, 13.3656f},
                                       {4.978f, 8.0346f}, {7.0268f, 5.1742f}, {12.1136f, 4.6639f}, {15.0708f, 8.1892f}});
    steps.lines = {{{7.8125f, 6.4778f}, {9.6386f, 6.4886f}}};
    steps.points = {{11.8466f, 5.0095f}, {12.3959f, 10.3269f}};
    steps.gridX = gridtest::Lines(4.70468f, 15.56004f, 0.361845f);
    steps.gridY = gridtest::Lines(4.44454f, 16.38545f, 1.085536f);
    // (slab, type, largest and smallest step, the share of the cells that may lose the pattern)
    for (auto [slab, type, most, least, losing] : {std::tuple{bays, 0, 0.55144, 0.055, 0.7}, {longCells, 1, 1.125, 0.375, 0.1},
                                                   {longCells, 2, 1.125, 0.375, 0.1}, {longCells, 3, 1.125, 0.375, 0.1},
                                                   {steps, 1, 1.085536, 0.361845, 0.3}}) {
        slab.meshType = static_cast<std::int16_t>(type);
        gridtest::InstallGridSlab(slab);
        GenerateGridBasedMesh();
        const gridcheck::SlabBorder border{slab.outline, slab.openings, slab.lines};
        EXPECT_EQ(gridcheck::wholeNetFaults(basDelaunay(), border, CoincidenceTolerance()), std::vector<std::string>{});
        EXPECT_GE(gridcheck::netAngles(basDelaunay(), gridcheck::judge(border, {}, most, least, slab.gridX, slab.gridY)).unforced, 30.0);
        const auto clear = gridcheck::clearCells(border, slab.points, slab.gridX, slab.gridY);
        EXPECT_LE(gridcheck::cellsLosingPattern(basDelaunay(), clear, slab.meshType, slab.gridX, slab.gridY), losing * static_cast<double>(clear.size()))
            << "type " << type << ", " << clear.size() << " clear cells";
    }
}

}  // namespace
}  // namespace orvelo
