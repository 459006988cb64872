#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/device_error_handler.h"
#include "platform/base/file_system.h"

namespace notionex {

// The trash folder: a whole file that is deleted (an idea file the file
// manager deletes, or any file the program sets aside) is moved into the
// folder TRASH of the data directory instead of being removed, and the newest
// kFileTrashLimit files there are kept. Each takes a name of its own there, its
// name with the time it was deleted before its extension:
//
//   IDEAS.CRD deleted on 22 December 2026 at 10:30:00  ->  IDEAS 2026-12-22 10.30.00.CRD
//
// and, when that name is taken, " 2", " 3" ... after the time. Only those files
// stand in the folder, so that a file dialog shows the user nothing else.
// Beside them the folder holds:
//
//   .NOTES/<entry>.NXT  where the file <entry> came from, three lines:
//                         sequence <n>                  the order the files came in
//                         deleted YYYY-MM-DD HH:MM:SS   when
//                         from <path>                   to the end of the note, any bytes
//   .LOCK               locked by the program that changes the folder, so that
//                       two programs deleting or restoring at once wait in turn
//
// The folder, .NOTES and .LOCK are the program's own: a link is never followed
// at their names, and anything but a folder (a file) there is refused with
// the reason. The note is written before its file is moved in, so a crash in
// between leaves the file where it was (and a note that names no file, which
// the next change takes away); a file is moved out of the trash before its
// note goes. Moving a file keeps its bytes and its identity; from another
// device it is copied and synced first and removed afterwards.
inline constexpr const char* kFileTrashFolderName = "TRASH";
inline constexpr size_t kFileTrashLimit = 20;
inline constexpr int kFileTrashWaitMs = 2000;

// The trash folder of the data directory `data_dir`.
std::string file_trash_folder(const std::string& data_dir);

// A file in the trash folder.
struct TrashedFile {
    std::string entry;      // its name in the trash folder
    std::string from;       // the path it was deleted from; empty when not known
    std::string deleted;    // when: "YYYY-MM-DD HH:MM:SS"; empty when not known
    uint64_t sequence = 0;  // the order the files came in; 0 when not known
};

enum class FileTrashStatus : uint8_t {
    Success,
    NoFolder,       // the trash folder (or its .NOTES) cannot be made, or is not a folder (see folder_kind)
    Busy,           // another program kept the trash folder longer than kFileTrashWaitMs
    CannotMove,     // the file could not be put in the trash (see fs): it is where it was
    NoSuchFile,     // restore, remove: the trash holds no file of that name
    NoTarget,       // restore: where the file came from is not known, and no file was named
    TargetTaken,    // restore: something stands at the name it would go back to
    CannotRestore,  // restore, remove: the file could not be moved out (see fs): it is still in the trash
};

struct FileTrashResult {
    FileTrashStatus status = FileTrashStatus::Success;
    FsStatus fs;  // behind NoFolder, CannotMove and CannotRestore
    // NoFolder: what stands at the folder's name when it is not a folder.
    NameKind folder_kind = NameKind::Directory;
    TrashedFile file;    // the file in the trash: the one made, or the one restored or removed
    std::string target;  // restore: where the file went (TargetTaken: the name that is taken)
    bool ok() const { return status == FileTrashStatus::Success; }
};

// Moves the file `path` into the trash folder `folder` (made when missing)
// under a name of its own, notes where it came from, and keeps only the
// newest kFileTrashLimit files there. A file that another program has open
// (holds its lock) is refused with CannotMove, fs InUse, and left where it
// is. Device errors on the way are put to `errors` (none: each fails at once).
[[nodiscard]] FileTrashResult move_to_file_trash(FileSystem& fs, Clock& clock, const std::string& folder,
                                                 const std::string& path,
                                                 DeviceErrorHandler* errors = nullptr);

// The files in the trash folder, the newest first; none when there is no
// folder (or a link at its name, never followed).
std::vector<TrashedFile> trashed_files(FileSystem& fs, const std::string& folder);

// The file of the trash that `name` stands for: the file of that name in the
// trash folder, else the newest that was deleted from the path `name` or from
// a file named `name` (its name without a folder).
std::optional<TrashedFile> find_trashed_file(FileSystem& fs, const std::string& folder,
                                             std::string_view name);

// Moves the file `name` stands for (find_trashed_file) back to `to`, or where
// it came from when `to` is empty. It never replaces what stands at that name
// (TargetTaken), and the folder it goes into must be there (CannotRestore, fs
// NotFound). A file that another program has open is refused (CannotRestore,
// fs InUse).
[[nodiscard]] FileTrashResult restore_trashed_file(FileSystem& fs, Clock& clock, const std::string& folder,
                                                   std::string_view name, const std::string& to = {});

// Removes the file `entry` of the trash folder and its note for good.
[[nodiscard]] FileTrashResult remove_trashed_file(FileSystem& fs, Clock& clock, const std::string& folder,
                                                  const std::string& entry);

// True when the file `path` lies in the trash folder `folder` (the folders
// compared as the files they are).
bool is_in_file_trash(FileSystem& fs, const std::string& folder, const std::string& path);

// A sentence for a failed request, for the screens and crdtool.
std::string file_trash_problem_text(const FileTrashResult& result);

}  // namespace notionex
