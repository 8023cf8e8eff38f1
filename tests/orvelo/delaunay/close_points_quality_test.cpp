// Random clusters of single points closer to each other than rmin (fixed
// nodes of data placed on an older, finer net): the net is graded down to
// their distance instead of leaving slivers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/generated_net_check.h"
#include "orvelo/delaunay/mesh_fixture.h"
#include "orvelo/project/services.h"
#include "outside/drovik/wait_window.h"
#include "platform/forms/msgbox.h"

namespace orvelo {
namespace {

TEST(ClosePointsQuality, PointsCloserThanRminLeaveNoSliver) {
    forms::ScopedMsgBox boxes;
    resetServices();
    drovik::ClsWaitWindow::stopAfterUpdates(0);
    std::mt19937 random(48);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int seed = 0; seed < 12; ++seed) {
        meshcheck::SlabFixture slab;  // 12 x 8, r 1, rmin 0.25, theta 30
        slab.outline = {straightPiece(0, 0, 12, 0), straightPiece(12, 0, 12, 8), straightPiece(12, 8, 0, 8), straightPiece(0, 8, 0, 0)};
        for (int cluster = 0; cluster < 3; ++cluster) {  // two to four points 0.01 to 0.3 apart
            const double cx = 2.0 + 8.0 * u(random), cy = 2.0 + 4.0 * u(random), gap = 0.01 + 0.29 * u(random), turn = 6.28 * u(random);
            for (int k = 0; k < 2 + static_cast<int>(random() % 3); ++k)
                slab.points.push_back({static_cast<float>(cx + gap * k * std::cos(turn)), static_cast<float>(cy + gap * k * std::sin(turn))});
        }
        meshcheck::InstallSlab(slab);
        GenerateDelaunayMesh();
        const auto net = meshcheck::MeshView();
        ASSERT_TRUE(meshcheck::CheckTopology(net).empty()) << "seed " << seed;
        EXPECT_GE(meshcheck::SmallestAngleDeg(net), 20.0) << "seed " << seed;
    }
    resetServices();
}

}  // namespace
}  // namespace orvelo
