// Property: point data the engineer placed away from the outline file's
// single points stand where they were placed after several refinements
// through the wizard's operations, for both net types, with the boundary
// recalculated from the net or taken from the outline file.
#include "wizard_fixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <cstdlib>

#include "orvelo/project/line_members.h"
#include "orvelo/project/node_data_files.h"
#include "orvelo/project/point_data.h"
#include "orvelo/project/transfer.h"
#include "orvelo/wizard/mesh_generation.h"

namespace {

using orvelo::declar;
using Places = std::vector<std::pair<float, float>>;

struct Setting {
    bool triangles;
    bool recalculate;
};

class PinnedChainTest : public WizardTest, public ::testing::WithParamInterface<Setting> {
protected:
    static bool run(int operation) {
        orvelo::RunWaitOperation(operation);
        return orvelo::RunControl().RunState() == 0;
    }

    // Opens the project at dir + name with this test's net settings.
    void openProject(const std::string& dir, const std::string& name) {
        orvelo::Declar& d = declar();
        d.ProjectPath = dir + name + ".PO1";
        d.DataDir = dir;
        d.ProjectName = name;
        ASSERT_TRUE(run(orvelo::OpOpenSourceProject));
        d.MeshType = GetParam().triangles ? 5 : 3;
        d.RecalculateBoundaryFlag = GetParam().recalculate;
        d.MinAngle = 30.0f;  // the wizard's defaults
        d.MaxElementSize = 1.0f;
        d.MinElementSize = 0.25f;
        d.SmoothMeshFlag = d.BoundaryFrontPointsFlag = true;  // they hold the fixed nodes
        if (!GetParam().triangles) {
            // A project grid of 3 by 2.5: most nodes of the old net are no
            // grid points.
            d.GridCountX = 4, d.GridX = {0, 0, 3, 6, 9, 12};
            d.GridCountY = 4, d.GridY = {0, 0, 2.5f, 5, 7.5f, 10};
        }
    }

    // Every point datum of the current project moved to a random node of its
    // net that is no single point of the outline file (distinct within a
    // file; member ends distinct).
    void scatterPointData() {
        orvelo::Declar& d = declar();
        std::vector<std::int16_t> free;
        for (std::int16_t n = 1; n <= d.NodeCount; ++n) {
            bool single = false;
            for (int p = 1; p <= d.SinglePointCount; ++p)
                single = single || (d.SinglePoints[p].X == d.NodeX[n] && d.SinglePoints[p].Y == d.NodeY[n]);
            if (!single) free.push_back(n);
        }
        orvelo::BasData& b = orvelo::basData();
        for (const orvelo::PointDataFile& entry : orvelo::PointDataFiles()) {
            if (orvelo::ReadNodeDataFile(entry.file) != orvelo::DataFileRead::Read) continue;
            std::shuffle(free.begin(), free.end(), rng);
            std::vector<std::int16_t>& nodes = orvelo::NodeDataFileNodes(b, entry.file);
            for (int k = 1; k <= orvelo::NodeDataFileNodeCount(b, entry.file); ++k) nodes[k] = free[k - 1];
            ASSERT_TRUE(orvelo::WriteNodeDataFile(entry.file));
        }
        ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
        for (int k = 1; k <= b.MemberCount; ++k) {
            std::shuffle(free.begin(), free.end(), rng);
            b.MemberStartNode[k] = free[0];
            b.MemberEndNode[k] = free[1];
        }
        ASSERT_TRUE(orvelo::WriteLineMembers());
    }

    // The places of the current project's point data, entry by entry.
    static Places placesOf() {
        std::vector<orvelo::PointDataPlace> places;
        EXPECT_TRUE(orvelo::ReadPointDataPlaces(orvelo::projectNetOf(declar()), places));
        Places out;
        for (const auto& p : places) out.emplace_back(p.x, p.y);
        return out;
    }

    // How many data the closing note says moved (the counts of its lines).
    static std::size_t toldMoves(const std::string& note) {
        std::size_t count = 0;
        for (std::size_t at = note.find(": "); at != std::string::npos; at = note.find(": ", at + 2))
            count += std::strtoul(note.c_str() + at + 2, nullptr, 10);
        return count;
    }

    std::mt19937 rng;
};

TEST_P(PinnedChainTest, PointDataStayWhereTheEngineerPlacedThem) {
    orvelo::Declar& d = declar();
    for (unsigned seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rng.seed(seed);
        const std::string root = "s" + std::to_string(seed) + "g";
        std::string dir = folder.path(root + "0/"), name = "RAFT";
        ohtest::CopySampleProject(folder.path(root + "0"));
        openProject(dir, name);
        scatterPointData();
        const Places original = placesOf();
        std::size_t told = 0;  // data the closing notes said had moved
        ASSERT_GT(original.size(), 12u);
        for (int generation = 1; generation <= 3; ++generation) {
            SCOPED_TRACE("generation " + std::to_string(generation));
            openProject(dir, name);
            d.ProjectCount = 1;
            d.ProjectList = {std::string(), d.ProjectName};
            ASSERT_TRUE(run(orvelo::OpRecalculateBoundary));
            if (generation == 1) {
                ASSERT_TRUE(run(orvelo::OpInternalForces));  // the sample's results
            } else {
                // A refined net has no analysis here: a size field of its
                // own, finer than the net.
                d.NodeTargetSize.assign(static_cast<std::size_t>(d.NodeCount) + 1, 0.0f);
                for (std::int16_t n = 1; n <= d.NodeCount; ++n)
                    d.NodeTargetSize[n] = 0.45f + 0.2f * std::sin(0.7f * d.NodeX[n] + 0.4f * d.NodeY[n] + seed);
            }
            orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY,
                                  d.ElementCount, d.ElementList, d.GridCountX, d.GridX, d.GridCountY, d.GridY,
                                  d.OpeningCount, d.OpeningPieceCount, d.OpeningPieces, d.LineCount, d.LineStart,
                                  d.LineEnd, d.SinglePointCount, d.SinglePoints, d.LengthUnit, d.LengthFactor,
                                  d.NumberFormat);
            ASSERT_EQ(orvelo::RunControl().RunState(), 0);
            std::filesystem::create_directory(folder.path(root + std::to_string(generation)));
            d.OutputDir = folder.path(root + std::to_string(generation) + "/");
            d.OutputName = name;
            ASSERT_TRUE(run(orvelo::OpCopyProjectFiles));
            ASSERT_TRUE(run(orvelo::OpTransferData));
            ASSERT_TRUE(box->boxes().empty()) << box->boxes().front().prompt;
            told += toldMoves(orvelo::TakeTransferLossNote());
            dir = d.OutputDir;
        }
        // Judged against the original project, not against the last step:
        // every datum stands where it was placed. (The grid-based net can
        // lose a given point where several stand nearest one grid point;
        // such a datum must have been told as moved.)
        EXPECT_GT(d.ElementCount, 2 * 184) << "the nets follow the size field, finer each time";
        const Places now = placesOf();
        ASSERT_EQ(now.size(), original.size());
        std::size_t elsewhere = 0;
        for (std::size_t k = 0; k < now.size(); ++k) {
            if (std::abs(now[k].first - original[k].first) < 1e-3f &&
                std::abs(now[k].second - original[k].second) < 1e-3f)
                continue;
            ++elsewhere;
            EXPECT_FALSE(GetParam().triangles)
                << "datum " << k << " placed at (" << original[k].first << ", " << original[k].second
                << ") stands at (" << now[k].first << ", " << now[k].second << ")";
        }
        EXPECT_LE(elsewhere, told) << "moved without a word";
        EXPECT_LE(elsewhere, original.size() / 5);
    }
}

INSTANTIATE_TEST_SUITE_P(NetTypesAndOutlines, PinnedChainTest,
                         ::testing::Values(Setting{true, true}, Setting{true, false}, Setting{false, true},
                                           Setting{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.triangles ? "Triangles" : "GridBased") +
                                    (info.param.recalculate ? "Recalculated" : "FromOutlineFile");
                         });

}  // namespace
