// The graphic settings' files, Show members and dialog rules, driven headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "halvex/interface/enums.h"
#include "halvex/services/library_state.h"
#include "halvex/settings/setting_class.h"
#include "halvex/settings/settings_files.h"
#include "halvex/settings/settings_state.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/control.h"
#include "platform/forms/display.h"
#include "platform/forms/form.h"
#include "platform/forms/input.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/forms/scripted_dialogs.h"

using namespace halvex;
using forms::Form;

namespace {

// Each test gets its own folder serving as both program and user folder, the decimal point
// setting, program kind 2, and scripted common dialogs that TearDown swaps back.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLibraryState();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() / ("halvex_settings_" + std::string(info->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        libraryState().ApplicationPath = folder_.string();
        setenv("OH_SETTINGS_DIR", folder_.c_str(), 1);  // the user's folder too
        libraryState().DecimalSystem = SystemPoint;
        libraryState().ProgramKind = 2;
        // Common dialogs are scripted, so no real font or file dialog opens during a test.
        previousDialogs_ = forms::setCommonDialogs(std::make_shared<forms::ScriptedCommonDialogs>());
    }
    void TearDown() override
    {
        forms::setCommonDialogs(previousDialogs_);
        std::filesystem::remove_all(folder_);
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // Binary mode, so CRLF line ends reach the file exactly as written.
    void write(const std::string& name, const std::string& content) const { std::ofstream(path(name), std::ios::binary) << content; }
    std::string read(const std::string& name) const
    {
        std::stringstream s;
        s << std::ifstream(path(name), std::ios::binary).rdbuf();
        return s.str();
    }

    std::filesystem::path folder_;
    std::shared_ptr<forms::CommonDialogs> previousDialogs_;
};

// Concatenates n copies of line; zero or a negative n gives an empty string.
std::string repeated(const std::string& line, int n)
{
    std::string all;
    while (n-- > 0) all += line;
    return all;
}

TEST_F(SettingsTest, RecordsReadFromOneLineOrSeveralAndAShortFileGivesTheDefaults)
{
    SettingClass settings;
    // Both forms hold the same record, three fields on one CRLF line or one field a line with a
    // bare LF among them, so the reader splits on commas and on either line end alike.
    for (const std::string& record : {std::string("1,1,0.5\r\n"), std::string("1\r\n1\n0.5\r\n")}) {
        // Thirty-five records fill items 1 to 35, and the extra 7,7,7 must change nothing.
        write("lineform.gra", repeated(record, 35) + "7,7,7\r\n");  // records past N are ignored
        // Size 36 is item 0 plus 35 items, all starting at 9 so any entry left untouched would
        // show.
        std::vector<std::int32_t> colors(36, 9), styles(36, 9);
        std::vector<float> widths(36, 9.0f);
        forms::ScopedMsgBox box;
        settings.ReadLineSetting(colors, styles, widths);
        EXPECT_TRUE(box->boxes().empty());
        // Colours and styles both read 1, so the two arrays end up equal.
        EXPECT_EQ(colors, styles);
        // Items 1 to 35 each hold 1; item 0 is not checked.
        EXPECT_EQ(std::vector<std::int32_t>(colors.begin() + 1, colors.end()), std::vector<std::int32_t>(35, 1));
        EXPECT_EQ(std::vector<float>(widths.begin() + 1, widths.end()), std::vector<float>(35, 0.5f));
    }
    write("ordinate.gra", "1\r\n1\r\n");
    std::vector<float> ordinates(21, 0.0f);
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    // Two values are too few for the file, so it brings one message and the defaults for every
    // item.
    settings.ReadOrdinateSetting(ordinates);
    EXPECT_EQ(box->boxes().size(), 1u);
    EXPECT_FLOAT_EQ(ordinates[1], 10.0f) << "the defaults, not the two values read";
}

// A program kind outside MirvaPrograms has no items and no defaults in any
// family: each Read reports the call and leaves the host's arrays alone.
TEST_F(SettingsTest, AReadUnderAnUnknownProgramKindLeavesEveryFamilyAsItCame)
{
    SettingClass settings;
    // Kind 11 lies outside the known program kinds.
    libraryState().ProgramKind = 11;
    std::vector<std::int32_t> numbers(4, 9);
    std::vector<float> sizes(4, 9.0f);
    std::vector<std::string> faces(4, "Host");
    std::vector<bool> flags(4, false);
    forms::ScopedMsgBox box;
    // One OK for each of the five calls.
    for (int i = 0; i < 5; ++i) box->answer(forms::vbOK);
    // numbers stands for both colours and styles, so a write to either would show in the check
    // below.
    settings.ReadLineSetting(numbers, numbers, sizes);
    settings.ReadPaintSetting(numbers);
    settings.ReadOrdinateSetting(sizes);
    settings.ReadFontSetting(faces, sizes, numbers, numbers, flags, flags, flags, numbers);
    settings.ReadDisplayVal(flags);
    // Each Read shows exactly one message.
    EXPECT_EQ(box->boxes().size(), 5u) << "one message a call";
    EXPECT_TRUE(numbers == std::vector<std::int32_t>(4, 9) && sizes == std::vector<float>(4, 9.0f) &&
                faces == std::vector<std::string>(4, "Host") && flags == std::vector<bool>(4, false));
}

// The font dialog starts at 12 points and its size is not taken; the Save
// before the close box is; a name with a comma round-trips.
TEST_F(SettingsTest, FontNamesRoundTripAndTheSaveConfirmsEvenWhenClosed)
{
    libraryState().ProgramKind = 1;
    // Item 1 holds a face name with a comma and a blank, which the file must quote to read back
    // whole.
    std::vector<std::string> faces = {"", "Foo, Bar"};
    std::vector<float> sizes = {0, 9.5f};
    std::vector<std::int32_t> escapements = {0, 900}, weights = {0, 300}, colors = {0, 255};
    std::vector<bool> italic = {false, true}, underline = {false, false}, strike = {false, true};
    std::int32_t seenSize = 0;
    // The scripted font dialog notes the size it opens with, asks for 30 points and presses OK.
    forms::ScopedCommonDialogDriver fontDialog([&](forms::DialogSession& s) {
        // iPointSize is in tenths of a point, so 120 is the 12 points the dialog starts at.
        seenSize = s.font().iPointSize;
        forms::FontChoice choice = forms::initialFontChoice(s.font());
        choice.pointSize = 30;
        s.pickFont(choice);
        s.pressOk();
    });
    // In the font form, 11 is typed in the size box, then the name is picked through the font
    // dialog, then Save, then the close box.
    forms::ScopedModalDriver driver([](Form& form) {
        EXPECT_TRUE(form.control("LblAbc").Font().Bold) << "weight 300 shows bold";
        forms::editText(form.control("txtFont"), "11");
        forms::click(form.control("cmdFontName"));
        forms::click(form.control("cmdSave"));
        forms::closeWindow(form);
    });
    SettingClass settings;
    settings.ShowFontSetting(faces, sizes, escapements, weights, italic, underline, strike, colors);
    EXPECT_EQ(seenSize, 120);
    // The name is quoted for its comma; then come the size, then escapement, weight and colour,
    // then italic, underline and strike as #TRUE# or #FALSE#, each line ending in CRLF; the
    // dialog's 30 points lose to the typed 11.
    EXPECT_EQ(read("font.dat"), "\"Foo, Bar\"\r\n11\r\n900,300,255\r\n#TRUE#,#FALSE#,#TRUE#\r\n");
    // The Save before closing is what brings 11 back to the host.
    EXPECT_FLOAT_EQ(sizes[1], 11.0f);
    // Cleared, so the read below must refill them from the file.
    faces[1] = "", strike[1] = false;
    settings.ReadFontSetting(faces, sizes, escapements, weights, italic, underline, strike, colors);
    EXPECT_EQ(faces[1], "Foo, Bar");
    EXPECT_TRUE(strike[1]) << "the fields after the name keep their places";
    // A name with a leading blank is quoted too.
    EXPECT_EQ(FontNameField(" Lead"), "\" Lead\"");
    EXPECT_EQ(FontNameField("Sans Serif"), "Sans Serif") << "plain names stay as they were";
}

TEST_F(SettingsTest, AShortPaintArrayOpensAndAWideStyleIsRefused)
{
    libraryState().ProgramKind = 1;
    // Item 0 plus 30 items, all holding 5.
    std::vector<std::int32_t> paint(31, 5);
    std::int16_t listed = 0;
    forms::ScopedMsgBox box;
    {
        forms::ScopedModalDriver driver([&](Form& form) {
            // The colour list holds one entry for each item, 30 here.
            listed = form.control("Cbocolor").ListCount();
            forms::click(form.control("CmdCancel"));
        });
        SettingClass().ShowPaintSetting(paint);
    }
    EXPECT_EQ(listed, 30);
    // Cancel hands nothing back and shows no message.
    EXPECT_EQ(paint, std::vector<std::int32_t>(31, 5));
    EXPECT_TRUE(box->boxes().empty());

    std::vector<std::int32_t> colors(36, 3), styles(36, 2);
    std::vector<float> widths(36, 0.7f);
    // Style 40000 on item 4 is refused before the dialog opens.
    styles[4] = 40000;
    box->answer(forms::vbOK);
    // Any dialog opening from here on fails the test.
    forms::ScopedModalDriver none([](Form&) { ADD_FAILURE() << "no dialog opens"; });
    SettingClass().ShowLineSetting(colors, styles, widths);
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_NE(box->boxes()[0].prompt.find("ShowLineSetting"), std::string::npos) << "names the member";
    EXPECT_NE(box->boxes()[0].prompt.find("Style_Line"), std::string::npos) << "and the argument";
    // The refused array comes back as it went in.
    EXPECT_EQ(styles[4], 40000);

    // A measure that is no finite number is refused the same way.
    std::vector<float> ordinates(21, 1.5f);
    // The NaN in item 3 is refused the same way: the message names SngOrdinateVal(3), and item 2
    // is left alone.
    ordinates[3] = std::nanf("");
    box->answer(forms::vbOK);
    SettingClass().ShowOrdinateSetting(ordinates);
    ASSERT_EQ(box->boxes().size(), 2u);
    EXPECT_NE(box->boxes()[1].prompt.find("SngOrdinateVal(3)"), std::string::npos) << box->boxes()[1].prompt;
    EXPECT_EQ(ordinates[2], 1.5f);
}

TEST_F(SettingsTest, ABlockedSaveKeepsTheOldFileAndTheDialog)
{
    write("ordinate.gra", repeated("4\r\n", 20));
    // A directory in the way of ordinate.gra.tmp blocks the save.
    std::filesystem::create_directory(path("ordinate.gra.tmp"));
    std::vector<float> ordinates(21, 1.0f);
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    // The failed Save leaves the dialog open and DialogConfirmed false; Cancel then ends it.
    forms::ScopedModalDriver driver([&](Form& form) {
        forms::click(form.control("cmdSave"));
        EXPECT_TRUE(form.Visible()) << "the dialog stays open";
        EXPECT_FALSE(libraryState().DialogConfirmed);
        forms::click(form.control("CmdCancel"));
    });
    SettingClass().ShowOrdinateSetting(ordinates);
    // One message for the failed save, and the old file unchanged.
    EXPECT_EQ(box->boxes().size(), 1u);
    EXPECT_EQ(read("ordinate.gra"), repeated("4\r\n", 20));
}

// The program folder holds the shipped default; what the user saves goes to
// the user's folder and is read from there afterwards. A user's folder that
// cannot be made names the file and the reason, from the text tables.
TEST_F(SettingsTest, TheUsersCopyGoesToTheUsersFolderBesideTheShippedDefault)
{
    // The user's folder points at a subfolder not yet made, apart from the program folder.
    const std::filesystem::path user = folder_ / "user";
    setenv("OH_SETTINGS_DIR", user.c_str(), 1);
    // Only the program folder holds a file, the shipped default of twenty 4s.
    write("ordinate.gra", repeated("4\r\n", 20));
    std::vector<float> ordinates(21, 1.0f);
    SettingClass settings;
    // With no user copy, the shipped default is read.
    settings.ReadOrdinateSetting(ordinates);
    EXPECT_FLOAT_EQ(ordinates[1], 4.0f);

    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    // Typing 7 and pressing Save writes the user's copy, and Cancel afterwards ends the dialog.
    forms::ScopedModalDriver driver([&](Form& form) {
        forms::editText(form.control("txtOrdinate"), "7");
        forms::click(form.control("cmdSave"));
        forms::click(form.control("CmdCancel"));
    });
    // Save creates the user's folder and writes there, with no message.
    settings.ShowOrdinateSetting(ordinates);
    EXPECT_EQ(read("ordinate.gra"), repeated("4\r\n", 20)) << "the shipped default stays";
    ordinates.assign(21, 1.0f);
    // The read now finds the user's copy, so item 1 is 7.
    settings.ReadOrdinateSetting(ordinates);
    EXPECT_FLOAT_EQ(ordinates[1], 7.0f);
    EXPECT_TRUE(box->boxes().empty());

    // A folder under a regular file cannot be made.
    setenv("OH_SETTINGS_DIR", (folder_ / "ordinate.gra" / "user").c_str(), 1);
    // The same scripted driver answers this dialog too; its Save fails, and the one queued OK
    // answers the message.
    settings.ShowOrdinateSetting(ordinates);
    ASSERT_EQ(box->boxes().size(), 1u);
    const std::string& message = box->boxes()[0].prompt;
    EXPECT_NE(message.find((folder_ / "ordinate.gra" / "user" / "ordinate.gra").string()), std::string::npos) << message;
    // The reason in the interface language, not the system's own words.
    EXPECT_NE(message.find(textLib().GetText(rt::Variant(quillon::TextNo(140475)))), std::string::npos) << message;
    // The system's own text for a path that is not a directory must not appear.
    EXPECT_EQ(message.find(std::strerror(ENOTDIR)), std::string::npos) << message;
}

TEST_F(SettingsTest, OrdinatesAreCopiedBackOnlyOnAnAcceptedOk)
{
    std::vector<float> ordinates(21, 1.5f);
    forms::ScopedMsgBox box;
    // Enough OKs for every refusal the two runs can bring.
    for (int i = 0; i < 12; ++i) box->answer(forms::vbOK);
    // The driver reads ok by reference, so the second run below ends with Cancel.
    bool ok = true;
    forms::ScopedModalDriver driver([&](Form& form) {
        forms::Control& value = form.control("txtOrdinate");
        forms::editText(value, "-3");
        forms::pressKey(value, forms::vbKeyReturn);  // stored unchecked; leaving the box checks it
        forms::click(form.control("cmdOK"));
        // OK refuses -3, so the dialog stays open and a message is shown.
        EXPECT_TRUE(form.Visible()) << "OK refuses -3";
        forms::editText(value, "3");
        // 3 is accepted, and OK or Cancel then ends the dialog.
        forms::click(form.control(ok ? "cmdOK" : "CmdCancel"));
    });
    SettingClass settings;
    settings.ShowOrdinateSetting(ordinates);
    EXPECT_FLOAT_EQ(ordinates[1], 3.0f);
    // -3 is reported at least twice.
    EXPECT_GE(box->boxes().size(), 2u);
    ok = false;
    ordinates[1] = 1.0f;
    settings.ShowOrdinateSetting(ordinates);
    // Cancel leaves the host's value, 1.0, in place.
    EXPECT_FLOAT_EQ(ordinates[1], 1.0f);

    // Kind 5 has no names: entry 3 edits item 3, not the first empty name.
    libraryState().ProgramKind = 5;
    // Item 0 plus five items.
    std::vector<float> unnamed(6, 1.0f);
    forms::ScopedModalDriver byEntry([](Form& form) {
        // List positions count from 0, so position 2 is item 3.
        forms::selectItem(form.control("CboOrdinate"), 2);
        forms::editText(form.control("txtOrdinate"), "9");
        forms::click(form.control("cmdOK"));
    });
    settings.ShowOrdinateSetting(unnamed);
    // Item 3 takes 9, while item 1, the first, keeps its value.
    EXPECT_FLOAT_EQ(unnamed[3], 9.0f);
    EXPECT_FLOAT_EQ(unnamed[1], 1.0f);
}

TEST_F(SettingsTest, TheLineDialogsPaletteAndWidthSteps)
{
    // Every item starts with colour 15, style 1 and width 0.10.
    std::vector<std::int32_t> colors(36, 15), styles(36, 1);
    std::vector<float> widths(36, 0.10f);
    forms::ScopedMsgBox box;
    forms::ScopedModalDriver driver([](Form& form) {
        forms::Control& palette = form.control("PicColor");
        // Marker 15 belongs to the current colour, 15.
        forms::Control& marker = form.control("ShpLine", 15);
        const std::int32_t markerTop = marker.Top();
        // The pointer rests between two swatches, so the click picks no colour.
        forms::mouseMove(palette, 0, 0, 370, 130);  // the gap between two swatches
        forms::click(palette);
        EXPECT_EQ(marker.Top(), markerTop) << "colour 15 keeps the marker where it was";
        forms::Control& swatch4 = form.control("ShpLine", 4);
        // Aimed at swatch 4's left edge and its bottom line, Top plus Height, so the edge still
        // counts as the swatch.
        forms::mouseMove(palette, 0, 0, static_cast<float>(swatch4.Left()), static_cast<float>(swatch4.Top() + swatch4.Height()));
        forms::click(palette);
        forms::Control& width = form.control("TxtLinewidth");
        // Stepping down from 0.10 keeps the value, now shown as 0.1.
        forms::spinDown(form.control("UpDnlinewidth"));
        EXPECT_EQ(width.Text(), "0.1") << "down from 0.10 stays";
        forms::editText(width, "");
        // From an empty box, a step up gives 0.10.
        forms::spinUp(form.control("UpDnlinewidth"));
        EXPECT_EQ(width.Text(), "0.10");
        forms::click(form.control("cmdOK"));
    });
    SettingClass().ShowLineSetting(colors, styles, widths);
    // Only item 1, the one edited, takes colour 4; item 2 keeps 15.
    EXPECT_TRUE(colors[1] == 4 && colors[2] == 15);
}

TEST_F(SettingsTest, SelectAllFollowsTheListAndCancelKeepsTheHostsValues)
{
    libraryState().ProgramKind = 1;
    // Item 0 plus seven items.
    std::vector<bool> flags(8, false);
    forms::ScopedModalDriver driver([](Form& form) {
        forms::Control& all = form.control("ChkSelectAll");
        // Checking select-all checks every item; unchecking item 3 turns it grey, and checking the
        // item again fills the list once more.
        forms::setValue(all, forms::vbChecked);
        forms::checkItem(form.control("LstGroup"), 3, false);
        EXPECT_EQ(all.Value(), forms::vbGrayed);
        forms::checkItem(form.control("LstGroup"), 3, true);
        forms::click(form.control("cmdSave"));
        forms::click(form.control("CmdCancel"));
    });
    SettingClass().ShowDisplayVal(flags);
    // Save writes seven #TRUE# lines, one for each item.
    EXPECT_EQ(read("nodispla.dat"), repeated("#TRUE#\r\n", 7));
    // Cancel after the Save still leaves the host's array unchanged.
    EXPECT_EQ(flags, std::vector<bool>(8, false));

}

TEST_F(SettingsTest, EveryDialogShowsEveryControlCentredAndKeyboardPickersAndASecondOneIsRefused)
{
    forms::ScopedMsgBox box;
    // Every dialog is checked under two language tables, one of them right-to-left.
    for (const char* language : {"English", "Arabic"}) {
        // The table is loaded from the program's language folder.
        libraryState().TextLib = std::make_unique<quillon::ClsLanguageText>(std::string(OH_PROGDIR) + "/language", language);
        std::vector<std::int32_t> colors(36, 1), styles(36, 1), numbers(68, 0);
        std::vector<float> widths(36, 0.5f);
        forms::ScopedModalDriver driver([&](Form& form) {
            // Centred means twice the left plus the width equals the screen width within 2 units,
            // and the same holds for the top and the height.
            EXPECT_TRUE(std::abs(2 * form.Left() + form.Width() - forms::screen().Width()) <= 2 &&
                        std::abs(2 * form.Top() + form.Height() - forms::screen().Height()) <= 2) << form.Name();
            for (forms::Control* c : form.Controls()) {  // inside its container; a button as wide as its caption
                // Lines and hidden controls are skipped.
                if (c->kind() == forms::Kind::Line || !c->Visible()) continue;
                forms::Control* in = c->Container();
                // A control with no container is measured against the form's ScaleWidth and
                // ScaleHeight, and a failure names the language, the form and the control.
                EXPECT_TRUE(c->Left() >= 0 && c->Top() >= 0 &&
                            c->Left() + c->Width() <= (in ? in->Width() : form.ScaleWidth()) &&
                            c->Top() + c->Height() <= (in ? in->Height() : form.ScaleHeight()) &&
                            (c->kind() != forms::Kind::CommandButton || c->Width() >= form.TextWidth(c->Caption())))
                    << language << " " << form.Name() << "." << c->Name();
            }
            const bool line = form.Name() == "frmSetLine";
            // In the line dialog, one Right key on the colour picker and one Down key on the style
            // picker each move item 1 from 1 to 2.
            for (auto [picker, key] : {std::pair{"PicColor", forms::vbKeyRight}, {"PicStyle", forms::vbKeyDown}})
                if (line) forms::pressKey(form.control(picker), key);
            // A second Show while the line dialog is open is refused with a message, answered by
            // the queued OK.
            if (line) SettingClass().ShowPaintSetting(numbers);  // from a timer of the host, say: refused
            // The flags dialog must open with select-all grey for the flags passed below.
            EXPECT_TRUE(form.Name() != "frmflags" || form.control("ChkSelectAll").Value() == forms::vbGrayed);
            // Only the line dialog is accepted; every other dialog is cancelled.
            forms::click(form.control(line ? "cmdOK" : "CmdCancel"));
        });
        box->answer(forms::vbOK);
        SettingClass settings;
        settings.ShowLineSetting(colors, styles, widths);
        EXPECT_TRUE(colors[1] == 2 && styles[1] == 2) << "from the keyboard alone";
        // The refusal's text is table entry 140280.
        EXPECT_EQ(box->boxes().back().prompt, textLib().GetText(rt::Variant(quillon::TextNo(140280))));
        settings.ShowPaintSetting(numbers);
        settings.ShowOrdinateSetting(widths);
        std::vector<bool> flags{false, true, false};  // only the first checked: the select-all box opens grey
        settings.ShowDisplayVal(flags);
        std::vector<std::string> faces(6, "DejaVu Sans");
        settings.ShowFontSetting(faces, widths, numbers, numbers, flags, flags, flags, numbers, nullptr);
    }
}

}  // namespace

// Random font records through Save and Read: face names holding quotes,
// commas and edge blanks come back whole, and so does every other field.
TEST_F(SettingsTest, FontRecordsRoundTripOverRandomFaceNames)
{
    // The fixed seed makes every round repeat exactly from one run to the next.
    std::mt19937 random(34);
    // The alphabet holds blank, tab, comma, quote and hash, characters a face name shares with the
    // file's own field marks.
    const std::string alphabet = "aZ1 \t,\"#.-";
    SettingsWorkingState& s = settingsState();
    // Each array is refilled with six values, item 0 and items 1 to 5.
    auto fill = [&](auto& array, auto value) { array.assign(6, value); };
    for (int round = 0; round < 40; ++round) {
        fill(s.SettingFontFaceNames, std::string()), fill(s.SettingFontSizes, 0.0f), fill(s.SettingFontItalic, false);
        fill(s.SettingFontEscapements, 0), fill(s.SettingFontWeights, 0), fill(s.SettingFontColors, 0);
        fill(s.SettingFontUnderline, false), fill(s.SettingFontStrikeOut, false);
        for (std::size_t k = 1; k <= 5; ++k) {
            // Zero to six characters, so empty names occur too.
            for (unsigned length = random() % 7; length > 0; --length)
                s.SettingFontFaceNames[k] += alphabet[random() % alphabet.size()];
            // Sizes run from 0.1 to 200.0 in tenths, weights from 0 to 1000, and colours take any
            // 24-bit value.
            s.SettingFontSizes[k] = static_cast<float>(random() % 2000 + 1) / 10.0f;
            s.SettingFontWeights[k] = static_cast<std::int32_t>(random() % 1001);
            s.SettingFontColors[k] = static_cast<std::int32_t>(random() % 0x1000000);
            s.SettingFontUnderline[k] = random() % 2 == 0;
        }
        // Writes the working state's arrays to the font file.
        ASSERT_TRUE(WriteFontFile());
        std::vector<std::string> faces(6);
        std::vector<float> sizes(6);
        std::vector<std::int32_t> escapements(6), weights(6), colors(6);
        // Italic and strike start true, the opposite of what was written, and must read back equal
        // to each other.
        std::vector<bool> italic(6, true), underline(6), strike(6, true);
        forms::ScopedMsgBox box;
        // Reads the file back into the host's arrays, and no message may come.
        ReadFontFile({faces, sizes, escapements, weights, italic, underline, strike, colors});
        ASSERT_TRUE(box->boxes().empty()) << read("font.gra");
        EXPECT_TRUE(faces == s.SettingFontFaceNames && sizes == s.SettingFontSizes && weights == s.SettingFontWeights &&
                    colors == s.SettingFontColors && underline == s.SettingFontUnderline && strike == italic &&
                    escapements == s.SettingFontEscapements) << read("font.gra");
    }
    // Bare names as the family's other programs write them still read whole;
    // sizes 0 and -1 give the items' defaults.
    const std::string rest = "\r\n0,400,0\r\n#FALSE#,#FALSE#,#FALSE#\r\n";
    // One name opens a quote it never closes, the other has quotes only inside; each must come
    // back whole.
    write("font.gra", "\"Q\r\n0" + rest + "A \"B\"\r\n-1" + rest);
    std::vector<std::string> faces(3);
    std::vector<float> sizes(3);
    std::vector<std::int32_t> escapements(3), weights(3), colors(3);
    std::vector<bool> italic(3), underline(3), strike(3);
    ReadFontFile({faces, sizes, escapements, weights, italic, underline, strike, colors});
    EXPECT_EQ(faces, (std::vector<std::string>{"", "\"Q", "A \"B\""}));
    // Sizes 0 and -1 give items 1 and 2 their defaults, 3 and 4.
    EXPECT_EQ(sizes, (std::vector<float>{0.0f, 3.0f, 4.0f}));
}

// Random line and ordinate values as a file holds them: a value in its
// range is taken, one outside it gives the item's default.
TEST_F(SettingsTest, ValuesOutOfRangeReadBackAsTheDefaults)
{
    std::mt19937 random(8);
    std::vector<float> ordinateDefaults(21, 0.0f);
    // The defaults for 20 items, to compare with each refused ordinate.
    DefaultOrdinateValues(ordinateDefaults);
    for (int round = 0; round < 30; ++round) {
        std::string lines, ordinates;
        std::vector<int> colorIn(21), styleIn(21), widthIn(21), ordinateIn(21);
        for (std::size_t k = 1; k <= 20; ++k) {
            // Colours run from -2 to 17, styles from -1 to 6, and widths and ordinates from -5 to
            // 14, so every range is crossed on both sides.
            colorIn[k] = static_cast<int>(random() % 20) - 2, styleIn[k] = static_cast<int>(random() % 8) - 1;
            widthIn[k] = static_cast<int>(random() % 20) - 5, ordinateIn[k] = static_cast<int>(random() % 20) - 5;
            lines += std::to_string(colorIn[k]) + "," + std::to_string(styleIn[k]) + "," + std::to_string(widthIn[k]);
            lines += "\r\n";
            // Each ordinate is the integer plus .5, so -1 gives -1.5 and 0 gives 0.5.
            ordinates += std::to_string(ordinateIn[k]) + ".5\r\n";
        }
        write("lineform.gra", lines);
        write("ordinate.gra", ordinates);
        std::vector<std::int32_t> colors(21), styles(21);
        std::vector<float> widths(21), ordinate(21);
        forms::ScopedMsgBox box;
        SettingClass().ReadLineSetting(colors, styles, widths);
        SettingClass().ReadOrdinateSetting(ordinate);
        ASSERT_TRUE(box->boxes().empty());
        for (std::size_t k = 1; k <= 20; ++k) {
            // The accepted ranges are colour 0 to 15, style 1 to 5 and width at least 0, with 1, 1
            // and 0.5 in place of values outside them; an ordinate below 0 takes its item's
            // default.
            EXPECT_EQ(colors[k], colorIn[k] >= 0 && colorIn[k] <= 15 ? colorIn[k] : 1);
            EXPECT_EQ(styles[k], styleIn[k] >= 1 && styleIn[k] <= 5 ? styleIn[k] : 1);
            EXPECT_EQ(widths[k], widthIn[k] >= 0 ? static_cast<float>(widthIn[k]) : 0.5f);
            EXPECT_EQ(ordinate[k], ordinateIn[k] >= 0 ? ordinateIn[k] + 0.5f : ordinateDefaults[k]);
        }
    }
}
