// The recent-file list, form placement, dock-layout files and toolbar
// measures, with fake host objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "halvex/settings/cls_inerface_setting.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/forms/settings.h"
#include "platform/runtime/errors.h"
#include "unprivileged.h"

using namespace halvex;

namespace {

// The application name under which every value in these tests is saved to the settings store.
const std::string kApp = "LayoutProbe";

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLibraryState();
        // The store in use is swapped out for the test and put back in TearDown.
        previous_ = forms::setSettingsStore(nullptr);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test, named after it and emptied before and after, so tests share no
        // files.
        folder_ = std::filesystem::temp_directory_path() / ("halvex_layout_" + std::string(info->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        libraryState().ApplicationPath = folder_.string();
        setenv("OH_SETTINGS_DIR", folder_.c_str(), 1);  // the user's folder too
    }
    void TearDown() override
    {
        forms::setSettingsStore(previous_);
        std::filesystem::remove_all(folder_);
    }
    void setList(std::initializer_list<std::string> entries)
    {
        int i = 1;
        // Entries go to File1, File2, and so on in order; keys past the given entries are not
        // cleared, so a shorter list leaves older values behind.
        for (const std::string& e : entries) forms::settings().save(kApp, "Recent Files", "File" + std::to_string(i++), e);
    }
    std::vector<std::string> list() const
    {
        std::vector<std::string> l;
        // Always four entries, with "" for any missing one.
        for (int i = 1; i <= 4; ++i) l.push_back(forms::settings().get(kApp, "Recent Files", "File" + std::to_string(i), ""));
        return l;
    }
    std::string touch(const std::string& name) const
    {
        // The temporary stream writes one byte and closes at the end of the statement, before the
        // path is returned.
        std::ofstream((folder_ / name).string()) << "x";
        return (folder_ / name).string();
    }
    static std::string read(const std::string& path)
    {
        std::stringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        return bytes.str();
    }

    std::filesystem::path folder_;
    std::shared_ptr<forms::SettingsStore> previous_;
};

TEST_F(LayoutTest, TheRecentFileList)
{
    ClsInerfaceSetting setting;
    std::vector<RecentMnuData> menu(5);
    setList({"A", "B", "C", "D"});
    // " b " replaces "B", so matching ignores the blanks and the case while the new text is stored
    // as given; the result is false here, against true for the refused short menu below.
    EXPECT_FALSE(setting.SetFileAtTheTopList(" b ", kApp, menu));
    EXPECT_EQ(list(), (std::vector<std::string>{" b ", "A", "C", "D"}));
    setList({"A", "B", "B", "C"});
    EXPECT_FALSE(setting.SetFileAtTheTopList("B", kApp, menu));
    // The place freed at the end becomes "".
    EXPECT_EQ(list(), (std::vector<std::string>{"B", "A", "C", ""})) << "both duplicates go";

    const std::string a = touch("A.PO1"), c = touch("C.PO1"), d = touch("D.PO1");
    const std::string gone = (folder_ / "B.PO1").string();
    setList({a, gone, c, d});
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    // n counts from 1: entry 2 is the missing B.PO1, so the call returns "", shows one message
    // naming the path and drops the entry, the rest moving up.
    std::int16_t n = 2;
    EXPECT_EQ(setting.RecentFileI(kApp, n, menu), "");
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_NE(box->boxes()[0].prompt.find(gone), std::string::npos);
    EXPECT_EQ(list(), (std::vector<std::string>{a, c, d, ""}));
    // After the move up, entry 4 is empty.
    n = 4;
    EXPECT_EQ(setting.RecentFileI(kApp, n, menu), "") << "an empty entry, no message";
    EXPECT_EQ(box->boxes().size(), 1u);

    // Menu captions keep the start of the folder and the name; a gap closes
    // in the menu and in the store; a hidden record keeps no caption.
    const std::string whole49 = "/home/user/projects/" + std::string(25, 'x') + ".PO1";
    // "/home/user/projects/" is 20 characters and ".PO1" four, so whole49 is 49 characters and
    // long50 is 50; the 49 are shown whole and the 50 shortened.
    const std::string long50 = "/home/user/projects/" + std::string(26, 'x') + ".PO1";
    const std::string noSeparator = std::string(60, 'y');
    menu[4].Caption = "4 stale";
    setList({whole49, "", long50, noSeparator});
    setting.Set_RecentFile(kApp, menu);
    EXPECT_EQ(menu[1].Caption, "1 " + whole49);
    // The shortened caption keeps "/home/user/", then "..." and the last separator with the file
    // name; every caption starts with its position and a blank.
    EXPECT_EQ(menu[2].Caption, "2 /home/user/.../" + std::string(26, 'x') + ".PO1");
    EXPECT_EQ(menu[3].Caption, "3 " + noSeparator) << "shown whole, never a failure";
    // With the empty second entry closed up only three entries remain, so record 4 is hidden and
    // its stale caption cleared.
    EXPECT_FALSE(menu[4].Visible);
    EXPECT_EQ(menu[4].Caption, "");
    EXPECT_EQ(list(), (std::vector<std::string>{whole49, long50, noSeparator, ""}));

    // A menu without its five records: refused under the member's name, the list kept.
    std::vector<RecentMnuData> shortMenu(2);
    box->answer(forms::vbOK);
    // True marks the refusal; the message names SetFileAtTheTopList and the stored list stays as
    // it was.
    EXPECT_TRUE(setting.SetFileAtTheTopList(a, kApp, shortMenu));
    EXPECT_NE(box->boxes().back().prompt.find("SetFileAtTheTopList"), std::string::npos) << box->boxes().back().prompt;
    EXPECT_EQ(list(), (std::vector<std::string>{whole49, long50, noSeparator, ""}));
}

// Dock containers that hand out and take fixed texts.
class Containers : public IDockContainers {
public:
    // Container i hands out its own text, so the saved file shows the order of the containers, and
    // the extra byte must reach the file unchanged.
    std::string SaveLayout(std::int16_t& i) override { return "<c" + std::to_string(i) + " \xE9/>"; }
    void Visible(std::int16_t& i, bool v) override { visible[i] = v; }
    void RestoreLayout(std::int16_t&, std::string& layout, std::vector<std::string>&, std::vector<std::int32_t>&) override
    {
        // Every container receives the layout text; the keys and handles passed along are ignored
        // here.
        restored.push_back(layout);
    }
    std::map<int, bool> visible;
    std::vector<std::string> restored;
};

TEST_F(LayoutTest, DockLayoutFiles)
{
    ClsInerfaceSetting setting;
    Containers containers;
    forms::ScopedMsgBox box;
    setting.SaveTbarSetting(containers, MDIGraphicForm);
    const std::string path = LayoutFilePath(MDIGraphicForm);
    // The texts of containers 0 to 3 sit between the <Layout> lines, joined by CRLF, with no break
    // after the last line.
    const std::string expected = "<Layout>\r\n<c0 \xE9/>\r\n<c1 \xE9/>\r\n<c2 \xE9/>\r\n<c3 \xE9/>\r\n</Layout>";
    EXPECT_EQ(read(path), expected);

    std::vector<std::string> keys = {"k"};
    std::vector<std::int32_t> handles = {7};
    // False means read: each of the four containers gets the whole file text, not only its own
    // part.
    EXPECT_FALSE(setting.GetTbarSetting(containers, MDIGraphicForm, keys, handles));
    EXPECT_EQ(containers.restored, std::vector<std::string>(4, expected));

    std::ofstream(LayoutFilePath(MDIDataForm)).close();
    // An empty file counts as not read, yet shows no message.
    EXPECT_TRUE(setting.GetTbarSetting(containers, MDIDataForm, keys, handles)) << "an empty file";
    EXPECT_TRUE(box->boxes().empty());

    // Four OKs are queued for the messages still to come.
    for (int i = 0; i < 4; ++i) box->answer(forms::vbOK);
    const std::string member = "ClsInerfaceSetting.GetTbarSetting: ";  // then the file and why
    // Formats text number n with the file as |1.
    const auto text = [](int n, const std::string& file) { return textLib().GetText(n, {"|1", file}); };
    EXPECT_TRUE(setting.GetTbarSetting(containers, MDIListForm, keys, handles));
    ASSERT_EQ(box->boxes().size(), 1u);
    // A missing file gives the member, then text 140160 naming the file.
    EXPECT_EQ(box->boxes()[0].prompt, member + text(140160, LayoutFilePath(MDIListForm)));

    // A directory in the place of path + ".tmp" blocks the save: one more message, and the layout
    // file already there is left as it was.
    std::filesystem::create_directory(path + ".tmp");
    setting.SaveTbarSetting(containers, MDIGraphicForm);
    EXPECT_EQ(box->boxes().size(), 2u);
    EXPECT_EQ(read(path), expected) << "the old file stays";

    const std::string data = LayoutFilePath(MDIDataForm);
    // The comma removes the file first, then makes a directory of the same name.
    std::filesystem::remove(data), std::filesystem::create_directory(data);
    EXPECT_TRUE(setting.GetTbarSetting(containers, MDIDataForm, keys, handles));
    // A directory where the file should be gives text 140321, then the reason from
    // NotRegularFileText.
    EXPECT_EQ(box->boxes().back().prompt, member + text(140321, data) + " " + NotRegularFileText(data));
    // With every permission removed, the read inside the Unprivileged scope fails and the reason
    // is text 190468.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    { ohtest::Unprivileged nobody; EXPECT_TRUE(setting.GetTbarSetting(containers, MDIGraphicForm, keys, handles)); }
    EXPECT_EQ(box->boxes().back().prompt, member + text(140321, path) + " " + textLib().GetText(rt::Variant(190468)));
}

TEST_F(LayoutTest, KeysGiveTheirIndex)
{
    ClsInerfaceSetting setting;
    // The number between the brackets gives the index, blanks allowed, and 2.5 gives 2.
    EXPECT_EQ(setting.GetIndexFromKey("Zoom( 2.5 )"), 2);
    // Without a closing bracket the result is -1, while empty brackets raise an error.
    EXPECT_EQ(setting.GetIndexFromKey("Print(12"), -1);
    EXPECT_THROW(setting.GetIndexFromKey("Print()"), rt::RuntimeError);
}

TEST_F(LayoutTest, AStoredPlacementOffEveryScreenOrDamagedStillOpensAUsableWindow)
{
    struct Form : IPlacedForm {
        // The measures are state, left, top, width and height; the form starts at 0, 1500, 1500,
        // 6000, 4500.
        std::vector<std::int32_t> v{0, 1500, 1500, 6000, 4500};
        std::int16_t WindowState() override { return static_cast<std::int16_t>(v[0]); }
        void WindowState(std::int16_t x) override { v[0] = x; }
        std::int32_t Left() override { return v[1]; }
        void Left(std::int32_t x) override { v[1] = x; }
        std::int32_t Top() override { return v[2]; }
        void Top(std::int32_t x) override { v[2] = x; }
        std::int32_t Width() override { return v[3]; }
        void Width(std::int32_t x) override { v[3] = x; }
        std::int32_t Height() override { return v[4]; }
        void Height(std::int32_t x) override { v[4] = x; }
    };
    forms::screen().setAreasPixels({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});  // 15360 twips each; kept, moved, damaged
    auto restored = [&](std::vector<std::string> values) {
        const char* keys[] = {"WindowState", "MainLeft", "MainTop", "MainWidth", "MainHeight"};
        // Only the keys given are saved; for the others the store keeps what earlier calls saved.
        for (std::size_t i = 0; i < values.size(); ++i) forms::settings().save(kApp, "Main", keys[i], values[i]);
        Form f;
        ClsInerfaceSetting().GetFormSetting(f, kApp, "Main");
        return f.v;
    };
    // Left 16000 lies on the second area, so the placement is kept as stored.
    EXPECT_EQ(restored({"0", "16000", "300", "9000", "6000"}), (std::vector{0, 16000, 300, 9000, 6000}));
    // Off every area, the window moves to 0, 0; width 40000 is cut to the area's 15360 and height
    // 0 becomes 2250.
    EXPECT_EQ(restored({"0", "-30000", "-30000", "40000", "0"}), (std::vector{0, 0, 0, 15360, 2250}));
    // The unknown state 7 becomes 2, and no stored measure is taken, not even the readable top 300
    // or height 6000.
    EXPECT_EQ(restored({"7", "garbage", "300", "1e99", "6000"}), (std::vector{2, 1500, 1500, 6000, 4500}));
    // Only the state is new; the store still holds garbage, 300, 1e99 and 6000 from the call
    // before. With state 0 each measure is taken on its own: the unreadable left and width keep
    // 1500 and 6000, while top 300 and height 6000 are taken.
    EXPECT_EQ(restored({"0"}), (std::vector{0, 1500, 300, 6000, 6000}));
    // Clears the screen areas set for this test.
    forms::screen().setAreasPixels({});
}

}  // namespace
