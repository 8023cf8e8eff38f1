// The common error report, the missing-file test and the library's file
// opening.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "halvex/interface/enums.h"
#include "halvex/services/cls_valmor.h"
#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Looks up library text `number` through textLib's GetText with the same name/value list the code
// passes, so expected prompts follow whatever wording the text table holds.
std::string text(std::int32_t number, std::vector<rt::Variant> list = {})
{
    return halvex::textLib().GetText(rt::Variant(number), list);
}

class MessagesTest : public ::testing::Test {
protected:
    // Library state and the file channel are shared by all tests, so both are reset first;
    // otherwise an open file 1 or a kind left by an earlier test would change what a report closes
    // or shows.
    void SetUp() override
    {
        halvex::resetLibraryState();
        halvex::libraryFileChannel().reset();
    }
    // Closes any file a failed check left open, so the next test starts with file 1 free.
    void TearDown() override { halvex::libraryFileChannel().reset(); }

    std::string path(const std::string& name) const { return folder.path(name); }
    void writeFile(const std::string& name, const std::string& content) const { folder.write(name, content); }
    // Opens the library's file 1, so that a report can be seen to close it.
    void openLibraryFile()
    {
        writeFile("open.txt", "1\r\n");
        // After openInput, isOpen() is true, so each later check that it is false shows that the
        // report itself closed file 1.
        halvex::libraryFileChannel().openInput(path("open.txt"));
    }

    // Every file the fixture writes lives here, because path() and writeFile() both go through
    // this folder.
    TempFolder folder;
};

TEST_F(MessagesTest, ReportErrorByNumber)
{
    halvex::ClsValmor valmor;
    // Prod supplies the path that the 53 and 62 prompts put in for |1, and TextInf 140005 supplies
    // the bracketed text added to the 62 prompt.
    valmor.Prod("/data/raft.P41");
    valmor.TextInf(rt::Variant(std::int32_t{140005}));
    // Six vbOK answers are queued: five for the boxes of the loop and one for the titled box at
    // the end.
    forms::ScopedMsgBox script;
    for (int i = 0; i < 6; ++i) script->answer(forms::vbOK);

    // Both 70 errors have the same number and description and differ only in the stored EROFS
    // code. The negative number lies outside 16 bits, and 0 must show no box.
    const std::vector<rt::RuntimeError> errors = {rt::RuntimeError(53, "File not found"),
                                                  rt::RuntimeError(62, "Input past end of file"),
                                                  rt::RuntimeError(70, "Permission denied"),
                                                  rt::RuntimeError(70, "Permission denied", EROFS),
                                                  rt::RuntimeError(-2147024891, "Access is denied."),
                                                  rt::RuntimeError(0, "no error")};
    for (const rt::RuntimeError& error : errors) {
        // Each pass reopens file 1 and sets pointer 11, so the close and the reset to 0 are seen
        // for every number, not just once.
        openLibraryFile();
        forms::screen().MousePointer(11);
        // ValmorErrorHandling reads the error in flight, so it is called inside the catch; outside
        // one it finds no error, as ReportErrorEdges shows.
        try {
            throw error;
        } catch (const rt::RuntimeError&) {
            valmor.ValmorErrorHandling();
        }
        EXPECT_FALSE(halvex::libraryFileChannel().isOpen()) << error.number();
        EXPECT_EQ(forms::screen().MousePointer(), 0) << error.number();
    }

    // Six errors give five boxes: number 0 shows nothing but still closes file 1 and resets the
    // pointer.
    ASSERT_EQ(script->boxes().size(), 5u) << "error 0 shows nothing";
    EXPECT_EQ(script->boxes()[0].prompt, text(140160, {"|1", "/data/raft.P41"}));
    EXPECT_EQ(script->boxes()[0].style, forms::vbExclamation);
    // For 62 the prompt is text 140000 with the path, two carriage returns, then the TextInf text
    // in brackets with a blank on each side.
    EXPECT_EQ(script->boxes()[1].prompt,
              text(140000, {"|1", "/data/raft.P41"}) + "\r\r (" + text(140005) + ") ");
    EXPECT_EQ(script->boxes()[1].style, forms::vbCritical);
    // Plain 70 shows its description unchanged. With EROFS stored, the box shows
    // SystemReasonText(EROFS) instead of the description.
    EXPECT_EQ(script->boxes()[2].prompt, "Permission denied");
    EXPECT_EQ(script->boxes()[2].style, forms::vbCritical);
    EXPECT_EQ(script->boxes()[3].prompt, halvex::SystemReasonText(EROFS));
    EXPECT_EQ(script->boxes()[4].prompt, "Access is denied.") << "beyond the 16-bit range";
    // With no program title set, each of the five boxes takes text 5 as its title.
    for (const forms::MessageBoxRequest& box : script->boxes()) EXPECT_EQ(box.title, text(5));

    // A program that has a name gives its boxes that title.
    const std::string before = forms::app().Title;
    // The title is restored right after the single report, before any box is read, so later tests
    // see the earlier title.
    forms::app().Title = "Tessaro";
    try { throw rt::RuntimeError(53, "File not found"); } catch (const rt::RuntimeError&) { valmor.ValmorErrorHandling(); }
    forms::app().Title = before;
    // The size guard makes a missing sixth box fail the comparison instead of indexing past the
    // end.
    EXPECT_EQ(script->boxes().size() == 6 ? script->boxes()[5].title : "", "Tessaro");
}

TEST_F(MessagesTest, ReportErrorEdges)
{
    forms::ScopedMsgBox script;
    script->answer(forms::vbOK);
    script->answer(forms::vbOK);

    // Outside a handler there is no error: file 1 is closed, nothing shown.
    openLibraryFile();
    // A fresh ClsValmor outside any catch has no error to report, yet it still closes file 1.
    halvex::ClsValmor().ValmorErrorHandling();
    EXPECT_FALSE(halvex::libraryFileChannel().isOpen());
    EXPECT_TRUE(script->boxes().empty());

    // Without a kind the read-error text ends in the two returns.
    halvex::libraryState().CurrentFilePath = "/data/Units";
    halvex::libraryState().FileTypeText = rt::Variant("");
    // An error can also be passed to ReportError directly, with no handler or throw around it.
    halvex::ReportError(rt::RuntimeError(62, "Input past end of file"));
    ASSERT_EQ(script->boxes().size(), 1u);
    EXPECT_EQ(script->boxes()[0].prompt, text(140000, {"|1", "/data/Units"}) + "\r\r");

    // An exception that is no run-time error is reported by its message.
    try {
        throw std::runtime_error("table damaged");
    } catch (const std::exception&) {
        // With no argument, ReportError takes the exception in flight. A std::exception that is
        // not a RuntimeError is shown by its what() text.
        halvex::ReportError();
    }
    ASSERT_EQ(script->boxes().size(), 2u);
    EXPECT_EQ(script->boxes()[1].prompt, "table damaged");
    // A failed system call by its file and its reason in the interface language.
    script->answer(forms::vbOK);
    // For a filesystem_error the prompt is path1, ": ", then the same EROFS reason text as for
    // error 70. The "x" message does not appear.
    try { throw fs::filesystem_error("x", "/data/F", std::make_error_code(std::errc::read_only_file_system)); } catch (const std::exception&) { halvex::ReportError(); }
    EXPECT_EQ(script->boxes().back().prompt, "/data/F: " + halvex::SystemReasonText(EROFS));
}

// CheckFileMissing is called with true as its second argument and returns a Variant that is true
// when the exact name is no regular file.
TEST_F(MessagesTest, CheckFileMissingTakesThePathLiterally)
{
    writeFile("slab1.P41", "x");
    writeFile(".hidden", "x");
    writeFile("a*b?.txt", "x");
    fs::create_directories(path("sub"));
    EXPECT_FALSE(halvex::CheckFileMissing(path("slab1.P41"), true).toBool());
    EXPECT_FALSE(halvex::CheckFileMissing(path(".hidden"), true).toBool()) << "a dot file is a file";
    EXPECT_FALSE(halvex::CheckFileMissing(path("a*b?.txt"), true).toBool()) << "wildcards are characters";
    // This pattern would match slab1.P41, but it is taken as a literal name, and no file has that
    // name.
    EXPECT_TRUE(halvex::CheckFileMissing(path("slab*.P41"), true).toBool()) << "no pattern matching";
    EXPECT_TRUE(halvex::CheckFileMissing(path("slab?.P41"), true).toBool());
    EXPECT_TRUE(halvex::CheckFileMissing(path("sub"), true).toBool()) << "a folder is no file";
    // A name of explicit length 3 with an embedded NUL is reported missing, without an exception.
    EXPECT_TRUE(halvex::CheckFileMissing(std::string("a\0b", 3), true).toBool());
}

TEST_F(MessagesTest, MissingFileMessageIsTitledWithTheKind)
{
    forms::ScopedMsgBox script;
    script->answer(forms::vbOK);
    script->answer(forms::vbOK);
    halvex::ClsValmor valmor;
    // For a missing file, FileNotExist returns a Boolean true Variant and shows text 140160 with
    // the path in the exclamation style.
    const rt::Variant result = valmor.FileNotExist(path("gone.PO1"));
    EXPECT_EQ(result.type(), rt::VarType::Boolean);
    EXPECT_TRUE(result.toBool());
    ASSERT_EQ(script->boxes().size(), 1u);
    EXPECT_EQ(script->boxes()[0].prompt, text(140160, {"|1", path("gone.PO1")}));
    EXPECT_EQ(script->boxes()[0].style, forms::vbExclamation);
    EXPECT_EQ(script->boxes()[0].title, text(5)) << "no kind yet: text 5";
    // Until TextInf is set, the getter gives 5, which is why the box title was text 5.
    EXPECT_EQ(valmor.TextInf().toLong(), 5);

    // Once TextInf is set to 140005, later boxes take that text as their title.
    valmor.TextInf(rt::Variant(std::int32_t{140005}));
    EXPECT_TRUE(valmor.FileNotExist(path("gone.PO1")).toBool());
    ASSERT_EQ(script->boxes().size(), 2u);
    EXPECT_EQ(script->boxes()[1].title, text(140005));
    try {
        // An empty path raises error 5, whose description names the method and the pathname
        // argument; no box is shown, so the count stays 2.
        valmor.FileNotExist("");
        ADD_FAILURE() << "no name is refused";
    } catch (const rt::RuntimeError& error) {
        EXPECT_TRUE(error.number() == 5 && error.description().find("FileNotExist") != std::string::npos &&
                    error.description().find("pathname") != std::string::npos) << error.description();
    }
    EXPECT_EQ(script->boxes().size(), 2u);

    // With true as the second argument, a missing file still returns true but shows no box.
    EXPECT_TRUE(valmor.FileNotExist(path("gone.PO1"), true).toBool());
    EXPECT_EQ(script->boxes().size(), 2u) << "quiet";
}

TEST_F(MessagesTest, OpenFileByModeReportsWhatItOpened)
{
    forms::ScopedMsgBox script;
    writeFile("Units", "\"[m]\",1\r\n");
    // Success returns 0 and leaves the file open on the library channel as file 1. Display kind 0
    // and a null form show nothing.
    EXPECT_EQ(halvex::OpenFileByMode(path("Units"), halvex::InputMode, 1, 0, nullptr), 0);
    EXPECT_EQ(halvex::libraryFileChannel().reader().readString(), "[m]");
    EXPECT_EQ(halvex::libraryState().FileTypeText.toLong(), 17) << "the kind comes from the path";
    halvex::libraryFileChannel().close();

    // Writing: no existence test, the file is created.
    EXPECT_EQ(halvex::OpenFileByMode(path("new.P21"), halvex::PutRandomMode, 1, halvex::NotDisplay, nullptr), 0);
    // After writing record 2, the size of the created file fixes the record length that
    // PutRandomMode uses.
    halvex::libraryFileChannel().records().putInteger(2, 7);
    halvex::libraryFileChannel().close();
    EXPECT_EQ(fs::file_size(path("new.P21")), 130u);

    // A mode outside the list opens nothing and fails.
    EXPECT_EQ(halvex::OpenFileByMode(path("x.txt"), 5, 1, 0, nullptr), -1);
    EXPECT_EQ(halvex::OpenFileByMode(path("x.txt"), 0, 1, 0, nullptr), -1);
    EXPECT_FALSE(halvex::libraryFileChannel().isOpen());
    EXPECT_FALSE(fs::exists(path("x.txt")));
    EXPECT_TRUE(script->boxes().empty());

    // Errors of the open pass to the caller; the library has file 1 only.
    EXPECT_EQ(errorNumberOf([&] { halvex::OpenFileByMode(path("no/dir.GL1"), halvex::OutputMode, 1, 0, nullptr); }),
              76);
    // Any file number but 1 raises 52. Like the 76 of the missing folder above, the error reaches
    // the caller instead of becoming -1 or a box.
    EXPECT_EQ(errorNumberOf([&] { halvex::OpenFileByMode(path("Units"), halvex::InputMode, 2, 0, nullptr); }), 52);
    EXPECT_FALSE(halvex::libraryFileChannel().isOpen());
}

TEST_F(MessagesTest, OpenFileByModeAndTheWaitForm)
{
    // OpenFileByMode writes its info text into the LblInfText label, which is the control the
    // checks read back.
    forms::Form waitForm("frmWait", [](forms::Form& f) {
        f.Move(0, 0, 4000, 2000);
        f.addControl(forms::Kind::Label, "LblFlashing").Move(0, 0, 3000, 600);
        f.addControl(forms::Kind::Label, "LblInfText").Move(0, 0, 3000, 600);
        f.addControl(forms::Kind::CommandButton, "cmdOK").Move(0, 0, 1250, 375);
    });
    const auto infoText = [&] { return waitForm.control("LblInfText").Caption(); };
    writeFile("raft.PL6", "1\r\n");

    // CurrentFilePath is set to the same path as the argument before each display call.
    halvex::libraryState().CurrentFilePath = path("raft.PL6");
    ASSERT_EQ(halvex::OpenFileByMode(path("raft.PL6"), halvex::InputMode, 1, halvex::ReadingFile, &waitForm), 0);
    halvex::libraryFileChannel().close();
    // Only the start of the caption is checked: rfind at position 0 returns 0 when the caption
    // begins with text 140197 for this path.
    EXPECT_EQ(infoText().rfind(text(140197, {"|1", path("raft.PL6")}), 0), 0u) << infoText();

    // A written file shows the saving text.
    halvex::libraryState().CurrentFilePath = path("out.PL6");
    // With the same ReadingFile display kind, output mode shows text 140198, so the text depends
    // on the mode.
    ASSERT_EQ(halvex::OpenFileByMode(path("out.PL6"), halvex::OutputMode, 1, halvex::ReadingFile, &waitForm), 0);
    halvex::libraryFileChannel().close();
    EXPECT_EQ(infoText().rfind(text(140198, {"|1", path("out.PL6")}), 0), 0u) << infoText();

    waitForm.control("LblInfText").Caption("untouched");
    // With NotDisplay, the caption is left as it was.
    ASSERT_EQ(halvex::OpenFileByMode(path("out.PL6"), halvex::OutputMode, 1, halvex::NotDisplay, &waitForm), 0);
    halvex::libraryFileChannel().close();
    EXPECT_EQ(infoText(), "untouched");

    // A missing file: the message, -1, and the form unloaded only for a
    // positive display kind.
    forms::ScopedMsgBox script;
    script->answer(forms::vbOK);
    script->answer(forms::vbOK);
    // A missing file returns -1 and shows a box. With display kind 0 the form stays loaded, while
    // ReadingFile unloads it.
    EXPECT_EQ(halvex::OpenFileByMode(path("none.P41"), halvex::GetRandomMode, 1, 0, &waitForm), -1);
    EXPECT_TRUE(waitForm.loaded());
    EXPECT_EQ(halvex::OpenFileByMode(path("none.P41"), halvex::InputMode, 1, halvex::ReadingFile, &waitForm), -1);
    EXPECT_FALSE(waitForm.loaded());
    EXPECT_FALSE(halvex::libraryFileChannel().isOpen());
    EXPECT_EQ(script->boxes().size(), 2u);
}

// AddBackslash appends "/" unless the path already ends in "/" or "\", so "" becomes "/".
TEST(AddBackslashTest, EndsAFolderPathOnce)
{
    EXPECT_EQ(halvex::AddBackslash("/home/eng/prog"), "/home/eng/prog/");
    EXPECT_EQ(halvex::AddBackslash("/home/eng/prog/"), "/home/eng/prog/");
    EXPECT_EQ(halvex::AddBackslash("C:\\prog\\"), "C:\\prog\\");
    EXPECT_EQ(halvex::AddBackslash(""), "/");
}

}  // namespace
