#include "orvelo/delaunay/side_flags.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/kept_room.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

constexpr std::int32_t kOuter = halvex::OuterSide;
constexpr std::int32_t kInner = halvex::InnerSide;
constexpr std::int32_t kRepeated = halvex::RepeatedSide;

// One corner of an element and the side from it to the next corner, in 64
// bits: above, the side's nodes, the lower first (compared signed), each
// read as 16 bits; below, `at`, the element x 4 + corner - 1. Ordered as
// numbers, the occurrences of one side lie together in element and corner
// order.
using Occurrence = std::uint64_t;

inline std::uint32_t atOf(Occurrence o) { return static_cast<std::uint32_t>(o); }
inline std::uint32_t sideOf(Occurrence o) { return static_cast<std::uint32_t>(o >> 32); }
inline std::uint32_t lowerOf(Occurrence o) { return static_cast<std::uint32_t>(o >> 48); }

// What the matching gives each corner, by `at`: 0 while its side is outer,
// else InnerSide or RepeatedSide. A byte a corner keeps the matching's
// writes within a small array; the flags are written from it in one pass
// in element order.
void setShared(std::uint8_t& first, std::uint8_t& later) {
    later = static_cast<std::uint8_t>(kRepeated);
    first = static_cast<std::uint8_t>(kInner);
}

// The pairwise matching of one side's occurrences, in element and corner
// order: the first still-outer occurrence is shared with the first
// still-outer one of each later element, and so on. (Met twice, a side is
// shared when the two are different elements.)
void matchSide(std::uint8_t* shared, const Occurrence* group, std::size_t count) {
    for (std::size_t x = 0; x + 1 < count; ++x) {
        std::uint8_t& first = shared[atOf(group[x])];
        if (first != 0) continue;
        std::uint32_t lastMatched = atOf(group[x]) >> 2;
        for (std::size_t y = x + 1; y < count; ++y) {
            if ((atOf(group[y]) >> 2) == lastMatched) continue;
            std::uint8_t& later = shared[atOf(group[y])];
            if (later != 0) continue;
            setShared(first, later);
            lastMatched = atOf(group[y]) >> 2;
        }
    }
}

// The occurrences whose lower node is one node, in element and corner order
// (so ascending in their lower bits): sorted, each side's lie together in
// that order, and each side is matched.
void matchBucket(std::uint8_t* shared, Occurrence* bucket, std::size_t count) {
    if (count < 2) return;
    if (count > 16) {
        std::sort(bucket, bucket + count);
    } else {
        for (std::size_t i = 1; i < count; ++i) {
            const Occurrence value = bucket[i];
            std::size_t k = i;
            for (; k > 0 && bucket[k - 1] > value; --k) bucket[k] = bucket[k - 1];
            bucket[k] = value;
        }
    }
    for (std::size_t from = 0; from + 1 < count;) {
        std::size_t to = from + 1;
        while (to < count && sideOf(bucket[to]) == sideOf(bucket[from])) ++to;
        if (to - from == 2) {
            if ((atOf(bucket[from]) >> 2) != (atOf(bucket[from + 1]) >> 2))
                setShared(shared[atOf(bucket[from])], shared[atOf(bucket[from + 1])]);
        } else if (to - from > 2) {
            matchSide(shared, bucket + from, to - from);
        }
        from = to;
    }
}

// True when a stop was asked while the flags were built.
bool buildFlags(std::vector<NetElement>& elements, drovik::ClsWaitWindow* waitWindow) {
    const std::size_t n = elements.size() - 1;
    if (n == 0) return false;
    if (waitWindow != nullptr) {
        waitWindow->StatusText(LanguageTexts().GetText(rt::Variant(quillon::TextNo(100033))));
        waitWindow->ProgressMax(static_cast<std::int32_t>(n));
    }
    // Every occurrence of a side has the same lower node: the occurrences
    // are placed node by node (a counting sort on the lower node's 16 bits),
    // and each node's few are sorted and matched where they lie, so no
    // table over all sides is hit at random beyond the caches.
    // (The lists keep their room for the next net: freed, it would go back
    // to the system and come back page by page.)
    KeptRoom::SideFlags& room = keptRoom().sideFlags;
    std::vector<Occurrence>& listed = room.listed;
    listed.clear();
    std::uint32_t highestLower = 0;
    for (std::size_t e = 1; e <= n; ++e) {
        const NetElement& element = elements[e];
        const std::int32_t count = element.CornerCount;
        if (count > 4) {
            // The elements before it have their sides reset to outer ones,
            // as a pass that stops at this element leaves them.
            for (std::size_t d = 1; d < e; ++d)
                for (int k = 1; k <= elements[d].CornerCount; ++k) {
                    std::int32_t& flag = elements[d].Flag[static_cast<std::size_t>(k)];
                    flag = (flag & ~(kInner | kRepeated)) | kOuter;
                }
            rt::raise(9, "An element of the net has more than four corners.");
        }
        auto at = static_cast<std::uint32_t>(e * 4);
        for (int k = 1; k <= count; ++k, ++at) {
            std::int32_t a = element.Node[static_cast<std::size_t>(k)];
            std::int32_t b = element.Node[k == count ? 1 : static_cast<std::size_t>(k + 1)];
            if (a > b) std::swap(a, b);
            const std::uint64_t lower = static_cast<std::uint16_t>(a);
            highestLower = std::max(highestLower, static_cast<std::uint32_t>(lower));
            listed.push_back(lower << 48 | static_cast<std::uint64_t>(static_cast<std::uint16_t>(b)) << 32 | at);
        }
    }
    // start[lower + 1] counts, then is summed into where each node's
    // occurrences begin.
    std::vector<std::uint32_t>& start = room.start;
    start.assign(static_cast<std::size_t>(highestLower) + 2, 0);
    for (const Occurrence o : listed) ++start[lowerOf(o) + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<Occurrence>& placed = room.placed;
    if (placed.size() < listed.size()) placed.resize(listed.size());
    // (Each start is moved along as its node's occurrences are placed, and
    // then stands where the next node's begin.)
    for (const Occurrence o : listed) placed[start[lowerOf(o)]++] = o;
    // Every corner's byte starts outer (0); the matching writes the shared.
    std::vector<std::uint8_t>& sharedList = room.shared;
    sharedList.assign((n + 1) * 4, 0);
    std::uint8_t* const shared = sharedList.data();
    std::uint32_t from = 0;
    for (std::size_t lower = 0; lower <= highestLower; ++lower) {
        const std::uint32_t to = start[lower];
        matchBucket(shared, placed.data() + from, to - from);
        from = to;
    }
    // Every side outer unless shared; the other bits stay.
    for (std::size_t e = 1; e <= n; ++e) {
        NetElement& element = elements[e];
        for (int k = 1; k <= element.CornerCount; ++k) {
            const std::int32_t side = shared[e * 4 + static_cast<std::size_t>(k - 1)];
            std::int32_t& flag = element.Flag[static_cast<std::size_t>(k)];
            flag = (flag & ~(kOuter | kInner | kRepeated)) | (side != 0 ? side : kOuter);
        }
    }
    bool stopped = false;
    if (waitWindow != nullptr) {
        for (std::size_t e = 1; e <= n; ++e) {
            bool cancelled = false;
            waitWindow->UpdateProgress(true, cancelled);
            stopped = stopped || cancelled;
        }
    }
    return stopped;
}

}  // namespace

bool BuildElementSideFlags(std::vector<NetElement>& elements, drovik::ClsWaitWindow* waitWindow) {
    bool stopped = false;
    try {
        stopped = buildFlags(elements, waitWindow);
    } catch (const rt::RuntimeError&) {
        HandleError();
    }
    // A stop asked in the running operation's window ends the run, as at
    // every other poll of an operation.
    if (stopped && waitWindow != nullptr && waitWindow == OperationWaitWindow())
        RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving));
    return stopped;
}

}  // namespace orvelo
