// Per-user settings through the facade: the Boolean convention, the round
// trip and the read that never fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/services/library_state.h"
#include "halvex/services/private_settings.h"
#include "platform/forms/ini_settings.h"
#include "platform/forms/settings.h"
#include "platform/runtime/temp_folder.h"
#include "platform/runtime/write_faults.h"
#include "platform/runtime/errors.h"

namespace {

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
    std::string get(std::string_view, std::string_view, std::string_view, std::string_view) const override
    {
        throw rt::RuntimeError(75, "Path/File access error");
    }
};

TEST_F(PrivateSettingsTest, RoundTripKeepsBooleansAndTexts)
{
    halvex::ClsValmor valmor;
    valmor.SavePrivateSetting("valmor", "Test", "Flag", rt::Variant(false));
    EXPECT_EQ(stored("Flag"), "0");
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(true)), rt::Variant(false));
    valmor.SavePrivateSetting("valmor", "Test", "Flag", rt::Variant(true));
    EXPECT_EQ(stored("Flag"), "-1");
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Flag", rt::Variant(false)), rt::Variant(true));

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
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Unset", rt::Variant(true)), rt::Variant(true));
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Unset", rt::Variant(false)), rt::Variant(false));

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
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "", rt::Variant(true)), rt::Variant(true));
    // A store that cannot be read.
    forms::setSettingsStore(std::make_shared<BrokenStore>());
    EXPECT_EQ(valmor.GetPrivateSetting("valmor", "Test", "Key", rt::Variant(std::int16_t{7})),
              rt::Variant(std::int16_t{7}));
    EXPECT_EQ(halvex::StoredInterfaceLanguage(), "");
}

TEST_F(PrivateSettingsTest, SaveErrorsReachTheCaller)
{
    halvex::ClsValmor valmor;
    rt::VArray list;
    list.redim(1, 2);
    EXPECT_THROW(valmor.SavePrivateSetting("valmor", "Test", "List", rt::Variant(list)), rt::RuntimeError);
    EXPECT_THROW(valmor.SavePrivateSetting("valmor", "Test", "", rt::Variant("x")), rt::RuntimeError);
    EXPECT_EQ(stored("List"), "<none>");
}

// A settings file that cannot be written is named with the reason in the
// interface language, after the member's name; the earlier file stays.
TEST_F(PrivateSettingsTest, AFailedSaveSaysWhyInTheUsersLanguage)
{
    TempFolder folder;
    forms::setSettingsStore(std::make_shared<forms::IniSettingsStore>(folder.dir()));
    halvex::ClsValmor valmor;
    valmor.SavePrivateSetting("valmor", "Interface Language setting", "Language", rt::Variant("German"));
    valmor.SavePrivateSetting("host", "Test", "Key", rt::Variant("old"));
    const std::string file = folder.path("host.ini");
    const std::string old = folder.read("host.ini");
    halvex::resetLibraryState();
    for (const auto& [fault, reason] : {std::pair{ENOSPC, 140472}, {EACCES, 140473}}) {
        rt::setWriteFaultHook([&, fault = fault](const std::string& path) { return path == file ? fault : 0; });
        try {
            valmor.SavePrivateSetting("host", "Test", "Key", rt::Variant("new"));
            ADD_FAILURE() << "the failed save was not raised";
        } catch (const rt::RuntimeError& e) {
            const std::string& d = e.description();
            const auto text = [](std::int32_t n, std::vector<rt::Variant> r = {}) { return halvex::textLib().GetText(rt::Variant(n), r); };
            EXPECT_EQ(e.number(), 75);
            EXPECT_EQ(d, "ClsValmor.SavePrivateSetting: " + text(140320, {rt::Variant("|1"), rt::Variant(file)}) + " " + text(reason));
        }
        try {
            halvex::GCommonDialog().SavePageMargine("host", 2, 0, 2, 0, 2, 0, 2, 0);
            ADD_FAILURE() << "the failed margins were not raised";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.description().rfind("GCommonDialog.SavePageMargine: ", 0), 0u) << e.description();
        }
        rt::setWriteFaultHook(nullptr);
    }
    EXPECT_EQ(folder.read("host.ini"), old);
    EXPECT_EQ(halvex::textLib().GetText(rt::Variant(140472)).find("No space"), std::string::npos) << "German";
}

// An application name names the user's settings file: one of dots and
// blanks alone would make a hidden or blank-named file there.
TEST_F(PrivateSettingsTest, ApplicationNamesOfDotsAndBlanksAreRefusedBeforeAnythingIsWritten)
{
    halvex::ClsValmor valmor;
    halvex::GCommonDialog dialogs;
    const auto refused = [](const std::function<void()>& call, const std::string& member, const std::string& argument) {
        try {
            call();
            ADD_FAILURE() << member << " took the name";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_NE(e.description().find(member), std::string::npos) << e.description();
            EXPECT_NE(e.description().find(argument), std::string::npos) << e.description();
        }
    };
    for (const std::string name : {".", "..", "  ", ". .", "\t"}) {
        refused([&] { valmor.SavePrivateSetting(name, "Test", "Key", rt::Variant("x")); },
                "ClsValmor.SavePrivateSetting", "AppName");
        refused([&] { dialogs.SavePageMargine(name, 2, 0, 2, 0, 2, 0, 2, 0); }, "GCommonDialog.SavePageMargine",
                "AppTitle");
        EXPECT_EQ(forms::settings().get(name, "Test", "Key", "<none>"), "<none>");
        EXPECT_EQ(forms::settings().get(name, "Page Margine", "Left", "<none>"), "<none>");
    }
    // A name holding a dot among its letters is a name like any other.
    valmor.SavePrivateSetting(".my app.", "Test", "Key", rt::Variant("x"));
    EXPECT_EQ(forms::settings().get(".my app.", "Test", "Key", "<none>"), "x");
}

}  // namespace
