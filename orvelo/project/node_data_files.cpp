/*
 * Reads and writes the current project's seven per-node data files (P35, P91, P31, P71, PIL, PV1,
 * PCW) between disk and BasData. Each reader takes its counts through ReadDataCount, checks with
 * rt::requireRoomFor that the file can hold the values still to come, sizes its lists through
 * SizedList and fills them from index 1. readWhole picks the reader by kind and passes it to
 * ReadWholeDataFile. ReadNodeDataFile and ReadNodeDataFileAside read into a copy and replace the
 * target only when the whole read succeeded. WriteNodeDataFile runs the kind's check before its
 * writer, both through WriteWholeDataFile.
 */
#include "orvelo/project/node_data_files.h"

#include <algorithm>
#include <utility>

#include "orvelo/model/declar.h"
#include "orvelo/project/data_file_io.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/services.h"
#include "platform/runtime/numbertext.h"
#include "platform/runtime/variant.h"

namespace orvelo {

namespace {

// Written as the first line of P35, P91, P31, P71 and PCW; PIL and PV1 have no such line. The
// readers skip that line with readLine and never compare it with this text.
constexpr const char* kVersionLine = "Version 9";

// ---- readers: each reads a whole file into b ----

void readP35(rt::TextReader& in, BasData& b) {
    // Skips the version line; its content is not checked.
    in.readLine();
    b.SpringCount = ReadDataCount(in);
    b.SpringPairCount = ReadDataCount(in);
    // Computed in 64 bits before any list is sized: five values per spring record and two per
    // pair, as the loops below read them.
    rt::requireRoomFor(in, 5LL * b.SpringCount + 2LL * b.SpringPairCount, 1);
    // The lists are indexed 1..n; the loops never touch entry 0.
    const std::int16_t n = b.SpringCount;
    b.SpringCode = SizedList<std::int16_t>(n);
    b.SpringNodes = SizedList<std::int16_t>(n);
    b.SpringValues = SizedList<float>(n);
    b.SpringValueB = SizedList<float>(n);
    b.SpringValueC = SizedList<float>(n);
    for (int i = 1; i <= n; ++i) {
        b.SpringCode[i] = in.readInteger();
        b.SpringNodes[i] = in.readInteger();
        b.SpringValues[i] = in.readSingle();
        b.SpringValueB[i] = in.readSingle();
        b.SpringValueC[i] = in.readSingle();
    }
    // A pair count of 0 leaves both loops below without a pass.
    b.SpringPairA = SizedList<float>(b.SpringPairCount);
    b.SpringPairB = SizedList<float>(b.SpringPairCount);
    for (int j = 1; j <= b.SpringPairCount; ++j) {
        b.SpringPairA[j] = in.readSingle();
        b.SpringPairB[j] = in.readSingle();
    }
}

// Shares SpringCount, SpringNodes and SpringValues with readP35, so reading one of the two files
// overwrites those fields of the other.
void readP91(rt::TextReader& in, BasData& b) {
    in.readLine();
    b.SpringCount = ReadDataCount(in);
    // One record per spring: a node number and two Singles.
    rt::requireRoomFor(in, b.SpringCount, 3);
    const std::int16_t n = b.SpringCount;
    b.SpringNodes = SizedList<std::int16_t>(n);
    b.SpringValueA = SizedList<float>(n);
    b.SpringValues = SizedList<float>(n);
    for (int i = 1; i <= n; ++i) {
        b.SpringNodes[i] = in.readInteger();
        b.SpringValueA[i] = in.readSingle();
        b.SpringValues[i] = in.readSingle();
    }
}

// The three text fields of each record are whole lines, so they may hold "F" or a number; writeP31
// prints them back as lines.
void readP31(rt::TextReader& in, BasData& b) {
    in.readLine();
    b.DofCount = ReadDataCount(in);
    b.DofPairCount = ReadDataCount(in);
    rt::requireRoomFor(in, 5LL * b.DofCount + 2LL * b.DofPairCount, 1);
    const std::int16_t n = b.DofCount;
    b.DofCode = SizedList<std::int16_t>(n);
    b.DofNodes = SizedList<std::int16_t>(n);
    b.DofTextA = SizedList<std::string>(n);
    b.DofTextB = SizedList<std::string>(n);
    b.DofTextC = SizedList<std::string>(n);
    for (int i = 1; i <= n; ++i) {
        b.DofCode[i] = in.readInteger();
        b.DofNodes[i] = in.readInteger();
        // Read after the two integers on their own lines, matching the printLine calls of
        // writeP31.
        b.DofTextA[i] = in.readLine();
        b.DofTextB[i] = in.readLine();
        b.DofTextC[i] = in.readLine();
    }
    b.DofPairA = SizedList<float>(b.DofPairCount);
    b.DofPairB = SizedList<float>(b.DofPairCount);
    for (int j = 1; j <= b.DofPairCount; ++j) {
        b.DofPairA[j] = in.readSingle();
        b.DofPairB[j] = in.readSingle();
    }
}

// Shares DofCount, DofNodes and DofTextA with readP31, so each of the two files overwrites those
// fields of the other.
void readP71(rt::TextReader& in, BasData& b) {
    in.readLine();
    b.DofCount = ReadDataCount(in);
    rt::requireRoomFor(in, b.DofCount, 3);
    const std::int16_t n = b.DofCount;
    b.DofNodes = SizedList<std::int16_t>(n);
    b.DofTextD = SizedList<std::string>(n);
    b.DofTextA = SizedList<std::string>(n);
    for (int i = 1; i <= n; ++i) {
        b.DofNodes[i] = in.readInteger();
        b.DofTextD[i] = in.readLine();
        b.DofTextA[i] = in.readLine();
    }
}

// PIL has no version line: the counts come first.
void readPil(rt::TextReader& in, BasData& b) {
    b.PileNodeCount = ReadDataCount(in);
    b.PileValueA = in.readSingle();
    b.PileValueB = in.readSingle();
    b.PileCount = ReadDataCount(in);
    const std::int16_t q = b.PileNodeCount;
    const std::int16_t r = b.PileCount;
    // Two values per pile node and eleven per pile record: entry count, code, seven Singles, name
    // and PileData8.
    rt::requireRoomFor(in, 2LL * q + 11LL * r, 1);
    b.PileNodes = SizedList<std::int16_t>(q);
    b.PileNodeValue = SizedList<std::int16_t>(q);
    for (int i = 1; i <= q; ++i) {
        b.PileNodes[i] = in.readInteger();
        b.PileNodeValue[i] = in.readInteger();
    }
    b.PileEntryCount = SizedList<std::int16_t>(r);
    b.PileCode = SizedList<std::int16_t>(r);
    // The file puts the name between the seventh value and PileData8, so only the first seven
    // lists are read in this loop and PileData8 is read after the name.
    std::vector<float>* data[] = {&b.PileData1, &b.PileData2, &b.PileData3, &b.PileData4,
                                  &b.PileData5, &b.PileData6, &b.PileData7, &b.PileData8};
    for (std::vector<float>* list : data) *list = SizedList<float>(r);
    b.PileName = SizedList<std::string>(r);
    std::int16_t mostEntries = 0;
    for (int p = 1; p <= r; ++p) {
        b.PileEntryCount[p] = ReadDataCount(in);
        // The largest entry count sizes the entry rows below.
        mostEntries = std::max(mostEntries, b.PileEntryCount[p]);
        b.PileCode[p] = in.readInteger();
        for (int v = 0; v < 7; ++v) (*data[v])[p] = in.readSingle();
        b.PileName[p] = in.readLine();
        b.PileData8[p] = in.readSingle();
    }
    // The entry lists are sized by the pile with the most entries, once the
    // file is found to hold every entry.
    long long entries = 0;
    for (int p = 1; p <= r; ++p) entries += b.PileEntryCount[p];
    // The file must also hold every pile's entries, five values each (A, B, C, D and a code).
    rt::requireRoomFor(in, entries, 5);
    // Rows are indexed by entry number k from 1, columns by pile p. Example: piles with 3 and 5
    // entries give 6 rows; pile 1 leaves rows 4 and 5 as SizedList made them.
    const auto entryRows = static_cast<std::size_t>(mostEntries) + 1;
    const std::vector<float> floatRow = SizedList<float>(r);
    b.PileEntryA.assign(entryRows, floatRow);
    b.PileEntryB.assign(entryRows, floatRow);
    b.PileEntryC.assign(entryRows, floatRow);
    b.PileEntryD.assign(entryRows, floatRow);
    b.PileEntryCode.assign(entryRows, SizedList<std::int16_t>(r));
    // The entries come pile by pile, so each pile's entries are consecutive in the file.
    for (int p = 1; p <= r; ++p) {
        for (int k = 1; k <= b.PileEntryCount[p]; ++k) {
            b.PileEntryA[k][p] = in.readSingle();
            b.PileEntryB[k][p] = in.readSingle();
            b.PileEntryC[k][p] = in.readSingle();
            b.PileEntryD[k][p] = in.readSingle();
            b.PileEntryCode[k][p] = in.readInteger();
        }
    }
}

// One value per node, held as the list of the nonzero ones (x 100).
void readPv1(rt::TextReader& in, BasData& b, std::int16_t nodeCount) {
    // PV1 has no version line and no count: exactly nodeCount values are read. Entry 0 of each
    // list is a placeholder. Example: values 0, 0.25, 0 for 3 nodes give NodeValueCount 1, nodes
    // {0,2}, NodeValues {0,25}, NodeValuesAsRead {0,0.25}.
    b.NodeValueCount = 0;
    b.NodeValueNodes.assign(1, 0);
    b.NodeValues.assign(1, 0.0f);
    b.NodeValuesAsRead.assign(1, 0.0f);
    for (int j = 1; j <= nodeCount; ++j) {
        const float read = in.readSingle();
        const float value = read * 100.0f;
        // Nodes whose value is 0 get no entry; writePv1 writes 0 for them again.
        if (value == 0.0f) continue;
        ++b.NodeValueCount;
        b.NodeValueNodes.push_back(static_cast<std::int16_t>(j));
        b.NodeValues.push_back(value);
        b.NodeValuesAsRead.push_back(read);
    }
}

// Same record layout as P91 (node number and two Singles), but with fields of its own.
void readPcw(rt::TextReader& in, BasData& b) {
    in.readLine();
    b.PcwCount = ReadDataCount(in);
    rt::requireRoomFor(in, b.PcwCount, 3);
    const std::int16_t n = b.PcwCount;
    b.PcwNodes = SizedList<std::int16_t>(n);
    b.PcwValueA = SizedList<float>(n);
    b.PcwValueB = SizedList<float>(n);
    for (int i = 1; i <= n; ++i) {
        b.PcwNodes[i] = in.readInteger();
        b.PcwValueA[i] = in.readSingle();
        b.PcwValueB[i] = in.readSingle();
    }
}

// ---- checks before writing: every list holds its count ----

void checkP35(const BasData& b) {
    // Each check runs before anything is written, so a list too short for its count raises an
    // error while the earlier file is still in place.
    for (const auto* list : {&b.SpringCode, &b.SpringNodes})
        RequireListEntries(*list, b.SpringCount);
    for (const auto* list : {&b.SpringValues, &b.SpringValueB, &b.SpringValueC})
        RequireListEntries(*list, b.SpringCount);
    RequireListEntries(b.SpringPairA, b.SpringPairCount);
    RequireListEntries(b.SpringPairB, b.SpringPairCount);
}

void checkP91(const BasData& b) {
    RequireListEntries(b.SpringNodes, b.SpringCount);
    RequireListEntries(b.SpringValueA, b.SpringCount);
    RequireListEntries(b.SpringValues, b.SpringCount);
}

void checkP31(const BasData& b) {
    RequireListEntries(b.DofCode, b.DofCount);
    RequireListEntries(b.DofNodes, b.DofCount);
    for (const auto* list : {&b.DofTextA, &b.DofTextB, &b.DofTextC})
        RequireListEntries(*list, b.DofCount);
    RequireListEntries(b.DofPairA, b.DofPairCount);
    RequireListEntries(b.DofPairB, b.DofPairCount);
}

void checkP71(const BasData& b) {
    RequireListEntries(b.DofNodes, b.DofCount);
    RequireListEntries(b.DofTextD, b.DofCount);
    RequireListEntries(b.DofTextA, b.DofCount);
}

void checkPil(const BasData& b) {
    RequireListEntries(b.PileNodes, b.PileNodeCount);
    RequireListEntries(b.PileNodeValue, b.PileNodeCount);
    RequireListEntries(b.PileEntryCount, b.PileCount);
    RequireListEntries(b.PileCode, b.PileCount);
    for (const auto* list : {&b.PileData1, &b.PileData2, &b.PileData3, &b.PileData4, &b.PileData5,
                             &b.PileData6, &b.PileData7, &b.PileData8})
        RequireListEntries(*list, b.PileCount);
    RequireListEntries(b.PileName, b.PileCount);
    // Every pile needs entry rows up to its entry count, and each such row needs a column for that
    // pile, since writePil reads [k][p].
    for (int p = 1; p <= b.PileCount; ++p) {
        const std::int16_t entries = b.PileEntryCount[p];
        // A negative entry count raises error 6 before any row is looked at.
        if (entries < 0) rt::raise(6);
        for (const auto* rows : {&b.PileEntryA, &b.PileEntryB, &b.PileEntryC, &b.PileEntryD}) {
            RequireListEntries(*rows, entries);
            for (int k = 1; k <= entries; ++k) RequireListEntries((*rows)[k], p);
        }
        RequireListEntries(b.PileEntryCode, entries);
        for (int k = 1; k <= entries; ++k) RequireListEntries(b.PileEntryCode[k], p);
    }
}

void checkPv1(const BasData& b, std::int16_t nodeCount) {
    RequireListEntries(b.NodeValueNodes, b.NodeValueCount);
    RequireListEntries(b.NodeValues, b.NodeValueCount);
    // writePv1 indexes a list of nodeCount + 1 values by these node numbers, so any number outside
    // 1..nodeCount raises error 9 here.
    for (int k = 1; k <= b.NodeValueCount; ++k)
        if (b.NodeValueNodes[k] < 1 || b.NodeValueNodes[k] > nodeCount) rt::raise(9);
}

void checkPcw(const BasData& b) {
    RequireListEntries(b.PcwNodes, b.PcwCount);
    RequireListEntries(b.PcwValueA, b.PcwCount);
    RequireListEntries(b.PcwValueB, b.PcwCount);
}

// A text field of the prescribed degrees of freedom as it is written: "F"
// for an empty field, a lower- or upper-case "F" as it stands, anything
// else its number as a Single in the invariant number text (0 when it is
// not a number).
// A number too large for a Single is named with its field (fieldNo of
// record `record`) and the file it was read from: for a file of the run's
// new project, the input project's file of that kind.
void normaliseDofText(std::string& field, const std::string& path, int record, int fieldNo) {
    // An empty field is stored as "F" in the data as well as in the file.
    if (field.empty()) field.assign(1, 'F');
    if (field == "F" || field == "f") return;
    try {
        // Changes the field in place, so the number text produced here stays in basData after the
        // write.
        field = rt::formatSingle(SharedServices().CSngPrivate(rt::Variant(field)));
    } catch (const rt::RuntimeError& error) {
        // Only error 6 gets the named message below; any other error passes on unchanged.
        if (error.number() != 6) throw;
        // Text 190421 with the file as shown (|1), the field's text (|2), its field number (|3)
        // and its record (|4).
        raiseFileFault(6, LanguageTexts().GetText(quillon::TextNo(190421),
                                                  {rt::Variant("|1"), rt::Variant(ShownFilePath(path, true)),
                                                   rt::Variant("|2"), rt::Variant(field), rt::Variant("|3"),
                                                   rt::Variant(fieldNo), rt::Variant("|4"), rt::Variant(record)}));
    }
}

// ---- writers ----

void writeP35(rt::TextWriter& out, const BasData& b) {
    // Counts come before the records, the same order in which readP35 reads them.
    out.printLine(kVersionLine);
    out.writeValues(b.SpringCount);
    out.writeValues(b.SpringPairCount);
    for (int i = 1; i <= b.SpringCount; ++i) {
        out.writeValues(b.SpringCode[i]);
        out.writeValues(b.SpringNodes[i]);
        out.writeValues(b.SpringValues[i]);
        out.writeValues(b.SpringValueB[i]);
        out.writeValues(b.SpringValueC[i]);
    }
    // Each pair is written by one call; readP35 reads it back as two consecutive Singles.
    for (int j = 1; j <= b.SpringPairCount; ++j) out.writeValues(b.SpringPairA[j], b.SpringPairB[j]);
}

void writeP91(rt::TextWriter& out, const BasData& b) {
    out.printLine(kVersionLine);
    out.writeValues(b.SpringCount);
    for (int i = 1; i <= b.SpringCount; ++i) {
        out.writeValues(b.SpringNodes[i]);
        out.writeValues(b.SpringValueA[i]);
        out.writeValues(b.SpringValues[i]);
    }
}

void writeP31(rt::TextWriter& out, const BasData& b) {
    out.printLine(kVersionLine);
    out.writeValues(b.DofCount);
    out.writeValues(b.DofPairCount);
    for (int i = 1; i <= b.DofCount; ++i) {
        out.writeValues(b.DofCode[i]);
        out.writeValues(b.DofNodes[i]);
        // Printed as whole lines so that readLine in readP31 takes each back as one field.
        out.printLine(b.DofTextA[i]);
        out.printLine(b.DofTextB[i]);
        out.printLine(b.DofTextC[i]);
    }
    for (int j = 1; j <= b.DofPairCount; ++j) out.writeValues(b.DofPairA[j], b.DofPairB[j]);
}

void writeP71(rt::TextWriter& out, const BasData& b) {
    out.printLine(kVersionLine);
    out.writeValues(b.DofCount);
    for (int i = 1; i <= b.DofCount; ++i) {
        out.writeValues(b.DofNodes[i]);
        out.printLine(b.DofTextD[i]);
        out.printLine(b.DofTextA[i]);
    }
}

// No version line, matching readPil.
void writePil(rt::TextWriter& out, const BasData& b) {
    out.writeValues(b.PileNodeCount);
    out.writeValues(b.PileValueA);
    out.writeValues(b.PileValueB);
    out.writeValues(b.PileCount);
    for (int i = 1; i <= b.PileNodeCount; ++i) {
        out.writeValues(b.PileNodes[i]);
        out.writeValues(b.PileNodeValue[i]);
    }
    // Only the first seven lists go here: PileData8 is written after the name, in the order
    // readPil reads it.
    const std::vector<float>* data[] = {&b.PileData1, &b.PileData2, &b.PileData3, &b.PileData4,
                                        &b.PileData5, &b.PileData6, &b.PileData7};
    for (int p = 1; p <= b.PileCount; ++p) {
        out.writeValues(b.PileEntryCount[p]);
        out.writeValues(b.PileCode[p]);
        for (const std::vector<float>* list : data) out.writeValues((*list)[p]);
        out.printLine(b.PileName[p]);
        out.writeValues(b.PileData8[p]);
    }
    for (int p = 1; p <= b.PileCount; ++p) {
        for (int k = 1; k <= b.PileEntryCount[p]; ++k) {
            out.writeValues(b.PileEntryA[k][p]);
            out.writeValues(b.PileEntryB[k][p]);
            out.writeValues(b.PileEntryC[k][p]);
            out.writeValues(b.PileEntryD[k][p]);
            out.writeValues(b.PileEntryCode[k][p]);
        }
    }
}

void writePv1(rt::TextWriter& out, const BasData& b, std::int16_t nodeCount) {
    // Every node from 1 to nodeCount is written; a node without an entry gets 0.
    std::vector<float> values(static_cast<std::size_t>(nodeCount) + 1, 0.0f);
    for (int k = 1; k <= b.NodeValueCount; ++k) {
        // The value as it was read, unless NodeValues has changed since.
        const bool asRead = static_cast<std::size_t>(k) < b.NodeValuesAsRead.size() &&
                            b.NodeValuesAsRead[k] * 100.0f == b.NodeValues[k];
        // When a node number appears twice, the later entry is the one written.
        values[b.NodeValueNodes[k]] = asRead ? b.NodeValuesAsRead[k] : b.NodeValues[k] / 100.0f;
    }
    for (int j = 1; j <= nodeCount; ++j) out.writeValues(values[j]);
}

void writePcw(rt::TextWriter& out, const BasData& b) {
    out.printLine(kVersionLine);
    out.writeValues(b.PcwCount);
    for (int i = 1; i <= b.PcwCount; ++i) {
        out.writeValues(b.PcwNodes[i]);
        out.writeValues(b.PcwValueA[i]);
        out.writeValues(b.PcwValueB[i]);
    }
}

// Reads the whole file at path into read by its layout.
DataFileRead readWhole(NodeDataFile file, const std::string& path, std::int16_t nodeValueCount,
                       bool askFileCheck, bool reportFaults, BasData& read) {
    // Chosen by kind; ReadWholeDataFile opens the file and calls it with the reader.
    const auto readFile = [&](rt::TextReader& in) {
        switch (file) {
        case NodeDataFile::P35: readP35(in, read); break;
        case NodeDataFile::P91: readP91(in, read); break;
        case NodeDataFile::P31: readP31(in, read); break;
        case NodeDataFile::P71: readP71(in, read); break;
        case NodeDataFile::PIL: readPil(in, read); break;
        case NodeDataFile::PV1: readPv1(in, read, nodeValueCount); break;
        case NodeDataFile::PCW: readPcw(in, read); break;
        }
    };
    return ReadWholeDataFile(path, askFileCheck, readFile, reportFaults);
}

// -1 when the file was read, 0 for every other outcome, including a file not in use. The node
// count of the model gives the number of PV1 values.
std::int16_t readerResult(NodeDataFile file) {
    return ReadNodeDataFile(file, declar().NodeCount) == DataFileRead::Read ? -1 : 0;
}

}  // namespace

// A value outside the seven kinds gives an empty extension.
const char* NodeDataFileExtension(NodeDataFile file) {
    switch (file) {
    case NodeDataFile::P35: return "P35";
    case NodeDataFile::P91: return "P91";
    case NodeDataFile::P31: return "P31";
    case NodeDataFile::P71: return "P71";
    case NodeDataFile::PIL: return "PIL";
    case NodeDataFile::PV1: return "PV1";
    case NodeDataFile::PCW: return "PCW";
    }
    return "";
}

// P35 and P91 share SpringNodes, P31 and P71 DofNodes; a value outside the kinds falls back to
// PcwNodes.
std::vector<std::int16_t>& NodeDataFileNodes(BasData& b, NodeDataFile file) {
    switch (file) {
    case NodeDataFile::P35:
    case NodeDataFile::P91: return b.SpringNodes;
    case NodeDataFile::P31:
    case NodeDataFile::P71: return b.DofNodes;
    case NodeDataFile::PIL: return b.PileNodes;
    case NodeDataFile::PV1: return b.NodeValueNodes;
    case NodeDataFile::PCW: return b.PcwNodes;
    }
    return b.PcwNodes;
}

std::int16_t NodeDataFileNodeCount(const BasData& b, NodeDataFile file) {
    switch (file) {
    case NodeDataFile::P35:
    case NodeDataFile::P91: return b.SpringCount;
    case NodeDataFile::P31:
    case NodeDataFile::P71: return b.DofCount;
    case NodeDataFile::PIL: return b.PileNodeCount;
    case NodeDataFile::PV1: return b.NodeValueCount;
    case NodeDataFile::PCW: return b.PcwCount;
    }
    return 0;
}

// A header option of 2 turns the spring, dof, pile and node-value files off. Analysis method 13
// also turns off the spring and dof files, and methods 15 and 22 turn off PV1. PCW is always in
// use.
bool NodeDataFileInUse(NodeDataFile file) {
    const Declar& d = declar();
    switch (file) {
    case NodeDataFile::P35:
    case NodeDataFile::P91: return d.AnalysisMethod != 13 && d.HeaderOption5 != 2;
    case NodeDataFile::P31:
    case NodeDataFile::P71: return d.AnalysisMethod != 13 && d.HeaderOption6 != 2;
    case NodeDataFile::PIL: return d.HeaderOption13 != 2;
    case NodeDataFile::PV1:
        return d.AnalysisMethod != 15 && d.AnalysisMethod != 22 && d.HeaderOption3 != 2;
    case NodeDataFile::PCW: return true;
    }
    return false;
}

DataFileRead ReadNodeDataFile(NodeDataFile file, std::int16_t nodeValueCount) {
    // A file not in use is not opened, and basData() is left as it is.
    if (!NodeDataFileInUse(file)) return DataFileRead::NotUsed;
    // Only P35 and P31 ask for the file check.
    const bool askFileCheck = file == NodeDataFile::P35 || file == NodeDataFile::P31;
    // Read into a copy, so a read that fails part-way leaves basData() as it was. Fields the file
    // does not hold keep their current values in the copy.
    BasData read = basData();
    const DataFileRead outcome = readWhole(file, CurrentProjectFile(NodeDataFileExtension(file)),
                                           nodeValueCount, askFileCheck, true, read);
    if (outcome == DataFileRead::Read) basData() = std::move(read);
    return outcome;
}

bool ReadNodeDataFileAside(NodeDataFile file, const std::string& path, std::int16_t nodeValueCount,
                           BasData& into) {
    // No file check and no fault reports; into changes only when the whole read succeeded.
    BasData read = into;
    if (readWhole(file, path, nodeValueCount, false, false, read) != DataFileRead::Read) return false;
    into = std::move(read);
    return true;
}

std::optional<std::vector<std::int16_t>> NodeDataFileNamedNodes(NodeDataFile file, const std::string& path,
                                                                std::int16_t nodeValueCount) {
    // Starts from a default BasData, not from basData().
    BasData read;
    if (!ReadNodeDataFileAside(file, path, nodeValueCount, read)) return std::nullopt;
    std::vector<std::int16_t>& nodes = NodeDataFileNodes(read, file);
    // A negative count is taken as 0, which gives an empty list.
    const auto count = static_cast<std::size_t>(std::max<std::int16_t>(NodeDataFileNodeCount(read, file), 0));
    // Gives nullopt when the node list lacks the count's entries; otherwise only entries 1..count,
    // without the placeholder at index 0.
    if (nodes.size() < count + 1) return std::nullopt;
    return std::vector<std::int16_t>(nodes.begin() + 1, nodes.begin() + static_cast<std::ptrdiff_t>(count) + 1);
}

bool WriteNodeDataFile(NodeDataFile file) {
    BasData& b = basData();
    const std::int16_t nodeCount = declar().NodeCount;
    const std::string path = CurrentProjectFile(NodeDataFileExtension(file));
    // Runs before the writer. For P31 and P71 it also rewrites the text fields in basData(), and
    // those changes stay even if the write fails later.
    const auto check = [&] {
        switch (file) {
        case NodeDataFile::P35: checkP35(b); break;
        case NodeDataFile::P91: checkP91(b); break;
        case NodeDataFile::P31:
            checkP31(b);
            // Record i and field numbers 1 to 3 name the field when the number in it is too large
            // for a Single.
            for (int i = 1; i <= b.DofCount; ++i) {
                normaliseDofText(b.DofTextA[i], path, i, 1);
                normaliseDofText(b.DofTextB[i], path, i, 2);
                normaliseDofText(b.DofTextC[i], path, i, 3);
            }
            break;
        case NodeDataFile::P71:
            checkP71(b);
            for (int i = 1; i <= b.DofCount; ++i) {
                normaliseDofText(b.DofTextD[i], path, i, 1);
                normaliseDofText(b.DofTextA[i], path, i, 2);
            }
            break;
        case NodeDataFile::PIL: checkPil(b); break;
        case NodeDataFile::PV1: checkPv1(b, nodeCount); break;
        case NodeDataFile::PCW: checkPcw(b); break;
        }
    };
    const auto write = [&](rt::TextWriter& out) {
        switch (file) {
        case NodeDataFile::P35: writeP35(out, b); break;
        case NodeDataFile::P91: writeP91(out, b); break;
        case NodeDataFile::P31: writeP31(out, b); break;
        case NodeDataFile::P71: writeP71(out, b); break;
        case NodeDataFile::PIL: writePil(out, b); break;
        case NodeDataFile::PV1: writePv1(out, b, nodeCount); break;
        case NodeDataFile::PCW: writePcw(out, b); break;
        }
    };
    // Gives back WriteWholeDataFile's result, which the Write wrappers below drop.
    return WriteWholeDataFile(path, check, write);
}

// Each ReadXxx gives -1 after a successful read and 0 otherwise; each WriteXxx ignores the write's
// result.
std::int16_t ReadP35() { return readerResult(NodeDataFile::P35); }
void WriteP35() { WriteNodeDataFile(NodeDataFile::P35); }
std::int16_t ReadP91() { return readerResult(NodeDataFile::P91); }
void WriteP91() { WriteNodeDataFile(NodeDataFile::P91); }
std::int16_t ReadP31() { return readerResult(NodeDataFile::P31); }
void WriteP31() { WriteNodeDataFile(NodeDataFile::P31); }
std::int16_t ReadP71() { return readerResult(NodeDataFile::P71); }
void WriteP71() { WriteNodeDataFile(NodeDataFile::P71); }
std::int16_t ReadPIL() { return readerResult(NodeDataFile::PIL); }
void WritePIL() { WriteNodeDataFile(NodeDataFile::PIL); }
std::int16_t ReadPV1() { return readerResult(NodeDataFile::PV1); }
void WritePV1() { WriteNodeDataFile(NodeDataFile::PV1); }
std::int16_t ReadPCW() { return readerResult(NodeDataFile::PCW); }
void WritePCW() { WriteNodeDataFile(NodeDataFile::PCW); }

// Gives the mean of the element's corner coordinates. Error 9 is raised for an element outside
// 1..ElementCount or past the element list, for a corner count outside 1..4, or for a corner node
// out of range.
void ElementCentroid(std::int16_t element, float& cx, float& cy) {
    const Declar& d = declar();
    if (element < 1 || element > d.ElementCount ||
        static_cast<std::size_t>(element) >= d.ElementList.size())
        rt::raise(9);
    const NetElement& e = d.ElementList[element];
    if (e.CornerCount < 1 || e.CornerCount > 4) rt::raise(9);
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int c = 1; c <= e.CornerCount; ++c) {
        const std::int16_t node = e.Node[c];
        if (node < 1 || node > d.NodeCount || static_cast<std::size_t>(node) >= d.NodeX.size() ||
            static_cast<std::size_t>(node) >= d.NodeY.size())
            rt::raise(9);
        sumX += d.NodeX[node];
        sumY += d.NodeY[node];
    }
    // Example: corners (0,0), (3,0), (0,3) sum to (3,3); divided by 3 they give (1,1).
    cx = sumX / static_cast<float>(e.CornerCount);
    cy = sumY / static_cast<float>(e.CornerCount);
}

}  // namespace orvelo
