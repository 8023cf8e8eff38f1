// The closing notes on pinned point data: places outside the new slab, and
// a smallest angle owed to data close to the border or to each other.
#include "wizard_fixture.h"

#include "orvelo/wizard/input_angle.h"
#include "orvelo/wizard/mesh_generation.h"

namespace {

using orvelo::straightPiece;

const std::vector<orvelo::OutlinePiece> kSquare10 = {
    {}, straightPiece(0, 0, 10, 0), straightPiece(10, 0, 10, 10), straightPiece(10, 10, 0, 10), straightPiece(0, 10, 0, 0)};

void generate(orvelo::Declar& d) {
    orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY, d.ElementCount, d.ElementList,
                          d.GridCountX, d.GridX, d.GridCountY, d.GridY, d.OpeningCount, d.OpeningPieceCount, d.OpeningPieces,
                          d.LineCount, d.LineStart, d.LineEnd, d.SinglePointCount, d.SinglePoints, "[m]", 1.0, "");
}

// The sample's outline cut back to x <= 10: the data beyond are counted
// (its member, then outside the slab, removed).
TEST_F(WizardTest, PlacesOfPointDataOutsideTheNewSlabAreCounted) {
    orvelo::Declar& d = orvelo::declar();
    d.ProjectPath = copySample(), d.DataDir = folder.path("raft/"), d.ProjectName = "RAFT";
    std::filesystem::remove(folder.path("raft/RAFT.GL1"));
    orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
    std::vector<orvelo::PointDataPlace> places;
    ASSERT_TRUE(orvelo::ReadPointDataPlaces(d.SourceNet, places));
    const auto beyond = static_cast<std::int32_t>(std::count_if(places.begin(), places.end(), [](const auto& p) { return p.x > 10.01f; }));
    ASSERT_GT(beyond, 0);
    d.OutlinePieces = kSquare10, d.MeshType = 5, d.MinAngle = 25, d.RecalculateBoundaryFlag = true;  // the outline in hand
    d.NodeTargetSize.assign(static_cast<std::size_t>(d.NodeCount) + 1, 1.0f);
    generate(d);
    ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
    EXPECT_EQ(orvelo::PinnedOutsideNote(), text(190423, {"|1", beyond}));
}

// A datum 4 mm from an opening or another datum: both net types leave small
// angles, named in the note with the distance; a datum far off is not blamed.
TEST_F(WizardTest, ASmallAngleAtCloseDataNamesThem) {
    using Place = orvelo::PointDataPlace;
    const auto s = orvelo::TransferKind::Springs;
    const std::vector<std::vector<Place>> layouts = {{{s, 5.3f, 3.996f, ""}}, {{s, 2.3f, 7.3f, ""}, {s, 2.304f, 7.3f, ""}}, {{s, 2.5f, 2.5f, ""}}};
    for (const std::int16_t type : {5, 3})
        for (std::size_t layout = 0; layout < 3; ++layout) {
            SCOPED_TRACE("type " + std::to_string(type) + ", layout " + std::to_string(layout));
            orvelo::resetDeclar(), orvelo::resetBasDelaunay(), orvelo::resetBasOrvelo();
            orvelo::Declar& d = orvelo::declar();
            d.MeshType = type, d.MinAngle = 30, d.MaxElementSize = 1, d.MinElementSize = 0.25f, d.NodeCount = 4, d.ElementCount = 2;
            d.CurrentDataDir = folder.path(""), d.CurrentProjectName = "NET", d.OutlinePieces = kSquare10;
            d.OpeningCount = 1, d.OpeningPieceCount = {0, 4}, d.MaxOpeningPieces = 4;
            d.OpeningPieces = {{}, {{}, straightPiece(4, 4, 6, 4), straightPiece(6, 4, 6, 6), straightPiece(6, 6, 4, 6), straightPiece(4, 6, 4, 4)}};
            d.GridCountX = d.GridCountY = 10, d.GridX = d.GridY = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            d.NodeX = {0, -1, 11, 11, -1}, d.NodeY = {0, -1, -1, 11, 11}, d.NodeTargetSize = {0, 1, 1, 1, 1};
            d.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}, {3, {0, 1, 3, 4, 0}, {}}};
            if (layout == 2) d.LineStart = {{}, {6.004f, 4.5f}}, d.LineEnd = {{}, {8.0f, 4.5f}};  // its own small angles
            const std::vector<Place>& data = layouts[layout];
            d.SinglePoints.assign(1, {});
            for (const Place& p : data) d.SinglePoints.push_back({p.x, p.y});
            generate(d);
            ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
            const std::string note = orvelo::SmallestAngleNote(d, data), plain = orvelo::SmallestAngleNote(d);
            // (A grid-based net may keep its angle beside two close data.)
            if (type == 3 && layout == 1 && plain.empty()) {
                EXPECT_GE(orvelo::SmallestNetAngle(d), 15.0 - 0.05);
                continue;
            }
            ASSERT_FALSE(plain.empty());
            EXPECT_EQ(note == plain, layout == 2) << note;
            if (layout == 2) continue;
            const std::string head = text(layout == 1 ? 190425 : 190424, {"|1", "@"});
            EXPECT_EQ(note.rfind(head.substr(0, head.find('@')), 0), 0u) << note;
            EXPECT_NE(note.find("(" + orvelo::MessagePlace(data[0].x, data[0].y, 6) + ") "), std::string::npos) << note;
            EXPECT_NE(note.find(" 0.004 [m] "), std::string::npos) << note;
        }
}

}  // namespace
