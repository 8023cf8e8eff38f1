/*
 * Maps the errno value of a failed open or write to a run-time error number, through raiseFor,
 * which keeps the errno in the thrown error.
 */
#include "platform/runtime/io_errors.h"

#include <cerrno>

#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

namespace rt::detail {

namespace {

// The error keeps the errno value, which says more than the number.
[[noreturn]] void raiseFor(int number, int errnoValue) {
    throw RuntimeError(number, errorDescription(number), errnoValue);
}

}  // namespace

void raiseOpenError(int errnoValue, const std::string& path) {
    switch (errnoValue) {
    case ENOENT: {
        const std::string folder = directoryOf(path);
        // For example, with "data/x.txt", a missing file in an existing "data" gives 53 and a
        // missing "data" gives 76. No folder part counts as 53.
        raiseFor(folder.empty() || directoryExists(folder) ? 53 : 76, errnoValue);
    }
    case ENOTDIR: raiseFor(76, errnoValue);
    case EACCES:
    case EPERM:
    case EROFS: raiseFor(70, errnoValue);
    case ENOSPC:
    case EDQUOT: raiseFor(61, errnoValue);
    default: raiseFor(75, errnoValue);
    }
}

void raiseWriteError(int errnoValue) {
    // Unlike an open failure, only the disk-full cases are told apart here.
    raiseFor(errnoValue == ENOSPC || errnoValue == EDQUOT ? 61 : 57, errnoValue);
}

}  // namespace rt::detail
