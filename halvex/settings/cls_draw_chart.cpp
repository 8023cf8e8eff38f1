/*
 * Writes a table and, when there are series and data rows, a scatter chart of it into a new
 * spreadsheet workbook in the temp folder, then asks the desktop to open it. DrawChart checks
 * every argument and plans every cell (planTable, cellValue) before anything is written, so a
 * refused argument leaves no file. The chart's series point at column ranges of the data sheet
 * below the heading rows, and fitTexts cuts the header and footer strings to the format's limit.
 * The writer comes from a replaceable factory, with the xlsx backend when none is set, and writer
 * failures become error 75 naming the path.
 */
#include "halvex/services/member_name.h"
#include "halvex/settings/cls_draw_chart.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "outside/quillon/language_text.h"
#include "platform/chart/xlsx_chart_backend.h"
#include "platform/forms/desktop.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace halvex {

namespace {

constexpr const char* ChartFontName = "Times New Roman";
constexpr int SheetNameLimit = 28;  // the chart sheet adds "(1)": 31, the format's limit
constexpr int PageTextLimit = 255;  // a header or footer string
constexpr int MaxRows = 32767;      // row numbers are Integers
constexpr int MaxColumns = 16384;   // columns of a sheet
// Under FailureControl a cell whose absolute value equals this is left off the sheet, and its row
// gets the marker.
constexpr double FailedValue = 99999;
// Replaces an empty title text, and marks failed rows in the column just after the table.
constexpr const char* Marker = "***";

ChartBackendFactory& backendFactory()
{
    // Empty until setChartBackendFactory installs one; a function-local static, so it exists on
    // first use from any caller.
    static ChartBackendFactory factory;
    return factory;
}

std::shared_ptr<chart::ChartBackend> makeBackend()
{
    // A set factory wins; otherwise each call makes a fresh xlsx backend.
    if (backendFactory()) return backendFactory()();
    return std::make_shared<chart::XlsxChartBackend>();
}

// ---- text in code points (UTF-8) ----

bool isContinuationByte(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and belong to the character before them.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The text split into its characters.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (char c : text) {
        // A continuation byte at the very start has no character to join and becomes a character
        // of its own; a two-byte character such as an accented letter ends up as one string.
        if (isContinuationByte(c) && !out.empty()) {
            out.back() += c;
        } else {
            out.emplace_back(1, c);
        }
    }
    return out;
}

std::string firstCharacters(const std::string& text, std::size_t n)
{
    std::string out;
    std::vector<std::string> chars = characters(text);
    // Counts characters, not bytes, so a multi-byte character is never cut in half; an n beyond
    // the length yields the whole text.
    for (std::size_t i = 0; i < n && i < chars.size(); ++i) out += chars[i];
    return out;
}

std::string orMarker(const std::string& text)
{
    return text.empty() ? Marker : text;
}

// ---- sheet and file names ----

std::string sheetNameOf(const std::string& title)
{
    // A blank rather than an empty name, so checkSheetName can always read a first and last
    // character.
    if (title.empty()) return " ";
    // Example: a 30-character title becomes its first 25 characters plus "...", 28 characters,
    // exactly the limit.
    if (characters(title).size() > SheetNameLimit) return firstCharacters(title, 25) + "...";
    return title;
}

// The member as its messages name it.
constexpr const char* kMember = HALVEX_MEMBER(ClsDrawChart, DrawChart);

// Text `number` of the interface language with the whole numbers `values`
// for |1, |2, ...
std::string chartText(std::int32_t number, std::initializer_list<int> values = {})
{
    std::vector<rt::Variant> replacements;
    int placeholder = 0;
    for (int value : values) {
        // Pairs go name then value: values {3, 7} give "|1", 3, "|2", 7.
        replacements.emplace_back("|" + std::to_string(++placeholder));
        replacements.emplace_back(value);
    }
    return textLib().GetText(rt::Variant(number), replacements);
}

void checkSheetName(const std::string& name)
{
    // The characters a sheet name may not hold, or an apostrophe at either end, refuse the title
    // with error 5 naming StrTableTitle.
    const bool badCharacter = name.find_first_of("[]:*?/\\") != std::string::npos;
    const bool apostrophe = name.front() == '\'' || name.back() == '\'';
    if (badCharacter || apostrophe) RaiseArgumentError(5, kMember, "StrTableTitle", chartText(quillon::TextNo(190461)));
}

// "<name>.xlsx" in the temp folder, or the first free "<name>-2.xlsx", ...
std::string chartFilePath(const std::string& sheetName)
{
    std::string base = rt::trim(sheetName);
    // A blank sheet name gives the file name "Chart".
    if (base.empty()) base = "Chart";
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        // Without a temp folder there is nowhere to write: error 75 with the system's reason.
        throw rt::RuntimeError(75, chartText(quillon::TextNo(190467)) + " " + SystemReasonText(error.value()),
                               error.value());
    }
    // Tries Name.xlsx, then Name-2.xlsx, Name-3.xlsx, and so on, taking the first path where
    // nothing exists; symlink_status makes a dangling link count as taken.
    for (int n = 1;; ++n) {
        const std::filesystem::path path = folder / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".xlsx");
        std::error_code statusError;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, statusError))) return path.string();
    }
}

// ---- the table ----

void checkCovers2D(const rt::VArray& array, const char* name, int rows, int columns)
{
    // With either count 0 there is nothing to cover, and any array passes.
    if (rows < 1 || columns < 1) return;
    // The array may start below 1 and reach further; it must be two-dimensional and hold rows
    // 1..rows and columns 1..columns.
    const bool covers = array.dimensions() == 2 && array.lbound(1) <= 1 && array.ubound(1) >= rows &&
                        array.lbound(2) <= 1 && array.ubound(2) >= columns;
    if (!covers) RaiseArgumentError(9, kMember, name, chartText(quillon::TextNo(190462), {rows, columns}));
}

void checkCovers1D(const rt::VArray& array, const char* name, int count)
{
    if (count < 1) return;
    // One-dimensional, holding at least indexes 1..count.
    const bool covers = array.dimensions() == 1 && array.lbound(1) <= 1 && array.ubound(1) >= count;
    if (!covers) RaiseArgumentError(9, kMember, name, chartText(quillon::TextNo(190463), {count}));
}

// One planned cell: a number when `number` is set, else `text`.
struct CellWrite {
    int row;
    int column;
    std::optional<double> number;  // else text
    std::string text;
};

// CellTxt(k, j) as a cell: a finite number, or text that reads as none
// (nullopt) where `textAllowed`. Any other value (an array, an infinity,
// text among the numbers) is refused naming the member and the cell.
std::optional<double> cellValue(const rt::Variant& value, int k, int j, bool textAllowed)
{
    int refused = 0;
    std::optional<double> number;
    try {
        // An array is refused with 13, the same number as text that does not read as a number.
        if (value.isArray()) rt::raise(13);
        number = value.toDouble();
        if (!std::isfinite(*number)) refused = 6;  // a spreadsheet cell holds finite numbers only
    } catch (const rt::RuntimeError& e) {
        // Text that is no number becomes a text cell only where allowed (the x column); every
        // other error is refused under its own number.
        if (!(value.isString() && e.number() == 13 && textAllowed)) refused = e.number();
    }
    if (refused != 0) {
        RaiseArgumentError(refused, kMember, "CellTxt(" + std::to_string(k) + ", " + std::to_string(j) + ")",
                           chartText(quillon::TextNo(190464)));
    }
    return number;
}

// Every cell the table puts on the data sheet, checked whole before any is
// written.
std::vector<CellWrite> planTable(int noCol, int noRow, int ncons, const rt::VArray& CellTxt,
                                 const rt::VArray& ColTitle, bool FailureControl, bool JumpHEqualZero)
{
    std::vector<CellWrite> cells;
    // Heading rows 1..noRow take ColTitle's non-empty texts as text cells.
    for (int i = 1; i <= noRow; ++i) {
        for (int j = 1; j <= noCol; ++j) {
            std::string heading = ColTitle.at(i, j).toString();
            if (!heading.empty()) cells.push_back(CellWrite{i, j, std::nullopt, std::move(heading)});
        }
    }
    for (int k = 1; k <= ncons; ++k) {
        // Data row k goes below the headings: with noRow 2, CellTxt row 1 lands on sheet row 3.
        const int row = noRow + k;
        const rt::Variant& x = CellTxt.at(k, 1);
        // The x column may hold text; an empty x writes nothing.
        if (!x.isEmpty()) {
            std::optional<double> number = cellValue(x, k, 1, true);
            cells.push_back(CellWrite{row, 1, number, number ? std::string() : x.toString()});
        }
        bool marked = false;
        for (int j = 2; j <= noCol; ++j) {
            const rt::Variant& v = CellTxt.at(k, j);
            // Checked before the skips below, so a bad value is refused even where JumpHEqualZero
            // or FailureControl would have dropped it.
            const std::optional<double> number = cellValue(v, k, j, false);
            // Under JumpHEqualZero zeros are left off the sheet, before the failure check.
            if (JumpHEqualZero && *number == 0) continue;
            // A value of plus or minus FailedValue is left off and flags the row for the marker.
            if (FailureControl && std::fabs(*number) == FailedValue) {
                marked = true;
                continue;
            }
            // An empty cell writes nothing.
            if (!v.isEmpty()) cells.push_back(CellWrite{row, j, number, {}});
        }
        if (marked) {
            // The marker goes one column past the table, which must still fit the sheet's width.
            if (noCol + 1 > MaxColumns)
                RaiseArgumentError(6, kMember, "NoCol", chartText(quillon::TextNo(190465), {MaxColumns}));
            cells.push_back(CellWrite{row, noCol + 1, std::nullopt, Marker});
        }
    }
    return cells;
}

// ---- header and footer ----

std::vector<std::string> escapedCharacters(const std::string& text)
{
    std::vector<std::string> out;
    // "&" starts header and footer control codes, so a literal "&" is doubled.
    for (std::string& c : characters(text)) out.push_back(c == "&" ? "&&" : std::move(c));
    return out;
}

// The sections' texts, "&" doubled, each cut from its end (the longest
// first) until they and the control codes fit the format's limit; a "&&"
// goes whole.
std::vector<std::string> fitTexts(const std::vector<std::string>& texts, std::size_t budget)
{
    std::vector<std::vector<std::string>> chars;
    std::vector<std::size_t> lengths;
    std::size_t total = 0;
    for (const std::string& t : texts) {
        chars.push_back(escapedCharacters(t));
        std::size_t length = 0;
        // Length in characters, with a doubled "&" counting 2.
        for (const std::string& c : chars.back()) length += c == "&&" ? 2 : 1;
        lengths.push_back(length);
        total += length;
    }
    // Each turn takes the last character off the longest section (the first of equals); a doubled
    // "&" goes whole, so no lone "&" is left. Example: lengths 10 and 4 with budget 12 lose two
    // characters from the first, giving 8 + 4.
    while (total > budget) {
        std::size_t longest = 0;
        for (std::size_t i = 1; i < chars.size(); ++i) {
            if (lengths[i] > lengths[longest]) longest = i;
        }
        const std::size_t cut = chars[longest].back() == "&&" ? 2 : 1;
        chars[longest].pop_back();
        lengths[longest] -= cut;
        total -= cut;
    }
    std::vector<std::string> out;
    for (const auto& cs : chars) {
        std::string s;
        for (const std::string& c : cs) s += c;
        out.push_back(std::move(s));
    }
    return out;
}

std::string fontCode(int size)
{
    // The size first: a text that starts with a digit would run into it.
    return "&" + std::to_string(size) + "&\"" + ChartFontName + ",Regular\"";
}

// The text boxes of the chart sheet as its header and footer: the headings
// at the top right, company and project at the bottom left, the bottom line
// at the bottom right.
chart::PageTexts pageTexts(const std::string& ProjectData, const std::string& TitelUe1,
                           const std::string& TitelUe2, const std::string& TitelU2, const std::string& Firma1,
                           const std::string& Firma2)
{
    chart::PageTexts page;
    // "&R" places the header on the right; the codes' own characters come off the limit before the
    // texts are fitted.
    const std::string headerCodes = "&R" + fontCode(12);
    std::vector<std::string> header = fitTexts({TitelUe1 + "\n" + TitelUe2},
                                               PageTextLimit - characters(headerCodes).size());
    page.header = headerCodes + header[0];

    const std::string leftCodes = "&L" + fontCode(10);
    const std::string rightCodes = "&R" + fontCode(12);
    std::vector<std::string> footer =
        fitTexts({Firma1 + "\n" + Firma2 + "\n" + ProjectData, TitelU2},
                 PageTextLimit - characters(leftCodes).size() - characters(rightCodes).size());
    // Left section: the two company lines and the project; right section: the bottom line.
    page.footer = leftCodes + footer[0] + rightCodes + footer[1];
    return page;
}

// ---- the chart ----

chart::Font chartFont(double size)
{
    return chart::Font{ChartFontName, size, false};
}

chart::Axis valueAxis(const std::string& title, double minimum, std::optional<double> maximum)
{
    chart::Axis axis;
    axis.title = title;
    axis.titleFont = chartFont(10);
    axis.labelFont = chartFont(10);
    axis.minimum = minimum;
    axis.maximum = maximum;
    axis.majorGridlines = true;
    axis.minorGridlines = false;
    axis.line = chart::Line{ChartLineColour, 1.5};
    return axis;
}

chart::SeriesLook lookOf(const std::string& lineType)
{
    // Any other line type, an empty one included, draws lines with markers.
    if (lineType == "Points") return chart::SeriesLook::MarkersOnly;
    if (lineType == "LinesNoMarkers") return chart::SeriesLook::LinesOnly;
    return chart::SeriesLook::LinesAndMarkers;
}

}  // namespace

ChartBackendFactory setChartBackendFactory(ChartBackendFactory factory)
{
    // Returns the factory in force, so a caller can put it back; an empty factory brings back the
    // xlsx default.
    ChartBackendFactory previous = std::move(backendFactory());
    backendFactory() = std::move(factory);
    return previous;
}

void ClsDrawChart::DrawChart(std::int16_t NSeries, std::int16_t NoCol, const std::int16_t& NoRow,
                             std::int16_t Ncons, const std::string& X_Title, const std::string& Y_Title,
                             const rt::VArray& LegendTite, const std::string& StrTableTitle,
                             const rt::VArray& CellTxt, const rt::VArray& ColTitle, bool Y_AxesDownwardFlag,
                             const rt::VArray& LineType, float MinX, float MaxX, float MinY,
                             const std::string& ProjectData, const std::string& TitelUe1,
                             const std::string& TitelUe2, const std::string& TitelU1,
                             const std::string& TitelU2, const std::string& Firma1, const std::string& Firma2,
                             bool FailureControl, bool JumpHEqualZero)
{
    // Every error passes to the caller with the member's name in front.
    AsMember(kMember, [&] {
        // Empty title texts become the marker before they reach the chart, header, footer and
        // properties.
        const std::string project = orMarker(ProjectData);
        const std::string headingTop = orMarker(TitelUe1);
        const std::string headingSecond = orMarker(TitelUe2);
        const std::string chartTitle = orMarker(TitelU1);
        const std::string bottomLine = orMarker(TitelU2);
        const std::string company1 = orMarker(Firma1);
        const std::string company2 = orMarker(Firma2);

        const std::string sheetName = sheetNameOf(StrTableTitle);
        checkSheetName(sheetName);

        // Everything is checked before anything is written.
        const std::pair<const char*, int> counts[] = {
            {"NSeries", NSeries}, {"NoCol", NoCol}, {"NoRow", NoRow}, {"Ncons", Ncons}};
        for (const auto& [argument, count] : counts) {
            // A negative count is refused with error 5 naming it.
            if (count < 0) RaiseArgumentError(5, kMember, argument);
        }
        const int noRow = NoRow;  // read once: the caller's variable is not ours
        checkCovers2D(ColTitle, "ColTitle", noRow, NoCol);
        checkCovers2D(CellTxt, "CellTxt", Ncons, NoCol);
        checkCovers1D(LegendTite, "LegendTite", NSeries);
        checkCovers1D(LineType, "LineType", NSeries);
        // Without series or data rows only the table is written, and the axis limits are not
        // checked.
        const bool hasChart = NSeries > 0 && Ncons > 0;
        // The chart reads columns 1..NSeries + 1 (x, then one column per series), so the sheet
        // must be that wide even when NoCol is smaller. Example: NoCol 3 and NSeries 4 need 5
        // columns.
        const int columns = std::max<int>(NoCol, hasChart ? NSeries + 1 : 0);
        // Names the row count when rows overflow, else NoCol when it alone is too wide, else
        // NSeries.
        const char* tooLarge = noRow + Ncons > MaxRows ? "Ncons" : NoCol > MaxColumns ? "NoCol" : "NSeries";
        if (noRow + Ncons > MaxRows || columns > MaxColumns) {
            RaiseArgumentError(6, kMember, tooLarge,
                               chartText(quillon::TextNo(190466), {noRow + Ncons, columns, MaxRows, MaxColumns}));
        }
        const std::pair<const char*, float> limits[] = {{"MinX", MinX}, {"MaxX", MaxX}, {"MinY", MinY}};
        for (const auto& [argument, limit] : limits) {
            if (hasChart && !std::isfinite(limit)) RaiseArgumentError(5, kMember, argument);
        }
        // Reversed x limits are refused naming MinX only.
        if (hasChart && MinX > MaxX) RaiseArgumentError(5, kMember, "MinX");
        const std::vector<CellWrite> cells =
            planTable(NoCol, noRow, Ncons, CellTxt, ColTitle, FailureControl, JumpHEqualZero);

        chart::ScatterChart chartSpec;
        if (hasChart) {
            chartSpec.title = chartTitle;
            chartSpec.titleFont = chartFont(12);
            for (int s = 1; s <= NSeries; ++s) {
                chart::Series series;
                // x from column 1 and y from column s + 1, over rows noRow + 1 to noRow + Ncons of
                // the data sheet.
                series.xValues = chart::CellRange{sheetName, noRow + 1, 1, noRow + Ncons, 1};
                series.yValues = chart::CellRange{sheetName, noRow + 1, s + 1, noRow + Ncons, s + 1};
                series.name = LegendTite.at(s).toString();
                series.look = lookOf(LineType.at(s).toString());
                chartSpec.series.push_back(std::move(series));
            }
            chartSpec.x = valueAxis(X_Title, MinX, MaxX);
            chartSpec.y = valueAxis(Y_Title, MinY, std::nullopt);
            chartSpec.y.reversed = Y_AxesDownwardFlag;
            chartSpec.legendPosition =
                textLib().IsRightToLeft() ? chart::LegendPosition::Left : chart::LegendPosition::Right;
            chartSpec.legendFont = chartFont(10);
            chartSpec.border = chart::Line{ChartLineColour, 0.75};
        }

        // The file name is chosen only after every check has passed.
        const std::string path = chartFilePath(sheetName);
        try {
            const std::shared_ptr<chart::ChartBackend> writer = makeBackend();
            writer->createWorkbook(path);
            writer->addWorksheet(sheetName);
            for (const CellWrite& cell : cells) {
                if (cell.number) {
                    writer->writeNumber(cell.row, cell.column, *cell.number);
                } else {
                    writer->writeText(cell.row, cell.column, cell.text);
                }
            }
            // Lets the interface handle pending events between writing the cells and the chart.
            forms::doEvents();
            if (hasChart) {
                // Named after the data sheet plus "(1)", which the 28-character sheet-name limit
                // leaves room for.
                writer->addChartSheet(sheetName + "(1)", chartSpec,
                                      pageTexts(project, headingTop, headingSecond, bottomLine, company1, company2));
            }
            writer->setProperties(chart::DocumentProperties{chartTitle, company1, project});
            writer->save();
        } catch (const chart::WriterError& e) {
            // The system's reason in the interface language; a fault of the
            // writer itself in its own words.
            rt::raise(75, FileNotWrittenText(path, rt::RuntimeError(75, e.what(), e.errnoValue())));
        }

        // The workbook is written: without a program to open it (a server, a
        // desktop without a spreadsheet program, told at once or by the
        // opener's late verdict) that is still a success, and the user is
        // told where the file is.
        auto notOpened = [path] {
            // Without message texts nothing is shown.
            quillon::ClsLanguageText* found = TextsForMessage();
            if (found == nullptr) return;
            quillon::ClsLanguageText& texts = *found;
            ShowLibraryMessage(texts.GetText(rt::Variant(quillon::TextNo(140322)), {rt::Variant("|1"), rt::Variant(path)}),
                          texts.MessageBoxFlags() | forms::vbInformation, MessageTitle(texts));
        };
        // openUrl is given notOpened for a late failure; a false return calls it at once.
        if (!forms::desktop().openUrl(path, notOpened)) notOpened();
    });
}

}  // namespace halvex
