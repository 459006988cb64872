#include "cards/file_trash.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/base/atomic_replace.h"

namespace notionex {
namespace {

constexpr const char* kNotesName = ".NOTES";
constexpr const char* kLockName = ".LOCK";
// How often a program that finds the folder held looks again.
constexpr int kWaitStepMs = 10;
// A name in the trash stays this short, so that it and the temporary name
// of a copy under it fit in a folder entry (255 bytes).
constexpr size_t kEntryRoom = 240;
// How many names a file tries before the folder counts as full of them.
constexpr unsigned kNameTries = 1000;
// A note is three short lines and a path.
constexpr size_t kNoteLimit = 64 * 1024;
// Copies across devices go a piece at a time.
constexpr size_t kCopyPiece = 1 << 20;

constexpr std::string_view kSequenceKey = "sequence ", kDeletedKey = "deleted ", kFromKey = "from ";

std::string notes_folder(const std::string& folder) {
    return path_join(folder, kNotesName);
}

// The note of the file `entry` (so named that nothing takes it for an idea
// file).
constexpr std::string_view kNoteSuffix = ".NXT";
std::string note_path(const std::string& folder, const std::string& entry) {
    return path_join(notes_folder(folder), entry + std::string(kNoteSuffix));
}

FileTrashResult failed(FileTrashStatus status, FsStatus fs = FsStatus::ok()) {
    FileTrashResult r;
    r.status = status;
    r.fs = std::move(fs);
    return r;
}

// --- Names ------------------------------------------------------------------------

std::string time_text(const DateTime& t, char time_mark) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d%c%02d%c%02d", t.year, t.month, t.day, t.hour,
                  time_mark, t.minute, time_mark, t.second);
    return buf;
}

// The n-th name (n = 1, 2 ...) a file named `base` takes in the trash when
// deleted at `t`: the time (and n from 2 on) before the extension.
std::string entry_name(const std::string& base, const DateTime& t, unsigned n) {
    const size_t dot = base.rfind('.');
    const bool has_ext = dot != std::string::npos && dot > 0;
    std::string stem = has_ext ? base.substr(0, dot) : base;
    const std::string ext = has_ext ? base.substr(dot) : std::string();
    std::string mark = " " + time_text(t, '.');
    if (n > 1)
        mark += " " + std::to_string(n);
    if (stem.size() + mark.size() + ext.size() > kEntryRoom) {
        size_t keep = kEntryRoom - std::min(kEntryRoom, mark.size() + ext.size());
        // Never in the middle of a character of UTF-8.
        while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80)
            --keep;
        stem.resize(keep);
    }
    return stem + mark + ext;
}

// True for the names of the folder that are no file of the trash: its own
// and a copy being put in place.
bool is_own_name(const std::string& name) {
    return name == kNotesName || name == kLockName || name.ends_with(kCopySuffix);
}

NameKind kind_of(FileSystem& fs, const std::string& path) {
    NameKind kind = NameKind::Other;
    if (!fs.name_kind(path, &kind).is_ok())
        return NameKind::Other;
    return kind;
}

// --- Notes ------------------------------------------------------------------------

std::string note_text(uint64_t sequence, const DateTime& t, const std::string& from) {
    return std::string(kSequenceKey) + std::to_string(sequence) + '\n' + std::string(kDeletedKey) +
           time_text(t, ':') + '\n' + std::string(kFromKey) + from;
}

// Reads what a note says into `file`; a note that does not read as one
// says nothing, and its file counts as the oldest.
void read_note(std::string_view text, TrashedFile* file) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos).starts_with(kFromKey)) {
            file->from = std::string(text.substr(pos + kFromKey.size()));
            return;
        }
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        if (line.starts_with(kSequenceKey)) {
            uint64_t n = 0;
            for (const char c : line.substr(kSequenceKey.size()))
                n = c >= '0' && c <= '9' ? n * 10 + static_cast<uint64_t>(c - '0') : n;
            file->sequence = n;
        } else if (line.starts_with(kDeletedKey)) {
            file->deleted = std::string(line.substr(kDeletedKey.size()));
        }
        pos = end + 1;
    }
}

struct Folder {
    std::vector<TrashedFile> files;    // the newest first
    std::vector<std::string> orphans;  // notes that name no file
};

Folder read_folder(FileSystem& fs, const std::string& folder) {
    Folder out;
    std::vector<DirEntry> entries, notes;
    if (kind_of(fs, folder) != NameKind::Directory || !fs.list_directory(folder, &entries).is_ok())
        return out;
    if (kind_of(fs, notes_folder(folder)) != NameKind::Directory ||
        !fs.list_directory(notes_folder(folder), &notes).is_ok())
        notes.clear();
    std::map<std::string, bool> noted;
    for (const DirEntry& n : notes)
        if (!n.is_directory && n.name.ends_with(kNoteSuffix))
            noted[n.name.substr(0, n.name.size() - kNoteSuffix.size())] = false;
    for (const DirEntry& e : entries) {
        if (is_own_name(e.name))
            continue;
        const NameKind kind = kind_of(fs, path_join(folder, e.name));
        if (kind != NameKind::RegularFile && kind != NameKind::Link)
            continue;
        TrashedFile file;
        file.entry = e.name;
        if (const auto it = noted.find(e.name); it != noted.end()) {
            it->second = true;
            std::vector<uint8_t> bytes;
            if (fs.read_whole_file(note_path(folder, e.name), &bytes, kNoteLimit, AtName::RefuseLink).is_ok())
                read_note(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &file);
        }
        out.files.push_back(std::move(file));
    }
    for (const auto& [name, has_file] : noted)
        if (!has_file)
            out.orphans.push_back(name);
    std::sort(out.files.begin(), out.files.end(), [](const TrashedFile& a, const TrashedFile& b) {
        if (a.sequence != b.sequence)
            return a.sequence > b.sequence;
        if (a.deleted != b.deleted)
            return a.deleted > b.deleted;
        return a.entry > b.entry;
    });
    return out;
}

// --- The folder and its lock ------------------------------------------------------

// Makes `path` a folder when nothing is there; Success when it is one.
FileTrashResult own_folder(FileSystem& fs, const std::string& path, bool make) {
    NameKind kind = NameKind::Missing;
    if (FsStatus st = fs.name_kind(path, &kind); !st.is_ok())
        return failed(FileTrashStatus::NoFolder, std::move(st));
    if (kind == NameKind::Missing && make) {
        if (FsStatus st = fs.create_directories(path);
            !st.is_ok() && kind_of(fs, path) != NameKind::Directory)
            return failed(FileTrashStatus::NoFolder, std::move(st));
        (void)fs.sync_directory(path_dirname(path));
        kind = kind_of(fs, path);
    }
    if (kind == NameKind::Missing)
        return failed(FileTrashStatus::NoSuchFile);
    if (kind != NameKind::Directory) {
        FileTrashResult r = failed(FileTrashStatus::NoFolder);
        r.folder_kind = kind;
        return r;
    }
    return {};
}

// The folder, held by this program until `lock` goes: made (with its notes)
// when `make` says so, and waited for a moment while another program holds it.
FileTrashResult hold_folder(FileSystem& fs, Clock& clock, const std::string& folder, bool make,
                            std::unique_ptr<File>* lock) {
    if (FileTrashResult r = own_folder(fs, folder, make); !r.ok())
        return r;
    if (FileTrashResult r = own_folder(fs, notes_folder(folder), true); !r.ok())
        return r;
    const uint64_t start = clock.monotonic_ms();
    for (;;) {
        const FsStatus st = fs.open_locked(path_join(folder, kLockName), OpenMode::OpenOrCreate,
                                           Access::ReadWrite, LockKind::Exclusive, lock, AtName::RefuseLink);
        if (st.is_ok())
            return {};
        if (st.code() != FsCode::InUse)
            return failed(FileTrashStatus::NoFolder, st);
        if (clock.monotonic_ms() - start >= static_cast<uint64_t>(kFileTrashWaitMs))
            return failed(FileTrashStatus::Busy, st);
        clock.sleep_ms(kWaitStepMs);
    }
}

// --- Moving a file --------------------------------------------------------------

bool other_device(const FsStatus& st) {
    return st.sys_errno() == EXDEV;
}

// Copies the open file `from` to the new file `to` (never over anything at
// that name), synced, with the attributes `attributes`.
FsStatus copy_to(FileSystem& fs, File& from, const std::string& to, const FileAttributes& attributes,
                 DeviceErrorHandler* errors) {
    AtomicReplace request;
    request.target = to;
    request.replace = ReplaceExisting::No;
    request.at_link = AtLink::ReplaceLink;
    request.keep_open = KeepOpen::Yes;
    request.errors = errors;
    request.temporary = [&](unsigned n) { return copy_temporary_name(path_basename(to), n); };
    request.tries = kCopyNameTries;
    std::vector<uint8_t> piece(kCopyPiece);
    ReplaceResult r = replace_atomically(fs, request, [&](const WriteAt& write) {
        for (uint64_t offset = 0;;) {
            size_t got = 0;
            if (FsStatus st = from.read_at(offset, piece, &got); !st.is_ok())
                return st;
            if (got == 0)
                return FsStatus::ok();
            if (FsStatus st = write(offset, std::span<const uint8_t>(piece.data(), got)); !st.is_ok())
                return st;
            offset += got;
        }
    });
    if (r.ok() && r.file)
        (void)r.file->set_attributes(attributes);
    return r.status;
}

// Moves the file `from` to the free name `to`, holding its lock across the
// move (a file another program has open is refused with InUse); from another
// device it is copied and then removed. Both folders are synced.
FsStatus move_file(FileSystem& fs, const std::string& from, const std::string& to,
                   DeviceErrorHandler* errors) {
    std::unique_ptr<File> held;
    FsStatus st = fs.open_locked(from, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &held);
    if (!st.is_ok())
        return st;
    st = fs.rename(from, to);
    if (other_device(st)) {
        FileAttributes attributes;
        (void)fs.attributes(from, &attributes);
        st = copy_to(fs, *held, to, attributes, errors);
        held.reset();
        if (st.is_ok()) {
            // The copy is whole and synced: only now does the file go, unless
            // a program took it up in the moment its lock was let go.
            st = fs.remove_unheld(from);
            if (!st.is_ok()) {
                (void)fs.remove(to);
                (void)fs.sync_directory(path_dirname(to));
            }
        }
    }
    held.reset();
    if (!st.is_ok())
        return st;
    (void)fs.sync_directory(path_dirname(to));
    (void)fs.sync_directory(path_dirname(from));
    return FsStatus::ok();
}

// Keeps the newest kFileTrashLimit files and takes away the notes that name
// no file. A file that a program has open stays until the next time.
void keep_the_newest(FileSystem& fs, const std::string& folder) {
    const Folder now = read_folder(fs, folder);
    for (size_t i = kFileTrashLimit; i < now.files.size(); ++i)
        if (fs.remove_unheld(path_join(folder, now.files[i].entry)).is_ok())
            (void)fs.remove(note_path(folder, now.files[i].entry));
    for (const std::string& orphan : now.orphans)
        (void)fs.remove(note_path(folder, orphan));
    (void)fs.sync_directory(folder);
    (void)fs.sync_directory(notes_folder(folder));
}

}  // namespace

std::string file_trash_folder(const std::string& data_dir) {
    return path_join(data_dir, kFileTrashFolderName);
}

FileTrashResult move_to_file_trash(FileSystem& fs, Clock& clock, const std::string& folder,
                                   const std::string& path, DeviceErrorHandler* errors) {
    const NameKind kind = kind_of(fs, path);
    if (kind != NameKind::RegularFile && kind != NameKind::Link)
        return failed(FileTrashStatus::CannotMove,
                      kind == NameKind::Missing ? FsStatus::from_errno(ENOENT, path)
                      : kind == NameKind::Directory
                          ? FsStatus::from_errno(EISDIR, path)
                          : FsStatus(FsCode::NotRegularFile, 0, path + ": not a file"));
    std::unique_ptr<File> lock;
    if (FileTrashResult r = hold_folder(fs, clock, folder, true, &lock); !r.ok())
        return r;
    const Folder before = read_folder(fs, folder);
    const uint64_t sequence = before.files.empty() ? 1 : before.files.front().sequence + 1;
    const DateTime now = clock.now();
    const std::string notes = notes_folder(folder);

    FileTrashResult result;
    result.file.from = path;
    result.file.deleted = time_text(now, ':');
    result.file.sequence = sequence;
    for (unsigned n = 1; n <= kNameTries && result.file.entry.empty(); ++n) {
        const std::string name = entry_name(path_basename(path), now, n);
        if (kind_of(fs, path_join(folder, name)) == NameKind::Missing &&
            kind_of(fs, note_path(folder, name)) == NameKind::Missing)
            result.file.entry = name;
    }
    if (result.file.entry.empty())
        return failed(FileTrashStatus::CannotMove, FsStatus::from_errno(EEXIST, folder));

    // The note first: a file in the trash always says where it came from.
    const std::string text = note_text(sequence, now, path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    AtomicReplace note;
    note.target = note_path(folder, result.file.entry);
    note.replace = ReplaceExisting::No;
    note.at_link = AtLink::ReplaceLink;
    note.errors = errors;
    note.temporary = [&](unsigned n) { return copy_temporary_name(path_basename(note.target), n); };
    note.tries = kCopyNameTries;
    if (ReplaceResult r = replace_atomically(fs, note, std::span<const uint8_t>(bytes, text.size())); !r.ok())
        return failed(FileTrashStatus::CannotMove, r.status);
    if (FsStatus st = move_file(fs, path, path_join(folder, result.file.entry), errors); !st.is_ok()) {
        (void)fs.remove(note.target);
        (void)fs.sync_directory(notes);
        return failed(FileTrashStatus::CannotMove, st);
    }
    keep_the_newest(fs, folder);
    return result;
}

std::vector<TrashedFile> trashed_files(FileSystem& fs, const std::string& folder) {
    return read_folder(fs, folder).files;
}

std::optional<TrashedFile> find_trashed_file(FileSystem& fs, const std::string& folder,
                                             std::string_view name) {
    const std::vector<TrashedFile> files = trashed_files(fs, folder);
    for (const TrashedFile& f : files)
        if (f.entry == name)
            return f;
    for (const TrashedFile& f : files)
        if (!f.from.empty() && (f.from == name || path_basename(f.from) == name))
            return f;
    return std::nullopt;
}

FileTrashResult restore_trashed_file(FileSystem& fs, Clock& clock, const std::string& folder,
                                     std::string_view name, const std::string& to) {
    std::unique_ptr<File> lock;
    if (FileTrashResult r = hold_folder(fs, clock, folder, false, &lock); !r.ok())
        return r;
    const std::optional<TrashedFile> file = find_trashed_file(fs, folder, name);
    if (!file)
        return failed(FileTrashStatus::NoSuchFile);
    FileTrashResult result;
    result.file = *file;
    result.target = to.empty() ? file->from : to;
    if (result.target.empty()) {
        result.status = FileTrashStatus::NoTarget;
        return result;
    }
    // Whatever stands at the name stays: a file, a folder, a link (even one
    // that names nothing).
    if (kind_of(fs, result.target) != NameKind::Missing) {
        result.status = FileTrashStatus::TargetTaken;
        return result;
    }
    const FsStatus st = move_file(fs, path_join(folder, file->entry), result.target, nullptr);
    if (!st.is_ok()) {
        result.status =
            st.code() == FsCode::Exists ? FileTrashStatus::TargetTaken : FileTrashStatus::CannotRestore;
        result.fs = st;
        return result;
    }
    (void)fs.remove(note_path(folder, file->entry));
    (void)fs.sync_directory(notes_folder(folder));
    return result;
}

FileTrashResult remove_trashed_file(FileSystem& fs, Clock& clock, const std::string& folder,
                                    const std::string& entry) {
    std::unique_ptr<File> lock;
    if (FileTrashResult r = hold_folder(fs, clock, folder, false, &lock); !r.ok())
        return r;
    const std::optional<TrashedFile> file = find_trashed_file(fs, folder, entry);
    if (!file || file->entry != entry)
        return failed(FileTrashStatus::NoSuchFile);
    FileTrashResult result;
    result.file = *file;
    if (FsStatus st = fs.remove_unheld(path_join(folder, entry)); !st.is_ok())
        return failed(FileTrashStatus::CannotRestore, st);
    (void)fs.remove(note_path(folder, entry));
    (void)fs.sync_directory(folder);
    (void)fs.sync_directory(notes_folder(folder));
    return result;
}

bool is_in_file_trash(FileSystem& fs, const std::string& folder, const std::string& path) {
    FileIdentity in, trash;
    const std::string dir = path_dirname(path);
    if (fs.identity(dir, &in).is_ok() && fs.identity(folder, &trash).is_ok())
        return in == trash;
    return dir == folder;
}

std::string file_trash_problem_text(const FileTrashResult& r) {
    const std::string because = r.fs.message().empty() ? std::string() : " (" + r.fs.message() + ")";
    switch (r.status) {
        case FileTrashStatus::Success:
            return {};
        case FileTrashStatus::NoFolder:
            switch (r.folder_kind) {
                case NameKind::Link:
                    return "the trash folder is a link, which is never followed";
                case NameKind::RegularFile:
                    return "the trash folder is a file, not a folder";
                case NameKind::Other:
                    return "the trash folder is a FIFO, a device or a socket, not a folder";
                case NameKind::Missing:
                case NameKind::Directory:
                    break;
            }
            return "the trash folder cannot be made or used" + because;
        case FileTrashStatus::Busy:
            return "another program is changing the trash folder: try again in a moment";
        case FileTrashStatus::CannotMove:
            if (r.fs.code() == FsCode::InUse)
                return "it is in use by another program";
            return "it could not be moved to the trash folder" + because;
        case FileTrashStatus::NoSuchFile:
            return "the trash folder holds no file of that name";
        case FileTrashStatus::NoTarget:
            return "where it came from is not known: name the file to restore it to";
        case FileTrashStatus::TargetTaken:
            return "a file of that name is there already, and it is never replaced";
        case FileTrashStatus::CannotRestore:
            if (r.fs.code() == FsCode::InUse)
                return "it is in use by another program";
            if (r.fs.code() == FsCode::NotFound)
                return "the folder it came from is not there any more";
            return "it could not be moved out of the trash folder" + because;
    }
    return {};
}

}  // namespace notionex
