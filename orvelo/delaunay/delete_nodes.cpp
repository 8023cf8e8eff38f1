#include "orvelo/delaunay/delete_nodes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/marks.h"
#include "orvelo/delaunay/progress.h"
#include "orvelo/delaunay/side_flags.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"

namespace orvelo {

namespace {

constexpr std::int32_t kOpDeleteNodes = 2;

// One deletion pass over the marked nodes; true when a stop was asked for
// during it (it is finished all the same). orphan[n] (n = 1..new node count)
// is 1 for the nodes that no element uses afterwards.
// With neighbours, they follow the elements kept (a neighbour removed is
// none).
bool deletionPass(BasDelaunay& m, const std::vector<unsigned char>& marked, std::vector<unsigned char>& orphan,
                  ElementNeighbours* neighbours) {
    bool stop = false;
    SaveBoundaryFlags(true);
    const std::int32_t nodeCount = m.MeshNodeCount;
    mesher::SetProgressMax(nodeCount);

    // below[n]: marked nodes with a lower number than n, so n becomes
    // n - below[n]; every number above the net counts all marked nodes.
    // number[n]: what node n becomes (-1 when it goes).
    std::vector<std::int32_t> below(static_cast<std::size_t>(nodeCount) + 2, 0);
    for (std::int32_t n = 1; n <= nodeCount + 1; ++n)
        below[static_cast<std::size_t>(n)] = below[static_cast<std::size_t>(n - 1)] + (marked[static_cast<std::size_t>(n - 1)] ? 1 : 0);
    std::vector<std::int16_t> number(static_cast<std::size_t>(nodeCount) + 1, 0);
    for (std::int32_t n = 1; n <= nodeCount; ++n)
        number[static_cast<std::size_t>(n)] =
            marked[static_cast<std::size_t>(n)] ? std::int16_t{-1} : static_cast<std::int16_t>(n - below[static_cast<std::size_t>(n)]);
    const std::int32_t markedInNet = below[static_cast<std::size_t>(nodeCount) + 1];
    const std::int32_t keptNodes = nodeCount - markedInNet;
    // used[node]: a kept element has the (new) node as a corner; indexed by
    // the 16 bits of the number, so that no number needs a range check
    // (only 1..keptNodes are read).
    std::vector<unsigned char> used(65536, 0);
    auto renumbered = [&](std::int16_t node) -> std::int16_t {
        if (node < 1) return node;
        if (node <= nodeCount) return number[static_cast<std::size_t>(node)];
        return static_cast<std::int16_t>(node - markedInNet);
    };

    // The saved lists in the new numbers (read by the marks below only).
    for (std::size_t i = 1; i <= static_cast<std::size_t>(m.FixedNodeCount); ++i) m.FixedNodes[i] = renumbered(m.FixedNodes[i]);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(m.ConstraintEdgeCount); ++i) {
        m.ConstraintEdges[i][0] = renumbered(m.ConstraintEdges[i][0]);
        m.ConstraintEdges[i][1] = renumbered(m.ConstraintEdges[i][1]);
    }
    // The side flags reset and the marks written back as
    // ResetAndRestoreBoundaryFlags does after the deletion, but to each
    // element kept while it is at hand, in its new place and numbers. (Its
    // fault at more than four corners cannot arise: the save above raised it
    // for every element of the list.)
    const ListedBoundaryMarks marks(m);

    // Elements at a marked node go; the others keep their order (and
    // elementNumber[e] is the number element e gets, 0 when it goes).
    const bool withNeighbours = neighbours != nullptr && neighbours->size() == m.MeshElementList.size() &&
                                m.MeshElementList.size() == static_cast<std::size_t>(m.MeshElementCount) + 1;
    std::vector<std::int32_t> elementNumber(withNeighbours ? neighbours->size() : 0, 0);
    std::size_t kept = 0;
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        const NetElement& element = m.MeshElementList[e];
        const int corners = std::min(element.CornerCount, 4);
        // Each corner numbered once: an element goes where a corner's new
        // number is below 0. (The corners are written one by one: read back
        // as a whole from a copy built piece by piece, they made the write
        // wait for the pieces.)
        std::array<std::int16_t, 5> node = element.Node;
        bool atMarked = false;
        for (std::size_t k = 1; k <= 4; ++k) {
            if (node[k] < 1) continue;
            node[k] = renumbered(node[k]);
            if (k <= static_cast<std::size_t>(std::max(corners, 0)) && node[k] < 0) atMarked = true;
        }
        if (atMarked) continue;
        NetElement& target = m.MeshElementList[++kept];
        if (kept != e) target = element;
        for (std::size_t k = 1; k <= 4; ++k) target.Node[k] = node[k];
        marks.resetAndApply(target);
        for (int k = 1; k <= corners; ++k) used[static_cast<std::uint16_t>(node[static_cast<std::size_t>(k)])] = 1;
        if (withNeighbours) elementNumber[e] = static_cast<std::int32_t>(kept);
    }
    if (withNeighbours && kept < static_cast<std::size_t>(m.MeshElementCount)) {
        // (Moved down in place: an element's entry is read before a lower
        // one is written over it. Where every element stays, so do they.)
        ElementNeighbours& across = *neighbours;
        for (std::size_t e = 1; e < across.size(); ++e) {
            if (elementNumber[e] == 0) continue;
            std::array<std::int32_t, 3> renumberedSides{};
            for (std::size_t j = 0; j < 3; ++j) {
                const std::int32_t other = across[e][j];
                renumberedSides[j] = other >= 1 && static_cast<std::size_t>(other) < across.size() ? elementNumber[static_cast<std::size_t>(other)] : 0;
            }
            across[static_cast<std::size_t>(elementNumber[e])] = renumberedSides;
        }
        across.resize(kept + 1);
    } else if (!withNeighbours && neighbours != nullptr) {
        neighbours->clear();  // (no longer the elements': the flags are matched)
    }
    m.MeshElementCount = static_cast<std::int16_t>(kept);
    m.MeshElementList.resize(kept + 1);
    orphan.assign(static_cast<std::size_t>(keptNodes) + 1, 0);
    for (std::int32_t n = 1; n <= keptNodes; ++n) orphan[static_cast<std::size_t>(n)] = used[static_cast<std::size_t>(n)] == 0 ? 1 : 0;
    if (mesher::StepsDone(nodeCount)) stop = true;

    // The wait window's calls of the reset, then those of the restore, and
    // the lists emptied, as ResetAndRestoreBoundaryFlags leaves them.
    if (mesher::HasWaitWindow()) {
        for (std::size_t e = 1; e <= kept; ++e) mesher::StopRequested(false);
        for (std::size_t e = 1; e <= kept; ++e) mesher::StopRequested(true);
    }
    EmptyBoundaryLists(m);
    BuildElementSideFlags(m.MeshElementList, OperationWaitWindow(), neighbours);
    mesher::ShowStatusText(quillon::TextNo(100038));
    if (mesher::StopRequested(false)) stop = true;

    // The unmarked nodes, in order, become nodes 1..k.
    // (Moved down in place: the lists keep their room for the next net.)
    std::size_t last = 0;
    for (std::int32_t n = 1; n <= nodeCount; ++n) {
        if (marked[static_cast<std::size_t>(n)]) continue;
        ++last;
        m.MeshNodeX[last] = m.MeshNodeX[static_cast<std::size_t>(n)];
        m.MeshNodeY[last] = m.MeshNodeY[static_cast<std::size_t>(n)];
    }
    m.MeshNodeX[0] = 0.0f;  // (the scratch entry starts empty, as a new list's)
    m.MeshNodeY[0] = 0.0f;
    m.MeshNodeCount = static_cast<std::int16_t>(last);
    m.MeshNodeX.resize(last + 1);
    m.MeshNodeY.resize(last + 1);
    m.DeleteNodeList.assign(1, 0);
    return stop;
}

}  // namespace

void DeleteNodesTask(std::int32_t operationCode, ElementNeighbours* neighbours) {
    BasDelaunay& m = basDelaunay();
    if (operationCode == kOpDeleteNodes) {
        RunControl().RunState(0);
        mesher::ShowStatusText(quillon::TextNo(100038));
        if (mesher::StopRequested(false)) return;
    }
    std::vector<unsigned char> marked(static_cast<std::size_t>(m.MeshNodeCount) + 1, 0);
    for (std::size_t i = 1; i < m.DeleteNodeList.size(); ++i) {
        const std::int16_t node = m.DeleteNodeList[i];
        if (node >= 1 && node <= m.MeshNodeCount) marked[static_cast<std::size_t>(node)] = 1;
    }
    std::vector<unsigned char> orphan;
    if (deletionPass(m, marked, orphan, neighbours)) return;

    // Nodes that no element uses any more go in a second pass.
    mesher::SetProgressMax(m.MeshNodeCount);
    const bool watched = mesher::HasWaitWindow();
    bool any = false;
    for (std::int32_t n = 1; n <= m.MeshNodeCount; ++n) {
        if (orphan[static_cast<std::size_t>(n)]) any = true;
        if (watched && mesher::StopRequested(true)) return;
    }
    if (any) deletionPass(m, orphan, marked, neighbours);
}

}  // namespace orvelo
