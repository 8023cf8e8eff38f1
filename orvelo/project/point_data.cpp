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

void addPlaces(const ProjectNet& net, TransferKind kind, const std::vector<std::int16_t>& nodes,
               std::int16_t count, std::vector<PointDataPlace>& places) {
    for (std::int32_t k = 1; k <= count && static_cast<std::size_t>(k) < nodes.size(); ++k) {
        const std::int16_t node = nodes[static_cast<std::size_t>(k)];
        if (node < 1 || node > net.NodeCount || static_cast<std::size_t>(node) >= net.NodeX.size() ||
            static_cast<std::size_t>(node) >= net.NodeY.size())
            continue;
        places.push_back({kind, net.NodeX[static_cast<std::size_t>(node)], net.NodeY[static_cast<std::size_t>(node)]});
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

bool ReadPointDataPlaces(const ProjectNet& net, std::vector<PointDataPlace>& places) {
    const KeepBasData keep;
    for (const PointDataFile& entry : PointDataFiles()) {
        resetBasData();
        const DataFileRead outcome = ReadNodeDataFile(entry.file);
        const std::string path = CurrentProjectFile(NodeDataFileExtension(entry.file));
        if (!readable(outcome, path)) return false;
        BasData& b = basData();
        if (outcome == DataFileRead::NotUsed) {
            // A file the method or an option leaves unread is still carried to
            // the new net (renumbered), so its nodes keep their places too; one
            // that cannot be read whole is left out of the output by the
            // transfer and fixes nothing.
            const std::string found = rt::findFileCaseInsensitive(path);
            BasData aside;
            if (found.empty() || !ReadNodeDataFileAside(entry.file, found, net.NodeCount, aside)) continue;
            addPlaces(net, entry.kind, NodeDataFileNodes(aside, entry.file), NodeDataFileNodeCount(aside, entry.file),
                      places);
            continue;
        }
        if (outcome != DataFileRead::Read) continue;
        addPlaces(net, entry.kind, NodeDataFileNodes(b, entry.file), NodeDataFileNodeCount(b, entry.file), places);
    }
    resetBasData();
    const DataFileRead members = ReadLineMembersFile();
    if (!readable(members, CurrentProjectFile("GL1"))) return false;
    if (members == DataFileRead::Read) {
        const BasData& b = basData();
        for (std::size_t k = 1; k <= static_cast<std::size_t>(std::max<std::int16_t>(b.MemberCount, 0)) &&
                                k < b.MemberStartNode.size() && k < b.MemberEndNode.size();
             ++k)
            addPlaces(net, TransferKind::LineMembers, {0, b.MemberStartNode[k], b.MemberEndNode[k]}, 2, places);
    }
    return true;
}

}  // namespace orvelo
