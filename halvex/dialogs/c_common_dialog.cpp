/*
 * Each show operation copies the matching properties into an argument record, hands it to the
 * dialog layer, which is created on first use, and copies the results back once the modal dialog
 * has closed. While a hooked dialog is open, the layer calls the sink members through EventSink,
 * and they forward to the client's Events handlers. The window helpers ask the running common
 * dialog first and fall back to the window API. The layer's APIReturn and ExtendedError from the
 * last dialog feed FailedWith, afterFailure and RaiseIfDialogFailed.
 */
#include "halvex/dialogs/c_common_dialog.h"

#include <array>
#include <cstring>

#include "halvex/dialogs/c_memory.h"
#include "halvex/dialogs/dialog_run.h"
#include "halvex/dialogs/dialog_text.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/dialogs/global_memory.h"
#include "halvex/dialogs/std_font.h"
#include "halvex/services/library_state.h"
#include "halvex/services/member_name.h"
#include "halvex/services/messages.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/common_dialogs.h"
#include "platform/forms/gdi.h"
#include "platform/forms/screen.h"
#include "platform/forms/win.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/rounding.h"

namespace halvex {

namespace {

bool has(std::int32_t flags, std::int32_t bits)
{
    // Every bit of bits must be set. has(0x3, 0x1) is true, has(0x1, 0x3) is false, and has(x, 0)
    // is always true.
    return (flags & bits) == bits;
}

// Window rectangles and moves for the windows of both kinds: the running
// common dialog's and the forms'.
bool windowRectOf(std::int32_t hWnd, forms::win::RECT& rect)
{
    // Only a window the running common dialog does not know goes to GetWindowRect. The result is
    // false when neither knows it.
    if (forms::commonDialogs().windowRect(hWnd, rect)) return true;
    return forms::win::GetWindowRect(hWnd, rect) != 0;
}

void moveWindowTo(std::int32_t hWnd, std::int32_t x, std::int32_t y)
{
    // Same order as windowRectOf: a window the common dialog does not move falls through to
    // SetWindowPos.
    if (forms::commonDialogs().moveWindow(hWnd, x, y)) return;
    constexpr std::int32_t kMoveOnly = 0x215;  // no size, no z-order, no activation, no owner z-order
    forms::win::SetWindowPos(hWnd, 0, x, y, 0, 0, kMoveOnly);
}

}  // namespace

cCommonDialog::cCommonDialog() = default;

cCommonDialog::~cCommonDialog() = default;

GCommonDialog& cCommonDialog::dialogLayer()
{
    // A single layer serves CustomColor and every show operation, so its APIReturn and
    // ExtendedError always describe the last dialog shown.
    if (!dialogLayer_) dialogLayer_ = std::make_unique<GCommonDialog>();
    return *dialogLayer_;
}

StdFont& cCommonDialog::font()
{
    // Shared, so a client holding the pointer from Font() sees the changes the font dialog makes.
    if (!Font_) Font_ = std::make_shared<StdFont>();
    return *Font_;
}

// ---- sink members ----

void cCommonDialog::WMCommand(std::int32_t& hDlg, std::int32_t& wParam, std::int32_t& lParam)
{
    if (Events.WMCommand) Events.WMCommand(hDlg, wParam, lParam);
}

void cCommonDialog::DialogClose()
{
    if (Events.DialogClose) Events.DialogClose();
}

std::int32_t cCommonDialog::TypeChange(std::int32_t& hDlg)
{
    // Returns 0 whatever the handler does; the same holds for InitDialog, FileChange and
    // FolderChange.
    if (Events.TypeChange) Events.TypeChange(hDlg);
    return 0;
}

std::int32_t cCommonDialog::InitDialog(std::int32_t& hDlg)
{
    if (Events.InitDialog) Events.InitDialog(hDlg);
    return 0;
}

std::int32_t cCommonDialog::FileChange(std::int32_t& hDlg)
{
    if (Events.FileChange) Events.FileChange(hDlg);
    return 0;
}

std::int32_t cCommonDialog::FolderChange(std::int32_t& hDlg)
{
    if (Events.FolderChange) Events.FolderChange(hDlg);
    return 0;
}

bool cCommonDialog::ConfirmOK()
{
    // Starts false, so with no DialogOK handler the choice is confirmed.
    bool bCancel = false;
    if (Events.DialogOK) Events.DialogOK(bCancel);
    return !bCancel;
}

void cCommonDialog::ParseMultiFileName(std::string& sDir, std::vector<std::string>& sFiles, std::int16_t& iFileCount)
{
    const std::string& name = Filename_;
    // A double NUL marks a multiple selection; a single path contains none.
    const std::size_t pair = name.find(std::string(2, '\0'));
    if (pair == std::string::npos) {
        // One name: split at the last separator from the second character
        // on; either separator counts.
        iFileCount = 1;
        // Any earlier contents and count are dropped: index 0 stays empty and index 1 gets the
        // name.
        sFiles.assign(2, std::string());
        std::size_t separator = std::string::npos;
        // Checks name[i-1] down to index 1, so a separator at index 0 is ignored. "C:\d\a.txt"
        // gives sDir "C:\d" and "a.txt"; "/a" gives sDir "" and "/a".
        for (std::size_t i = name.size(); i > 1; --i) {
            if (dialogtext::isPathSeparator(name[i - 1])) {
                separator = i - 1;
                break;
            }
        }
        if (separator != std::string::npos) {
            sDir = name.substr(0, separator);
            sFiles[1] = name.substr(separator + 1);
        } else {
            sDir.clear();
            sFiles[1] = name;
        }
        return;
    }

    std::vector<std::string> parts;
    // Only the text before the double NUL is split, at each single NUL. The last part runs to the
    // end of that text.
    const std::string selection = name.substr(0, pair);
    std::size_t start = 0;
    while (true) {
        const std::size_t nul = selection.find('\0', start);
        parts.push_back(selection.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
        if (nul == std::string::npos) break;
        start = nul + 1;
    }
    auto addFile = [&](const std::string& file) {
        // The count goes through the same 16-bit argument check as Copies in ShowPrinter.
        iFileCount =
            IntegerArgument(static_cast<long long>(iFileCount) + 1, HALVEX_MEMBER(cCommonDialog, ParseMultiFileName),
                            "Filename");
        // Grows sFiles but never shrinks it, so entries past the count that the caller passed in
        // stay.
        if (sFiles.size() < static_cast<std::size_t>(iFileCount) + 1) sFiles.resize(static_cast<std::size_t>(iFileCount) + 1);
        sFiles[static_cast<std::size_t>(iFileCount)] = file;
    };
    // Every part but the last becomes the folder while sDir is empty and a file after that.
    // "C:\d\0a\0b\0\0" with "" and 0 gives sDir "C:\d", a at 1, b at 2 and a count of 2.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (sDir.empty()) {
            sDir = parts[i];
        } else {
            addFile(parts[i]);
        }
    }
    // The last part is always a file. "abc\0\0" leaves sDir empty and puts "abc" at 1.
    addFile(parts.back());
}

// ---- window helpers ----

std::int32_t cCommonDialog::dialogWindow(std::int32_t hDlg) const
{
    // For colour, font, page and print the hook window is the dialog itself. For open and save the
    // dialog is the parent, taken from the common dialog first and then from GetParent.
    if (!childDialog_) return hDlg;
    const std::int32_t parent = forms::commonDialogs().parentWindow(hDlg);
    return parent != 0 ? parent : forms::win::GetParent(hDlg);
}

void cCommonDialog::CentreDialog(std::int32_t hDlg)
{
    // The desktops whose dialogs were left where they opened do not exist on
    // this platform: every dialog is centred.
    const std::int32_t window = dialogWindow(hDlg);
    forms::win::RECT rect;
    windowRectOf(window, rect);

    // The reference is the owner window, otherwise the work area, otherwise the whole screen
    // converted from twips to pixels (28800 twips at 15 per pixel give 1920).
    forms::win::RECT reference;
    if (hwnd_ != 0) {
        windowRectOf(hwnd_, reference);
    } else if (!forms::commonDialogs().workArea(reference)) {
        const forms::Screen& screen = forms::screen();
        reference = forms::win::RECT{0, 0, screen.Width() / screen.TwipsPerPixelX(),
                                     screen.Height() / screen.TwipsPerPixelY()};
    }
    // A reference with no positive right or bottom edge leaves the dialog where it is.
    if (reference.Right > 0 && reference.Bottom > 0) {
        // With a reference of 0 to 1920 and a dialog 400 wide: 0 + (1920 - 400) / 2 = 760.
        const std::int32_t x =
            reference.Left + ((reference.Right - reference.Left) - (rect.Right - rect.Left)) / 2;
        const std::int32_t y =
            reference.Top + ((reference.Bottom - reference.Top) - (rect.Bottom - rect.Top)) / 2;
        moveWindowTo(window, x, y);
    }
}

void cCommonDialog::GetDialogSize(std::int32_t hDlg, std::int32_t& lL, std::int32_t& lT, std::int32_t& lW,
                                  std::int32_t& lH)
{
    forms::win::RECT rect;
    windowRectOf(dialogWindow(hDlg), rect);
    lL = rect.Left;
    lT = rect.Top;
    lW = rect.Right - rect.Left;
    lH = rect.Bottom - rect.Top;
}

void cCommonDialog::SetHelpPosition(std::int32_t X, std::int32_t Y, std::int32_t dx, std::int32_t dy,
                                    EShowHelpWindowPos eWindowType)
{
    // Six 32-bit fields fill 24 bytes. The first is the record size, 26, which counts the two zero
    // bytes after the fields.
    constexpr std::int32_t kRecordSize = 26;
    const std::array<std::int32_t, 6> fields = {kRecordSize, X, Y, dx, dy, eWindowType};
    std::array<unsigned char, kRecordSize> record{};  // the two closing characters stay 0
    std::memcpy(record.data(), fields.data(), sizeof fields);
    cMemory block;
    if (!block.AllocateMemory(kRecordSize, GMEM_ZEROINIT)) return;
    CopyToAddress(block.Pointer(), record.data(), record.size());
    // Freed right after the copy, so the record ends with this call.
    block.FreeMemory();
}

// ---- properties ----

bool cCommonDialog::FontBold() { return font().Bold(); }
void cCommonDialog::FontBold(bool value) { font().Bold(value); }
bool cCommonDialog::FontItalic() { return font().Italic(); }
void cCommonDialog::FontItalic(bool value) { font().Italic(value); }
std::string cCommonDialog::FontName() { return font().Name(); }
void cCommonDialog::FontName(std::string value) { font().Name(std::move(value)); }
// CLng rounds the font's fractional size to a whole number.
std::int32_t cCommonDialog::FontSize() { return rt::CLng(font().Size()); }
void cCommonDialog::FontSize(std::int32_t value) { font().Size(value); }
bool cCommonDialog::FontStrikethru() { return font().Strikethrough(); }
void cCommonDialog::FontStrikethru(bool value) { font().Strikethrough(value); }
bool cCommonDialog::FontUnderline() { return font().Underline(); }
void cCommonDialog::FontUnderline(bool value) { font().Underline(value); }

std::int32_t cCommonDialog::CustomColor(std::int16_t i) { return dialogLayer().CustomColor(i); }
void cCommonDialog::CustomColor(std::int16_t i, std::int32_t value) { dialogLayer().CustomColor(i, value); }

void cCommonDialog::cdLoadLibrary(std::string& /*DllName*/)
{
    // A zero hInstance makes showFileDialog clear OFN_ENABLETEMPLATE, because its test is
    // hInstance_ < 1.
    hInstance_ = 0;
}

void cCommonDialog::cdFreeLibrary()
{
    // No module is ever loaded (cdLoadLibrary), so there is nothing to free.
}

// ---- show operations ----

std::int32_t cCommonDialog::FailedWith()
{
    // Reads dialogLayer_ directly so that asking creates no layer. APIReturn 1 means confirmed.
    if (!dialogLayer_ || dialogLayer_->APIReturn() == 1) return 0;
    if (dialogLayer_->ExtendedError() != 0) return dialogLayer_->ExtendedError();
    // A failure the system gave no extended error for still is one.
    return dialogLayer_->APIReturn() != 0 ? -1 : 0;
}

void RaiseIfDialogFailed(cCommonDialog& dialog)
{
    const std::int32_t failure = dialog.FailedWith();
    if (failure == 0) return;
    // Raises error 5 with a library text whose placeholder |1 receives the failure code.
    rt::raise(5, textLib().GetText(rt::Variant(quillon::TextNo(140479)), {rt::Variant("|1"), rt::Variant(failure)}));
}

void cCommonDialog::afterFailure()
{
    // Runs only after an unconfirmed dialog: a nonzero APIReturn is a failure, zero a cancel.
    if (dialogLayer().APIReturn() != 0) {
        ReportError();
    } else if (CancelError_) {
        libraryState().DialogConfirmed = false;
    }
}

template <class Args>
void cCommonDialog::showFileDialog(Args& a, bool (GCommonDialog::*show)(Args&))
{
    // Set before the dialog opens, so CentreDialog and GetDialogSize called from hook events
    // during it go to the parent window.
    childDialog_ = true;
    if (has(Flags_, OFN_ENABLETEMPLATE) && hInstance_ < 1) Flags_ &= ~OFN_ENABLETEMPLATE;
    a.Filename = Filename_;
    a.FileTitle = FileTitle_;
    a.Filter = Filter_;
    a.FilterIndex = FilterIndex_;
    a.InitDir = InitDir_;
    a.DlgTitle = DialogTitle_;
    a.DefaultExt = DefaultExt_;
    a.Owner = hwnd_;
    a.Flags = Flags_;
    a.Hook = HookDialog_;
    a.hInstance = hInstance_;
    a.TemplateName = TemplateName_;
    a.EventSink = this;
    // Returns after the modal dialog closes. Sink calls arrive during it through EventSink.
    const bool confirmed = (dialogLayer().*show)(a);
    // Copied back whether or not the dialog confirmed. InitDir, DialogTitle and DefaultExt are
    // never written back.
    Filename_ = a.Filename;
    FileTitle_ = a.FileTitle;
    Filter_ = a.Filter;
    FilterIndex_ = a.FilterIndex;
    Flags_ = a.Flags;
    if (!confirmed) afterFailure();
}

void cCommonDialog::ShowOpen()
{
    // Index 0 becomes 1 for the open dialog only; ShowSave passes it unchanged.
    if (FilterIndex_ == 0) FilterIndex_ = 1;
    OpenFileNameArgs a;
    a.FileMustExist = has(Flags_, OFN_FILEMUSTEXIST);
    a.MultiSelect = has(Flags_, OFN_ALLOWMULTISELECT);
    a.ReadOnly = has(Flags_, OFN_READONLY);
    a.HideReadOnly = has(Flags_, OFN_HIDEREADONLY);
    showFileDialog(a, &GCommonDialog::VBGetOpenFileName2);
}

void cCommonDialog::ShowSave()
{
    SaveFileNameArgs a;
    a.OverWritePrompt = has(Flags_, OFN_OVERWRITEPROMPT);
    showFileDialog(a, &GCommonDialog::VBGetSaveFileName2);
}

void cCommonDialog::ShowColor()
{
    childDialog_ = false;
    std::int32_t rgb = 0;
    // A colour that cannot be translated goes to the dialog as -1. Color_ changes only on a
    // confirm.
    if (forms::OleTranslateColor(Color_, 0, rgb) != 0) rgb = -1;
    ChooseColorArgs a;
    a.Color = rgb;
    a.AnyColor = has(Flags_, CC_AnyColor);
    a.FullOpen = has(Flags_, CC_FullOpen);
    a.DisableFullOpen = has(Flags_, CC_PreventFullOpen);
    a.Owner = hwnd_;
    a.Flags = Flags_;
    a.Hook = HookDialog_;
    a.EventSink = this;
    if (dialogLayer().VBChooseColor(a)) {
        Color_ = a.Color;
    } else {
        afterFailure();
    }
}

void cCommonDialog::ShowFont()
{
    childDialog_ = false;
    StdFont& current = font();
    ChooseFontArgs a;
    a.PrinterDC = -1;
    a.Owner = hwnd_;
    a.Color = FontColor_;
    a.MinSize = Min_;
    a.MaxSize = Max_;
    a.Flags = Flags_;
    a.Hook = HookDialog_;
    a.EventSink = this;
    a.BlnShowSize = ShowSize_;
    const bool confirmed = dialogLayer().VBChooseFont(current, a);
    // The default printer's context served the font list only.
    if (a.PrinterDC != 0) forms::gdi::DeleteDC(a.PrinterDC);
    FontColor_ = a.Color;
    Flags_ = a.Flags;
    if (!confirmed) afterFailure();
}

void cCommonDialog::ShowPageSetup()
{
    childDialog_ = false;
    PageSetupDlgArgs a;
    a.Owner = hwnd_;
    a.LeftMargin = LeftMargin_;
    a.MinLeftMargin = MinLeftMargin_;
    a.RightMargin = RightMargin_;
    a.MinRightMargin = MinRightMargin_;
    a.TopMargin = TopMargin_;
    a.MinTopMargin = MinTopMargin_;
    a.BottomMargin = BottomMargin_;
    a.MinBottomMargin = MinBottomMargin_;
    // Paper, orientation and quality are fixed on every call. Only the eight margins come back,
    // whatever the dialog's outcome.
    a.PaperSize = epsLetter;
    a.Orientation = eoPortrait;
    a.PrintQuality = epqDraft;
    a.Units = epsuMillimeters;
    a.Printer = Object_;
    a.Flags = Flags_;
    a.Hook = HookDialog_;
    a.EventSink = this;
    a.AppTitle = AppTitle_;
    dialogLayer().VBPageSetupDlg(a);
    LeftMargin_ = a.LeftMargin;
    MinLeftMargin_ = a.MinLeftMargin;
    RightMargin_ = a.RightMargin;
    MinRightMargin_ = a.MinRightMargin;
    TopMargin_ = a.TopMargin;
    MinTopMargin_ = a.MinTopMargin;
    BottomMargin_ = a.BottomMargin;
    MinBottomMargin_ = a.MinBottomMargin;
}

void cCommonDialog::ShowPrinter()
{
    childDialog_ = false;
    PrintDlgArgs a;
    a.hdc = hdc_;
    a.PrintRange = eprAll;
    a.DisablePageNumbers = !has(Flags_, PD_PAGENUMS);
    a.FromPage = FromPage_;
    a.ToPage = ToPage_;
    a.DisableSelection = has(Flags_, PD_NOSELECTION);
    // Checked before the dialog opens, so a Copies value out of range raises with nothing shown.
    a.Copies = IntegerArgument(Copies_, HALVEX_MEMBER(cCommonDialog, ShowPrinter), "Copies");
    a.ShowPrintToFile = !has(Flags_, PD_HIDEPRINTTOFILE);
    a.DisablePrintToFile = has(Flags_, PD_DISABLEPRINTTOFILE);
    a.PrintToFile = has(Flags_, PD_PRINTTOFILE);
    a.Collate = has(Flags_, PD_COLLATE);
    a.PreventWarning = has(Flags_, PD_NOWARNING);
    a.Owner = hwnd_;
    a.Printer = Object_;
    a.Flags = Flags_;
    a.Hook = HookDialog_;
    a.EventSink = this;
    a.AppTitle = AppTitle_;
    const bool confirmed = dialogLayer().VBPrintDlg(a);
    // hdc and the page range come back even after a cancel; Copies comes back only on a confirm.
    hdc_ = a.hdc;
    FromPage_ = a.FromPage;
    ToPage_ = a.ToPage;
    if (confirmed) Copies_ = a.Copies;
}

}  // namespace halvex
