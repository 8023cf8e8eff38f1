// ClsShowDialog: the font, colour, printer and page dialogs of the facade,
// the paper size, the printer device and the metafile copy.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <fstream>

#include "halvex/dialogs/c_common_dialog.h"
#include "halvex/dialogs/cls_show_dialog.h"
#include "halvex/dialogs/dialog_run.h"
#include "halvex/dialogs/frm_auftrag.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/dialogs/instan_graphic.h"
#include "halvex/interface/dialog_enums.h"
#include "halvex/services/dialog_layout.h"
#include "halvex/services/form_language.h"
#include "halvex/services/library_files.h"
#include "halvex/services/library_state.h"
#include "halvex/services/member_name.h"
#include "halvex/services/step_errors.h"
#include "halvex/settings/settings_files.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/control.h"
#include "platform/forms/locale.h"
#include "halvex/services/messages.h"
#include "platform/forms/gdi.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/rounding.h"
#include "platform/runtime/strings.h"

namespace halvex {

namespace {

namespace gdi = forms::gdi;

constexpr std::int32_t kFontFlags =
    CF_ScreenFonts | CF_PrinterFonts | CF_EnableHook | CF_EFFECTS | CF_WYSIWYG_C | CF_ScalableOnly;
constexpr std::int32_t kPrinterFlags = PD_NOSELECTION | PD_RETURNDC;
constexpr std::int32_t kColorFlags = CC_RGBInit | CC_FullOpen | CC_ENABLEHOOK;
// Pins the three combined values, so a change to any flag constant they are built from stops the
// build.
static_assert(kFontFlags == 164107 && kPrinterFlags == 260 && kColorFlags == 19);

// Each member name is computed once and then used both for argument errors and for trapped
// reports, so a message names the same member either way.
constexpr const char* kCopyMember = HALVEX_MEMBER(ClsShowDialog, CopyWMFile);
constexpr const char* kPageMember = HALVEX_MEMBER(ClsShowDialog, ShowPageSetupDialog);
constexpr const char* kPaperMember = HALVEX_MEMBER(ClsShowDialog, GetPaperSize);

// Removes the file and keeps any error in `ignored`, so a missing file or a failed removal neither
// throws nor stops the cleanup that calls it.
void removeIfExists(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A failed copy as the user is told it: the file the user chose (never the
// copy's own file beside it), or the clipboard in clipboard mode, and the
// system's reason, both from the text tables.
[[noreturn]] void raiseCopyFailed(const std::string& chosen, int errnoValue)
{
    // Never returns. With a chosen file, its own message is raised. Otherwise the clipboard text
    // is raised, with the system reason appended after a space only when the tables have one for
    // errnoValue.
    if (!chosen.empty()) rt::raise(75, FileNotWrittenText(chosen, errnoValue));
    const std::string what = textLib().GetText(rt::Variant(quillon::TextNo(140471)));
    const std::string reason = SystemReasonText(errnoValue);
    rt::raise(75, reason.empty() ? what : what + " " + reason);
}

// A new empty file beside `target` (".<name>.<n>.wmf" in its folder), made
// here so that no file of the user's is taken; error 75 naming `chosen`
// when the folder takes none.
std::string newFileBeside(const std::string& target, const std::string& chosen)
{
    const std::filesystem::path at(target);
    // Up to 100 names are tried, each carrying the process id and n. For example, target
    // "/data/pic.wmf" in process 4242 gives "/data/.pic.wmf.4242-0.wmf" first. O_EXCL makes an
    // existing name fail with EEXIST, and then the next n is tried; any other errno ends the
    // search at once.
    for (int n = 0; n < 100; ++n) {
        const std::string name = (at.parent_path() / ("." + at.filename().string() + "." +
                                                      std::to_string(::getpid()) + "-" + std::to_string(n) + ".wmf"))
                                     .string();
        // The descriptor is closed straight away because only the empty file is wanted, reserved
        // under this name for the metafile later written into it.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) raiseCopyFailed(chosen, errno);
    }
    // When all 100 names are taken, the failure is reported as EEXIST against the chosen file.
    raiseCopyFailed(chosen, EEXIST);
}

}  // namespace

bool ClsShowDialog::ShowFontDialog(std::int32_t MeHwnd, bool BlnShowSize)
{
    return runTrapped(HALVEX_MEMBER(ClsShowDialog, ShowFontDialog), [&] {
        // Works on the shared current font in place and writes back only when the dialog was
        // confirmed, so a cancel leaves every field as it was.
        CurrentFontRecord& font = libraryState().CurrentFont;
        // Cleared before the dialog runs, so that a true left by an earlier dialog is not taken as
        // this one's confirmation.
        libraryState().DialogConfirmed = false;
        cCommonDialog& dialog = newHookDialog();
        // The stored height is a float; CLng rounds it to the whole size the dialog shows.
        dialog.FontSize(rt::CLng(font.FontHeight));
        dialog.FontName(font.FontFaceName);
        dialog.FontItalic(font.FontItalicOut);
        dialog.FontStrikethru(font.FontStrikeOut);
        dialog.FontUnderline(font.FontUnderlineOut);
        dialog.FontColor(font.Font_Color);
        const bool wasBold = font.FontWeight == 700;
        dialog.FontBold(wasBold);
        dialog.HookDialog(true);
        dialog.Flags(kFontFlags);
        dialog.hwnd(MeHwnd);
        dialog.ShowSize(BlnShowSize);
        dialog.ShowFont();
        // Checked before the confirmation flag, so a failed dialog raises inside runTrapped
        // instead of returning false.
        RaiseIfDialogFailed(dialog);
        if (libraryState().DialogConfirmed) {
            font.FontHeight = static_cast<float>(dialog.FontSize());
            font.FontFaceName = dialog.FontName();
            font.FontItalicOut = dialog.FontItalic();
            font.FontStrikeOut = dialog.FontStrikethru();
            font.FontUnderlineOut = dialog.FontUnderline();
            font.Font_Color = dialog.FontColor();
            // A weight the dialog cannot show (600, 300 ...) stays unless
            // the user switched bold.
            if (dialog.FontBold() != wasBold) font.FontWeight = dialog.FontBold() ? 700 : 400;
            return true;
        }
        return false;
    });
}

// Shared by the printer and print-setup dialogs, which differ only in their flags and in the
// member named in a trapped error. Unlike the font, page and colour dialogs, this one runs without
// a hook.
bool ClsShowDialog::runPrinterDialog(const std::string& member, std::int32_t MeHwnd, std::int32_t& PrinterHDc,
                                     const std::string& AppTitle, rt::VArray& MinMargin, std::int32_t flags)
{
    return runTrapped(member, [&] {
        libraryState().DialogConfirmed = false;
        cCommonDialog& dialog = newHookDialog();
        dialog.HookDialog(false);
        dialog.Flags(flags);
        dialog.hwnd(MeHwnd);
        dialog.AppTitle(AppTitle);
        dialog.ShowPrinter();
        // Only a device context replaces the caller's.
        if (libraryState().DialogConfirmed && dialog.hdc() != 0) {
            // The caller's old context is deleted only now that a new one replaces it. On a
            // cancel, or when no context comes back, PrinterHDc is left untouched.
            if (PrinterHDc != 0) gdi::DeleteDC(PrinterHDc);
            PrinterHDc = dialog.hdc();
            // The smallest margins (when the caller's array holds the four)
            // are the new printer's unprintable border; the margins stay.
            if (MinMargin.count() > 0 && MinMargin.lbound() <= 1 && MinMargin.ubound() >= 4) {
                rt::VArray fitted;
                fitted.redim(1, 4);
                GCommonDialog().GetPageMargine(PrinterHDc, AppTitle, MinMargin, fitted);
            }
            return true;
        }
        return false;
    });
}

// Asks for a returned device context and hides the selection choice through kPrinterFlags.
// ShowPrinterSetup below takes the same path with the print-setup flag alone.
bool ClsShowDialog::ShowPrinterDialog(std::int32_t MeHwnd, std::int32_t& PrinterHDc, const std::string& AppTitle,
                                      rt::VArray& MinMargin, rt::VArray& /*Margin*/)
{
    return runPrinterDialog(HALVEX_MEMBER(ClsShowDialog, ShowPrinterDialog),
                            MeHwnd, PrinterHDc, AppTitle, MinMargin, kPrinterFlags);
}

bool ClsShowDialog::ShowPrinterSetup(std::int32_t MeHwnd, std::int32_t& PrinterHDc, const std::string& AppTitle,
                                     rt::VArray& MinMargin, rt::VArray& /*Margin*/)
{
    return runPrinterDialog(HALVEX_MEMBER(ClsShowDialog, ShowPrinterSetup),
                            MeHwnd, PrinterHDc, AppTitle, MinMargin, PD_PRINTSETUP);
}

bool ClsShowDialog::ShowPageSetupDialog(std::int32_t MeHwnd, std::int32_t& PrinterHDc, const std::string& AppTitle,
                                        rt::VArray& MinMargin, rt::VArray& Margin)
{
    return runTrapped(kPageMember, [&] {
        libraryState().DialogConfirmed = false;
        cCommonDialog& dialog = newHookDialog();
        dialog.HookDialog(true);
        dialog.Flags(0);
        dialog.hwnd(MeHwnd);
        dialog.AppTitle(AppTitle);
        // Elements 1 to 4 of both arrays are read as left, right, top and bottom, the same order
        // GetPaperSize uses.
        dialog.LeftMargin(SingleArgument(Margin, 1, kPageMember, "Margin"));
        dialog.MinLeftMargin(SingleArgument(MinMargin, 1, kPageMember, "MinMargin"));
        dialog.RightMargin(SingleArgument(Margin, 2, kPageMember, "Margin"));
        dialog.MinRightMargin(SingleArgument(MinMargin, 2, kPageMember, "MinMargin"));
        dialog.TopMargin(SingleArgument(Margin, 3, kPageMember, "Margin"));
        dialog.MinTopMargin(SingleArgument(MinMargin, 3, kPageMember, "MinMargin"));
        dialog.BottomMargin(SingleArgument(Margin, 4, kPageMember, "Margin"));
        dialog.MinBottomMargin(SingleArgument(MinMargin, 4, kPageMember, "MinMargin"));
        dialog.ShowPageSetup();
        if (libraryState().DialogConfirmed) {
            // The hook dialog is released before the new printer context is made.
            // CreatePrinterDevice then replaces PrinterHDc and passes both arrays to
            // GetPageMargine for that context.
            m_cHookDlg.reset();
            CreatePrinterDevice(PrinterHDc, AppTitle, MinMargin, Margin);
            return true;
        }
        return false;
    });
}

bool ClsShowDialog::ShowColorDialog(std::int32_t MeHwnd, std::int32_t& LngColor)
{
    return runTrapped(HALVEX_MEMBER(ClsShowDialog, ShowColorDialog), [&] {
        libraryState().DialogConfirmed = false;
        cCommonDialog& dialog = newHookDialog();
        dialog.HookDialog(true);
        dialog.Flags(kColorFlags);
        dialog.hwnd(MeHwnd);
        // LngColor is the colour the dialog starts from, and it is overwritten only when the user
        // confirms.
        dialog.Color(LngColor);
        dialog.ShowColor();
        RaiseIfDialogFailed(dialog);
        if (libraryState().DialogConfirmed) {
            LngColor = dialog.Color();
            return true;
        }
        return false;
    });
}

void ClsShowDialog::SetFontData(const std::string& StrFontFaceNameNew, std::int32_t LngFontEscapementNew,
                                std::int32_t LngFontWeightNew, bool BlnFontItalicOutNew, bool BlnFontUnderlineOutNew,
                                bool BlnFontStrikeOutNew, std::int32_t LngFont_ColorNew)
{
    // All seven are checked before any is stored: a value no font can have
    // is reported naming the argument, and the current font stays whole.
    const char* member = HALVEX_MEMBER(ClsShowDialog, SetFontData);
    // trim makes a name of only spaces count as empty. Each failed check reports and returns
    // before the first store.
    if (rt::trim(StrFontFaceNameNew).empty()) return ReportArgumentError(5, member, "StrFontFaceNameNew");
    if (!IsFontEscapement(LngFontEscapementNew)) return ReportArgumentError(5, member, "LngFontEscapementNew");
    if (!IsFontWeight(LngFontWeightNew)) return ReportArgumentError(5, member, "LngFontWeightNew");
    if (!IsColorValue(LngFont_ColorNew)) return ReportArgumentError(5, member, "LngFont_ColorNew");
    CurrentFontRecord& font = libraryState().CurrentFont;
    font.FontFaceName = StrFontFaceNameNew;
    font.FontEscapement = LngFontEscapementNew;
    font.FontWeight = LngFontWeightNew;
    font.FontItalicOut = BlnFontItalicOutNew;
    font.FontUnderlineOut = BlnFontUnderlineOutNew;
    font.FontStrikeOut = BlnFontStrikeOutNew;
    font.Font_Color = LngFont_ColorNew;
}

void ClsShowDialog::GetPaperSize(std::int32_t PrinterHDc, rt::VArray& Margin, float& PaperVERTLength,
                                 float& PaperHORZLength)
{
    try {
        // Without a printer these defaults stand: 210 / 10000 * 10000 = 210 and 290 / 14000 *
        // 14000 = 290, a 210 by 290 millimetre page.
        double horzSize = 210;
        double vertSize = 290;
        double pageX = 10000;
        double pageY = 14000;
        double horzRes = 10000;
        double vertRes = 14000;
        if (PrinterHDc != 0) {
            forms::win::POINTAPI page;
            gdi::Escape(PrinterHDc, gdi::GETPHYSPAGESIZE, 0, nullptr, &page);
            // Each reading that comes back zero falls back on its own default, so one missing
            // capability does not void the rest.
            auto orDefault = [](std::int32_t value, double fallback) { return value != 0 ? value : fallback; };
            horzSize = orDefault(gdi::GetDeviceCaps(PrinterHDc, gdi::HORZSIZE), 210);
            vertSize = orDefault(gdi::GetDeviceCaps(PrinterHDc, gdi::VERTSIZE), 290);
            pageX = orDefault(page.X, 10000);
            pageY = orDefault(page.Y, 14000);
            horzRes = orDefault(gdi::GetDeviceCaps(PrinterHDc, gdi::HORZRES), 10000);
            vertRes = orDefault(gdi::GetDeviceCaps(PrinterHDc, gdi::VERTRES), 14000);
        }
        const double left = SingleArgument(Margin, 1, kPaperMember, "Margin");
        const double right = SingleArgument(Margin, 2, kPaperMember, "Margin");
        const double top = SingleArgument(Margin, 3, kPaperMember, "Margin");
        const double bottom = SingleArgument(Margin, 4, kPaperMember, "Margin");
        // The physical length is the size per printable pixel times the physical page in pixels,
        // less both margins counted ten times each. With the defaults and top 2, bottom 1.5, this
        // gives 290 - 3.5 * 10 = 255.
        const double vertical = vertSize / vertRes * pageY - (top + bottom) * 10;
        const double horizontal = horzSize / horzRes * pageX - (left + right) * 10;
        // Margins that leave no paper between them are refused, the lengths
        // kept as they were.
        if (!(vertical > 0.0) || !(horizontal > 0.0)) RaiseArgumentError(5, kPaperMember, "Margin");
        PaperVERTLength = static_cast<float>(vertical);
        PaperHORZLength = static_cast<float>(horizontal);
    } catch (const rt::RuntimeError&) {
        // A trapped error is reported here and not passed on, and both lengths keep the caller's
        // values.
        reportTrapped(kPaperMember);
    }
}

void ClsShowDialog::CreatePrinterDevice(std::int32_t& PrinterHDc, const std::string& AppTitle, rt::VArray& MinMargin,
                                        rt::VArray& Margin)
{
    std::int32_t made = 0;  // the context this call made
    try {
        GCommonDialog dialogLayer;
        // The caller's context is deleted and zeroed first, so if CreatePrinterHDc raises,
        // PrinterHDc holds no deleted handle and `made` is still 0.
        if (PrinterHDc != 0) gdi::DeleteDC(PrinterHDc);
        PrinterHDc = 0;
        made = PrinterHDc = dialogLayer.CreatePrinterHDc(AppTitle);
        // A zero from CreatePrinterHDc falls back on the default printer.
        if (PrinterHDc == 0) made = PrinterHDc = DefaultPrinterHDc();
        dialogLayer.GetPageMargine(PrinterHDc, AppTitle, MinMargin, Margin);
    } catch (const rt::RuntimeError&) {
        reportTrapped(HALVEX_MEMBER(ClsShowDialog, CreatePrinterDevice));
        // The caller still gets a context, and none is left behind.
        if (made != 0) gdi::DeleteDC(made);
        PrinterHDc = DefaultPrinterHDc();
    }
}

void ClsShowDialog::CopyWMFile(std::string& TempFile, std::int32_t& TargetDevice_hDC, std::int32_t lViewsizeCx,
                               std::int32_t lViewsizeCy, std::int32_t lVieworgX, std::int32_t lVieworgY,
                               std::int32_t MetaFile_hDC, const GraphicObject& ObjGraphic)
{
    forms::Screen& screen = forms::screen();
    // An empty TempFile selects clipboard mode. Otherwise TempFile is the proposed file name, and
    // it receives the one chosen.
    const bool clipboardMode = TempFile.empty();
    // The clipboard copy works on a temporary file of its own: the host's
    // TempFile stays empty.
    std::string file = TempFile;
    std::string target;  // file mode: the file the copy replaces
    bool ours = false;   // `file` was made by this call
    std::int32_t recording = 0;
    try {
        screen.MousePointer(forms::vbHourglass);
        // lViewsizeCy sets the sign of the y origin below, so zero is refused.
        if (lViewsizeCy == 0) RaiseArgumentError(11, kCopyMember, "lViewsizeCy");
        // A metafile holds 16-bit coordinates: nothing is wrapped.
        const double yOrigin = (lViewsizeCy > 0 ? 1.0 : -1.0) * lVieworgY + lViewsizeCy;
        // The four values checked are those the metafile receives, -lViewsizeCy included. For
        // example, lViewsizeCy -32768 gives 32768, past 32767, and is refused with the rounded
        // value in the message.
        for (const double value : {static_cast<double>(lViewsizeCx), -static_cast<double>(lViewsizeCy),
                                   static_cast<double>(lVieworgX), yOrigin}) {
            if (value < -32768.0 || value > 32767.0) {
                rt::raise(6, textLib().GetText(rt::Variant(quillon::TextNo(140283)),
                                               {rt::Variant("|1"), rt::Variant(std::to_string(std::llround(value)))}));
            }
        }
        InstanGraphic graphic;
        if (clipboardMode) {
            // ours is what GetTempFilename returns, so on failure only a file it reports as made
            // is removed.
            ours = graphic.GetTempFilename("MRV", 0, file);
        } else {
            std::string folder;
            std::string name;
            SeparateFileAndDir(file, folder, name);
            // The name is proposed as the host wrote it, extension included.
            const std::string given = file.substr(folder.size());
            // Example: if name comes back as "pic" while the text after the folder is "pic.WMF",
            // the lower-cased rest ".wmf" matches and "pic.WMF" is proposed.
            if (given.size() > name.size() && rt::lcase(given.substr(name.size())) == ".wmf") name = given;
            rt::VArray extensions;
            extensions.redim(0, 0);
            extensions.at(0) = rt::Variant("WMF");
            std::string chosen;
            std::string chosenFolder;
            // A true result ends the copy quietly with the cursor restored, before any file is
            // made.
            if (ShowSaveFile(ObjGraphic.hwnd(), chosen, folder, chosenFolder, name, extensions)) {
                screen.MousePointer(forms::vbDefault);
                return;
            }
            // Stored before any check, so every later failure message names the chosen file and
            // not the file beside it.
            TempFile = chosen;
            // A folder, pipe or device of that name is refused before it is
            // opened (a pipe would wait for a reader) and is never removed.
            // The copy is recorded beside the file (a link's target) and
            // replaces it only when whole: a failed copy leaves it as it was.
            target = SaveTarget(chosen);
            RequireRegularFileOrNothing(target);
            file = newFileBeside(target, chosen);
            ours = true;
        }
        std::error_code error;
        // A file that is not there, or cannot be checked, ends the copy without a message.
        if (!std::filesystem::exists(file, error)) {
            screen.MousePointer(forms::vbDefault);
            return;
        }
        file = graphic.GetShortPathName(file);
        // errno is cleared so that the reason passed on belongs to this call, or is 0 if the call
        // set none.
        errno = 0;
        // The recording context is also handed to the host in TargetDevice_hDC.
        recording = TargetDevice_hDC = gdi::CreateMetaFileA(file);
        if (recording == 0) raiseCopyFailed(TempFile, errno);
        // The window extent's y is negated, which turns the y axis over; the origin is the yOrigin
        // checked above.
        gdi::SetWindowExtEx(recording, lViewsizeCx, -lViewsizeCy, nullptr);
        gdi::SetWindowOrgEx(recording, lVieworgX, rt::CLng(yOrigin), nullptr);
        // A metafile that cannot be played (a stale handle, a damaged
        // record) is no copy: nothing reaches the clipboard.
        if (gdi::PlayMetaFile(recording, MetaFile_hDC) == 0) {
            rt::raise(5, textLib().GetText(rt::Variant(quillon::TextNo(140282))));
        }
        errno = 0;
        const std::int32_t metafile = gdi::CloseMetaFile(recording);
        // Zeroed at once so the catch below does not close the same recording twice.
        recording = 0;
        if (metafile == 0) raiseCopyFailed(TempFile, errno);
        // Only the handle is released; the file on disk holds the metafile.
        gdi::DeleteMetaFile(metafile);
        if (clipboardMode) {
            std::string title = ObjGraphic.Caption();
            graphic.SetMetaToClp(file, lViewsizeCx, lViewsizeCy, title);
            // The temporary file is removed once its contents are on the clipboard.
            removeIfExists(file);
        } else {
            try {
                ReplaceKeepingMode(file, target);
            } catch (const rt::RuntimeError& error) {
                raiseCopyFailed(TempFile, WriteFailureErrno(error));
            }
            // Cleared so the catch below does not remove `file` after it has replaced the target.
            ours = false;
        }
        screen.MousePointer(forms::vbDefault);
    } catch (...) {
        // Every error is the member's own: reported, never passed to the host.
        ReportMemberErrorQuietly(kCopyMember);
        // An open recording is closed and its handle deleted, and a file this call made is
        // removed, so a failure leaves the target as it was.
        if (recording != 0) gdi::DeleteMetaFile(gdi::CloseMetaFile(recording));
        if (ours) removeIfExists(file);
        screen.MousePointer(forms::vbDefault);
    }
}

// Returns false only when the user confirmed and the three strings were read back. A cancel, or a
// failure while filling the form, returns true with the strings unchanged.
bool ClsShowDialog::ShowAuf(std::string& Auftr, std::string& Datum, std::string& Proj)
{
    libraryState().DialogConfirmed = false;
    frmAuftrag& form = auftragForm();
    try {
        quillon::ClsLanguageText& texts = textLib();
        auto text = [&](std::int32_t number) { return texts.GetText(rt::Variant(quillon::TextNo(number))); };
        auto textWith = [&](std::int32_t number, std::int32_t parameter) {
            return texts.GetText(rt::Variant(quillon::TextNo(number)), {rt::Variant(parameter)});
        };
        form.Caption(text(160));
        form.control("Frame3D1").Caption(textWith(160, 4));
        form.control("lblAuftrag").Caption(text(11));
        form.control("lblDatum").Caption(text(12));
        form.control("lblProjekt").Caption(text(95));
        form.control("cmdSave").Caption(textWith(6, 1));
        form.control("CmdCancel").Caption(textWith(7, 1));
        form.control("cmdHelp").Caption(textWith(8, 1));
        // The caller's values become the form's starting texts.
        form.control("txtAuftr").Text(Auftr);
        form.control("txtDatum").Text(Datum);
        form.control("txtProj").Text(Proj);
    } catch (const rt::RuntimeError&) {
        reportTrapped(HALVEX_MEMBER(ClsShowDialog, ShowAuf));
        ignoringErrors([&] { form.Unload(); });
        return true;
    }
    // A text that is no date leaves the picker as it is.
    ignoringErrors([&] {
        if (auto date = forms::locale().parseDate(form.control("txtDatum").Text())) {
            form.control("DTPicker1").DateValue(*date);
        }
    });
    // Whole in the interface language and centred, before it is mirrored.
    ignoringErrors([&] {
        UseLanguageFont(form);
        // The labels as wide as their captions; the fields beside them, and
        // the frame, move over by what the widest one grew past its room.
        std::int32_t grown = 0;
        for (const char* label : {"lblAuftrag", "lblDatum", "lblProjekt"}) {
            forms::Control& c = form.control(label);
            WidenToCaption(form, c);
            grown = std::max(grown, c.Left() + c.Width() + 120 - form.control("txtAuftr").Left());
        }
        if (grown > 0) {
            for (const char* field : {"txtAuftr", "txtDatum", "DTPicker1", "txtProj"})
                form.control(field).Left(form.control(field).Left() + grown);
            form.control("Frame3D1").Width(form.control("Frame3D1").Width() + grown);
        }
        FitButtonRow(form, {&form.control("cmdSave"), &form.control("CmdCancel")});
        WidenToCaption(form, form.control("cmdHelp"));
        GrowToHoldControls(form);
        CentreOnOwner(form);
    });
    // Each step runs in its own ignoringErrors, so one failing step does not stop the form from
    // being shown.
    ignoringErrors([&] { SetFormLanguage(form); });
    ignoringErrors([&] { form.Show(forms::vbModal); });
    // DialogConfirmed, cleared at the top, is read after the modal form has closed.
    if (!libraryState().DialogConfirmed) return true;
    ignoringErrors([&] {
        Auftr = form.control("txtAuftr").Text();
        Datum = form.control("txtDatum").Text();
        Proj = form.control("txtProj").Text();
    });
    ignoringErrors([&] { form.Unload(); });
    return false;
}

}  // namespace halvex
