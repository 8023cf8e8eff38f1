/*
 * Keeps the grid-based mesher's one process-wide data instance, which resetBasGridBased replaces
 * with a fresh one, and raises its run-time errors with numbered texts.
 */
#include "orvelo/gridmesh/bas_grid_based.h"

#include <string>
#include <vector>

#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

BasGridBased& instance() {
    // A function-local static: built on the first call and kept for the life of the process.
    static BasGridBased data;
    return data;
}

}  // namespace

void RaiseGridSubscript(std::int32_t ix, std::int32_t iy) {
    RaiseGridText(9, quillon::TextNo(190518), {rt::Variant(ix), rt::Variant(iy)});
}

void RaiseGridText(std::int32_t number, std::int32_t text, std::initializer_list<rt::Variant> values) {
    std::vector<rt::Variant> pairs;
    std::int32_t k = 0;
    // Pairs each value with its placeholder in order, e.g. (ix, iy) gives ("|1", ix), ("|2", iy).
    for (const rt::Variant& value : values) pairs.insert(pairs.end(), {rt::Variant("|" + std::to_string(++k)), value});
    rt::raise(number, LanguageTexts().GetText(text, pairs));
}

BasGridBased& basGridBased() { return instance(); }

void resetBasGridBased() { instance() = BasGridBased{}; }

}  // namespace orvelo
