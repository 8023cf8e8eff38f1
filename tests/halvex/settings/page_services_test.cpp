// Text width, pens and brushes, scroll bars and the page-number, zoom and
// title dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "halvex/services/frm_firma.h"
#include "halvex/services/library_state.h"
#include "halvex/settings/cls_geo_graphic.h"
#include "halvex/settings/cls_inerface_setting.h"
#include "halvex/settings/setting_class.h"
#include "platform/forms/control.h"
#include "platform/forms/display.h"
#include "platform/forms/form.h"
#include "platform/forms/gdi.h"
#include "platform/forms/input.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/errors.h"

using namespace halvex;
using forms::Form;

namespace {

// Every test starts from a reset library state.
class PageServicesTest : public ::testing::Test {
protected:
    void SetUp() override { resetLibraryState(); }
};

// A display whose text measuring always throws, to reach the fallback width.
class FailingDisplay : public forms::HeadlessDisplay {
public:
    forms::TextExtent measureText(const forms::StdFont&, std::string_view) const override
    {
        throw std::runtime_error("no measuring surface");
    }
};

TEST_F(PageServicesTest, TextWidthAndTheCurrentFont)
{
    ClsGeoGraphic geo;
    geo.FontHeight(4.0f);
    geo.FontFaceName("Serif");
    ClsGeoGraphic other;
    // FontHeight is shared, so a new instance sees the 4 set through geo.
    EXPECT_FLOAT_EQ(other.FontHeight(), 4.0f) << "one value for every instance";
    const float atFour = geo.GetTextWidth("AAAA");
    EXPECT_GT(atFour, 0.0f);
    // With the height given per call, the width grows in proportion: height 8 gives twice the
    // width at 4.
    EXPECT_FLOAT_EQ(geo.GetTextWidth("AAAA", 8.0f), 2 * atFour);
    // Measuring goes through the company-header form, which stays hidden.
    EXPECT_FALSE(firmaForm().Visible()) << "the hidden company-header form measures";

    // setDisplay returns the display it replaces, which is put back afterwards.
    auto previous = forms::setDisplay(std::make_shared<FailingDisplay>());
    // When measuring throws, the width falls back to an estimate instead of an error: ten
    // characters at height 5 give 30.
    EXPECT_FLOAT_EQ(geo.GetTextWidth("0123456789", 5.0f), 30.0f);
    forms::setDisplay(previous);
}

TEST_F(PageServicesTest, PensAndBrushesAreReleasedOnce)
{
    namespace g = forms::gdi;
    // Counts taken before anything is made, to prove every object made here is gone afterwards.
    const g::LiveCounts before = g::liveCounts();
    std::vector<std::int32_t> brushes = {g::CreateSolidBrush(1), g::CreateSolidBrush(2)};
    // The 0 in the pen list is an entry with nothing to release.
    std::vector<std::int32_t> pens = {g::CreatePen(0, 1, 0), 0, g::CreatePen(0, 2, 0)};
    ClsGeoGraphic geo;
    bool flag = true;
    geo.DelPaintAndPenobject(flag, brushes, pens);
    EXPECT_FALSE(flag);
    // Released pens are zeroed in the caller's list, and the flag is cleared.
    EXPECT_EQ(pens, std::vector<std::int32_t>(3, 0));
    EXPECT_EQ(g::liveCounts(), before);
    // A pen made since must survive a second release of the old list.
    const std::int32_t fresh = g::CreatePen(0, 3, 0);
    brushes = {0};
    flag = true;
    geo.DelPaintAndPenobject(flag, brushes, pens);
    EXPECT_TRUE(g::isLiveObject(fresh));
    // The pen is released here so the live counts stay even for later tests.
    g::DeleteObject(fresh);
}

// A scroll bar ranging 0 to 100 whose Value setter can be made to raise error 380.
class Bar : public IScrollBar {
public:
    std::int32_t Min() override { return 0; }
    std::int32_t Max() override { return 100; }
    std::int32_t Value() override { return value; }
    void Value(std::int32_t v) override
    {
        if (failing) rt::raise(380, "Invalid property value");
        value = v;
    }
    std::int32_t hwnd() override { return 0; }
    std::int32_t value = 50;
    bool failing = false;
};

TEST_F(PageServicesTest, ScrollValuesAreClampedAndTheFlagComesBackAfterAFailure)
{
    ClsGeoGraphic geo;
    Bar horizontal, vertical;
    std::int16_t flag = 7;
    // -5 and 500 both lie outside 0 to 100, so each must be clamped.
    std::int32_t below = -5, above = 500;
    geo.SetVertAndHorzScrollBarValus(horizontal, vertical, flag, below, above);
    // The horizontal bar takes the first value, raised to 0, and the vertical bar the second,
    // lowered to 100.
    EXPECT_TRUE(horizontal.value == 0 && vertical.value == 100);
    vertical.failing = true;
    // The setter's error 380 passes out of the call.
    EXPECT_THROW(geo.SetVertAndHorzScrollBar(horizontal, vertical, flag), rt::RuntimeError);
    // Whatever the call did with flag, it ends holding the 7 it came in with.
    EXPECT_EQ(flag, 7);
}

TEST_F(PageServicesTest, TheZoomDialog)
{
    ClsGeoGraphic geo;
    forms::ScopedMsgBox box;
    // A preset is taken; a value of no preset goes back unrounded.
    for (auto [start, shown, option, result] : {std::tuple{1.25f, "125", "OptZ75", 0.75f}, {1.15f, "115", "", 1.15f}}) {
        float scale = start;
        forms::ScopedModalDriver driver([&](Form& form) {
            EXPECT_EQ(form.control("txtZoom").Text(), shown);
            // An empty option has a zero first character, so no option is clicked.
            if (*option) forms::click(form.control(option));
            forms::click(form.control("cmdOK"));
        });
        // False means the dialog ended with OK.
        EXPECT_FALSE(geo.ShowZoom(scale));
        EXPECT_EQ(scale, result);
    }
    {
        float scale = 0.5f;
        // Eight OKs are queued for the refusal messages.
        for (int i = 0; i < 8; ++i) box->answer(forms::vbOK);
        int beeps = 0;
        forms::ScopedModalDriver driver([&](Form& form) {
            // Beeps are counted only on the headless display; on any other display beeps stays 0
            // and the check below fails.
            auto* headless = dynamic_cast<forms::HeadlessDisplay*>(&forms::display());
            const int before = headless != nullptr ? headless->beeps() : 0;
            // Six steps down from 50 must beep exactly once.
            for (int i = 0; i < 6; ++i) forms::spinDown(form.control("UpDnZoom"));
            if (headless != nullptr) beeps = headless->beeps() - before;
            // Zero, a fraction and text are each refused by OK, leaving the dialog open.
            for (const char* refused : {"0", "12.5", "abc"}) {
                forms::editText(form.control("txtZoom"), refused);
                forms::click(form.control("cmdOK"));
                EXPECT_TRUE(form.Visible()) << refused;
            }
            forms::click(form.control("CmdCancel"));
        });
        // Cancel returns true and leaves the scale as it came.
        EXPECT_TRUE(geo.ShowZoom(scale));
        EXPECT_FLOAT_EQ(scale, 0.5f);
        EXPECT_EQ(beeps, 1);
    }
}

// A value no caller can mean is refused with error 5 naming the member and
// the argument, before anything is shown or handed back.
TEST_F(PageServicesTest, AValueNoCallerCanMeanIsRefusedNamingTheArgument)
{
    // A placed form that keeps only the window state, so any change made to the form shows up in
    // state.
    struct Placed : IPlacedForm {
        std::int16_t state = 0;
        std::int16_t WindowState() override { return state; }
        void WindowState(std::int16_t x) override { state = x; }
        std::int32_t Left() override { return 0; }
        std::int32_t Top() override { return 0; }
        std::int32_t Width() override { return 100; }
        std::int32_t Height() override { return 100; }
        void Left(std::int32_t) override {}
        void Top(std::int32_t) override {}
        void Width(std::int32_t) override {}
        void Height(std::int32_t) override {}
    } placed;
    std::vector<std::int32_t> colors(12, 7), styles(5);
    // Each entry names the member and argument the message must hold, and a call with a value no
    // caller can mean: a negative or NaN font height, an empty application title, an empty
    // section.
    const std::tuple<const char*, const char*, std::function<void()>> refused[] = {
        {"GetTextWidth", "SngFontHeight", [] { ClsGeoGraphic().GetTextWidth("abc", -5.0f); }},
        {"GetTextWidth", "SngFontHeight", [] { ClsGeoGraphic().GetTextWidth("abc", std::nanf("")); }},
        {"GetFormSetting", "AppTitle", [&] { ClsInerfaceSetting().GetFormSetting(placed, "", ""); }},
        {"GetFormSetting", "StrSection", [&] { ClsInerfaceSetting().GetFormSetting(placed, "Probe", ""); }},
    };
    for (const auto& [member, argument, call] : refused) {
        try {
            call();
            ADD_FAILURE() << member << " took it";
        } catch (const rt::RuntimeError& error) {
            // The error must be 5, and its description must name both the member and the argument.
            EXPECT_TRUE(error.number() == 5 && error.description().find(member) != std::string::npos &&
                        error.description().find(argument) != std::string::npos) << error.description();
        }
    }
    EXPECT_TRUE(placed.state == 0 && colors[1] == 7 && styles.size() == 5) << "nothing handed back";

    // The zoom dialog reports it and is not shown.
    libraryState().ProgramKind = 2;
    forms::ScopedMsgBox box;
    // NaN, a value far past any zoom, and negative infinity.
    for (const float bad : {std::nanf(""), 1e30f, -std::numeric_limits<float>::infinity()}) {
        box->answer(forms::vbOK);
        float scale = bad;
        // True means nothing was accepted, and the scale comes back unchanged.
        EXPECT_TRUE(ClsGeoGraphic().ShowZoom(scale));
        // NaN equals nothing, itself included, so it is tested with isnan.
        EXPECT_TRUE(std::isnan(bad) ? std::isnan(scale) : scale == bad);
        ASSERT_FALSE(box->boxes().empty());
        EXPECT_NE(box->boxes().back().prompt.find("ScalePercentage"), std::string::npos);
    }
    // One message for each value.
    EXPECT_EQ(box->boxes().size(), 3u);
}

TEST_F(PageServicesTest, TheTitleDialogReturnsLinesNeverOfferedAsTheyCame)
{
    std::string ue1 = "Plan", ue2 = "Floor", u1 = "Below 1", u2 = "Below 2";
    // Only the first upper line is edited before OK.
    forms::ScopedModalDriver driver([](Form& form) {
        forms::editText(form.control("txtTitelUe1"), "Plan B");
        forms::click(form.control("cmdOK"));
    });
    // False means OK; the edited line comes back changed, and the lines not edited come back as
    // they were.
    EXPECT_FALSE(ClsGeoGraphic().ShowTitel(ue1, ue2, u1, u2, rt::Variant(std::int16_t{0})));
    EXPECT_EQ(ue1, "Plan B");
    EXPECT_EQ(u1, "Below 1");
}

}  // namespace
