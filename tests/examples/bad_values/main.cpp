// A host of the installed library calling the members of the settings
// classes (and the settings writers of the others) with values no caller
// should pass, without a try block around the members that report their
// own errors: each must show one message naming itself and return. The
// members the headers and docs/hosts.md say throw are called inside one
// and must throw a run-time error naming the member and the argument.
// Message boxes are answered by the host; a window the library opens is
// closed at once. Exits 0 when every call behaved as documented.
//   bad_values [<interface language: English, German, Arabic>]
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cmath>
#include <cstdio>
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
forms::ScriptedMsgBox* boxes = nullptr;
std::size_t seen = 0;

void fail(const std::string& what)
{
    std::printf("FAILED %s\n", what.c_str());
    ++failures;
}

// `call` must report one message (thrown false; no try block: an exception
// ends the host) or throw a run-time error and show none (thrown true);
// either text names the member and the argument.
void check(bool thrown, const std::string& member, const std::string& argument, const std::function<void()>& call)
{
    std::string text = "<nothing>";
    if (!thrown) call();
    else try {
        call();
    } catch (const rt::RuntimeError& error) {
        text = error.description();
    }
    const std::size_t shown = boxes->boxes().size() - seen;
    if (!thrown && shown == 1) text = boxes->boxes().back().prompt;
    seen = boxes->boxes().size();
    if (shown != (thrown ? 0u : 1u) || text.find(member) == std::string::npos || text.find(argument) == std::string::npos)
        fail(member + " (" + std::to_string(shown) + " messages): " + text);
    else std::printf("%s %s\n", thrown ? "thrown" : "reported", text.c_str());
}
void reported(const std::string& m, const std::string& a, const std::function<void()>& call) { check(false, m, a, call); }
void thrown(const std::string& m, const std::string& a, const std::function<void()>& call) { check(true, m, a, call); }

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

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    forms::qt::Application services;
    forms::ScopedMsgBox box;
    boxes = &*box;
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
    std::vector<std::int32_t> colors(4, 1), styles(3, 1), weights(3, 400), escapements(3), fontColors(3);
    std::vector<float> widths(4, 0.5f), ordinates(4, 1.0f), sizes(3, 3.0f);
    std::vector<bool> flags(4), italic(3), underline(3), strikeOut(2);
    std::vector<std::string> faces(3, "Serif");

    // SettingClass: a program kind outside MirvaPrograms, unequal arrays,
    // values the settings files cannot hold, MirvaProg not set.
    const char* S = "SettingClass.";
    valmor.MirvaProg(42);
    colors.assign(4, 9), widths.assign(4, 9.0f);
    reported(std::string(S) + "ReadLineSetting", "MirvaProg", [&] { settings.ReadLineSetting(colors, colors, widths); });
    reported(std::string(S) + "ReadPaintSetting", "MirvaProg", [&] { settings.ReadPaintSetting(colors); });
    reported(std::string(S) + "ReadOrdinateSetting", "MirvaProg", [&] { settings.ReadOrdinateSetting(ordinates); });
    reported(std::string(S) + "ReadFontSetting", "MirvaProg", [&] {
        settings.ReadFontSetting(faces, sizes, escapements, weights, italic, underline, italic, fontColors);
    });
    reported(std::string(S) + "ReadDisplayVal", "MirvaProg", [&] { settings.ReadDisplayVal(flags); });
    if (!flags[1] || !flags[3] || colors[3] != 1 || widths[3] != 0.5f) fail("a refused Read gave no defaults");
    reported(std::string(S) + "ShowDisplayVal", "MirvaProg", [&] { settings.ShowDisplayVal(flags); });
    valmor.MirvaProg(2);
    reported(std::string(S) + "ReadLineSetting", "Style_Line", [&] { settings.ReadLineSetting(colors, styles, widths); });
    reported(std::string(S) + "ReadFontSetting", "BlnFontStrikeOut", [&] {
        settings.ReadFontSetting(faces, sizes, escapements, weights, italic, underline, strikeOut, fontColors);
    });
    std::vector<std::int32_t> badColors = {0, 255, 1, 1};
    reported(std::string(S) + "ShowLineSetting", "color_Value(1)", [&] { settings.ShowLineSetting(badColors, colors, widths); });
    badColors[1] = -1;
    reported(std::string(S) + "ShowPaintSetting", "color_Value(1)", [&] { settings.ShowPaintSetting(badColors); });
    std::vector<float> badOrdinates = {0, nan, 1, 1};
    reported(std::string(S) + "ShowOrdinateSetting", "SngOrdinateVal(1)", [&] { settings.ShowOrdinateSetting(badOrdinates); });
    std::vector<std::int32_t> badWeights = {0, -5, 400};
    reported(std::string(S) + "ShowFontSetting", "LngFontWeight(1)", [&] {
        settings.ShowFontSetting(faces, sizes, escapements, badWeights, italic, underline, italic, fontColors);
    });
    valmor.MirvaProg(0);
    reported(std::string(S) + "ShowLineSetting", "MirvaProg", [&] { settings.ShowLineSetting(colors, colors, widths); });
    valmor.MirvaProg(2);

    // ClsGeoGraphic: the current font and the zoom dialog report; the text
    // width and the release of pens and brushes throw.
    halvex::ClsGeoGraphic geo;
    reported("ClsGeoGraphic.FontHeight", "value", [&] { geo.FontHeight(nan); });
    reported("ClsGeoGraphic.FontWeight", "value", [&] { geo.FontWeight(-5); });
    reported("ClsGeoGraphic.Font_Color", "value", [&] { geo.Font_Color(-1); });
    if (std::isnan(geo.FontHeight()) || geo.FontWeight() == -5) fail("ClsGeoGraphic: a refused value was kept");
    float zoom = nan;
    reported("ClsGeoGraphic.ShowZoom", "ScalePercentage", [&] { geo.ShowZoom(zoom); });
    thrown("ClsGeoGraphic.GetTextWidth", "SngFontHeight", [&] { geo.GetTextWidth("abc", -1.0f); });
    bool release = true;
    std::vector<std::int32_t> none;
    thrown("ClsGeoGraphic.DelPaintAndPenobject", "", [&] { geo.DelPaintAndPenobject(release, none, none); });

    // ClsInerfaceSetting: the recent files and dock layouts report; the
    // placements and the key index throw.
    halvex::ClsInerfaceSetting layout;
    std::vector<halvex::RecentMnuData> menu(5), shortMenu(2);
    reported("ClsInerfaceSetting.SetFileAtTheTopList", "LastFileName", [&] { layout.SetFileAtTheTopList("  ", "BadValues", menu); });
    if (forms::settings().get("BadValues", "Recent Files", "File1", "<none>") != "<none>") fail("an empty recent file was written");
    reported("ClsInerfaceSetting.Set_RecentFile", "mnuFile", [&] { layout.Set_RecentFile("BadValues", shortMenu); });
    Docks docks;
    reported("ClsInerfaceSetting.SaveTbarSetting", "IForm", [&] { layout.SaveTbarSetting(docks, static_cast<halvex::FormIndex>(99)); });
    Window window;
    thrown("ClsInerfaceSetting.SaveFormSetting", "AppTitle", [&] { layout.SaveFormSetting(window, "", "Main"); });
    thrown("ClsInerfaceSetting.GetFormSetting", "StrSection", [&] { layout.GetFormSetting(window, "BadValues", "a/b"); });
    thrown("ClsInerfaceSetting.GetIndexFromKey", "SKey", [&] { layout.GetIndexFromKey("K(abc)"); });

    // ClsDrawChart: a negative count throws before anything is written.
    rt::VArray legends, lineTypes, headings, cells;
    legends.redim(1, 1), lineTypes.redim(1, 1), headings.redim(1, 1, 1, 2), cells.redim(1, 1, 1, 2);
    thrown("ClsDrawChart.DrawChart", "", [&] {
        halvex::ClsDrawChart().DrawChart(1, 2, -1, 1, "x", "y", legends, "Sheet", cells, headings, false, lineTypes, 0, 1, 0, "P");
    });

    // The settings writers of the other classes check before they write.
    thrown("GCommonDialog.SavePageMargine", "TopMargin", [&] {
        halvex::GCommonDialog().SavePageMargine("BadValues", 1, 1, 1, 1, nan, 1, 1, 1);
    });
    if (forms::settings().get("BadValues", "Page Margine", "MinLeft", "<none>") != "<none>") fail("margins half written");
    thrown("ClsValmor.SavePrivateSetting", "VarSetting", [&] { valmor.SavePrivateSetting("BadValues", "S", "K", rt::Variant(nan)); });
    thrown("ClsValmor.SavePrivateSetting", "AppName", [&] { valmor.SavePrivateSetting("", "S", "K", rt::Variant(1)); });
    halvex::ClsShowDialog dialogs;
    reported("ClsShowDialog.SetFontData", "StrFontFaceNameNew", [&] { dialogs.SetFontData("", 99999, -5, false, false, false, 0); });
    reported("ClsShowDialog.SetFontData", "LngFontEscapementNew", [&] { dialogs.SetFontData("Serif", 99999, 400, false, false, false, 0); });
    std::int32_t colour = 0;
    reported("ClsShowDialog.ShowColorDialog", "", [&] { dialogs.ShowColorDialog(0, colour); });

    // Members of the facade and the metafile helper that throw.
    const std::string help = valmor.GetHelpFileName();
    thrown("ClsValmor.GetHelpFileName", "StrHelpProgram", [&] { valmor.GetHelpFileName("../../etc"); });
    if (valmor.AppHelpFile() != help) fail("GetHelpFileName changed the help folder");
    thrown("InstanGraphic.GetShortPathName", "strLongPath", [&] { halvex::InstanGraphic().GetShortPathName(""); });
    rt::VArray odd;
    odd.redim(1, 3);
    odd.at(1) = "|1", odd.at(2) = "a", odd.at(3) = "|2";
    thrown("ClsValmor.ResolveString", "varReplacements", [&] { valmor.ResolveString("|1 |2", odd); });

    // The shipped company header is read without a word.
    std::string firma1 = "kept", firma2 = "kept";
    valmor.ReadFirma(firma1, firma2);
    if (boxes->boxes().size() != seen || firma1 == "kept") fail("the default company header is not read");

    std::printf("%s: %d calls failed\n", failures == 0 ? "done" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}
