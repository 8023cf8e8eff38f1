#include "orvelo/project/copy_project.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "halvex/interface/enums.h"
#include "orvelo/model/declar.h"
#include "orvelo/project/data_files.h"
#include "orvelo/project/file_limits.h"
#include "orvelo/project/net_files.h"
#include "orvelo/project/output_folder.h"
#include "orvelo/project/services.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

namespace orvelo {

namespace {

void stopRun() { RunControl().RunState(static_cast<std::int16_t>(halvex::ExitWithoutSaving)); }

// Copies source to target so that target is either the complete copy or
// what it was before: the copy is made under a temporary name and renamed.
// False, nothing left of the copy, when Stop was pressed meanwhile.
bool copyWhole(const std::string& source, const std::string& target, std::uint64_t largest) {
    namespace fs = std::filesystem;
    const std::string temp = target + ".tmp";
    SharedServices().Prod(target);
    if (!CopyDataFile(source, temp, largest, [] { return OperationStopRequested(false); })) return false;
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        raiseWriteError(fileSystemErrorNumber(ec), target);
    }
    NoteStagedFile(target);
    return true;
}

// A file of the input project as the run found it.
struct FileStamp {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileStamp& o) const {
        return present == o.present && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

struct InputFileSet {
    std::string prefix;  // folder and name of the recorded project, "" when none
    std::vector<FileStamp> stamps;  // one per ProjectFileExtensions entry
};

InputFileSet& recordedInput() {
    static InputFileSet recorded;
    return recorded;
}

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
    stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return stamp;
}

bool sameFile(const std::string& source, const std::string& target) {
    if (source == target) return true;
    std::error_code ec;
    return std::filesystem::exists(target, ec) && std::filesystem::equivalent(source, target, ec);
}

}  // namespace

void RecordInputFileSet() {
    const Declar& d = declar();
    InputFileSet recorded{d.DataDir + d.ProjectName, {}};
    for (std::string_view extension : ProjectFileExtensions)
        recorded.stamps.push_back(
            stampOf(rt::findFileCaseInsensitive(recorded.prefix + "." + std::string(extension))));
    recordedInput() = std::move(recorded);
}

void RequireInputAsRecorded(const std::string& prefix) {
    const InputFileSet& recorded = recordedInput();
    // A record of another project (or none) vouches for nothing: the files
    // the run read cannot be told from files changed since.
    if (recorded.prefix != prefix) {
        SharedServices().Prod(prefix);
        raiseFileFault(75, recorded.prefix.empty()
                               ? LanguageTexts().GetText(quillon::TextNo(190442), {rt::Variant("|1"), rt::Variant(prefix)})
                               : LanguageTexts().GetText(quillon::TextNo(190441), {rt::Variant("|1"), rt::Variant(prefix),
                                                                                   rt::Variant("|2"), rt::Variant(recorded.prefix)}));
    }
    for (std::size_t k = 0; k < ProjectFileExtensions.size(); ++k) {
        const std::string wanted = recorded.prefix + "." + std::string(ProjectFileExtensions[k]);
        const std::string path = rt::findFileCaseInsensitive(wanted);
        if (stampOf(path) == recorded.stamps[k]) continue;
        SharedServices().Prod(path.empty() ? wanted : path);
        raiseFileFault(75, LanguageTexts().GetText(quillon::TextNo(190362),
                                                   {rt::Variant("|1"), rt::Variant(path.empty() ? wanted : path)}));
    }
}

void CopyProjectFiles() {
    Declar& d = declar();
    try {
        forms::screen().MousePointer(11);
        // What became of the leftovers of an interrupted run is told first.
        const std::string note = TakeLeftoverOutputNote();
        if (drovik::ClsWaitWindow* window = OperationWaitWindow(); window && !note.empty()) window->StatusText(note);
        if (d.CopyFilesFlag) {
            struct Copy {
                std::string source, target;
                std::uint64_t largest;
            };
            std::vector<Copy> copies;
            // Every file is held against the size its counts can need
            // before anything is copied: a file far larger than its
            // contents is refused at once, and nothing is written.
            const std::int32_t nodes = d.SourceNetLoaded ? d.SourceNet.NodeCount : 32767;
            for (std::string_view extension : ProjectFileExtensions) {
                const std::string ext(extension);
                const std::string source =
                    rt::findFileCaseInsensitive(d.DataDir + d.ProjectName + "." + ext);
                if (source.empty()) continue;
                // An existing file of the output project is replaced whatever
                // the case of its name.
                const std::string target = rt::projectFilePath(d.OutputDir, d.OutputName, ext);
                if (sameFile(source, target)) continue;
                const std::uint64_t largest = LargestProjectFileSize(ext, source, nodes);
                std::error_code ec;
                const std::uintmax_t size = std::filesystem::file_size(source, ec);
                if (!ec && size > largest) {
                    SharedServices().Prod(source);
                    raiseReadError(7, source);
                }
                copies.push_back({source, target, largest});
            }
            // The files copied are the files the run read: none changed
            // before the copy, nor while it went on.
            RequireInputAsRecorded(d.DataDir + d.ProjectName);
            for (const Copy& copy : copies) {
                if (!copyWhole(copy.source, copy.target, copy.largest) || OperationStopRequested(false)) {
                    forms::screen().MousePointer(0);
                    stopRun();
                    return;
                }
            }
            RequireInputAsRecorded(d.DataDir + d.ProjectName);
        }
        forms::screen().MousePointer(0);
    } catch (const rt::RuntimeError&) {
        HandleError();
        stopRun();
        return;
    }
    if (!WriteNetFiles(d.OutputDir + d.OutputName)) stopRun();
}

}  // namespace orvelo
