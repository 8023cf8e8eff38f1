/*
 * Holds one process-wide set of outside objects, each accessor creating its object with its
 * default constructor on the first call and handing out the same object after that. The wait
 * window is not owned: it is looked up through a registered function on every use. The message
 * helpers format numbers with std::to_chars, which ignores the process locale, and then swap in
 * the user's decimal separator. RaiseText numbers its values as |1, |2, ... for the text provider.
 */
#include "orvelo/project/services.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "halvex/interface/enums.h"
#include "halvex/services/input_checks.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

// Each pointer owns its object; waitWindowSource only finds a window owned elsewhere.
struct ProgramServices {
    std::unique_ptr<drovik::ClsRunControl> runControl;
    std::unique_ptr<drovik::ClsProjectReader> projectReader;
    std::unique_ptr<drovik::ClsNetSettings> netSettings;
    std::unique_ptr<drovik::ClsGeometryHelper> geometryHelper;
    std::unique_ptr<drovik::ClsFileCheck> fileCheck;
    std::unique_ptr<drovik::ClsPointListTools> pointListTools;
    std::unique_ptr<drovik::ClsProjectPacker> projectPacker;
    std::unique_ptr<quillon::ClsLanguageText> languageTexts;
    std::unique_ptr<halvex::ClsValmor> sharedServices;
    std::function<drovik::ClsWaitWindow*()> waitWindowSource;
};

ProgramServices& services() {
    static ProgramServices s;
    return s;
}

template <class T>
T& createdOnFirstUse(std::unique_ptr<T>& reference) {
    // A reference taken earlier must not be used after resetServices or useLanguageTexts has
    // replaced the object.
    if (!reference) reference = std::make_unique<T>();
    return *reference;
}

}  // namespace

drovik::ClsRunControl& RunControl() { return createdOnFirstUse(services().runControl); }
drovik::ClsProjectReader& ProjectReader() { return createdOnFirstUse(services().projectReader); }
drovik::ClsNetSettings& NetSettings() { return createdOnFirstUse(services().netSettings); }
drovik::ClsGeometryHelper& GeometryHelper() { return createdOnFirstUse(services().geometryHelper); }
drovik::ClsFileCheck& FileCheck() { return createdOnFirstUse(services().fileCheck); }
drovik::ClsPointListTools& PointListTools() { return createdOnFirstUse(services().pointListTools); }
drovik::ClsProjectPacker& ProjectPacker() { return createdOnFirstUse(services().projectPacker); }
quillon::ClsLanguageText& LanguageTexts() { return createdOnFirstUse(services().languageTexts); }
halvex::ClsValmor& SharedServices() { return createdOnFirstUse(services().sharedServices); }

// The source is asked anew on every call, so callers get the window of whatever operation runs at
// that moment.
drovik::ClsWaitWindow* OperationWaitWindow() {
    const auto& source = services().waitWindowSource;
    return source ? source() : nullptr;
}

bool OperationStopRequested(bool advance) {
    drovik::ClsWaitWindow* window = OperationWaitWindow();
    if (window == nullptr) return false;
    bool cancelled = false;
    // UpdateProgress reports a press of Stop through the cancelled out-parameter.
    window->UpdateProgress(advance, cancelled);
    // A stop ends the run without saving, wherever it is noticed: nothing
    // of a stopped run is ever taken as finished.
    if (cancelled) RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving));
    return cancelled;
}

void SetOperationProgressMax(std::int64_t steps) {
    drovik::ClsWaitWindow* window = OperationWaitWindow();
    if (window == nullptr) return;
    // For example, 3,000,000,000 steps become 2147483647, and a negative count becomes 0.
    window->ProgressMax(static_cast<std::int32_t>(std::clamp<std::int64_t>(steps, 0, INT32_MAX)));
}

void SetOperationWaitWindowSource(std::function<drovik::ClsWaitWindow*()> source) {
    services().waitWindowSource = std::move(source);
}

// Assigning a fresh struct destroys every created object and drops the registered source.
void resetServices() { services() = ProgramServices{}; }

void useLanguageTexts(std::unique_ptr<quillon::ClsLanguageText> texts) {
    services().languageTexts = std::move(texts);
}

namespace {

// The number in the C locale's form whatever the process's locale, then
// with the user's decimal separator.
std::string localeNumber(double value, std::chars_format format, int precision) {
    // NaN and infinities are caught here, before to_chars, so they get fixed words.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0 ? "+Inf" : "-Inf";
    // 400 bytes hold the longest fixed form: 1e308 with 17 decimals needs about 327 characters
    // plus a sign.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, format, precision);
    // If to_chars fails, the text is empty.
    std::string shown(text, written.ec == std::errc() ? written.ptr : text);
    // Every '.' is replaced, so 3.25 shows as "3,25" where the separator is a comma.
    if (halvex::SystemDecimalType() == halvex::SystemComma) std::replace(shown.begin(), shown.end(), '.', ',');
    return shown;
}

}  // namespace

std::string MessageNumber(double value, int digits) {
    // Digits are held to 1 .. 17; a request for 0 digits gives 1.
    return localeNumber(value, std::chars_format::general, std::clamp(digits, 1, 17));
}

std::string MessageDecimals(double value, int decimals) {
    return localeNumber(value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
}

std::string MessagePlace(double x, double y, int digits) {
    const bool comma = halvex::SystemDecimalType() == halvex::SystemComma;
    // With a decimal comma, "1,5, 2" would be ambiguous; "1,5; 2" is not.
    return MessageNumber(x, digits) + (comma ? "; " : ", ") + MessageNumber(y, digits);
}

void RaiseText(std::int32_t number, std::int32_t text, std::initializer_list<rt::Variant> values) {
    std::vector<rt::Variant> pairs;
    std::int32_t k = 0;
    // The values become the pairs "|1", v1, "|2", v2, ... in the order given.
    for (const rt::Variant& value : values) pairs.insert(pairs.end(), {rt::Variant("|" + std::to_string(++k)), value});
    rt::raise(number, LanguageTexts().GetText(text, pairs));
}

void RaiseGeneratorFault(std::int32_t number, const char* file, int line) {
    const std::string path = file != nullptr ? file : "";
    const std::size_t slash = path.find_last_of("/\\");
    RaiseText(number, quillon::TextNo(190540),
              {rt::Variant(path.substr(slash == std::string::npos ? 0 : slash + 1) + " " + std::to_string(line))});
}

}  // namespace orvelo
