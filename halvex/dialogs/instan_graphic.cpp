/*
 * Puts a metafile read from a file on the clipboard as a metafile picture, makes names of
 * temporary files, and gives a path back after checking it exists. The three public methods share
 * no state and can be called in any order. SetMetaToClp checks the file's header with word, loads
 * the bytes into a metafile handle and reads them back from that handle for the clipboard.
 * GetTempFilename builds names from a prefix cut by firstCharacters and four digits from hex4. It
 * claims a free name by creating the file exclusively.
 */
#include "halvex/dialogs/instan_graphic.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "halvex/dialogs/global_memory.h"
#include "halvex/interface/dialog_enums.h"
#include "halvex/services/library_state.h"
#include "halvex/services/member_name.h"
#include "halvex/services/messages.h"
#include "outside/quillon/language_text.h"
#include "platform/forms/desktop.h"
#include "platform/forms/gdi.h"
#include "platform/forms/msgbox.h"
#include "platform/runtime/errors.h"

namespace halvex {

namespace {

constexpr std::int32_t kPictureMappingMode = 7;
// A success: the information icon, not a warning.
constexpr std::int32_t kInformation = 0x40;

// Reads the little-endian 16-bit value at byte offset at, so bytes 0x09, 0x00 give 9. The caller
// must make sure at + 1 lies inside bytes.
std::uint16_t word(const std::vector<char>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Formats four upper-case hexadecimal digits, padded with zeros, so 0xAF gives "00AF". A 16-bit
// value never needs more than four digits, and the fifth char holds the NUL.
std::string hex4(std::uint16_t value)
{
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Counts UTF-8 characters, not bytes. Each step passes one lead byte and then any continuation
// bytes of the form 10xxxxxx. For example, "Äbcd" with n 3 keeps 4 bytes, "Äbc". A shorter text
// comes back whole.
std::string firstCharacters(const std::string& text, std::size_t n)
{
    std::size_t bytes = 0;
    std::size_t count = 0;
    while (bytes < text.size() && count < n) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
        ++count;
    }
    return text.substr(0, bytes);
}

}  // namespace

void InstanGraphic::SetMetaToClp(std::string& szFileName, std::int32_t WmfSize_cx, std::int32_t WmfSize_cy,
                                 std::string& /*MsgTitle*/)
{
    std::ifstream in(szFileName, std::ios::binary);
    if (!in) return;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header fields read below reach byte 9, and a valid size is at least 18, so shorter files
    // cannot hold a metafile.
    if (bytes.size() < 18) return;
    const std::uint16_t type = word(bytes, 0);
    if (word(bytes, 2) != 9 || (type != 1 && type != 2)) return;
    // Bytes 6 to 9 hold the size in 16-bit words, low word first, and doubling gives bytes. Words
    // 0x0020 and 0x0000 give 64 bytes. The 64-bit type keeps the doubling from overflowing.
    const std::uint64_t size = 2ull * (word(bytes, 6) | (static_cast<std::uint32_t>(word(bytes, 8)) << 16));
    // Only the first size bytes go to the metafile; anything after them in the file is ignored.
    if (size < 18 || size > bytes.size()) return;

    const std::int32_t metafile = forms::gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(size), bytes.data());
    if (metafile == 0) return;
    const forms::gdi::METAFILEPICT picture{kPictureMappingMode, -WmfSize_cx, -WmfSize_cy, metafile};
    // The block holds a copy of the picture record and is released after the clipboard call,
    // whether or not that call succeeded.
    const std::int32_t block = GlobalAlloc(GMEM_DDESHARE, sizeof picture);
    if (block != 0) CopyToAddress(GlobalLock(block), &picture, sizeof picture);

    // The first call, with no buffer, gives the byte count, and the second call fills the buffer.
    // The clipboard therefore gets the bytes as the metafile handle holds them.
    std::vector<char> played(forms::gdi::GetMetaFileBitsEx(metafile, 0, nullptr));
    forms::gdi::GetMetaFileBitsEx(metafile, static_cast<std::uint32_t>(played.size()), played.data());
    const bool taken = forms::clipboard().setMetafilePicture(picture.mm, picture.xExt, picture.yExt,
                                                             std::string_view(played.data(), played.size()));
    // The clipboard keeps its own copy of the bytes.
    if (block != 0) GlobalFree(block);
    // The handle is deleted on both outcomes, so only the clipboard keeps the picture.
    forms::gdi::DeleteMetaFile(metafile);
    if (!taken) return;

    // Reached only when the clipboard took the picture.
    quillon::ClsLanguageText& texts = textLib();
    forms::MsgBox(texts.GetText(rt::Variant(quillon::TextNo(140155))), texts.MessageBoxFlags() | kInformation,
                  texts.GetText(rt::Variant(quillon::TextNo(113))));
}

bool InstanGraphic::GetTempFilename(const std::string& lpPrefixString, std::int16_t wUnique,
                                    std::string& lpTempFilename)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return false;
    // For example, prefix "report" and wUnique 0x12 give "rep0012.TMP" in the temporary folder.
    const std::string prefix = firstCharacters(lpPrefixString, 3);
    auto nameWith = [&](std::uint16_t number) { return (folder / (prefix + hex4(number) + ".TMP")).string(); };
    // A caller-given number is used as it is, even if that file exists already; a negative wUnique
    // wraps, so -1 gives "FFFF".
    if (wUnique != 0) {
        lpTempFilename = nameWith(static_cast<std::uint16_t>(wUnique));
        return true;
    }
    // A random start spreads callers over the names; the loop then steps through all 65536 values,
    // wrapping from 0xFFFF to 0.
    std::random_device seed;
    std::uint16_t number = static_cast<std::uint16_t>(seed());
    for (std::int32_t attempt = 0; attempt < 0x10000; ++attempt, ++number) {
        // 0 is the "choose for me" value, so it never appears in a chosen name.
        if (number == 0) continue;
        const std::string path = nameWith(number);
        // O_EXCL makes the create fail when the file exists, so testing the name and claiming it
        // happen in one step; the empty file is left for the caller.
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            lpTempFilename = path;
            return true;
        }
        // Any failure other than an existing file, such as a folder that cannot be written, ends
        // the search at once.
        if (errno != EEXIST) return false;
    }
    // Every number from 1 to 0xFFFF was already taken.
    return false;
}

std::string InstanGraphic::GetShortPathName(const std::string& strLongPath)
{
    // No path at all is the caller's mistake, named as such rather than as
    // a file without a name.
    if (strLongPath.empty()) RaiseArgumentError(5, HALVEX_MEMBER(InstanGraphic, GetShortPathName), "strLongPath");
    std::error_code error;
    // With the error_code overload, a path whose existence cannot be checked counts as missing
    // rather than throwing.
    if (!std::filesystem::exists(strLongPath, error))
        RaiseMissingFile(HALVEX_MEMBER(InstanGraphic, GetShortPathName), strLongPath);
    return strLongPath;
}

}  // namespace halvex
