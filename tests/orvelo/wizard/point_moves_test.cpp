// On a coarser net most point data cannot keep their place: the closing
// note tells per kind how many moved and the largest move; a line member
// whose ends fall on one new node stops the run naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "operations_fixture.h"
#include "orvelo/project/line_members.h"
#include "orvelo/project/node_locator.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/point_data.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/temp_folder.h"
#include "sample_project.h"

namespace {

using orvelo::declar;

std::string text(std::int32_t number, const std::vector<rt::Variant>& pairs) {
    return orvelo::LanguageTexts().GetText(rt::Variant(number), pairs);
}

// Opens a copy of the sample, gives it 8 x 5 cells of 1.5 x 1.6 and carries
// its data over into out<run>; true when the run went through.
bool transferOntoCoarseNet(TempFolder& folder, int run, const std::function<void()>& edit = [] {}) {
    orvelo::Declar& d = declar();
    ohtest::CopySampleProject(folder.path("raft" + std::to_string(run)));
    std::filesystem::create_directory(folder.path("out" + std::to_string(run)));
    d.DataDir = d.CurrentDataDir = folder.path("raft" + std::to_string(run) + "/");
    d.ProjectPath = d.DataDir + "RAFT.PO1", d.ProjectName = d.CurrentProjectName = "RAFT";
    d.OutputDir = folder.path("out" + std::to_string(run) + "/"), d.OutputName = "OUT";
    orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
    edit();
    d.NodeX.assign(1, 0.0f), d.NodeY.assign(1, 0.0f), d.ElementList.assign(1, orvelo::NetElement{});
    for (int j = 0; j <= 5; ++j)
        for (int i = 0; i <= 8; ++i) d.NodeX.push_back(1.5f * i), d.NodeY.push_back(1.6f * j);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 8; ++i)
            d.ElementList.push_back({4, {0, std::int16_t(1 + i + 9 * j), std::int16_t(2 + i + 9 * j),
                                         std::int16_t(11 + i + 9 * j), std::int16_t(10 + i + 9 * j)}});
    d.NodeCount = 54, d.ElementCount = 40, d.DrawingScale = 0.05f;
    orvelo::RunWaitOperation(orvelo::OpCopyProjectFiles);
    orvelo::RunWaitOperation(orvelo::OpTransferData);
    return orvelo::RunControl().RunState() == 0;
}

class PointMoves : public orvelotest::OperationsTest<int> {};

TEST_F(PointMoves, MovesAreToldPerKindAndAMemberWithoutLengthStopsTheRun) {
  // The springs and supports are point data also where the calculation
  // method leaves their files unread (method 13): they are carried all the
  // same, so they are pinned and their moves told.
  for (const std::int16_t method : {std::int16_t(0), std::int16_t(13)}) {
    if (method != 0) SetUp();  // a fresh run state after the stopped run
    forms::ScopedMsgBox box;
    TempFolder folder;
    std::vector<orvelo::PointDataPlace> places;
    ASSERT_TRUE(transferOntoCoarseNet(folder, 1, [&] {
        if (method != 0) declar().AnalysisMethod = method;
        ASSERT_TRUE(orvelo::ReadPointDataPlaces(orvelo::projectNetOf(declar()), places));
    }));
    // Each datum at the nearest new node; the kind's count and largest move.
    const orvelo::Declar& d = declar();
    std::map<orvelo::TransferKind, std::pair<int, double>> moved;
    for (const orvelo::PointDataPlace& p : places) {
        const std::int16_t n = orvelo::NearestNodeByScan(p.x, p.y, 0.0f, d.NodeX, d.NodeY, d.NodeCount);
        const double distance = std::hypot(double(d.NodeX[n]) - p.x, double(d.NodeY[n]) - p.y);
        if (distance > 1e-4) ++moved[p.kind].first, moved[p.kind].second = std::max(moved[p.kind].second, distance);
    }
    ASSERT_GE(moved.size(), 4u);
    ASSERT_TRUE(moved.count(orvelo::TransferKind::Springs) && moved.count(orvelo::TransferKind::PrescribedDofs));
    const std::string note = orvelo::TakeTransferLossNote();
    for (const auto& [kind, what] : moved) {
        char largest[32];
        std::snprintf(largest, sizeof largest, "%.3g", what.second);
        const std::string kindText = text(orvelo::TransferKindTextNo(kind), {});
        EXPECT_NE(note.find(text(190340, {"|1", kindText, "|2", what.first, "|3", std::string(largest), "|4", d.LengthUnit})),
                  std::string::npos) << kindText << " in\n" << note;
    }

    // The ground beam's first member from (1, 0) to (2, 0): both ends go to
    // the new node 2 at (1.5, 0).
    box->answer(forms::vbOK);
    EXPECT_FALSE(transferOntoCoarseNet(folder, 2, [] {
        const orvelo::Declar& old = declar();
        ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
        for (std::int16_t n = 1; n <= old.NodeCount; ++n)
            for (auto [x, list] : {std::pair{1.0f, &orvelo::basData().MemberStartNode}, {2.0f, &orvelo::basData().MemberEndNode}})
                if (old.NodeX[n] == x && old.NodeY[n] == 0.0f) (*list)[1] = n;
        ASSERT_TRUE(orvelo::WriteLineMembers());
        orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);  // the project as it now is
    })) << "the member is not dropped";
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_EQ(box->boxes().back().prompt, text(190341, {"|1", 1, "|2", orvelo::ShownFilePath(folder.path("out2/OUT.GL1"), true),
                                                        "|3", std::string("1, 0"), "|4", std::string("2, 0"), "|5", 2}));
  }
}

}  // namespace
