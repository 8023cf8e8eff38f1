/*
 * Collects the places of every node of `net` that carries point data. It walks the table of
 * point-data files, reads each into the shared basData() store, and turns its 1-based node numbers
 * into coordinates through `net`. It then reads the line-member file and adds both ends of each
 * member. readable() decides after each read whether the walk may go on, and KeepBasData is what
 * hands basData() back to the caller as it was, since every read below resets and overwrites it.
 */
#include "orvelo/project/point_data.h"

#include <algorithm>
#include <utility>

#include "orvelo/project/bas_data.h"
#include "orvelo/project/data_file_io.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/line_members.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/services.h"
#include "platform/runtime/paths.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/msgbox.h"

namespace orvelo {

namespace {

// A file that is there but was refused by the file check or the open is
// told as the transfer tells it; a failed read was told by the reader.
bool readable(DataFileRead outcome, const std::string& path) {
    // Only these three outcomes let the walk go on. Refused shows a message and gives false. Any
    // other outcome (a failed read, already told by the reader) gives false silently.
    if (outcome == DataFileRead::Read || outcome == DataFileRead::Missing || outcome == DataFileRead::NotUsed)
        return true;
    if (outcome == DataFileRead::Refused) {
        const quillon::ClsLanguageText& texts = LanguageTexts();
        forms::MsgBox(texts.GetText(rt::Variant(quillon::TextNo(10294)),
                                    {rt::Variant("|1"), rt::Variant(ShownFilePath(path, true))}),
                      forms::vbExclamation | texts.MessageBoxFlags(),
                      texts.GetText(rt::Variant(quillon::TextNo(10225))));
    }
    return false;
}

// Node numbers are 1-based and the coordinate arrays are indexed by them directly, so the node
// must also lie inside both arrays: with NodeCount 5 but NodeX of size 5, node 5 is refused.
bool isNodeOf(const ProjectNet& net, std::int16_t node) {
    return node >= 1 && node <= net.NodeCount && static_cast<std::size_t>(node) < net.NodeX.size() &&
           static_cast<std::size_t>(node) < net.NodeY.size();
}

void addPlaces(const ProjectNet& net, TransferKind kind, std::string_view extension,
               const std::vector<std::int16_t>& nodes, std::int16_t count, std::vector<PointDataPlace>& places) {
    // The list is 1-based (slot 0 unused) and is read up to count or its own end, whichever comes
    // first: count 4 with nodes.size() 3 reads k = 1 and 2 only.
    for (std::int32_t k = 1; k <= count && static_cast<std::size_t>(k) < nodes.size(); ++k) {
        const std::int16_t node = nodes[static_cast<std::size_t>(k)];
        // An entry naming no node of the net is passed over without a message; the transfer
        // reports it.
        if (!isNodeOf(net, node)) continue;
        places.push_back({kind, net.NodeX[static_cast<std::size_t>(node)], net.NodeY[static_cast<std::size_t>(node)],
                          std::string(extension)});
    }
}

}  // namespace

const std::vector<PointDataFile>& PointDataFiles() {
    static const std::vector<PointDataFile> files = {
        {NodeDataFile::P35, TransferKind::Springs},        {NodeDataFile::P91, TransferKind::Springs},
        {NodeDataFile::P31, TransferKind::PrescribedDofs}, {NodeDataFile::P71, TransferKind::PrescribedDofs},
        {NodeDataFile::PIL, TransferKind::Piles},          {NodeDataFile::PCW, TransferKind::NodalLoads},
    };
    return files;
}

bool PointDataKindOf(NodeDataFile file, TransferKind& kind) {
    for (const PointDataFile& entry : PointDataFiles()) {
        if (entry.file != file) continue;
        kind = entry.kind;
        return true;
    }
    return false;
}

bool ReadPointDataPlaces(const ProjectNet& net, std::vector<PointDataPlace>& places, std::vector<MemberLine>* members) {
    const KeepBasData keep;
    for (const PointDataFile& entry : PointDataFiles()) {
        // Cleared before each read, so that a file that is missing or unread does not leave the
        // previous file's entries behind to be taken as its own.
        resetBasData();
        const DataFileRead outcome = ReadNodeDataFile(entry.file);
        const std::string path = CurrentProjectFile(NodeDataFileExtension(entry.file));
        // A refused or failed file ends the whole read; places keeps what earlier files added.
        if (!readable(outcome, path)) return false;
        BasData& b = basData();
        if (outcome == DataFileRead::NotUsed) {
            // A file the method or an option leaves unread is still carried to
            // the new net (renumbered), so its nodes keep their places too; one
            // that cannot be read whole is left out of the output by the
            // transfer and fixes nothing.
            const std::string found = rt::findFileCaseInsensitive(path);
            BasData aside;
            // Not found, or not readable whole: this file adds no places and the walk moves on.
            if (found.empty() || !ReadNodeDataFileAside(entry.file, found, net.NodeCount, aside)) continue;
            addPlaces(net, entry.kind, NodeDataFileExtension(entry.file), NodeDataFileNodes(aside, entry.file),
                      NodeDataFileNodeCount(aside, entry.file), places);
            continue;
        }
        // Only Missing is left here; it has nothing to add.
        if (outcome != DataFileRead::Read) continue;
        addPlaces(net, entry.kind, NodeDataFileExtension(entry.file), NodeDataFileNodes(b, entry.file),
                  NodeDataFileNodeCount(b, entry.file), places);
    }
    resetBasData();
    const DataFileRead memberFile = ReadLineMembersFile();
    if (!readable(memberFile, CurrentProjectFile("GL1"))) return false;
    if (memberFile == DataFileRead::Read) {
        const BasData& b = basData();
        // MemberCount is held at 0 or above, so a negative count gives no pass instead of a huge
        // size_t. The loop also stops at the shorter of the two node arrays.
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(b.MemberCount, 0)) &&
                                k < b.MemberStartNode.size() && k < b.MemberEndNode.size();
             ++k) {
            const std::int16_t start = b.MemberStartNode[k], end = b.MemberEndNode[k];
            // A 1-based two-entry list, so each end is checked on its own: a member with one bad
            // end still gives the place of the other.
            addPlaces(net, TransferKind::LineMembers, "GL1", {0, start, end}, 2, places);
            // A member is given only when both ends are nodes of the net. k never exceeds the
            // int16 MemberCount, so the narrowing keeps its value.
            if (members && isNodeOf(net, start) && isNodeOf(net, end))
                members->push_back({static_cast<std::int16_t>(k), net.NodeX[static_cast<std::size_t>(start)],
                                    net.NodeY[static_cast<std::size_t>(start)], net.NodeX[static_cast<std::size_t>(end)],
                                    net.NodeY[static_cast<std::size_t>(end)]});
        }
    }
    return true;
}

}  // namespace orvelo
