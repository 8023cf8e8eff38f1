// What a host's user reads when a member of the library is called with
// values it cannot take: every message, shown by the member or raised to the
// host, names the member, never a bare run-time description.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "halvex/dialogs/c_common_dialog.h"
#include "halvex/dialogs/cls_show_dialog.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/dialogs/instan_graphic.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/settings/cls_draw_chart.h"
#include "halvex/settings/cls_geo_graphic.h"
#include "halvex/settings/cls_inerface_setting.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/errors.h"
#include "tests/halvex/dialogs/dialog_fixture.h"

namespace {

using namespace halvex;

// A GraphicObject whose window handle is 0, passed to CopyWMFile so that it has no window to copy
// from.
class NoWindow : public GraphicObject {
public:
    std::int32_t hwnd() const override { return 0; }
    std::string Caption() const override { return "Plan"; }
};

class MemberMessagesTest : public dialogtest::DialogTest {};

TEST_F(MemberMessagesTest, EveryMessageOfAMemberCalledOutOfRangeNamesTheMember)
{
    ClsShowDialog facade;
    GCommonDialog layer;
    cCommonDialog dialog;
    ClsValmor valmor;
    rt::VArray none;
    rt::VArray garbage;  // elements 1 to 4, each "garbage"
    garbage.redim(1, 4);
    for (std::int32_t i = 1; i <= 4; ++i) garbage.at(i) = rt::Variant("garbage");
    rt::VArray notFinite;  // NaN and infinite margins
    notFinite.redim(1, 4);
    // Odd i gives NaN and even i gives HUGE_VAL, so elements 1 and 3 are NaN and 2 and 4 are
    // infinite.
    for (std::int32_t i = 1; i <= 4; ++i) notFinite.at(i) = rt::Variant(i % 2 ? std::nan("") : HUGE_VAL);
    rt::VArray wide;  // margins of 20 cm on every side: no paper left
    wide.redim(1, 4);
    for (std::int32_t i = 1; i <= 4; ++i) wide.at(i) = rt::Variant(20.0f);
    std::int32_t hdc = 0;
    std::string file, dir, name;
    float size = 0;
    bool held = true;
    std::vector<std::int32_t> handles;
    PrintDlgArgs print;
    // 70000 is more than an Integer can hold (32767).
    print.FromPage = 70000;
    PageSetupDlgArgs page;
    // 1e30 is finite, so only a range check, not a NaN test, can refuse it.
    page.LeftMargin = 1e30f;
    SaveFileNameArgs save;
    // One character longer than kFileBuffer.
    save.Filename = std::string(kFileBuffer + 1, 'a');
    const std::int16_t rows = 2;
    forms::Form form("frmHost", [](forms::Form& f) {
        f.addControl(forms::Kind::Label, "lblPlain");
        f.addControl(forms::Kind::TextBox, "txtEntry");
    });
    // The same label is passed to AddCmbData, StartWait, StatusWait and StatusClear, none of which
    // can use it.
    forms::Control& label = form.control("lblPlain");  // no list, no panels
    // InputType reads a control whose text is a valid number, so its refusal must come from the
    // NaN argument.
    form.control("txtEntry").Text("5");
    // Each entry pairs the name every message must contain with one call. Repeated names test
    // distinct bad inputs, such as GetPaperSize with no margins, with NaN or infinite margins, and
    // with 20 cm margins. The entry named GCommonDialog.GetPageMargine calls
    // facade.CreatePrinterDevice, so the message must name the inner member that refuses the
    // margins.
    const std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"ClsShowDialog.CopyWMFile", [&] { facade.CopyWMFile(file, hdc, 8000, 0, 0, 0, 0, NoWindow()); }},
        {"ClsShowDialog.ShowPageSetupDialog", [&] { facade.ShowPageSetupDialog(0, hdc, "T", garbage, garbage); }},
        {"ClsShowDialog.GetPaperSize", [&] { facade.GetPaperSize(0, none, size, size); }},
        {"ClsShowDialog.ShowSaveFile", [&] { facade.ShowSaveFile(0, file, folder(), dir, name, none); }},
        {"ClsShowDialog.SeparateFileAndDir", [&] { facade.SeparateFileAndDir(std::string(40000, 'a'), dir, name); }},
        {"InstanGraphic.GetShortPathName", [&] { InstanGraphic().GetShortPathName(folder() + "/missing.wmf"); }},
        {"GCommonDialog.GetPageMargine", [&] { layer.GetPageMargine(0, "T", garbage, none); }},
        {"ClsShowDialog.GetPaperSize", [&] { facade.GetPaperSize(0, notFinite, size, size); }},
        {"ClsShowDialog.GetPaperSize", [&] { facade.GetPaperSize(0, wide, size, size); }},
        {"GCommonDialog.GetPageMargine", [&] { facade.CreatePrinterDevice(hdc, "T", garbage, notFinite); }},
        {"ClsInerfaceSetting.GetIndexFromKey", [&] { ClsInerfaceSetting().GetIndexFromKey("Zoom(1e40)"); }},
        {"GCommonDialog.VBPrintDlg", [&] { layer.VBPrintDlg(print); }},
        {"GCommonDialog.VBPageSetupDlg", [&] { layer.VBPageSetupDlg(page); }},
        {"GCommonDialog.VBGetSaveFileName", [&] { layer.VBGetSaveFileName(save); }},
        {"cCommonDialog.ShowPrinter", [&] { dialog.Copies(70000), dialog.ShowPrinter(); }},
        {"ClsGeoGraphic.DelPaintAndPenobject", [&] { ClsGeoGraphic().DelPaintAndPenobject(held, handles, handles); }},
        {"ClsValmor.ShowGridInput",
         [&] { valmor.NoColGrid(3), valmor.ShowGridInput(none, none, none, none, none, ""); }},
        {"ClsValmor.ShowGroupList", [&] { valmor.ShowGroupList("", "", none, none); }},
        {"ClsValmor.ResolveString", [&] { valmor.ResolveString("|1", none); }},
        {"ClsValmor.CIntPrivate", [&] { valmor.CIntPrivate(rt::Variant(1e300)); }},
        {"ClsValmor.InputType", [&] { valmor.InputType(form.control("txtEntry"), 2, std::nan(""), 0); }},
        {"ClsValmor.AddCmbData", [&] { valmor.AddCmbData(label, 3, 1); }},
        {"ClsValmor.StartWait", [&] { valmor.StartWait(nullptr, 2, &label); }},
        {"ClsValmor.StatusWait", [&] { valmor.StatusWait(label, 2); }},
        {"ClsValmor.StatusClear", [&] { valmor.StatusClear(label); }},
        {"ClsDrawChart.DrawChart",
         [&] { ClsDrawChart().DrawChart(1, 2, rows, 1, "X", "Y", none, "T", none, none, false, none, 0, 1, 0, ""); }},
    };
    for (const auto& [member, call] : calls) {
        // A fresh ScopedMsgBox for each call makes boxes() hold only this call's messages.
        forms::ScopedMsgBox boxes;
        // Answers OK to up to four boxes, enough for a member that shows several.
        for (int i = 0; i < 4; ++i) boxes->answer(forms::vbOK);
        std::vector<std::string> messages;
        // Both paths are collected: a thrown RuntimeError adds its description and each shown box
        // adds its prompt, so a member that does both is checked on every message. Any other
        // exception escapes and fails the test.
        try {
            call();
        } catch (const rt::RuntimeError& error) {
            messages.push_back(error.description());
        }
        for (const auto& box : boxes->boxes()) messages.push_back(box.prompt);
        // An empty list means the member neither threw nor showed a box, so it accepted the bad
        // values.
        EXPECT_FALSE(messages.empty()) << member << " took the values";
        // For example, "ClsValmor.ResolveString" must appear in the text, and a bare "Subscript
        // out of range" fails.
        for (const std::string& message : messages) EXPECT_NE(message.find(member), std::string::npos) << message;
    }
}

}  // namespace
