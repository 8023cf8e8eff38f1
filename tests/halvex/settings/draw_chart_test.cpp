// The chart export's rules, seen through the recording backend.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <utility>

#include "chart_fixture.h"
#include "platform/forms/msgbox.h"
#include "platform/chart/recording_chart_backend.h"
#include "platform/runtime/errors.h"

namespace {

using charttest::ChartCall;
using Cell = chart::RecordingChartBackend::Cell;

// Each test gets the shared chart setup, and every export made during it writes into whichever
// recording backend `recorder` holds at that moment.
class DrawChartTest : public charttest::ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // The factory reads `recorder` through `this` on every call, so after fresh() swaps in a
        // new recorder the next export records into the new one, not the one current at SetUp.
        halvex::setChartBackendFactory([this] { return recorder; });
    }

    // The comma runs fresh() first, so the call's own output is the only thing the new recorder
    // holds.
    void draw(const ChartCall& call) { fresh(), call.run(); }
    void fresh() { recorder = std::make_shared<chart::RecordingChartBackend>(); }

    // Runs the call, expecting error `number` naming the member and `argument`
    // in the interface language, and nothing written or opened.
    void expectRefused(const ChartCall& call, int number, const std::string& argument)
    {
        fresh();
        try {
            call.run();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), number) << e.description();
            // The expected text is table entry 140324 filled with the member as |1 and the
            // argument as |2, in whatever interface language the test has set.
            const std::string named = halvex::textLib().GetText(140324, {"|1", "ClsDrawChart.DrawChart", "|2", argument});
            // rfind at position 0 can only match at the very start, so the description must begin
            // with that text; anything after it is not checked.
            EXPECT_EQ(e.description().rfind(named, 0), 0u) << e.description();
        }
        // Starting from an empty recorder is what lets these checks prove the refusal came before
        // any path, cell, save or opened file.
        EXPECT_TRUE(recorder->path.empty() && recorder->cells.empty() && !recorder->saved);
        EXPECT_TRUE(desktop().openedUrls.empty());
    }

    const chart::ScatterChart& theChart() const
    {
        // at(0) below throws when no chart sheet was recorded, so a missing sheet fails the test
        // instead of reading past the end.
        EXPECT_EQ(recorder->chartSheets.size(), 1u);
        return recorder->chartSheets.at(0).chart;
    }

    // Initialised so a test that calls run() directly, without draw() or fresh(), still has a
    // recorder to write into.
    std::shared_ptr<chart::RecordingChartBackend> recorder = std::make_shared<chart::RecordingChartBackend>();
};

TEST_F(DrawChartTest, SheetNamesAreShortenedToLeaveRoomForTheChartSheet)
{
    struct Case {
        std::string title, sheet, file;
    };
    // 28 characters plus "(1)" make 31, so this title fits without shortening.
    const std::string a28(28, 'a');
    std::string umlauts25;
    for (int i = 0; i < 25; ++i) umlauts25 += "\xC3\xA4";
    const std::string umlauts29 = umlauts25 + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";  // 29 characters, 58 bytes
    // A title of 29 characters loses four and gains "...", giving 28, so the chart sheet's "(1)"
    // still fits; counting is by characters, so 29 two-byte characters shorten exactly like 29
    // b's; an empty title gives a sheet named " " and the file Chart.xlsx; blanks stay in the
    // sheet name but are trimmed from the file name.
    const Case cases[] = {
        {std::string(29, 'b'), std::string(25, 'b') + "...", std::string(25, 'b') + "....xlsx"},
        {a28, a28, a28 + ".xlsx"},
        {umlauts29, umlauts25 + "...", umlauts25 + "....xlsx"},
        {"", " ", "Chart.xlsx"},
        {"  Plate 1 ", "  Plate 1 ", "Plate 1.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ChartCall call;
        call.StrTableTitle = c.title;
        draw(call);
        ASSERT_EQ(recorder->worksheets.size(), 1u);
        EXPECT_EQ(recorder->worksheets[0], c.sheet);
        // The chart sheet is named after the worksheet with "(1)" added.
        EXPECT_EQ(recorder->chartSheets.at(0).name, c.sheet + "(1)");
        // The file name follows the sheet name, so a shortened title leaves "...." before the
        // extension.
        EXPECT_EQ(recorder->path, folder() + "/" + c.file);
    }
}

TEST_F(DrawChartTest, NamesTheFormatRefusesAndBadTablesAreRefusedBeforeAnythingIsWritten)
{
    useInterfaceLanguage("German");
    // Each name holds a character, or a leading apostrophe, that a worksheet name cannot take, and
    // each is refused with error 5 naming StrTableTitle.
    for (const char* name : {"a/b", "a\\b", "x[1]", "a:b", "a*", "why?", "'quoted"}) {
        SCOPED_TRACE(name);
        ChartCall call;
        call.StrTableTitle = name;
        expectRefused(call, 5, "StrTableTitle");
    }
    // Captureless lambdas convert to plain function pointers, which lets each case sit in a
    // constant array beside its error number and the argument the message must name.
    const std::tuple<void (*)(ChartCall&), int, const char*> cases[] = {
        {[](ChartCall& c) { c.CellTxt.at(2, 3) = "abc"; }, 13, "CellTxt(2, 3)"},
        {[](ChartCall& c) { c.CellTxt.at(2, 3) = std::nan(""); }, 6, "CellTxt(2, 3)"},
        {[](ChartCall& c) { c.CellTxt.at(1, 1) = rt::VArray(); }, 13, "CellTxt(1, 1)"},
        {[](ChartCall& c) { c.ColTitle.redim(1, 1, 1, 2); }, 9, "ColTitle"},  // one column short
        {[](ChartCall& c) { c.LineType.erase(); }, 9, "LineType"},
        {[](ChartCall& c) { c.NoRow = 32767 - 2, c.ColTitle.redim(1, c.NoRow, 1, c.NoCol); }, 6, "Ncons"},  // + 3 data rows
        {[](ChartCall& c) { c.Ncons = -1; }, 5, "Ncons"},
        {[](ChartCall& c) { c.MaxX = std::nanf(""); }, 5, "MaxX"},
        {[](ChartCall& c) { c.MinX = 11; }, 5, "MinX"},  // above MaxX
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        ChartCall call;
        // The case's lambda alters a default call before it is run.
        std::get<0>(cases[i])(call);
        expectRefused(call, std::get<1>(cases[i]), std::get<2>(cases[i]));
    }
}

// Random tables through both flags: every cell is what the rules say, and
// the mark column holds "***" exactly in the rows that lost a failed value.
TEST_F(DrawChartTest, TableCellsFollowTheFlagsOnRandomTables)
{
    // The fixed seed makes every round repeat exactly from one run to the next.
    std::mt19937 random(23);
    // The kinds cover empty, zeros of two types, ±99999 as double and float, numeric text
    // including "99999" and "0", a fraction and a boolean, so both flags meet values they skip and
    // values they keep.
    const rt::Variant kinds[] = {rt::Variant(), rt::Variant(0.0), rt::Variant(std::int16_t(0)), rt::Variant(99999.0),
                                 rt::Variant(-99999.0f), rt::Variant("99999"), rt::Variant("0"), rt::Variant(2.5),
                                 rt::Variant("-1.25"), rt::Variant(true)};
    for (int round = 0; round < 40; ++round) {
        ChartCall call;
        // Two to five columns, zero to two heading rows and one to six data rows; NSeries is one
        // less than NoCol, one series for each column after the X column.
        call.NoCol = static_cast<std::int16_t>(2 + random() % 4);
        call.NoRow = static_cast<std::int16_t>(random() % 3);
        call.Ncons = static_cast<std::int16_t>(1 + random() % 6);
        call.NSeries = static_cast<std::int16_t>(call.NoCol - 1);
        // Called once the counts are set and before any cell is filled in.
        call.resize();
        for (int k = 1; k <= call.Ncons; ++k)
            for (int j = 1; j <= call.NoCol; ++j) call.CellTxt.at(k, j) = kinds[random() % std::size(kinds)];
        call.FailureControl = random() % 2;
        call.JumpHEqualZero = random() % 2;
        SCOPED_TRACE("round " + std::to_string(round));
        draw(call);

        for (int k = 1; k <= call.Ncons; ++k) {
            // Data rows follow the NoRow heading rows, so data row k lands in sheet row NoRow + k.
            const int row = call.NoRow + k;
            bool marked = false;
            for (int j = 1; j <= call.NoCol; ++j) {
                const rt::Variant& v = call.CellTxt.at(k, j);
                const Cell* cell = recorder->cell(row, j);
                // The expected cell is numeric for every kind, so numeric text such as "-1.25" is
                // expected as the number it reads as.
                const double value = v.toDouble();
                bool written = !v.isEmpty();
                // Only Y columns (j ≥ 2) are filtered: under JumpHEqualZero a 0 is skipped
                // quietly, and under FailureControl ±99999 is skipped and marks the row. Example:
                // with both flags, a row 1, 0, 99999 keeps only the X cell and gets one ***.
                if (j >= 2 && call.JumpHEqualZero && value == 0) {
                    written = false;
                } else if (j >= 2 && call.FailureControl && std::fabs(value) == 99999) {
                    written = false;
                    marked = true;
                }
                // An empty input never produces a cell, and a skipped value leaves its cell absent
                // rather than blank.
                EXPECT_TRUE(written ? cell != nullptr && *cell == Cell(value) : cell == nullptr) << row << "," << j;
            }
            // The mark sits one column past the table, at NoCol + 1.
            const Cell* mark = recorder->cell(row, call.NoCol + 1);
            EXPECT_TRUE(marked ? mark != nullptr && *mark == Cell(std::string("***")) : mark == nullptr) << row;
        }
        for (int i = 1; i <= call.NoRow; ++i)
            for (int j = 1; j <= call.NoCol; ++j) {
                const Cell* heading = recorder->cell(i, j);
                // Heading rows hold ColTitle's text in every column; with NoRow 0 this loop checks
                // nothing.
                EXPECT_TRUE(heading != nullptr && *heading == Cell(call.ColTitle.at(i, j).toString())) << i << "," << j;
            }
        // No cell may lie outside rows 1 to NoRow + Ncons and columns 1 to NoCol + 1, so the
        // export writes nothing beyond the table and its mark column.
        for (const auto& [at, cell] : recorder->cells)
            EXPECT_TRUE(at.first >= 1 && at.first <= call.NoRow + call.Ncons && at.second >= 1 && at.second <= call.NoCol + 1);
    }
}

TEST_F(DrawChartTest, ChartCarriesTitlesAxesSeriesAndLegend)
{
    ChartCall call;
    // With NoRow 2 and the call's three data rows, every series ends at sheet row 5.
    call.NSeries = 3, call.NoCol = 4, call.NoRow = 2;
    call.resize();
    call.LineType.at(1) = "Points";
    call.LineType.at(2) = "LinesNoMarkers";
    call.LineType.at(3) = "points";  // compared exactly: lines and markers
    call.LegendTite.at(2) = "";
    call.TitelU1 = "";
    call.X_Title = "";
    call.Y_AxesDownwardFlag = true;
    call.CellTxt.at(1, 1) = "pile 1";
    draw(call);
    // Sheet row 3 is the first data row after the two heading rows.
    EXPECT_EQ(*recorder->cell(3, 1), Cell(std::string("pile 1"))) << "text in the X column is kept";

    const chart::ScatterChart& c = theChart();
    // An empty TitelU1 gives *** as the chart title, while the empty series name and the empty X
    // title below stay empty.
    EXPECT_EQ(c.title, "***");
    ASSERT_EQ(c.series.size(), 3u);
    const chart::SeriesLook looks[] = {chart::SeriesLook::MarkersOnly, chart::SeriesLook::LinesOnly,
                                       chart::SeriesLook::LinesAndMarkers};
    for (int s = 0; s < 3; ++s) {
        const chart::Series& series = c.series[s];
        EXPECT_EQ(series.look, looks[s]);
        // Series s takes its Y values from column s + 2, column 1 holding the X values.
        EXPECT_EQ(series.yValues.firstColumn, s + 2);
        EXPECT_EQ(series.yValues.lastRow, 5);
    }
    EXPECT_EQ(c.series[1].name, "");
    EXPECT_EQ(c.x.title, "") << "no X-axis title, and the export completes";
    EXPECT_TRUE(c.y.reversed);
    EXPECT_EQ(c.legendPosition, chart::LegendPosition::Right);
}

TEST_F(DrawChartTest, TextBoxesBecomeHeaderFooterAndProperties)
{
    ChartCall call;
    // Empty boxes come out as *** in the page texts, and a single & is doubled so the header does
    // not read it as a code.
    call.TitelUe1 = "Top & line", call.TitelUe2 = "", call.Firma1 = "", call.Firma2 = "Street 1";
    call.ProjectData = "", call.TitelU2 = "2026 bottom";
    draw(call);
    const chart::PageTexts& page = recorder->chartSheets.at(0).page;
    // Each prefix sets size 12 or 10 in Times New Roman Regular; "&R" and "&L" start the right and
    // left sections.
    const std::string font12 = "&12&\"Times New Roman,Regular\"";
    const std::string font10 = "&10&\"Times New Roman,Regular\"";
    EXPECT_EQ(page.header, "&R" + font12 + "Top && line\n***");
    // The left footer section joins Firma1, Firma2 and ProjectData with line breaks in the smaller
    // font; the right section holds TitelU2.
    EXPECT_EQ(page.footer, "&L" + font10 + "***\nStreet 1\n***&R" + font12 + "2026 bottom");
    EXPECT_EQ(recorder->properties.company, "***");

    // Long texts are cut to the format's 255 characters, never inside "&&",
    // and every section keeps a share.
    call.ProjectData = std::string(300, '&');
    // Three hundred & become 600 characters once doubled, so together with 300 z's the footer has
    // to be cut.
    call.TitelU2 = std::string(300, 'z');
    draw(call);
    const std::string& footer = recorder->chartSheets.at(0).page.footer;
    EXPECT_LE(footer.size(), 255u);
    const std::size_t right = footer.find("&R");
    ASSERT_NE(right, std::string::npos);
    // 9 is the length of "Street 1\n", so leftText is where ProjectData's text starts.
    const std::size_t leftText = footer.find("Street 1\n") + 9;
    // Each of the two long sections keeps at least 60 characters after the cut.
    EXPECT_GE(right - leftText, 60u);
    EXPECT_GE(footer.size() - right - ("&R" + font12).size(), 60u);
    EXPECT_EQ((right - leftText) % 2, 0u);  // whole "&&" pairs only
}

TEST_F(DrawChartTest, WriterFailuresAreError75AndAWorkbookNoProgramOpensIsWritten)
{
    ChartCall call;
    // run() is called directly below, so this export uses the recorder made before the test, the
    // one holding saveError.
    recorder->saveError = "disk full";
    try {
        call.run();
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& e) {
        // A failing save is error 75, with the writer's own message in the description.
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("disk full"), std::string::npos);
    }
    EXPECT_TRUE(desktop().openedUrls.empty());
    // From here the desktop refuses to open the saved file.
    desktop().succeed = false;
    fresh();
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    // A refused open is no error: the workbook is saved, and one information box, answered OK,
    // tells where it is.
    EXPECT_NO_THROW(call.run());
    EXPECT_TRUE(recorder->saved);
    ASSERT_EQ(box->boxes().size(), 1u);
    EXPECT_NE(box->boxes()[0].prompt.find(recorder->path), std::string::npos) << "says where the file is";
    EXPECT_EQ(forms::iconOf(box->boxes()[0].style), forms::vbInformation);
}

}  // namespace
