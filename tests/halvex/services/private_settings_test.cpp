// Per-user settings through the facade: the Boolean convention, the round
// trip and the read that never fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/settings/cls_draw_chart.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/services/library_files.h"
#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "halvex/services/private_settings.h"
#include "platform/forms/desktop.h"
#include "platform/forms/ini_settings.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/settings.h"
#include "platform/runtime/temp_folder.h"
#include "platform/runtime/write_faults.h"
#include "platform/runtime/errors.h"

namespace {

// setSettingsStore gives each test a fresh in-memory store and returns the earlier one, which
// TearDown puts back, so saves reach neither that store nor later tests.
class PrivateSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = forms::setSettingsStore(std::make_shared<forms::MemorySettingsStore>());
        halvex::resetLibraryState();
    }
    void TearDown() override { forms::setSettingsStore(previous_); }

    static std::string stored(const std::string& key)
    {
        return forms::settings().get("valmor", "Test", key, "<none>");
    }

private:
    std::shared_ptr<forms::SettingsStore> previous_;
};

// A store that cannot be read.
class BrokenStore : public forms::MemorySettingsStore {
public:
    // Every read throws error 75, which shows that GetPrivateSetting falls back to its default
    // when the store fails.
    std::string get(std::string_view, std::string_view, std::string_view, std::string_view) const override
    {
        throw rt::RuntimeError(75, "Path/File access error");
    }
};

TEST_F(PrivateSettingsTest, RoundTripKeepsBooleansAndTexts)
{
    halvex::ClsValmor valmor;
    valmor.SavePrivateSetting("valmor", "Test", "Flag", rt::Variant(false));
    // false is stored as "0" and true as "-1". Each read uses the opposite default, so only the
    // stored value can give the expected result.
    EXPECT_EQ(stored("Flag"), "0");
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(true)), rt::Variant(false));
    valmor.SavePrivateSetting("valmor", "Test", "Flag", rt::Variant(true));
    EXPECT_EQ(stored("Flag"), "-1");
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(false)), rt::Variant(true));

    // An Int16 value is stored as its decimal text.
    valmor.SavePrivateSetting("valmor", "Test", "Three", rt::Variant(std::int16_t{3}));
    EXPECT_EQ(stored("Three"), "3");
    valmor.SavePrivateSetting("valmor", "Test", "Language", rt::Variant("German"));
    // Names compare without regard to case.
    EXPECT_EQ(valmor.GetPrivateSetting("VALMOR", "test", "LANGUAGE", rt::Variant("English")),
              rt::Variant("German"));
}

TEST_F(PrivateSettingsTest, BooleanReadAcceptsTruthWordsAndFallsBackOnAnythingElse)
{
    halvex::ClsValmor valmor;
    // With nothing stored, either Boolean default comes back unchanged.
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Unset", rt::Variant(true)), rt::Variant(true));
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Unset", rt::Variant(false)), rt::Variant(false));

    // Besides "0" and "-1", "True", "false" and "1" are read as Booleans. Each uses the opposite
    // default, so a fallback would fail the check.
    const std::pair<const char*, bool> readings[] = {{"0", false}, {"-1", true}, {"True", true},
                                                     {"false", false}, {"1", true}};
    for (const auto& [text, expected] : readings) {
        forms::settings().save("valmor", "Test", "Flag", text);
        EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(!expected)),
                  rt::Variant(expected))
            << text;
    }
    // Not a truth value: the default itself.
    for (const char* text : {"maybe", ""}) {
        // "maybe" and the empty string both give the default true, so an empty stored value does
        // not count as false.
        forms::settings().save("valmor", "Test", "Flag", text);
        EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(true)), rt::Variant(true))
            << '"' << text << '"';
    }
}

TEST_F(PrivateSettingsTest, OtherDefaultsComeBackAsText)
{
    halvex::ClsValmor valmor;
    // Nothing stored: the text form of the default.
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Count", rt::Variant(std::int16_t{3})),
              rt::Variant("3"));
    forms::settings().save("valmor", "Test", "Count", "12");
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Count", rt::Variant(std::int16_t{3})),
              rt::Variant("12"));
    // Without a default the missing marker comes back, whatever is stored.
    EXPECT_TRUE(valmor.GetPrivateSetting("valmor", "Test", "Count").isMissing());
}

TEST_F(PrivateSettingsTest, ReadNeverFails)
{
    halvex::ClsValmor valmor;
    // A name the store refuses.
    EXPECT_EQ(valmor.GetPrivateSetting("", "Test", "Key", rt::Variant("fallback")), rt::Variant("fallback"));
    // An empty key yields the default instead of raising an error.
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "", rt::Variant(true)), rt::Variant(true));
    // A store that cannot be read.
    forms::setSettingsStore(std::make_shared<BrokenStore>());
    // With the broken store, the Int16 default comes back as Int16, unlike the unset case, which
    // gives text "3".
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Key", rt::Variant(std::int16_t{7})),
              rt::Variant(std::int16_t{7}));
    // StoredInterfaceLanguage reads through the same store and gives "" when the read fails.
    EXPECT_EQ(halvex::StoredInterfaceLanguage(), "");
}

TEST_F(PrivateSettingsTest, SaveErrorsReachTheCaller)
{
    halvex::ClsValmor valmor;
    rt::VArray list;
    list.redim(1, 2);
    // Writes do raise errors, unlike reads. A two-element array has no stored form, and its failed
    // write leaves the key unset.
    EXPECT_THROW(valmor.SavePrivateSetting("valmor", "Test", "List", rt::Variant(list)), rt::RuntimeError);
    EXPECT_THROW(valmor.SavePrivateSetting("valmor", "Test", "", rt::Variant("x")), rt::RuntimeError);
    EXPECT_EQ(stored("List"), "<none>");
}

// "<number> <description>" of the error `call` raises.
std::string raised(const std::function<void()>& call)
{
    // The comma operator runs call and then yields "nothing raised". Only RuntimeError is caught;
    // any other exception propagates.
    try { return call(), "nothing raised"; } catch (const rt::RuntimeError& e) { return std::to_string(e.number()) + " " + e.description(); }
}

// An application name of dots and blanks alone would make a hidden or
// blank-named settings file; a margin must be one the page set-up opens with.
TEST_F(PrivateSettingsTest, WritersRefuseNamesOfDotsAndBlanksAndMarginsOutOfRange)
{
    halvex::ClsValmor valmor;
    halvex::GCommonDialog margins;
    // A refusal is error 5 followed by text 140324, with the member's name for |1 and the
    // argument's name for |2.
    const auto refusal = [](const char* member, const char* argument) {
        return "5 " + halvex::textLib().GetText(rt::Variant(140324), {"|1", rt::Variant(member), "|2", rt::Variant(argument)});
    };
    // Both writers refuse each name made only of dots and blanks, each naming its own argument:
    // AppName or AppTitle.
    for (const std::string name : {".", "..", "  ", ". ."}) {
        EXPECT_EQ(raised([&] { valmor.SavePrivateSetting(name, "S", "K", rt::Variant(1)); }), refusal("ClsValmor.SavePrivateSetting", "AppName"));
        EXPECT_EQ(raised([&] { margins.SavePageMargine(name, 1, 0, 1, 0, 1, 0, 1, 0); }), refusal("GCommonDialog.SavePageMargine", "AppTitle"));
    }
    // Each of these bottom margins is refused with the error naming MinBottomMargin.
    for (const float margin : {1e30f, -0.5f, 2147484.0f})
        EXPECT_EQ(raised([&] { margins.SavePageMargine("host", 1, 0, 1, 0, 1, 0, 1, margin); }), refusal("GCommonDialog.SavePageMargine", "MinBottomMargin"));
    EXPECT_EQ(forms::settings().get("host", "Page Margine", "Left", "-"), "-") << "all or none";
    // kLargestPageMargin is accepted, so the upper limit is inclusive. This call and the dotted
    // name below must complete without throwing.
    margins.SavePageMargine("host", halvex::kLargestPageMargin, 0, 1, 0, 1, 0, 1, 0);
    valmor.SavePrivateSetting(".my app.", "S", "K", rt::Variant(1));  // dots among letters: a name
}

// Each of the library's writers names the file of a failed write and says why in the interface language.
TEST_F(PrivateSettingsTest, AFailedWriteSaysWhyInTheUsersLanguage)
{
    TempFolder folder;
    // An ini-file store in the temporary folder makes writes go to real files, which the
    // write-fault hook can fail by path.
    forms::setSettingsStore(std::make_shared<forms::IniSettingsStore>(folder.dir()));
    const auto previousDesktop = forms::setDesktop(std::make_shared<forms::RecordingDesktop>());
    const std::string previousTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", folder.dir().c_str(), 1);  // where the chart file goes
    halvex::ClsValmor valmor;
    // The language setting is saved before resetLibraryState, so the reason texts below are looked
    // up after the setting is in place.
    valmor.SavePrivateSetting("valmor", "Interface Language setting", "Language", rt::Variant("German"));
    halvex::resetLibraryState();
    const std::string ini = folder.path("host.ini"), file = folder.path("lineform.gra"), chart = folder.path("T.xlsx");
    // A failure message is text 140320 with the path, a blank, then the reason.
    const auto written = [](const std::string& path, const std::string& why) { return halvex::textLib().GetText(rt::Variant(140320), {"|1", rt::Variant(path)}) + " " + why; };
    forms::ScopedMsgBox box;
    // Five answers: four for the WriteLibraryFile box of each fault, and one for its box after the
    // loop.
    for (int i = 0; i < 5; ++i) box->answer(forms::vbOK);
    // Each entry holds the expected prefix, the path the message names and a call that returns
    // what was said. WriteLibraryFile reports in a box, so its prefix is empty.
    const std::tuple<std::string, std::string, std::function<std::string()>> writers[] = {
        {"75 ClsValmor.SavePrivateSetting: ", ini, [&] { return raised([&] { valmor.SavePrivateSetting("host", "S", "K", rt::Variant(1)); }); }},
        {"75 GCommonDialog.SavePageMargine: ", ini, [] { return raised([] { halvex::GCommonDialog().SavePageMargine("host", 1, 0, 1, 0, 1, 0, 1, 0); }); }},
        {"", file, [&] { halvex::WriteLibraryFile(file, [](rt::TextWriter&) {}); return box->boxes().back().prompt; }},
        {"75 ClsDrawChart.DrawChart: ", chart, [&] { return raised([&] { halvex::ClsDrawChart().DrawChart(0, 0, 0, 0, "x", "y", rt::VArray(), "T", rt::VArray(), rt::VArray(), false, rt::VArray(), 0, 1, 0, "P"); }); }},
    };
    // The hook fails writes to the ini file, the library file's ".tmp" and the chart's ".part",
    // yet each message must name the final path.
    for (const auto& [fault, reason] : {std::pair{ENOSPC, 140472}, {EACCES, 140473}, {EROFS, 140474}, {EIO, 140477}}) {
        const std::string why = halvex::textLib().GetText(rt::Variant(reason));
        rt::setWriteFaultHook([&, f = fault](const std::string& p) { return p == ini || p == file + ".tmp" || p == chart + ".part" ? f : 0; });
        for (const auto& [member, path, write] : writers) { const std::string said = write(); EXPECT_EQ(said.rfind(member + written(path, why), 0), 0u) << said; }
        // The hook is cleared after each fault so later writes succeed.
        rt::setWriteFaultHook(nullptr);
    }
    // Directories at the temporary names block the write without the hook. The library file then
    // reports NotRegularFileText of its ".tmp" path, and the chart reports the EISDIR reason.
    std::filesystem::create_directory(file + ".tmp"), std::filesystem::create_directory(chart + ".part");  // in the way
    EXPECT_EQ(std::get<2>(writers[2])().rfind(written(file, halvex::NotRegularFileText(file + ".tmp")), 0), 0u);
    EXPECT_EQ(std::get<2>(writers[3])(), "75 ClsDrawChart.DrawChart: " + written(chart, halvex::SystemReasonText(EISDIR)));
    // TMPDIR, the desktop and the library state are put back so later tests see their earlier
    // values.
    previousTmp.empty() ? ::unsetenv("TMPDIR") : ::setenv("TMPDIR", previousTmp.c_str(), 1);
    forms::setDesktop(previousDesktop);
    halvex::resetLibraryState();
}

}  // namespace
