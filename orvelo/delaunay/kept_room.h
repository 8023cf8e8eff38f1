// Room kept from one generation to the next.
//
// A generation fills lists of many thousand entries (the refinement's
// answers per element, the side matching's occurrences, the smoothing's
// stars). Freed at the end of every run, their memory goes back to the
// system and comes back page by page on the next run; a list here keeps its
// room instead. This is the one list of what each procedure keeps: whoever
// uses a member empties it first and must not hold it while another part of
// the same run uses the same member. The meshers run on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orvelo {

struct KeptRoom {
    // The quality refinement (refine.cpp).
    struct Refinement {
        // The target size at a node, worked out when first asked.
        struct NodeSize {
            bool valid = false;
            float x = 0.0f, y = 0.0f, size = 0.0f;
        };
        // What the sweeps asked of an element while its corners stay the
        // same. (Twelve bytes: one entry per element, read at every look.)
        struct Answer {
            std::array<std::int16_t, 3> corners{0, 0, 0};
            std::int8_t bad = -1;
            bool hasTarget = false;
            float target = 0.0f;
        };
        std::vector<NodeSize> nodeSizes;
        std::vector<Answer> answers;
        // Per element: whether it may still be bad, whether its circle is
        // still to be worked out; the elements the kernel made since last
        // looked at.
        std::vector<std::uint8_t> unsettled;
        std::vector<std::uint8_t> circleDue;
        std::vector<std::int32_t> made;
    };

    // The element side flags (side_flags.cpp).
    struct SideFlags {
        // One corner's side: its two nodes, and where the corner is.
        struct Occurrence {
            std::uint32_t side;
            std::uint32_t at;
        };
        // The occurrences part by part, and a byte per corner.
        std::vector<std::vector<Occurrence>> occurrences;
        std::vector<std::uint8_t> shared;
        // The sides without a neighbour, where the neighbours are given; the
        // neighbours the generation hands on to its last node deletion.
        std::vector<std::uint32_t> open;
        std::vector<std::array<std::int32_t, 3>> neighbours;
    };

    // The Laplacian smoothing (smooth_mesh.cpp).
    struct Smoothing {
        // The net around each free node (the stars).
        std::vector<std::int32_t> elementStart, elements, neighbourStart, starStart;
        std::vector<std::int16_t> neighbours, star, following;
        std::vector<std::uint8_t> onlyTriangles;
        // The next free place of each node's elements while they are listed.
        std::vector<std::int32_t> nextElement;
        // A corner's mark while a node's star and neighbours are listed.
        std::vector<std::uint32_t> inStar, inNeighbours;
        // Per element: the largest corner cosine; the cosines made by a move.
        std::vector<double> worst, made;
        // Per node: the move count of the last move around it, the pass it
        // stayed in, the element it was refused by first.
        std::vector<std::uint32_t> lastMoveAround;
        std::vector<std::int32_t> stayedIn;
        std::vector<std::uint16_t> firstTried;
        // The node places at the start of a pass.
        std::vector<float> oldX, oldY;
    };

    Refinement refinement;
    SideFlags sideFlags;
    Smoothing smoothing;
};

// The one process-wide instance (inline: taken at every node move of the
// smoothing).
inline KeptRoom& keptRoom() {
    static KeptRoom room;
    return room;
}

// Starts again from a fresh instance, its room given back (for tests).
inline void resetKeptRoom() { keptRoom() = KeptRoom{}; }

}  // namespace orvelo
