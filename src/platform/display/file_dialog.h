#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_system.h"
#include "platform/display/display.h"
#include "platform/display/screen_objects.h"

namespace notionex {

// The file-selection dialog: a window listing the folders and the files of one
// directory that match a pattern, in which the user walks the directory tree,
// steps through a short list of "drives" (starting points) and takes a file.
//
// The dialog never changes the process's working directory: the directory it
// shows is its own state, so every call starts again in the directory it is
// given and nothing outside it changes when it ends.

enum class DialogEntryKind : uint8_t { Parent, Folder, File };

struct DialogEntry {
    std::string name;  // as the directory holds it; the parent entry's own mark
    DialogEntryKind kind = DialogEntryKind::File;
    bool operator==(const DialogEntry&) const = default;
};

// The parent entry: a blank and three up arrows.
inline constexpr std::string_view kParentEntryName = " \x18\x18\x18";
// The work area a caller lends the dialog for its list.
inline constexpr size_t kDialogWorkAreaBytes = 8192;

// How many entries a list built in a work area of `bytes` can hold: its name
// table of (bytes / 15) 13-byte names, each entry ending strictly inside it
// (545 for 8192 bytes).
size_t dialog_entry_limit(size_t work_area_bytes);

// True when a file name matches a pattern of '*' (any run of characters) and '?'
// (one character), letters compared in any case; blanks after the pattern are
// ignored ("*.CRD" matches "recipes.crd").
bool matches_file_pattern(std::string_view name, std::string_view pattern);

struct DialogListing {
    std::vector<DialogEntry> entries;
    FsStatus status;  // why the directory could not be read (then no entries)
};

// The list the dialog shows for `dir`, built as its work area allows: the parent
// entry unless `dir` is the root, then the folders, then the files matching
// `pattern`, each group taken in name order, until the limit is reached (later
// entries are dropped); then all of them sorted by name, folders among files, by
// byte value with names filled up with blanks to 12 characters, and the parent
// entry first. Hidden entries (a leading dot) are not listed. Folders are listed
// whatever their names (a dot in a folder's name is common on this system and
// hiding them would leave their files out of reach).
DialogListing list_dialog_entries(FileSystem& fs, const std::string& dir, std::string_view pattern,
                                  size_t work_area_bytes = kDialogWorkAreaBytes);

// The "drives" the two Change Drive buttons step through, in this order: the data
// directory, the home directory, the root, then the mounted media
// (/media/USER/*, /run/media/USER/*, /mnt/*) in name order. Only directories that
// exist are listed, each once.
std::vector<std::string> dialog_drives(FileSystem& fs, const std::string& data_dir, const std::string& home,
                                       const std::string& user);
// dialog_drives with the home directory and the user name of this session.
std::vector<std::string> default_dialog_drives(FileSystem& fs, const std::string& data_dir);

// An absolute path without ".", ".." or doubled slashes; a relative one is taken
// from the process's current directory (only read, never changed).
std::string normalised_path(const std::string& path);

// The full path the dialog returns for a file taken in `dir`: the directory, a
// slash, and the name filled up with blanks to 12 characters (filler, never part
// of the name on disk).
std::string dialog_file_path(const std::string& dir, const std::string& name);

// A path as the screens show it: one inside the home directory `home` from "~"
// ("~/NOTIONEX", and "~" for the home directory itself), as desktop software
// shows it, so the long folder names in front of the user's own files take no
// room; any other path, and a relative one, as it is. No path is shortened when
// `home` is empty, not absolute or the root. Both are compared as
// normalised_path gives them.
std::string home_relative_path(const std::string& path, const std::string& home);

// The home directory of this session ($HOME); empty when it is not set.
std::string session_home();

// The name under which the screens show the file `host` (an absolute path):
// dialog_file_path of its folder as home_relative_path gives it and its name, in
// DOS text (a character without a DOS form shown as '?').
std::string shown_file_path(const std::string& host, const std::string& home);

struct FileDialogRequest {
    std::string pattern = "*.CRD";
    std::string start_dir;            // where the dialog starts
    std::vector<std::string> drives;  // empty: the start directory alone
    size_t work_area_bytes = kDialogWorkAreaBytes;
    std::string current;  // the caller's file name: highlighted when it is listed
    std::string home;     // folders inside it are shown from "~"; empty: none
};

struct FileDialogResult {
    bool chosen = false;
    // The file taken as the screens show it: shown_file_path of it with the
    // request's home directory.
    std::string path;
    std::string host;  // the file taken, its host path exactly
};

// The dialog's objects, placed at its window's top-left cell: the list of
// entries (bound to `lines`) and the buttons Change Drive up, Change Drive down
// and Cancel.
ObjectList make_file_dialog_list(ListField& lines);

// A line of text the dialog draws on its band (pixels relative to its window).
struct FileDialogLine {
    PixelRect band;
    int x = 0, y = 0;
    std::string text;  // DOS text
};
inline constexpr FontId kFileDialogFont = FontId::HelvNarrow8pt;
// The folder line for the directory shown and the message line, as drawn:
// text that would run past the band shows its end.
FileDialogLine file_dialog_folder_line(const std::string& dir);
FileDialogLine file_dialog_message_line(std::string_view message);

// Runs the dialog (window rows 6-21, columns 10-68) until a file is taken, or
// Cancel or Esc ends it with nothing chosen. Arrow keys move in the list, Tab
// moves between the list and the buttons, Enter takes what is highlighted, and a
// typed character highlights the next entry starting with it. A directory that cannot be read is
// not entered; the reason is shown in the window.
FileDialogResult run_file_dialog(Display& display, FileSystem& fs, const FileDialogRequest& request);

}  // namespace notionex
