#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/device_error_handler.h"
#include "platform/base/file_system.h"

namespace notionex {

// Writing a file so that a crash never leaves half of it under its real name:
// the new content is written beside the target under a temporary name, synced,
// renamed to the target and the directory synced. Start-up's copies of the
// shipped files, the card file's work index and every rebuilt card file are
// written this way.
//
// What the user set up is kept: a target that is a symbolic link is replaced
// where the link points (the temporary file is made beside that file, and the
// link stays), and the new file takes over the old one's permission bits and,
// where the system allows, its owner. The program's own files are replaced as
// names instead (AtLink::ReplaceLink): a link there is replaced by the new
// file and what it pointed to is never touched. Either way only a regular file
// (or a missing one) is ever replaced: a folder, FIFO or device at the target
// fails the request with NotRegularFile (IsDirectory) before anything is made.
//
// Temporary files are made exclusively (never through a link, never over a
// file that is there), private to their owner until they are complete, and
// locked for as long as they are written, so that a program cleaning up can
// tell a file being written from one left by a program that stopped.

// The temporary names of a plain copy put in place beside its target:
// TARGET.~NX, then (when that name is taken by something else) TARGET.1.~NX,
// TARGET.2.~NX ..., kCopyNameTries of them.
inline constexpr std::string_view kCopySuffix = ".~NX";
inline constexpr unsigned kCopyNameTries = 8;
std::string copy_temporary_name(const std::string& name, unsigned n);

enum class ReplaceExisting : uint8_t { No, Yes };
enum class KeepOpen : uint8_t { No, Yes };
// Follow: a link at the target is followed and its file replaced (the user's
// files). ReplaceLink: the link itself is replaced (the program's own files).
enum class AtLink : uint8_t { Follow, ReplaceLink };

// The step at which writing failed. SyncFolder: the rename was made but the
// folder it is in could not be synced, so a power loss may still undo it.
enum class ReplaceStep : uint8_t { None, Create, Write, Move, SyncFolder };

struct ReplaceResult {
    FsStatus status;
    ReplaceStep step = ReplaceStep::None;
    // With KeepOpen::Yes: the new file, open for reading and writing, still
    // holding its exclusive lock, which the rename carried over to the target.
    // Also after a failure at SyncFolder that left it in the target's place.
    std::unique_ptr<File> file;
    bool ok() const { return status.is_ok(); }
};

struct AtomicReplace {
    std::string target;
    // The n-th temporary name (a name without a folder: the file is made in
    // the folder of the file the target really is), n = 0, 1, ...
    std::function<std::string(unsigned n)> temporary;
    // How many names are tried. A name that is taken is skipped; a file left
    // under it that no program holds is removed and the name used.
    unsigned tries = 1;
    // No: the move fails with Exists when the target is there.
    ReplaceExisting replace = ReplaceExisting::Yes;
    KeepOpen keep_open = KeepOpen::No;
    AtLink at_link = AtLink::Follow;
    // The file the target must be (the one the caller has open and rewrites),
    // when given: checked before anything is made and again right before the
    // rename. When the name stands for another file by then (a link or
    // another file put in its place, the file moved away), nothing is
    // replaced: the request fails with Other, "no longer the file that was
    // opened", and what the name stands for is left alone.
    std::optional<FileIdentity> replaces;
    // Asked about every device error on the way (null: each fails at once).
    DeviceErrorHandler* errors = nullptr;
    // The permissions a new file gets (and one that takes a link's place): the
    // usual ones, or private_file_attributes() for what is personal. A file
    // that is replaced keeps its own.
    FileAttributes new_file{};
};

// True when a file could not be made under a name because the name is taken:
// by a file (one another program holds, too), a folder, a FIFO or device, or
// a link. The next name is then tried.
bool name_not_free(const FsStatus& st);

// Writes the content at an offset of the new file (each write retried as the
// request's handler says).
using WriteAt = std::function<FsStatus(uint64_t offset, std::span<const uint8_t> bytes)>;

// Creates the temporary file, lets `write` fill it (its failure fails the whole),
// gives it the old file's attributes, syncs it, moves it over the target and
// syncs the directory. Success only once the directory sync has succeeded:
// before it a power loss may undo the rename. On failure before the rename
// the temporary file is removed (when it was made) and the target is as it
// was; the result names the step.
//
// Nothing that failed once is made durable by a second sync alone (see
// write_then_sync_with_retry): when the file's sync fails and the handler says
// Try Again, `write` is called again (it must write the same content) before
// the next sync; when the directory sync fails and it says Try Again, the
// whole replace is made again, over the file just put in place.
//
// A failure at SyncFolder (the handler said Cancel) leaves the new file under
// the target's name, whole (with ReplaceExisting::Yes: a power loss may bring
// the old one back, as whole); with ReplaceExisting::No the name, which was
// free, is freed again.
ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 const std::function<FsStatus(const WriteAt& write)>& write);

// The same with the new file itself given to `fill`, which writes the content
// into it (a copy the kernel makes, platform/base/file_copy.h); what is said of
// `write` holds for it.
using FillFile = std::function<FsStatus(File& made)>;
ReplaceResult replace_atomically_filling(FileSystem& fs, const AtomicReplace& request, const FillFile& fill);
// The same for content already in memory, written in one piece at offset 0.
ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 std::span<const uint8_t> content);

// A plain copy put in place: `content` written beside `target` as TARGET.~NX
// (or the next of copy_temporary_name's names) and renamed over it, with the defaults of AtomicReplace (a
// link at the target followed, unless `at_link` says to replace the link itself; device errors put to
// `errors`, if any; a new file made with `new_file`'s permissions).
ReplaceResult replace_with_copy(FileSystem& fs, const std::string& target, std::span<const uint8_t> content,
                                AtLink at_link = AtLink::Follow, DeviceErrorHandler* errors = nullptr,
                                const FileAttributes& new_file = {});

}  // namespace notionex
