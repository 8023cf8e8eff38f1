// Point data and fields: the line between node data that stands at one
// place and must keep it on a new net, and data given over the whole net.
//
// Point data are given at single nodes the engineer chose: springs,
// prescribed degrees of freedom (supports), piles, the wall-plate nodes and
// loads, and the ends of line members. Every old node that carries point
// data is handed to the net generators as a fixed point, as the single
// points of the outline file are, so the new net has a node exactly there.
// Fields are given at (nearly) every node or element as a distributed
// property (the values per node of .PV1, the element zones of .P21, the
// boring layout of .P41): they keep their rules by place and never fix a
// node. docs/file-formats.md describes the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvelo/model/declar.h"
#include "orvelo/project/node_data_files.h"
#include "orvelo/project/transfer.h"

namespace orvelo {

// A node-data file whose entries are point data, and the kind the transfer
// counts them under.
struct PointDataFile {
    NodeDataFile file;
    TransferKind kind;
};

// The one table of the node-data files that hold point data, in the order
// their places are handed on. The files left out hold fields.
const std::vector<PointDataFile>& PointDataFiles();

// The kind of a node-data file's entries when they are point data; false
// for a field.
bool PointDataKindOf(NodeDataFile file, TransferKind& kind);

// One place where the current project holds point data, and the extension
// of the file that holds it.
struct PointDataPlace {
    TransferKind kind;
    float x;
    float y;
    std::string extension;
};

// A line member of .GL1 on the net its node numbers belong to: its number
// in the file and the places of its start and end node.
struct MemberLine {
    std::int16_t member;
    float x1, y1, x2, y2;
};

// Reads the point data of the current project (CurrentDataDir +
// CurrentProjectName) and gives the place of every node that carries some,
// on `net` (the net the files' node numbers belong to): the files of
// PointDataFiles() that are there (one its method or header option leaves
// unread is read aside, as the transfer carries it; one that cannot be
// read whole gives none, the transfer leaves it out), then both ends of
// every line member of .GL1, in file and entry order (a node named twice
// is given twice). Entries naming no node of `net` are passed over (the
// transfer tells them). With `members`, every member whose two ends are
// nodes of `net` is given there as well, in file order. basData() is left
// as it was. False when a file that is there could not be read (told to
// the user); places then holds what was read before it.
bool ReadPointDataPlaces(const ProjectNet& net, std::vector<PointDataPlace>& places,
                         std::vector<MemberLine>* members = nullptr);

}  // namespace orvelo
