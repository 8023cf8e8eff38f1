// The benchmark slab of the meshers: 30 m x 20 m with two rectangular
// openings and one internal line across it, put into the meshers' slab
// description.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "orvelo/delaunay/bas_delaunay.h"
#include "orvelo/delaunay/bas_orvelo.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/services.h"

namespace benchslab {

// A fresh start of the meshers' state, the project and the services.
inline void resetMeshers() {
    orvelo::resetBasDelaunay();
    orvelo::resetBasOrvelo();
    orvelo::resetDeclar();
    orvelo::resetServices();
}

// The outline of a round slab of radius 20 about (21, 21) as a polygon of
// `count` straight pieces.
inline std::vector<orvelo::OutlinePiece> roundPolygon(int count) {
    const auto corner = [count](int k) {
        const double angle = 2.0 * M_PI * (k % count) / count;
        return std::pair<float, float>{static_cast<float>(21.0 + 20.0 * std::cos(angle)),
                                       static_cast<float>(21.0 + 20.0 * std::sin(angle))};
    };
    std::vector<orvelo::OutlinePiece> pieces;
    for (int k = 0; k < count; ++k) {
        const auto [x1, y1] = corner(k);
        const auto [x2, y2] = corner(k + 1);
        pieces.push_back(orvelo::straightPiece(x1, y1, x2, y2));
    }
    return pieces;
}

inline std::vector<orvelo::OutlinePiece> rectangle(float x0, float y0, float x1, float y1) {
    return {orvelo::straightPiece(x0, y0, x1, y0), orvelo::straightPiece(x1, y0, x1, y1),
            orvelo::straightPiece(x1, y1, x0, y1), orvelo::straightPiece(x0, y1, x0, y0)};
}

inline void describeBenchmarkSlab(orvelo::BasDelaunay& m) {
    const auto outline = rectangle(0, 0, 30, 20);
    m.MeshOutlineCount = 4;
    m.MeshOutline.assign(1, orvelo::OutlinePiece{});
    m.MeshOutline.insert(m.MeshOutline.end(), outline.begin(), outline.end());
    const std::vector<std::vector<orvelo::OutlinePiece>> openings{rectangle(5, 5, 9, 8), rectangle(18, 12, 24, 16)};
    m.MeshOpeningCount = 2;
    m.MeshOpeningPieceCount = {0, 4, 4};
    m.MeshOpenings.assign(3, std::vector<orvelo::OutlinePiece>(5));
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t k = 0; k < 4; ++k) m.MeshOpenings[s + 1][k + 1] = openings[s][k];
    m.MeshLineCount = 1;
    m.MeshLineStart = {{}, {12.0f, 2.0f}};
    m.MeshLineEnd = {{}, {12.0f, 18.0f}};
}

// An old net of 1 m triangles over the slab carrying the size field: the
// target size of each of its nodes is field(x, y).
inline void installSizeField(const std::function<float(float, float)>& field) {
    orvelo::Declar& d = orvelo::declar();
    orvelo::BasOrvelo& o = orvelo::basOrvelo();
    o.OldNodeX.assign(1, 0.0f);
    o.OldNodeY.assign(1, 0.0f);
    d.NodeTargetSize.assign(1, 0.0f);
    for (int j = 0; j <= 20; ++j)
        for (int i = 0; i <= 30; ++i) {
            o.OldNodeX.push_back(static_cast<float>(i));
            o.OldNodeY.push_back(static_cast<float>(j));
            d.NodeTargetSize.push_back(field(static_cast<float>(i), static_cast<float>(j)));
        }
    d.OldNodeCount = static_cast<std::int16_t>(o.OldNodeX.size() - 1);
    o.OldElementList.assign(1, orvelo::NetElement{});
    auto node = [](int i, int j) { return static_cast<std::int16_t>(j * 31 + i + 1); };
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i) {
            orvelo::NetElement lower;
            lower.CornerCount = 3;
            lower.Node = {0, node(i, j), node(i + 1, j), node(i + 1, j + 1), 0};
            orvelo::NetElement upper = lower;
            upper.Node = {0, node(i, j), node(i + 1, j + 1), node(i, j + 1), 0};
            o.OldElementList.push_back(lower);
            o.OldElementList.push_back(upper);
        }
    o.OldElementCount = static_cast<std::int16_t>(o.OldElementList.size() - 1);
}

// A uniform target size r over an old net of one large triangle that holds
// every slab the benchmarks use.
inline void installUniformSize(float r) {
    orvelo::Declar& d = orvelo::declar();
    orvelo::BasOrvelo& o = orvelo::basOrvelo();
    o.OldNodeX = {0.0f, -100.0f, 200.0f, -100.0f};
    o.OldNodeY = {0.0f, -100.0f, -100.0f, 200.0f};
    d.NodeTargetSize = {0.0f, r, r, r};
    d.OldNodeCount = 3;
    orvelo::NetElement old;
    old.CornerCount = 3;
    old.Node = {0, 1, 2, 3, 0};
    o.OldElementList = {orvelo::NetElement{}, old};
    o.OldElementCount = 1;
}

}  // namespace benchslab
