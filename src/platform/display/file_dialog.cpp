/*
 * Lets the user walk directories in a window and take one file whose name matches a pattern. The
 * dialog object keeps the current directory, its entries and a message; entering a directory lists
 * it and refills the list field in the same order, so a highlighted line number leads back to its
 * entry. Its loop draws the two text lines, runs the screen loop and acts on the choice until a
 * file is taken or the dialog is left. The free functions work on host paths and turn to DOS text
 * for what is shown.
 */
#include "platform/display/file_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"
#include "platform/display/screen_objects.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// --- The window ---------------------------------------------------------------
constexpr CellRect kWindow{6, 10, 21, 68};
constexpr std::string_view kTitle = " Choose a File ";
// Window-relative pixels of the folder line and the message line.
constexpr PixelRect kFolderBand{8, 17, 463, 26};
// The text starts eight pixels in from the band's left edge; file_dialog_folder_line measures its
// room from the same point.
constexpr int kFolderX = 16, kFolderY = 18;
constexpr PixelRect kMessageBand{8, 91, 463, 100};
constexpr int kMessageX = 16, kMessageY = 92;

// The object list, placed at the window's top-left cell.
constexpr std::string_view kListName = "FILE DIALOG";
constexpr std::string_view kEntries = "Entries";
constexpr std::string_view kDriveUp = "Drive Up";
constexpr std::string_view kDriveDown = "Drive Down";
constexpr std::string_view kCancel = "Cancel";
constexpr int kListCol = 2, kListRow = 4, kListCols = 55, kListRows = 7;
constexpr int kButtonRow = 13, kButtonCols = 14, kButtonRows = 2;
// Starts 19 columns apart leave five columns between buttons of 14.
constexpr int kDriveUpCol = 2, kDriveDownCol = 21, kCancelCol = 40;
// Folders carry this mark at the right end of their line.
constexpr std::string_view kFolderMark = " <DIR>";

// --- Names and paths ----------------------------------------------------------

char lower(char c) {
    // std::tolower is undefined for negative values other than EOF, so a char above 127 has to
    // pass through unsigned char first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only the latest '*' is remembered: on a mismatch it takes one more character and matching
// resumes just after it. With "*.crd" and "a.b.crd" the first '.' matches, 'b' fails against 'c',
// and the star grows until the second '.' fits.
bool glob(std::string_view name, std::string_view pattern) {
    size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so the rest of the pattern can match only if it is stars that take
    // nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Byte order of names filled up with blanks to a common length.
bool padded_less(std::string_view a, std::string_view b) {
    const size_t n = std::max({a.size(), b.size(), size_t{12}});
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes make codes from 128 up sort after ASCII, also where char is signed.
        const auto ca = static_cast<uint8_t>(i < a.size() ? a[i] : ' ');
        const auto cb = static_cast<uint8_t>(i < b.size() ? b[i] : ' ');
        if (ca != cb)
            return ca < cb;
    }
    return false;
}

bool is_hidden(const std::string& name) {
    return !name.empty() && name.front() == '.';
}

// True when `dir` is `root` or lies inside it.
bool lies_in(const std::string& dir, const std::string& root) {
    if (root == "/")
        return true;
    // The slash test keeps "/data/cards2" out of "/data/cards". Both paths must be normalised,
    // since the comparison is plain text; the root is handled above because its own slash already
    // ends the prefix.
    return dir == root ||
           (dir.size() > root.size() && dir.compare(0, root.size(), root) == 0 && dir[root.size()] == '/');
}

std::string reason_of(const FsStatus& status) {
    return status.sys_errno() != 0 ? std::string(std::strerror(status.sys_errno())) : status.message();
}

// An entry's line: its name in DOS text, a folder's with the folder mark.
std::string line_of(const DialogEntry& e) {
    // The parent entry's mark is DOS text already.
    const std::string shown = e.kind == DialogEntryKind::Parent ? e.name : dos_shown(e.name);
    if (e.kind == DialogEntryKind::File)
        return shown;
    // The mark takes 6 of the 55 columns and leaves 49. Cutting or padding the name to exactly
    // that lines the marks up at the right edge.
    const size_t room = kListCols - kFolderMark.size();
    std::string line = shown.substr(0, room);
    line.resize(room, ' ');
    return line + std::string(kFolderMark);
}

// One run of the dialog. It keeps references to the display, the file system and the request,
// which must outlive it, and m_list is bound to the address of m_lines, so the object must stay
// where it was made.
class FileDialog {
  public:
    FileDialog(Display& d, FileSystem& fs, const FileDialogRequest& request)
        : m_d(d),
          m_fs(fs),
          m_request(request),
          m_lines(static_cast<int>(dialog_entry_limit(request.work_area_bytes))) {
        for (const auto& drive : request.drives)
            m_drives.push_back(normalised_path(drive));
        m_dir = normalised_path(request.start_dir);
        if (m_drives.empty())
            m_drives.push_back(m_dir);
        // The drive the start directory lies on: the one that holds it most closely.
        size_t best = 0;
        // Drives can nest: "/data/cards" lies in both "/" and "/data", and the longer one wins. If
        // none holds the start directory, the index stays 0 and stepping counts from the first
        // drive.
        for (size_t i = 0; i < m_drives.size(); ++i)
            if (lies_in(m_dir, m_drives[i]) && m_drives[i].size() >= best)
                m_drive = i, best = m_drives[i].size();
        make_list();
    }

    FileDialogResult run() {
        FileDialogResult result;
        // dialog_file_path fills short names up to 12 characters; those blanks must go before the
        // name can equal an entry's.
        const std::string current(without_filler_blanks(m_request.current));
        if (!enter(m_dir, path_dirname(current) == m_dir ? path_basename(current) : std::string())) {
            // Even an unreadable start directory offers the way up.
            m_entries.clear();
            if (m_dir != "/")
                m_entries.push_back({std::string(kParentEntryName), DialogEntryKind::Parent});
            // show_entries does not touch m_message, so the reason set by the failed enter stays
            // in view above this fallback list.
            show_entries({});
        }
        m_d.open_window(kWindow, kTitle);
        m_d.invert_cells({0, 0, 1, kWindow.cols() - 1});
        m_list.set_origin(kWindow.top, kWindow.left);
        m_choice = Choice::object(std::string(kListName), std::string(kEntries));
        for (;;) {
            // Drawn again on each pass, because the last choice may have changed the directory or
            // the message.
            draw_lines();
            m_choice = run_screen_loop(m_d, m_list, m_choice, DrawFirst::Yes);
            if (m_choice.is_nothing() || m_choice.is(kListName, kCancel))
                break;
            if (m_choice.is(kListName, kDriveUp))
                step_drive(+1);
            if (m_choice.is(kListName, kDriveDown))
                step_drive(-1);
            // Taking a folder, the parent or a file that has vanished returns false, and the loop
            // goes on with the list as it now stands.
            if (m_choice.is(kListName, kEntries) && take_highlighted(&result))
                break;
            // Another key: the focus goes back to the entries (a typed letter
            // finds its entry in the list itself).
            if (m_choice.is_key())
                m_choice = Choice::object(std::string(kListName), std::string(kEntries));
        }
        m_d.close_window(kWindow);
        return result;
    }

  private:
    void make_list() { m_list = make_file_dialog_list(m_lines); }

    // Lists `dir` and makes it the dialog's directory, highlighting the entry
    // named `highlight` when there is one. A directory that cannot be read is
    // not entered: the reason is shown and the dialog stays where it was.
    bool enter(const std::string& dir, const std::string& highlight) {
        DialogListing listing = list_dialog_entries(m_fs, dir, m_request.pattern, m_request.work_area_bytes);
        if (!listing.status.is_ok()) {
            m_message = "Cannot open " + dos_shown(home_relative_path(dir, m_request.home)) + ": " +
                        reason_of(listing.status);
            return false;
        }
        m_dir = dir;
        m_entries = std::move(listing.entries);
        m_message.clear();
        show_entries(highlight);
        return true;
    }

    void show_entries(const std::string& highlight) {
        m_lines.clear();
        int line = 1;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            m_lines.assign_line(static_cast<int>(i) + 1, line_of(m_entries[i]));
            if (!highlight.empty() && m_entries[i].name == highlight)
                line = static_cast<int>(i) + 1;
        }
        m_lines.set_top_line(1);
        m_lines.set_highlighted(line);
    }

    // The index moves even when the drive cannot be entered, so the next press steps past an
    // unreadable drive instead of trying it again.
    void step_drive(int delta) {
        const long n = static_cast<long>(m_drives.size());
        // A remainder takes the sign of its dividend, so n is added before the second one: with
        // three drives, -1 from index 0 gives -1, then 2. n is at least 1, since the constructor
        // puts the start directory into an empty list.
        m_drive = static_cast<size_t>(((static_cast<long>(m_drive) + delta) % n + n) % n);
        (void)enter(m_drives[m_drive], {});
    }

    bool take_highlighted(FileDialogResult* result) {
        const int i = m_lines.highlighted();
        if (i < 1 || i > static_cast<int>(m_entries.size()))
            return false;
        // A copy, because enter replaces m_entries while the name is still needed for the message
        // below.
        const DialogEntry entry = m_entries[static_cast<size_t>(i - 1)];
        switch (entry.kind) {
            // Going up highlights the folder just left, so the user keeps their place in the
            // parent's list.
            case DialogEntryKind::Parent:
                (void)enter(path_dirname(m_dir), path_basename(m_dir));
                return false;
            case DialogEntryKind::Folder:
                (void)enter(path_join(m_dir, entry.name), {});
                return false;
            case DialogEntryKind::File:
                break;
        }
        if (!m_fs.file_exists(path_join(m_dir, entry.name))) {
            // Gone since the list was made: show the directory as it is now.
            (void)enter(m_dir, {});
            // Set after enter, which clears the message when it succeeds.
            m_message = dos_shown(entry.name) + " is no longer there.";
            return false;
        }
        result->chosen = true;
        // The host path keeps the name as the directory holds it, for opening the file. The shown
        // path is padded, may start with "~" and may have lost characters, so it cannot stand in
        // for it.
        result->host = path_join(m_dir, entry.name);
        result->path = shown_file_path(result->host, m_request.home);
        return true;
    }

    void draw_lines() {
        m_d.select_font(kFileDialogFont);
        for (const FileDialogLine& line : {file_dialog_folder_line(home_relative_path(m_dir, m_request.home)),
                                           file_dialog_message_line(m_message)}) {
            // The whole band is covered first, so a short text leaves no remains of a longer one
            // drawn before it.
            m_d.solid_box(line.band);
            m_d.draw_text(line.x, line.y, line.text);
        }
        m_d.flush();
    }

    Display& m_d;
    FileSystem& m_fs;
    const FileDialogRequest& m_request;
    std::vector<std::string> m_drives;
    // The drive that the next step counts from; walking through folders does not change it.
    size_t m_drive = 0;
    std::string m_dir;
    std::vector<DialogEntry> m_entries;
    // Its capacity comes from the same limit that list_dialog_entries applies, so each listed
    // entry has a line.
    ListField m_lines;
    std::string m_message;
    ObjectList m_list;
    Choice m_choice;
};

}  // namespace

// The run loop recognises choices by these object names, so a new button also needs its own test
// there.
ObjectList make_file_dialog_list(ListField& lines) {
    ObjectList list;
    list.name = std::string(kListName);
    list.objects.push_back(
        ScreenObject::list_of(std::string(kEntries), kListCol, kListRow, kListCols, kListRows, &lines));
    list.objects.push_back(ScreenObject::button(std::string(kDriveUp), kDriveUpCol, kButtonRow, kButtonCols,
                                                kButtonRows, "Change Drive \x18"));
    list.objects.push_back(ScreenObject::button(std::string(kDriveDown), kDriveDownCol, kButtonRow,
                                                kButtonCols, kButtonRows, "Change Drive \x19"));
    list.objects.push_back(ScreenObject::button(std::string(kCancel), kCancelCol, kButtonRow, kButtonCols,
                                                kButtonRows, "     Cancel"));
    return list;
}

// Each line runs to the band's right end less its left margin; a longer one
// shows its end, where the folder's own name or the reason is.
FileDialogLine file_dialog_folder_line(const std::string& dir) {
    const std::string folder = "Folder: ";
    const Font& f = font(kFileDialogFont);
    // From the text's left edge to the band's right end are 463 - 16 = 447 pixels. The label's
    // width comes off first, so only the directory is shortened.
    const int room = kFolderBand.x2 - kFolderX - text_width(f, folder);
    return {kFolderBand, kFolderX, kFolderY, folder + std::string(end_that_fits(&f, dos_shown(dir), room))};
}

FileDialogLine file_dialog_message_line(std::string_view message) {
    const int room = kMessageBand.x2 - kMessageX;
    return {kMessageBand, kMessageX, kMessageY,
            std::string(end_that_fits(&font(kFileDialogFont), message, room))};
}

size_t dialog_entry_limit(size_t work_area_bytes) {
    const size_t names = work_area_bytes / 15;
    // The test keeps the unsigned subtraction from wrapping round to a huge limit when the work
    // area is under 15 bytes.
    return names == 0 ? 0 : names - 1;
}

bool matches_file_pattern(std::string_view name, std::string_view pattern) {
    return glob(name, without_filler_blanks(pattern));
}

DialogListing list_dialog_entries(FileSystem& fs, const std::string& dir, std::string_view pattern,
                                  size_t work_area_bytes) {
    DialogListing out;
    std::vector<DirEntry> found;
    out.status = fs.list_directory(dir, &found);
    if (!out.status.is_ok())
        return out;
    // Sorting before the limit applies makes the entries that get dropped depend on their names,
    // not on the order in which the file system returns them.
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });

    const size_t limit = dialog_entry_limit(work_area_bytes);
    // Slots go to the parent, then folders, then files, so files are the first to be lost in an
    // overfull directory.
    const auto take = [&](std::string name, DialogEntryKind kind) {
        if (out.entries.size() < limit)
            out.entries.push_back({std::move(name), kind});
    };
    if (normalised_path(dir) != "/")
        take(std::string(kParentEntryName), DialogEntryKind::Parent);
    // Folders are searched as "*.": only those whose names have no extension
    // (a dot after the first character) are listed.
    const auto has_extension = [](const std::string& name) { return name.find('.', 1) != std::string::npos; };
    for (const auto& e : found)
        if (e.is_directory && !is_hidden(e.name) && !has_extension(e.name))
            take(e.name, DialogEntryKind::Folder);
    for (const auto& e : found)
        if (!e.is_directory && !is_hidden(e.name) && matches_file_pattern(e.name, pattern))
            take(e.name, DialogEntryKind::File);

    // Folders and files mix by name here. The sort is stable, so names that compare equal, such as
    // two differing only in trailing blanks, keep their folders-first order.
    std::stable_sort(out.entries.begin(), out.entries.end(), [](const DialogEntry& a, const DialogEntry& b) {
        const bool pa = a.kind == DialogEntryKind::Parent, pb = b.kind == DialogEntryKind::Parent;
        if (pa != pb)
            return pa;
        return padded_less(a.name, b.name);
    });
    return out;
}

std::vector<std::string> dialog_drives(FileSystem& fs, const std::string& data_dir, const std::string& home,
                                       const std::string& user) {
    std::vector<std::string> candidates = {data_dir, home, "/"};
    std::vector<std::string> media_roots = {"/mnt"};
    // Put in front so that these two are searched before /mnt. Without a user name the paths would
    // be the shared parent folders, so they are left out.
    if (!user.empty())
        media_roots.insert(media_roots.begin(), {"/media/" + user, "/run/media/" + user});
    for (const auto& root : media_roots) {
        std::vector<DirEntry> found;
        if (!fs.list_directory(root, &found).is_ok())
            continue;
        std::sort(found.begin(), found.end(),
                  [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        for (const auto& e : found)
            if (e.is_directory && !is_hidden(e.name))
                candidates.push_back(path_join(root, e.name));
    }
    std::vector<std::string> drives;
    for (const auto& c : candidates) {
        // An empty candidate must be skipped before normalised_path, which would turn it into the
        // current directory.
        if (c.empty())
            continue;
        const std::string dir = normalised_path(c);
        // Comparing normalised paths makes "/data/" and "/data" one drive, and the earlier
        // candidate keeps its place.
        if (!fs.directory_exists(dir) || std::find(drives.begin(), drives.end(), dir) != drives.end())
            continue;
        drives.push_back(dir);
    }
    return drives;
}

std::vector<std::string> default_dialog_drives(FileSystem& fs, const std::string& data_dir) {
    const char* user = std::getenv("USER");
    // A std::string must not be built from a null pointer, so an unset USER becomes empty, which
    // leaves out the per-user media folders.
    return dialog_drives(fs, data_dir, session_home(), user ? user : "");
}

// Works on the text alone: the path need not exist, and symbolic links are not resolved, so ".."
// simply removes the part before it. "/a/./b/../c" becomes "/a/c".
std::string normalised_path(const std::string& path) {
    std::string full = path;
    if (full.empty() || full.front() != '/') {
        char buf[4096];
        const char* cwd = ::getcwd(buf, sizeof buf);
        // getcwd gives null when it fails, for instance when the path does not fit the buffer; the
        // root then stands in.
        full = path_join(cwd ? cwd : "/", full);
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t slash = full.find('/', pos);
        if (slash == std::string::npos)
            slash = full.size();
        const std::string part = full.substr(pos, slash - pos);
        if (part == "..") {
            // At the root there is nothing left to remove, so "/.." stays "/".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string dialog_file_path(const std::string& dir, const std::string& name) {
    std::string path = path_join(dir, name);
    // "TEA.CRD" has 7 characters and gets 5 blanks; a name of 12 or more is left whole, and the
    // test keeps the subtraction from wrapping.
    if (name.size() < 12)
        path.append(12 - name.size(), ' ');
    return path;
}

std::string home_relative_path(const std::string& path, const std::string& home) {
    if (home.empty() || home.front() != '/' || path.empty() || path.front() != '/')
        return path;
    const std::string root = normalised_path(home);
    const std::string full = normalised_path(path);
    // A path outside the home directory goes back exactly as it came, not in its normalised form.
    if (root == "/" || !lies_in(full, root))
        return path;
    // The rest keeps its leading slash: with home "/data/u", "/data/u/cards" gives "~/cards", and
    // the home directory itself gives "~".
    return "~" + full.substr(root.size());
}

std::string session_home() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// The home directory is compared on host paths, before the change to DOS text could alter
// characters. The name is converted before it is padded, so the 12 counts characters as shown.
std::string shown_file_path(const std::string& host, const std::string& home) {
    return dialog_file_path(dos_shown(home_relative_path(path_dirname(host), home)),
                            dos_shown(path_basename(host)));
}

FileDialogResult run_file_dialog(Display& display, FileSystem& fs, const FileDialogRequest& request) {
    FileDialog dialog(display, fs, request);
    return dialog.run();
}

}  // namespace notionex
