// The net-generation entry: what goes to the meshers, what comes back, and
// that only a whole generated net replaces the project's net.
#include "wizard_fixture.h"

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/wizard/mesh_generation.h"

namespace {

using orvelo::ClsRefineWaitMessage;
using orvelo::declar;
using orvelo::NetElement;
using orvelo::OutlinePiece;
using orvelo::straightPiece;

// Builds a three-corner element whose Node and Flag arrays are used from index 1: slot 0 and the
// unused fourth-corner slot stay 0, and the corners get the flags 1, 8 and 1 as they stand.
NetElement triangle(std::int16_t a, std::int16_t b, std::int16_t c) {
    NetElement e;
    e.CornerCount = 3;
    e.Node = {0, a, b, c, 0};
    e.Flag = {0, 1, 8, 1, 0};
    return e;
}

// Each test starts from the same project in declar(): a unit-square net of two triangles with a
// size field, its outline, a 2-by-1 grid, one line and two single points. `before` keeps that net
// so a test can tell whether it was kept or replaced.
class GenerationTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        orvelo::Declar& d = declar();
        d.MeshType = 5;
        // The project's net: a unit square of two triangles, with sizes.
        d.NodeCount = 4;
        // Index 0 is unused, so nodes 1 to 4 are (0,0), (1,0), (1,1), (0,1), and triangle(1, 2, 3)
        // is the lower right half of the square.
        d.NodeX = {0, 0, 1, 1, 0};
        d.NodeY = {0, 0, 0, 1, 1};
        d.ElementCount = 2;
        d.ElementList = {NetElement{}, triangle(1, 2, 3), triangle(1, 3, 4)};
        d.NodeTargetSize = {0, 0.5f, 0.5f, 0.5f, 0.5f};
        d.OutlinePieceCount = 99;  // not read: the list decides
        // Four pieces behind an empty entry 0; the first test expects the meshers to get a count
        // of 4, the list size minus one, not the 99 above.
        d.OutlinePieces = {OutlinePiece{}, straightPiece(0, 0, 1, 0), straightPiece(1, 0, 1, 1),
                           straightPiece(1, 1, 0, 1), straightPiece(0, 1, 0, 0)};
        d.GridCountX = 2;
        d.GridX = {0, 0, 0.5f, 1};
        d.GridCountY = 1;
        d.GridY = {0, 0, 1};
        d.LineStart = {{}, {0.1f, 0.5f}};
        d.LineEnd = {{}, {0.9f, 0.5f}};
        d.SinglePoints = {{}, {0.25f, 0.25f}, {0.75f, 0.75f}};
        before = orvelo::projectNetOf(d);
    }

    // Hands every list of the project to GenerateFENet with the unit "[m]", factor 1.0 and an
    // empty last text, and returns its status: 0 in the normal runs here, -1 when the lists
    // disagree.
    std::int16_t generate() {
        orvelo::Declar& d = declar();
        return orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY,
                                     d.ElementCount, d.ElementList, d.GridCountX, d.GridX, d.GridCountY, d.GridY,
                                     d.OpeningCount, d.OpeningPieceCount, d.OpeningPieces, d.LineCount,
                                     d.LineStart, d.LineEnd, d.SinglePointCount, d.SinglePoints, "[m]", 1.0, "");
    }

    // Operation 0 replaced: it records what the meshers were given and
    // leaves a net of `elements` triangles (or none), then ends with
    // `state`.
    void generatorLeaves(int elements, std::int16_t state = 0) {
        // Captured by copy, elements and state outlive this call. The inputs are copied into seen
        // and oldSeen before the mesher data is overwritten, so they show what GenerateFENet
        // passed in; node entry 0 is set to 5 so a test can see that it is not copied back.
        orvelo::operationRunner().Procedures[orvelo::OpGenerateMesh] = [=, this](ClsRefineWaitMessage&) {
            seen = orvelo::basDelaunay();
            oldSeen = orvelo::basOrvelo();
            orvelo::BasDelaunay& m = orvelo::basDelaunay();
            m.MeshNodeCount = elements > 0 ? 3 : 0;
            m.MeshNodeX = {5, 0, 2, 0};
            m.MeshNodeY = {5, 0, 0, 2};
            m.MeshElementCount = static_cast<std::int16_t>(elements);
            m.MeshElementList.assign(2, triangle(1, 2, 3));
            // Set last, so GenerateFENet finds this state when the procedure returns.
            orvelo::RunControl().RunState(state);
        };
    }

    orvelo::ProjectNet before;
    orvelo::BasDelaunay seen;
    orvelo::BasOrvelo oldSeen;
};

TEST_F(GenerationTest, SlabAndOldNetGoToTheMeshersAndTheNewNetComesBack) {
    orvelo::Declar& d = declar();
    d.OpeningCount = 2;
    // Opening 1 has 3 pieces and opening 2 has 5, so opening 1's list for the meshers is expected
    // to be 6 long: 5 plus slot 0.
    d.OpeningPieceCount = {0, 3, 5};
    d.OpeningPieces.assign(3, std::vector<OutlinePiece>(7));
    d.OpeningPieces[2][5] = straightPiece(4, 4, 5, 5);
    generatorLeaves(1);
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(seen.MeshOutlineCount, 4);
    EXPECT_EQ(seen.MeshOutline[3], straightPiece(1, 1, 0, 1));
    ASSERT_EQ(seen.MeshOpenings.size(), 3u);
    EXPECT_EQ(seen.MeshOpenings[1].size(), 6u) << "sized by the largest piece count";
    EXPECT_EQ(seen.MeshOpenings[2][5], straightPiece(4, 4, 5, 5));
    EXPECT_EQ(seen.MeshLineCount, 1);
    EXPECT_EQ(seen.MeshLineEnd[1].X, 0.9f);
    EXPECT_EQ(seen.MeshPointCount, 2);
    EXPECT_EQ(seen.MeshGridX, (std::vector<float>{0, 0, 0.5f, 1}));
    EXPECT_EQ(seen.MeshGridCountY, 1);
    // The project net of 4 nodes and 2 elements is expected to be handed on as the old net before
    // the new one replaces it.
    EXPECT_EQ(declar().OldNodeCount, 4);
    EXPECT_EQ(oldSeen.OldNodeX, before.NodeX);
    EXPECT_EQ(oldSeen.OldElementCount, 2);
    EXPECT_EQ(oldSeen.OldElementList, before.ElementList);

    EXPECT_EQ(d.NodeCount, 3);
    EXPECT_EQ(d.NodeX, (std::vector<float>{0, 0, 2, 0})) << "entry 0, the mesher's scratch slot, is not copied";
    EXPECT_EQ(d.ElementCount, 1);
    EXPECT_EQ(d.ElementList.size(), 2u);
    EXPECT_EQ(d.GridX, (std::vector<float>{0, 0, 0.5f, 1}));
    // After the copy, the mesher data is expected to be reset to no nodes and an element list
    // holding only slot 0.
    EXPECT_EQ(orvelo::basDelaunay().MeshNodeCount, 0);
    EXPECT_EQ(orvelo::basDelaunay().MeshElementList.size(), 1u) << "the meshers' net is released";
    EXPECT_TRUE(box->boxes().empty());
}

// When ExitWithoutSaving is already set before the call, GenerateFENet is expected to return 0
// without running the procedure, touching the net or recording the old net.
TEST_F(GenerationTest, RunStateThreeOnEntryChangesNothing) {
    bool ran = false;
    orvelo::operationRunner().Procedures[orvelo::OpGenerateMesh] = [&](ClsRefineWaitMessage&) { ran = true; };
    orvelo::RunControl().RunState(halvex::ExitWithoutSaving);
    EXPECT_EQ(generate(), 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(orvelo::projectNetOf(declar()), before);
    EXPECT_EQ(declar().OldNodeCount, 0);
}

TEST_F(GenerationTest, OnlyAWholeGeneratedNetReplacesTheProjectsNet) {
    // Stopped or failed: the net the meshers held is dropped silently.
    generatorLeaves(1, halvex::ExitWithoutSaving);
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(orvelo::projectNetOf(declar()), before);
    EXPECT_EQ(orvelo::basDelaunay().MeshElementCount, 0);
    EXPECT_TRUE(box->boxes().empty());

    // No net at all (too few outline pieces): the user is told, the run stops.
    orvelo::RunControl().RunState(0);
    generatorLeaves(0);
    box->answer(forms::vbOK);
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(orvelo::projectNetOf(declar()), before);
    EXPECT_EQ(runState(), halvex::ExitWithoutSaving);
    ASSERT_EQ(prompts(), (std::vector<std::string>{text(190013)}));
}

TEST_F(GenerationTest, GridTypeRunsWithoutTheTriangleOptions) {
    orvelo::Declar& d = declar();
    d.MeshType = 3;
    // A grid fine enough for the line and the single points.
    d.GridCountX = 8;
    d.GridX = {0, 0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1};
    d.GridCountY = 8;
    d.GridY = d.GridX;
    d.SmoothMeshFlag = true;
    d.BoundaryFrontPointsFlag = true;
    // Starts as true, so a false value proves the procedure ran and found both flags already
    // cleared.
    bool flagsAtGeneration = true;
    orvelo::operationRunner().Procedures[orvelo::OpGenerateMesh] = [&](ClsRefineWaitMessage&) {
        flagsAtGeneration = d.SmoothMeshFlag || d.BoundaryFrontPointsFlag;
        orvelo::GenerateMeshByType();
    };
    EXPECT_EQ(generate(), 0);
    EXPECT_FALSE(flagsAtGeneration);
    EXPECT_FALSE(d.SmoothMeshFlag);
    EXPECT_EQ(runState(), 0);
    EXPECT_GT(d.ElementCount, 2) << "the grid-based net refined by the size field";
    EXPECT_TRUE(box->boxes().empty());
    EXPECT_EQ(d.DrawingScale, 0.0f) << "no Delaunay generation ran: the transfer takes the nearest node";
    EXPECT_EQ(orvelo::basDelaunay().MarkSize, 0.0f) << "no Delaunay generation ran";
    EXPECT_GT(orvelo::GeometryHelper().UnitFactor(), 0.0f) << "the grid-based tolerances come from the slab";
    // After a triangulation, a grid-based run keeps the scale it set.
    const auto runType = [&](std::int16_t type) {
        d.MeshType = type;
        d.NodeCount = before.NodeCount, d.NodeX = before.NodeX, d.NodeY = before.NodeY;
        d.ElementCount = before.ElementCount, d.ElementList = before.ElementList;
        EXPECT_EQ(generate(), 0);
    };
    runType(5);
    // These are the scale and mark size left by the type-5 triangulation; the type-3 run after it
    // is expected to leave both unchanged.
    const float drawingScale = d.DrawingScale, markSize = orvelo::basDelaunay().MarkSize;
    EXPECT_GT(drawingScale, 0.0f);
    runType(3);
    EXPECT_EQ(d.DrawingScale, drawingScale);
    EXPECT_EQ(orvelo::basDelaunay().MarkSize, markSize);
}

TEST_F(GenerationTest, SmoothingAndFrontPointsFollowTheTriangulation) {
    // The same slab three times: triangulated only, then smoothed, then
    // smoothed and given its front points.
    orvelo::Declar& d = declar();
    d.MinAngle = 25.0f;
    d.MaxElementSize = 0.5f;
    d.MinElementSize = 0.0f;
    // Each call restores the run state and the net from `before`, so the three runs differ only in
    // the two flags.
    auto run = [&](bool smooth, bool frontPoints) {
        orvelo::RunControl().RunState(0);
        d.NodeCount = before.NodeCount;
        d.NodeX = before.NodeX;
        d.NodeY = before.NodeY;
        d.ElementCount = before.ElementCount;
        d.ElementList = before.ElementList;
        d.SmoothMeshFlag = smooth;
        d.BoundaryFrontPointsFlag = frontPoints;
        EXPECT_EQ(generate(), 0);
        EXPECT_EQ(runState(), 0);
        return orvelo::projectNetOf(d);
    };
    const orvelo::ProjectNet plain = run(false, false);
    EXPECT_EQ(d.MinElementSize, 0.0f);
    const orvelo::ProjectNet smoothed = run(true, false);
    EXPECT_EQ(smoothed.ElementList, plain.ElementList);
    EXPECT_NE(smoothed.NodeX, plain.NodeX) << "the free nodes moved";
    const orvelo::ProjectNet both = run(true, true);
    EXPECT_EQ(both.NodeX, smoothed.NodeX) << "every front point would lower the smallest angle";
    EXPECT_EQ(d.MinElementSize, 0.001f) << "rmin raised by the front points";
    EXPECT_TRUE(box->boxes().empty());
}

TEST_F(GenerationTest, AStoppedTriangulationIsNeitherSmoothedNorTaken) {
    orvelo::Declar& d = declar();
    d.MinAngle = 25.0f;
    d.MaxElementSize = 0.5f;
    d.MinElementSize = 0.1f;
    d.SmoothMeshFlag = true;
    d.BoundaryFrontPointsFlag = true;
    // The wait window reports a stop after six progress updates, inside the triangulation; it is
    // set back to 0 right after the call so later runs are not stopped.
    drovik::ClsWaitWindow::stopAfterUpdates(6);
    EXPECT_EQ(generate(), 0);
    drovik::ClsWaitWindow::stopAfterUpdates(0);
    EXPECT_EQ(runState(), halvex::ExitWithoutSaving) << "the smoothing did not set it back to 0";
    EXPECT_EQ(orvelo::projectNetOf(d), before);
    EXPECT_TRUE(box->boxes().empty());
}

TEST_F(GenerationTest, ListsThatDoNotAgreeEndTheRunWithAMessage) {
    generatorLeaves(1);
    // Starts an operation so the test can check that the failing list check ends it.
    orvelo::RunWaitOperation(orvelo::OpDeleteNodesQuiet);
    ASSERT_TRUE(orvelo::operationRunner().CurrentOperation);
    // LineStart still has two entries, so the two line lists no longer agree.
    declar().LineEnd.resize(1);  // a line without its end
    box->answer(forms::vbOK);
    EXPECT_EQ(generate(), -1);
    EXPECT_EQ(runState(), halvex::ExitWithoutSaving);
    EXPECT_EQ(forms::iconOf(box->boxes().at(0).style), forms::vbCritical);
    EXPECT_FALSE(orvelo::operationRunner().CurrentOperation);
    EXPECT_EQ(orvelo::projectNetOf(declar()), before);

    // A grid of 32767 intervals has one line too many for a count.
    orvelo::RunControl().RunState(0);
    declar().LineEnd = declar().LineStart;
    // 32767 intervals need 32768 lines, one more than a 16-bit count holds; the message expected
    // is the runtime's description for error 6.
    declar().GridCountX = 32767;
    box->answer(forms::vbOK);
    EXPECT_EQ(generate(), -1);
    EXPECT_EQ(box->boxes().at(1).prompt, rt::errorDescription(6));
}

TEST_F(GenerationTest, SingularPointPassStepsOncePerOldNode) {
    auto window = std::make_shared<drovik::ClsWaitWindow>();
    orvelo::SetOperationWaitWindowSource([window] { return window.get(); });
    // With four old nodes, the progress maximum, the update count and the final value are each
    // expected to be 4.
    declar().OldNodeCount = 4;
    orvelo::FindSingularPoints();
    EXPECT_EQ(window->statusText(), "Determining singular points");
    EXPECT_EQ(window->progressMax(), 4);
    EXPECT_EQ(window->updateCount(), 4);
    EXPECT_EQ(window->progressValue(), 4);

    // A stop ends the pass and the run; a size field shorter than the old
    // net is reported and does not stop the run.
    drovik::ClsWaitWindow::stopAfterUpdates(2);
    orvelo::FindSingularPoints();
    // Four updates come from the first pass and two more come before the stop.
    EXPECT_EQ(window->updateCount(), 6);
    EXPECT_EQ(runState(), halvex::ExitWithoutSaving);
    orvelo::RunControl().RunState(0);
    drovik::ClsWaitWindow::stopAfterUpdates(0);
    auto fresh = std::make_shared<drovik::ClsWaitWindow>();
    window = fresh;
    orvelo::SetOperationWaitWindowSource([fresh] { return fresh.get(); });
    // Three entries, slot 0 and two sizes, stand against four old nodes.
    declar().NodeTargetSize.resize(3);
    box->answer(forms::vbOK);
    orvelo::FindSingularPoints();
    EXPECT_EQ(box->boxes().size(), 1u);
    EXPECT_EQ(runState(), 0);
}

}  // namespace
