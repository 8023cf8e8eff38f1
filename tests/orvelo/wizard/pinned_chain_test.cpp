// Property: point data placed away from the outline file's single points
// stand where the engineer placed them after three refinements through the
// wizard's operations, for both net types, the boundary recalculated or
// not; a datum a grid-based net could not keep is told as moved; line
// members stay followed by .GL2's sides in every generation. On a
// coarser net the closing note tells per kind how many moved and the
// largest move; a line member whose ends fall on one new node stops the run.
#include "wizard_fixture.h"
#include "../project/node_data_fixture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <tuple>

#include "orvelo/project/data_file_io.h"
#include "orvelo/project/line_members.h"
#include "orvelo/project/node_locator.h"
#include "orvelo/project/point_data.h"
#include "orvelo/project/transfer.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/wizard/input_angle.h"
#include "orvelo/wizard/mesh_generation.h"
#include "orvelo/wizard/pinned_points.h"

namespace {

using orvelo::declar;

std::int16_t nodeAt(double x, double y) {  // 0 when the net has no node there
    for (std::int16_t n = 1; n <= declar().NodeCount; ++n) if (declar().NodeX[n] == x && declar().NodeY[n] == y) return n;
    return 0;
}

std::vector<orvelo::OutlinePiece> square(float a, float b) {
    using orvelo::straightPiece;
    return {{}, straightPiece(a, a, b, a), straightPiece(b, a, b, b), straightPiece(b, b, a, b), straightPiece(a, b, a, a)};
}

void generate() {
    orvelo::Declar& d = declar();
    orvelo::GenerateFENet(d.OutlinePieceCount, d.OutlinePieces, d.NodeCount, d.NodeX, d.NodeY, d.ElementCount, d.ElementList,
                          d.GridCountX, d.GridX, d.GridCountY, d.GridY, d.OpeningCount, d.OpeningPieceCount, d.OpeningPieces,
                          d.LineCount, d.LineStart, d.LineEnd, d.SinglePointCount, d.SinglePoints, d.LengthUnit, d.LengthFactor,
                          d.NumberFormat);
}

std::vector<orvelo::PointDataPlace> places() {
    std::vector<orvelo::PointDataPlace> read;
    return orvelo::ReadPointDataPlaces(orvelo::projectNetOf(declar()), read) ? read : decltype(read){};
}

class PinnedChainTest : public WizardTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    // Opens dir + RAFT with the wizard's defaults, the net type and outline
    // of the test; a grid-based net on a grid of 3 x 2.5 that misses most
    // old nodes.
    void openProject(const std::string& dir) {
        orvelo::Declar& d = declar();
        d.ProjectPath = dir + "RAFT.PO1", d.DataDir = dir, d.ProjectName = "RAFT";
        orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
        const auto [triangles, recalculate] = GetParam();
        d.MeshType = triangles ? 5 : 3;
        d.RecalculateBoundaryFlag = recalculate;
        d.MinAngle = 30.0f, d.MaxElementSize = 1.0f, d.MinElementSize = 0.25f;
        d.SmoothMeshFlag = d.BoundaryFrontPointsFlag = true;
        if (!triangles) d.GridCountX = d.GridCountY = 4, d.GridX = {0, 0, 3, 6, 9, 12}, d.GridY = {0, 0, 2.5f, 5, 7.5f, 10};
    }

    // Every point datum onto a random node that is no single point (distinct
    // within a file).
    void scatterPointData() {
        const orvelo::Declar& d = declar();
        std::vector<std::int16_t> free;
        for (std::int16_t n = 1; n <= d.NodeCount; ++n)
            if (std::none_of(d.SinglePoints.begin() + 1, d.SinglePoints.end(),
                             [&](const auto& p) { return p.X == d.NodeX[n] && p.Y == d.NodeY[n]; }))
                free.push_back(n);
        orvelo::BasData& b = orvelo::basData();
        for (const orvelo::PointDataFile& entry : orvelo::PointDataFiles()) {
            if (orvelo::ReadNodeDataFile(entry.file) != orvelo::DataFileRead::Read) continue;
            std::shuffle(free.begin(), free.end(), rng);
            std::copy_n(free.begin(), orvelo::NodeDataFileNodeCount(b, entry.file),
                        orvelo::NodeDataFileNodes(b, entry.file).begin() + 1);
            ASSERT_TRUE(orvelo::WriteNodeDataFile(entry.file));
        }
        ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
        drawMembers();
        ASSERT_TRUE(orvelo::WriteLineMembers());
    }

    // Six members of the unit grid clear of the opening (4, 3)-(6, 5): along
    // sides of its net (border's too) and across its triangles, overlapping.
    void drawMembers() {
        static constexpr int kSteps[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}, {2, 1}, {1, 2}, {2, -1}, {1, -2}};
        orvelo::BasData& b = orvelo::basData();
        b.MemberCount = 0, b.MemberPropertySet = b.MemberStartNode = b.MemberEndNode = {0};
        while (b.MemberCount < 6) {
            const int x = static_cast<int>(rng() % 13), y = static_cast<int>(rng() % 9), n = 1 + static_cast<int>(rng() % 6);
            const auto [dx, dy] = kSteps[rng() % 8];
            bool through = false;
            for (int t = 1; t < 10 * n; ++t) through |= std::abs(x + dx * t / 10.0 - 5) < 1 && std::abs(y + dy * t / 10.0 - 4) < 1;
            const std::int16_t from = nodeAt(x, y), to = nodeAt(x + n * dx, y + n * dy);
            if (!through && from && to) ++b.MemberCount, b.MemberPropertySet.push_back(1), b.MemberStartNode.push_back(from), b.MemberEndNode.push_back(to);
        }
    }

    // Each of the six members is covered over its whole length by .GL2's sides.
    static void expectMembersFollowed() {
        ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
        const orvelo::BasData& b = orvelo::basData();
        ASSERT_EQ(b.MemberCount, 6);
        std::ifstream gl2(orvelo::CurrentProjectFile("GL2"));
        const auto number = [&gl2] { std::string line; return std::getline(gl2, line) ? std::strtod(line.c_str(), nullptr) : 0.0; };
        std::vector<std::pair<int, int>> edges(static_cast<std::size_t>(number()));
        for (auto& [p, q] : edges) p = static_cast<int>(number()), q = static_cast<int>(number()), number(), number();
        const auto at = [](int n) { return std::complex<double>(declar().NodeX[n], declar().NodeY[n]); };
        for (int k = 1; k <= b.MemberCount; ++k) {
            const std::complex<double> a = at(b.MemberStartNode[k]), u = at(b.MemberEndNode[k]) - a;
            double covered = 0.0;  // the share of the member on sides (which never overlap)
            for (const auto& [p, q] : edges) {
                const std::complex<double> s = (at(p) - a) / u, t = (at(q) - a) / u;  // the member from 0 to 1
                if (std::abs(s.imag() * u) < 1e-4 && std::abs(t.imag() * u) < 1e-4)
                    covered += std::max(0.0, std::min(1.0, std::max(s.real(), t.real())) - std::max(0.0, std::min(s.real(), t.real())));
            }
            EXPECT_NEAR(covered * std::abs(u), std::abs(u), 1e-4) << "member " << k << " from " << a;
        }
    }

    std::mt19937 rng;
};

TEST_P(PinnedChainTest, PointDataStayWhereTheEngineerPlacedThem) {
    orvelo::Declar& d = declar();
    for (unsigned seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        rng.seed(seed);
        std::string dir = folder.path("s" + std::to_string(seed) + "g0/");
        ohtest::CopySampleProject(dir);
        openProject(dir);
        scatterPointData();
        const std::vector<orvelo::PointDataPlace> original = places();
        std::size_t told = 0;  // data the closing notes say moved
        for (int generation = 1; generation <= 3; ++generation) {
            openProject(dir);
            d.ProjectCount = 1, d.ProjectList = {std::string(), "RAFT"};
            orvelo::RunWaitOperation(orvelo::OpRecalculateBoundary);
            if (generation == 1) orvelo::RunWaitOperation(orvelo::OpInternalForces);  // the sample's results
            else d.NodeTargetSize.assign(static_cast<std::size_t>(d.NodeCount) + 1, 0.0f);  // then a field of its own
            for (std::int16_t n = 1; generation > 1 && n <= d.NodeCount; ++n)
                d.NodeTargetSize[n] = 0.45f + 0.2f * std::sin(0.7f * d.NodeX[n] + 0.4f * d.NodeY[n] + seed);
            generate();
            dir = folder.path("s" + std::to_string(seed) + "g" + std::to_string(generation) + "/");
            std::filesystem::create_directory(dir);
            d.OutputDir = dir, d.OutputName = "RAFT";
            orvelo::RunWaitOperation(orvelo::OpCopyProjectFiles);
            orvelo::RunWaitOperation(orvelo::OpTransferData);
            ASSERT_EQ(orvelo::RunControl().RunState(), 0) << "generation " << generation;
            ASSERT_TRUE(box->boxes().empty()) << box->boxes().front().prompt;
            expectMembersFollowed();
            const std::string note = orvelo::TakeTransferLossNote();  // "kind: count ..." a line
            for (std::size_t at = note.find(": "); at != std::string::npos; at = note.find(": ", at + 2))
                told += std::strtoul(note.c_str() + at + 2, nullptr, 10);
        }
        EXPECT_GT(d.ElementCount, 2 * 184) << "the nets follow the size field, finer each time";
        // Judged against the original project, not against the last step.
        const std::vector<orvelo::PointDataPlace> now = places();
        ASSERT_EQ(now.size(), original.size());
        std::size_t elsewhere = 0;
        for (std::size_t k = 0; k < now.size(); ++k) {
            if (std::abs(now[k].x - original[k].x) < 1e-3f && std::abs(now[k].y - original[k].y) < 1e-3f) continue;
            ++elsewhere;
            EXPECT_FALSE(std::get<0>(GetParam())) << "datum " << k << " placed at (" << original[k].x << ", "
                                           << original[k].y << ") stands at (" << now[k].x << ", " << now[k].y << ")";
        }
        EXPECT_LE(elsewhere, told) << "moved without a word";
        EXPECT_LE(elsewhere, original.size() / 5);
    }
}

INSTANTIATE_TEST_SUITE_P(NetTypesAndOutlines, PinnedChainTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Triangles" : "GridBased") +
                                    (std::get<1>(info.param) ? "Recalculated" : "FromOutlineFile");
                         });

// The springs and supports are point data also where the calculation method
// leaves their files unread (method 13): carried all the same, so pinned
// and their moves told. (A line member whose ends fall on one new node
// stopping the run: transfer_test.)
class PointMoves : public WizardTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(PointMoves, OnACoarserNetMovesAreToldPerKind) {
    orvelo::Declar& d = declar();
    d.ProjectPath = copySample(), d.DataDir = d.CurrentDataDir = folder.path("raft/");
    d.ProjectName = d.CurrentProjectName = "RAFT";
    std::filesystem::create_directory(d.OutputDir = folder.path("out/")), d.OutputName = "OUT";
    orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);
    if (GetParam() != 0) d.AnalysisMethod = GetParam();
    const std::vector<orvelo::PointDataPlace> original = places();
    orvelo::setProjectNet(d, gridProjectNet(8, 5, 1.6f));  // cells of 1.6: most data move
    d.DrawingScale = 0.05f;
    orvelo::RunWaitOperation(orvelo::OpCopyProjectFiles);
    orvelo::RunWaitOperation(orvelo::OpTransferData);
    ASSERT_EQ(runState(), 0);
    // Each datum at the nearest new node; the kind's count and largest move.
    std::map<orvelo::TransferKind, std::pair<int, double>> moved;
    for (const orvelo::PointDataPlace& p : original) {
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
        const std::string kindText = text(orvelo::TransferKindTextNo(kind));
        EXPECT_NE(note.find(text(190340, {"|1", kindText, "|2", what.first, "|3", std::string(largest), "|4", d.LengthUnit})),
                  std::string::npos) << kindText << " in\n" << note;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, PointMoves, ::testing::Values(std::int16_t(0), std::int16_t(13)));

// The sample opened for a triangulated net of size r everywhere.
class HeldData : public WizardTest {
protected:
    void openSample(float r, const std::string& name = "raft") {
        orvelo::Declar& d = declar();
        d.ProjectPath = copySample(name), d.DataDir = d.CurrentDataDir = folder.path(name + "/"), d.ProjectName = d.CurrentProjectName = "RAFT";
        orvelo::RunControl().RunState(0), orvelo::RunWaitOperation(orvelo::OpOpenSourceProject);  // a run of its own
        d.MeshType = 5, d.RecalculateBoundaryFlag = false, d.MinAngle = 30.0f, d.MaxElementSize = r, d.MinElementSize = r / 4.0f;
        d.NodeTargetSize.assign(static_cast<std::size_t>(d.NodeCount) + 1, r);
    }
    // Springs of the sample's first kind at nodes 1..count.
    static void springsAtNodes(std::int16_t count) {
        orvelo::BasData& b = orvelo::basData();
        ASSERT_EQ(orvelo::ReadNodeDataFile(orvelo::NodeDataFile::P35), orvelo::DataFileRead::Read);
        for (auto* list : {&b.SpringValues, &b.SpringValueB, &b.SpringValueC}) list->resize(count + 1, (*list)[1]);
        b.SpringCount = count, b.SpringCode.resize(count + 1, b.SpringCode[1]), b.SpringNodes.resize(count + 1);
        for (std::int16_t n = 1; n <= count; ++n) b.SpringNodes[n] = n;
        ASSERT_TRUE(orvelo::WriteNodeDataFile(orvelo::NodeDataFile::P35));
    }
};

// Springs at every node at r = 2 hold the old net, and the note says so;
// the sample's own data leave a net that follows the sizes without a note.
TEST_F(HeldData, DataAtEveryNodeHoldTheNetAndTheNoteSaysSo) {
    for (const bool held : {false, true}) {
        openSample(2.0f);
        if (held) springsAtNodes(declar().NodeCount);
        generate();
        ASSERT_EQ(runState(), 0);
        EXPECT_EQ(orvelo::TakeHeldNetNote(), held ? text(190404, {"|1", 116, "|2", 116, "|3", declar().ElementCount, "|4", 53}) : "");
    }
    EXPECT_EQ(declar().NodeCount, 116);
    EXPECT_TRUE(box->boxes().empty());
}

// Springs at 24,897 nodes of quadrilaterals need more triangles than a net may hold: told
// (before a triangulated run, at the limit in a grid-based one) with their file; the net stays.
TEST_F(HeldData, DataBeyondAnyNetAreToldWithTheirFile) {
    for (const std::int32_t type : {5, 3}) {
        const std::string name = "raft" + std::to_string(type);
        openSample(1.0f, name);
        orvelo::Declar& d = declar();
        d.MeshType = type, d.OpeningCount = 0, d.OpeningPieceCount = {0}, d.OpeningPieces = {{}};
        orvelo::ProjectNet& net = d.SourceNet = {};  // cells of 1/16 over the 12 x 8 slab
        const auto at = [](int x, int y) { return static_cast<std::int16_t>(1 + x + 193 * y); };
        for (int j = 0; j <= 128; ++j)
            for (int i = 0; i <= 192; ++i) {
                net.NodeX.push_back(i / 16.0f), net.NodeY.push_back(j / 16.0f);
                if (i < 192 && j < 128) net.ElementList.push_back({4, {0, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, {}});
            }
        net.NodeCount = static_cast<std::int16_t>(net.NodeX.size() - 1), net.ElementCount = static_cast<std::int16_t>(net.ElementList.size() - 1);
        springsAtNodes(net.NodeCount);
        box->answer(forms::vbOK);
        generate();
        EXPECT_EQ(runState(), 3);
        // 191 x 127 inside, 640 on the border: 2 x 24257 + 640 - 2 triangles.
        const std::string told = text(type == 5 ? 190403 : 190405, {"|1", 24897, "|2", 24897, "|3", text(orvelo::TransferKindTextNo(orvelo::TransferKind::Springs)),
                                                                    "|4", folder.path(name + "/RAFT.P35"), "|5", 49152});
        ASSERT_FALSE(prompts().empty());
        EXPECT_NE(prompts().back().find(told), std::string::npos) << prompts().back();
        EXPECT_EQ(d.NodeCount, 116) << "the project keeps its net";
    }
}

// A member the new net cannot follow stops the run unwritten, naming member, file and place: across
// the opening, 5 cm off the border, 2 mm beside another's end, a chord of a round opening divided.
TEST_F(HeldData, AMemberTheNetCannotFollowStopsTheRunByName) {
    struct Case { float x1, y1, x2, y2, shiftY; std::int32_t text; const char* place; };  // shiftY moves (x2, y2) up
    for (const Case& c : {Case{3, 4, 7, 4, 0.0f, 190400, "4, 4"}, Case{0, 0, 12, 0, 0.05f, 190401, "0.444, 0.00185"},
                          Case{0, 0, 12, 4, 0.0f, 190406, "6, 2.002"}, Case{4, 4, 5, 3, 0.0f, 190407, "4, 4"}}) {
        SCOPED_TRACE(c.text);
        const std::string name = "raft" + std::to_string(c.text);
        openSample(c.text == 190407 ? 0.25f : 1.0f, name);  // (at r = 1 the arc's one chord is the member)
        const std::size_t shown = prompts().size();
        orvelo::Declar& d = declar();
        ASSERT_EQ(orvelo::ReadLineMembersFile(), orvelo::DataFileRead::Read);
        orvelo::BasData& b = orvelo::basData();
        b.MemberStartNode[1] = nodeAt(c.x1, c.y1), b.MemberEndNode[1] = nodeAt(c.x2, c.y2);
        d.SourceNet.NodeY[b.MemberEndNode[1]] += c.shiftY;
        if (c.text == 190407)  // the opening a circle of radius 1 through (4, 4) and (5, 3)
            d.OpeningPieceCount = {0, 4}, d.OpeningPieces = {{}, {{}, orvelo::arcPiece(6, 4, 5, 5, 5, 4, true), orvelo::arcPiece(5, 5, 4, 4, 5, 4, true),
                                                               orvelo::arcPiece(4, 4, 5, 3, 5, 4, true), orvelo::arcPiece(5, 3, 6, 4, 5, 4, true)}};
        if (c.text == 190406)  // a second member ends beside the first
            b.MemberCount = 2, b.MemberPropertySet.push_back(1), b.MemberStartNode.push_back(nodeAt(6, 1)),
            b.MemberEndNode.push_back(nodeAt(6, 2)), d.SourceNet.NodeY[nodeAt(6, 2)] += 0.002f;
        ASSERT_TRUE(orvelo::WriteLineMembers());
        box->answer(forms::vbOK);
        generate();
        EXPECT_EQ(runState(), 3);
        ASSERT_EQ(prompts().size(), shown + 1);
        EXPECT_EQ(prompts().back(), text(c.text, {"|1", 1, "|2", folder.path(name + "/RAFT.GL1"), "|3", c.place}));
        EXPECT_EQ(d.NodeCount, 116);
    }
}

// A generator's refusal of a member's line names the member at the generator's place; one of the
// outline file's own line (or a place nearest it) stays as it is.
TEST_F(WizardTest, GeneratorRefusalsOfAMembersLineNameTheMember) {
    orvelo::BasDelaunay& m = orvelo::basDelaunay();
    m.MeshLineStart = {{}, {0, 0}, {1, 1}, {5, 0}}, m.MeshLineEnd = {{}, {4, 0}, {3, 3}, {5, 4}};
    const std::vector<std::int16_t> owners{0, 0, 7, 9};  // line 1 the file's
    const auto named = [&owners](const std::string& said) { return orvelo::MemberNamedRefusal(said, owners, "F.GL1"); };
    const auto member = [](int number, int k, const char* place) { return text(number, {"|1", k, "|2", "F.GL1", "|3", place}); };
    EXPECT_EQ(named(text(190240, {"|1", 2, "|2", "11.31, 0.4325"})), member(190401, 7, "11.31, 0.4325"));
    EXPECT_EQ(named(text(190241, {"|1", 3, "|2", 1, "|3", "-2, 1e-05"})), member(190401, 9, "-2, 1e-05"));
    EXPECT_EQ(named(text(190242, {"|1", 1, "|2", 3, "|3", "5, 2"})), member(190401, 9, "5, 2"));
    EXPECT_EQ(named(text(190095, {"|1", "5.1, 2"})), member(190402, 9, "5.1, 2"));
    EXPECT_EQ(named(text(190095, {"|1", "5,1; 2"})), member(190402, 9, "5,1; 2"));  // decimal commas
    EXPECT_EQ(named(text(190240, {"|1", 1, "|2", "2, 0"})), "");
    EXPECT_EQ(named(text(190095, {"|1", "2, 0.1"})), "");
}

// Closing notes on pinned data. The sample's outline cut back to x <= 10:
// the data beyond are counted (its member, then outside the slab, removed).
TEST_F(HeldData, PlacesOfPointDataOutsideTheNewSlabAreCounted) {
    openSample(1.0f);
    std::filesystem::remove(folder.path("raft/RAFT.GL1"));
    const std::vector<orvelo::PointDataPlace> all = places();
    const auto beyond = static_cast<std::int32_t>(std::count_if(all.begin(), all.end(), [](const auto& p) { return p.x > 10.01f; }));
    ASSERT_GT(beyond, 0);
    declar().OutlinePieces = square(0, 10), declar().MinAngle = 25, declar().RecalculateBoundaryFlag = true;  // the outline in hand
    generate();
    ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
    EXPECT_EQ(orvelo::PinnedOutsideNote(), text(190423, {"|1", beyond}));
}

// A datum 4 mm from an opening or another datum: both net types leave small
// angles, named in the note with the distance; a datum far off is not blamed.
TEST_F(WizardTest, ASmallAngleAtCloseDataNamesThem) {
    const auto s = orvelo::TransferKind::Springs;
    const std::vector<std::vector<orvelo::PointDataPlace>> layouts = {{{s, 5.3f, 3.996f, ""}}, {{s, 2.3f, 7.3f, ""}, {s, 2.304f, 7.3f, ""}}, {{s, 2.5f, 2.5f, ""}}};
    for (const std::int16_t type : {5, 3})
        for (std::size_t layout = 0; layout < 3; ++layout) {
            SCOPED_TRACE("type " + std::to_string(type) + ", layout " + std::to_string(layout));
            orvelo::resetDeclar(), orvelo::resetBasDelaunay(), orvelo::resetBasOrvelo();
            orvelo::Declar& d = orvelo::declar();
            d.MeshType = type, d.MinAngle = 30, d.MaxElementSize = 1, d.MinElementSize = 0.25f, d.NodeCount = 4, d.ElementCount = 2;
            d.CurrentDataDir = folder.path(""), d.CurrentProjectName = "NET", d.OutlinePieces = square(0, 10), d.LengthUnit = "[m]";
            d.OpeningCount = 1, d.OpeningPieceCount = {0, 4}, d.MaxOpeningPieces = 4, d.OpeningPieces = {{}, square(4, 6)};
            d.GridCountX = d.GridCountY = 10, d.GridX = d.GridY = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
            d.NodeX = {0, -1, 11, 11, -1}, d.NodeY = {0, -1, -1, 11, 11}, d.NodeTargetSize = {0, 1, 1, 1, 1}, d.SinglePoints.assign(1, {});
            d.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}, {3, {0, 1, 3, 4, 0}, {}}};
            if (layout == 2) d.LineStart = {{}, {6.004f, 4.5f}}, d.LineEnd = {{}, {8.0f, 4.5f}};  // its own small angles
            const auto& data = layouts[layout];
            for (const auto& p : data) d.SinglePoints.push_back({p.x, p.y});
            generate();
            ASSERT_EQ(runState(), 0) << ::testing::PrintToString(prompts());
            const std::string note = orvelo::SmallestAngleNote(d, data), plain = orvelo::SmallestAngleNote(d);
            if (type == 3 && layout == 1 && plain.empty()) {  // a grid-based net may keep its angle beside two close data
                EXPECT_GE(orvelo::SmallestNetAngle(d), 15.0 - 0.05); continue;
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
