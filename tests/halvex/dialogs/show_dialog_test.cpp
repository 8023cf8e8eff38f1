// ClsShowDialog: the file dialogs of the facade as the wizard and the
// library's metafile copy use them.
#include <filesystem>
#include <fstream>
#include <string>

#include "dialog_fixture.h"
#include "halvex/dialogs/cls_show_dialog.h"
#include "halvex/interface/dialog_enums.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"

using namespace halvex;
using namespace std::string_literals;
using forms::DialogSession;
using forms::ScopedCommonDialogDriver;
using quillon::TextNo;

namespace {

using ShowDialogTest = dialogtest::DialogTest;

// Builds a one-dimensional Variant array of patterns indexed from lowerBound, so that {"*.BAU",
// "*.BOH"} with lowerBound 1 fills elements 1 and 2 and leaves no element 0, which is the case the
// facade reports as an error.
rt::VArray patternList(std::initializer_list<const char*> patterns, std::int32_t lowerBound = 0)
{
    rt::VArray list;
    list.redim(lowerBound, lowerBound + static_cast<std::int32_t>(patterns.size()) - 1);
    std::int32_t i = lowerBound;
    for (const char* pattern : patterns) list.at(i++) = rt::Variant(pattern);
    return list;
}

// Looks the number up in the language library in use, so expectations follow whatever language a
// test has installed rather than fixed English wording.
std::string text(std::int32_t number)
{
    return textLib().GetText(rt::Variant(number));
}

// The outputs of one call, preset to values a False result must replace.
struct Outputs {
    // Each output starts as "untouched", so a test can tell a call that wrote nothing from one
    // that wrote an empty string.
    std::string complete = "untouched";
    std::string dir = "untouched";
    std::string name = "untouched";
};

// One pattern and a confirmed choice: the record the dialog was given is captured before the file
// is picked, and the facade must return False and fill all three outputs.
TEST_F(ShowDialogTest, TheWizardsOpenDialogTakesAProjectFile)
{
    const std::string slab = touch("Slab1.PO1");
    ClsShowDialog facade;
    Outputs out;
    rt::VArray patterns = patternList({"*.PO1"});
    forms::OpenFileRecord seen;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        seen = s.file();
        s.selectFiles({"Slab1.PO1"});
        s.pressOk();
    });
    // False is the result when a file was taken; the later tests show True for a cancel, a refused
    // file and a reported error.
    EXPECT_FALSE(facade.ShowOpenDialog(0x10042, out.complete, folder(), out.dir, out.name, patterns));
    // The filter is the display text with the pattern in brackets, a NUL, the pattern, then NUL
    // terminators; the "s" literal keeps the embedded NULs in the comparison.
    EXPECT_EQ(seen.filter, text(TextNo(140005)) + " (*.PO1)\0*.PO1\0\0\0"s) << "no heading entry";
    EXPECT_EQ(seen.defExt, "") << "no default extension for one pattern";
    EXPECT_EQ(seen.initialDir, folder());
    EXPECT_EQ(seen.hwndOwner, 0x10042);
    EXPECT_EQ(seen.flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLEHOOK);
    EXPECT_EQ(out.complete, slab);
    // The folder output keeps a trailing separator and the name output loses the extension.
    EXPECT_EQ(out.dir, folder() + "/");
    EXPECT_EQ(out.name, "Slab1");
    // The library state records that the dialog was confirmed and which text number described the
    // file type.
    EXPECT_TRUE(libraryState().DialogConfirmed);
    EXPECT_EQ(libraryState().FileTypeText, rt::Variant(TextNo(140005)));
}

TEST_F(ShowDialogTest, TheExtensionCheckIgnoresLetterCaseAndRefusesOtherFiles)
{
    touch("slab1.po1");
    touch("notes.txt");
    ClsShowDialog facade;
    rt::VArray patterns = patternList({"*.PO1"});
    Outputs lower;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        s.selectFiles({"slab1.po1"});
        s.pressOk();
    });
    EXPECT_FALSE(facade.ShowOpenDialog(0, lower.complete, folder(), lower.dir, lower.name, patterns));
    // "slab1.po1" passes the "*.PO1" check, and the name keeps the letter case of the file on
    // disk.
    EXPECT_EQ(lower.name, "slab1");

    // A file of another kind is named with the kinds asked for, and the
    // dialog opens again: cancelled there, the outputs stay.
    Outputs other;
    // Counts how often the dialog opens: the first time it picks a wrong file, and the reopened
    // dialog must start in the folder with a trailing separator, then cancels.
    int shown = 0;
    ScopedCommonDialogDriver typed([&](DialogSession& s) {
        if (shown++ > 0) {
            EXPECT_EQ(s.file().initialDir, folder() + "/");
            return s.pressCancel();
        }
        s.selectFiles({"notes.txt"});
        s.pressOk();
    });
    // Answers the one refusal message, so the script never blocks on a box.
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    EXPECT_TRUE(facade.ShowOpenDialog(0, other.complete, folder(), other.dir, other.name, patterns));
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(box->boxes().size(), 1u);
    // The refusal prompt is text 140480, given the pairs "|1" with the chosen file name and "|2"
    // with the pattern list.
    EXPECT_EQ(box->boxes()[0].prompt, textLib().GetText(rt::Variant(TextNo(140480)), {rt::Variant("|1"), rt::Variant("notes.txt"),
                                                                                       rt::Variant("|2"), rt::Variant("*.PO1")}));
    EXPECT_EQ(other.complete, "untouched");
    EXPECT_EQ(other.dir, "untouched");
    EXPECT_EQ(other.name, "untouched");

    // A colour dialog the system cannot show is reported, not taken for a cancel.
    ScopedCommonDialogDriver failing([](DialogSession& s) { s.fail(0x7FFF); });
    std::int32_t colour = 0x123456;
    box->answer(forms::vbOK);
    EXPECT_TRUE(facade.ShowColorDialog(0, colour));
    EXPECT_EQ(colour, 0x123456);
    ASSERT_EQ(box->boxes().size(), 2u);
    EXPECT_NE(box->boxes()[1].prompt.find("ClsShowDialog.ShowColorDialog"), std::string::npos) << box->boxes()[1].prompt;
}

// A file of another kind chosen again in the same call (a script that
// answers alike for ever, or goes round a few answers) is refused once more
// and ends the dialog as a cancel; a user choosing anew gets it again.
TEST_F(ShowDialogTest, AFileOfAnotherKindChosenAgainEndsTheDialog)
{
    const std::string slab = touch("Slab1.PO1");
    touch("notes.txt"), touch("other.txt");
    ClsShowDialog facade;
    rt::VArray patterns = patternList({"*.PO1"});
    forms::ScopedMsgBox box;
    // Eight OK answers cover the seven boxes the three runs below produce: 2, then 3, then 2.
    for (int i = 0; i < 8; ++i) box->answer(forms::vbOK);
    // Runs one call whose driver cycles through the answers; it checks the result, the number of
    // dialog rounds and how many boxes the call added.
    const auto run = [&](std::vector<std::string> answers, bool cancelled, int rounds) {
        int round = 0;
        ScopedCommonDialogDriver script([&](DialogSession& s) {
            // Stops the script at the seventh round, so a facade that never ends the loop fails
            // the count instead of hanging the test.
            if (round == 6) return s.pressCancel();  // a loop would go on for ever
            s.selectFiles({answers[static_cast<std::size_t>(round++) % answers.size()]});
            s.pressOk();
        });
        const std::size_t before = box->boxes().size();
        Outputs out;
        EXPECT_EQ(facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns), cancelled);
        EXPECT_EQ(round, rounds);
        // Every wrong file gives one box: a cancelled call ends on a refusal, so boxes equal
        // rounds, while an accepted file in the last round gives one box fewer.
        EXPECT_EQ(box->boxes().size() - before, static_cast<std::size_t>(cancelled ? rounds : rounds - 1));
        return out.complete;
    };
    // "notes.txt" is refused, then chosen again in the next round, which ends the call: 2 rounds
    // and 2 boxes. Two alternating wrong files end on the third round, when the first repeats.
    EXPECT_EQ(run({"notes.txt"}, true, 2), "untouched");
    run({"notes.txt", "other.txt"}, true, 3);
    // Two wrong files and then the project file: 3 rounds, 2 boxes, and the full path comes back.
    EXPECT_EQ(run({"notes.txt", "other.txt", "Slab1.PO1"}, false, 3), slab);
}

TEST_F(ShowDialogTest, CancellingLeavesTheOutputsAlone)
{
    ClsShowDialog facade;
    rt::VArray patterns = patternList({"*.PO1"});
    Outputs out;
    ScopedCommonDialogDriver driver([](DialogSession& s) { s.pressCancel(); });
    EXPECT_TRUE(facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns));
    EXPECT_EQ(out.complete, "untouched");
    EXPECT_EQ(out.dir, "untouched");
    EXPECT_EQ(out.name, "untouched");
    // A cancel must also leave the library's confirmation flag cleared.
    EXPECT_FALSE(libraryState().DialogConfirmed);
}

// With several patterns the first filter entry is a heading over all of them; its text follows the
// last pattern, and the first pattern gives the default extension.
TEST_F(ShowDialogTest, SeveralPatternsGetAHeadingByTheKindOfTheLastAndADefaultExtension)
{
    ClsShowDialog facade;
    Outputs out;
    forms::OpenFileRecord seen;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        seen = s.file();
        s.pressCancel();
    });
    auto headingOf = [&](std::initializer_list<const char*> list) {
        rt::VArray patterns = patternList(list);
        facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns);
        // Reads the heading, the first entry of the filter the dialog was given; at() throws if
        // the filter held no entry.
        return forms::parseFilter(seen.filter).at(0);
    };

    forms::FilterItem boring = headingOf({"*.BAU", "*.BOH"});
    EXPECT_EQ(boring.display, textLib().GetText(rt::Variant(TextNo(140153)), {rt::Variant("|1"), rt::Variant("*.BAU;*.BOH")}));
    EXPECT_EQ(boring.patterns, (std::vector<std::string>{"*.BAU", "*.BOH"}));
    EXPECT_EQ(seen.defExt, "BAU");
    // Three entries: the heading, then one for each of the two patterns.
    EXPECT_EQ(forms::parseFilter(seen.filter).size(), 3u);

    // A last pattern of "*.PO1" gives text 140154, "*.PC1" gives 140152 and "*.BOH" gave 140153.
    forms::FilterItem project = headingOf({"*.TXT", "*.PO1"});
    EXPECT_EQ(project.display, textLib().GetText(rt::Variant(TextNo(140154)), {rt::Variant("|1"), rt::Variant("*.TXT;*.PO1")}));
    forms::FilterItem loads = headingOf({"*.PO1", "*.PC1"});
    EXPECT_EQ(loads.display, textLib().GetText(rt::Variant(TextNo(140152)), {rt::Variant("|1"), rt::Variant("*.PO1;*.PC1")}));
    // Lower-case "*.pc1" is not classed with "*.PC1", so it gets the same text as the project
    // case.
    forms::FilterItem exact = headingOf({"*.PO1", "*.pc1"});
    EXPECT_EQ(exact.display, textLib().GetText(rt::Variant(TextNo(140154)), {rt::Variant("|1"), rt::Variant("*.PO1;*.pc1")}))
        << "patterns are classed with their letter case";
}

TEST_F(ShowDialogTest, ADescriptionWithAColonStaysOneEntry)
{
    // A language whose project-file text holds a colon.
    const std::filesystem::path languages = std::filesystem::path(folder()) / "language";
    std::filesystem::create_directories(languages);
    // The language folder gets the English file next to a one-entry "Colon" language whose text
    // 140005 holds a colon, and the library's text source is replaced by it.
    std::filesystem::copy_file(std::filesystem::path(OH_PROGDIR) / "language" / "English.txt", languages / "English.txt");
    std::ofstream(languages / "Colon.txt") << "@engname Colon\n140005 Project: slab\n";
    libraryState().TextLib = std::make_unique<quillon::ClsLanguageText>(languages.string(), "Colon");

    touch("Slab1.PO1");
    ClsShowDialog facade;
    rt::VArray patterns = patternList({"*.PO1"});
    Outputs out;
    std::vector<forms::FilterItem> entries;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        entries = s.filters();
        s.selectFiles({"Slab1.PO1"});
        s.pressOk();
    });
    // The display text with its colon must come through as one filter entry, not be split into
    // two.
    EXPECT_FALSE(facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].display, "Project: slab (*.PO1)");
    EXPECT_EQ(entries[0].patterns, std::vector<std::string>{"*.PO1"});
}

TEST_F(ShowDialogTest, AnEmptyPatternListAlwaysGivesTrue)
{
    touch("Slab1.PO1");
    ClsShowDialog facade;
    // A default VArray holds no elements, so the filter handed to the dialog is only the two
    // terminating NULs.
    rt::VArray none;
    Outputs out;
    std::string filter = "unset";
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        filter = s.file().filter;
        s.selectFiles({"Slab1.PO1"});
        s.pressOk();
    });
    // Even with a file picked and OK pressed, an empty pattern list gives True and writes nothing.
    EXPECT_TRUE(facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, none));
    EXPECT_EQ(filter, "\0\0"s);
    EXPECT_EQ(out.complete, "untouched");
}

TEST_F(ShowDialogTest, AListWithoutElementZeroIsReportedAndGivesTrue)
{
    ClsShowDialog facade;
    // The list starts at element 1, so element 0 is missing.
    rt::VArray patterns = patternList({"*.BAU", "*.BOH"}, 1);
    Outputs out;
    forms::ScopedMsgBox boxes;
    boxes->answer(forms::vbOK);
    // Fails the test if any dialog opens: the error must be reported before the dialog is shown.
    ScopedCommonDialogDriver driver([](DialogSession&) { ADD_FAILURE() << "no dialog after the error"; });
    EXPECT_TRUE(facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns));
    ASSERT_EQ(boxes->boxes().size(), 1u);
    // The error box carries text 5 as its title.
    EXPECT_EQ(boxes->boxes()[0].title, text(TextNo(5)));
}

TEST_F(ShowDialogTest, TheOpenDialogIsCentredWhenItOpens)
{
    ClsShowDialog facade;
    rt::VArray patterns = patternList({"*.PO1"});
    Outputs out;
    forms::win::RECT placed;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        placed = s.windowRect();
        s.pressCancel();
    });
    facade.ShowOpenDialog(0, out.complete, folder(), out.dir, out.name, patterns);
    // The expectations take a 1024 by 768 screen and a 560 by 420 dialog, which centres it at left
    // 232 and top 174.
    EXPECT_EQ(placed.Left, (1024 - 560) / 2);
    EXPECT_EQ(placed.Top, (768 - 420) / 2);
}

// The save dialog takes bare extensions ("WMF", no "*."), proposes the name given in, and asks
// before overwriting rather than requiring the file to exist.
TEST_F(ShowDialogTest, TheSaveDialogProposesTheNameWithItsExtension)
{
    ClsShowDialog facade;
    rt::VArray extensions = patternList({"WMF"});
    Outputs out;
    out.name = "plot";
    forms::OpenFileRecord seen;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        seen = s.file();
        s.pressOk();  // the proposed name as it stands
    });
    EXPECT_FALSE(facade.ShowSaveFile(0, out.complete, folder(), out.dir, out.name, extensions));
    // The save filter has a blank after the closing bracket, unlike the open filter.
    EXPECT_EQ(seen.filter, text(TextNo(140010)) + " (*.WMF) \0*.WMF\0\0\0"s);
    EXPECT_EQ(seen.file, "plot");
    EXPECT_EQ(seen.fileTitle, "plot");
    EXPECT_EQ(seen.defExt, "WMF");
    EXPECT_EQ(seen.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLEHOOK);
    // Pressing OK on the proposed "plot" adds the default extension, giving folder + "/plot.WMF".
    EXPECT_EQ(out.complete, folder() + "/plot.WMF");
    EXPECT_EQ(out.dir, folder() + "/");
    EXPECT_EQ(out.name, "plot");

    Outputs cancelled;
    ScopedCommonDialogDriver cancel([](DialogSession& s) { s.pressCancel(); });
    // A cancelled save also returns True and leaves the outputs alone.
    EXPECT_TRUE(facade.ShowSaveFile(0, cancelled.complete, folder(), cancelled.dir, cancelled.name, extensions));
    EXPECT_EQ(cancelled.complete, "untouched");
}

// Splitting a path works on either separator: the folder keeps its last separator, and the name
// loses the extension after the last dot.
TEST(SeparateFileAndDir, SplitsAtEitherSeparatorAndNeverFailsOnAName)
{
    ClsShowDialog facade;
    auto split = [&](const std::string& path) {
        std::string dir = "x";
        std::string name = "x";
        facade.SeparateFileAndDir(path, dir, name);
        return std::make_pair(dir, name);
    };
    EXPECT_EQ(split("C:\\a\\b\\report.txt"), std::make_pair("C:\\a\\b\\"s, "report"s));
    EXPECT_EQ(split("D:\\Proj\\Slab1.PO1"), std::make_pair("D:\\Proj\\"s, "Slab1"s));
    EXPECT_EQ(split("/home/eng/raft/Slab1.PO1"), std::make_pair("/home/eng/raft/"s, "Slab1"s));
    // Mixed separators split at the last of either kind.
    EXPECT_EQ(split("C:\\mixed/dir\\Slab.PO1"), std::make_pair("C:\\mixed/dir\\"s, "Slab"s));
    EXPECT_EQ(split("report.txt"), std::make_pair(""s, "report"s));
    // "ab" is kept whole as the name.
    EXPECT_EQ(split("/data/ab"), std::make_pair("/data/"s, "ab"s)) << "too short for an extension";
    // An empty path gives an empty folder and name, not an error.
    EXPECT_EQ(split(""), std::make_pair(""s, ""s));
    // Multi-byte UTF-8 letters in the name are kept byte for byte.
    EXPECT_EQ(split("/d/Pl\xc3\xa4tte.PO1"), std::make_pair("/d/"s, "Pl\xc3\xa4tte"s));

    std::string path = "/data/Slab1.PO1";
    std::string name;
    // The path and the folder output are one string, so the name must be taken from the path
    // before the folder is written: the result is "/data/" and "Slab1".
    facade.SeparateFileAndDir(path, path, name);  // the path is also the folder's output
    EXPECT_EQ(path, "/data/");
    EXPECT_EQ(name, "Slab1");
}

}  // namespace
