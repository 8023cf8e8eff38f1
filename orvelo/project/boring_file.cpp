#include "orvelo/project/boring_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/model/boring_data.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/boring_layout.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/services.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime/datachannel.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

namespace orvelo {

namespace {

// Opens prefix + extension for random reading through file number 1, with
// Prod set to the path; false when it could not be opened (the open routine
// has shown why).
bool openForReading(const std::string& path) {
    SharedServices().Prod(path);
    return OpenDataFile(SharedServices().Prod(), halvex::GetRandomMode, 1, 0) == 0;
}

std::string currentBoringFilePath() {
    const Declar& d = declar();
    return d.CurrentDataDir + d.CurrentProjectName + ".P41";
}

// ---- record positions of .P41 ----
//
// Every block starts after a base record; entry e of a block of r records
// per entry occupies base + r (e - 1) + 1 .. base + r e. Record numbers are
// 32-bit: a net of 32767 nodes needs more than 160000 records.
struct P41Layout {
    std::int32_t n = 0;  // nodes
    std::int32_t k = 0;  // borings
    std::int32_t l = 0;  // dividing lines of boring 1
    std::int32_t d = 0;  // dividing lines
    std::int32_t t = 0;  // stored triangles
    std::int32_t s = 0;  // stored strips

    std::int32_t a() const { return 2; }
    std::int32_t b() const { return 2 * n + 2; }
    std::int32_t c() const { return 2 * n + 2 * k + 2; }
    std::int32_t dBlock() const { return 2 * n + 6 * k + 2; }
    std::int32_t e0() const { return 3 * n + 6 * k + 2; }
    std::int32_t e() const { return 3 * n + 6 * k + 4; }
    std::int32_t f() const { return 3 * n + 6 * k + l + 4; }
    std::int32_t g() const { return 3 * n + 6 * k + 3 * l + 2; }
    // H0: after G when there are dividing lines (more than one boring),
    // else straight after D.
    std::int32_t p() const { return k > 1 ? g() + 4 * d : 3 * n + 6 * k + 2; }
    std::int32_t h() const { return p() + 2; }
    std::int32_t i() const { return p() + 2 * n + 2; }
    std::int32_t j() const { return p() + 2 * n + 2 * s + 2; }
    std::int32_t kBlock() const { return p() + 2 * n + 6 * s + 2; }
    std::int32_t lBlock() const { return p() + 2 * n + 6 * s + 3 * t + 2; }
    // The record of the last value the writer writes.
    std::int32_t last() const { return lBlock() + 3 * s; }
};

// The farthest a boring may lie from the origin of the layout's system in
// either coordinate: the squared distances of the layout stay finite.
constexpr float kFarthestBoring = 1e18f;

bool isRegionKind(const std::string& kind) {
    return kind.empty() || kind == kRegionConstant || kind == kRegionLinear ||
           kind == kRegionTriangle;
}

// A value of the file that contradicts itself or the project: the file is
// not read. The fault is told by text textNo, "|1" left for the file.
[[noreturn]] void refuseFile(std::int32_t textNo, std::vector<rt::Variant> pairs) {
    rt::raise(13, FileFaultText(textNo, std::move(pairs)));
}

rt::Variant value(long long v) { return rt::Variant(static_cast<double>(v)); }

// A boring's position for a message (a value that is no number is told as
// such).
rt::Variant place(float x, float y) { return rt::Variant(MessagePlace(x, y, 7)); }

// A count of record rec outside lowest..highest.
void checkCount(std::int32_t rec, long long count, long long lowest, long long highest, std::int32_t borings) {
    if (count >= lowest && count <= highest) return;
    refuseFile(190213, {rt::Variant("|2"), value(rec), rt::Variant("|3"), value(count), rt::Variant("|4"),
                        value(lowest), rt::Variant("|5"), value(highest), rt::Variant("|6"), value(borings)});
}

// Reads the region kind of node `node`; anything but the known kinds means
// the file is damaged or read out of step with its blocks.
std::string readKind(rt::RecordFile& file, std::int32_t rec, std::int32_t node) {
    std::string kind = file.getString(rec);
    if (!isRegionKind(kind))
        refuseFile(190214, {rt::Variant("|2"), value(node), rt::Variant("|3"), rt::Variant(kind), rt::Variant("|4"),
                            value(rec)});
    return kind;
}

// The region numbers of the nodes against the regions of their kinds: a
// constant node (or one without a kind) lies in the region of a boring
// 1..K, a "Linear  " node in one of `lines` bands or strips, a "Triangle"
// node in one of `triangles` triangles. 0 stands for region 1.
void checkNodeRegions(const std::vector<std::int16_t>& regions, const std::vector<std::string>& kinds,
                      std::int32_t base, std::int32_t n, std::int32_t borings, std::int32_t lines,
                      std::int32_t triangles) {
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::string& kind = kinds[static_cast<std::size_t>(i)];
        const std::int32_t count = kind == kRegionTriangle ? triangles : kind == kRegionLinear ? lines : borings;
        const std::int16_t region = regions[static_cast<std::size_t>(i)];
        if (region >= 0 && region <= count) continue;
        refuseFile(190215, {rt::Variant("|2"), value(i), rt::Variant("|3"), value(region), rt::Variant("|4"),
                            value(base + 2 * i - 1), rt::Variant("|5"), value(count), rt::Variant("|6"),
                            rt::Variant(kind.empty() ? std::string(kRegionConstant) : kind)});
    }
}

template <class T>
const T& valueAt(const std::vector<T>& list, long long i) {
    if (i < 0 || i >= static_cast<long long>(list.size())) rt::raise(9);
    return list[static_cast<std::size_t>(i)];
}

// Blocks of entries 1 .. count after the base record `base`: a pair of
// Singles (two records an entry), a region with its kind, or three
// Integers (three records an entry).
void readSinglePairs(rt::RecordFile& file, std::int32_t base, std::int32_t count, std::vector<float>& first,
                     std::vector<float>& second) {
    for (std::int32_t e = 1; e <= count; ++e) {
        first[e] = file.getSingle(base + 2 * e - 1);
        second[e] = file.getSingle(base + 2 * e);
    }
}

void writeSinglePairs(rt::RecordFile& file, std::int32_t base, std::int32_t count, const std::vector<float>& first,
                      const std::vector<float>& second) {
    for (std::int32_t e = 1; e <= count; ++e) {
        file.putSingle(base + 2 * e - 1, valueAt(first, e));
        file.putSingle(base + 2 * e, valueAt(second, e));
    }
}

void readRegions(rt::RecordFile& file, std::int32_t base, std::int32_t count, std::vector<std::int16_t>& regions,
                 std::vector<std::string>& kinds) {
    for (std::int32_t e = 1; e <= count; ++e) {
        regions[e] = file.getInteger(base + 2 * e - 1);
        kinds[e] = readKind(file, base + 2 * e, e);
    }
}

void writeRegions(rt::RecordFile& file, std::int32_t base, std::int32_t count, const std::vector<std::int16_t>& regions,
                  const std::vector<std::string>& kinds) {
    for (std::int32_t e = 1; e <= count; ++e) {
        file.putInteger(base + 2 * e - 1, valueAt(regions, e));
        file.putString(base + 2 * e, valueAt(kinds, e));
    }
}

void readIntegerTriples(rt::RecordFile& file, std::int32_t base, std::int32_t count, std::vector<std::int16_t>& first,
                        std::vector<std::int16_t>& second, std::vector<std::int16_t>& third) {
    for (std::int32_t e = 1; e <= count; ++e) {
        const std::int32_t at = base + 3 * (e - 1);
        first[e] = file.getInteger(at + 1);
        second[e] = file.getInteger(at + 2);
        third[e] = file.getInteger(at + 3);
    }
}

void writeIntegerTriples(rt::RecordFile& file, std::int32_t base, std::int32_t count,
                         const std::vector<std::int16_t>& first, const std::vector<std::int16_t>& second,
                         const std::vector<std::int16_t>& third) {
    for (std::int32_t e = 1; e <= count; ++e) {
        const std::int32_t at = base + 3 * (e - 1);
        file.putInteger(at + 1, valueAt(first, e));
        file.putInteger(at + 2, valueAt(second, e));
        file.putInteger(at + 3, valueAt(third, e));
    }
}

// The stored triangles name three different borings of 1..K, the stored
// strips two, with a corner of the extent 1..4.
void checkStoredRegions(const BoringData& data, std::int32_t triangleBase, std::int32_t stripBase,
                        std::int32_t borings) {
    const auto isBoring = [borings](std::int16_t b) { return b >= 1 && b <= borings; };
    for (std::int32_t t = 1; t <= data.BoringTriangleCount; ++t) {
        const std::int16_t a = data.TriangleBoringA[t], b = data.TriangleBoringB[t], c = data.TriangleBoringC[t];
        if (isBoring(a) && isBoring(b) && isBoring(c) && a != b && b != c && a != c) continue;
        refuseFile(190216, {rt::Variant("|2"), value(t), rt::Variant("|3"), value(triangleBase + 3 * t - 2),
                            rt::Variant("|4"), value(a), rt::Variant("|5"), value(b), rt::Variant("|6"), value(c),
                            rt::Variant("|7"), value(borings)});
    }
    for (std::int32_t m = 1; m <= data.BoringStripCount; ++m) {
        const std::int16_t a = data.StripBoringA[m], b = data.StripBoringB[m], corner = data.StripCorner[m];
        if (isBoring(a) && isBoring(b) && a != b && corner >= 1 && corner <= 4) continue;
        refuseFile(190217, {rt::Variant("|2"), value(m), rt::Variant("|3"), value(stripBase + 3 * m - 2),
                            rt::Variant("|4"), value(a), rt::Variant("|5"), value(b), rt::Variant("|6"), value(corner),
                            rt::Variant("|7"), value(borings)});
    }
}

enum class ReadResult { Read, Coincident };

// Reads the open .P41 into data for n nodes and data.BoringCount borings.
// Errors and files that do not fit are raised; strict adds the checks of
// the numbers the layout takes over (TakeBoringFile).
ReadResult readBoringRecords(rt::RecordFile& file, BoringData& data, std::int32_t n, bool strict) {
    P41Layout at;
    at.n = n;
    at.k = std::max<std::int32_t>(data.BoringCount, 0);
    const std::int16_t kind = file.getInteger(1);
    if (kind < 1 || kind > 3) {
        RefuseBoringLayoutSavedAsText(file);
        refuseFile(190210, {rt::Variant("|2"), value(kind)});
    }
    checkCount(2, file.getInteger(2), data.BoringCount, data.BoringCount, at.k);
    if (at.k > 1) {
        at.l = file.getInteger(at.e0() + 1);
        at.d = file.getInteger(at.e0() + 2);
        checkCount(at.e0() + 1, at.l, 0, at.k + 1, at.k);
        checkCount(at.e0() + 2, at.d, 0, 2 * at.k - 3, at.k);
    }
    // A stored triangle has three borings, a strip two, each set once.
    const long long k = at.k;
    at.t = file.getInteger(at.p() + 1);
    at.s = file.getInteger(at.p() + 2);
    checkCount(at.p() + 1, at.t, 0, strict ? k * (k - 1) * (k - 2) / 6 : INT16_MAX, at.k);
    checkCount(at.p() + 2, at.s, 0, strict ? k * (k - 1) / 2 : INT16_MAX, at.k);
    // The file holds every block; a file written in place for a larger net
    // keeps records of that net after its last block, which are not read.
    if (file.recordCount() < at.last())
        refuseFile(190212, {rt::Variant("|2"), value(file.recordCount()), rt::Variant("|3"), value(n),
                            rt::Variant("|4"), value(at.k), rt::Variant("|5"), value(at.t), rt::Variant("|6"),
                            value(at.s), rt::Variant("|7"), value(at.last())});

    const auto nodes = static_cast<std::size_t>(n) + 1;
    const auto borings = static_cast<std::size_t>(at.k) + 1;
    data.BoringLayoutKind = kind;
    data.EdgeDirY.assign(borings, 0.0f);
    data.EdgeDirX.assign(borings, 0.0f);
    readSinglePairs(file, at.b(), at.k, data.EdgeDirY, data.EdgeDirX);
    if (data.EdgeOuterX.size() < 2 * borings - 1) data.EdgeOuterX.resize(2 * borings - 1, 0.0f);
    if (data.EdgeOuterY.size() < 2 * borings - 1) data.EdgeOuterY.resize(2 * borings - 1, 0.0f);

    if (kind == 1) {
        data.NodeLayoutRegion.assign(nodes, 0);
        data.NodeLayoutKind.assign(nodes, std::string());
        readRegions(file, at.a(), n, data.NodeLayoutRegion, data.NodeLayoutKind);
        if (strict)
            checkNodeRegions(data.NodeLayoutRegion, data.NodeLayoutKind, at.a(), n, at.k, at.k,
                             std::max<std::int32_t>(at.k - 2, 0));
        // The edge directions and outer points are recomputed from the
        // borings; the reference lies inside the polygon (boring 3 for the
        // first edge, boring K - 1 for the last, boring 1 for the others).
        // With two borings there is no boring 3: the last boring stands in,
        // which lies on the edge and so leaves the side open.
        for (std::int32_t k = 1; k <= at.k; ++k) {
            const std::int32_t next = k == at.k ? 1 : k + 1;
            const float x1 = data.BoringX[k], y1 = data.BoringY[k];
            const float x2 = data.BoringX[next], y2 = data.BoringY[next];
            if (UnitDirection(x1, y1, x2, y2, data.EdgeDirY[k], data.EdgeDirX[k]) != 0)
                return ReadResult::Coincident;
            const std::int32_t ref =
                k == 1 ? std::min<std::int32_t>(3, at.k) : (k == at.k ? at.k - 1 : 1);
            const float refX = data.BoringX[ref], refY = data.BoringY[ref];
            OuterPointAcrossExtent(x1, y1, x1, y1, data.EdgeDirY[k], data.EdgeDirX[k], refX, refY,
                                   data.EdgeOuterX[2 * k - 1], data.EdgeOuterY[2 * k - 1]);
            OuterPointAcrossExtent(x2, y2, x1, y1, data.EdgeDirY[k], data.EdgeDirX[k], refX, refY,
                                   data.EdgeOuterX[2 * k], data.EdgeOuterY[2 * k]);
        }
        if (at.k > 1) data.DividingLineCount = static_cast<std::int16_t>(at.d);
    } else if (kind == 2) {
        data.NodeCellBoring.assign(nodes, 0);
        for (std::int32_t m = 1; m <= n; ++m) {
            data.NodeCellBoring[m] = file.getInteger(at.dBlock() + m);
            if (strict && (data.NodeCellBoring[m] < 0 || data.NodeCellBoring[m] > at.k))
                refuseFile(190215, {rt::Variant("|2"), value(m), rt::Variant("|3"), value(data.NodeCellBoring[m]),
                                    rt::Variant("|4"), value(at.dBlock() + m), rt::Variant("|5"), value(at.k),
                                    rt::Variant("|6"), rt::Variant(std::string(kRegionConstant))});
        }
        if (at.k > 1) {
            if (data.BoringLineCount.size() < borings) data.BoringLineCount.resize(borings, 0);
            data.BoringLineCount[1] = static_cast<std::int16_t>(at.l);
            data.DividingLineCount = static_cast<std::int16_t>(at.d);
            data.BoringLineTable.assign(borings + 1, std::vector<std::int16_t>(borings + 1, 0));
            for (std::int32_t j = 1; j <= at.l; ++j)
                data.BoringLineTable[1][j] = file.getInteger(at.e() + j);
            const auto corners = static_cast<std::size_t>(std::max<std::int32_t>(at.l, 1));
            data.CellCornerX.assign(corners, 0.0f);
            data.CellCornerY.assign(corners, 0.0f);
            readSinglePairs(file, at.f(), at.l - 1, data.CellCornerX, data.CellCornerY);
            const auto lines = static_cast<std::size_t>(at.d) + 1;
            data.DividingMidX.assign(lines, 0.0f);
            data.DividingMidY.assign(lines, 0.0f);
            data.DividingNormalX.assign(lines, 0.0f);
            data.DividingNormalY.assign(lines, 0.0f);
            for (std::int32_t d = 1; d <= at.d; ++d) {
                const std::int32_t base = at.g() + 4 * (d - 1);
                data.DividingMidX[d] = file.getSingle(base + 1);
                data.DividingMidY[d] = file.getSingle(base + 2);
                data.DividingNormalX[d] = file.getSingle(base + 3);
                data.DividingNormalY[d] = file.getSingle(base + 4);
            }
        }
    } else {
        data.BoringTriangleCount = static_cast<std::int16_t>(at.t);
        data.BoringStripCount = static_cast<std::int16_t>(at.s);
        data.NodeRegion.assign(nodes, 0);
        data.NodeRegionKind.assign(nodes, std::string());
        readRegions(file, at.h(), n, data.NodeRegion, data.NodeRegionKind);
        if (strict) checkNodeRegions(data.NodeRegion, data.NodeRegionKind, at.h(), n, at.k, at.s, at.t);
        const auto strips = static_cast<std::size_t>(at.s) + 1;
        data.StripDirY.assign(strips, 0.0f);
        data.StripDirX.assign(strips, 0.0f);
        readSinglePairs(file, at.i(), at.s, data.StripDirY, data.StripDirX);
        data.StripOuterX.assign(2 * strips - 1, 0.0f);
        data.StripOuterY.assign(2 * strips - 1, 0.0f);
        readSinglePairs(file, at.j(), 2 * at.s, data.StripOuterX, data.StripOuterY);
        const auto triangles = static_cast<std::size_t>(at.t) + 1;
        data.TriangleBoringA.assign(triangles, 0);
        data.TriangleBoringB.assign(triangles, 0);
        data.TriangleBoringC.assign(triangles, 0);
        readIntegerTriples(file, at.kBlock(), at.t, data.TriangleBoringA, data.TriangleBoringB, data.TriangleBoringC);
        data.StripBoringA.assign(strips, 0);
        data.StripBoringB.assign(strips, 0);
        data.StripCorner.assign(strips, 0);
        readIntegerTriples(file, at.lBlock(), at.s, data.StripBoringA, data.StripBoringB, data.StripCorner);
        if (strict) checkStoredRegions(data, at.kBlock(), at.lBlock(), at.k);
    }

    // Nodes without a kind (not read for kinds 1 and 2) and nodes of region
    // 0 belong to boring 1; every node of kind "Constant" or none is a
    // constant node.
    if (data.NodeRegion.size() < nodes) data.NodeRegion.resize(nodes, 0);
    if (data.NodeRegionKind.size() < nodes) data.NodeRegionKind.resize(nodes);
    data.ConstantNodes.assign(1, 0);
    data.ConstantNodeBoring.assign(1, 0);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (data.NodeRegionKind[i].empty()) data.NodeRegion[i] = 1;
        if (data.NodeRegion[i] == 0) data.NodeRegion[i] = 1;
        if (data.NodeRegionKind[i].empty() || data.NodeRegionKind[i] == kRegionConstant) {
            data.ConstantNodes.push_back(static_cast<std::int16_t>(i));
            data.ConstantNodeBoring.push_back(data.NodeRegion[i]);
        }
    }
    data.ConstantNodeCount = static_cast<std::int16_t>(data.ConstantNodes.size() - 1);
    return ReadResult::Read;
}

void closeQuietly() {
    try {
        CloseDataFile(1);
    } catch (const rt::RuntimeError&) {
    }
}

// The borings' positions must be numbers the layout can compute with, and
// no two borings stand at one position (the zero length that
// UnitDirection refuses): a reading error naming the file and the borings.
void checkBoringPositions(const std::vector<float>& x, const std::vector<float>& y, std::int32_t count,
                          const std::string& path) {
    for (std::int32_t b = 1; b <= count; ++b) {
        if (std::isfinite(x[b]) && std::isfinite(y[b]) && std::fabs(x[b]) <= kFarthestBoring &&
            std::fabs(y[b]) <= kFarthestBoring)
            continue;
        raiseReadError(rt::RuntimeError(13, FileFaultText(190219, {rt::Variant("|2"), value(b), rt::Variant("|3"),
                                                                  place(x[b], y[b])})),
                       path);
    }
    for (std::int32_t a = 1; a <= count; ++a)
        for (std::int32_t b = a + 1; b <= count; ++b) {
            const float dx = x[b] - x[a], dy = y[b] - y[a];
            if (std::sqrt(dx * dx + dy * dy) != 0.0f) continue;
            raiseReadError(rt::RuntimeError(13, FileFaultText(190218, {rt::Variant("|2"), value(a), rt::Variant("|3"),
                                                                      value(b), rt::Variant("|4"), place(x[a], y[a])})),
                           path);
        }
}

}  // namespace

void RefuseBoringLayoutSavedAsText(rt::RecordFile& file) {
    const auto start = std::bit_cast<std::uint32_t>(file.getSingle(1));
    const unsigned first = start & 0xFFu;
    if ((start & 0xFFFFFFu) == 0xBFBBEFu || first == '\r' || first == '\n') refuseFile(190211, {});
}

bool ReadBoringCount(const std::string& prefix) {
    const std::string path = prefix + ".BAU";
    if (!openForReading(path)) return false;
    rt::RecordFile& file = rt::dataChannel().records();
    const std::int16_t count = file.getInteger(4);
    const std::int32_t records = file.recordCount();
    CloseDataFile(1);
    if (count < 0) raiseReadError(9, path);
    // The count itself and, after it, the records of every boring must be
    // there: an empty or cut file holds no borings it could be read for.
    if (records < 4 || (count > 0 && records < 5 * static_cast<std::int32_t>(count) + 3))
        raiseReadError(62, path);
    boringData().BoringCount = count;
    return true;
}

bool ReadBorings(const std::string& prefix) {
    const std::string path = prefix + ".BAU";
    if (!openForReading(path)) return false;
    rt::RecordFile& file = rt::dataChannel().records();
    const std::int16_t count = file.getInteger(4);
    if (count < 0) {
        CloseDataFile(1);
        raiseReadError(9, path);
    }
    // The name of the last boring stands in record 5K + 3.
    if (file.recordCount() < 4 || (count > 0 && file.recordCount() < 5 * static_cast<std::int32_t>(count) + 3)) {
        CloseDataFile(1);
        raiseReadError(62, path);
    }
    const auto borings = static_cast<std::size_t>(count) + 1;
    std::vector<float> x(borings, 0.0f), y(borings, 0.0f);
    std::vector<std::string> names(borings);
    for (std::int32_t b = 1; b <= count; ++b) {
        x[b] = file.getSingle(5 * b + 1);
        y[b] = file.getSingle(5 * b + 2);
        names[b] = file.getString(5 * b + 3);
    }
    CloseDataFile(1);
    checkBoringPositions(x, y, count, path);
    BoringData& data = boringData();
    data.BoringCount = count;
    data.BoringX = std::move(x);
    data.BoringY = std::move(y);
    data.BoringName = std::move(names);
    return true;
}

bool ReadBoringLayoutValues(const std::string& prefix) {
    if (!openForReading(prefix + ".P21")) return false;
    rt::RecordFile& file = rt::dataChannel().records();
    const float a = file.getSingle(4);
    const float b = file.getSingle(5);
    const float c = file.getSingle(6);
    CloseDataFile(1);
    drovik::ClsGeometryHelper& geometry = GeometryHelper();
    geometry.LayoutValueA(a);
    geometry.LayoutValueB(b);
    geometry.LayoutValueC(c);
    return true;
}

namespace {

enum class LayoutRead { Read, Coincident };

// Opens the .P41 of the current project on file 1; false when it is not
// there or could not be opened (the open routine has told why).
bool openCurrentBoringFile() {
    SharedServices().Prod(currentBoringFilePath());
    if (rt::findFileCaseInsensitive(SharedServices().Prod()).empty()) return false;
    return OpenDataFile(SharedServices().Prod(), halvex::GetRandomMode, 1, 0) == 0;
}

// Reads the open .P41 into a copy of boringData(), taken only when the file
// was read whole: a file that does not fit leaves nothing of itself behind.
// Closes file 1; its faults are raised (strict: as TakeBoringFile checks).
LayoutRead readOpenBoringFile(bool strict) {
    const std::int32_t n = std::max<std::int32_t>(declar().NodeCount, 0);
    BoringData read = boringData();
    ReadResult result = ReadResult::Read;
    try {
        if (static_cast<std::int32_t>(read.BoringX.size()) <= read.BoringCount ||
            static_cast<std::int32_t>(read.BoringY.size()) <= read.BoringCount)
            rt::raise(9);
        result = readBoringRecords(rt::dataChannel().records(), read, n, strict);
    } catch (...) {
        closeQuietly();
        throw;
    }
    closeQuietly();
    // Two borings at one position (reported already): nothing is taken.
    if (result == ReadResult::Coincident) return LayoutRead::Coincident;
    boringData() = std::move(read);
    return LayoutRead::Read;
}

}  // namespace

bool ReadBoringFile() {
    if (!openCurrentBoringFile()) return false;
    try {
        return readOpenBoringFile(false) == LayoutRead::Read;
    } catch (const rt::RuntimeError&) {
    } catch (const std::out_of_range&) {
    } catch (const std::length_error&) {
    } catch (const std::bad_alloc&) {
    }
    // The file cannot be read for this net: every node takes boring 1.
    forms::screen().MousePointer(0);
    const quillon::ClsLanguageText& texts = LanguageTexts();
    forms::MsgBox(texts.GetText(quillon::TextNo(10188)), forms::vbInformation | texts.MessageBoxFlags(),
                  texts.GetText(quillon::TextNo(10043)));
    SetDefaultBoringLayout(static_cast<std::int16_t>(std::max<std::int32_t>(declar().NodeCount, 0)));
    return false;
}

bool TakeBoringFile() {
    if (!openCurrentBoringFile()) return false;
    const std::string path = currentBoringFilePath();
    try {
        return readOpenBoringFile(true) == LayoutRead::Read;
    } catch (const rt::RuntimeError& error) {
        raiseReadError(error, path);
    } catch (const std::exception&) {
        raiseReadError(9, path);
    }
}

void WriteBoringFile() {
    const std::string path = currentBoringFilePath();
    SharedServices().Prod(path);
    OpenDataFile(SharedServices().Prod(), halvex::PutRandomMode, 1, 0);
    rt::DataChannel& channel = rt::dataChannel();
    // The file is written whole: nothing of a longer earlier file remains
    // behind the last block.
    rt::RecordFile& file = channel.records();
    file.truncate(0);
    const BoringData& data = boringData();

    P41Layout at;
    at.n = std::max<std::int32_t>(declar().NodeCount, 0);
    at.k = std::max<std::int32_t>(data.BoringCount, 0);
    if (at.k > 1) {
        at.l = std::max<std::int32_t>(valueAt(data.BoringLineCount, 1), 0);
        at.d = std::max<std::int32_t>(data.DividingLineCount, 0);
    }
    at.t = std::max<std::int32_t>(data.BoringTriangleCount, 0);
    at.s = std::max<std::int32_t>(data.BoringStripCount, 0);

    file.putInteger(1, data.BoringLayoutKind);
    file.putInteger(2, data.BoringCount);
    writeRegions(file, at.a(), at.n, data.NodeLayoutRegion, data.NodeLayoutKind);
    bool regionOutside = false;
    for (std::int32_t i = 1; i <= at.n; ++i) {
        const std::int16_t region = data.NodeLayoutRegion[static_cast<std::size_t>(i)];
        if (region < 1 || region > data.BoringCount) regionOutside = true;
    }
    if (regionOutside) {
        const quillon::ClsLanguageText& texts = LanguageTexts();
        forms::MsgBox(texts.GetText(quillon::TextNo(10269)), forms::vbExclamation,
                      texts.GetText(quillon::TextNo(10043)));
    }
    writeSinglePairs(file, at.b(), at.k, data.EdgeDirY, data.EdgeDirX);
    writeSinglePairs(file, at.c(), 2 * at.k, data.EdgeOuterX, data.EdgeOuterY);
    for (std::int32_t m = 1; m <= at.n; ++m)
        file.putInteger(at.dBlock() + m, valueAt(data.NodeCellBoring, m));
    if (at.k > 1) {
        file.putInteger(at.e0() + 1, static_cast<std::int16_t>(at.l));
        file.putInteger(at.e0() + 2, static_cast<std::int16_t>(at.d));
        const std::vector<std::int16_t>& firstRow = valueAt(data.BoringLineTable, 1);
        for (std::int32_t j = 1; j <= at.l; ++j) file.putInteger(at.e() + j, valueAt(firstRow, j));
        writeSinglePairs(file, at.f(), at.l - 1, data.CellCornerX, data.CellCornerY);
        for (std::int32_t d = 1; d <= at.d; ++d) {
            const std::int32_t base = at.g() + 4 * (d - 1);
            file.putSingle(base + 1, valueAt(data.DividingMidX, d));
            file.putSingle(base + 2, valueAt(data.DividingMidY, d));
            file.putSingle(base + 3, valueAt(data.DividingNormalX, d));
            file.putSingle(base + 4, valueAt(data.DividingNormalY, d));
        }
    }
    file.putInteger(at.p() + 1, static_cast<std::int16_t>(at.t));
    file.putInteger(at.p() + 2, static_cast<std::int16_t>(at.s));
    writeRegions(file, at.h(), at.n, data.NodeRegion, data.NodeRegionKind);
    writeSinglePairs(file, at.i(), at.s, data.StripDirY, data.StripDirX);
    writeSinglePairs(file, at.j(), 2 * at.s, data.StripOuterX, data.StripOuterY);
    writeIntegerTriples(file, at.kBlock(), at.t, data.TriangleBoringA, data.TriangleBoringB, data.TriangleBoringC);
    writeIntegerTriples(file, at.lBlock(), at.s, data.StripBoringA, data.StripBoringB, data.StripCorner);
    CloseDataFile(1);
    forms::screen().MousePointer(0);
}

}  // namespace orvelo
