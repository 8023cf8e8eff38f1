// Messages in German with a comma locale: no English word, numbers and places with the comma.
#include "wizard_fixture.h"

#include <functional>
#include <regex>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/kernel.h"
#include "orvelo/forces/size_field.h"
#include "orvelo/gridmesh/polar_mesh.h"
#include "orvelo/project/open_project.h"
#include "orvelo/wizard/mesh_generation.h"
#include "orvelo/wizard/regenerate_mesh.h"

using orvelo::declar;

// The triangle (0, 0), (4, 0), (x, y) checked as the net of the rectangle (0, 0) .. (4, 3).
static void checkNet(float x, float y) {
    using orvelo::straightPiece;
    // The rectangle (0,0) to (4,3) is given as four straight pieces behind an empty entry 0.
    declar().OutlinePieces = {{}, straightPiece(0, 0, 4, 0), straightPiece(4, 0, 4, 3), straightPiece(4, 3, 0, 3), straightPiece(0, 3, 0, 0)};
    declar().OutlinePieceCount = 4;
    orvelo::ProjectNet net;
    // Three nodes and one triangle with corners 1, 2 and 3 after the empty slot 0; with (4.5,
    // 3.25), the third corner lies outside the rectangle.
    net.NodeCount = 3, net.ElementCount = 1, net.NodeX = {0, 0, 4, x}, net.NodeY = {0, 0, 0, y}, net.ElementList = {{}, {3, {0, 1, 2, 3, 0}, {}}};
    orvelo::CheckNetGeometry(net, declar(), "NET.PL6");
}

// The slab outline of the meshers' data as these pieces, then its check.
static void checkOutline(std::vector<orvelo::OutlinePiece> pieces) {
    // An empty entry 0 goes first, so the count is the list size minus one.
    pieces.insert(pieces.begin(), orvelo::OutlinePiece{});
    orvelo::basDelaunay().MeshOutlineCount = static_cast<std::int16_t>(pieces.size() - 1);
    orvelo::basDelaunay().MeshOutline = std::move(pieces);
    orvelo::CheckSlabDescription("SLAB.PL8");
}

TEST_F(WizardTest, MessagesComeFromTheTablesWithTheLocalesDecimalSeparator) {
    using orvelo::straightPiece;
    orvelo::useLanguageTexts(std::make_unique<quillon::ClsLanguageText>(std::string(OH_PROGDIR) + "/language", "German"));
    // German texts and the comma as decimal separator, so 1.5 is expected to read 1,5.
    halvex::libraryState().DecimalSystem = halvex::SystemComma;
    auto window = std::make_shared<drovik::ClsWaitWindow>();
    orvelo::SetOperationWaitWindowSource([window] { return window.get(); });
    orvelo::InternalForcesData forces;  // one triangle naming a node the net lacks
    // There are two nodes, but the triangle's corners name nodes 1, 2 and 3.
    forces.CalcNodeCount = 2, forces.CalcElementCount = 1, forces.CalcCornerCount = {0, 3}, forces.CalcElementGroup = {0, 1};
    forces.CalcElementCorners = {{}, {0, 1, 2, 3, 0}}, forces.GroupThickness = forces.GroupModulus = forces.GroupPoisson = {0, 1};
    // An empty number is found in any message, so for those cases only the word check applies.
    const std::pair<std::function<void()>, std::string> cases[] = {  // a step, a number it names
        {[&] { orvelo::RecoverCornerValues(forces, true); }, ""},
        {[&] { forces.CalcElementCorners[1][3] = 2; orvelo::AverageAtNodes(forces, {{}, {0, 0, 3e38f, 3e38f, 0}}); }, ""},
        {[] { std::tie(declar().SlabLength, declar().SlabWidth, declar().MeshType) = std::make_tuple(-1.5f, 2.5f, 1);
              // Slab length -1.5 and width 2.5 are expected to appear as -1,5 mal 2,5.
              orvelo::RegenerateMesh(); }, "-1,5 mal 2,5"},
        {orvelo::FindSingularPoints, ""},
        {[] { checkNet(4.5f, 3.25f); }, "(4,5; 3,25)"},
        {[] { checkOutline({straightPiece(0, 0, 4.5f, 3), straightPiece(4.5f, 3, 4.5f, 0), straightPiece(4.5f, 0, 0, 3), straightPiece(0, 3, 0, 0)}); },
         "(4,5; 0)"},
        {[] { checkOutline({straightPiece(0, 0, 4, 0), straightPiece(4, 0, 4, 3), straightPiece(4, 3, 0, 3), straightPiece(0, 3, 0, 0.25f)}); },
         "(0; 0,25)"},
        {[] { orvelo::CheckPolarInput(5, 10.5f, 12.25f, 4, 6); }, "12,25"},
        {[] { orvelo::CheckPolarInput(2, 10.0f, 0.0f, 4, 3); }, ""},
        {[] { orvelo::RaiseGeneratorFault(); }, "message_locale_test.cpp"},
        {[] { orvelo::basDelaunay().MeshNodeCount = 32767; orvelo::AppendNode(0, 0); }, "32767"},
    };
    // The cases run in order on shared state, so each step sees what the earlier ones left, such
    // as the changed forces corners.
    for (const auto& [step, number] : cases) {
        std::string message;  // the error's description, else the status line shown
        try {
            // A step that throws nothing is judged by the status line it left on the wait window.
            step(), message = window->statusText();
        } catch (const rt::RuntimeError& error) {
            message = error.description();
        }
        // Any of these English words, matched as a whole word, fails the case.
        EXPECT_FALSE(std::regex_search(message, std::regex(R"(\b(the|of|must|by|not|would|gives|Determining)\b)"))) << message;
        EXPECT_NE(message.find(number), std::string::npos) << message;
    }
}
