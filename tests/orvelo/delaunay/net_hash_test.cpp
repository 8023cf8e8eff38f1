// The generated nets, bit for bit: a hash over the node coordinates as
// stored, the elements' corners and corner counts and their side flags, for
// a fixed set of slabs and options. The generation's node order and the
// order in which it inserts its points decide the net, so any change of the
// kernel, the predicates or the lookups that answers differently anywhere
// shows here. All cases run one after the other in one process, so the
// room kept from one generation to the next is exercised as well.
// With OH_PRINT_NET_HASHES set the hashes are printed (to review a wanted
// change of the nets).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

// FNV-1a over the node coordinates as stored, the elements' corner counts,
// corners and flags.
std::uint64_t hashOfNet() {
    const BasDelaunay& m = basDelaunay();
    std::uint64_t hash = 1469598103934665603ull;
    auto add = [&hash](const auto& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    add(m.MeshNodeCount);
    for (std::size_t n = 1; n <= static_cast<std::size_t>(m.MeshNodeCount); ++n) add(m.MeshNodeX[n]), add(m.MeshNodeY[n]);
    add(m.MeshElementCount);
    for (std::size_t e = 1; e <= static_cast<std::size_t>(m.MeshElementCount); ++e) {
        add(m.MeshElementList[e].CornerCount);
        for (std::size_t k = 1; k <= 4; ++k) add(m.MeshElementList[e].Node[k]), add(m.MeshElementList[e].Flag[k]);
    }
    return hash;
}

meshcheck::SlabFixture rectangleSlab(float x0, float y0, float x1, float y1) {
    meshcheck::SlabFixture slab;
    slab.outline = {straightPiece(x0, y0, x1, y0), straightPiece(x1, y0, x1, y1), straightPiece(x1, y1, x0, y1),
                    straightPiece(x0, y1, x0, y0)};
    return slab;
}

// The 30 m x 20 m slab of the benchmarks: two openings and a line across.
meshcheck::SlabFixture benchmarkSlab(float r) {
    meshcheck::SlabFixture slab = rectangleSlab(0, 0, 30, 20);
    slab.openings = {rectangleSlab(5, 5, 9, 8).outline, rectangleSlab(18, 12, 24, 16).outline};
    slab.lines = {{{12.0f, 2.0f}, {12.0f, 18.0f}}};
    slab.r = r;
    slab.rmin = 0.4f * r;
    slab.field = [r](float, float) { return r; };
    return slab;
}

// A random star-shaped slab with its graded field, at theta 30 at most.
meshcheck::SlabFixture starSlab(int seed) {
    meshcheck::SlabFixture slab = meshcheck::RandomStarSlab(seed);
    if (slab.theta > 30.0f) slab.theta = 30.0f;
    return slab;
}

enum class After { Nothing, Smoothing, SmoothingAndFrontPoints };

struct NetCase {
    const char* name;
    std::function<meshcheck::SlabFixture()> slab;
    After after;
    std::uint64_t hash;
};

const std::vector<NetCase>& netCases() {
    static const std::vector<NetCase> cases = {
        {"benchmark slab r 0.5", [] { return benchmarkSlab(0.5f); }, After::Nothing, 0xc3e7826b3d4bebe9ull},
        {"benchmark slab r 0.25", [] { return benchmarkSlab(0.25f); }, After::Nothing, 0x3582d4372cf28231ull},
        {"benchmark slab graded 0.15 to 1.05",
         [] {
             auto s = benchmarkSlab(0.5f);
             s.rmin = 0.06f;
             s.field = [](float x, float) { return 0.15f + 0.03f * x; };
             return s;
         },
         After::Nothing, 0x2ad864c19937a62eull},
        {"rectangle", [] { return meshcheck::LoadSlabFixture("rectangle.slab"); }, After::Nothing, 0xfb87a7bd6674bb46ull},
        {"l_shape", [] { return meshcheck::LoadSlabFixture("l_shape.slab"); }, After::Nothing, 0xd5a5c9f2dc7170e7ull},
        {"openings", [] { return meshcheck::LoadSlabFixture("openings.slab"); }, After::Nothing, 0x30109960106b9df2ull},
        {"arcs", [] { return meshcheck::LoadSlabFixture("arcs.slab"); }, After::Nothing, 0x23404f8cfa502822ull},
        {"flat_arc", [] { return meshcheck::LoadSlabFixture("flat_arc.slab"); }, After::Nothing, 0x744d2308a5e387d6ull},
        {"line", [] { return meshcheck::LoadSlabFixture("line.slab"); }, After::Nothing, 0x6ecd3d8508028ea0ull},
        {"crossing", [] { return meshcheck::LoadSlabFixture("crossing.slab"); }, After::Nothing, 0x161f5259c20916b8ull},
        {"points", [] { return meshcheck::LoadSlabFixture("points.slab"); }, After::Nothing, 0xf01ccb3800dd1610ull},
        {"steep", [] { return meshcheck::LoadSlabFixture("steep.slab"); }, After::Nothing, 0xbe8e32fddd59d43aull},
        {"star 1", [] { return starSlab(1); }, After::Nothing, 0xf57abb0c158e13c0ull},
        {"star 2", [] { return starSlab(2); }, After::Nothing, 0x056b998293fdb1f2ull},
        {"star 3", [] { return starSlab(3); }, After::Nothing, 0x1f4ab51fa652f0aeull},
        {"star 4", [] { return starSlab(4); }, After::Nothing, 0x43a643d9ce046b20ull},
        {"star 5", [] { return starSlab(5); }, After::Nothing, 0xcc1e51ae23e4a971ull},
        {"star 6 theta 20", [] { auto s = starSlab(6); s.theta = 20.0f; return s; }, After::Nothing, 0xf64272bbc2b4e368ull},
        {"l_shape smoothed", [] { return meshcheck::LoadSlabFixture("l_shape.slab"); }, After::Smoothing, 0xf2357e7c751fbd8bull},
        {"openings smoothed, front points",
         [] { return meshcheck::LoadSlabFixture("openings.slab"); }, After::SmoothingAndFrontPoints, 0xff964207e587e110ull},
        {"arcs smoothed, front points",
         [] { return meshcheck::LoadSlabFixture("arcs.slab"); }, After::SmoothingAndFrontPoints, 0x25608448353ac6deull},
        {"star 7 smoothed, front points", [] { return starSlab(7); }, After::SmoothingAndFrontPoints, 0x3e10447bfad7acf2ull},
        {"benchmark slab r 0.5 smoothed, front points",
         [] { return benchmarkSlab(0.5f); }, After::SmoothingAndFrontPoints, 0x25d01ef2131b9995ull},
    };
    return cases;
}

TEST(NetHashes, TheNetsStayBitForBitTheSame) {
    forms::ScopedMsgBox boxes;
    const bool print = std::getenv("OH_PRINT_NET_HASHES") != nullptr;
    for (const NetCase& c : netCases()) {
        resetServices();
        meshcheck::InstallSlab(c.slab());
        GenerateDelaunayMesh();
        if (c.after != After::Nothing) {
            const std::int64_t under = SmoothMesh(25);
            if (c.after == After::SmoothingAndFrontPoints) AddBoundaryFrontPoints(under);
        }
        const std::uint64_t hash = hashOfNet();
        if (print)
            std::printf("%s: %d nodes, %d elements, 0x%016llxull\n", c.name, basDelaunay().MeshNodeCount,
                        basDelaunay().MeshElementCount, static_cast<unsigned long long>(hash));
        else
            EXPECT_EQ(hash, c.hash) << c.name << ": " << basDelaunay().MeshElementCount << " elements";
    }
    resetServices();
    EXPECT_TRUE(boxes->boxes().empty());
}

}  // namespace
}  // namespace orvelo
