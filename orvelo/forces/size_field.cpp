/*
 * Turns per-element plate forces into a per-node target element size. RecoverCornerValues computes
 * each element's corner values (or their mean per element) into a 1-based CornerTable.
 * AverageAtNodes takes that table and averages the corner values meeting at each node.
 * ApplySymmetry may zero the nodal values on the largest-x edge, and TargetSizeField maps the
 * nodal magnitudes linearly between the largest and smallest element size. A failure inside a step
 * is raised again with its error number kept and a message naming the element or node.
 */
#include "orvelo/forces/size_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "orvelo/forces/float_checks.h"
#include "orvelo/forces/plate_elements.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/runtime/errors.h"

namespace orvelo {

using forces::checkedDivide;
using forces::checkedSingle;

namespace {

// The cause of a failed step of the force recovery in the user's language:
// a value beyond the range of a Single (6), a corner that is no node with
// computed values (9), a division by zero (11); any other error keeps its
// own description.
std::string causeText(const rt::RuntimeError& error) {
    const std::int32_t textNo = error.number() == 6    ? quillon::TextNo(190428)
                                : error.number() == 9  ? quillon::TextNo(190429)
                                : error.number() == 11 ? quillon::TextNo(190430)
                                                       : 0;
    return textNo == 0 ? error.description() : LanguageTexts().GetText(rt::Variant(textNo));
}

// An element whose forces cannot be computed (a degenerate element, values
// that overflow) is named with its corners and group, so that the message
// says where the fault lies; the error number is kept.
[[noreturn]] void raiseElementFault(const rt::RuntimeError& error, std::size_t element, int corners,
                                    const std::array<std::int16_t, 5>& nodes, std::int16_t group) {
    std::string cornerList;
    // Joins nodes[1..corners], since slot 0 is unused; corners 12, 13 and 20 give "12, 13, 20".
    for (int k = 1; k <= corners; ++k) cornerList += (k > 1 ? ", " : "") + std::to_string(nodes[static_cast<std::size_t>(k)]);
    // The text's placeholders |1 to |4 take the element number, the corner list, the group and the
    // cause.
    rt::raise(error.number(),
              LanguageTexts().GetText(quillon::TextNo(190426),
                                      {rt::Variant("|1"), rt::Variant(static_cast<std::int32_t>(element)), rt::Variant("|2"),
                                       rt::Variant(cornerList), rt::Variant("|3"), rt::Variant(group), rt::Variant("|4"),
                                       rt::Variant(causeText(error))}));
}

}  // namespace

CornerTable RecoverCornerValues(const InternalForcesData& net, bool keepCornerValues) {
    // A negative count counts as zero. The tables are indexed from 1, so each must be longer than
    // the count.
    const auto elementCount =
        static_cast<std::size_t>(std::max<std::int16_t>(net.CalcElementCount, 0));
    if (net.CalcCornerCount.size() <= elementCount ||
        net.CalcElementCorners.size() <= elementCount ||
        net.CalcElementGroup.size() <= elementCount) {
        rt::raise(9);
    }
    // Row 0 and column 0 stay unused. A triangle leaves column 4 at zero.
    CornerTable cornerQx(elementCount + 1, std::array<float, 5>{});
    std::vector<float> values;
    for (std::size_t e = 1; e <= elementCount; ++e) {
        const std::int16_t g = net.CalcElementGroup[e];
        if (g < 1 || static_cast<std::size_t>(g) >= net.GroupThickness.size() ||
            static_cast<std::size_t>(g) >= net.GroupModulus.size() ||
            static_cast<std::size_t>(g) >= net.GroupPoisson.size()) {
            rt::raise(9);
        }
        const int corners = net.CalcCornerCount[e];
        if (corners != 3 && corners != 4) rt::raise(9);
        // Any runtime error in the force computation or the averaging is re-raised by
        // raiseElementFault with the same number.
        try {
            if (corners == 4) {
                QuadPlateForces(net.GroupThickness[g], net.GroupModulus[g], net.GroupPoisson[g],
                                net.CalcElementCorners[e], values, net);
            } else {
                TrianglePlateForces(net.GroupThickness[g], net.GroupModulus[g], net.GroupPoisson[g],
                                    net.CalcElementCorners[e], values, net);
            }
            if (keepCornerValues) {
                for (int k = 1; k <= corners; ++k) cornerQx[e][k] = values[k];
            } else {
                // Every corner gets the element's mean, so values 2, 4 and 6 become 4 at all three
                // corners. Each partial sum is checked against the Single range.
                float sum = 0.0f;
                for (int k = 1; k <= corners; ++k) sum = checkedSingle(sum + values[k]);
                const float mean = checkedSingle(checkedDivide(sum, corners));
                for (int k = 1; k <= corners; ++k) cornerQx[e][k] = mean;
            }
        } catch (const rt::RuntimeError& error) {
            raiseElementFault(error, e, corners, net.CalcElementCorners[e], g);
        }
    }
    return cornerQx;
}

std::vector<float> AverageAtNodes(const InternalForcesData& net, const CornerTable& cornerQx) {
    const auto nodeCount = static_cast<std::size_t>(std::max<std::int16_t>(net.CalcNodeCount, 0));
    const auto elementCount =
        static_cast<std::size_t>(std::max<std::int16_t>(net.CalcElementCount, 0));
    if (cornerQx.size() <= elementCount || net.CalcCornerCount.size() <= elementCount ||
        net.CalcElementCorners.size() <= elementCount) {
        rt::raise(9);
    }
    // Slot 0 stays unused. hits is 16-bit, which is why the count is guarded before each
    // increment.
    std::vector<float> sum(nodeCount + 1, 0.0f);
    std::vector<std::int16_t> hits(nodeCount + 1, 0);
    for (std::size_t e = 1; e <= elementCount; ++e) {
        const int corners = net.CalcCornerCount[e];
        // Unlike RecoverCornerValues, zero corners is accepted here, and such an element adds
        // nothing.
        if (corners < 0 || corners > 4) rt::raise(9);
        for (int k = 1; k <= corners; ++k) {
            const std::int16_t n = net.CalcElementCorners[e][k];
            if (n < 1 || static_cast<std::size_t>(n) > nodeCount) rt::raise(9);
            try {
                sum[n] = checkedSingle(sum[n] + cornerQx[e][k]);
            } catch (const rt::RuntimeError& error) {
                // The error number is kept, but the message names the node whose sum overflowed.
                rt::raise(error.number(), LanguageTexts().GetText(quillon::TextNo(190427),
                                                                  {rt::Variant("|1"), rt::Variant(n), rt::Variant("|2"),
                                                                   rt::Variant(causeText(error))}));
            }
            if (hits[n] == 32767) rt::raise(6);
            ++hits[n];
        }
    }
    std::vector<float> nodalQx(nodeCount + 1, 0.0f);
    for (std::size_t n = 1; n <= nodeCount; ++n)
        if (hits[n] > 0) nodalQx[n] = checkedSingle(static_cast<double>(sum[n]) / hits[n]);
    return nodalQx;
}

void ApplySymmetry(std::int32_t symmetryKind, const InternalForcesData& net,
                   std::vector<float>& nodalQx) {
    // Only kinds 3 and 4 change anything. Any other kind leaves the values as they are.
    if (symmetryKind != 3 && symmetryKind != 4) return;
    const auto nodeCount = static_cast<std::size_t>(std::max<std::int16_t>(net.CalcNodeCount, 0));
    if (nodeCount == 0) return;
    if (net.CalcNodeX.size() <= nodeCount || nodalQx.size() <= nodeCount) rt::raise(9);
    // xMax is taken over all nodes 1..nodeCount. Nodes within an absolute 0.001 of it have their
    // value set to zero.
    float xMax = net.CalcNodeX[1];
    for (std::size_t n = 2; n <= nodeCount; ++n) xMax = std::max(xMax, net.CalcNodeX[n]);
    for (std::size_t n = 1; n <= nodeCount; ++n)
        if (std::fabs(static_cast<double>(net.CalcNodeX[n]) - xMax) < 0.001) nodalQx[n] = 0.0f;
}

std::vector<float> TargetSizeField(const std::vector<float>& nodalQx, std::int16_t count,
                                   float maxElementSize, float minElementSize) {
    const auto n = static_cast<std::size_t>(std::max<std::int16_t>(count, 0));
    if (nodalQx.size() <= n) rt::raise(9);
    // qMax is the largest magnitude, so the sign of a force plays no part. It stays 0 only if
    // every value is zero.
    double qMax = 0.0;
    for (std::size_t i = 1; i <= n; ++i)
        qMax = std::max(qMax, std::fabs(static_cast<double>(nodalQx[i])));
    std::vector<float> sizes(n + 1, 0.0f);
    const double r = maxElementSize;
    // The size runs from maxElementSize at ratio 0 to minElementSize at ratio 1. The span is
    // negative when the minimum is the smaller. The clamp keeps the result between the two sizes
    // whichever is larger.
    const double span = static_cast<double>(minElementSize) - r;
    const double low = std::min<double>(maxElementSize, minElementSize);
    const double high = std::max<double>(maxElementSize, minElementSize);
    for (std::size_t i = 1; i <= n; ++i) {
        // With no force anywhere, every node gets maxElementSize.
        if (qMax == 0.0) {
            sizes[i] = maxElementSize;
            continue;
        }
        const double ratio = std::fabs(static_cast<double>(nodalQx[i])) / qMax;
        // With max 1.0, min 0.2 and a ratio of 0.5, the size is 1.0 + (-0.8)(0.5) = 0.6.
        sizes[i] = checkedSingle(std::clamp(r + span * ratio, low, high));
    }
    return sizes;
}

std::vector<float> UniformTargetSize(std::int16_t count, float maxElementSize) {
    const auto n = static_cast<std::size_t>(std::max<std::int16_t>(count, 0));
    std::vector<float> sizes(n + 1, maxElementSize);
    // Slot 0 is set to zero so that it matches the unused slot in TargetSizeField's result.
    sizes[0] = 0.0f;
    return sizes;
}

}  // namespace orvelo
