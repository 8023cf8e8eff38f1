// GCommonDialog: the print and page set-up dialogs, the printer settings
// kept per application title, the printer device context made from them and
// the page margins fitted to the printer.
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "halvex/dialogs/dialog_hook.h"
#include "halvex/dialogs/dialog_run.h"
#include "halvex/dialogs/g_common_dialog.h"
#include "halvex/services/library_state.h"
#include "halvex/services/member_name.h"
#include "halvex/services/messages.h"
#include "halvex/services/private_settings.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/common_dialogs.h"
#include "platform/forms/gdi.h"
#include "platform/forms/printing.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/numbertext.h"
#include "platform/runtime/rounding.h"

namespace halvex {

using quillon::TextNo;

namespace {

// Section names under the application title; the writers and readers below must use the same
// spellings, or earlier stored settings can no longer be found.
const std::string kModeSection = "Device Mode";
const std::string kNamesSection = "Device Name";
const std::string kMarginSection = "Page Margine";
// The full printer name, kept beside the 32-character dmDeviceName.
const std::string kFullNameKey = "dmDeviceNameFull";

using Mode = PrinterDeviceMode;

// One numeric field of the device mode: its key and where it lies.
struct ModeField {
    // Numeric fields set exactly one of small and wide, the two text fields neither. These member
    // pointers let one loop read or write any field of a PrinterDeviceMode.
    const char* key;
    std::int16_t Mode::*small = nullptr;
    std::int32_t Mode::*wide = nullptr;
};

// The keys of "Device Mode" in the order they are written; the two names
// (dmDeviceName, dmFormName) are text and handled apart.
const std::vector<ModeField>& modeFields()
{
    // Built once on first use; RestorePrinterSettings walks the same list, skipping dmDeviceName,
    // which it sets from its own printer lookup.
    static const std::vector<ModeField> fields = {
        {"dmBitsPerPel", &Mode::dmBitsPerPel},
        {"dmDeviceName"},
        {"dmOrientation", &Mode::dmOrientation},
        {"dmPaperSize", &Mode::dmPaperSize},
        {"dmDisplayFlags", nullptr, &Mode::dmDisplayFlags},
        {"dmDefaultSource", &Mode::dmDefaultSource},
        {"dmDriverVersion", &Mode::dmDriverVersion},
        {"dmDuplex", &Mode::dmDuplex},
        {"dmFields", nullptr, &Mode::dmFields},
        {"dmPaperLength", &Mode::dmPaperLength},
        {"dmPaperWidth", &Mode::dmPaperWidth},
        {"dmPrintQuality", &Mode::dmPrintQuality},
        {"dmSize", &Mode::dmSize},
        {"dmCollate", &Mode::dmCollate},
        {"dmColor", &Mode::dmColor},
        {"dmCopies", &Mode::dmCopies},
        {"dmDisplayFrequency", nullptr, &Mode::dmDisplayFrequency},
        {"dmDriverExtra", &Mode::dmDriverExtra},
        {"dmFormName"},
        {"dmPelsWidth", nullptr, &Mode::dmPelsWidth},
        {"dmPelsHeight", nullptr, &Mode::dmPelsHeight},
        {"dmScale", &Mode::dmScale},
        {"dmSpecVersion", &Mode::dmSpecVersion},
        {"dmUnusedPadding", &Mode::dmUnusedPadding},
        {"dmYResolution", &Mode::dmYResolution},
        {"dmTTOption", &Mode::dmTTOption},
    };
    return fields;
}

// A whole fixed-length field as stored: every character, NULs included.
template <std::size_t N>
std::string storedField(const std::array<char, N>& field)
{
    // NULs after a short name are kept, so a name that filled the field with trailing NULs is
    // stored and read back byte for byte.
    return std::string(field.data(), N);
}

// A stored integer: digits with an optional sign, blanks around; none for
// any other text or a value outside [low, high].
std::optional<std::int64_t> storedInteger(const std::string& text, std::int64_t low, std::int64_t high)
{
    // For example, " -12 " gives -12, while "12a", "" or "-" give none. More than 12 digits stops
    // before the value could overflow; "40000" checked against the 16-bit range gives none.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        if (++digits > 12) return std::nullopt;
    }
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (digits == 0 || i != text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Only A to Z change, so letters outside ASCII still compare with their case.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Only spaces go; tabs and NULs stay.
std::string trimTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A margin as stored: "." always, whatever the user's number format.
std::string marginText(float cm)
{
    return rt::formatSingle(cm);
}

// A margin that can be stored: a distance from the sheet's edge, from 0 to
// the largest the page set-up dialog takes (kLargestPageMargin).
bool IsPageMargin(float cm)
{
    // isfinite shuts out NaN and infinities, which would otherwise slip through or fail the
    // comparisons unpredictably; -0.5 is refused by the lower bound.
    return std::isfinite(cm) && cm >= 0.0f && cm <= kLargestPageMargin;
}

// A stored margin: "." or "," as the decimal separator; none otherwise.
std::optional<float> storedMargin(std::string text)
{
    // So "1,5" reads as 1.5. A parse that fails, by returning false or by raising, gives none, and
    // the caller keeps its current value.
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    float value = 0.0f;
    try {
        if (rt::parseSingle(text, value)) return value;
    } catch (const rt::RuntimeError&) {
    }
    return std::nullopt;
}

// The device mode handed to the dialogs and the printers: 122 bytes and no
// private driver data.
Mode handedOver(Mode mode)
{
    // Taken by value, so the caller's mode keeps its own dmSize and dmDriverExtra. Only the copy
    // handed on is changed.
    mode.dmSize = 122;
    mode.dmDriverExtra = 0;
    return mode;
}

// The full name the dialog's names give for its device mode: the device
// entry when its first 32 bytes are dmDeviceName, else dmDeviceName.
std::string fullNameOf(const Mode& mode, const PrinterDeviceNames& names)
{
    // The device entry is cut into a 32-byte field the same way dmDeviceName is filled. A full
    // name from a different printer then fails the comparison and the field text is used.
    const std::string device = forms::devNamesEntry(names, 1);
    std::array<char, 32> field{};
    forms::setFieldText(field, device);
    if (!device.empty() && field == mode.dmDeviceName) return device;
    return forms::fieldText(mode.dmDeviceName);
}

// A step that may fail: a run-time error skips it.
void skippingErrors(const std::function<void()>& step)
{
    // Only rt::RuntimeError is swallowed; any other exception still leaves the step and its
    // caller.
    try {
        step();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace

// 0 when there is no default printer; otherwise a context made from the default printer's driver
// and device names with no device mode.
std::int32_t DefaultPrinterHDc()
{
    const std::optional<forms::PrinterInfo> printer = forms::printerSystem().defaultPrinter();
    if (!printer) return 0;
    return forms::gdi::CreateDCA(printer->driverName, printer->deviceName, "", nullptr);
}

// Numbers are stored as decimal text and the two names as whole fields. The full name is stored
// beside them so RestorePrinterSettings can find a printer whose name is longer than dmDeviceName.
void GCommonDialog::SavePrinterSettings(const Mode& mode, const PrinterDeviceNames& names,
                                        const std::string& fullName, const std::string& AppTitle)
{
    for (const ModeField& f : modeFields()) {
        std::string value;
        if (f.small != nullptr) {
            value = std::to_string(mode.*f.small);
        } else if (f.wide != nullptr) {
            value = std::to_string(mode.*f.wide);
        } else if (std::string(f.key) == "dmDeviceName") {
            value = storedField(mode.dmDeviceName);
        } else {
            value = storedField(mode.dmFormName);
        }
        SavePrivateSettingValue(AppTitle, kModeSection, f.key, rt::Variant(value));
    }
    SavePrivateSettingValue(AppTitle, kModeSection, kFullNameKey, rt::Variant(fullName));
    SavePrivateSettingValue(AppTitle, kNamesSection, "wDefault", rt::Variant(std::to_string(names.wDefault)));
    SavePrivateSettingValue(AppTitle, kNamesSection, "wDeviceOffset", rt::Variant(std::to_string(names.wDeviceOffset)));
    SavePrivateSettingValue(AppTitle, kNamesSection, "wDriverOffset", rt::Variant(std::to_string(names.wDriverOffset)));
    SavePrivateSettingValue(AppTitle, kNamesSection, "wOutputOffset", rt::Variant(std::to_string(names.wOutputOffset)));
    SavePrivateSettingValue(AppTitle, kNamesSection, "extra", rt::Variant(storedField(names.extra)));
}

// Each step runs inside skippingErrors, so a failing lookup or read leaves just that field as the
// caller set it. Returns the chosen device name, or empty when no printer matched and there is no
// default.
std::string GCommonDialog::RestorePrinterSettings(Mode& mode, PrinterDeviceNames& names, const std::string& AppTitle)
{
    std::optional<forms::PrinterInfo> system;
    std::vector<forms::PrinterInfo> installed;
    // If the printer system fails, system and installed stay empty, so the printer lookup below
    // can only end with an empty name.
    skippingErrors([&] {
        system = forms::printerSystem().defaultPrinter();
        installed = forms::printerSystem().printers();
    });
    const std::string defaultName = system ? system->deviceName : std::string();
    // The fallback text is what comes back when the key is absent, so it decides the value of a
    // field never stored.
    auto read = [&](const std::string& section, const std::string& key, const std::string& fallback) {
        return GetPrivateSettingValue(AppTitle, section, key, rt::Variant(fallback)).toString();
    };

    // The printer: the stored full name while it still belongs to the stored
    // dmDeviceName, else that name; one match without regard to letter case
    // among the installed printers, else the default printer.
    std::string chosen;
    skippingErrors([&] {
        std::array<char, 32> defaultField{};
        forms::setFieldText(defaultField, defaultName);
        // With nothing stored, the default printer's name is looked up; the stored text is cut to
        // 32 bytes and its trailing spaces removed.
        const std::string stored =
            trimTrailingBlanks(forms::fieldText(read(kModeSection, "dmDeviceName", defaultName).c_str(), 32));
        const std::string full = read(kModeSection, kFullNameKey, "");
        std::array<char, 32> storedCut{};
        std::array<char, 32> fullCut{};
        forms::setFieldText(storedCut, stored);
        forms::setFieldText(fullCut, full);
        // For example, a stored field "Laser" with a stored full name "Laser" uses the full name,
        // while a full name left from another printer is ignored in favour of the field.
        const std::string wanted = lowerAscii(!full.empty() && fullCut == storedCut ? full : stored);
        for (const forms::PrinterInfo& p : installed) {
            if (lowerAscii(p.deviceName) == wanted) {
                chosen = p.deviceName;
                break;
            }
        }
        // A name kept only cut to its field: the one printer it begins.
        if (chosen.empty() && wanted.size() >= 31) {
            int matches = 0;
            for (const forms::PrinterInfo& p : installed) {
                if (lowerAscii(p.deviceName).rfind(wanted, 0) == 0) {
                    chosen = p.deviceName;
                    ++matches;
                }
            }
            if (matches != 1) chosen.clear();
        }
        if (chosen.empty()) chosen = defaultName;
    });
    // Set even when chosen is empty, which leaves an empty dmDeviceName.
    forms::setFieldText(mode.dmDeviceName, chosen);

    for (const ModeField& f : modeFields()) {
        const std::string key = f.key;
        if (key == "dmDeviceName") continue;
        skippingErrors([&] {
            if (key == "dmFormName") {
                forms::setFieldText(mode.dmFormName, read(kModeSection, key, forms::fieldText(mode.dmFormName)));
                return;
            }
            // The fallback is the caller's value, except 4097 for dmFields, 122 for dmSize and,
            // with a default printer, its orientation, paper, duplex and copies. Stored text that
            // fails storedInteger leaves the field as it was; the fallback is not used then.
            std::int64_t fallback = f.small != nullptr ? mode.*f.small : mode.*f.wide;
            if (key == "dmFields") fallback = 4097;
            if (key == "dmSize") fallback = 122;
            if (system) {
                if (key == "dmOrientation") fallback = system->defaults.dmOrientation;
                if (key == "dmPaperSize") fallback = system->defaults.dmPaperSize;
                if (key == "dmDuplex") fallback = system->defaults.dmDuplex;
                if (key == "dmCopies") fallback = system->defaults.dmCopies;
            }
            const std::string text = read(kModeSection, key, std::to_string(fallback));
            if (f.small != nullptr) {
                if (auto v = storedInteger(text, INT16_MIN, INT16_MAX)) mode.*f.small = static_cast<std::int16_t>(*v);
            } else if (auto v = storedInteger(text, INT32_MIN, INT32_MAX)) {
                mode.*f.wide = static_cast<std::int32_t>(*v);
            }
        });
    }
    // Init-captures copy key and field because, before C++20, a lambda cannot capture structured
    // bindings directly.
    for (auto [key, field] : {std::pair{"wDefault", &PrinterDeviceNames::wDefault},
                              std::pair{"wDeviceOffset", &PrinterDeviceNames::wDeviceOffset},
                              std::pair{"wDriverOffset", &PrinterDeviceNames::wDriverOffset},
                              std::pair{"wOutputOffset", &PrinterDeviceNames::wOutputOffset}}) {
        skippingErrors([&, key = key, field = field] {
            const std::string text = read(kNamesSection, key, std::to_string(names.*field));
            if (auto v = storedInteger(text, INT16_MIN, INT16_MAX)) names.*field = static_cast<std::int16_t>(*v);
        });
    }
    skippingErrors([&] {
        // The field is zeroed first, so a shorter stored text leaves NULs after it; a longer one
        // is cut to the field's size.
        const std::string extra = read(kNamesSection, "extra", storedField(names.extra));
        names.extra.fill('\0');
        std::memcpy(names.extra.data(), extra.data(), std::min(extra.size(), names.extra.size()));
    });
    return chosen;
}

bool GCommonDialog::VBPrintDlg(PrintDlgArgs& a)
{
    // Reset on every call, so APIReturn_ and ExtendedError_ only ever describe this call.
    SizeControlsShown_ = true;
    APIReturn_ = 0;
    ExtendedError_ = 0;
    // The pages travel as 16-bit values.
    IntegerArgument(a.FromPage, HALVEX_MEMBER(GCommonDialog, VBPrintDlg), "FromPage");
    IntegerArgument(a.ToPage, HALVEX_MEMBER(GCommonDialog, VBPrintDlg), "ToPage");

    forms::PrintDlgRecord record;
    // The caller's Flags are kept and the options are added. Device-mode copies and a returned
    // device context are always asked for.
    std::int32_t flags = a.Flags | (a.DisablePageNumbers ? PD_NOPAGENUMS : 0) |
                         (a.DisablePrintToFile ? PD_DISABLEPRINTTOFILE : 0) | (a.DisableSelection ? PD_NOSELECTION : 0) |
                         (a.PrintToFile ? PD_PRINTTOFILE : 0) | (a.ShowPrintToFile ? 0 : PD_HIDEPRINTTOFILE) |
                         (a.PreventWarning ? PD_NOWARNING : 0) | (a.Collate ? PD_COLLATE : 0) | PD_USEDEVMODECOPIES |
                         PD_RETURNDC;
    if (a.PrintRange == eprPageNumbers) flags |= PD_PAGENUMS;
    if (a.PrintRange == eprSelection) flags |= PD_SELECTION;
    // Hook and template bits from the caller are cleared, so a hook can only come through run.hook
    // below.
    flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPHOOK | PD_ENABLESETUPTEMPLATE_C |
               PD_HIDEPRINTTOFILE);
    record.flags = flags;

    Mode mode;
    mode.dmSize = 122;
    PrinterDeviceNames names;
    // The dialog opens with the stored settings for AppTitle. Without a found printer, devNames
    // stays unset and the dialog picks its own.
    const std::string printer = RestorePrinterSettings(mode, names, a.AppTitle);
    record.devMode = std::make_shared<Mode>(handedOver(mode));
    if (!printer.empty()) record.devNames = std::make_shared<PrinterDeviceNames>(forms::makeDevNames("", printer, "", false));
    record.hwndOwner = a.Owner;
    record.nFromPage = static_cast<std::uint16_t>(a.FromPage);
    record.nToPage = static_cast<std::uint16_t>(a.ToPage);
    record.nMinPage = 1;
    record.nMaxPage = 65535;
    // PD_PRINTSETUP can only come from the caller's Flags; it also chooses the set-up hook
    // procedure and hook bit below.
    if ((record.flags & PD_PRINTSETUP) != 0) {
        // A set-up dialog: it chooses the printer and its paper, and prints nothing.
        record.caption = textLib().GetText(rt::Variant(TextNo(140351)));
        record.acceptText = textLib().GetText(rt::Variant(TextNo(6)));
    }

    HookMessages hook((record.flags & PD_PRINTSETUP) != 0 ? PrintSetupHookProc : PrintDialogHookProc);
    DialogRun run(*this, EventSink_);
    if (a.Hook) {
        run.hook(a.EventSink, record, hook,
                 (record.flags & PD_PRINTSETUP) != 0 ? PD_ENABLESETUPHOOK : PD_ENABLEPRINTHOOK);
    }

    forms::CommonDialogs& dialogs = forms::commonDialogs();
    APIReturn_ = dialogs.printDlg(record);
    // Ends the dialog run whatever the dialog returned.
    run.end();

    bool result = false;
    // 1 confirms and 0 is a cancel that leaves ExtendedError_ at 0; any other value asks the
    // dialogs for their extended error.
    if (APIReturn_ == 1) {
        result = true;
        a.hdc = record.hDC;
        // When both bits come back, the page-number range wins over the selection.
        a.PrintRange = (record.flags & PD_PAGENUMS) != 0 ? eprPageNumbers
                       : (record.flags & PD_SELECTION) != 0 ? eprSelection
                                                            : eprAll;
        a.FromPage = static_cast<std::int16_t>(record.nFromPage);
        a.ToPage = static_cast<std::int16_t>(record.nToPage);
        a.PrintToFile = (record.flags & PD_PRINTTOFILE) != 0;
        if (record.devMode) mode = *record.devMode;
        if (record.devNames) names = *record.devNames;
        // With collation on, the copies come from the record; otherwise they come from the
        // returned device mode.
        if ((record.flags & PD_COLLATE) != 0) {
            a.Collate = true;
            a.Copies = static_cast<std::int16_t>(record.nCopies);
        } else {
            a.Collate = mode.dmCollate == 1;
            a.Copies = mode.dmCopies;
        }
        // Settings are stored only on confirmation, and the returned context is reset with the
        // same handed-over mode the next dialog will start from.
        SavePrinterSettings(mode, names, fullNameOf(mode, names), a.AppTitle);
        const Mode handed = handedOver(mode);
        forms::gdi::ResetDCA(a.hdc, handed);
    } else if (APIReturn_ != 0) {
        ExtendedError_ = dialogs.extendedError();
    }
    // Set on both outcomes, so a cancel clears an earlier confirmation.
    libraryState().DialogConfirmed = result;
    return result;
}

bool GCommonDialog::VBPageSetupDlg(PageSetupDlgArgs& a)
{
    SizeControlsShown_ = true;
    APIReturn_ = 0;
    ExtendedError_ = 0;

    forms::PageSetupDlgRecord record;
    record.flags = (a.DisableMargins ? PSD_DISABLEMARGINS : 0) | (a.DisableOrientation ? PSD_DISABLEORIENTATION : 0) |
                   (a.DisablePaper ? PSD_DISABLEPAPER : 0) | (a.DisablePrinter ? PSD_DISABLEPRINTER : 0) | PSD_MARGINS;
    // 1000 / 2.54 taken as the whole number 394.
    const double factor = a.Units == epsuInches ? 394.0 : 1000.0;
    record.flags |= a.Units == epsuInches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;

    Mode mode;
    mode.dmSize = 122;
    PrinterDeviceNames names;
    const std::string printer = RestorePrinterSettings(mode, names, a.AppTitle);
    record.devMode = std::make_shared<Mode>(handedOver(mode));
    if (!printer.empty()) record.devNames = std::make_shared<PrinterDeviceNames>(forms::makeDevNames("", printer, "", false));
    record.hwndOwner = a.Owner;
    // A conversion error, such as a value too large for the result, is raised again under this
    // member's name with the margin's argument name.
    auto units = [&](float cm, const char* argument) {
        try {
            return rt::CLng(static_cast<double>(cm) * factor);
        } catch (const rt::RuntimeError& error) {
            RaiseArgumentError(error.number(), HALVEX_MEMBER(GCommonDialog, VBPageSetupDlg), argument);
        }
    };
    // RECT order is left, top, right, bottom, while the minimums follow the same order on the next
    // line.
    record.rtMargin = forms::win::RECT{units(a.LeftMargin, "LeftMargin"), units(a.TopMargin, "TopMargin"),
                                       units(a.RightMargin, "RightMargin"), units(a.BottomMargin, "BottomMargin")};
    record.rtMinMargin =
        forms::win::RECT{units(a.MinLeftMargin, "MinLeftMargin"), units(a.MinTopMargin, "MinTopMargin"),
                         units(a.MinRightMargin, "MinRightMargin"), units(a.MinBottomMargin, "MinBottomMargin")};

    HookMessages hook(PageSetupHookProc);
    DialogRun run(*this, EventSink_);
    if (a.Hook) run.hook(a.EventSink, record, hook, PSD_EnablePageSetupHook);

    const std::int32_t r = forms::commonDialogs().pageSetupDlg(record);
    run.end();

    // Only 1 confirms; the backend's -1 is a failure.
    const bool result = r == 1;
    if (result) {
        // The same factor converts back, so 985 thousandths of an inch return as 985 / 394 = 2.5
        // cm.
        auto cm = [&](std::int32_t value) { return static_cast<float>(value / factor); };
        a.LeftMargin = cm(record.rtMargin.Left);
        a.TopMargin = cm(record.rtMargin.Top);
        a.RightMargin = cm(record.rtMargin.Right);
        a.BottomMargin = cm(record.rtMargin.Bottom);
        a.MinLeftMargin = cm(record.rtMinMargin.Left);
        a.MinTopMargin = cm(record.rtMinMargin.Top);
        a.MinRightMargin = cm(record.rtMinMargin.Right);
        a.MinBottomMargin = cm(record.rtMinMargin.Bottom);
        if (record.devMode) mode = *record.devMode;
        if (record.devNames) names = *record.devNames;
        // The printer settings are written before the margins, so margins that SavePageMargine
        // refuses still leave the printer settings written.
        SavePrinterSettings(mode, names, fullNameOf(mode, names), a.AppTitle);
        SavePageMargine(a.AppTitle, a.LeftMargin, a.MinLeftMargin, a.RightMargin, a.MinRightMargin, a.TopMargin,
                        a.MinTopMargin, a.BottomMargin, a.MinBottomMargin);
    }
    libraryState().DialogConfirmed = result;
    return result;
}

std::int32_t GCommonDialog::CreatePrinterHDc(const std::string& AppTitle)
{
    Mode mode;
    mode.dmSize = 122;
    PrinterDeviceNames names;
    std::string device;
    // Any failure while restoring gives an empty device, and with it a context of 0.
    skippingErrors([&] { device = RestorePrinterSettings(mode, names, AppTitle); });
    if (device.empty()) return 0;

    std::string driver;
    // The default printer's driver is used unless an installed printer has exactly this device
    // name, with the same letter case.
    skippingErrors([&] {
        if (auto system = forms::printerSystem().defaultPrinter()) driver = system->driverName;
        for (const forms::PrinterInfo& p : forms::printerSystem().printers()) {
            if (p.deviceName != device) continue;
            driver = p.driverName;
            forms::doEvents();
            break;
        }
    });
    std::int32_t hdc = 0;
    // If creating or resetting raises, hdc keeps whatever was set before the error, 0 when
    // creating failed.
    skippingErrors([&] {
        const Mode handed = handedOver(mode);
        hdc = forms::gdi::CreateDCA(driver, device, "", &handed);
        forms::gdi::ResetDCA(hdc, handed);
    });
    return hdc;
}

void GCommonDialog::GetPageMargine(std::int32_t PrinterHDc, const std::string& AppTitle, rt::VArray& MinMargin,
                                   rt::VArray& Margin)
{
    static const char* const kMinKeys[] = {"MinLeft", "MinRight", "MinTop", "MinBottom"};
    static const char* const kKeys[] = {"Left", "Right", "Top", "Bottom"};
    // Index 0 is unused so that 1 to 4 match the arrays' 1-based slots, in the order left, right,
    // top, bottom.
    float minimum[5] = {};
    float margin[5] = {};
    for (std::int32_t i = 1; i <= 4; ++i) {
        // The caller's values serve as fallbacks; a stored text that parses replaces them.
        minimum[i] = SingleArgument(MinMargin, i, HALVEX_MEMBER(GCommonDialog, GetPageMargine), "MinMargin");
        margin[i] = SingleArgument(Margin, i, HALVEX_MEMBER(GCommonDialog, GetPageMargine), "Margin");
    }
    for (std::int32_t i = 1; i <= 4; ++i) {
        const std::string stored =
            GetPrivateSettingValue(AppTitle, kMarginSection, kMinKeys[i - 1], rt::Variant(marginText(minimum[i]))).toString();
        if (auto v = storedMargin(stored)) minimum[i] = *v;
        const std::string storedMarginText =
            GetPrivateSettingValue(AppTitle, kMarginSection, kKeys[i - 1], rt::Variant(marginText(margin[i]))).toString();
        if (auto v = storedMargin(storedMarginText)) margin[i] = *v;
    }

    namespace gdi = forms::gdi;
    // HORZSIZE and VERTSIZE are millimetres, HORZRES and VERTRES are device pixels. The zero
    // fallbacks keep the divisions below away from zero.
    std::int32_t hs = gdi::GetDeviceCaps(PrinterHDc, gdi::HORZSIZE);
    std::int32_t vs = gdi::GetDeviceCaps(PrinterHDc, gdi::VERTSIZE);
    forms::win::POINTAPI page;
    forms::win::POINTAPI offset;
    gdi::Escape(PrinterHDc, gdi::GETPHYSPAGESIZE, 0, nullptr, &page);
    gdi::Escape(PrinterHDc, gdi::GETPRINTINGOFFSET, 0, nullptr, &offset);
    std::int32_t hr = gdi::GetDeviceCaps(PrinterHDc, gdi::HORZRES);
    std::int32_t vr = gdi::GetDeviceCaps(PrinterHDc, gdi::VERTRES);
    if (hs == 0) hs = 210;
    if (vs == 0) vs = 290;
    if (hr == 0) hr = 10000;
    if (vr == 0) vr = 14000;
    // A device that reports no sheet has no border beyond its printable area.
    if (page.X == 0) page.X = hr;
    if (page.Y == 0) page.Y = vr;

    // Pixels times millimetres per pixel times 0.1 gives centimetres. With hs 210, hr 4960 and an
    // offset of 100, left ≈ 0.423. With page.X 5100, right ≈ 140 × 0.1 × 210 / 4960 − 0.423 ≈
    // 0.170.
    const double left = static_cast<double>(hs) / hr * offset.X * 0.1;
    const double right = (page.X - hr) * 0.1 * hs / hr - static_cast<float>(left);
    const double top = static_cast<double>(vs) / vr * offset.Y * 0.1;
    const double bottom = (page.Y - vr) * 0.1 * vs / vr - static_cast<float>(top);
    // A device reporting an offset larger than its border would give a negative size, which is
    // clamped to 0.
    minimum[1] = static_cast<float>(std::max(0.0, left));
    minimum[2] = static_cast<float>(std::max(0.0, right));
    minimum[3] = static_cast<float>(std::max(0.0, top));
    minimum[4] = static_cast<float>(std::max(0.0, bottom));
    // None below the unprintable border; a centimetre of the printable
    // length stays printable, a margin that does not fit is cut, the one
    // opposite it stays. The page set-up shows and returns margins fitted
    // by the same rule.
    forms::PageMargins fitted{margin[1], margin[2], margin[3], margin[4]};
    // The sheet's width and height go in centimetres, with 1.0 cm as the printable length that
    // must remain.
    forms::fitPageMargins(fitted, forms::PageMargins{minimum[1], minimum[2], minimum[3], minimum[4]}, hs * 0.1,
                          vs * 0.1, 1.0);
    margin[1] = static_cast<float>(fitted.left);
    margin[2] = static_cast<float>(fitted.right);
    margin[3] = static_cast<float>(fitted.top);
    margin[4] = static_cast<float>(fitted.bottom);

    // Both arrays get the fitted values back in slots 1 to 4.
    for (std::int32_t i = 1; i <= 4; ++i) {
        MinMargin.at(i) = rt::Variant(minimum[i]);
        Margin.at(i) = rt::Variant(margin[i]);
    }
}

void GCommonDialog::SavePageMargine(const std::string& AppTitle, float LeftMargin, float MinLeftMargin,
                                    float RightMargin, float MinRightMargin, float TopMargin, float MinTopMargin,
                                    float BottomMargin, float MinBottomMargin)
{
    struct Margin {
        const char* key;
        const char* argument;
        float value;
    };
    // Each stored key is paired with the argument name that an error for its value reports.
    const Margin values[] = {{"MinLeft", "MinLeftMargin", MinLeftMargin},
                             {"MinRight", "MinRightMargin", MinRightMargin},
                             {"MinTop", "MinTopMargin", MinTopMargin},
                             {"MinBottom", "MinBottomMargin", MinBottomMargin},
                             {"Left", "LeftMargin", LeftMargin},
                             {"Right", "RightMargin", RightMargin},
                             {"Top", "TopMargin", TopMargin},
                             {"Bottom", "BottomMargin", BottomMargin}};
    // All eight are checked, and their texts made, before the first is
    // written: a margin that is no number, or no distance the page set-up
    // could open with, leaves the stored ones as they were.
    const char* member = HALVEX_MEMBER(GCommonDialog, SavePageMargine);
    // The application name is checked before any margin.
    RequireApplicationName(member, "AppTitle", AppTitle);
    std::vector<std::string> texts;
    for (const Margin& m : values) {
        // Error 5 names the first bad value in the order above. For example, MinLeftMargin -1 is
        // reported even when LeftMargin is also out of range.
        if (!IsPageMargin(m.value)) RaiseArgumentError(5, member, m.argument);
        texts.push_back(marginText(m.value));
    }
    // A store that cannot be written is named after the member.
    AsMember(member, [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SavePrivateSettingValue(AppTitle, kMarginSection, values[i].key, rt::Variant(texts[i]));
        }
    });
}

}  // namespace halvex
