// Help: the help folder by help language, topic addresses, the help window
// bookkeeping and the help popup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "halvex/interface/enums.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/services/help.h"
#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "halvex/services/units.h"
#include "platform/forms/desktop.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/settings.h"
#include "platform/runtime/errors.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an in-memory settings store and a recording desktop in place of the real ones;
// TearDown restores both and deletes any help folder a test made.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSettings_ = forms::setSettingsStore(std::make_shared<forms::MemorySettingsStore>());
        desktop_ = std::make_shared<forms::RecordingDesktop>();
        previousDesktop_ = forms::setDesktop(desktop_);
        // Reset after the swap, so the fresh library state is built with the empty store in place.
        halvex::resetLibraryState();
    }
    void TearDown() override
    {
        halvex::resetLibraryState();
        forms::setDesktop(previousDesktop_);
        forms::setSettingsStore(previousSettings_);
        if (!helpFolder_.empty()) fs::remove_all(helpFolder_);
    }

    static void storeHelpLanguage(const std::string& language)
    {
        // Help-language setting under section "Help Language setting", key "Language", read back
        // by the help-file lookups.
        forms::settings().save("valmor", "Help Language setting", "Language", language);
    }

    // An existing help folder with the given pages, made the one in use;
    // its folder name holds a blank and a "#", as a user's folder may.
    std::string useExistingHelpFolder(std::initializer_list<std::string> pages)
    {
        // The random seed and test name make the folder unique per test; the blank and "#" in its
        // name test the escaping of addresses.
        helpFolder_ = fs::temp_directory_path() /
                      ("halvex help #" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const fs::path help = helpFolder_ / "mirva_en";
        for (const std::string& page : pages) {
            fs::create_directories((help / page).parent_path());
            std::ofstream(help / page) << "<html></html>";
        }
        // Set through a temporary ClsValmor: the help folder is library-wide, so later instances
        // and the free functions see it.
        halvex::ClsValmor().AppHelpFile(help.string());
        return help.string();
    }

    std::shared_ptr<forms::RecordingDesktop> desktop_;

private:
    std::shared_ptr<forms::SettingsStore> previousSettings_;
    std::shared_ptr<forms::Desktop> previousDesktop_;
    fs::path helpFolder_;
};

TEST_F(HelpTest, HelpFileFollowsTheHelpLanguage)
{
    const std::string folder = halvex::ApplicationPath() + "/help/";
    halvex::ClsValmor valmor;

    // No stored language gives the "_en" folder; "Arabic" gives "_ar", "German" gives "_gr", and
    // after the lookup AppHelpFile reads back the same folder.
    EXPECT_EQ(valmor.GetHelpFileName(), folder + "mirva_en");
    storeHelpLanguage("Arabic");
    EXPECT_EQ(valmor.GetHelpFileName(), folder + "mirva_ar");
    EXPECT_EQ(valmor.AppHelpFile(), folder + "mirva_ar");
    storeHelpLanguage("German");
    EXPECT_EQ(halvex::SelectHelpFile("orvelo"), folder + "orvelo_gr");
    // Compared exactly: another spelling is English.
    storeHelpLanguage("german");
    EXPECT_EQ(valmor.GetHelpFileName(), folder + "mirva_en");
    storeHelpLanguage("French");
    // A language with no help of its own, such as French, also falls back to "_en".
    EXPECT_EQ(valmor.GetHelpFileName("orvelo"), folder + "orvelo_en");
}

TEST_F(HelpTest, TopicAddresses)
{
    const std::string help = "/opt/help/mirva_en";
    halvex::ClsValmor().AppHelpFile(help);

    // A program kind adds its prefix twice: "4_2" under MirvaGraphic becomes
    // "mirva_graphic/mirva_graphic_4_2.htm".
    EXPECT_EQ(halvex::HelpTopicAddress("4_2", halvex::MirvaGraphic),
              help + "/mirva_graphic/mirva_graphic_4_2.htm");
    // The fixed rows use no program prefix.
    EXPECT_EQ(halvex::HelpTopicAddress("", halvex::MirvaGraphic),
              help + "/mirva_description/short_description.htm");
    // Fixed topic names map to fixed pages, regardless of the kind passed.
    EXPECT_EQ(halvex::HelpTopicAddress("mirva_new", halvex::MirvaData), help + "/mirva_new/mirva_new.htm");
    EXPECT_EQ(halvex::HelpTopicAddress("language_setting", halvex::MirvaData),
              help + "/mirva_new/mirva9mui_2.htm");
    EXPECT_EQ(halvex::HelpTopicAddress("text8_new", halvex::MirvaEditor), help + "/text8_new/text_8.htm");
    // A page with an anchor gets no further ".htm".
    EXPECT_EQ(halvex::HelpTopicAddress("7_1.htm#units", halvex::MirvaData),
              help + "/mirva_data/mirva_data_7_1.htm#units");
    // A title page sits at the top of the help folder.
    EXPECT_EQ(halvex::HelpTopicAddress("part_titel", halvex::MirvaData), help + "/part_titel.htm");

    EXPECT_EQ(halvex::HelpTopicAddress("1_2", halvex::MirvaEditor), help + "/valmor_text/valmor_text_1_2.htm");
    EXPECT_EQ(halvex::HelpTopicAddress("1_2", halvex::ProgBOHR), help + "/mirva_boring/mirva_boring_1_2.htm");
    // Kinds without a prefix.
    EXPECT_EQ(halvex::HelpTopicAddress("1_2", halvex::MirvaSpaceGraphic), help + "/_1_2.htm");
    EXPECT_EQ(halvex::HelpTopicAddress("1_2", 42), help + "/_1_2.htm");
    // Kind 0 is the current program.
    EXPECT_EQ(halvex::HelpTopicAddress("3", 0), help + "/_3.htm");
    // Kind 0 means the program set by MirvaProg, so the same topic moves into that program's
    // folder once it is set.
    halvex::ClsValmor().MirvaProg(halvex::MirvaSolver);
    EXPECT_EQ(halvex::HelpTopicAddress("3", 0), help + "/mirva_solver/mirva_solver_3.htm");
}

TEST_F(HelpTest, ShowingATopicOpensItsPageOnce)
{
    const std::string help =
        useExistingHelpFolder({"mirva_graphic/mirva_graphic_4_2.htm", "mirva_list/mirva_list_1.htm"});
    // The folder's blank and "#" are escaped, so the viewer gets the page.
    std::string url = "file://";
    // The expected address escapes blanks as %20 and "#" as %23 and keeps every other byte.
    for (char c : help) url += c == ' ' ? std::string("%20") : c == '#' ? std::string("%23") : std::string(1, c);
    halvex::ClsValmor valmor;
    valmor.MirvaProg(halvex::MirvaGraphic);

    valmor.ShowHelp(0, "4_2");
    ASSERT_EQ(desktop_->openedUrls.size(), 1u);
    EXPECT_EQ(desktop_->openedUrls[0], url + "/mirva_graphic/mirva_graphic_4_2.htm");
    // A nonzero handle records an open help window until CloseHelpProg clears it.
    EXPECT_NE(halvex::libraryState().HelpWindowHandle, 0);

    // Another topic, an explicit kind, and an anchor on the page.
    valmor.ShowHelp(0, "1.htm#units", halvex::MirvaList);
    ASSERT_EQ(desktop_->openedUrls.size(), 2u);
    EXPECT_EQ(desktop_->openedUrls[1], url + "/mirva_list/mirva_list_1.htm#units");
    EXPECT_NE(halvex::libraryState().HelpWindowHandle, 0);

    valmor.CloseHelpProg();
    EXPECT_EQ(halvex::libraryState().HelpWindowHandle, 0);
    // Closing again with no window open leaves the handle at 0.
    valmor.CloseHelpProg();
    EXPECT_EQ(halvex::libraryState().HelpWindowHandle, 0);
}

// Without a viewer no help window is left; the message names the page, at
// once or on the opener's late verdict; an opener that succeeds says nothing.
TEST_F(HelpTest, NoViewerLeavesNoHelpWindowAndNamesThePage)
{
    const std::string help = useExistingHelpFolder({"mirva_new/mirva_new.htm"});
    const std::string named = halvex::textLib().GetText(quillon::TextNo(140252), {"|1", help + "/mirva_new/mirva_new.htm"});
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "the opener fails later" : "no opener");
        // Without "succeed" the desktop refuses at once; with it the open looks fine until
        // failPendingOpens delivers the failure.
        desktop_->succeed = late;
        forms::ScopedMsgBox boxes;
        boxes->answer(forms::vbOK);
        halvex::ShowHelpTopic(0, "mirva_new", 0);
        // While a late failure is still pending, a window is recorded and no message appears.
        EXPECT_TRUE(!late || (halvex::libraryState().HelpWindowHandle != 0 && boxes->boxes().empty())) << "while it runs";
        desktop_->failPendingOpens();
        // Either way the handle ends at 0 and one box names the page with text 140252.
        EXPECT_EQ(halvex::libraryState().HelpWindowHandle, 0);
        ASSERT_EQ(boxes->boxes().size(), 1u);
        EXPECT_EQ(boxes->boxes()[0].prompt, named);
        // A host that set no title gets "Message", as every other box.
        EXPECT_EQ(boxes->boxes()[0].title, halvex::MessageTitle(halvex::textLib()));
        EXPECT_FALSE(boxes->boxes()[0].title.empty());
    }
    // The help popup of a dialog without a help title (the group list's).
    forms::ScopedMsgBox popup;
    popup->answer(forms::vbOK);
    // An empty popup title falls back to the same message title as other boxes.
    halvex::ShowHelpPopup("");
    ASSERT_EQ(popup->boxes().size(), 1u);
    EXPECT_EQ(popup->boxes()[0].title, halvex::MessageTitle(halvex::textLib()));
    // No answer is queued and the pending failure is dropped, so the open succeeds and no box may
    // appear.
    forms::ScopedMsgBox boxes;
    halvex::ShowHelpTopic(0, "mirva_new", 0);
    desktop_->pendingFailures.clear();
    EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(HelpTest, MissingPageGivesTheMissingFileMessageOnly)
{
    forms::ScopedMsgBox boxes;
    boxes->answer(forms::vbOK);
    halvex::ClsValmor valmor;
    valmor.AppHelpFile("/no/such/folder/mirva_en");
    valmor.ShowHelp(0, "4_2", halvex::MirvaGraphic);

    ASSERT_EQ(boxes->boxes().size(), 1u);
    const forms::MessageBoxRequest& box = boxes->boxes()[0];
    // A missing folder gives text 140160 with the full page path, title 140011 and an exclamation
    // icon, and nothing is opened.
    EXPECT_EQ(box.prompt, halvex::textLib().GetText(quillon::TextNo(140160),
                                                    {"|1", "/no/such/folder/mirva_en/mirva_graphic/mirva_graphic_4_2.htm"}));
    EXPECT_EQ(box.title, halvex::textLib().GetText(quillon::TextNo(140011)));
    EXPECT_EQ(forms::iconOf(box.style), forms::vbExclamation);
    EXPECT_TRUE(desktop_->openedUrls.empty());
    EXPECT_EQ(halvex::libraryState().HelpWindowHandle, 0);

    // A help folder without the topic's page: the page is named.
    boxes->answer(forms::vbOK);
    const std::string help = useExistingHelpFolder({"mirva_graphic/mirva_graphic_4_2.htm"});
    // The page is missing from an existing folder; the message names the .htm file without the
    // "#top" anchor.
    valmor.ShowHelp(0, "4_3.htm#top", halvex::MirvaGraphic);
    ASSERT_EQ(boxes->boxes().size(), 2u);
    EXPECT_EQ(boxes->boxes()[1].prompt, halvex::textLib().GetText(quillon::TextNo(140160),
                                                                {"|1", help + "/mirva_graphic/mirva_graphic_4_3.htm"}));
    EXPECT_TRUE(desktop_->openedUrls.empty());
    valmor.AppHelpFile("");

    // No help chosen at all: the message says so and names the page.
    boxes->answer(forms::vbOK);
    valmor.AppHelpFile("");
    // With no help folder set, text 140397 names the page relative to the folder.
    valmor.ShowHelp(0, "8_3", halvex::MirvaGraphic);
    ASSERT_EQ(boxes->boxes().size(), 3u);
    EXPECT_EQ(boxes->boxes()[2].prompt,
              halvex::textLib().GetText(quillon::TextNo(140397), {"|1", "mirva_graphic/mirva_graphic_8_3.htm"}));
    EXPECT_TRUE(desktop_->openedUrls.empty());
}

// A viewer's run-time error is shown under the member the host called.
TEST_F(HelpTest, AFailingViewerIsReportedUnderTheMemberShowHelp)
{
    // openUrl raises run-time error 75; the using-declaration keeps the base class's other openUrl
    // overloads visible.
    struct FailingDesktop : forms::RecordingDesktop {
        using forms::RecordingDesktop::openUrl;
        bool openUrl(std::string_view, std::function<void()>) override { rt::raise(75, "Path/File access error"); }
    };
    useExistingHelpFolder({"mirva_graphic/mirva_graphic_8_3.htm"});
    const auto previous = forms::setDesktop(std::make_shared<FailingDesktop>());
    forms::ScopedMsgBox boxes;
    boxes->answer(forms::vbOK);
    halvex::ClsValmor().ShowHelp(0, "8_3", halvex::MirvaGraphic);
    forms::setDesktop(previous);
    // The box is read only if exactly one was shown, so a wrong count fails the comparison instead
    // of indexing an empty list.
    EXPECT_EQ(boxes->boxes().size() == 1 ? boxes->boxes()[0].prompt : "", "ClsValmor.ShowHelp: Path/File access error");
}

TEST_F(HelpTest, HelpPopupShowsTitleAndHelpText)
{
    forms::ScopedMsgBox boxes;
    boxes->answer(forms::vbOK);
    halvex::ClsValmor valmor;
    // The "|1" placeholder is kept as written; the popup shows the title, a colon, a blank line,
    // the text, then a blank and CR LF.
    valmor.HelpText("Enter the slab thickness in |1.");
    valmor.HelpMsg("Thickness");

    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].prompt, "Thickness:\n\nEnter the slab thickness in |1. \r\n");
    EXPECT_EQ(boxes->boxes()[0].style, forms::vbOKOnly);
}

TEST_F(HelpTest, HelpPopupReadsRightToLeftInArabic)
{
    // The interface language is stored as Arabic and the state is then reset; the popup must be
    // right-aligned and read right to left.
    forms::settings().save("valmor", "Interface Language setting", "Language", "Arabic");
    halvex::resetLibraryState();
    forms::ScopedMsgBox boxes;
    boxes->answer(forms::vbOK);
    halvex::ShowHelpPopup("Title");
    ASSERT_EQ(boxes->boxes().size(), 1u);
    EXPECT_EQ(boxes->boxes()[0].style, forms::vbMsgBoxRight | forms::vbMsgBoxRtlReading);
}

}  // namespace
