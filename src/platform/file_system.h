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
};

enum class OpenMode : uint8_t {
    OpenExisting,      // fail with NotFound when missing
    CreateNew,         // fail with Exists when present
    CreateOrTruncate,  // make an empty file either way
    OpenOrCreate,      // open, creating an empty file only when none exists
};

enum class Access : uint8_t { ReadWrite, ReadOnly };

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

    virtual FsStatus open(const std::string& path, OpenMode mode, Access access,
                          std::unique_ptr<File>* out) = 0;
    virtual FsStatus remove(const std::string& path) = 0;
    // Renames, failing with Exists when `to` is taken (a user's rename never replaces a file).
    virtual FsStatus rename(const std::string& from, const std::string& to) = 0;
    // Renames atomically over `to` if it exists (used to swap in a rebuilt file).
    virtual FsStatus replace(const std::string& from, const std::string& to) = 0;
    // Flushes a directory's entries, so a rename or create inside it is durable.
    virtual FsStatus sync_directory(const std::string& dir) = 0;
    // True when a file of that name exists (directories do not count).
    virtual bool file_exists(const std::string& path) = 0;
    virtual bool directory_exists(const std::string& path) = 0;
    virtual FsStatus create_directories(const std::string& path) = 0;
    // Lists a directory's entries, "." and ".." left out, in no particular order.
    virtual FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) = 0;

    // Reads a whole file (at most `limit` bytes: a larger one fails with Other,
    // "file too large"), through open, size and read_at above.
    [[nodiscard]] FsStatus read_whole_file(const std::string& path, std::vector<uint8_t>* out,
                                           size_t limit = kWholeFileLimit);
    static constexpr size_t kWholeFileLimit = 16u << 20;

    // The host's file system.
    static FileSystem& real();
};

// Path helpers (plain string work, no file system access).
std::string path_join(const std::string& dir, const std::string& name);
std::string path_dirname(const std::string& path);  // "." when there is no slash
std::string path_basename(const std::string& path);

}  // namespace notionex
