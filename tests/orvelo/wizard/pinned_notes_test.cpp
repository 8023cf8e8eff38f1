// The closing message's notes about the point data the new net keeps in
// place: how many places lay outside the new slab, and a smallest angle
// owed to data standing close to the border or to each other.
#include "wizard_fixture.h"

#include "orvelo/project/point_data.h"
#include "orvelo/wizard/input_angle.h"
#include "orvelo/wizard/mesh_generation.h"

namespace {

using orvelo::declar;
using orvelo::straightPiece;

class PinnedNotesTest : public WizardTest {
protected:
    std::int16_t generate() {
        orvelo::Declar& d = declar();
        return orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY, d.ElementCount,
                                     d.ElementList, d.GridCountX, d.GridX, d.GridCountY, d.GridY, d.OpeningCount,
                                     d.OpeningPieceCount, d.OpeningPieces, d.LineCount, d.LineStart, d.LineEnd,
                                     d.SinglePointCount, d.SinglePoints, "[m]", 1.0, "");
    }
};

// The sample's outline cut back to x <= 10 after opening: the data of the
// old nodes beyond it are counted in the closing message.
TEST_F(PinnedNotesTest, PlacesOutsideTheNewSlabAreCounted) {
    copySample();
    orvelo::Declar& d = declar();
    d.ProjectPath = folder.path("raft/RAFT.PO1"), d.DataDir = folder.path("raft/"), d.ProjectName = "RAFT";
    orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
    ASSERT_TRUE(d.SourceNetLoaded);
    std::vector<orvelo::PointDataPlace> places;
    ASSERT_TRUE(orvelo::ReadPointDataPlaces(d.SourceNet, places));
    const auto beyond = std::count_if(places.begin(), places.end(), [](const auto& p) { return p.x > 10.01f; });
    ASSERT_GT(beyond, 0);
    d.OutlinePieces = {{}, straightPiece(0, 0, 10, 0), straightPiece(10, 0, 10, 8), straightPiece(10, 8, 0, 8), straightPiece(0, 8, 0, 0)};
    d.MeshType = 5, d.MinAngle = 25, d.MaxElementSize = 1, d.MinElementSize = 0.25f;
    d.RecalculateBoundaryFlag = true;  // the outline in hand, not the file's
    d.NodeTargetSize.assign(static_cast<std::size_t>(d.NodeCount) + 1, 1.0f);
    generate();
    ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
    EXPECT_EQ(orvelo::LastPinnedPlaces().outside, beyond);
    EXPECT_EQ(orvelo::PinnedOutsideNote(), text(190423, {"|1", static_cast<std::int32_t>(beyond)}));
}

// A datum 4 mm from an opening, or 4 mm from another datum, on a 10 x 10
// slab: both net types leave small angles there, and the note names the
// datum and what it stands close to, not the input's angles.
TEST_F(PinnedNotesTest, ASmallAngleAtCloseDataNamesThem) {
    for (const std::int16_t type : {5, 3}) {
        for (const int layout : {0, 1, 2}) {
            const bool twoData = layout == 1;
            SCOPED_TRACE("type " + std::to_string(type) + ", layout " + std::to_string(layout));
            orvelo::resetDeclar();
            orvelo::resetBasDelaunay();
            orvelo::resetBasOrvelo();
            orvelo::RunControl().RunState(0);
            orvelo::Declar& d = declar();
            d.CurrentDataDir = folder.path(""), d.CurrentProjectName = "NET";
            d.MeshType = type, d.MinAngle = 30, d.MaxElementSize = 1, d.MinElementSize = 0.25f;
            d.OutlinePieces = {{}, straightPiece(0, 0, 10, 0), straightPiece(10, 0, 10, 10), straightPiece(10, 10, 0, 10),
                               straightPiece(0, 10, 0, 0)};
            d.OpeningCount = 1, d.OpeningPieceCount = {0, 4}, d.MaxOpeningPieces = 4;
            d.OpeningPieces = {{}, {{}, straightPiece(4, 4, 6, 4), straightPiece(6, 4, 6, 6), straightPiece(6, 6, 4, 6),
                                    straightPiece(4, 6, 4, 4)}};
            d.GridCountX = d.GridCountY = 10;
            d.GridX.assign(1, 0.0f), d.GridY.assign(1, 0.0f);
            for (int k = 0; k <= 10; ++k) d.GridX.push_back(static_cast<float>(k)), d.GridY.push_back(static_cast<float>(k));
            d.NodeCount = d.OldNodeCount = 4;
            d.NodeX = {0, -1, 11, 11, -1}, d.NodeY = {0, -1, -1, 11, 11};
            d.ElementCount = 2;
            d.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}, {3, {0, 1, 3, 4, 0}, {}}};
            d.NodeTargetSize = {0, 1, 1, 1, 1};
            // By the opening, two close together, and (with a line 4 mm
            // from the opening, which forces its own angles) one far off.
            const std::vector<std::vector<orvelo::PointDataPlace>> layouts = {
                {{orvelo::TransferKind::Springs, 5.3f, 3.996f}},
                {{orvelo::TransferKind::Springs, 2.3f, 7.3f}, {orvelo::TransferKind::Piles, 2.304f, 7.3f}},
                {{orvelo::TransferKind::Springs, 2.5f, 2.5f}}};
            const std::vector<orvelo::PointDataPlace>& data = layouts[static_cast<std::size_t>(layout)];
            if (layout == 2) d.LineStart = {{}, {6.004f, 4.5f}}, d.LineEnd = {{}, {8.0f, 4.5f}};
            d.SinglePoints.assign(1, {});
            for (const auto& p : data) d.SinglePoints.push_back({p.x, p.y});
            generate();
            ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
            const std::string note = orvelo::SmallestAngleNote(d, data);
            const std::string plain = orvelo::SmallestAngleNote(d);
            ASSERT_FALSE(plain.empty()) << "a small angle there";
            if (layout == 2) {
                EXPECT_EQ(note, plain) << "data far off are not blamed";
                continue;
            }
            const std::string head = text(twoData ? 190425 : 190424, {"|1", "@"});
            EXPECT_EQ(note.rfind(head.substr(0, head.find('@')), 0), 0u) << note;
            EXPECT_NE(note.find("(" + orvelo::MessagePlace(data[0].x, data[0].y, 6) + ")"), std::string::npos) << note;
            EXPECT_NE(note.find(twoData ? " 0.004 [m] " : " 0.004 [m] "), std::string::npos) << note;
        }
    }
}

}  // namespace
