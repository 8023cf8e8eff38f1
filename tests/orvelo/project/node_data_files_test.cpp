/*
 * Tests the per-node data files of a project, which ReadNodeDataFile and WriteNodeDataFile move
 * between disk and the shared BasData arrays. Reads return a DataFileRead result set by analysis
 * method, header options, project name and file content. Writers check counts, node numbers and
 * values before touching the file, so a refused write keeps the old contents. Lists are 1-based,
 * with index 0 as an unused slot. The tests also cover message texts in two languages,
 * decimal-point output under a comma locale, and the element centroid.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "halvex/services/library_state.h"
#include "node_data_fixture.h"
#include "orvelo/project/node_data_files.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "unprivileged.h"

using orvelo::BasData;
using orvelo::DataFileRead;
using orvelo::NodeDataFile;

namespace {

// NodeDataTest supplies copyFixture, fixture, linesOf, element and errorNumberOf.
class NodeDataFilesTest : public NodeDataTest {};

constexpr NodeDataFile kAllFiles[] = {NodeDataFile::P35, NodeDataFile::P91, NodeDataFile::P31,
                                      NodeDataFile::P71, NodeDataFile::PIL, NodeDataFile::PV1,
                                      NodeDataFile::PCW};

// Every test works on the project named SLAB, so each file is SLAB plus its extension.
std::string nameOf(NodeDataFile file) { return std::string("SLAB.") + orvelo::NodeDataFileExtension(file); }

TEST_F(NodeDataFilesTest, EveryFileReadsAndWritesBackUnchanged) {
    orvelo::declar().NodeCount = 12;  // the net the values per node belong to
    for (NodeDataFile file : kAllFiles) {
        copyFixture(nameOf(file), nameOf(file));
        ASSERT_EQ(orvelo::ReadNodeDataFile(file, 12), DataFileRead::Read) << nameOf(file);
        // The file is emptied first, so a match afterwards can only come from the writer.
        folder.write(nameOf(file), "");
        ASSERT_TRUE(orvelo::WriteNodeDataFile(file)) << nameOf(file);
        EXPECT_EQ(folder.read(nameOf(file)), fixture(nameOf(file))) << nameOf(file);
    }
    EXPECT_TRUE(box->boxes().empty());
    // These give -1 after a successful read; the later tests show 0 for a file not used or broken.
    EXPECT_EQ(orvelo::ReadP35(), -1);
    EXPECT_EQ(orvelo::ReadPCW(), -1);
}

TEST_F(NodeDataFilesTest, ArraysHoldWhatTheFilesSay) {
    for (NodeDataFile file : kAllFiles) copyFixture(nameOf(file), nameOf(file));
    const BasData& b = orvelo::basData();

    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::P35), DataFileRead::Read);
    // Two springs, on nodes 6 and 11; the leading 0 fills the unused index 0.
    EXPECT_EQ(b.SpringNodes, (std::vector<std::int16_t>{0, 6, 11}));
    EXPECT_EQ(b.SpringValues[2], 25000.5f);
    EXPECT_EQ(b.SpringPairB[1], 12.0f);
    // .P91 shares the count, nodes and values with .P35.
    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::P91), DataFileRead::Read);
    EXPECT_EQ(b.SpringValueA[2], -2.0f);
    // Reading .P91 replaced value 2, from 25000.5 to 25000, because the two files share the
    // arrays.
    EXPECT_EQ(b.SpringValues[2], 25000.0f);

    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::P31), DataFileRead::Read);
    EXPECT_EQ(b.DofNodes, (std::vector<std::int16_t>{0, 1, 4, 9}));
    EXPECT_EQ(b.DofTextC[2], "f");

    // Piles of two and of no entries: the entry lists have a row per
    // entry of the pile with the most and a column per pile.
    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PIL), DataFileRead::Read);
    EXPECT_EQ(b.PileNodes, (std::vector<std::int16_t>{0, 2, 7, 12}));
    // Pile 1 has two entries and pile 2 none. That makes each entry-list dimension 3 slots: two
    // entries or two piles, plus index 0.
    EXPECT_EQ(b.PileEntryCount, (std::vector<std::int16_t>{0, 2, 0}));
    EXPECT_EQ(b.PileName[2], "Driven pile, steel");
    ASSERT_EQ(b.PileEntryA.size(), 3u);
    ASSERT_EQ(b.PileEntryA[2].size(), 3u);
    EXPECT_EQ(b.PileEntryD[2][1], -4.0f);
    EXPECT_EQ(b.PileEntryCode[1][1], 7);

    // Only the nonzero values per node are held, scaled by 100.
    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PV1, 12), DataFileRead::Read);
    // Only 3 of the 12 nodes carry a value. In memory 25 stands for 0.25 in the file.
    EXPECT_EQ(b.NodeValueCount, 3);
    EXPECT_EQ(b.NodeValueNodes, (std::vector<std::int16_t>{0, 3, 7, 12}));
    EXPECT_EQ(b.NodeValues[1], 25.0f);
    EXPECT_EQ(b.NodeValues[2], -150.0f);
}

TEST_F(NodeDataFilesTest, ValuesPerNodeAreWrittenForEveryNodeOfTheNet) {
    orvelo::declar().NodeCount = 4;
    folder.write("SLAB.PV1", "0\r\n0\r\n0\r\n0\r\n");
    ASSERT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PV1, 4), DataFileRead::Read);
    // An all-zero file holds no entries, yet writing it back still gives one zero line for each of
    // the four nodes.
    EXPECT_EQ(orvelo::basData().NodeValueCount, 0);
    ASSERT_TRUE(orvelo::WriteNodeDataFile(NodeDataFile::PV1));
    EXPECT_EQ(folder.read("SLAB.PV1"), "0\r\n0\r\n0\r\n0\r\n");

    // Two entries for one node (two old nodes on one new node): the later wins.
    BasData& b = orvelo::basData();
    // Entries 1 and 3 both name node 2, so the later value -25 wins and is written as -0.25. Node
    // 4's 7 becomes 0.07, and nodes 1 and 3 get 0.
    b.NodeValueCount = 3;
    b.NodeValueNodes = {0, 2, 4, 2};
    b.NodeValues = {0, 50, 7, -25};
    ASSERT_TRUE(orvelo::WriteNodeDataFile(NodeDataFile::PV1));
    EXPECT_EQ(folder.read("SLAB.PV1"), "0\r\n-0.25\r\n0\r\n0.07\r\n");

    // A node the net does not have is refused before anything is written.
    b.NodeValueNodes[2] = 5;
    box->answer(forms::vbOK);
    EXPECT_FALSE(orvelo::WriteNodeDataFile(NodeDataFile::PV1));
    EXPECT_EQ(folder.read("SLAB.PV1"), "0\r\n-0.25\r\n0\r\n0.07\r\n");
}

TEST_F(NodeDataFilesTest, ReadersDeclineWhatTheProjectDoesNotHold) {
    for (NodeDataFile file : kAllFiles) copyFixture(nameOf(file), nameOf(file));
    orvelo::Declar& d = orvelo::declar();
    BasData& b = orvelo::basData();
    b.SpringCount = 1;
    b.SpringNodes = {0, 99};

    // Under method 13 the spring and degree-of-freedom files are not used, but piles still read.
    // Methods 22 and 15 decline the values per node.
    d.AnalysisMethod = 13;
    for (NodeDataFile file : {NodeDataFile::P35, NodeDataFile::P91, NodeDataFile::P31, NodeDataFile::P71})
        EXPECT_EQ(orvelo::ReadNodeDataFile(file), DataFileRead::NotUsed) << nameOf(file);
    EXPECT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PIL), DataFileRead::Read);
    d.AnalysisMethod = 22;
    EXPECT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PV1, 12), DataFileRead::NotUsed);
    d.AnalysisMethod = 15;
    EXPECT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PV1, 12), DataFileRead::NotUsed);
    d.AnalysisMethod = 1;

    // Each header option is paired with the files it governs. A value of 2 declines the file, and
    // 1 lets the read go ahead whatever its outcome.
    const std::pair<std::int16_t*, NodeDataFile> options[] = {
        {&d.HeaderOption5, NodeDataFile::P35}, {&d.HeaderOption5, NodeDataFile::P91},
        {&d.HeaderOption6, NodeDataFile::P31}, {&d.HeaderOption6, NodeDataFile::P71},
        {&d.HeaderOption13, NodeDataFile::PIL}, {&d.HeaderOption3, NodeDataFile::PV1}};
    for (const auto& [option, file] : options) {
        *option = 2;
        EXPECT_EQ(orvelo::ReadNodeDataFile(file, 12), DataFileRead::NotUsed) << nameOf(file);
        *option = 1;
        // The check is only that the file is not declined, because the fixture files' content
        // decides Read or Failed.
        EXPECT_NE(orvelo::ReadNodeDataFile(file, 12), DataFileRead::NotUsed) << nameOf(file);
        *option = 0;
    }
    d.HeaderOption5 = 2;
    // A declined .P35 makes ReadP35 return 0 and leaves the arrays as the earlier .P91 read filled
    // them.
    EXPECT_EQ(orvelo::ReadP35(), 0);
    EXPECT_EQ(b.SpringNodes, (std::vector<std::int16_t>{0, 6, 11})) << "what .P91 read before stays";

    // Under a project name with no files, every reader reports Missing, and no message is shown.
    d.CurrentProjectName = "OTHER";
    d.HeaderOption5 = 0;
    for (NodeDataFile file : kAllFiles)
        EXPECT_EQ(orvelo::ReadNodeDataFile(file, 12), DataFileRead::Missing) << nameOf(file);
    EXPECT_TRUE(box->boxes().empty());
}

TEST_F(NodeDataFilesTest, BrokenFileIsReportedOnceAndTakesNothingOver) {
    // The count is set first so that the truncated file's read can be seen to leave it at 5.
    orvelo::basData().PileCount = 5;
    std::string text = fixture("SLAB.PIL");
    // Cutting the text before the pile name breaks the file partway through a record.
    folder.write("SLAB.PIL", text.substr(0, text.find("Driven")));
    box->answer(forms::vbOK);
    EXPECT_EQ(orvelo::ReadNodeDataFile(NodeDataFile::PIL), DataFileRead::Failed);
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_NE(box->boxes()[0].prompt.find(folder.path("SLAB.PIL")), std::string::npos);
    EXPECT_EQ(orvelo::basData().PileCount, 5);

    // Node "six" is not a number. The read must fail with 0 and still leave the channel closed.
    folder.write("SLAB.P35", "Version 9\r\n1\r\n0\r\n1\r\nsix\r\n0\r\n0\r\n0\r\n");
    box->answer(forms::vbOK);
    EXPECT_EQ(orvelo::ReadP35(), 0) << "a node number that is no number";
    EXPECT_FALSE(rt::dataChannel().isOpen());
}

// A refused file gets one message naming it with the cause: a count past
// 32767, reading not permitted, no file under its name; in English and in
// Arabic with its path kept in one piece.
TEST_F(NodeDataFilesTest, RefusedFilesAreNamedWithTheCause) {
    ::chmod(folder.dir().c_str(), 0755);  // root reads any file: read it as nobody
    for (const std::string language : {"English", "Arabic"}) {
        orvelo::useLanguageTexts(std::make_unique<quillon::ClsLanguageText>(quillon::ProgramDirectory() + "language/", language));
        for (NodeDataFile file : {NodeDataFile::P35, NodeDataFile::P91, NodeDataFile::P31, NodeDataFile::P71,
                                  NodeDataFile::PIL, NodeDataFile::PCW}) {
            // .PIL files have no version line; every other file starts with one.
            const std::string path = folder.path(nameOf(file)), version = file == NodeDataFile::PIL ? "" : "Version 9\r\n";
            // Cause 0 is a count of 32768, past 32767. Cause 1 is a file with no permissions, read
            // unprivileged. Cause 2 is a directory standing where the file should be.
            for (int cause = 0; cause < 3; ++cause) {
                SCOPED_TRACE(nameOf(file) + " " + language + " cause " + std::to_string(cause));
                std::filesystem::remove_all(path);
                if (cause == 2) std::filesystem::create_directory(path);
                else folder.write(nameOf(file), version + (cause == 0 ? "32768" : "0") + "\r\n0\r\n0\r\n0\r\n");
                if (cause == 1) ::chmod(path.c_str(), 0);
                // Placeholder |1 carries the path in every message, and |2 carries the bad count
                // for cause 0 only.
                std::vector<rt::Variant> more{"|1", path};
                if (cause == 0) more.insert(more.end(), {"|2", 32768});
                // The expected text is built from the same language texts and placeholders, so the
                // whole prompt is compared, not just a part.
                const std::string expected = orvelo::LanguageTexts().GetText(rt::Variant(std::vector{190142, 190141, 190267}[cause]), more);
                box->answer(forms::vbOK);
                std::optional<ohtest::Unprivileged> asNobody;
                if (cause == 1) asNobody.emplace();
                EXPECT_EQ(orvelo::ReadNodeDataFile(file, 4), DataFileRead::Failed);
                // Dropping the unprivileged guard before the asserts restores normal access for
                // the rest of the loop.
                asNobody.reset();
                ASSERT_FALSE(box->boxes().empty());
                EXPECT_EQ(box->boxes().back().prompt, expected);
                // In Arabic the path must sit between U+2066 and U+2069, the left-to-right isolate
                // marks, so right-to-left text does not reorder it.
                if (language == "Arabic") { EXPECT_NE(expected.find("\u2066" + path + "\u2069"), std::string::npos) << expected; }
            }
        }
    }
}

TEST_F(NodeDataFilesTest, SpringsWithoutRecordsAreThreeLines) {
    ASSERT_TRUE(orvelo::WriteNodeDataFile(NodeDataFile::P35));
    // With empty arrays, .P35 holds the version line and two zero counts.
    EXPECT_EQ(folder.read("SLAB.P35"), "Version 9\r\n0\r\n0\r\n");
}

TEST_F(NodeDataFilesTest, TextFieldsAreWrittenAsFOrAsInvariantNumbers) {
    // A user whose numbers use a decimal comma: the files keep the point.
    halvex::libraryState().DecimalSystem = halvex::SystemComma;
    BasData& b = orvelo::basData();
    b.DofCount = 2;
    b.DofCode = {0, 1, 2};
    b.DofNodes = {0, 3, 4};
    b.DofTextA = {"", "", "f"};
    // "1,5" is written as 1.5 and " 2.50 " as 2.5; "1.5E+07" is kept. On the same write, empty
    // text A becomes F and "abc" becomes 0.
    b.DofTextB = {"", "1,5", " 2.50 "};
    b.DofTextC = {"", "abc", "1.5E+07"};
    ASSERT_TRUE(orvelo::WriteNodeDataFile(NodeDataFile::P31));
    EXPECT_EQ(linesOf(folder.read("SLAB.P31")),
              (std::vector<std::string>{"Version 9", "2", "0", "1", "3", "F", "1.5", "0", "2", "4",
                                        "f", "2.5", "1.5E+07"}));
    // The writer also stores the F back into the array, not only into the file.
    EXPECT_EQ(b.DofTextA[1], "F") << "kept in memory";

    b.DofTextD = {"", "", "-0,25"};
    ASSERT_TRUE(orvelo::WriteNodeDataFile(NodeDataFile::P71));
    // The empty text D of record 1 is also written as F, and "-0,25" as -0.25.
    EXPECT_EQ(linesOf(folder.read("SLAB.P71")),
              (std::vector<std::string>{"Version 9", "2", "3", "F", "F", "4", "-0.25", "f"}));

    // A number too large for a Single is named with its field and record.
    b.DofTextB[2] = "1E+39";
    box->answer(forms::vbOK);
    EXPECT_FALSE(orvelo::WriteNodeDataFile(NodeDataFile::P31));
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_EQ(box->boxes()[0].prompt,
              orvelo::LanguageTexts().GetText(rt::Variant(190421), {"|1", folder.path("SLAB.P31"), "|2", "1E+39", "|3", 2, "|4", 2}));

    // For a run's new project, named in the input's file, not the unwritten one.
    std::filesystem::create_directory(folder.path("out"));
    // Staging output to out/NEW from SLAB points the current folder and project at the unwritten
    // output. The message must still name the input file, so it matches the first one.
    orvelo::StagedOutput staging;
    staging.Begin(folder.path("out/"), "NEW", folder.path(""), "SLAB");
    orvelo::declar().CurrentDataDir = staging.Folder(), orvelo::declar().CurrentProjectName = "NEW";
    box->answer(forms::vbOK);
    EXPECT_FALSE(orvelo::WriteNodeDataFile(NodeDataFile::P31));
    EXPECT_EQ(box->boxes().back().prompt, box->boxes()[0].prompt);
}

TEST_F(NodeDataFilesTest, WritersRefuseListsShorterThanTheirCounts) {
    folder.write("SLAB.PCW", "earlier\r\n");
    BasData& b = orvelo::basData();
    b.PcwCount = 2;
    // PcwCount says 2 but the list holds only index 0 and one entry, so the writer refuses and
    // keeps "earlier".
    b.PcwNodes = {0, 1};
    box->answer(forms::vbOK);
    EXPECT_FALSE(orvelo::WriteNodeDataFile(NodeDataFile::PCW));
    EXPECT_EQ(folder.read("SLAB.PCW"), "earlier\r\n");
    EXPECT_EQ(box->boxes().size(), 1u);
}

TEST_F(NodeDataFilesTest, CentroidIsTheMeanOfTheCornersAndNeedsCorners) {
    orvelo::Declar& d = orvelo::declar();
    d.NodeCount = 4;
    // Index 0 is unused; nodes 1 to 4 lie at (0,0), (3,0), (3,3) and (0,3).
    d.NodeX = {0, 0, 3, 3, 0};
    d.NodeY = {0, 0, 0, 3, 3};
    d.ElementCount = 3;
    d.ElementList = {orvelo::NetElement{}, element({1, 2, 3}, {0, 0, 0}),
                     element({1, 2, 3, 4}, {0, 0, 0, 0}), orvelo::NetElement{}};
    float cx = -1.0f;
    float cy = -1.0f;
    orvelo::ElementCentroid(1, cx, cy);
    // Element 1 has corners 1, 2 and 3, so x is (0+3+3)/3 = 2 and y is (0+0+3)/3 = 1.
    EXPECT_EQ(cx, 2.0f);
    EXPECT_EQ(cy, 1.0f);
    orvelo::ElementCentroid(2, cx, cy);
    EXPECT_EQ(cx, 1.5f);
    EXPECT_EQ(cy, 1.5f);
    // Element 3 is a default element with no corners. Element 4 lies past ElementCount 3 and the
    // end of the list. Both raise runtime error 9.
    EXPECT_EQ(errorNumberOf([&] { orvelo::ElementCentroid(3, cx, cy); }), 9)
        << "an element without corners has no centre";
    EXPECT_EQ(errorNumberOf([&] { orvelo::ElementCentroid(4, cx, cy); }), 9);
}

}  // namespace
