// The messages of the force recovery, the slab sizes, the singular-point
// pass, the net check and the boundary recalculation, told in German with a
// comma locale: the words of the German tables, the numbers with a comma.
#include "wizard_fixture.h"

#include <functional>
#include <regex>

#include "orvelo/delaunay/side_flags.h"
#include "orvelo/forces/size_field.h"
#include "orvelo/project/open_project.h"
#include "orvelo/wizard/boundary_recalc.h"
#include "orvelo/wizard/mesh_generation.h"
#include "orvelo/wizard/regenerate_mesh.h"

namespace {

using orvelo::declar;
using orvelo::straightPiece;

class MessageLocaleTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        orvelo::useLanguageTexts(std::make_unique<quillon::ClsLanguageText>(std::string(OH_PROGDIR) + "/language", "German"));
        halvex::libraryState().DecimalSystem = halvex::SystemComma;
    }
};

// The error text of `step`, or "" when it raises none.
std::string refusal(const std::function<void()>& step) {
    try {
        step();
    } catch (const rt::RuntimeError& error) {
        return error.description();
    }
    return "";
}

// A net of two triangles over (0, 0) .. (4, 3) with node 3 moved to (x, y),
// checked against the rectangle's outline.
std::string netChecked(float x, float y) {
    orvelo::Declar& d = declar();
    d.OutlinePieces = {{}, straightPiece(0, 0, 4, 0), straightPiece(4, 0, 4, 3), straightPiece(4, 3, 0, 3), straightPiece(0, 3, 0, 0)};
    d.OutlinePieceCount = 4;
    orvelo::ProjectNet net;
    net.NodeCount = 4, net.ElementCount = 2;
    net.NodeX = {0, 0, 4, x, 0}, net.NodeY = {0, 0, 0, y, 3};
    net.ElementList.resize(3);
    net.ElementList[1].CornerCount = net.ElementList[2].CornerCount = 3;
    net.ElementList[1].Node = {0, 1, 2, 3, 0}, net.ElementList[2].Node = {0, 1, 3, 4, 0};
    return refusal([&] { orvelo::CheckNetGeometry(net, d, "NET.PL6"); });
}

TEST_F(MessageLocaleTest, MessagesComeFromTheTablesWithTheLocalesDecimalSeparator) {
    orvelo::InternalForcesData forces;
    forces.CalcNodeCount = 3, forces.CalcElementCount = 1;
    forces.CalcNodeX = forces.CalcNodeY = forces.NodalDeflection = forces.NodalRotationX = forces.NodalRotationY = {0, 0, 1, 1};
    forces.CalcCornerCount = {0, 4}, forces.CalcElementCorners = {{}, {0, 1, 2, 3, 4}}, forces.CalcElementGroup = {0, 1};
    forces.GroupThickness = {0, 0.3f}, forces.GroupModulus = {0, 3e7f}, forces.GroupPoisson = {0, 0.2f};
    const auto slab = [](std::int16_t shape, float length, float width) {
        std::tie(declar().SlabShape, declar().SlabLength, declar().SlabWidth, declar().MeshType) = std::make_tuple(shape, length, width, 1);
        return refusal(orvelo::RegenerateMesh);
    };
    const auto statusOfSingularPass = [] {
        auto window = std::make_shared<drovik::ClsWaitWindow>();
        orvelo::SetOperationWaitWindowSource([window] { return window.get(); });
        orvelo::FindSingularPoints();
        orvelo::SetOperationWaitWindowSource({});
        return window->statusText();
    };
    // Two cells of 1.5, the right one halved: its middle node lies on the
    // left cell's side, so the border cannot be traced.
    const auto hangingNode = [] {
        orvelo::ProjectNet net;
        net.NodeCount = 7;
        net.NodeX = {0, 0, 1.5f, 1.5f, 0, 3, 3, 1.5f}, net.NodeY = {0, 0, 0, 3, 3, 0, 3, 1.5f};
        net.ElementList.resize(1);
        for (std::array<std::int16_t, 4> q : {std::array<std::int16_t, 4>{1, 2, 3, 4}, {2, 5, 7, 2}, {7, 6, 3, 7}}) {
            orvelo::NetElement e;
            e.CornerCount = q[3] == q[0] ? 3 : 4;
            for (int k = 0; k < e.CornerCount; ++k) e.Node[k + 1] = q[static_cast<std::size_t>(k)];
            net.ElementList.push_back(e);
            ++net.ElementCount;
        }
        orvelo::BuildElementSideFlags(net.ElementList, nullptr);
        orvelo::setProjectNet(declar(), net);
        declar().RecalculateBoundaryFlag = true;
        return refusal(orvelo::RecalculateMeshBoundary);
    };
    const struct {
        const char* what;
        std::function<std::string()> message;
        const char* number;  // as the comma locale writes it ("" when none)
    } cases[] = {
        {"element without forces", [&] { return refusal([&] { orvelo::RecoverCornerValues(forces, true); }); }, ""},
        {"node sum too large",
         [&] {
             forces.CalcCornerCount = {0, 3}, forces.CalcElementCorners = {{}, {0, 1, 2, 2, 0}};
             return refusal([&] { orvelo::AverageAtNodes(forces, {{}, {0, 0.0f, 3e38f, 3e38f, 0}}); });
         },
         ""},
        {"rectangular slab", [&] { return slab(0, -1.5f, 2.5f); }, "-1,5 mal 2,5"},
        {"annular slab", [&] { return slab(5, 4.5f, 6.5f); }, "nicht 6,5"},
        {"singular-point pass", statusOfSingularPass, ""},
        {"node beyond the project's extent", [] { return netChecked(10.5f, 3.25f); }, "(10,5; 3,25)"},
        {"node outside the outline", [] { return netChecked(4.5f, 3.25f); }, "(4,5; 3,25)"},
        {"node inside a border side", hangingNode, "(1,5; 1,5)"},
    };
    const std::regex english(R"(\b(the|of|must|by|not|gives|Determining|Overflow|Division|Subscript)\b)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = c.message();
        ASSERT_FALSE(message.empty());
        EXPECT_FALSE(std::regex_search(message, english)) << message;
        EXPECT_NE(message.find(c.number), std::string::npos) << message;
    }
}

}  // namespace
