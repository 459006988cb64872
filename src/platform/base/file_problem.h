#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/file_system.h"

namespace notionex {

// What a user is told about a failed file request, in the few words that say
// what to do about it.
enum class FileProblem : uint8_t {
    None,
    InUse,              // "in use by another program": another program holds its lock
    CannotWriteFolder,  // "cannot write in this folder": no file can be made beside it
    DiskFull,           // "the disk is full"
    ReadOnlyFile,       // "the file cannot be written": no permission to open it for writing
    NotRegularFile,     // "not a file but a folder, a device or a pipe"
    Other,
};

// Where the failed request was made: opening a file that is there, or making a
// file (a new one, a temporary one, a work index) in its folder. Permission
// refused means the file in the one case and the folder in the other.
enum class FileRequest : uint8_t { OpenFile, MakeFile };

FileProblem problem_of(const FsStatus& status, FileRequest request);

// The words above ("in use by another program", ...); empty for None and Other.
std::string_view to_string(FileProblem problem);

}  // namespace notionex
