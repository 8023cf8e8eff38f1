// A host of the installed library calling the members of the settings
// classes (and the settings writers of the others) with values no caller
// should pass. A member that reports its own errors is called without a try
// block and must show one message naming itself and the argument; one the
// headers and docs/hosts.md say throws must throw a run-time error naming
// both and show none. Message boxes are answered by the host; a window the
// library opens is closed at once. Exits 0 when every call behaved so.
//   bad_values [<interface language: English, German, Arabic>]
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "halvex/dialogs/cls_show_dialog.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/dialogs/instan_graphic.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/settings/cls_draw_chart.h"
#include "halvex/settings/cls_geo_graphic.h"
#include "halvex/settings/cls_inerface_setting.h"
#include "halvex/settings/setting_class.h"
#include "platform/forms/input.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/qt/application.h"
#include "platform/forms/screen.h"
#include "platform/forms/scripted_dialogs.h"
#include "platform/forms/settings.h"
#include "platform/runtime/errors.h"

namespace {

int failures = 0;
void fail(const std::string& what)
{
    std::printf("FAILED %s\n", what.c_str());
    ++failures;
}

struct Window : halvex::IPlacedForm {
    std::int16_t WindowState() override { return 0; }
    void WindowState(std::int16_t) override {}
    std::int32_t Left() override { return 1; }
    void Left(std::int32_t) override {}
    std::int32_t Top() override { return 1; }
    void Top(std::int32_t) override {}
    std::int32_t Width() override { return 100; }
    void Width(std::int32_t) override {}
    std::int32_t Height() override { return 100; }
    void Height(std::int32_t) override {}
};

struct Docks : halvex::IDockContainers {
    std::string SaveLayout(std::int16_t&) override { return "<Dock/>"; }
    void Visible(std::int16_t&, bool) override {}
    void RestoreLayout(std::int16_t&, std::string&, std::vector<std::string>&, std::vector<std::int32_t>&) override {}
};

// One call: reported (one message) or thrown (a run-time error, no message).
struct Call { bool thrown; std::string member, argument; std::function<void()> call; };

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    forms::qt::Application services;
    forms::ScopedMsgBox box;
    for (int i = 0; i < 200; ++i) box->answer(forms::vbOK);
    // A common dialog nobody answers fails and is reported; a window of the
    // library that opens all the same is closed at once.
    forms::setCommonDialogs(std::make_shared<forms::ScriptedCommonDialogs>());
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        if (forms::Form* form = forms::screen().ActiveForm()) forms::closeWindow(*form);
    });
    closer.start(20);

    const float nan = std::nanf("");
    halvex::ClsValmor valmor;
    // bad_values [<interface language>]: the messages in that language.
    if (argc > 1) valmor.SavePrivateSetting("valmor", "Interface Language setting", "Language", rt::Variant(argv[1]));
    halvex::SettingClass settings;
    halvex::ClsGeoGraphic geo;
    halvex::ClsInerfaceSetting layout;
    halvex::ClsShowDialog dialogs;
    std::vector<std::int32_t> colors(4, 9), styles(3, 1), weights(3, 400), escapements(3), fontColors(3), none;
    std::vector<std::int32_t> badColors = {0, 255, 1, 1}, badPaint = {0, -1, 1, 1}, badWeights = {0, -5, 400};
    std::vector<float> widths(4, 9.0f), ordinates(4, 1.0f), sizes(3, 3.0f), badOrdinates = {0, nan, 1, 1};
    std::vector<bool> flags(4), italic(3), underline(3), strikeOut(2);
    std::vector<std::string> faces(3, "Serif");
    float zoom = nan;
    bool release = true;
    std::int32_t colour = 0;
    std::vector<halvex::RecentMnuData> menu(5), shortMenu(2);
    Docks docks;
    Window window;
    rt::VArray legends, lineTypes, headings, cells, odd, single;
    legends.redim(1, 1), lineTypes.redim(1, 1), headings.redim(1, 1, 1, 2), cells.redim(1, 1, 1, 2), odd.redim(1, 3);
    odd.at(1) = "|1", odd.at(2) = "a", odd.at(3) = "|2";
    single.redim(0, 0), single.at(0) = "|1";
    const std::string help = valmor.GetHelpFileName();
    const auto readFont = [&](std::vector<bool>& strike) {
        settings.ReadFontSetting(faces, sizes, escapements, weights, italic, underline, strike, fontColors);
    };

    const std::vector<Call> calls = {
        // SettingClass (in this order): a program kind outside MirvaPrograms
        // (refused reads leave every family's arrays alone), unequal arrays,
        // values the settings files cannot hold, MirvaProg not set.
        {false, "SettingClass.ReadLineSetting", "MirvaProg", [&] { valmor.MirvaProg(42); settings.ReadLineSetting(colors, colors, widths); }},
        {false, "SettingClass.ReadPaintSetting", "MirvaProg", [&] { settings.ReadPaintSetting(colors); }},
        {false, "SettingClass.ReadOrdinateSetting", "MirvaProg", [&] { settings.ReadOrdinateSetting(ordinates); }},
        {false, "SettingClass.ReadFontSetting", "MirvaProg", [&] { readFont(italic); }},
        {false, "SettingClass.ReadDisplayVal", "MirvaProg", [&] { settings.ReadDisplayVal(flags); }},
        {false, "SettingClass.ShowDisplayVal", "MirvaProg", [&] {
             if (flags[1] || flags[3] || colors[3] != 9 || widths[3] != 9.0f || ordinates[3] != 1.0f || faces[1] != "Serif")
                 fail("a Read refused for its program kind changed the host's arrays");
             settings.ShowDisplayVal(flags);
         }},
        {false, "SettingClass.ReadLineSetting", "Style_Line", [&] { valmor.MirvaProg(2); settings.ReadLineSetting(colors, styles, widths); }},
        {false, "SettingClass.ReadFontSetting", "BlnFontStrikeOut", [&] { readFont(strikeOut); }},
        {false, "SettingClass.ShowLineSetting", "color_Value(1)", [&] { settings.ShowLineSetting(badColors, colors, widths); }},
        {false, "SettingClass.ShowPaintSetting", "color_Value(1)", [&] { settings.ShowPaintSetting(badPaint); }},
        {false, "SettingClass.ShowOrdinateSetting", "SngOrdinateVal(1)", [&] { settings.ShowOrdinateSetting(badOrdinates); }},
        {false, "SettingClass.ShowFontSetting", "LngFontWeight(1)", [&] {
             settings.ShowFontSetting(faces, sizes, escapements, badWeights, italic, underline, italic, fontColors);
         }},
        {false, "SettingClass.ShowLineSetting", "MirvaProg", [&] {
             valmor.MirvaProg(0); settings.ShowLineSetting(colors, colors, widths); valmor.MirvaProg(2);
         }},
        // ClsGeoGraphic: the font and the zoom dialog report; the text width and the release of pens and brushes throw.
        {false, "ClsGeoGraphic.FontHeight", "value", [&] { geo.FontHeight(nan); }},
        {false, "ClsGeoGraphic.FontWeight", "value", [&] { geo.FontWeight(-5); }},
        {false, "ClsGeoGraphic.Font_Color", "value", [&] { geo.Font_Color(-1); }},
        {false, "ClsGeoGraphic.ShowZoom", "ScalePercentage", [&] { geo.ShowZoom(zoom); }},
        {true, "ClsGeoGraphic.GetTextWidth", "SngFontHeight", [&] { geo.GetTextWidth("abc", -1.0f); }},
        {true, "ClsGeoGraphic.DelPaintAndPenobject", "", [&] { geo.DelPaintAndPenobject(release, none, none); }},
        // ClsInerfaceSetting: the recent files and dock layouts report; the placements and the key index throw.
        {false, "ClsInerfaceSetting.SetFileAtTheTopList", "LastFileName", [&] { layout.SetFileAtTheTopList("  ", "BadValues", menu); }},
        {false, "ClsInerfaceSetting.Set_RecentFile", "mnuFile", [&] { layout.Set_RecentFile("BadValues", shortMenu); }},
        {false, "ClsInerfaceSetting.SaveTbarSetting", "IForm", [&] { layout.SaveTbarSetting(docks, static_cast<halvex::FormIndex>(99)); }},
        {true, "ClsInerfaceSetting.SaveFormSetting", "AppTitle", [&] { layout.SaveFormSetting(window, "", "Main"); }},
        {true, "ClsInerfaceSetting.GetFormSetting", "StrSection", [&] { layout.GetFormSetting(window, "BadValues", "a/b"); }},
        {true, "ClsInerfaceSetting.GetIndexFromKey", "SKey", [&] { layout.GetIndexFromKey("K(abc)"); }},
        // ClsDrawChart: a negative count throws before anything is written.
        {true, "ClsDrawChart.DrawChart", "", [&] {
             halvex::ClsDrawChart().DrawChart(1, 2, -1, 1, "x", "y", legends, "Sheet", cells, headings, false, lineTypes, 0, 1, 0, "P");
         }},
        // The settings writers of the other classes check before they write.
        {true, "GCommonDialog.SavePageMargine", "TopMargin", [&] { halvex::GCommonDialog().SavePageMargine("BadValues", 1, 1, 1, 1, nan, 1, 1, 1); }},
        {true, "ClsValmor.SavePrivateSetting", "VarSetting", [&] { valmor.SavePrivateSetting("BadValues", "S", "K", rt::Variant(nan)); }},
        {true, "ClsValmor.SavePrivateSetting", "AppName", [&] { valmor.SavePrivateSetting("", "S", "K", rt::Variant(1)); }},
        {true, "ClsValmor.SavePrivateSetting", "AppName", [&] { valmor.SavePrivateSetting("..", "S", "K", rt::Variant(1)); }},
        {true, "GCommonDialog.SavePageMargine", "LeftMargin", [&] { halvex::GCommonDialog().SavePageMargine("BadValues", 1e30f, 1, 1, 1, 1, 1, 1, 1); }},
        {false, "ClsShowDialog.SetFontData", "StrFontFaceNameNew", [&] { dialogs.SetFontData("", 99999, -5, false, false, false, 0); }},
        {false, "ClsShowDialog.SetFontData", "LngFontEscapementNew", [&] { dialogs.SetFontData("Serif", 99999, 400, false, false, false, 0); }},
        {false, "ClsShowDialog.ShowColorDialog", "", [&] { dialogs.ShowColorDialog(0, colour); }},
        // Members of the facade and the metafile helper that throw.
        {true, "ClsValmor.GetHelpFileName", "StrHelpProgram", [&] { valmor.GetHelpFileName("../../etc"); }},
        {true, "InstanGraphic.GetShortPathName", "strLongPath", [&] { halvex::InstanGraphic().GetShortPathName(""); }},
        {true, "ClsValmor.ResolveString", "varReplacements", [&] { valmor.ResolveString("|1 |2", odd); }},
        {true, "ClsValmor.ResolveString", "varReplacements", [&] { valmor.ResolveString("a |1", single); }},
        {true, "InstanGraphic.GetShortPathName", "/no/such/folder/plan.wmf", [&] { halvex::InstanGraphic().GetShortPathName("/no/such/folder/plan.wmf"); }},
    };
    for (const Call& c : calls) {
        std::string text = "<nothing>";
        const std::size_t before = box->boxes().size();
        if (!c.thrown) c.call();  // no try block: an exception ends the host
        else try {
            c.call();
        } catch (const rt::RuntimeError& error) {
            text = error.description();
        }
        const std::size_t shown = box->boxes().size() - before;
        if (!c.thrown && shown == 1) text = box->boxes().back().prompt;
        if (shown != (c.thrown ? 0u : 1u) || text.find(c.member) == std::string::npos || text.find(c.argument) == std::string::npos)
            fail(c.member + " (" + std::to_string(shown) + " messages): " + text);
        else std::printf("%s %s\n", c.thrown ? "thrown" : "reported", text.c_str());
    }
    // What the refused calls must have left alone.
    if (std::isnan(geo.FontHeight()) || geo.FontWeight() == -5) fail("ClsGeoGraphic: a refused value was kept");
    if (forms::settings().get("BadValues", "Recent Files", "File1", "<none>") != "<none>") fail("an empty recent file was written");
    if (forms::settings().get("BadValues", "Page Margine", "MinLeft", "<none>") != "<none>") fail("margins half written");
    if (std::filesystem::exists(forms::userSettingsFolder() + "/...ini")) fail("a settings file ...ini was made");
    if (valmor.AppHelpFile() != help) fail("GetHelpFileName changed the help folder");

    // The shipped company header is read without a word.
    std::string firma1 = "kept", firma2 = "kept";
    const std::size_t seen = box->boxes().size();
    valmor.ReadFirma(firma1, firma2);
    if (box->boxes().size() != seen || firma1 == "kept") fail("the default company header is not read");

    std::printf("%s: %d calls failed\n", failures == 0 ? "done" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}
