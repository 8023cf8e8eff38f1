// Random clusters of single points closer to each other than rmin (the
// fixed nodes of data the engineer placed on an older, finer net): the net
// around them is graded down to their distance instead of leaving slivers.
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
        meshcheck::SlabFixture slab;
        slab.r = 1.0f;
        slab.rmin = 0.25f;
        slab.outline = {straightPiece(0, 0, 12, 0), straightPiece(12, 0, 12, 8), straightPiece(12, 8, 0, 8),
                        straightPiece(0, 8, 0, 0)};
        // Two to four points around a spot, 0.01 to 0.3 apart.
        for (int cluster = 0; cluster < 3; ++cluster) {
            const double cx = 2.0 + 8.0 * u(random), cy = 2.0 + 4.0 * u(random);
            const int count = 2 + static_cast<int>(random() % 3);
            for (int k = 0; k < count; ++k) {
                const double gap = 0.01 + 0.29 * u(random), angle = 6.2832 * u(random);
                slab.points.push_back({static_cast<float>(cx + gap * std::cos(angle) * k),
                                       static_cast<float>(cy + gap * std::sin(angle) * k)});
            }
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
