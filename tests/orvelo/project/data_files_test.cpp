/*
 * Tests opening and closing project data files through OpenDataFile and CloseDataFile, and the
 * error exit HandleError, against the fixture's folder, message box and wait window doubles. A
 * failed open returns -1, shows one exclamation message naming the path and stops the run only for
 * a nonzero context. Files opened for output or random put stay out of place until CloseDataFile.
 * So an abandoned or failing write leaves the old file as it was and no .tmp file behind. The
 * status line starts with "Reading file" or "Saving file" and the path.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "orvelo/project/data_files.h"
#include "platform/runtime/datachannel.h"
#include "project_fixture.h"

using orvelo::CloseDataFile;
using orvelo::HandleError;
using orvelo::OpenDataFile;

namespace {

// The fixture supplies the folder, box, window and runState used below.
class DataFilesTest : public ProjectTest {};

// The check is only one level deep, and extension() of a name like RAFT.GH1.123.tmp is ".tmp".
// After a write, this shows that closing or error handling removed the temporary file.
bool temporaryFileLeft(const std::string& dir) {
    const std::filesystem::directory_iterator files(dir);
    return std::any_of(begin(files), end(files), [](const auto& file) { return file.path().extension() == ".tmp"; });
}

TEST_F(DataFilesTest, MissingInputFileShowsOneMessageAndStopsTheRunOnlyWhenAsked) {
    const std::string path = folder.path("SLAB.GL1");
    // A missing file fails the same way whether it is opened for sequential input or for random
    // get.
    for (std::int16_t mode : {std::int16_t{halvex::InputMode}, std::int16_t{halvex::GetRandomMode}}) {
        // Only context 0 is expected to keep the run going; 2, 4 and 7 must each stop it.
        for (std::int16_t context : {0, 2, 4, 7}) {
            orvelo::RunControl().RunState(0);
            const std::int32_t updatesBefore = window->updateCount();
            const std::size_t boxesBefore = box->boxes().size();
            box->answer(forms::vbOK);
            // On failure the return is -1 and channel 1 is left closed, so callers must not read
            // from it.
            EXPECT_EQ(OpenDataFile(path, mode, 1, context), -1);
            EXPECT_FALSE(rt::dataChannel().isOpen());
            ASSERT_EQ(box->boxes().size(), boxesBefore + 1);
            const forms::MessageBoxRequest& shown = box->boxes().back();
            EXPECT_EQ(forms::iconOf(shown.style), forms::vbExclamation);
            EXPECT_NE(shown.prompt.find(path), std::string::npos) << shown.prompt;
            // Context 0 neither stops the run nor steps the wait window. Any other context sets
            // ExitWithoutSaving and adds exactly one update.
            if (context == 0) {
                EXPECT_EQ(runState(), 0) << "context 0 leaves the run going";
                EXPECT_EQ(window->updateCount(), updatesBefore);
            } else {
                EXPECT_EQ(runState(), halvex::ExitWithoutSaving) << context;
                EXPECT_EQ(window->updateCount(), updatesBefore + 1) << "one step of progress";
            }
        }
    }
}

TEST_F(DataFilesTest, InputFileIsFoundWhateverTheCaseOfItsName) {
    folder.write("slab.gl1", "7\r\n");
    // The file on disk is lower case, but the upper-case path still opens it.
    ASSERT_EQ(OpenDataFile(folder.path("SLAB.GL1"), halvex::InputMode, 1, 0), 0);
    EXPECT_EQ(rt::dataChannel().reader().readInteger(), 7);
    CloseDataFile(1);
    EXPECT_TRUE(box->boxes().empty());
}

TEST_F(DataFilesTest, StatusLineNamesTheFileAndSaysReadingOrSaving) {
    const std::string path = folder.path("SLAB.PL6");
    orvelo::SharedServices().Prod(path);
    ASSERT_EQ(OpenDataFile(path, halvex::OutputMode, 1, 0), 0);
    CloseDataFile(1);
    const std::string saving = window->statusText();
    // rfind with position 0 is a starts-with test: the line must begin with "Saving file", the
    // path and one blank.
    EXPECT_EQ(saving.rfind("Saving file " + path + " ", 0), 0u) << saving;
    EXPECT_EQ(saving.back(), ' ');
    EXPECT_NE(saving.find(" ("), std::string::npos) << "the file kind follows";
    EXPECT_EQ(saving.find("  "), std::string::npos) << "one blank between the path and the kind";

    ASSERT_EQ(OpenDataFile(path, halvex::InputMode, 1, halvex::DisplyFileName), 0);
    CloseDataFile(1);
    EXPECT_EQ(window->statusText().rfind("Reading file " + path + " ", 0), 0u);

    // Without a file kind only the path text and one blank.
    orvelo::SharedServices().TextInf(rt::Variant(std::int16_t{0}));
    orvelo::ShowFileStatus(halvex::ReadingFile);
    EXPECT_EQ(window->statusText(), "Reading file " + path + " ");
}

TEST_F(DataFilesTest, HandleErrorReportsClosesFileOneAndDropsAFileBeingWritten) {
    const std::string path = folder.write("SLAB.GL1", "old contents\r\n");
    orvelo::SharedServices().Prod(path);
    ASSERT_EQ(OpenDataFile(path, halvex::OutputMode, 1, 0), 0);
    rt::dataChannel().writer().writeValues(std::int16_t{1});
    box->answer(forms::vbOK);
    try {
        // Raising runtime error 62 inside the try mimics an error exit; HandleError is then called
        // from the catch.
        rt::raise(62);
    } catch (const rt::RuntimeError&) {
        HandleError();
    }
    EXPECT_FALSE(rt::dataChannel().isOpen());
    // The value written before the error never reached the real file, so its old text survives.
    EXPECT_EQ(folder.read("SLAB.GL1"), "old contents\r\n") << "the half-written file never replaces it";
    EXPECT_FALSE(temporaryFileLeft(folder.path("")));
    ASSERT_EQ(boxIcons(), std::vector<std::int32_t>{forms::vbCritical});
    EXPECT_NE(box->boxes()[0].prompt.find(path), std::string::npos);
    // HandleError reports the error and cleans up, but stopping the run is left to its caller.
    EXPECT_EQ(runState(), 0) << "the error exit does not stop the run itself";

    // With nothing open and no error: no message, no failure.
    HandleError();
    EXPECT_EQ(box->boxes().size(), 1u);
}

TEST_F(DataFilesTest, WrittenFilesTakeTheirPlaceOnlyWhenClosed) {
    // 256 zero bytes stand for an existing random file of two records.
    const std::string path = folder.write("SLAB.P21", std::string(256, '\0'));
    ASSERT_EQ(OpenDataFile(path, halvex::PutRandomMode, 1, 0), 0);
    rt::dataChannel().records().putInteger(2, 5);
    EXPECT_EQ(folder.read("SLAB.P21"), std::string(256, '\0')) << "not yet in place";
    CloseDataFile(1);
    ASSERT_EQ(OpenDataFile(path, halvex::GetRandomMode, 1, 0), 0);
    EXPECT_EQ(rt::dataChannel().records().getInteger(2), 5);
    // Writing record 2 did not shrink the file to one record, so the random writer works on a copy
    // of the existing contents.
    EXPECT_EQ(rt::dataChannel().records().recordCount(), 2) << "the rest of the file is kept";
    CloseDataFile(1);

    // A new file opened for output and never closed through CloseDataFile
    // does not appear.
    const std::string fresh = folder.path("SLAB.GL2");
    ASSERT_EQ(OpenDataFile(fresh, halvex::OutputMode, 1, 0), 0);
    rt::dataChannel().writer().writeValues(std::int16_t{3});
    // Closing the channel directly skips CloseDataFile, so this write is abandoned.
    rt::dataChannel().close();
    // Reopening channel 1 for another file must discard the abandoned write: the new file never
    // appears, and neither does its temporary.
    EXPECT_EQ(OpenDataFile(path, halvex::GetRandomMode, 1, 0), 0);
    CloseDataFile(1);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(temporaryFileLeft(folder.path("")));
    EXPECT_TRUE(box->boxes().empty());
}

// Two runs refining one project write its beam end forces beside it at the
// same time: neither touches the other's temporary file.
TEST_F(DataFilesTest, AWriteLeavesTheTemporaryFilesOfOtherRunsAlone) {
    // The plain .tmp name and a name carrying another process id both stand for other runs'
    // temporaries.
    const std::string other = "RAFT.GH1." + std::to_string(::getpid() + 1) + ".tmp";
    for (const std::string& name : {std::string("RAFT.GH1.tmp"), other}) folder.write(name, "other run");
    for (const std::int16_t mode : {std::int16_t{halvex::OutputMode}, std::int16_t{halvex::PutRandomMode}}) {
        ASSERT_EQ(OpenDataFile(folder.path("RAFT.GH1"), mode, 1, 0), 0);
        CloseDataFile(1);
        // Joining both contents checks both files in one comparison, after each mode's write.
        EXPECT_EQ(folder.read("RAFT.GH1.tmp") + folder.read(other), "other runother run");
    }
}

}  // namespace
