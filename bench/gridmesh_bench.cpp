// The grid-based generation (mesh type 3) and the adaptive edge refinement
// that follows it, on the sample slab (12 x 8 with a 2 x 2 opening, grid
// lines every 2): a size field graded linearly along x from 0.1 to 1, with
// rmin 0.05. The counters report the triangles and nodes of the refined net.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "orvelo/delaunay/adaptive_refinement.h"
#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/delaunay/generate.h"
#include "orvelo/gridmesh/bas_grid_based.h"
#include "orvelo/gridmesh/grid_based_mesh.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"
#include "platform/runtime/errors.h"
#include "tests/orvelo/slab_setup.h"
#include "benchmark_slab.h"

namespace {

using orvelo::slabsetup::Polygon;

// The sample slab and its grid, and an old net of 0.5 m triangles carrying
// the size field.
void installSampleSlab() {
    benchslab::resetMeshers();
    orvelo::resetBasGridBased();
    orvelo::Declar& d = orvelo::declar();
    d.MeshType = 3;
    d.MaxElementSize = 1.0f;
    d.MinElementSize = 0.05f;

    orvelo::slabsetup::SetMeshSlab(Polygon({{0, 0}, {12, 0}, {12, 8}, {0, 8}}),
                                   {Polygon({{4, 3}, {6, 3}, {6, 5}, {4, 5}})});
    orvelo::BasDelaunay& m = orvelo::basDelaunay();
    m.MeshGridCountX = 6;
    m.MeshGridX = {0, 0, 2, 4, 6, 8, 10, 12};
    m.MeshGridCountY = 4;
    m.MeshGridY = {0, 0, 2, 4, 6, 8};

    orvelo::slabsetup::SetOldNet(12.0f, 8.0f, 24, 16, [](float x, float) { return 0.1f + 0.9f * x / 12.0f; });
}

void GridBasedNetAndRefinement(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        installSampleSlab();
        state.ResumeTiming();
        orvelo::GenerateGridBasedMesh();
        orvelo::RefineMeshAdaptively();
    }
    state.counters["triangles"] = orvelo::basDelaunay().MeshElementCount;
    state.counters["nodes"] = orvelo::basDelaunay().MeshNodeCount;
}
BENCHMARK(GridBasedNetAndRefinement)->Unit(benchmark::kMillisecond);

void GridBasedNetOnly(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        installSampleSlab();
        state.ResumeTiming();
        orvelo::GenerateGridBasedMesh();
    }
    state.counters["triangles"] = orvelo::basDelaunay().MeshElementCount;
}
BENCHMARK(GridBasedNetOnly)->Unit(benchmark::kMillisecond);


// The generation on a round slab of radius 20 (about 28,000 triangles at a
// grid step of 0.3) whose outline is a polygon of `pieces` straight pieces
// (argument 0 > 0), or a ring of `arcs` quarter-circle arcs bulging inwards
// (argument 1 > 0; half circles would cross their neighbours). The counter
// "us_per_element" compares the outlines:
// the border tests go through an index of the pieces, so the time per
// element should not grow with their number.
void installRoundSlab(int pieces, int arcs) {
    benchslab::resetMeshers();
    orvelo::resetBasGridBased();
    orvelo::declar().MeshType = 3;
    constexpr double kCentre = 21.0;
    std::vector<orvelo::OutlinePiece> outline = benchslab::roundPolygon(pieces > 0 ? pieces : arcs);
    if (pieces == 0)
        for (orvelo::OutlinePiece& p : outline) {
            // clockwise about a centre beyond the chord by half its length: a quarter circle bulging inwards
            const double x1 = p.X1, y1 = p.Y1, x2 = p.X2, y2 = p.Y2;
            const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0, out = std::hypot(mx - kCentre, my - kCentre);
            const double half = std::hypot(x2 - x1, y2 - y1) / 2.0;
            p = orvelo::arcPiece(p.X1, p.Y1, p.X2, p.Y2, static_cast<float>(mx + (mx - kCentre) / out * half),
                                 static_cast<float>(my + (my - kCentre) / out * half), false);
        }
    orvelo::slabsetup::SetMeshSlab(outline, {});
    orvelo::BasDelaunay& m = orvelo::basDelaunay();
    const std::vector<float> lines = [] {
        std::vector<float> l{0.0f};
        for (int k = 0; k <= 140; ++k) l.push_back(0.3f * static_cast<float>(k));
        return l;
    }();
    m.MeshGridCountX = m.MeshGridCountY = 140;
    m.MeshGridX = m.MeshGridY = lines;
}

void GridBasedNetOfRoundOutline(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    const int arcs = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        installRoundSlab(pieces, arcs);
        state.ResumeTiming();
        try {
            orvelo::GenerateGridBasedMesh();
        } catch (const rt::RuntimeError& e) {  // more elements than a net may hold
            state.SkipWithError(e.description().c_str());
            return;
        }
    }
    const auto elements = orvelo::basDelaunay().MeshElementCount;
    state.counters["triangles"] = elements;
    state.counters["us_per_element"] =
        benchmark::Counter(static_cast<double>(elements) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(GridBasedNetOfRoundOutline)
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({0, 16})
    ->Args({0, 48})
    ->Unit(benchmark::kMillisecond);


// Grid-based against triangulated generation, per element at about the same
// element count on the same slab: the meshers' benchmark slab (30 x 20 with
// two openings and an internal line; argument 0 = 0) or the round slab of
// radius 20 as a polygon of 2000 pieces (argument 0 = 1), the grid-based net
// of type 3 on a project grid of `cells` steps across the slab's larger side
// (argument 1) of a kind (argument 2, setGrid), the triangulated one at a
// uniform size chosen (once, before
// the timing) so that its triangles number the grid-based net's within a
// few percent. Counters: the elements, the microseconds per element.
void installComparedSlab(int slab, std::int16_t meshType) {
    benchslab::resetMeshers();
    orvelo::resetBasGridBased();
    if (slab == 1) {
        installRoundSlab(2000, 0);
    } else {
        benchslab::describeBenchmarkSlab(orvelo::basDelaunay());
    }
    orvelo::declar().MeshType = meshType;
}

// The project grid of `cells` steps across the slab, of a kind: 0 square
// cells, 1 cells of 1:2 and 2 of 1:4 (the step in y doubled, quadrupled),
// 3 bays of 0.5 to 1.5 steps in a fixed sequence, 4 square cells with a
// narrow bay (a line a tenth of a step beside the middle one in x).
void setGrid(int slab, int cells, int kind = 0) {
    const float extent = slab == 1 ? 40.0f : 30.0f, origin = slab == 1 ? 1.0f : 0.0f, step = extent / static_cast<float>(cells);
    const auto axis = [&](float factor, bool narrow) {
        std::vector<float> lines{0.0f, origin};
        for (int k = 1; lines.back() < origin + extent; ++k)
            lines.push_back(lines.back() + step * (kind == 3 ? 0.5f + static_cast<float>((k * 7) % 11) / 10.0f : factor));
        if (narrow) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2) + 1, lines[lines.size() / 2] + 0.1f * step);
        return lines;
    };
    orvelo::BasDelaunay& m = orvelo::basDelaunay();
    m.MeshGridX = axis(1.0f, kind == 4);
    m.MeshGridY = axis(kind == 1 ? 2.0f : kind == 2 ? 4.0f : 1.0f, false);
    m.MeshGridCountX = static_cast<std::int16_t>(m.MeshGridX.size() - 2);
    m.MeshGridCountY = static_cast<std::int16_t>(m.MeshGridY.size() - 2);
}

void setUniformSize(float r) {
    orvelo::Declar& d = orvelo::declar();
    d.MinAngle = 30.0f;
    d.MaxElementSize = r;
    d.MinElementSize = 0.4f * r;
    benchslab::installUniformSize(r);
}

std::int32_t gridElements(int slab, int cells, int kind) {
    installComparedSlab(slab, 3);
    setGrid(slab, cells, kind);
    orvelo::GenerateGridBasedMesh();
    return orvelo::basDelaunay().MeshElementCount;
}

// The uniform size whose triangulated net has about `elements` triangles.
float sizeFor(int slab, std::int32_t elements) {
    static std::map<std::pair<int, std::int32_t>, float> found;
    const auto known = found.find({slab, elements});
    if (known != found.end()) return known->second;
    float r = slab == 1 ? 0.3f : 0.2f;
    for (int round = 0; round < 10; ++round) {
        installComparedSlab(slab, 5);
        setUniformSize(r);
        try {
            orvelo::GenerateDelaunayMesh();
        } catch (const rt::RuntimeError&) {  // past the net's 32767 elements: larger
            r *= 1.1f;
            continue;
        }
        const double ratio = static_cast<double>(orvelo::basDelaunay().MeshElementCount) / elements;
        if (std::fabs(ratio - 1.0) < 0.03) break;
        r *= static_cast<float>(std::sqrt(ratio));
    }
    return found[{slab, elements}] = r;
}

void reportPerElement(benchmark::State& state, double seconds) {
    const auto elements = orvelo::basDelaunay().MeshElementCount;
    state.counters["elements"] = elements;
    state.counters["us_per_element"] = seconds * 1e6 / static_cast<double>(std::max<std::int32_t>(elements, 1)) / static_cast<double>(state.iterations());
}

void GridBasedPerElement(benchmark::State& state) {
    const int slab = static_cast<int>(state.range(0)), cells = static_cast<int>(state.range(1)), kind = static_cast<int>(state.range(2));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        installComparedSlab(slab, 3);
        setGrid(slab, cells, kind);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        try {
            orvelo::GenerateGridBasedMesh();
        } catch (const rt::RuntimeError& e) {  // a grid too coarse for the slab's details
            state.SkipWithError(e.description().c_str());
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportPerElement(state, seconds);
}

void TriangulatedPerElement(benchmark::State& state) {
    const int slab = static_cast<int>(state.range(0)), cells = static_cast<int>(state.range(1)), kind = static_cast<int>(state.range(2));
    float r = 0.0f;
    try {
        r = sizeFor(slab, gridElements(slab, cells, kind));
    } catch (const rt::RuntimeError& e) {
        state.SkipWithError(e.description().c_str());
        return;
    }
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        installComparedSlab(slab, 5);
        setUniformSize(r);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        orvelo::GenerateDelaunayMesh();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportPerElement(state, seconds);
}

// About 2,000, 8,000 and 30,000 elements on the benchmark slab, 9,000, 17,000
// and 30,000 on the round one (a coarser grid is refused: its pieces of 6 cm
// are too small a detail for it).
// (Argument 2: the grid's kind, setGrid; on the benchmark slab at 80 steps
// every kind.)
#define COMPARED_SLABS                                                                                                                        \
    ->Args({0, 40, 0})->Args({0, 80, 0})->Args({0, 155, 0})->Args({1, 71, 0})->Args({1, 100, 0})->Args({1, 138, 0})->Args({0, 80, 1}) \
        ->Args({0, 80, 2})->Args({0, 80, 3})->Args({0, 80, 4})->Unit(benchmark::kMillisecond)
BENCHMARK(GridBasedPerElement) COMPARED_SLABS;
BENCHMARK(TriangulatedPerElement) COMPARED_SLABS;
#undef COMPARED_SLABS

}  // namespace

BENCHMARK_MAIN();
