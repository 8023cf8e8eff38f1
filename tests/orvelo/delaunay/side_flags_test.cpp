// Element side flags, and the carrying of fixed-node and constraint marks
// across a change of the net.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "halvex/interface/enums.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/side_flags.h"
#include "orvelo/project/services.h"
#include "outside/drovik/wait_window.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/errors.h"

namespace orvelo {
namespace {

// Tests two jobs on the element lists used by the triangulation code. The first is
// BuildElementSideFlags, which marks each side: bit 1 when no other element holds it, 8 in the
// first holder of a shared side and 32 in each later holder. It is checked against a slow pairwise
// reference, with and without a neighbour list and a wait window. The second is the fixed-node
// (bit 2) and constraint-side (bit 4) marks, which SaveBoundaryFlags, ResetSideFlags and
// RestoreBoundaryFlags carry through the global BasDelaunay lists. Element Node and Flag arrays,
// and every list, are 1-based with slot 0 unused.
NetElement triangle(std::int16_t a, std::int16_t b, std::int16_t c, std::int32_t flags = 0) {
    NetElement e;
    e.CornerCount = 3;
    e.Node = {0, a, b, c, 0};
    e.Flag = {0, flags, flags, flags, 0};
    return e;
}

// Unlike triangle, this leaves Flag at the NetElement default, so quadrilateral flags are whatever
// that default holds unless a test overwrites them.
NetElement quadrilateral(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
    NetElement e;
    e.CornerCount = 4;
    e.Node = {0, a, b, c, d};
    return e;
}

// The pairwise comparison the flags must agree with.
void plainSideFlags(std::vector<NetElement>& elements) {
    // Index 0 is the unused slot, so elements 1..n are compared; a list holding only that slot
    // gives n = 0 and no work.
    const std::size_t n = elements.size() - 1;
    // First pass: every side of every element loses 8 and 32 (40 = 8 | 32) and gets bit 1, so
    // stale marks never survive, while bits 2 and 4 and the slots past CornerCount are kept; an
    // element with zero or negative CornerCount is skipped.
    for (std::size_t e = 1; e <= n; ++e)
        for (int k = 1; k <= elements[e].CornerCount; ++k)
            elements[e].Flag[static_cast<std::size_t>(k)] = (elements[e].Flag[static_cast<std::size_t>(k)] & ~40) | 1;
    for (std::size_t a = 1; a <= n; ++a) {
        NetElement& first = elements[a];
        for (int b = 1; b <= first.CornerCount; ++b) {
            // Bit 1 still set means this side has not yet been matched as a later holder, so only
            // unmatched sides start a search.
            if ((first.Flag[static_cast<std::size_t>(b)] & 1) == 0) continue;
            // Side b runs from corner b to the next corner, wrapping the last corner back to
            // corner 1, e.g. side 3 of a triangle is Node[3] to Node[1].
            const int b2 = b + 1 > first.CornerCount ? 1 : b + 1;
            // Only later elements are searched, so the earliest holder of a side is always the one
            // that gets 8.
            for (std::size_t i = a + 1; i <= n; ++i) {
                NetElement& later = elements[i];
                for (int d = 1; d <= later.CornerCount; ++d) {
                    if ((later.Flag[static_cast<std::size_t>(d)] & 1) == 0) continue;
                    const int d2 = d + 1 > later.CornerCount ? 1 : d + 1;
                    const auto p = first.Node[static_cast<std::size_t>(b)], q = first.Node[static_cast<std::size_t>(b2)];
                    const auto r = later.Node[static_cast<std::size_t>(d)], s = later.Node[static_cast<std::size_t>(d2)];
                    // Sides match in either direction: 2-3 in one element equals 3-2 in another.
                    if ((p == r && q == s) || (p == s && q == r)) {
                        // The later side drops bit 1 so it never starts a search of its own, and
                        // gets 32; the first side gets 8 but keeps scanning the remaining
                        // elements, so a side held three times ends as 8 in the lowest element and
                        // 32 in both others.
                        later.Flag[static_cast<std::size_t>(d)] = (later.Flag[static_cast<std::size_t>(d)] & ~1) | 32;
                        first.Flag[static_cast<std::size_t>(b)] = (first.Flag[static_cast<std::size_t>(b)] & ~1) | 8;
                        // Leaves only this element's corner loop; at most one side per later
                        // element is matched against side b.
                        break;
                    }
                }
            }
        }
    }
}

// A random list of triangles and quadrilaterals over the nodes lowest..highest
// with random flags; now and then an element with no corners.
std::vector<NetElement> randomNet(std::mt19937& random, int count, int lowest, int highest) {
    // Node numbers are drawn from the closed range lowest..highest, so a narrow range forces many
    // repeated and shared sides.
    std::uniform_int_distribution<int> node(lowest, highest);
    auto pick = [&] { return static_cast<std::int16_t>(node(random)); };
    // Starts with the unused slot 0 element.
    std::vector<NetElement> net(1);
    for (int e = 0; e < count; ++e) {
        // About one element in four is a quadrilateral.
        NetElement element = random() % 4 == 0 ? quadrilateral(pick(), pick(), pick(), pick()) : triangle(pick(), pick(), pick());
        // All five Flag slots get random values 0..127, so every bit the flags use starts in a
        // random state, including slots past CornerCount.
        for (auto& flag : element.Flag) flag = static_cast<std::int32_t>(random() % 128);
        // About one element in ten gets CornerCount -1 or 0, an element with no sides that the
        // side loops must skip.
        if (random() % 10 == 0) element.CornerCount = static_cast<std::int32_t>(random() % 2) - 1;
        net.push_back(element);
    }
    return net;
}

class SideFlagsTest : public ::testing::Test {
protected:
    // BasDelaunay and the services are global, so each test starts from reset state and leaves no
    // services behind.
    void SetUp() override {
        resetServices();
        resetBasDelaunay();
    }
    void TearDown() override { resetServices(); }
};

TEST_F(SideFlagsTest, SharedSidesGetInnerAndRepeatedBorderSidesOuter) {
    // Two triangles sharing 2-3; stale 8 and 32 on border sides; bits 2 and
    // 4 stay.
    std::vector<NetElement> net{NetElement{}, triangle(1, 2, 3, 8 | 2), triangle(3, 2, 4, 32 | 4)};
    BuildElementSideFlags(net, nullptr);
    // Side 2 of the first (2-3) is the shared side, so it gets 8 in place of its stale value;
    // sides 1 and 3 lose their stale 8 and become 1, with bit 2 kept.
    EXPECT_EQ(net[1].Flag, (std::array<std::int32_t, 5>{0, 1 | 2, 8 | 2, 1 | 2, 0}));
    // Side 1 of the second (3-2) is the later holder and gets 32; its other sides drop 32 for 1,
    // keeping bit 4.
    EXPECT_EQ(net[2].Flag, (std::array<std::int32_t, 5>{0, 32 | 4, 1 | 4, 1 | 4, 0}));
    // A side held three times: 8 in the lowest element, 32 in the others.
    std::vector<NetElement> three{NetElement{}, triangle(1, 2, 3), triangle(2, 1, 4), triangle(1, 2, 5)};
    BuildElementSideFlags(three, nullptr);
    EXPECT_EQ(three[1].Flag[1], 8);
    EXPECT_EQ(three[2].Flag[1], 32);
    EXPECT_EQ(three[3].Flag[1], 32);
    // Quadrilaterals close over their fourth side; empty lists are left alone.
    std::vector<NetElement> quads{NetElement{}, quadrilateral(1, 2, 3, 4), triangle(5, 1, 4)};
    BuildElementSideFlags(quads, nullptr);
    // The quadrilateral's fourth side is 4-1, which the triangle holds as 1-4 at its side 2.
    EXPECT_EQ(quads[1].Flag[4], 8);
    EXPECT_EQ(quads[2].Flag[2], 32);
    // Holds only slot 0; the call must simply return.
    std::vector<NetElement> empty(1);
    BuildElementSideFlags(empty, nullptr);
}

TEST_F(SideFlagsTest, AStopIsNotHonouredBeforeTheFlagsAreComplete) {
    std::vector<NetElement> net{NetElement{}, triangle(1, 2, 3), triangle(3, 2, 4), triangle(3, 4, 5)};
    drovik::ClsWaitWindow window;
    window.requestStop();
    BuildElementSideFlags(net, &window);
    // A stop requested before the call still leaves the last element's shared side marked, so the
    // stop is not honoured partway.
    EXPECT_EQ(net[3].Flag[1], 32);
    // With three elements the progress shown ends at 3.
    EXPECT_EQ(window.progressValue(), 3);
}

TEST_F(SideFlagsTest, SideMapGivesThePairwiseFlagsOnRandomNets) {
    std::mt19937 random(5);
    for (int round = 0; round < 30; ++round) {
        std::uniform_int_distribution<int> node(1, 12);
        std::vector<NetElement> net(1);
        // Net size grows from 5 to 92 elements over the rounds, all over nodes 1..12.
        const int count = 5 + round * 3;
        for (int e = 0; e < count; ++e) {
            NetElement element = random() % 4 == 0
                                     ? quadrilateral(static_cast<std::int16_t>(node(random)), static_cast<std::int16_t>(node(random)),
                                                     static_cast<std::int16_t>(node(random)), static_cast<std::int16_t>(node(random)))
                                     : triangle(static_cast<std::int16_t>(node(random)), static_cast<std::int16_t>(node(random)),
                                                static_cast<std::int16_t>(node(random)));
            for (auto& flag : element.Flag) flag = static_cast<std::int32_t>(random() % 128);
            if (random() % 10 == 0) element.CornerCount = static_cast<std::int32_t>(random() % 2) - 1;
            net.push_back(element);
        }
        // The reference runs on a copy so both start from the same random flags.
        std::vector<NetElement> expected = net;
        plainSideFlags(expected);
        BuildElementSideFlags(net, nullptr);
        ASSERT_EQ(net, expected) << "round " << round;
    }
}

// The flags read from a triangulation's neighbours are the matched ones;
// a list that misses or misdirects a neighbour is matched instead.
TEST_F(SideFlagsTest, NeighboursGiveTheMatchedFlagsAndAWrongListIsNotTrusted) {
    // Each round builds a strip whose triangles all share one orientation, so every shared side
    // appears once in each direction.
    std::mt19937 random(7);
    const auto n = [](int i) { return static_cast<std::int16_t>(i); };
    for (int round = 0; round < 24; ++round) {  // a strip of 3 + round cells in random order, random flags
        std::vector<NetElement> net(1);
        // Each cell adds triangles (low, low+2, low+1) and (low+1, low+2, low+3); they share side
        // low+2 to low+1, and the next cell's first triangle shares low+3 to low+2 with the
        // second.
        for (int low = 1; low < 2 * (3 + round); low += 2)
            net.push_back(triangle(n(low), n(low + 2), n(low + 1))), net.push_back(triangle(n(low + 1), n(low + 2), n(low + 3)));
        // Slot 0 stays in front; the flags are randomised afterwards, slot 0 included.
        std::shuffle(net.begin() + 1, net.end(), random);
        for (auto& element : net)
            for (auto& flag : element.Flag) flag = static_cast<std::int32_t>(random() % 128);
        // Side k (0-based) of element x runs from corner k+1 to the next corner: from gives its
        // start and to its end, with side 2 wrapping back to corner 1.
        const auto from = [&](std::size_t x, std::size_t k) { return net[x].Node[k + 1]; };
        const auto to = [&](std::size_t x, std::size_t k) { return net[x].Node[k == 2 ? 1 : k + 2]; };
        // One row of three neighbour numbers per element, 0 meaning none, indexed by the 0-based
        // side.
        ElementNeighbours across(net.size(), {0, 0, 0});
        for (std::size_t e = 1; e < net.size(); ++e)
            for (std::size_t d = 1; d < net.size(); ++d)
                for (std::size_t s = 0; s < 9; ++s)  // side s / 3 of e against side s % 3 of d
                    if (d != e && from(e, s / 3) == to(d, s % 3) && to(e, s / 3) == from(d, s % 3)) across[e][s / 3] = static_cast<std::int32_t>(d);
        const std::size_t e = 1 + random() % (net.size() - 1);
        // The first side of e that has a neighbour; in a strip of three or more cells every
        // triangle has at least one.
        const std::size_t j = across[e][0] != 0 ? 0 : across[e][1] != 0 ? 1 : 2;
        if (round % 3 == 1) across[e][j] = 0;                                               // one claim missed
        // Replaced by another element number, e - 1, or 2 when e is 1.
        if (round % 3 == 2) across[e][j] = static_cast<std::int32_t>(e == 1 ? 2 : e - 1);  // or misdirected
        std::vector<NetElement> expected = net;
        plainSideFlags(expected);
        // Whether the list is complete, has a missed entry or a wrong one, the flags must equal
        // the pairwise ones.
        BuildElementSideFlags(net, nullptr, &across);
        ASSERT_EQ(net, expected) << "round " << round;
    }
}

TEST_F(SideFlagsTest, MarksSurviveSaveResetAndRestore) {
    BasDelaunay& m = basDelaunay();
    // Node 3 fixed in one element only; side 2-3 a constraint in one only.
    m.MeshElementCount = 3;
    // Flags start at 0 from triangle's default, so only the two marks set below are present.
    m.MeshElementList = {NetElement{}, triangle(1, 2, 3), triangle(3, 2, 4), triangle(3, 4, 5)};
    // Bit 4 on side 2 of element 1 marks its side 2-3 as a constraint.
    m.MeshElementList[1].Flag[2] = 1 | 4;       // side 2-3
    // Bit 2 on corner 1 of element 3 marks node 3 as fixed; bit 2 belongs to the corner, bit 4 to
    // the side starting there.
    m.MeshElementList[3].Flag[1] = 1 | 2;       // node 3
    SaveBoundaryFlags();
    EXPECT_EQ(m.FixedNodeCount, 1);
    EXPECT_EQ(m.ConstraintEdgeCount, 1);
    // After the reset every side of all three triangles holds exactly 1, so the marks live only in
    // the saved lists.
    ResetSideFlags();
    for (std::size_t e = 1; e <= 3; ++e)
        for (std::size_t k = 1; k <= 3; ++k) EXPECT_EQ(m.MeshElementList[e].Flag[k], 1);
    // Renumbered lists still mark the same places; a reversed row counts.
    m.ConstraintEdges[1] = {3, 2};
    RestoreBoundaryFlags();
    EXPECT_EQ(m.MeshElementList[1].Flag[2] & 4, 4);
    EXPECT_EQ(m.MeshElementList[2].Flag[1] & 4, 4);  // the other element at 2-3
    EXPECT_EQ(m.MeshElementList[1].Flag[3] & 2, 2);
    EXPECT_EQ(m.MeshElementList[2].Flag[1] & 2, 2);
    EXPECT_EQ(m.MeshElementList[3].Flag[1] & 2, 2);
    // A finished restore sets both counts back to 0.
    EXPECT_EQ(m.FixedNodeCount, 0);
    EXPECT_EQ(m.ConstraintEdgeCount, 0);
}

// All 7,000 nodes of a net fixed at each of their (some 41,000) corners:
// the list names each node once, and the restore marks them all.
TEST_F(SideFlagsTest, ANetMayFixEveryNodeItHolds) {
    // A 100 by 70 grid numbered 1..7000, node(i, j) = 1 + i + 100 j, cut into 99 × 69 × 2 = 13,662
    // triangles with 40,986 corners, all marked 1 | 2.
    BasDelaunay& m = basDelaunay();
    const auto node = [](int i, int j) { return static_cast<std::int16_t>(1 + i + 100 * j); };
    m.MeshElementList.assign(1, NetElement{});
    for (int j = 0; j + 1 < 70; ++j)
        for (int i = 0; i + 1 < 100; ++i)
            for (const auto& [b, c] : {std::pair{node(i + 1, j), node(i + 1, j + 1)}, std::pair{node(i + 1, j + 1), node(i, j + 1)}})
                m.MeshElementList.push_back(triangle(node(i, j), b, c, 1 | 2));
    // 13,662 elements still fit in the 16-bit count.
    m.MeshElementCount = static_cast<std::int16_t>(m.MeshElementList.size() - 1);
    SaveBoundaryFlags();
    // Every grid node is a corner of some triangle, and each is listed once however many corners
    // carry it.
    EXPECT_EQ(m.FixedNodeCount, 7000);
    ResetSideFlags(), RestoreBoundaryFlags();
    for (std::size_t e = 1; e < m.MeshElementList.size(); ++e)
        for (std::size_t k = 1; k <= 3; ++k) ASSERT_EQ(m.MeshElementList[e].Flag[k] & 2, 2) << e;
}

TEST_F(SideFlagsTest, AStoppedRestoreKeepsItsListsUnlessToldToFinish) {
    BasDelaunay& m = basDelaunay();
    m.MeshElementCount = 2;
    m.MeshElementList = {NetElement{}, triangle(1, 2, 3, 1), triangle(3, 2, 4, 1)};
    m.FixedNodeCount = 1;
    // Node 4 is only corner 3 of element 2, so marking it depends on reaching the second element.
    m.FixedNodes = {0, 4};
    drovik::ClsWaitWindow window;
    // RestoreBoundaryFlags takes its wait window from this source, so the stop requested below
    // reaches it.
    SetOperationWaitWindowSource([&window] { return &window; });
    window.requestStop();
    // Without the finish argument the stop is honoured: the count stays 1 and the list is kept for
    // a later call.
    RestoreBoundaryFlags();
    EXPECT_EQ(m.FixedNodeCount, 1);
    EXPECT_EQ(m.MeshElementList[2].Flag[3] & 2, 0);  // the stop came after element 1
    // With true the restore runs to the end despite the stop, marks node 4 and clears the count.
    RestoreBoundaryFlags(true);
    EXPECT_EQ(m.MeshElementList[2].Flag[3] & 2, 2);
    EXPECT_EQ(m.FixedNodeCount, 0);
    // Clears the source so later tests get no window.
    SetOperationWaitWindowSource(nullptr);
}

TEST_F(SideFlagsTest, CrowdedAndNegativeNodesGiveThePairwiseFlags) {
    // Few nodes and many elements: a node at the lower end of far more
    // sides than usual, sides held many times, and negative numbers.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        // Even rounds use nodes 1..6 and odd rounds -3..6, with 20 to 210 elements.
        std::vector<NetElement> net = randomNet(random, 20 + round * 10, round % 2 == 0 ? 1 : -3, 6);
        std::vector<NetElement> expected = net;
        plainSideFlags(expected);
        BuildElementSideFlags(net, nullptr);
        ASSERT_EQ(net, expected) << "round " << round;
    }
}

// Nets large enough to be matched in several parts: a grid of triangles
// and quadrilaterals (most sides held twice) with its nodes renumbered
// into a range that reaches -32768 or 32767, its elements shuffled and
// turned, and some elements repeated (sides held three times or more).
// An element of five corners stops the flags after the elements before it
// are reset.
TEST_F(SideFlagsTest, LargeNetsGiveThePairwiseFlags) {
    std::mt19937 random(29);
    // Node numbers begin at 1, at the int16 minimum, near the int16 maximum, or around zero,
    // chosen by round % 4.
    const int lowest[] = {1, -32768, 32767 - 1300, -650};
    for (int round = 0; round < 8; ++round) {
        // 24, 28 or 32 cells a side, so 625 to 1089 distinct nodes.
        const int cells = 24 + round % 3 * 4;
        std::vector<int> number((cells + 1) * (cells + 1));
        for (std::size_t i = 0; i < number.size(); ++i) number[i] = lowest[round % 4] + static_cast<int>(i);
        std::shuffle(number.begin(), number.end(), random);
        // Grid point (i, j) takes its shuffled number, so neighbouring points get unrelated
        // numbers.
        auto node = [&](int i, int j) { return static_cast<std::int16_t>(number[static_cast<std::size_t>(j * (cells + 1) + i)]); };
        std::vector<NetElement> net;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // About one cell in five is a quadrilateral; the rest are split into two triangles
                // along the diagonal.
                if (random() % 5 == 0) {
                    net.push_back(quadrilateral(node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)));
                } else {
                    net.push_back(triangle(node(i, j), node(i + 1, j), node(i + 1, j + 1)));
                    net.push_back(triangle(node(i, j), node(i + 1, j + 1), node(i, j + 1)));
                }
            }
        // Copies of 40 randomly chosen elements, so some sides are held three or more times.
        for (int extra = 0; extra < 40; ++extra) net.push_back(net[random() % net.size()]);
        for (NetElement& element : net) {
            // Each element's corners are turned by a random amount and half are reversed, so
            // shared sides appear in both directions and start at any corner.
            std::rotate(element.Node.begin() + 1, element.Node.begin() + 1 + random() % static_cast<unsigned>(element.CornerCount),
                        element.Node.begin() + 1 + element.CornerCount);
            if (random() % 2 == 0) std::reverse(element.Node.begin() + 1, element.Node.begin() + 1 + element.CornerCount);
            for (auto& flag : element.Flag) flag = static_cast<std::int32_t>(random() % 128);
        }
        std::shuffle(net.begin(), net.end(), random);
        // The unused slot 0 goes in only after the shuffle so it stays in front.
        net.insert(net.begin(), NetElement{});
        std::vector<NetElement> expected = net;
        if (round % 4 == 3) {
            // In rounds 3 and 7 the element two thirds along gets five corners.
            const std::size_t stop = net.size() * 2 / 3;
            net[stop].CornerCount = 5;
            expected = net;
            // Only the elements before it are expected to have the first pass done (8 and 32
            // cleared, 1 set); it and the ones after stay as they were.
            for (std::size_t e = 1; e < stop; ++e)
                for (int k = 1; k <= expected[e].CornerCount; ++k)
                    expected[e].Flag[static_cast<std::size_t>(k)] = (expected[e].Flag[static_cast<std::size_t>(k)] & ~40) | 1;
        } else {
            plainSideFlags(expected);
        }
        // The message box answers OK in advance so the call runs without waiting, and its record
        // shows how many boxes were raised.
        forms::ScopedMsgBox box;
        box->answer(forms::vbOK);
        BuildElementSideFlags(net, nullptr);
        ASSERT_EQ(net, expected) << "round " << round;
        // Exactly one box for a net holding a five-corner element, none otherwise.
        EXPECT_EQ(box->boxes().size(), round % 4 == 3 ? 1u : 0u) << "round " << round;
    }
}

TEST_F(SideFlagsTest, RestoreMarksEveryListedNodeAndSideOnRandomNets) {
    BasDelaunay& m = basDelaunay();
    std::mt19937 random(17);
    // The lists draw from -2..14, wider than the net's -1..12, so some rows name nodes or sides
    // absent from the net.
    std::uniform_int_distribution<int> node(-2, 14);
    auto pick = [&] { return static_cast<std::int16_t>(node(random)); };
    for (int round = 0; round < 40; ++round) {
        m.MeshElementList = randomNet(random, 10 + round * 2, -1, 12);
        m.MeshElementCount = static_cast<std::int16_t>(m.MeshElementList.size() - 1);
        // Each list starts with only its unused slot 0.
        m.FixedNodes.assign(1, 0);
        m.ConstraintEdges.assign(1, {0, 0});
        const int rows = static_cast<int>(random() % 8);
        for (int i = 0; i < rows; ++i) {
            m.FixedNodes.push_back(pick());
            m.ConstraintEdges.push_back({pick(), pick()});
        }
        // A count short of the list leaves the last rows out.
        m.FixedNodeCount = static_cast<std::int16_t>(rows - static_cast<int>(random() % 2 == 0 && rows > 0));
        m.ConstraintEdgeCount = static_cast<std::int16_t>(rows);

        std::vector<NetElement> expected = m.MeshElementList;
        for (std::size_t e = 1; e < expected.size(); ++e) {
            NetElement& element = expected[e];
            for (int k = 1; k <= element.CornerCount; ++k) {
                const std::int16_t a = element.Node[static_cast<std::size_t>(k)];
                const std::int16_t b = element.Node[static_cast<std::size_t>(k == element.CornerCount ? 1 : k + 1)];
                for (int i = 1; i <= m.FixedNodeCount; ++i)
                    if (a >= 1 && m.FixedNodes[static_cast<std::size_t>(i)] == a) element.Flag[static_cast<std::size_t>(k)] |= 2;
                for (int i = 1; i <= m.ConstraintEdgeCount; ++i) {
                    const auto& row = m.ConstraintEdges[static_cast<std::size_t>(i)];
                    // A constraint row marks a side in either direction, with no such lower bound
                    // on node numbers.
                    if ((row[0] == a && row[1] == b) || (row[0] == b && row[1] == a)) element.Flag[static_cast<std::size_t>(k)] |= 4;
                }
            }
        }
        RestoreBoundaryFlags();
        ASSERT_EQ(m.MeshElementList, expected) << "round " << round;
        // After the restore both lists are cut back to slot 0.
        EXPECT_EQ(m.FixedNodes.size(), 1u);
        EXPECT_EQ(m.ConstraintEdges.size(), 1u);
    }
}

// ResetAndRestoreBoundaryFlags against ResetSideFlags(true) and
// RestoreBoundaryFlags(true) one after the other: the same elements, lists
// and wait window, also where an element has more than four corners.
TEST_F(SideFlagsTest, ResetAndRestoreInOnePassMatchesTheTwoSteps) {
    BasDelaunay& m = basDelaunay();
    std::mt19937 random(23);
    std::uniform_int_distribution<int> node(-2, 14);
    auto pick = [&] { return static_cast<std::int16_t>(node(random)); };
    for (int round = 0; round < 60; ++round) {
        std::vector<NetElement> net = randomNet(random, 10 + round, -1, 12);
        // In rounds 9, 19, ... the middle element gets five corners, so both ways must agree on
        // how that case ends.
        if (round % 10 == 9) net[net.size() / 2].CornerCount = 5;
        std::vector<std::int16_t> fixed(1, 0);
        EdgeList sides(1, {0, 0});
        const int rows = static_cast<int>(random() % 8);
        for (int i = 0; i < rows; ++i) {
            fixed.push_back(pick());
            sides.push_back({pick(), pick()});
        }
        // Only every third round attaches a wait window, so runs both with and without one are
        // compared.
        const bool watched = round % 3 == 0;
        struct Outcome {
            std::vector<NetElement> elements;
            std::int16_t fixedCount = 0;
            std::int16_t sideCount = 0;
            int error = 0;
            std::int32_t progress = 0;
        };
        // Each run reloads the same net and lists into the global state, so neither run sees the
        // other's changes.
        auto run = [&](bool together) {
            m.MeshElementList = net;
            m.MeshElementCount = static_cast<std::int16_t>(net.size() - 1);
            m.FixedNodes = fixed;
            m.FixedNodeCount = static_cast<std::int16_t>(rows);
            m.ConstraintEdges = sides;
            m.ConstraintEdgeCount = static_cast<std::int16_t>(rows);
            drovik::ClsWaitWindow window;
            if (watched) SetOperationWaitWindowSource([&window] { return &window; });
            Outcome outcome;
            try {
                if (together) {
                    ResetAndRestoreBoundaryFlags();
                } else {
                    ResetSideFlags(true);
                    RestoreBoundaryFlags(true);
                }
            } catch (const rt::RuntimeError& error) {
                outcome.error = error.number();
            }
            // Cleared before the window goes out of scope at the end of the lambda.
            SetOperationWaitWindowSource(nullptr);
            outcome.elements = m.MeshElementList;
            outcome.fixedCount = m.FixedNodeCount;
            outcome.sideCount = m.ConstraintEdgeCount;
            outcome.progress = window.progressValue();
            return outcome;
        };
        // The two steps with finish true are the reference the single pass must match in elements,
        // counts, error and progress.
        const Outcome apart = run(false);
        const Outcome together = run(true);
        ASSERT_EQ(together.elements, apart.elements) << "round " << round;
        EXPECT_EQ(together.fixedCount, apart.fixedCount) << "round " << round;
        EXPECT_EQ(together.sideCount, apart.sideCount) << "round " << round;
        EXPECT_EQ(together.error, apart.error) << "round " << round;
        EXPECT_EQ(together.progress, apart.progress) << "round " << round;
    }
}

}  // namespace
}  // namespace orvelo
