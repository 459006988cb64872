#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/device_error_handler.h"
#include "platform/file_system.h"

namespace notionex {

// Writing a file so that a crash never leaves half of it under its real name:
// the new content is written beside the target under a temporary name, synced,
// renamed to the target and the directory synced. Start-up's copies of the
// shipped files, the card file's work index and every rebuilt card file are
// written this way.

enum class ReplaceExisting : uint8_t { No, Yes };

// How the temporary file beside the target is named.
enum class TemporaryName : uint8_t {
    // The first of the names, truncated if it is there: the caller owns it.
    Owned,
    // The first of the names that can be created anew: a name that is taken (or
    // refused, or a folder) is skipped, never truncated, since another program
    // may be writing its own file under it right now.
    FirstFree,
};

// The step at which writing failed.
enum class ReplaceStep : uint8_t { None, Create, Write, Move };

struct ReplaceResult {
    FsStatus status;
    ReplaceStep step = ReplaceStep::None;
    bool ok() const { return status.is_ok(); }
};

struct AtomicReplace {
    std::string target;
    // The n-th temporary name (a full path beside the target), n = 0, 1, ...
    std::function<std::string(unsigned n)> temporary;
    unsigned tries = 1;  // how many names FirstFree tries
    TemporaryName naming = TemporaryName::Owned;
    // No: the move fails with Exists when the target is there.
    ReplaceExisting replace = ReplaceExisting::Yes;
    // Asked about every device error on the way (null: each fails at once).
    DeviceErrorHandler* errors = nullptr;
};

// Writes the content at an offset of the new file (each write retried as the
// request's handler says).
using WriteAt = std::function<FsStatus(uint64_t offset, std::span<const uint8_t> bytes)>;

// Creates the temporary file, lets `write` fill it (its failure fails the whole),
// syncs it, closes it, moves it over the target and syncs the directory. The
// directory sync is the last step: its failure is not reported, since the
// rename has happened and the file is whole under one of the two names. On
// failure at any earlier step the temporary file is removed (when it was made)
// and the target is as it was; the result names the step.
ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 const std::function<FsStatus(const WriteAt& write)>& write);

// The same for content already in memory, written in one piece at offset 0.
ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 std::span<const uint8_t> content);

}  // namespace notionex
