// Point data that cannot keep their place on a new net: the end of the run
// tells how many moved per kind and the largest move; a line member whose
// ends fall on one new node stops the run naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "operations_fixture.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/line_members.h"
#include "orvelo/project/node_locator.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/point_data.h"
#include "orvelo/project/services.h"
#include "orvelo/project/transfer.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/temp_folder.h"
#include "sample_project.h"

namespace {

class PointMovesTest : public orvelotest::OperationsTest<int> {
protected:
    // Opens a copy of the sample; its net becomes oldNet.
    void openSample() {
        ohtest::CopySampleProject(folder.path("raft"));
        std::filesystem::create_directory(folder.path("out"));
        orvelo::Declar& d = orvelo::declar();
        d.ProjectPath = folder.path("raft/RAFT.PO1");
        d.DataDir = folder.path("raft/");
        d.ProjectName = "RAFT";
        d.OutputDir = folder.path("out/");
        d.OutputName = "OUT";
        orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
        ASSERT_EQ(orvelo::RunControl().RunState(), 0);
        oldNet = orvelo::projectNetOf(d);
    }

    // A coarser net than the sample's: 8 x 5 cells of 1.5 x 1.6 over the
    // 12 x 8 raft, so most old nodes have no new node at their place.
    static void coarseNet() {
        orvelo::Declar& d = orvelo::declar();
        d.NodeX.assign(1, 0.0f);
        d.NodeY.assign(1, 0.0f);
        for (int j = 0; j <= 5; ++j)
            for (int i = 0; i <= 8; ++i) d.NodeX.push_back(1.5f * i), d.NodeY.push_back(1.6f * j);
        d.NodeCount = static_cast<std::int16_t>(d.NodeX.size() - 1);
        d.ElementList.assign(1, orvelo::NetElement{});
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 8; ++i) {
                orvelo::NetElement quad;
                quad.CornerCount = 4;
                const auto n = [](int a, int b) { return static_cast<std::int16_t>(1 + a + 9 * b); };
                quad.Node = {0, n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)};
                d.ElementList.push_back(quad);
            }
        d.ElementCount = static_cast<std::int16_t>(d.ElementList.size() - 1);
        d.DrawingScale = 0.05f;
    }

    bool transfer() {
        orvelo::RunWaitOperation(orvelo::OpCopyProjectFiles);
        if (orvelo::RunControl().RunState() != 0) return false;
        orvelo::RunWaitOperation(orvelo::OpTransferData);
        return orvelo::RunControl().RunState() == 0;
    }

    static std::string text(std::int32_t number, const std::vector<rt::Variant>& pairs) {
        return orvelo::LanguageTexts().GetText(rt::Variant(number), pairs);
    }

    forms::ScopedMsgBox box;
    TempFolder folder;
    orvelo::ProjectNet oldNet;
};

TEST_F(PointMovesTest, MovedPointDataAreToldPerKindWithTheLargestMove) {
    openSample();
    std::vector<orvelo::PointDataPlace> places;
    ASSERT_TRUE(orvelo::ReadPointDataPlaces(oldNet, places));
    coarseNet();
    ASSERT_TRUE(transfer());
    ASSERT_TRUE(box->boxes().empty()) << box->boxes().front().prompt;

    // Each datum goes to the nearest new node; those not on their place are
    // counted per kind, by the largest distance.
    const orvelo::Declar& d = orvelo::declar();
    std::map<orvelo::TransferKind, std::pair<int, double>> moved;
    for (const orvelo::PointDataPlace& p : places) {
        const std::int16_t n = orvelo::NearestNodeByScan(p.x, p.y, 0.0f, d.NodeX, d.NodeY, d.NodeCount);
        const double distance = std::hypot(double(d.NodeX[n]) - p.x, double(d.NodeY[n]) - p.y);
        if (distance < 1e-4) continue;
        auto& [count, largest] = moved[p.kind];
        ++count;
        largest = std::max(largest, distance);
    }
    ASSERT_GE(moved.size(), 4u) << "springs, supports, piles, wall-plate nodes and member ends move";
    const std::string note = orvelo::TakeTransferLossNote();
    for (const auto& [kind, what] : moved) {
        char largest[32];
        std::snprintf(largest, sizeof largest, "%.3g", what.second);
        const std::string kindText = orvelo::LanguageTexts().GetText(rt::Variant(orvelo::TransferKindTextNo(kind)));
        EXPECT_NE(note.find(text(190340, {"|1", kindText, "|2", what.first, "|3", std::string(largest), "|4",
                                          d.LengthUnit})),
                  std::string::npos)
            << kindText << " in\n" << note;
    }
}

TEST_F(PointMovesTest, AMemberWhoseEndsFallOnOneNewNodeStopsTheRunNamingIt) {
    openSample();
    // The ground beam's first member from (1, 0) to (2, 0): both ends are
    // nearest to the new node 2 at (1.5, 0).
    orvelo::Declar& d = orvelo::declar();
    d.CurrentDataDir = d.DataDir;
    d.CurrentProjectName = d.ProjectName;
    ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
    orvelo::BasData& b = orvelo::basData();
    for (std::int16_t n = 1; n <= oldNet.NodeCount; ++n) {
        if (oldNet.NodeY[n] != 0.0f) continue;
        if (oldNet.NodeX[n] == 1.0f) b.MemberStartNode[1] = n;
        if (oldNet.NodeX[n] == 2.0f) b.MemberEndNode[1] = n;
    }
    ASSERT_TRUE(orvelo::WriteLineMembers());
    coarseNet();
    box->answer(forms::vbOK);
    EXPECT_FALSE(transfer()) << "the member is not dropped";
    ASSERT_FALSE(box->boxes().empty());
    const std::string prompt = box->boxes().back().prompt;
    EXPECT_EQ(prompt, text(190341, {"|1", 1, "|2", orvelo::ShownFilePath(folder.path("out/OUT.GL1"), true), "|3",
                                    std::string("1, 0"), "|4", std::string("2, 0"), "|5", 2}));
}

}  // namespace
