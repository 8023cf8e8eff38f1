// Printing through the dialog layer and the facade, the metafile copy and
// the order-header dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "halvex/dialogs/c_common_dialog.h"
#include "halvex/dialogs/cls_show_dialog.h"
#include "halvex/dialogs/frm_auftrag.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/dialogs/instan_graphic.h"
#include "halvex/dialogs/std_font.h"
#include "halvex/services/library_state.h"
#include "platform/forms/control.h"
#include "platform/forms/desktop.h"
#include "platform/forms/display.h"
#include "platform/forms/gdi.h"
#include "platform/forms/input.h"
#include "platform/forms/locale.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printing.h"
#include "platform/forms/screen.h"
#include "platform/forms/settings.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/write_faults.h"

using namespace halvex;
using forms::DialogSession;
using forms::ScopedCommonDialogDriver;
namespace g = forms::gdi;

namespace {

const std::string kApp = "Probe App";

// Builds a four-element array in the order left, right, top, bottom; the loop fills indices 1 to
// 4, so at(1) is left, at(2) right, at(3) top and at(4) bottom.
rt::VArray margins(float left = 0, float right = 0, float top = 0, float bottom = 0)
{
    rt::VArray a;
    a.redim(1, 4);
    std::int32_t i = 1;
    for (float m : {left, right, top, bottom}) a.at(i++) = rt::Variant(m);
    return a;
}

// Each test gets its own scripted printer system, recording settings store and memory clipboard,
// and TearDown puts the previous ones back in reverse order. The GDI live counts are taken after
// all three are installed, so liveDCs counts only the printer contexts a test itself leaves open.
class PrintingTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A fresh printer system per test, so printers added by one test never appear in the next.
        printers_ = std::make_shared<forms::ScriptedPrinterSystem>();
        previousPrinters_ = forms::setPrinterSystem(printers_);
        previousStore_ = forms::setSettingsStore(store_);
        previousClipboard_ = forms::setClipboard(clipboard_);
        // Taken last in SetUp, so the helpers installed above are not counted.
        before_ = g::liveCounts();
    }
    void TearDown() override
    {
        // Restored in the reverse order of SetUp, before the base fixture tears down.
        forms::setClipboard(previousClipboard_);
        forms::setSettingsStore(previousStore_);
        forms::setPrinterSystem(previousPrinters_);
        DialogTest::TearDown();
    }
    // Every printer has two default copies, so a copies value of 2 in a device mode shows that the
    // printer's own defaults were used. With opens false, no device context can be made for the
    // printer.
    void addPrinter(const std::string& name, bool asDefault = false, bool opens = true)
    {
        forms::ScriptedPrinterSystem::Printer p;
        p.info.deviceName = name;
        p.info.driverName = "drv-" + name;
        p.info.defaults.dmCopies = 2;
        p.opens = opens;
        printers_->addPrinter(p, asDefault);
    }
    // Zero means every printer context made since SetUp has been deleted again.
    std::int32_t liveDCs() const { return g::liveCounts().printerDCs - before_.printerDCs; }
    std::string stored(const std::string& section, const std::string& key) const
    {
        return forms::settings().get(kApp, section, key, "<none>");
    }

    // The cap of 27 is the length of the list checked in the device-mode test, so later saves of
    // the same keys do not add to what is recorded.
    struct RecordingStore : forms::MemorySettingsStore {  // records the order of the "Device Mode" keys
        void save(std::string_view app, std::string_view section, std::string_view key,
                  std::string_view value) override
        {
            if (section == "Device Mode" && saved.size() < 27) saved.emplace_back(key);
            // Still forwarded, so stored() reads back what was saved.
            MemorySettingsStore::save(app, section, key, value);
        }
        std::vector<std::string> saved;
    };
    std::shared_ptr<forms::ScriptedPrinterSystem> printers_;
    std::shared_ptr<RecordingStore> store_ = std::make_shared<RecordingStore>();
    std::shared_ptr<forms::MemoryClipboard> clipboard_ = std::make_shared<forms::MemoryClipboard>();
    g::LiveCounts before_;

private:
    std::shared_ptr<forms::PrinterSystem> previousPrinters_;
    std::shared_ptr<forms::SettingsStore> previousStore_;
    std::shared_ptr<forms::Clipboard> previousClipboard_;
};

// Without printers, each member must return true, leave the caller's context at 0, create no
// printer context and show no message. Only the font dialog may open.
TEST_F(PrintingTest, WithoutAnyPrinterEveryMemberFailsQuietly)
{
    forms::ScopedMsgBox box;  // any box would throw: none may be shown
    ScopedCommonDialogDriver driver([](DialogSession& s) {
        if (s.kind() != DialogSession::Kind::Font) ADD_FAILURE() << "no printer dialog opens without a printer";
        // Every dialog that opens is cancelled, so no member gets a choice to act on.
        s.pressCancel();
    });
    ClsShowDialog f;
    using Call = std::function<bool(std::int32_t&, rt::VArray&, rt::VArray&)>;
    // Each lambda fits a member to one signature. CreatePrinterDevice returns nothing, so its
    // entry always reports true, and the font dialog ignores the arrays.
    const std::vector<std::pair<const char*, Call>> cases = {
        {"PrinterDialog", [&](auto& dc, auto& mn, auto& m) { return f.ShowPrinterDialog(0, dc, kApp, mn, m); }},
        {"PrinterSetup", [&](auto& dc, auto& mn, auto& m) { return f.ShowPrinterSetup(0, dc, kApp, mn, m); }},
        {"PageSetup", [&](auto& dc, auto& mn, auto& m) { return f.ShowPageSetupDialog(0, dc, kApp, mn, m); }},
        {"PrinterDevice", [&](auto& dc, auto& mn, auto& m) { f.CreatePrinterDevice(dc, kApp, mn, m); return true; }},
        {"FontDialog", [&](auto&, auto&, auto&) { return f.ShowFontDialog(0, true); }},
    };
    for (const auto& [name, call] : cases) {
        std::int32_t dc = 0;
        // Left is -1, below the minimum of 0, and the bottom of 30 cm alone exceeds the page, so
        // only CreatePrinterDevice's clamping has anything to correct.
        rt::VArray minimum = margins(), margin = margins(-1, 0, 2, 30);
        EXPECT_TRUE(call(dc, minimum, margin)) << name;
        EXPECT_TRUE(dc == 0 && liveDCs() == 0) << name;
        // No member may hand back a negative minimum, even when it had no printer to read one
        // from.
        for (std::int32_t i = 1; i <= 4; ++i) EXPECT_GE(minimum.at(i).toSingle(), 0.0f) << name << " " << i;
        if (std::string(name) == "PrinterDevice") {  // 210 x 290 mm less 1 cm
            EXPECT_FLOAT_EQ(margin.at(1).toSingle(), 0.0f) << "raised to the minimum";
            EXPECT_FLOAT_EQ(margin.at(3).toSingle(), 2.0f) << "the top that fits stays";
            EXPECT_FLOAT_EQ(margin.at(4).toSingle(), 26.0f) << "the bottom gets what the top leaves of 28 cm";
        }
    }
    // With no printer, the paper is 290 x 210 mm and the centimetre margins are subtracted:
    // vertical 290 - (2.5 + 1.5) x 10 = 250, horizontal 210 - (2 + 1) x 10 = 180.
    float vertical = 0, horizontal = 0;
    rt::VArray none = margins(), some = margins(2, 1, 2.5f, 1.5f);
    f.GetPaperSize(0, none, vertical, horizontal);
    EXPECT_TRUE(vertical == 290.0f && horizontal == 210.0f);
    f.GetPaperSize(0, some, vertical, horizontal);
    EXPECT_TRUE(vertical == 250.0f && horizontal == 180.0f);
}

// The first dialog for a new title opens on the default printer with its defaults. The user's
// choice is saved as "Device Mode" keys in a fixed order, and the next dialog starts from that
// choice.
TEST_F(PrintingTest, TheSettingsAreStoredInOrderAndRestoredForTheNextDialog)
{
    addPrinter("Office", true);
    addPrinter("Plotter");
    GCommonDialog layer;
    PrintDlgArgs a;
    a.AppTitle = kApp;
    forms::DEVMODE seen;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        // The device mode is copied when the dialog opens, so seen holds what the dialog was
        // started with, not what the user changed.
        seen = *s.print().devMode;
        // Only the first session switches to the plotter in landscape; the second only confirms.
        if (forms::fieldText(seen.dmDeviceName) == "Office") {
            s.choosePrinter("Plotter");
            s.setOrientation(forms::dm::DMORIENT_LANDSCAPE);
        }
        s.pressOk();
    });
    ASSERT_TRUE(layer.VBPrintDlg(a));
    EXPECT_EQ(forms::fieldText(seen.dmDeviceName), "Office") << "a new title starts on the default printer";
    EXPECT_EQ(seen.dmCopies, 2);
    // The context returned in the arguments belongs to the caller, so the test deletes it.
    g::DeleteDC(a.hdc);
    // The exact order of all 27 saved keys, as recorded by RecordingStore on the first dialog.
    EXPECT_EQ(store_->saved, (std::vector<std::string>{
        "dmBitsPerPel", "dmDeviceName", "dmOrientation", "dmPaperSize", "dmDisplayFlags", "dmDefaultSource",
        "dmDriverVersion", "dmDuplex", "dmFields", "dmPaperLength", "dmPaperWidth", "dmPrintQuality", "dmSize",
        "dmCollate", "dmColor", "dmCopies", "dmDisplayFrequency", "dmDriverExtra", "dmFormName", "dmPelsWidth",
        "dmPelsHeight", "dmScale", "dmSpecVersion", "dmUnusedPadding", "dmYResolution", "dmTTOption",
        "dmDeviceNameFull"}));
    EXPECT_EQ(stored("Device Mode", "dmDeviceName"), "Plotter" + std::string(25, '\0')) << "NUL-padded to 32";
    EXPECT_EQ(stored("Device Mode", "dmDeviceNameFull"), "Plotter");
    EXPECT_EQ(stored("Device Name", "extra").size(), 100u);

    // Cleared so the second call cannot be handed the context already deleted above.
    a.hdc = 0;
    ASSERT_TRUE(layer.VBPrintDlg(a));
    EXPECT_EQ(forms::fieldText(seen.dmDeviceName), "Plotter");
    EXPECT_EQ(seen.dmOrientation, forms::dm::DMORIENT_LANDSCAPE);
    g::DeleteDC(a.hdc);
    EXPECT_EQ(liveDCs(), 0);
}

// Two printers share the first 32 bytes of the name, so only the full stored name, given in upper
// case, can pick the right one. The selection must ignore case and print under the printer's own
// spelling.
TEST_F(PrintingTest, ALongStoredNameInOtherCaseSelectsItsPrinter)
{
    const std::string longName = "Ground_Floor_Colour_Laser_Printer_West_Wing";  // over 32 bytes
    addPrinter("Office", true);
    addPrinter(longName);
    addPrinter(longName.substr(0, 32) + "_2");  // the same first 32 bytes
    const std::string upper = "GROUND_FLOOR_COLOUR_LASER_PRINTER_WEST_WING";
    for (auto [key, value] : {std::pair<std::string, std::string>{"dmDeviceName", upper.substr(0, 32)},
                              {"dmDeviceNameFull", upper}, {"dmOrientation", "2"},
                              {"dmCopies", "99999"} /* too wide: the default's stays */, {"dmFields", "4099"}})
        forms::settings().save(kApp, "Device Mode", key, value);

    // The context is built from the device mode stored under the title, with no dialog.
    const std::int32_t dc = GCommonDialog().CreatePrinterHDc(kApp);
    EXPECT_EQ(g::GetDeviceCaps(dc, g::HORZSIZE), 287) << "the stored orientation applies";
    // A document is started and ended so that the scripted printer system records which printer
    // and device mode were actually used.
    ASSERT_EQ(g::StartDocA(dc, g::DOCINFO{"probe", ""}), 1);
    g::EndDoc(dc);
    g::DeleteDC(dc);
    const auto& doc = *printers_->documents().back();
    EXPECT_EQ(doc.printer, longName) << "the printer's own spelling, the full name";
    EXPECT_EQ(doc.mode.dmCopies, 2);
}

TEST_F(PrintingTest, PageSetUpUnitsRoundHalfEvenAndMarginsAreStoredWithAPoint)
{
    addPrinter("Office", true);
    GCommonDialog layer;
    std::vector<forms::win::RECT> shown;
    // Left 2500 and top 1000 come back as 2.5 and 1.0, and right 985 as 0.985.
    forms::win::RECT answer{2500, 1000, 985, 0};
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        shown.push_back(s.pageSetup().rtMargin);
        s.setMargins(answer);
        s.pressOk();
    });
    PageSetupDlgArgs mm;
    mm.AppTitle = kApp;
    mm.LeftMargin = 2.5f;
    ASSERT_TRUE(layer.VBPageSetupDlg(mm));
    EXPECT_EQ(shown[0].Left, 2500);
    EXPECT_TRUE(mm.LeftMargin == 2.5f && mm.TopMargin == 1.0f);
    EXPECT_EQ(stored("Page Margine", "Right"), "0.985");

    // Starts from the centimetre results of the first dialog, so left is still 2.5.
    PageSetupDlgArgs inches = mm;
    inches.Units = epsuInches;
    inches.RightMargin = 1.25f;
    // 985 / 394 gives the left margin of 2.5 again, so the round trip through inch units keeps it.
    answer = forms::win::RECT{985, 0, 492, 0};
    ASSERT_TRUE(layer.VBPageSetupDlg(inches));
    EXPECT_TRUE(shown[1].Left == 985 && inches.LeftMargin == 2.5f);
    EXPECT_EQ(shown[1].Right, 492) << "1.25 x 394 = 492.5 goes to the even 492";

    // Stored with a comma, as another locale might write it; it must still read as 1.5.
    forms::settings().save(kApp, "Page Margine", "Top", "1,5");  // a comma reads back too
    std::int32_t dc = layer.CreatePrinterHDc(kApp);
    rt::VArray minimum = margins(), margin = margins();
    // Minima come from the printer's context and the margins from the store.
    layer.GetPageMargine(dc, kApp, minimum, margin);
    EXPECT_FLOAT_EQ(margin.at(3).toSingle(), 1.5f);
    EXPECT_NEAR(minimum.at(1).toSingle(), 0.5f, 0.01f) << "the printer's 5 mm border";
    g::DeleteDC(dc);
}

// Eight different margins: a pair swapped or a minimum lost on the way
// shows in the store and in what the component hands back.
TEST_F(PrintingTest, SavePageMargineAndShowPageSetupKeepEachMarginInItsPlace)
{
    // The arguments alternate between a margin and its minimum, side by side: left, right, top,
    // bottom, as the stored keys show. All eight values differ.
    addPrinter("Office", true);
    GCommonDialog().SavePageMargine(kApp, 2.5f, 0.25f, 1.75f, 0.5f, 3.5f, 0.75f, 1.25f, 1.5f);
    for (const auto& [key, value] : {std::pair{"Left", "2.5"}, {"MinLeft", "0.25"}, {"Right", "1.75"}, {"MinRight", "0.5"},
                                     {"Top", "3.5"}, {"MinTop", "0.75"}, {"Bottom", "1.25"}, {"MinBottom", "1.5"}})
        EXPECT_EQ(stored("Page Margine", key), value) << key;
    cCommonDialog dialog;
    dialog.AppTitle(kApp);
    // Margins are set in centimetres and must reach the dialog as thousandths of them on the
    // matching sides.
    dialog.LeftMargin(2.5f), dialog.RightMargin(1.75f), dialog.TopMargin(3.5f), dialog.BottomMargin(1.25f);
    forms::win::RECT shown{};
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        shown = s.pageSetup().rtMargin;
        // Each side gets a different value, so a swapped pair in the conversion back would show.
        s.setMargins(forms::win::RECT{1100, 2200, 3300, 4400});
        s.pressOk();
    });
    dialog.ShowPageSetup();
    EXPECT_TRUE(shown.Left == 2500 && shown.Top == 3500 && shown.Right == 1750 && shown.Bottom == 1250);
    for (auto [got, want] : {std::pair{dialog.LeftMargin(), 1.1f}, {dialog.TopMargin(), 2.2f}, {dialog.RightMargin(), 3.3f},
                             {dialog.BottomMargin(), 4.4f}})
        EXPECT_FLOAT_EQ(got, want);
}

// Page numbers and copies pass through 16-bit fields. Out-of-range values raise before any dialog
// opens, and -1 goes through as its 16-bit pattern and comes back unchanged.
TEST_F(PrintingTest, PagesAndCopiesTravelAsSixteenBitValues)
{
    addPrinter("Office", true);
    GCommonDialog layer;
    cCommonDialog sink;
    PrintDlgArgs a;
    a.AppTitle = kApp;
    // With a hook and an event sink, the layer registers an active dialog, which must be gone
    // again after the error.
    a.Hook = true;
    a.EventSink = &sink;
    a.ToPage = 70000;
    EXPECT_THROW(layer.VBPrintDlg(a), rt::RuntimeError) << "error 6 before the dialog";
    EXPECT_EQ(GetActiveDialog(), nullptr) << "no hook left behind";

    std::uint16_t toPage = 0;
    // -1 is sent as 65535 and must come back as -1.
    a.ToPage = -1;
    for (bool inMode : {true, false}) {  // copies kept in the device mode, then handed back in the record
        ScopedCommonDialogDriver driver([&](DialogSession& s) {
            toPage = s.print().nToPage;
            // Four copies with collation on. inMode decides whether the dialog keeps them in the
            // device mode or in the print record, and both paths must report them back.
            s.setCopies(4, true, inMode);
            s.pressOk();
        });
        // Reset each round, so a true result can only come from the dialog.
        a.Collate = false;
        ASSERT_TRUE(layer.VBPrintDlg(a));
        EXPECT_TRUE(toPage == 65535 && a.ToPage == -1);
        EXPECT_TRUE(a.Copies == 4 && a.Collate) << inMode;
        g::DeleteDC(a.hdc);
    }
    cCommonDialog dialog;
    // 40000 fits in 16 unsigned bits but must still raise when the dialog is shown.
    dialog.Copies(40000);
    EXPECT_THROW(dialog.ShowPrinter(), rt::RuntimeError);
}

// The printer members replace the caller's context only when a new one could be made. Then the old
// one is deleted, and a false return reports that a printer was chosen.
TEST_F(PrintingTest, ThePrinterMembersReplaceTheCallersContextOnlyByANewOne)
{
    addPrinter("Office", true);
    addPrinter("Broken", false, false);  // its device context cannot be made
    ClsShowDialog facade;
    rt::VArray minimum = margins(), margin = margins();
    std::string printer;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        // The printer is captured by reference, and show sets it before each dialog.
        s.choosePrinter(printer);
        s.pressOk();
    });
    for (bool setup : {false, true}) {
        // Each round starts from a new default-printer context that the caller owns until it is
        // replaced.
        std::int32_t dc = DefaultPrinterHDc();
        const std::int32_t old = dc;
        auto show = [&](const std::string& name) {
            printer = name;
            return setup ? facade.ShowPrinterSetup(0, dc, kApp, minimum, margin)
                         : facade.ShowPrinterDialog(0, dc, kApp, minimum, margin);
        };
        EXPECT_TRUE(show("Broken"));
        EXPECT_TRUE(dc == old && g::isLiveObject(old)) << "no context: the caller's stays";
        EXPECT_FALSE(show("Office"));
        EXPECT_TRUE(dc != old && !g::isLiveObject(old)) << "the old one is deleted";
        // Exactly the new context remains; the replaced one has been deleted.
        EXPECT_EQ(liveDCs(), 1);
        g::DeleteDC(dc);
    }
    ScopedCommonDialogDriver font([](DialogSession& s) { s.pressOk(); });
    EXPECT_FALSE(facade.ShowFontDialog(0, false));
    EXPECT_EQ(liveDCs(), 0) << "the font dialog's default-printer context goes again";
}

// The font dialog receives the height rounded half to even in tenths of a point: 10.5 becomes 100
// and 11.5 becomes 120. A weight of 600 survives unless the user turns bold on, which gives 700.
TEST_F(PrintingTest, TheFontDialogRoundsTheHeightAndKeepsAWeightItCannotShow)
{
    ClsShowDialog facade;
    CurrentFontRecord& font = libraryState().CurrentFont;
    std::vector<std::int32_t> sizes;
    bool bold = false;
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        sizes.push_back(s.font().iPointSize);
        // The user's choice starts from the dialog's own initial values, so only bold changes.
        forms::FontChoice choice = forms::initialFontChoice(s.font());
        choice.bold = bold;
        s.pickFont(choice);
        s.pressOk();
    });
    facade.SetFontData("Serif", 900, 600, true, false, false, 0x123456);
    for (auto [height, pickBold, weight] : {std::tuple{10.5f, false, 600}, {11.5f, false, 600}, {11.5f, true, 700}}) {
        font.FontHeight = height;
        bold = pickBold;
        EXPECT_FALSE(facade.ShowFontDialog(0, true));
        EXPECT_EQ(font.FontWeight, weight) << "bold unchanged: the weight stays";
    }
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{100, 120, 120}));

    // A failed font dialog left its extended error; the colour dialog starts clean.
    GCommonDialog layer;
    // A minimum size above the maximum makes the font dialog fail with an extended error.
    ChooseFontArgs bad;
    bad.MinSize = 20;
    bad.MaxSize = 10;
    StdFont any;
    EXPECT_FALSE(layer.VBChooseFont(any, bad));
    EXPECT_NE(layer.ExtendedError(), 0);
    ScopedCommonDialogDriver cancel([](DialogSession& s) { s.pressCancel(); });
    ChooseColorArgs colour;
    EXPECT_FALSE(layer.VBChooseColor(colour));
    // The cancelled colour dialog must report zero for both values, so the font dialog's error
    // does not carry over to the next call on the same layer.
    EXPECT_TRUE(layer.APIReturn() == 0 && layer.ExtendedError() == 0);
}

// ---- the metafile copy ----

class Graphic : public GraphicObject {
public:
    // The returned value must arrive as the owner of the file dialog. With failing set, it raises
    // before anything is copied.
    std::int32_t hwnd() const override
    {
        if (failing) rt::raise(91, "Object variable not set");
        return 0x10077;
    }
    std::string Caption() const override { return "Plan"; }
    bool failing = false;
};

// SetUp records a small metafile to copy, and TearDown deletes it and checks that every GDI count
// matches the snapshot, so each object the copy makes must be released. copy passes width 8000, x
// 100, the given height and y, and returns the target name as CopyWMFile leaves it.
class MetafileCopyTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // An empty name records to memory, not to a file.
        const std::int32_t dc = g::CreateMetaFileA("");  // a rectangle and a text, to be copied
        g::Rectangle(dc, 0, 0, 400, 300);
        g::TextOutA(dc, 10, 10, "Probe");
        source_ = g::CloseMetaFile(dc);
    }
    void TearDown() override
    {
        g::DeleteMetaFile(source_);
        EXPECT_EQ(g::liveCounts(), before_);
        PrintingTest::TearDown();
    }
    std::string copy(std::string target, std::int32_t height = 6000, std::int32_t y = 0)
    {
        std::int32_t recording = 0;
        // The recording handle is filled by the call and must already be deleted when it returns.
        facade_.CopyWMFile(target, recording, 8000, height, 100, y, source_, graphic_);
        EXPECT_FALSE(g::isLiveObject(recording));
        return target;
    }
    std::int32_t source_ = 0;
    ClsShowDialog facade_;
    Graphic graphic_;
};

// Lists temporary-folder entries named "MRV" plus four characters and ".TMP", with 11 characters
// in all, so a clipboard copy can be checked for leftover temporary files.
std::vector<std::string> mrvFiles()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MRV", 0) == 0 && name.size() == 11 && name.substr(7) == ".TMP") found.push_back(name);
    }
    return found;
}

// A copy to a file opens the save dialog owned by the graphic's window and writes a metafile whose
// header counts the file's length in 16-bit words.
TEST_F(MetafileCopyTest, ToAFileWritesAStandardMetafileFile)
{
    ScopedCommonDialogDriver driver([&](DialogSession& s) {
        EXPECT_EQ(s.file().hwndOwner, 0x10077);
        s.pressOk();
    });
    EXPECT_EQ(copy(folder() + "/plan.wmf"), folder() + "/plan.wmf") << "the name keeps its case";
    const std::string target = copy(folder() + "/Plan.WMF", 6000, 50);
    EXPECT_EQ(target, folder() + "/Plan.WMF");
    std::ifstream in(target, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(b.size(), 36u);
    // Reads a little-endian signed 16-bit value at a byte offset.
    auto word = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); };
    EXPECT_TRUE(word(0) == 2 && word(2) == 9) << "a metafile on disk";
    // The header's size field counts words, so twice its value must equal the file length in
    // bytes.
    EXPECT_EQ(2 * std::size_t(b[6] | (b[7] << 8) | (b[8] << 16)), b.size());
    // Window extent (8000, -6000) and origin (100, 50 + 6000) first.
    EXPECT_TRUE(word(22) == g::META_SETWINDOWEXT && word(24) == -6000);
    // After the 18-byte header, each record starts with a 4-byte size, so the first record's
    // function is at 22 and its first parameter at 24. A 10-byte extent record moves the next pair
    // to 32 and 34. Here origin y is 50 + 6000 = 6050.
    EXPECT_TRUE(word(32) == g::META_SETWINDOWORG && word(34) == 6050);
    // Runs only when the converter is installed; the SVG must then contain the text recorded in
    // SetUp.
    if (std::system("command -v wmf2svg > /dev/null 2>&1") == 0) {
        const std::string svg = folder() + "/Plan.svg";
        EXPECT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + target + "' > /dev/null 2>&1").c_str()), 0);
        std::ifstream svgIn(svg);
        const std::string text((std::istreambuf_iterator<char>(svgIn)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("Probe"), std::string::npos);
    }
}

// A copy to the clipboard reports success once, and a height of 0 is reported instead. When the
// clipboard refuses the picture no message appears, and no temporary file is left in any case.
TEST_F(MetafileCopyTest, ToTheClipboardLeavesNoTemporaryFile)
{
    const std::vector<std::string> before = mrvFiles();
    {
        forms::ScopedMsgBox box;
        box->answer(forms::vbOK);
        EXPECT_EQ(copy(""), "") << "the temporary name stays inside";
        ASSERT_TRUE(clipboard_->metafilePicture());
        const auto& picture = *clipboard_->metafilePicture();
        // The picture's extents are the negated width and height passed by copy.
        EXPECT_TRUE(picture.mappingMode == 7 && picture.xExt == -8000 && picture.yExt == -6000);
        EXPECT_EQ(picture.bytes.substr(0, 4), std::string("\x01\x00\x09\x00", 4));
        ASSERT_EQ(box->boxes().size(), 1u);
        EXPECT_EQ(box->boxes()[0].prompt, textLib().GetText(rt::Variant(quillon::TextNo(140155))));
        EXPECT_EQ(forms::iconOf(box->boxes()[0].style), forms::vbInformation);
        box->answer(forms::vbOK);
        EXPECT_FALSE(std::filesystem::exists(copy("", 0)));
        EXPECT_EQ(box->boxes().size(), 2u) << "a height of 0 is reported";
    }
    // A fresh recorder with no answer queued, checked below to stay empty.
    forms::ScopedMsgBox box;
    clipboard_->clear();
    clipboard_->refuseMetafiles = true;
    copy("");
    EXPECT_FALSE(clipboard_->metafilePicture());
    EXPECT_TRUE(box->boxes().empty()) << "no message when the clipboard refused";
    EXPECT_EQ(mrvFiles(), before);
}

// A handle that is no metafile and a height beyond 16 bits fail alike, to a file and to the
// clipboard. Each attempt shows one message, prefixed with the member name, and resets the mouse
// pointer. Then 500 damaged metafiles may be copied or reported but never throw.
TEST_F(MetafileCopyTest, WhatCannotBeCopiedIsReportedAndLeavesNoFile)
{
    ScopedCommonDialogDriver driver([](DialogSession& s) { s.pressOk(); });
    forms::ScopedMsgBox box;
    // The real source is kept for the damage loop and for TearDown, which must delete it.
    const std::int32_t good = source_;  // no metafile; an extent beyond 16 bits
    for (auto [source, height, text] : {std::tuple{0x2FFFFFF0, 6000, 140282}, {good, 70000, 140283}}) {
        source_ = source;
        // To a file and to the clipboard: nothing copied, one message.
        for (const std::string& target : {folder() + "/Plan.wmf", std::string()}) {
            clipboard_->clear();
            const std::size_t shown = box->boxes().size();
            box->answer(forms::vbOK);
            EXPECT_FALSE(std::filesystem::exists(copy(target, height)));
            EXPECT_FALSE(clipboard_->metafilePicture()) << text;
            ASSERT_EQ(box->boxes().size(), shown + 1) << text << " " << target;
            // The messages are built with -70000 for the |1 placeholder.
            const std::vector<rt::Variant> value{rt::Variant("|1"), rt::Variant("-70000")};
            EXPECT_TRUE(box->boxes().back().prompt ==
                            "ClsShowDialog.CopyWMFile: " + textLib().GetText(rt::Variant(quillon::TextNo(text)), value) &&
                        forms::screen().MousePointer() == forms::vbDefault) << text;
        }
    }
    // The first call returns the size needed; the second fills the buffer.
    std::vector<char> bytes(g::GetMetaFileBitsEx(good, 0, nullptr));
    g::GetMetaFileBitsEx(good, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    // A fixed seed, so every run damages the same bytes.
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {  // damaged records, the header kept: copied or reported, never thrown
        std::vector<char> bad = bytes;
        // Offsets start at 18, past the header, so only the records are damaged.
        for (int k = 0; k < 3; ++k) bad[18 + random() % (bad.size() - 18)] = static_cast<char>(random());
        source_ = g::SetMetaFileBitsEx(static_cast<std::uint32_t>(bad.size()), bad.data());
        box->answer(forms::vbOK);
        EXPECT_NO_THROW(copy(folder() + "/Plan.wmf"));
        // Each damaged metafile is deleted, so TearDown's counts still balance.
        g::DeleteMetaFile(source_);
    }
    // Restored so TearDown deletes the metafile SetUp made.
    source_ = good;
}

// An error raised while reading the graphic's window, before the dialog, shows one message and
// leaves the existing one-byte file untouched.
TEST_F(MetafileCopyTest, AnEarlyErrorKeepsTheHostsFile)
{
    const std::string hostFile = touch("Host.WMF");
    graphic_.failing = true;
    forms::ScopedMsgBox box;
    box->answer(forms::vbOK);
    copy(hostFile);
    EXPECT_EQ(box->boxes().size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(hostFile), 1u);
}

// A failed copy leaves the earlier file as it was and nothing beside it; a
// copy keeps the file's mode and goes through a link to its target.
TEST_F(MetafileCopyTest, TheChosenFileIsReplacedOnlyByAWholeCopy)
{
    ScopedCommonDialogDriver driver([](DialogSession& s) { s.pressOk(); });
    forms::ScopedMsgBox box;
    const std::string earlier = touch("Plan.wmf"), link = folder() + "/Link.wmf";
    // A non-default mode, to check that the replacement keeps it.
    std::filesystem::permissions(earlier, std::filesystem::perms(0640));
    // A relative link, resolved inside the folder to the earlier file.
    std::filesystem::create_symlink("Plan.wmf", link);
    // Counts the folder's entries, so a temporary file left beside the target would change the
    // count.
    auto names = [&] { return std::distance(std::filesystem::directory_iterator(folder()), {}); };
    const auto before = names();
    const std::int32_t good = source_;
    // Every copy from here fails, both straight to the file and through the link.
    source_ = 0x2FFFFFF0;  // no metafile
    for (const std::string& chosen : {earlier, link}) {
        box->answer(forms::vbOK);
        copy(chosen);
        EXPECT_TRUE(std::filesystem::file_size(earlier) == 1u && names() == before) << chosen;
    }
    source_ = good;
    EXPECT_EQ(copy(link), link);
    // The link stays a link, and its target now holds the whole copy.
    EXPECT_TRUE(std::filesystem::is_symlink(link) && std::filesystem::file_size(earlier) > 36u && names() == before);
    EXPECT_EQ(std::filesystem::status(earlier).permissions(), std::filesystem::perms(0640));
}

// A copy the disk refuses names the file the user chose, never the copy's
// own file beside it, and the system's reason, in the interface language.
TEST_F(MetafileCopyTest, AFailedCopyNamesTheChosenFileAndTheReasonInTheUsersLanguage)
{
    ScopedCommonDialogDriver driver([](DialogSession& s) { s.pressOk(); });
    const std::string chosen = folder() + "/Plan.wmf";
    for (const char* language : {"English", "German", "Arabic"}) {
        // The language is saved, and the library state is reset so the texts are reloaded in it.
        forms::settings().save("valmor", "Interface Language setting", "Language", language);
        resetLibraryState();
        for (const int reason : {ENOSPC, EROFS}) {
            // Only writes to the hidden copy beside the chosen file, named "." + "Plan.wmf." + a
            // suffix, fail, each with the given system error.
            rt::setWriteFaultHook([&](const std::string& path) { return path.find("/.Plan.wmf.") != std::string::npos ? reason : 0; });
            forms::ScopedMsgBox box;
            box->answer(forms::vbOK);
            copy(chosen);
            rt::setWriteFaultHook(nullptr);
            ASSERT_EQ(box->boxes().size(), 1u) << language;
            const std::string prompt = box->boxes()[0].prompt;
            // The message must contain the chosen path and the text for the system's reason.
            const std::string written = textLib().GetText(rt::Variant(quillon::TextNo(140320)), {rt::Variant("|1"), rt::Variant(chosen)});
            const std::string why = textLib().GetText(rt::Variant(quillon::TextNo(reason == ENOSPC ? 140472 : 140474)));
            EXPECT_TRUE(prompt.find(written) != std::string::npos && prompt.find(why) != std::string::npos &&
                        prompt.find(".Plan.wmf.") == std::string::npos) << prompt;
            // The chosen file did not exist before, so after the failure the folder must be empty.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 0) << "no chosen file, nothing beside it";
        }
    }
}

TEST_F(MetafileCopyTest, ATargetThatIsNoRegularFileIsRefusedAndKept)
{
    // A folder and a pipe (with a reader waiting, so that opening it for
    // writing cannot block) of the chosen name.
    const std::string dir = folder() + "/Plan.wmf";
    std::filesystem::create_directory(dir);
    const std::string pipe = folder() + "/Pipe.wmf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Non-blocking, so opening the reader itself does not wait for a writer.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ScopedCommonDialogDriver driver([](DialogSession& s) { s.pressOk(); });
    forms::ScopedMsgBox box;
    for (const std::string& target : {dir, pipe}) {
        box->answer(forms::vbOK);
        copy(target);
        ASSERT_FALSE(box->boxes().empty());
        // The message names the target that was refused.
        EXPECT_NE(box->boxes().back().prompt.find(target), std::string::npos) << box->boxes().back().prompt;
    }
    ::close(reader);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// SetMetaToClp must not place a damaged or truncated metafile on the clipboard, and it must stay
// silent about it.
TEST_F(PrintingTest, SetMetaToClpRefusesWhatIsNoMetafile)
{
    InstanGraphic graphic;
    forms::ScopedMsgBox box;  // no box may be shown
    std::string title;
    auto offer = [&](const std::string& bytes) {
        std::string path = folder() + "/offer.wmf";
        // The temporary stream is closed at the end of the statement, before the file is offered.
        std::ofstream(path, std::ios::binary) << bytes;
        graphic.SetMetaToClp(path, 10, 10, title);
        // The clipboard is new for each test and stays empty while every offer is refused.
        return clipboard_->metafilePicture().has_value();
    };
    const std::string header("\x01\x00\x09\x00\x00\x03\x0C\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00", 18);
    const std::string eof("\x03\x00\x00\x00\x00\x00", 6);
    // Header size 10, type 5, a size past the file's end.
    for (auto [at, value] : {std::pair{2, '\x0A'}, {0, '\x05'}, {6, '\x28'}}) {
        // An 18-byte header followed by one 6-byte record; each case changes a single byte.
        std::string bad = header + eof;
        bad[at] = value;
        EXPECT_FALSE(offer(bad)) << at;
    }
    // A file shorter than the header.
    EXPECT_FALSE(offer(header.substr(0, 12)));
    EXPECT_TRUE(box->boxes().empty());
}

// Saving returns false and replaces the date text with the picked date in the locale's long form;
// the text box first shows the given string even though it is no date. Closing the window cancels,
// returns true and unloads the form.
TEST_F(PrintingTest, TheOrderHeaderDialog)
{
    ClsShowDialog facade;
    std::string order = "A-17", date = "not a date", project = "Raft";
    forms::ScopedModalDriver save([&](forms::Form& form) {
        EXPECT_EQ(form.control("txtDatum").Text(), "not a date");
        forms::pickDate(form.control("DTPicker1"), forms::Date{2026, 3, 14});
        forms::click(form.control("cmdSave"));
    });
    EXPECT_FALSE(facade.ShowAuf(order, date, project));
    EXPECT_EQ(date, forms::locale().longDate(forms::Date{2026, 3, 14}));
    // Enter in the project box moves to Save without saving; the close box then cancels.
    forms::ScopedModalDriver close([&](forms::Form& form) {
        forms::focus(form.control("txtProj"));
        forms::pressKey(form.control("txtProj"), forms::vbKeyReturn);
        // The form is still visible, so Enter has not saved.
        EXPECT_TRUE(form.ActiveControl() == &form.control("cmdSave") && form.Visible());
        forms::closeWindow(form);
    });
    EXPECT_TRUE(facade.ShowAuf(order, date, project));
    EXPECT_FALSE(auftragForm().loaded());
}

}  // namespace
