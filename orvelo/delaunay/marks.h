// Fixed nodes and constraint sides across a change of the mesher net, and
// the drawing scale of a generated net.
//
// Fixed corner nodes (flag bit 2, BoundaryNode) and constraint sides (bit 4,
// BoundarySide) are carried across a change in four steps: SaveBoundaryFlags
// copies them from the element flags into FixedNodes (each node once,
// however many corners carry its mark) and ConstraintEdges,
// the change builds new elements, ResetSideFlags clears the flags of every
// side, and RestoreBoundaryFlags writes the marks back from the lists and
// empties them. A side is marked when it joins the two nodes of a row in
// either order; a node when it is listed (-1 entries match no node).
//
// The three take the elements from MeshElementList (Save and Restore up to
// its upper bound, Reset up to MeshElementCount), advance the wait window
// once per element and, unless told to finish, return at once on a stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/model/net.h"

namespace orvelo {

struct BasDelaunay;

// finishOnStop: run to the end even when the user asks to stop (a pass
// that must not be left half done).
void SaveBoundaryFlags(bool finishOnStop = false);
void ResetSideFlags(bool finishOnStop = false);
void RestoreBoundaryFlags(bool finishOnStop = false);

// ResetSideFlags(true) and then RestoreBoundaryFlags(true), in one pass over
// the elements; the wait window is advanced as by the two.
void ResetAndRestoreBoundaryFlags();

// FixedNodes and ConstraintEdges emptied (their counts 0), as
// RestoreBoundaryFlags leaves them.
void EmptyBoundaryLists(BasDelaunay& m);

// The marks of FixedNodes and ConstraintEdges as RestoreBoundaryFlags writes
// them, taken from the lists once, for a pass that sets them element by
// element (the lists are read here only: emptying them is the caller's).
class ListedBoundaryMarks {
public:
    explicit ListedBoundaryMarks(const BasDelaunay& m);

    // Whether apply leaves the element as it is: a triangle none of whose
    // corners is a listed node or the end of a listed side (a quick look
    // that spares most elements the loop of apply).
    bool passesBy(const NetElement& element, int count) const {
        return count == 3 && (roleOf(element.Node[1]) | roleOf(element.Node[2]) | roleOf(element.Node[3])) == 0;
    }

    // Sets BoundaryNode at the listed nodes and BoundarySide on the listed
    // sides of an element of `count` corners (4 at most).
    void apply(NetElement& element, int count) const;

    // ResetSideFlags' and then RestoreBoundaryFlags' work on one element of
    // at most 4 corners (CornerCount): the side bits cleared, OuterSide set,
    // then the marks.
    // (Inline: the deletion calls it for every element it keeps.)
    void resetAndApply(NetElement& element) const {
        constexpr std::int32_t kCleared = halvex::BoundaryNode | halvex::BoundarySide | halvex::InnerSide | halvex::RepeatedSide;
        const int count = element.CornerCount;
        for (int k = 1; k <= count; ++k) {
            std::int32_t& flag = element.Flag[static_cast<std::size_t>(k)];
            flag = (flag & ~kCleared) | halvex::OuterSide;
        }
        if (!passesBy(element, count)) apply(element, count);
    }

private:
    static constexpr unsigned char kFixed = 1;
    static constexpr unsigned char kOnSide = 2;

    unsigned char roleOf(std::int16_t node) const {
        const auto index = static_cast<std::size_t>(static_cast<std::int64_t>(node) - lowest_);
        return index < role_.size() ? role_[index] : 0;
    }

    std::vector<std::uint64_t> constrained_;
    std::vector<unsigned char> role_;
    std::int32_t lowest_ = 32767;
};

// `ComputeDrawingScale`: DrawingScale, MarkSize and the unit factor of the
// geometry service from the start rectangle (MeshExtent*): the larger of
// width x 4 and height x 5 gives the scale, rounded down to a multiple of
// 0.005 after x 1.3 / 1000 (its unrounded value below 0.005, 0.0001 at
// least); MarkSize = 5 / DrawingScale, unit factor = 0.05 / DrawingScale.
void ComputeDrawingScale();

// The unit factor of the geometry service as ComputeDrawingScale sets it
// from the start rectangle; DrawingScale and MarkSize are left as they are
// (the Delaunay generation alone writes them: 0 while none has run in the
// process).
void SetUnitFactorFromExtent();

// The mesher extents (the extent of the slab description: piece ends, the
// far points of arcs, line ends and single points, widened by its own width
// and height on each side) and SetUnitFactorFromExtent from them. Every net
// generation starts with it, so the tolerances it uses (0.001 / unit factor)
// come from the current slab alone.
void SetScaleFromSlabDescription();

}  // namespace orvelo
