// The generated nets, bit for bit: an FNV-1a hash over the nodes and the elements' corners and
// side flags for a fixed set of slabs in one process (the room kept between generations too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/front_points.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/generated_net_check.h"
#include "orvelo/delaunay/mesh_fixture.h"
#include "orvelo/delaunay/smooth_mesh.h"
#include "orvelo/project/services.h"
#include "platform/forms/msgbox.h"

namespace orvelo {
namespace {

// Folds the whole generated net into one 64-bit FNV-1a value, using the standard offset basis and
// prime, so any change to a coordinate, corner, flag or count changes the result.
std::uint64_t hashOfNet() {
    const BasDelaunay& m = basDelaunay();
    std::uint64_t hash = 1469598103934665603ull;
    // Hashes the raw bytes of each value, so the result depends on each field's type size and byte
    // order, and on exact float bits (0.0 and -0.0 differ).
    auto add = [&hash](const auto& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    add(m.MeshNodeCount);
    // Nodes are numbered from 1 to MeshNodeCount inclusive, so slot 0 is never read.
    for (std::size_t n = 1; n <= static_cast<std::size_t>(m.MeshNodeCount); ++n) add(m.MeshNodeX[n]), add(m.MeshNodeY[n]);
    add(m.MeshElementCount);
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        add(m.MeshElementList[e].CornerCount);
        // All four corner and flag slots are hashed even when CornerCount is 3, so whatever sits
        // in a triangle's fourth slot also counts.
        for (std::size_t k = 1; k <= 4; ++k) add(m.MeshElementList[e].Node[k]), add(m.MeshElementList[e].Flag[k]);
    }
    return hash;
}

auto rectangle(float x0, float y0, float x1, float y1) {
    return decltype(meshcheck::SlabFixture::outline){straightPiece(x0, y0, x1, y0), straightPiece(x1, y0, x1, y1),
                                                     straightPiece(x1, y1, x0, y1), straightPiece(x0, y1, x0, y0)};
}

using Slab = std::function<meshcheck::SlabFixture()>;
// The benchmarks' 30 m x 20 m slab (two openings, a line across), uniform at r or graded at 0.15 + 0.03 x.
Slab bench(float r, bool graded = false) {
    return [=] {
        // For ungraded slabs rmin is 0.4 r, e.g. r 0.5 gives 0.2; graded slabs use 0.06 and a size
        // rising from 0.15 at x 0 to 1.05 at x 30.
        return meshcheck::SlabFixture{.name = {}, .r = r, .rmin = graded ? 0.06f : 0.4f * r, .outline = rectangle(0, 0, 30, 20),
                                      .openings = {rectangle(5, 5, 9, 8), rectangle(18, 12, 24, 16)},
                                      .lines = {{{12.0f, 2.0f}, {12.0f, 18.0f}}}, .points = {}, .field = [r, graded](float x, float) { return graded ? 0.15f + 0.03f * x : r; }};
    };
}
// The file is loaded only when the case runs, after that case's services reset.
Slab file(const char* name) { return [name] { return meshcheck::LoadSlabFixture(std::string(name) + ".slab"); }; }
// A random star-shaped slab with its graded field, at theta 30 at most (or at `theta`).
Slab star(int seed, float theta = 0.0f) {
    // A random theta of 34 becomes 30 and one of 25 stays 25; a positive `theta` replaces it
    // outright, as star(6, 20.0f) does.
    return [=] { auto s = meshcheck::RandomStarSlab(seed); s.theta = theta > 0 ? theta : std::min(s.theta, 30.0f); return s; };
}

TEST(NetHashes, TheNetsStayBitForBitTheSame) {
    // `after` the generation: 0 nothing, 1 smoothing, 2 smoothing and front points.
    const struct { Slab slab; int after; std::uint64_t hash; } cases[] = {
        {bench(0.5f), 0, 0xc3e7826b3d4bebe9ull}, {bench(0.25f), 0, 0x3582d4372cf28231ull}, {bench(0.5f, true), 0, 0x2ad864c19937a62eull},
        {file("rectangle"), 0, 0xfb87a7bd6674bb46ull}, {file("l_shape"), 0, 0xd5a5c9f2dc7170e7ull}, {file("openings"), 0, 0x30109960106b9df2ull},
        {file("arcs"), 0, 0x23404f8cfa502822ull}, {file("flat_arc"), 0, 0x744d2308a5e387d6ull}, {file("line"), 0, 0x6ecd3d8508028ea0ull},
        {file("crossing"), 0, 0x161f5259c20916b8ull}, {file("points"), 0, 0xf01ccb3800dd1610ull}, {file("steep"), 0, 0xbe8e32fddd59d43aull},
        {star(1), 0, 0xf57abb0c158e13c0ull}, {star(2), 0, 0x056b998293fdb1f2ull}, {star(3), 0, 0x1f4ab51fa652f0aeull},
        {star(4), 0, 0x43a643d9ce046b20ull}, {star(5), 0, 0xcc1e51ae23e4a971ull}, {star(6, 20.0f), 0, 0xf64272bbc2b4e368ull},
        {file("l_shape"), 1, 0xf2357e7c751fbd8bull}, {file("openings"), 2, 0xff964207e587e110ull}, {file("arcs"), 2, 0x25608448353ac6deull},
        {star(7), 2, 0x3e10447bfad7acf2ull}, {bench(0.5f), 2, 0x25d01ef2131b9995ull},
    };
    forms::ScopedMsgBox boxes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case starts from reset services, and its slab is built only after the reset.
        resetServices();
        meshcheck::InstallSlab(cases[i].slab());
        GenerateDelaunayMesh();
        // SmoothMesh runs for both 1 and 2, but its result reaches AddBoundaryFrontPoints only for
        // 2.
        if (const std::int64_t under = cases[i].after > 0 ? SmoothMesh(25) : 0; cases[i].after == 2) AddBoundaryFrontPoints(under);
        const std::uint64_t hash = hashOfNet();
        // The failure prints the new hash in hex, in the same form as the table above.
        EXPECT_EQ(hash, cases[i].hash) << "case " << i << ": " << basDelaunay().MeshElementCount << " elements, new hash 0x" << std::hex << hash;
    }
    resetServices();
    // No message box may have been raised by any case.
    EXPECT_TRUE(boxes->boxes().empty());
}

}  // namespace
}  // namespace orvelo
