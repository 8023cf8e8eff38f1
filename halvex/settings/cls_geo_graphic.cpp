/*
 * Implements ClsGeoGraphic on library-wide state: the current font lives in
 * libraryState().CurrentFont and the two host handles in a function-local static, so every
 * instance reads and writes the same values. The checked setters report a refused value instead of
 * raising, and the stored value stays. GetTextWidth measures on the hidden company-header form and
 * falls back to an estimate per character. The scroll-bar members keep the host's
 * controlInitGraphic at 0 through FlagHeld while they set bar values.
 */
#include "halvex/services/member_name.h"
#include "halvex/settings/cls_geo_graphic.h"

#include "halvex/services/frm_firma.h"

#include <cmath>

#include "halvex/services/library_state.h"
#include "halvex/services/messages.h"
#include "halvex/services/step_errors.h"
#include "halvex/settings/settings_files.h"
#include "platform/forms/display.h"
#include "platform/forms/gdi.h"
#include "platform/forms/types.h"
#include "platform/forms/win.h"
#include "platform/runtime/errors.h"

namespace halvex {

namespace {

// The two handles hosts keep in the library.
struct KeptHandles {
    // Only stored and returned here.
    std::int32_t textObject = 0;
    std::int32_t targetDevice = 0;
};

KeptHandles& kept()
{
    static KeptHandles handles;
    return handles;
}

constexpr const char* kScrollMember = HALVEX_MEMBER(ClsGeoGraphic, SetScrollPosition);

CurrentFontRecord& font() { return libraryState().CurrentFont; }

// Counts UTF-8 characters: every byte that is not a continuation byte starts one.
std::size_t characters(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The flag holds 0 while a step runs and gets its value back after it.
class FlagHeld {
public:
    // Copies the flag before zeroing it; the destructor writes the copy back, also when the step
    // throws.
    explicit FlagHeld(std::int16_t& flag) : flag_(flag), kept_(flag) { flag_ = 0; }
    ~FlagHeld() { flag_ = kept_; }
    FlagHeld(const FlagHeld&) = delete;
    FlagHeld& operator=(const FlagHeld&) = delete;

private:
    std::int16_t& flag_;
    std::int16_t kept_;
};

}  // namespace

float ClsGeoGraphic::FontHeight() const { return font().FontHeight; }
void ClsGeoGraphic::FontHeight(float value)
{
    // Refused: reported under the member's name, and the height stays unchanged.
    if (!IsMeasure(value)) return ReportArgumentError(5, HALVEX_MEMBER(ClsGeoGraphic, FontHeight), "value");
    font().FontHeight = value;
}
std::int32_t ClsGeoGraphic::FontEscapement() const { return font().FontEscapement; }
void ClsGeoGraphic::FontEscapement(std::int32_t value) { font().FontEscapement = value; }
std::int32_t ClsGeoGraphic::FontWeight() const { return font().FontWeight; }
void ClsGeoGraphic::FontWeight(std::int32_t value)
{
    if (!IsFontWeight(value)) return ReportArgumentError(5, HALVEX_MEMBER(ClsGeoGraphic, FontWeight), "value");
    font().FontWeight = value;
}
std::int32_t ClsGeoGraphic::Font_Color() const { return font().Font_Color; }
void ClsGeoGraphic::Font_Color(std::int32_t value)
{
    if (!IsColorValue(value)) return ReportArgumentError(5, HALVEX_MEMBER(ClsGeoGraphic, Font_Color), "value");
    font().Font_Color = value;
}
bool ClsGeoGraphic::FontItalicOut() const { return font().FontItalicOut; }
void ClsGeoGraphic::FontItalicOut(bool value) { font().FontItalicOut = value; }
bool ClsGeoGraphic::FontUnderlineOut() const { return font().FontUnderlineOut; }
void ClsGeoGraphic::FontUnderlineOut(bool value) { font().FontUnderlineOut = value; }
bool ClsGeoGraphic::FontStrikeOut() const { return font().FontStrikeOut; }
void ClsGeoGraphic::FontStrikeOut(bool value) { font().FontStrikeOut = value; }
std::string ClsGeoGraphic::FontFaceName() const { return font().FontFaceName; }
void ClsGeoGraphic::FontFaceName(const std::string& value) { font().FontFaceName = value; }
std::int32_t ClsGeoGraphic::Texthand_Object() const { return kept().textObject; }
void ClsGeoGraphic::Texthand_Object(std::int32_t value) { kept().textObject = value; }
std::int32_t ClsGeoGraphic::TargetDevice_hDC() const { return kept().targetDevice; }
void ClsGeoGraphic::TargetDevice_hDC(std::int32_t value) { kept().targetDevice = value; }

float ClsGeoGraphic::GetTextWidth(const std::string& StrText, float SngFontHeight, const std::string& StrFontFaceName)
{
    // The hidden company-header form is the measuring surface: it is loaded
    // (never shown), takes the face at 25 points and measures one line; it
    // stays loaded for the next call. A height below 0, NaN or infinite is
    // the caller's mistake: no width is made of it.
    if (!(SngFontHeight >= 0.0f) || !std::isfinite(SngFontHeight))
        RaiseArgumentError(5, HALVEX_MEMBER(ClsGeoGraphic, GetTextWidth), "SngFontHeight");
    // Stays false when loading, setting the font or measuring fails; errors there are swallowed.
    bool measured = false;
    forms::TextExtent extent;
    ignoringErrors([&] {
        frmFirma& surface = firmaForm();
        surface.Load();
        forms::StdFont measuring = surface.Font();
        measuring.Name = StrFontFaceName.empty() ? font().FontFaceName : StrFontFaceName;
        // A fixed 25-point face: only the ratio of width to line height is used, so the size
        // cancels out.
        measuring.Size = 25.0f;
        surface.Font(measuring);
        extent = forms::display().measureText(surface.Font(), StrText);
        measured = true;
    });
    // A height of 0 means the current font's height.
    const double height = SngFontHeight != 0.0f ? SngFontHeight : font().FontHeight;
    // Fallback: 0.6 of the height per character. Example: height 10 and "abcd" give 24.
    if (!measured) return static_cast<float>(height * 0.6 * static_cast<double>(characters(StrText)));
    // An empty measurement gives 0 instead of a division by zero.
    if (extent.width == 0 || extent.height == 0) return 0.0f;
    // Example: height 10 and an extent of 200 x 40 give 50.
    return static_cast<float>(height * extent.width / extent.height);
}

void ClsGeoGraphic::DelPaintAndPenobject(bool& SetPaintAndPenobjectFlage, std::vector<std::int32_t>& Painthand_Object,
                                         std::vector<std::int32_t>& Penhand_Object)
{
    // Nothing was set up: the arrays and the flag are left as they are.
    if (!SetPaintAndPenobjectFlage) return;
    if (Painthand_Object.empty()) RaiseArgumentError(9, HALVEX_MEMBER(ClsGeoGraphic, DelPaintAndPenobject),
                                                     "Painthand_Object");
    if (Penhand_Object.empty()) RaiseArgumentError(9, HALVEX_MEMBER(ClsGeoGraphic, DelPaintAndPenobject),
                                                   "Penhand_Object");
    // Brush entries are not zeroed one by one; the whole array is cleared afterwards.
    for (std::int32_t brush : Painthand_Object) forms::gdi::DeleteObject(brush);
    // A released pen is forgotten, so that a second release frees nothing.
    for (std::int32_t& pen : Penhand_Object) {
        forms::gdi::DeleteObject(pen);
        pen = 0;
    }
    Painthand_Object.clear();
    SetPaintAndPenobjectFlage = false;
}

void ClsGeoGraphic::SetScrollPosition(IGraphicForm& FrmShow)
{
    try {
        // A minimised window has no size to lay the bars out on.
        if (FrmShow.WindowState() == forms::vbMinimized) return;
        forms::win::RECT rect;
        // A rectangle that cannot be read is refused; the catch below reports it instead of
        // passing it on.
        if (forms::win::GetWindowRect(FrmShow.hwnd(), rect) == 0) RaiseArgumentError(5, kScrollMember, "FrmShow");
        const std::int32_t w = rect.Right - rect.Left;
        const std::int32_t h = rect.Bottom - rect.Top;
        const std::int32_t caption = forms::win::GetSystemMetrics(forms::win::SM_CYCAPTION);
        // The horizontal bar runs along the top, 24 short of the width; the vertical bar sits 26
        // in from the right, shortened by the caption height plus 2 and 24 more. Example: w 800, h
        // 600, caption 20 give 776 x 16 at (0, 0) and 18 x 554 at (774, 0).
        forms::win::MoveWindow(FrmShow.HSbgrh().hwnd(), 0, 0, w - 24, 16, 1);
        forms::win::MoveWindow(FrmShow.VSbgrh().hwnd(), w - 26, 0, 18, h - (caption + 2) - 24, 1);
    } catch (const rt::RuntimeError&) {
        ReportMemberErrorQuietly(kScrollMember);
    }
}

void ClsGeoGraphic::SetVertAndHorzScrollBar(IScrollBar& HSbgrh, IScrollBar& VSbgrh, std::int16_t& controlInitGraphic)
{
    // The flag reads 0 only for the two assignments below.
    FlagHeld held(controlInitGraphic);
    HSbgrh.Value(0);
    VSbgrh.Value(0);
}

void ClsGeoGraphic::SetVertAndHorzScrollBarValus(IScrollBar& HSbgrh, IScrollBar& VSbgrh,
                                                 std::int16_t& controlInitGraphic, std::int32_t& HorzValue,
                                                 std::int32_t& VertValue)
{
    FlagHeld held(controlInitGraphic);
    // The values are copied in; HorzValue and VertValue themselves are never changed.
    for (auto [bar, value] : {std::pair<IScrollBar*, std::int32_t>{&HSbgrh, HorzValue}, {&VSbgrh, VertValue}}) {
        // A failing bar is passed over, and the other bar is still set.
        ignoringErrors([bar = bar, value = value] {
            // Example: Min 0, Max 100 and value 150 set the bar to 100.
            if (value < bar->Min()) {
                bar->Value(bar->Min());
            } else if (value > bar->Max()) {
                bar->Value(bar->Max());
            } else {
                bar->Value(value);
            }
        });
    }
}

}  // namespace halvex
