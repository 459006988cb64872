#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace notionex {

// Why a file operation failed. The codes follow what a user can be told and what
// a caller can act on; `sys_errno` keeps the host's own number for messages.
enum class FsCode : uint8_t {
    Ok,
    NotFound,      // the file or a directory on the path does not exist
    Exists,        // the target name is taken
    AccessDenied,  // permissions, or a read-only file
    NoSpace,       // the disk or a quota is full (a device error)
    ReadOnlyFs,    // the file system is mounted read-only (a device error)
    IoError,       // the device failed, or removable media went away (a device error)
    NotDirectory,
    IsDirectory,
    InUse,           // another open file holds a lock on it: another program has it open
    NotRegularFile,  // a FIFO, device or socket, which is never opened as a file
    IsLink,          // a symbolic link where none is followed (the program's own files)
    Other,
};

class [[nodiscard]] FsStatus {
  public:
    FsStatus() = default;
    FsStatus(FsCode code, int sys_errno, std::string message)
        : m_code(code), m_errno(sys_errno), m_message(std::move(message)) {}

    static FsStatus ok() { return {}; }
    static FsStatus from_errno(int err, const std::string& what);

    bool is_ok() const { return m_code == FsCode::Ok; }
    FsCode code() const { return m_code; }
    int sys_errno() const { return m_errno; }
    // A short English reason, for example "No space left on device".
    const std::string& message() const { return m_message; }
    // True for the failures the device-error panel is shown for: the user can
    // fix the cause (free space, reinsert media) and try again.
    bool is_device_error() const {
        return m_code == FsCode::NoSpace || m_code == FsCode::ReadOnlyFs || m_code == FsCode::IoError;
    }

  private:
    FsCode m_code = FsCode::Ok;
    int m_errno = 0;
    std::string m_message;
};

// Advisory locks between the programs that open the same file: any number of
// Shared locks, or one Exclusive lock. A lock belongs to the open file, not to
// the process, so a second open in the same process is refused alike.
enum class LockKind : uint8_t { Shared, Exclusive };

// Which file an open file or a path stands for (device and inode on the host).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What changes whenever a file's bytes do: which file it is, its size and
// the time of its last change (nanoseconds, as the host keeps it).
struct FileVersion {
    FileIdentity identity;
    uint64_t size = 0;
    int64_t modified_ns = 0;
    // Changed less than a second ago: a change made now could still get the
    // same time where the host keeps times coarsely.
    bool changed_lately = false;
};

// What a replacing file takes over from the file it replaces: permission bits
// and owner. A new file's are the usual ones (0666 less the umask), or, for
// what is the user's own (private_file_attributes), 0600 less the umask.
struct FileAttributes {
    uint32_t mode = 0666;
    bool subject_to_umask = true;  // false: `mode` as it stands
    bool has_owner = false;        // uid and gid known (changing them may be refused)
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// The attributes of a new file that holds what is personal (ideas, what was
// deleted, where it came from): readable and writable by its owner alone, so
// that other users of the machine cannot read it whatever the umask allows.
inline FileAttributes private_file_attributes() {
    return FileAttributes{0600, true, false, 0, 0};
}

// Who may enter a folder that create_directories makes last (the folders on
// the way to it are made the usual way, 0777 less the umask, as mkdir -p -m
// does): Usual, or the owner alone (0700 less the umask), for a folder that
// holds what is personal.
enum class FolderAccess : uint8_t { Usual, OwnerOnly };

// An open file, read and written at explicit offsets.
class File {
  public:
    virtual ~File() = default;
    // Reads up to buf.size() bytes at `offset`; `*got` is the count read (less at end of file).
    virtual FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) = 0;
    // Writes all of `data` at `offset` or fails; a failure may leave part of it written.
    virtual FsStatus write_at(uint64_t offset, std::span<const uint8_t> data) = 0;
    virtual FsStatus size(uint64_t* out) = 0;
    virtual FsStatus truncate(uint64_t length) = 0;
    // Makes everything written so far durable (fsync).
    virtual FsStatus sync() = 0;
    // Takes a lock without waiting: InUse when another open file holds one that
    // conflicts. Held until this File is destroyed. Where the host's file system
    // has no locks, every lock is granted.
    virtual FsStatus lock(LockKind kind) = 0;
    virtual FsStatus identity(FileIdentity* out) = 0;
    // Sets the permission bits and, where allowed, the owner (a refused change of
    // owner is no failure).
    virtual FsStatus set_attributes(const FileAttributes& attributes) = 0;
    virtual FsStatus version(FileVersion* out) = 0;
    // Sets the time of change to this moment, as finely as the host's clock
    // tells it, so that a later change of the file, by anyone, gives it
    // another time than this one (the time a write sets may be coarse).
    // Fails where the file system does not keep the time as finely as set.
    virtual FsStatus set_changed_now() = 0;
    // A small named note kept with the file, not in its bytes (an extended
    // attribute on the host): read_note leaves `*out` empty when the file has
    // none. Where the file system keeps no notes both fail, and callers do
    // without them.
    virtual FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) = 0;
    virtual FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) = 0;
    // The host's descriptor of the open file, for a copy the kernel makes
    // (platform/base/file_copy.h); -1 for a file that is no host file (a memory
    // file, or one whose requests a wrapper sees).
    virtual int native_handle() { return -1; }
};

enum class OpenMode : uint8_t {
    OpenExisting,  // fail with NotFound when missing
    // Fail with Exists when the name is taken, by a file, a folder or a link
    // (never followed). The new file is readable and writable by its owner only
    // until set_attributes says otherwise: temporary files are made this way.
    CreateNew,
    CreateOrTruncate,  // make an empty file either way
    OpenOrCreate,      // open, creating an empty file only when none exists
};

enum class Access : uint8_t { ReadWrite, ReadOnly };

// What an open does with a symbolic link at the path's last name: follow it (a
// user's own files, which may be links they made) or refuse it (IsLink).
enum class AtName : uint8_t { FollowLink, RefuseLink };

// What a name in a directory stands for, the name itself looked at (a symbolic
// link is a Link, whatever it points to).
enum class NameKind : uint8_t {
    Missing,
    RegularFile,
    Directory,
    Link,
    Other,  // a FIFO, device or socket
};

struct DirEntry {
    std::string name;  // the entry's name inside the directory, no path
    bool is_directory = false;
};

// Everything the program does with files and directories goes through this
// interface, so tests can run flows on a fault-injecting or temporary tree.
// Paths are host paths (absolute, or relative to the process's current directory).
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens regular files only: a folder gives IsDirectory, a FIFO, device or
    // socket NotRegularFile, at once (such a file is never waited for).
    virtual FsStatus open(const std::string& path, OpenMode mode, Access access,
                          std::unique_ptr<File>* out) = 0;
    // Like open, but a symbolic link at the path's last name is never followed,
    // whatever the mode: IsLink (nothing is opened or created through it). For
    // the program's own files and work files, which are never links.
    virtual FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                                    std::unique_ptr<File>* out) = 0;
    // Like open, but devices and FIFOs are opened too (and may block): for the
    // printer port, which may be a device.
    virtual FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                                   std::unique_ptr<File>* out) = 0;
    virtual FsStatus remove(const std::string& path) = 0;
    // Renames, failing with Exists when `to` is taken (a user's rename never replaces a file).
    virtual FsStatus rename(const std::string& from, const std::string& to) = 0;
    // Renames atomically over `to` if it exists (used to swap in a rebuilt file).
    // A `to` that is there as anything but a regular file or a link (a folder, a
    // FIFO, a device) is never replaced: NotRegularFile (IsDirectory for a folder).
    // A link at `to` is replaced as a name; what it points to is not touched.
    virtual FsStatus replace(const std::string& from, const std::string& to) = 0;
    // Flushes a directory's entries, so a rename or create inside it is durable.
    virtual FsStatus sync_directory(const std::string& dir) = 0;
    // True when a file of that name exists (directories do not count).
    virtual bool file_exists(const std::string& path) = 0;
    virtual bool directory_exists(const std::string& path) = 0;
    // Makes `path` and the folders on the way to it that are missing; a folder
    // already there keeps its permissions. `access` is for the last one only.
    virtual FsStatus create_directories(const std::string& path,
                                        FolderAccess access = FolderAccess::Usual) = 0;
    // Lists a directory's entries, "." and ".." left out, in no particular order.
    virtual FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) = 0;
    // The file a path stands for now (links followed); NotFound when none.
    virtual FsStatus identity(const std::string& path, FileIdentity* out) = 0;
    // The permission bits and owner of an existing file (links followed).
    virtual FsStatus attributes(const std::string& path, FileAttributes* out) = 0;
    // What the name stands for, links not followed.
    virtual FsStatus name_kind(const std::string& path, NameKind* out) = 0;
    // The path with symbolic links at its end followed to the file they name
    // (a missing file: the path itself), so that a file can be replaced where it
    // really lies. Fails on a loop of links.
    virtual FsStatus resolve_links(const std::string& path, std::string* out) = 0;

    // Opens and locks a file without waiting. The lock is only granted on the
    // file that the name stands for afterwards: when the name was given to
    // another file in between (a rename over it), the open is tried again.
    // With CreateNew, a new file that another program locks before this one
    // could (to remove it as a leftover) is made again once its name is free.
    // On failure (InUse: another open file holds a conflicting lock) `out` is
    // left empty.
    [[nodiscard]] FsStatus open_locked(const std::string& path, OpenMode mode, Access access, LockKind kind,
                                       std::unique_ptr<File>* out, AtName at_name = AtName::FollowLink);
    // Removes a file that no open file holds a lock on, locking it itself while
    // it removes it, so that no program can take it up in between. InUse when
    // another open file holds it; a folder, FIFO or device is never removed
    // (IsDirectory, NotRegularFile). A link at the name is removed, not what it
    // points to.
    [[nodiscard]] FsStatus remove_unheld(const std::string& path);

    // Reads a whole file (at most `limit` bytes: a larger one fails with Other,
    // "file too large"), through open (open_no_follow with RefuseLink), size
    // and read_at above.
    [[nodiscard]] FsStatus read_whole_file(const std::string& path, std::vector<uint8_t>* out,
                                           size_t limit = kWholeFileLimit,
                                           AtName at_name = AtName::FollowLink);
    static constexpr size_t kWholeFileLimit = 16u << 20;

    // The host's file system.
    static FileSystem& real();
};

// Path helpers (plain string work, no file system access).
std::string path_join(const std::string& dir, const std::string& name);
std::string path_dirname(const std::string& path);  // "." when there is no slash
std::string path_basename(const std::string& path);

}  // namespace notionex
