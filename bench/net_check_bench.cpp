// The checks of a net on the Delaunay benchmark's net: a 30 m x 20 m slab
// with two openings and an internal line, uniform r = 0.2 (about 20,000
// triangles). The input-net check of an opened project takes the sound net;
// the FE-net check takes it with planted defects: nodes in no element (one of them inside
// an element), nodes doubled by a twin 3 mm away that some of its elements
// use, and the triangles whose smallest angle lies below 33 degrees. Both
// options on, MinNodeDistance 0.01, every kind ticked. Argument 0: the
// indexed searches; 1: the plain scans (once, they are slow).
#include <benchmark/benchmark.h>

#include "benchmark_slab.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <utility>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/delaunay/side_flags.h"
#include "orvelo/model/declar.h"
#include "orvelo/model/net_scale.h"
#include "orvelo/project/net_files.h"
#include "orvelo/project/open_project.h"
#include "orvelo/project/services.h"
#include "orvelo/project/slab_shape.h"
#include "orvelo/wizard/net_check.h"
#include "outside/drovik/net_settings.h"
#include "platform/forms/display.h"
#include "platform/forms/form.h"
#include "platform/forms/input.h"

namespace {

// The generated net with the slab description it was made of, made once:
// a sound net that passes every check.
const orvelo::Declar& soundNet() {
    static const orvelo::Declar net = [] {
        benchslab::resetMeshers();
        orvelo::Declar& d = orvelo::declar();
        d.MeshType = 5;
        d.MinAngle = 30.0f;
        d.MaxElementSize = 0.2f;
        d.MinElementSize = 0.08f;
        orvelo::BasDelaunay& m = orvelo::basDelaunay();
        benchslab::describeBenchmarkSlab(m);
        benchslab::installUniformSize(0.2f);
        orvelo::GenerateDelaunayMesh();

        orvelo::Declar net = d;
        net.NodeCount = m.MeshNodeCount;
        net.NodeX.assign(m.MeshNodeX.begin(), m.MeshNodeX.begin() + m.MeshNodeCount + 1);
        net.NodeY.assign(m.MeshNodeY.begin(), m.MeshNodeY.begin() + m.MeshNodeCount + 1);
        net.ElementCount = static_cast<std::int16_t>(m.MeshElementCount);
        net.ElementList.assign(m.MeshElementList.begin(), m.MeshElementList.begin() + m.MeshElementCount + 1);
        net.OutlinePieceCount = static_cast<std::int16_t>(m.MeshOutlineCount);
        net.OutlinePieces = m.MeshOutline;
        net.OpeningCount = m.MeshOpeningCount;
        net.OpeningPieceCount = m.MeshOpeningPieceCount;
        net.OpeningPieces = m.MeshOpenings;
        net.MaxOpeningPieces = 4;
        return net;
    }();
    return net;
}

// The generated net with its planted defects, made once.
const orvelo::Declar& defectiveNet() {
    static const orvelo::Declar net = [] {
        orvelo::Declar net = soundNet();
        std::mt19937 random(2025);
        auto add = [&](float x, float y) {
            net.NodeX.push_back(x);
            net.NodeY.push_back(y);
            return ++net.NodeCount;
        };
        for (int k = 0; k < 5; ++k) add(2.0f + 5.0f * static_cast<float>(k), 19.5f);  // orphans, inside elements
        for (int k = 0; k < 20; ++k) {
            const auto original = static_cast<std::int16_t>(1 + random() % static_cast<std::uint32_t>(soundNet().NodeCount));
            const std::int16_t twin = add(net.NodeX[static_cast<std::size_t>(original)] + 0.003f,
                                          net.NodeY[static_cast<std::size_t>(original)]);
            for (std::int32_t e = 1; e <= net.ElementCount; ++e)
                for (int c = 1; c <= 3; ++c)
                    if (net.ElementList[static_cast<std::size_t>(e)].Node[static_cast<std::size_t>(c)] == original &&
                        random() % 2 == 0)
                        net.ElementList[static_cast<std::size_t>(e)].Node[static_cast<std::size_t>(c)] = twin;
        }
        orvelo::BuildElementSideFlags(net.ElementList, nullptr);
        return net;
    }();
    return net;
}

void BM_FENetCheck(benchmark::State& state) {
    const orvelo::Declar& net = defectiveNet();
    forms::ScopedModalDriver tickAll([](forms::Form& form) {
        forms::Control& list = form.control("LstGroup");
        for (std::int16_t e = 0; e < list.ListCount(); ++e) forms::checkItem(list, e, true);
        forms::click(form.control("cmdOK"));
    });
    std::int64_t nodesAfter = 0, elementsAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        orvelo::declar() = net;
        orvelo::resetNetCheck();
        orvelo::NetCheck& options = orvelo::netCheck();
        options.CheckAnglesFlag = true;
        options.CheckForeignNodesFlag = true;
        options.MinNodeDistance = 0.01f;
        options.PlainScans = state.range(0) == 1;
        orvelo::NetSettings().AngleLimit(33.0f);
        state.ResumeTiming();
        orvelo::RunFENetCheck();
        nodesAfter = orvelo::declar().NodeCount;
        elementsAfter = orvelo::declar().ElementCount;
    }
    state.counters["triangles"] = static_cast<double>(net.ElementCount);
    state.counters["nodes"] = static_cast<double>(net.NodeCount);
    state.counters["nodes after"] = static_cast<double>(nodesAfter);
    state.counters["elements after"] = static_cast<double>(elementsAfter);
}
BENCHMARK(BM_FENetCheck)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FENetCheck)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The check of an input net when its project is opened (CheckNetGeometry),
// on the sound net against its own outline and openings.
void BM_CheckNetGeometry(benchmark::State& state) {
    const orvelo::Declar& d = soundNet();
    const orvelo::ProjectNet net = orvelo::projectNetOf(d);
    for (auto _ : state) orvelo::CheckNetGeometry(net, d, "BENCH.PL6");
    state.counters["elements"] = net.ElementCount;
}
BENCHMARK(BM_CheckNetGeometry)->Unit(benchmark::kMillisecond);

// The step-1 comparison of the stored outline with the net's border
// (OutlineDeparture), on the sound net against its own outline.
void BM_OutlineDeparture(benchmark::State& state) {
    const orvelo::Declar& d = soundNet();
    const orvelo::ProjectNet net = orvelo::projectNetOf(d);
    const double tol = orvelo::NetCoincidenceTolerance(net.NodeX, net.NodeY, net.NodeCount);
    double departure = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(departure = orvelo::OutlineDeparture(d, net, tol));
    state.counters["elements"] = net.ElementCount;
    state.counters["within tolerance"] = departure <= tol ? 1 : 0;
}
BENCHMARK(BM_OutlineDeparture)->Unit(benchmark::kMillisecond);
// The same check on a round slab of radius 20 whose outline is a polygon of
// 2000 pieces, with a round opening of radius 3 (two half circles), meshed
// at a uniform size of 0.27 (about 29,000 triangles): every border element
// is clipped by its loop.
void BM_CheckNetGeometryOfRoundSlab(benchmark::State& state) {
    static const orvelo::Declar net = [] {
        benchslab::resetMeshers();
        orvelo::Declar& d = orvelo::declar();
        d.MeshType = 5;
        d.MinAngle = 30.0f;
        d.MaxElementSize = 0.27f;
        d.MinElementSize = 0.1f;
        orvelo::BasDelaunay& m = orvelo::basDelaunay();
        m.MeshOutlineCount = 2000;
        m.MeshOutline.assign(1, orvelo::OutlinePiece{});
        for (const orvelo::OutlinePiece& piece : benchslab::roundPolygon(2000)) m.MeshOutline.push_back(piece);
        m.MeshOpeningCount = 1;
        m.MeshOpeningPieceCount = {0, 2};
        m.MeshOpenings.assign(2, std::vector<orvelo::OutlinePiece>(3));
        m.MeshOpenings[1][1] = orvelo::arcPiece(24.0f, 21.0f, 18.0f, 21.0f, 21.0f, 21.0f, true);
        m.MeshOpenings[1][2] = orvelo::arcPiece(18.0f, 21.0f, 24.0f, 21.0f, 21.0f, 21.0f, true);
        benchslab::installUniformSize(0.27f);
        orvelo::GenerateDelaunayMesh();
        orvelo::Declar made = d;
        made.NodeCount = static_cast<std::int16_t>(m.MeshNodeCount);
        made.NodeX.assign(m.MeshNodeX.begin(), m.MeshNodeX.begin() + m.MeshNodeCount + 1);
        made.NodeY.assign(m.MeshNodeY.begin(), m.MeshNodeY.begin() + m.MeshNodeCount + 1);
        made.ElementCount = static_cast<std::int16_t>(m.MeshElementCount);
        made.ElementList.assign(m.MeshElementList.begin(), m.MeshElementList.begin() + m.MeshElementCount + 1);
        made.OutlinePieceCount = static_cast<std::int16_t>(m.MeshOutlineCount);
        made.OutlinePieces = m.MeshOutline;
        made.OpeningCount = m.MeshOpeningCount;
        made.OpeningPieceCount = m.MeshOpeningPieceCount;
        made.OpeningPieces = m.MeshOpenings;
        made.MaxOpeningPieces = 2;
        return made;
    }();
    const orvelo::ProjectNet projectNet = orvelo::projectNetOf(net);
    for (auto _ : state) orvelo::CheckNetGeometry(projectNet, net, "BENCH.PL6");
    state.counters["elements"] = projectNet.ElementCount;
}
BENCHMARK(BM_CheckNetGeometryOfRoundSlab)->Unit(benchmark::kMillisecond);

// Nets of the largest size a project holds, 32,767 elements, made of cells
// of two triangles each and one quadrilateral. Argument 0: a 28 m x 24 m
// rectangle of 140 x 120 cells with four square-cornered openings of 8 x 13
// cells (straight pieces only). Argument 1: an annulus about (20, 20) of
// radii 3 and 15, 512 sectors by 32 rings, the outline and the opening each
// four quarter circles (the net following the opening's arcs by chords).
// Argument 2: the same annulus of 256 sectors by 16 rings (8,191 elements),
// for the growth with the net's size.
orvelo::Declar largestNet(int kind) {
    orvelo::Declar d;
    d.CurrentProjectName = "BENCH";
    orvelo::Declar& net = d;  // its net fields
    net.NodeX = {0.0f}, net.NodeY = {0.0f};
    net.ElementList = {orvelo::NetElement{}};
    bool quadMade = false;
    const auto cell = [&](std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t e) {  // counter-clockwise
        if (!quadMade) {
            net.ElementList.push_back({4, {0, a, b, c, e}, {}});
            quadMade = true;
            return;
        }
        net.ElementList.push_back({3, {0, a, b, c, 0}, {}});
        net.ElementList.push_back({3, {0, a, c, e, 0}, {}});
    };
    d.OutlinePieces = {orvelo::OutlinePiece{}};
    d.OpeningPieces = {{}};
    d.OpeningPieceCount = {0};
    if (kind == 0) {
        const int nx = 140, ny = 120;
        const float h = 0.2f;
        const int holes[4][2] = {{20, 20}, {100, 20}, {20, 85}, {100, 85}};  // lower left cell of each 8 x 13
        const auto inHole = [&](int i, int j) {
            for (const auto& o : holes)
                if (i >= o[0] && i < o[0] + 8 && j >= o[1] && j < o[1] + 13) return true;
            return false;
        };
        std::vector<std::int16_t> node((nx + 1) * (ny + 1), 0);
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                bool used = false;
                for (int di = -1; di <= 0; ++di)
                    for (int dj = -1; dj <= 0; ++dj)
                        if (i + di >= 0 && i + di < nx && j + dj >= 0 && j + dj < ny && !inHole(i + di, j + dj)) used = true;
                if (!used) continue;
                net.NodeX.push_back(h * static_cast<float>(i));
                net.NodeY.push_back(h * static_cast<float>(j));
                node[static_cast<std::size_t>(j * (nx + 1) + i)] = static_cast<std::int16_t>(net.NodeX.size() - 1);
            }
        const auto at = [&](int i, int j) { return node[static_cast<std::size_t>(j * (nx + 1) + i)]; };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                if (!inHole(i, j)) cell(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        for (const orvelo::OutlinePiece& p : benchslab::rectangle(0.0f, 0.0f, h * nx, h * ny)) d.OutlinePieces.push_back(p);
        for (const auto& o : holes) {
            d.OpeningPieces.emplace_back(1);
            for (const orvelo::OutlinePiece& p : benchslab::rectangle(h * static_cast<float>(o[0]), h * static_cast<float>(o[1]),
                                                                    h * static_cast<float>(o[0] + 8), h * static_cast<float>(o[1] + 13)))
                d.OpeningPieces.back().push_back(p);
            d.OpeningPieceCount.push_back(static_cast<std::int16_t>(d.OpeningPieces.back().size() - 1));
        }
    } else {
        const int sectors = kind == 1 ? 512 : 256, rings = kind == 1 ? 32 : 16;
        const float cx = 20.0f, cy = 20.0f, inner = 3.0f, outer = 15.0f;
        for (int j = 0; j <= rings; ++j)
            for (int i = 0; i < sectors; ++i) {
                const double angle = 6.283185307179586 * i / sectors, r = inner + (outer - inner) * j / rings;
                net.NodeX.push_back(static_cast<float>(cx + r * std::cos(angle)));
                net.NodeY.push_back(static_cast<float>(cy + r * std::sin(angle)));
            }
        const auto at = [&](int i, int j) { return static_cast<std::int16_t>(1 + j * sectors + i % sectors); };
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < sectors; ++i) cell(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        const auto circle = [&](float r) {
            std::vector<orvelo::OutlinePiece> pieces = {orvelo::OutlinePiece{}};
            const float x[5] = {cx + r, cx, cx - r, cx, cx + r}, y[5] = {cy, cy + r, cy, cy - r, cy};
            for (int k = 0; k < 4; ++k) pieces.push_back(orvelo::arcPiece(x[k], y[k], x[k + 1], y[k + 1], cx, cy, true));
            return pieces;
        };
        d.OutlinePieces = circle(outer);
        d.OpeningPieces.push_back(circle(inner));
        d.OpeningPieceCount.push_back(4);
    }
    d.OutlinePieceCount = static_cast<std::int16_t>(d.OutlinePieces.size() - 1);
    d.OpeningCount = static_cast<std::int16_t>(d.OpeningPieces.size() - 1);
    d.MaxOpeningPieces = 4;
    net.NodeCount = static_cast<std::int16_t>(net.NodeX.size() - 1);
    net.ElementCount = static_cast<std::int16_t>(net.ElementList.size() - 1);
    return d;
}

// The input-net check of an opened project on the largest nets.
void BM_CheckLargestNet(benchmark::State& state) {
    static const orvelo::Declar nets[3] = {largestNet(0), largestNet(1), largestNet(2)};
    const orvelo::Declar& d = nets[state.range(0)];
    const orvelo::ProjectNet net = orvelo::projectNetOf(d);
    for (auto _ : state) orvelo::CheckNetGeometry(net, d, "BENCH.PL6");
    state.counters["elements"] = net.ElementCount;
    state.counters["nodes"] = net.NodeCount;
}
BENCHMARK(BM_CheckLargestNet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The reader of an opened project on the largest nets (LoadNet: the .PL6
// and .PL8 read, the net checked), from files written once into a
// temporary folder.
void BM_LoadLargestNet(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("net-check-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    orvelo::Declar d = largestNet(static_cast<int>(state.range(0)));
    d.CurrentDataDir = folder.string() + "/";
    orvelo::declar() = d;
    if (!orvelo::WriteNetFiles(d.CurrentDataDir + d.CurrentProjectName)) state.SkipWithError("the net files were not written");
    d = orvelo::declar();
    bool loaded = true;
    for (auto _ : state) {
        state.PauseTiming();
        orvelo::declar() = d;
        state.ResumeTiming();
        loaded = loaded && orvelo::LoadNet();
    }
    if (!loaded) state.SkipWithError("the net was refused");
    state.counters["elements"] = d.ElementCount;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_LoadLargestNet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
