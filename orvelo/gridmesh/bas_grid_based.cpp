#include "orvelo/gridmesh/bas_grid_based.h"

#include <string>
#include <vector>

#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

BasGridBased& instance() {
    static BasGridBased data;
    return data;
}

}  // namespace

void RaiseGridSubscript(std::int32_t ix, std::int32_t iy) {
    RaiseGridText(9, quillon::TextNo(190518), {rt::Variant(ix), rt::Variant(iy)});
}

void RaiseGridText(std::int32_t number, std::int32_t text, std::initializer_list<rt::Variant> values) {
    RaiseText(number, text, values);
}

BasGridBased& basGridBased() { return instance(); }

void resetBasGridBased() { instance() = BasGridBased{}; }

}  // namespace orvelo
