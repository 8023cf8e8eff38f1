/*
 * Builds the item names that the settings dialogs list for each family and program kind, and
 * carries SettingClass's Show and Read members for lines, paints, ordinates, fonts and display
 * flags. Every host array is 1-based: element 0 is neither read nor written, and the first array's
 * size minus one sets the item count. A Show member hands runShow three steps: load validated
 * copies into the one shared working state, open the family's dialog, and copy back only when the
 * dialog set DialogConfirmed. A Read member hands runRead a length check, a file reader and a
 * defaults filler.
 */
#include "halvex/services/member_name.h"
#include "halvex/settings/setting_class.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "halvex/interface/enums.h"
#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "halvex/settings/settings_dialogs.h"
#include "halvex/settings/settings_state.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/screen.h"
#include "platform/forms/types.h"
#include "platform/runtime/errors.h"

namespace halvex {

namespace {

using quillon::TextNo;

// One name of an item list: a text, optionally followed by a number or by
// ">=" and a number.
struct ItemName {
    // 1-based index of the item this name belongs to.
    std::size_t item;
    // Text number looked up through textLib() when the names are built.
    std::int32_t text;
    // Appended as it is after the looked-up text.
    std::string suffix;
};

void addGroup(std::vector<ItemName>& names, std::size_t start, std::int32_t text)
{
    // Adds fourteen consecutive items, start+1 to start+14, all with one text: suffixes 1 to 13
    // and then >=14. With start 5 the group covers items 6 to 19.
    for (std::size_t n = 1; n <= 13; ++n) names.push_back({start + n, text, std::to_string(n)});
    names.push_back({start + 14, text, ">=14"});
}

std::vector<ItemName> plain(std::initializer_list<std::int32_t> texts)
{
    std::vector<ItemName> names;
    // Numbers the texts from 1 in the order given, with no suffix.
    std::size_t item = 1;
    for (std::int32_t t : texts) names.push_back({item++, t, ""});
    return names;
}

std::vector<ItemName> lineNames(std::int32_t kind)
{
    // A kind not listed here, such as 3, gets no line names, so every item's name stays empty.
    switch (kind) {
        case 1:
        case 2:
            return plain({TextNo(140020), TextNo(140021), TextNo(140038), TextNo(80052),  TextNo(140017),
                          TextNo(102),    TextNo(140018), TextNo(140039), TextNo(140027), TextNo(148),
                          TextNo(140040), TextNo(140041), TextNo(140042), TextNo(80004),  TextNo(160012),
                          TextNo(30062),  TextNo(140016), TextNo(147),    TextNo(140022), TextNo(140015),
                          TextNo(140025), TextNo(140026), TextNo(140028), TextNo(140029), TextNo(140030),
                          TextNo(140031), TextNo(140032), TextNo(140033), TextNo(140034), TextNo(120064),
                          TextNo(140035), TextNo(140036), TextNo(10113),  TextNo(160006), TextNo(140037)});
        case 4: {
            std::vector<ItemName> names =
                plain({TextNo(140043), TextNo(140027), TextNo(148), TextNo(147), TextNo(140044)});
            // Items 1 to 5 are plain, followed by the group at items 6 to 19.
            addGroup(names, 5, TextNo(140024));
            return names;
        }
        case 9:
        case 10: {
            std::vector<ItemName> names = plain({TextNo(148), TextNo(140027), TextNo(140023), TextNo(140045),
                                                 TextNo(140046), TextNo(140047), TextNo(140048), TextNo(140049)});
            // Both kinds share items 1 to 8. Kind 9 adds item 9, and kind 10 adds items 9 to 12
            // with texts of their own.
            if (kind == 9) {
                names.push_back({9, TextNo(140019), ""});
            } else {
                names.push_back({9, TextNo(30079), ""});
                names.push_back({10, TextNo(140050), ""});
                names.push_back({11, TextNo(140051), ""});
                names.push_back({12, TextNo(140052), ""});
            }
            return names;
        }
        default: return {};
    }
}

std::vector<ItemName> paintNames(std::int32_t kind)
{
    switch (kind) {
        case 1:
        case 2: {
            std::vector<ItemName> names =
                plain({TextNo(80004), TextNo(160012), TextNo(140053), TextNo(140054), TextNo(140055), TextNo(140056),
                       TextNo(140057), TextNo(120064), TextNo(140063), TextNo(140064), TextNo(160006)});
            // The groups in the order the names were always filled.
            addGroup(names, 11, TextNo(140058));
            addGroup(names, 39, TextNo(140059));
            addGroup(names, 53, TextNo(140060));
            addGroup(names, 25, TextNo(140061));
            addGroup(names, 67, TextNo(140062));
            return names;
        }
        case 9:
            return plain({TextNo(140047), TextNo(140048), TextNo(140049), TextNo(140065), TextNo(140066), TextNo(140067)});
        case 10: return plain({TextNo(140047), TextNo(140048), TextNo(140049), TextNo(140052)});
        default: return {};
    }
}

std::vector<ItemName> ordinateNames(std::int32_t kind)
{
    switch (kind) {
        case 1:
        case 2:
            return plain({TextNo(140080), TextNo(140075), TextNo(140079), TextNo(140082), TextNo(140081),
                          TextNo(140074), TextNo(140076), TextNo(140083), TextNo(140088), TextNo(140089),
                          TextNo(140071), TextNo(140072), TextNo(140070), TextNo(140073), TextNo(140078),
                          TextNo(140077), TextNo(140085), TextNo(140086), TextNo(140084), TextNo(140087)});
        case 4: return plain({TextNo(140068), TextNo(140069)});
        case 9:
            return plain({TextNo(30062), TextNo(140048), TextNo(140049), TextNo(140090), TextNo(140091), TextNo(140092)});
        case 10:
            return plain({TextNo(30062), TextNo(140048), TextNo(140049), TextNo(140090), TextNo(140091), TextNo(140092),
                          TextNo(140093)});
        default: return {};
    }
}

std::vector<ItemName> fontNames(std::int32_t kind)
{
    // Kinds 1 and 3 have one font item, kinds 2 and 4 five, and kinds 9 and 10 four.
    switch (kind) {
        case 1: return plain({TextNo(140095)});
        case 2: return plain({TextNo(140094), TextNo(96), TextNo(148), TextNo(102), TextNo(147)});
        case 3: return plain({TextNo(140094)});
        case 4: return plain({TextNo(140096), TextNo(96), TextNo(148), TextNo(102), TextNo(147)});
        case 9: return plain({TextNo(140097), TextNo(96), TextNo(148), TextNo(102)});
        case 10: return plain({TextNo(140158), TextNo(96), TextNo(148), TextNo(102)});
        default: return {};
    }
}

std::vector<ItemName> displayNames(std::int32_t kind)
{
    switch (kind) {
        case 1:
            return plain({TextNo(140100), TextNo(160012), TextNo(140015), TextNo(140099), TextNo(140102), TextNo(10030),
                          TextNo(120064)});
        case 2:
            return plain({TextNo(140100), TextNo(160012), TextNo(140015), TextNo(140099), TextNo(140102), TextNo(10030),
                          TextNo(140196), TextNo(147),    TextNo(140101), TextNo(140016), TextNo(140038), TextNo(140017),
                          TextNo(140018), TextNo(80052),  TextNo(140103), TextNo(140104), TextNo(140241), TextNo(140105)});
        case 9:
            return plain({TextNo(30087), TextNo(140106), TextNo(140107), TextNo(140108), TextNo(140049), TextNo(140048),
                          TextNo(140109), TextNo(140019), TextNo(140110)});
        case 10:
            return plain({TextNo(30087), TextNo(140106), TextNo(140107), TextNo(140108), TextNo(140049), TextNo(140048),
                          TextNo(140109)});
        default: return {};
    }
}

// The Show member of a family, as its messages name it.
std::string showMember(SettingsFamily family)
{
    switch (family) {
        case SettingsFamily::Line: return HALVEX_MEMBER(SettingClass, ShowLineSetting);
        case SettingsFamily::Paint: return HALVEX_MEMBER(SettingClass, ShowPaintSetting);
        case SettingsFamily::Ordinate: return HALVEX_MEMBER(SettingClass, ShowOrdinateSetting);
        case SettingsFamily::Font: return HALVEX_MEMBER(SettingClass, ShowFontSetting);
        case SettingsFamily::Display: return HALVEX_MEMBER(SettingClass, ShowDisplayVal);
    }
    // Reached only for a value outside the five families, which gets the plain class name.
    return "SettingClass";
}

// The error being handled, reported under the member's name.
void reportTrapped(SettingsFamily family)
{
    ReportMemberErrorQuietly(showMember(family));
}

// A program kind that is no member of MirvaPrograms has no settings: the
// member is refused, naming it, instead of handing back empty arrays
// without a word.
void requireProgramKind(const std::string& member)
{
    const std::int32_t kind = libraryState().ProgramKind;
    // Only kinds 0 to ProgBOHR pass. Kind 0 passes here; runShow refuses it separately, while the
    // Read members go on to their readers.
    if (kind < 0 || kind > ProgBOHR) RaiseArgumentError(5, member, "MirvaProg");
}

// Arrays of one item each that must be as long as the first: error 5 naming
// the first one that is not.
void requireSameLength(const std::string& member, std::size_t size,
                       std::initializer_list<std::pair<std::size_t, const char*>> others)
{
    // Sizes are compared in the order listed, and only the first mismatch is named. With sizes 6,
    // 6 and 4, the third array is named.
    for (const auto& [otherSize, name] : others) {
        if (otherSize != size) RaiseArgumentError(5, member, name);
    }
}

// The steps every Read member shares: the checks of the call, then the
// family's reading procedure. A call refused by its checks is reported
// under the member's name, as the Show members report theirs; nothing is
// thrown to the host. Under a program kind outside MirvaPrograms no family
// has items or defaults (the fill colours and ordinates of a kind without
// their own have none either): the host's arrays stay as they came in, in
// every family alike, as a refused Show leaves them. A call refused for its
// arrays gets the family's defaults (an item beyond a shorter array is
// skipped).
void runRead(const std::string& member, const std::function<void()>& check, const std::function<void()>& read,
             const std::function<void()>& defaults)
{
    try {
        requireProgramKind(member);
    } catch (const rt::RuntimeError&) {
        ReportMemberErrorQuietly(member);
        // A refused kind returns before the defaults run, so the host arrays keep their contents.
        return;
    }
    try {
        check();
    } catch (const rt::RuntimeError&) {
        ReportMemberErrorQuietly(member);
        // A failed check is reported, and then the defaults filler runs on the arrays as they are.
        defaults();
        return;
    }
    // Reached only when both checks passed.
    read();
}

// The steps every Show member shares around its family's own ones. `load`
// fills the working arrays from the host (raising before anything of the
// host changes), `show` opens the dialog, `copyBack` writes the working
// arrays into the host's. Errors are reported; the host's arrays then stay.
void runShow(std::size_t arraySize, SettingsFamily family, const std::function<void(std::size_t)>& load,
             const std::function<void()>& show, const std::function<void()>& copyBack)
{
    // The dialogs share one working state: a second one (from a timer of
    // the host, say) while one is open is refused and leaves it alone.
    static bool open = false;
    if (open) {
        try {
            // The refusal is reported inside its own try, so a raising ReportError does not throw
            // out of this call. The dialog already open and its working state are left alone.
            ReportError(5, textLib().GetText(rt::Variant(TextNo(140280))));
        } catch (const rt::RuntimeError&) {
        }
        return;
    }
    open = true;
    // Its destructor clears the flag on every way out of this function.
    struct Closed {
        ~Closed() { open = false; }
    } closed;
    forms::Screen& screen = forms::screen();
    SettingsWorkingState& s = settingsState();
    try {
        // The hourglass lasts until the end. The catch below takes any exception, so the default
        // pointer is restored on every path.
        screen.MousePointer(forms::vbHourglass);
        requireProgramKind(showMember(family));
        // Kind 0: MirvaProg not set yet, no item to name and nothing a Save
        // could write.
        if (libraryState().ProgramKind == 0) RaiseArgumentError(5, showMember(family), "MirvaProg");
        // Element 0 is unused, so a host array of size 6 gives n 5 and items 1 to 5. An empty
        // array gives 0 instead of wrapping around.
        const std::size_t n = arraySize > 0 ? arraySize - 1 : 0;
        // The checked conversion raises if n does not fit the count, and the catch below reports
        // that.
        s.SettingItemCount = rt::toIntegerChecked(static_cast<long long>(n));
        RefreshSettingsDir();
        s.SettingItemNames = SettingItemNamesFor(family, libraryState().ProgramKind, n);
        // Cleared before loading, so only a confirmation made during this call leads to copyBack.
        libraryState().DialogConfirmed = false;
        // load raises before any host array changes, and then neither show nor copyBack runs.
        load(n);
        show();
        if (libraryState().DialogConfirmed) copyBack();
    } catch (...) {
        reportTrapped(family);
    }
    screen.MousePointer(forms::vbDefault);
    // The working state is replaced by a fresh one that keeps only the item count and the
    // font-name flag. The arrays and names of this call do not carry into the next.
    SettingsWorkingState released;
    released.SettingItemCount = s.SettingItemCount;
    released.FontNameChangeable = s.FontNameChangeable;
    s = std::move(released);
}

template <class T, class U>
void copyItems(std::vector<T>& to, const std::vector<U>& from, std::size_t n)
{
    // The result always has n + 1 elements. Element 0 and any item past the end of from hold T{}:
    // with n 5 and from of size 3, items 1 and 2 are copied and items 3 to 5 get the default.
    to.assign(n + 1, T{});
    for (std::size_t k = 1; k <= n && k < from.size(); ++k) to[k] = static_cast<T>(from[k]);
}

// copyItems for values a settings file keeps: a value that is no finite
// number (NaN, an infinity) is refused with error 6, one the family's
// reader would not take back (settings_files.h) with error 5, each naming
// the member and the argument before the dialog opens.
template <class T, class U, class Valid>
void copyValid(std::vector<T>& to, const std::vector<U>& from, std::size_t n, const char* member, const char* argument,
               Valid valid)
{
    // Every item is checked before anything is copied, so a refused value leaves the working array
    // unchanged. The argument is named with its index, such as Thickness_Line(3).
    for (std::size_t k = 1; k <= n && k < from.size(); ++k) {
        const std::string element = argument + ("(" + std::to_string(k) + ")");
        // The finiteness test is compiled only for floating-point sources; integer arrays go
        // straight to valid.
        if constexpr (std::is_floating_point_v<U>) {
            if (!std::isfinite(from[k])) RaiseArgumentError(6, member, element);
        }
        if (!valid(from[k])) RaiseArgumentError(5, member, element);
    }
    copyItems(to, from, n);
}

template <class T, class U>
void copyBackItems(std::vector<T>& host, const std::vector<U>& working)
{
    // Copies items 1 up to the shorter of the two arrays. Host element 0 and the host's size stay
    // unchanged, and host items past the working array keep their values.
    for (std::size_t k = 1; k < host.size() && k < working.size(); ++k) host[k] = static_cast<T>(working[k]);
}

}  // namespace

std::vector<std::string> SettingItemNamesFor(SettingsFamily family, std::int32_t kind, std::size_t n)
{
    std::vector<ItemName> table;
    switch (family) {
        case SettingsFamily::Line: table = lineNames(kind); break;
        case SettingsFamily::Paint: table = paintNames(kind); break;
        case SettingsFamily::Ordinate: table = ordinateNames(kind); break;
        case SettingsFamily::Font: table = fontNames(kind); break;
        case SettingsFamily::Display: table = displayNames(kind); break;
    }
    // Returns n + 1 names. Element 0 and every item without a table entry are empty strings, and a
    // name numbered above n is dropped. For lines under kind 4 with n 3, only the first three
    // plain names are filled.
    std::vector<std::string> names(n + 1);
    for (const ItemName& name : table) {
        if (name.item > n) continue;  // a shorter host array takes the first names only
        // The text is fetched through textLib() and the suffix added after it, such as a group
        // text followed by 13 or >=14.
        names[name.item] = textLib().GetText(rt::Variant(name.text)) + name.suffix;
    }
    return names;
}

void SettingClass::ShowLineSetting(std::vector<std::int32_t>& color_Value, std::vector<std::int32_t>& Style_Line,
                                   std::vector<float>& Thickness_Line)
{
    SettingsWorkingState& s = settingsState();
    // The item count comes from color_Value. The other two arrays are validated and copied only as
    // far as both that count and their own length reach.
    runShow(
        color_Value.size(), SettingsFamily::Line,
        [&](std::size_t n) {
            const char* member = HALVEX_MEMBER(SettingClass, ShowLineSetting);
            // Checked in this order, so an invalid colour is reported before any style or width is
            // examined.
            copyValid(s.SettingColors, color_Value, n, member, "color_Value", IsLineColor);
            copyValid(s.SettingLineStyles, Style_Line, n, member, "Style_Line", IsLineStyle);
            copyValid(s.SettingLineWidths, Thickness_Line, n, member, "Thickness_Line", IsMeasure);
        },
        [] { showLineDialog(); },
        [&] {
            copyBackItems(color_Value, s.SettingColors);
            copyBackItems(Style_Line, s.SettingLineStyles);
            copyBackItems(Thickness_Line, s.SettingLineWidths);
        });
}

void SettingClass::ReadLineSetting(std::vector<std::int32_t>& color_Value, std::vector<std::int32_t>& Style_Line,
                                   std::vector<float>& Thickness_Line)
{
    const std::string member = HALVEX_MEMBER(SettingClass, ReadLineSetting);
    const LineArrays arrays{color_Value, Style_Line, Thickness_Line};
    runRead(
        member,
        [&] {
            // Both other arrays must match color_Value's length; otherwise the defaults filler
            // runs instead of the file reader.
            requireSameLength(member, color_Value.size(),
                              {{Style_Line.size(), "Style_Line"}, {Thickness_Line.size(), "Thickness_Line"}});
        },
        [&] { ReadLineFile(arrays); }, [&] { DefaultLineSettings(arrays); });
}

void SettingClass::ShowPaintSetting(std::vector<std::int32_t>& color_Value)
{
    SettingsWorkingState& s = settingsState();
    runShow(
        color_Value.size(), SettingsFamily::Paint,
        [&](std::size_t n) {
            copyValid(s.SettingColors, color_Value, n, HALVEX_MEMBER(SettingClass, ShowPaintSetting), "color_Value",
                      IsColorValue);
        },
        [] { showPaintDialog(); }, [&] { copyBackItems(color_Value, s.SettingColors); });
}

void SettingClass::ReadPaintSetting(std::vector<std::int32_t>& color_Value)
{
    const std::string member = HALVEX_MEMBER(SettingClass, ReadPaintSetting);
    runRead(
        member, [] {}, [&] { ReadPaintFile(color_Value); },
        [&] { DefaultPaintColors(color_Value); });
}

void SettingClass::ShowOrdinateSetting(std::vector<float>& SngOrdinateVal)
{
    SettingsWorkingState& s = settingsState();
    runShow(
        SngOrdinateVal.size(), SettingsFamily::Ordinate,
        [&](std::size_t n) {
            // Each ordinate must pass IsMeasure, and a NaN or an infinity is refused first with
            // error 6.
            copyValid(s.SettingOrdinates, SngOrdinateVal, n, HALVEX_MEMBER(SettingClass, ShowOrdinateSetting),
                      "SngOrdinateVal", IsMeasure);
        },
        [] { showOrdinateDialog(); },
        [&] { copyBackItems(SngOrdinateVal, s.SettingOrdinates); });
}

void SettingClass::ReadOrdinateSetting(std::vector<float>& SngOrdinateVal)
{
    const std::string member = HALVEX_MEMBER(SettingClass, ReadOrdinateSetting);
    runRead(
        member, [] {}, [&] { ReadOrdinateFile(SngOrdinateVal); },
        [&] { DefaultOrdinateValues(SngOrdinateVal); });
}

void SettingClass::ShowFontSetting(std::vector<std::string>& StrFontFaceName, std::vector<float>& SngFontSize,
                                   std::vector<std::int32_t>& LngFontEscapement, std::vector<std::int32_t>& LngFontWeight,
                                   std::vector<bool>& BlnFontItalicOut, std::vector<bool>& BlnFontUnderlineOut,
                                   std::vector<bool>& BlnFontStrikeOut, std::vector<std::int32_t>& LngFont_Color,
                                   const bool* FontNameFlagInput)
{
    SettingsWorkingState& s = settingsState();
    runShow(
        StrFontFaceName.size(), SettingsFamily::Font,
        [&](std::size_t n) {
            // A null pointer counts as false. The flag survives the working-state reset at the end
            // of runShow and decides whether the default-font button shows.
            s.FontNameChangeable = FontNameFlagInput != nullptr && *FontNameFlagInput;
            // Face names and the three style flags are taken without checks. Sizes, escapements,
            // weights and colours must each pass their reader's test first.
            copyItems(s.SettingFontFaceNames, StrFontFaceName, n);
            const char* member = HALVEX_MEMBER(SettingClass, ShowFontSetting);
            copyValid(s.SettingFontSizes, SngFontSize, n, member, "SngFontSize", IsFontSize);
            copyValid(s.SettingFontEscapements, LngFontEscapement, n, member, "LngFontEscapement", IsFontEscapement);
            copyValid(s.SettingFontWeights, LngFontWeight, n, member, "LngFontWeight", IsFontWeight);
            copyItems(s.SettingFontItalic, BlnFontItalicOut, n);
            copyItems(s.SettingFontUnderline, BlnFontUnderlineOut, n);
            copyItems(s.SettingFontStrikeOut, BlnFontStrikeOut, n);
            copyValid(s.SettingFontColors, LngFont_Color, n, member, "LngFont_Color", IsColorValue);
        },
        [] { showFontDialog(); },
        [&] {
            // The eight arrays are copied back in the order they were loaded, each only as far as
            // its own length.
            copyBackItems(StrFontFaceName, s.SettingFontFaceNames);
            copyBackItems(SngFontSize, s.SettingFontSizes);
            copyBackItems(LngFontEscapement, s.SettingFontEscapements);
            copyBackItems(LngFontWeight, s.SettingFontWeights);
            copyBackItems(BlnFontItalicOut, s.SettingFontItalic);
            copyBackItems(BlnFontUnderlineOut, s.SettingFontUnderline);
            copyBackItems(BlnFontStrikeOut, s.SettingFontStrikeOut);
            copyBackItems(LngFont_Color, s.SettingFontColors);
        });
}

void SettingClass::ReadFontSetting(std::vector<std::string>& StrFontFaceName, std::vector<float>& SngFontSize,
                                   std::vector<std::int32_t>& LngFontEscapement, std::vector<std::int32_t>& LngFontWeight,
                                   std::vector<bool>& BlnFontItalicOut, std::vector<bool>& BlnFontUnderlineOut,
                                   std::vector<bool>& BlnFontStrikeOut, std::vector<std::int32_t>& LngFont_Color)
{
    const std::string member = HALVEX_MEMBER(SettingClass, ReadFontSetting);
    const FontArrays arrays{StrFontFaceName,  SngFontSize,         LngFontEscapement, LngFontWeight,
                            BlnFontItalicOut, BlnFontUnderlineOut, BlnFontStrikeOut,  LngFont_Color};
    runRead(
        member,
        [&] {
            // Every font array must match the face-name array's length, and the first that does
            // not is named.
            requireSameLength(member, StrFontFaceName.size(),
                              {{SngFontSize.size(), "SngFontSize"}, {LngFontEscapement.size(), "LngFontEscapement"},
                               {LngFontWeight.size(), "LngFontWeight"}, {BlnFontItalicOut.size(), "BlnFontItalicOut"},
                               {BlnFontUnderlineOut.size(), "BlnFontUnderlineOut"},
                               {BlnFontStrikeOut.size(), "BlnFontStrikeOut"}, {LngFont_Color.size(), "LngFont_Color"}});
        },
        [&] { ReadFontFile(arrays); }, [&] { DefaultFontSettings(arrays); });
}

void SettingClass::ShowDisplayVal(std::vector<bool>& BlnDisplayVal)
{
    SettingsWorkingState& s = settingsState();
    runShow(
        BlnDisplayVal.size(), SettingsFamily::Display,
        [&](std::size_t n) { copyItems(s.SettingDisplayFlags, BlnDisplayVal, n); }, [] { showDisplayDialog(); },
        [&] { copyBackItems(BlnDisplayVal, s.SettingDisplayFlags); });
}

void SettingClass::ReadDisplayVal(std::vector<bool>& BlnDisplayVal)
{
    const std::string member = HALVEX_MEMBER(SettingClass, ReadDisplayVal);
    runRead(
        member, [] {}, [&] { ReadDisplayFile(BlnDisplayVal); },
        [&] { DefaultDisplayValues(BlnDisplayVal); });
}

}  // namespace halvex
