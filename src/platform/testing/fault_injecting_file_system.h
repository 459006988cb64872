#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// The calls a FaultInjectingFileSystem can fail. File calls (Read ... Sync)
// count for every file opened through the wrapper.
enum class FsOp : uint8_t {
    Open,
    Read,
    Write,
    Size,
    Truncate,
    Sync,
    Remove,
    Rename,
    Replace,
    SyncDirectory,
    CreateDirectories,
    ListDirectory,
    Lock,           // File::lock
    Stat,           // identities, attributes and links of paths and files
    SetAttributes,  // File::set_attributes
};
inline constexpr size_t kFsOpCount = 15;

// Forwards every call to another FileSystem and fails the calls a test asks
// for, with the code it asks for, until cleared: so a test can fill the disk,
// let a user "free space" and retry, or stop the world after the n-th call.
// Queries that return a bool (file_exists, directory_exists) are never failed.
// A sync failed on a file of a MemoryFileSystem loses what was written to it
// since its last sync, as a host does (MemoryFileSystem::lose_unsynced_writes).
// The faults and counts of file calls are kept under a lock, so files handed
// out may be read from several threads at once (as a big file's parts are);
// setting faults while they are is not meant.
class FaultInjectingFileSystem : public FileSystem {
  public:
    static constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

    explicit FaultInjectingFileSystem(FileSystem& base) : m_base(base) {}

    // Calls of `op` fail with `code`: the next `skip` calls still pass, then
    // `times` calls fail.
    void fail(FsOp op, FsCode code, uint64_t skip = 0, uint64_t times = kForever);
    // Writes succeed until `bytes` more bytes have been written; the write that
    // crosses the limit stores its first part and fails, and so does every later
    // write (a disk that is full).
    void fail_writes_after(uint64_t bytes, FsCode code = FsCode::NoSpace);
    // Every call from the `calls`-th one on (counting all calls from now, 0 =
    // the next one) fails with `code`, as if the machine stopped there.
    void fail_all_after(uint64_t calls, FsCode code = FsCode::IoError);
    // Reads that take in the byte at `offset` of a file fail with `code`, as
    // on a damaged sector, every time (with the path filter, of the files it
    // lets through); the other reads pass. Each call adds a damaged byte.
    void fail_reads_of_byte(uint64_t offset, FsCode code = FsCode::IoError) {
        m_damaged_bytes.push_back(offset);
        m_damaged_code = code;
    }
    // Only paths for which `filter` is true are failed (default: all).
    void set_path_filter(std::function<bool(const std::string&)> filter) { m_filter = std::move(filter); }
    // Removes every fault; later calls go through.
    void clear();

    // Calls seen since construction (failed ones included).
    uint64_t calls(FsOp op) const { return m_calls[static_cast<size_t>(op)]; }
    uint64_t total_calls() const { return m_total_calls; }
    // Calls that were failed on purpose.
    uint64_t injected_failures() const { return m_injected; }
    // The call that was failed on purpose first, if any.
    std::optional<FsOp> first_failed() const { return m_first_failed; }
    // The path that call was on (the folder's, for a folder sync).
    const std::string& first_failed_path() const { return m_first_failed_path; }

    FsStatus open(const std::string& path, OpenMode mode, Access access, std::unique_ptr<File>* out) override;
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override;
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override;
    FsStatus remove(const std::string& path) override;
    FsStatus rename(const std::string& from, const std::string& to) override;
    FsStatus replace(const std::string& from, const std::string& to) override;
    FsStatus sync_directory(const std::string& dir) override;
    bool file_exists(const std::string& path) override { return m_base.file_exists(path); }
    bool directory_exists(const std::string& path) override { return m_base.directory_exists(path); }
    FsStatus create_directories(const std::string& path, FolderAccess access = FolderAccess::Usual) override;
    FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) override;
    FsStatus identity(const std::string& path, FileIdentity* out) override;
    FsStatus attributes(const std::string& path, FileAttributes* out) override;
    FsStatus name_kind(const std::string& path, NameKind* out) override;
    FsStatus resolve_links(const std::string& path, std::string* out) override;

    // Used by the files the wrapper hands out: the fault for this call, if any.
    FsStatus check(FsOp op, const std::string& path);
    // The same for a read of `size` bytes at `offset`.
    FsStatus check_read(const std::string& path, uint64_t offset, size_t size);
    // For writes: how many of `size` bytes may still be written, and the fault
    // to report after them (ok when the whole write may pass).
    FsStatus check_write(const std::string& path, size_t size, size_t* allowed);

  private:
    struct Rule {
        bool active = false;
        FsCode code = FsCode::Ok;
        uint64_t skip = 0;
        uint64_t times = 0;
    };

    static FsStatus injected(FsCode code, const std::string& path);
    void count_injected(FsOp op, const std::string& path);
    FsStatus wrap(const std::string& path, FsStatus opened, std::unique_ptr<File> base,
                  std::unique_ptr<File>* out);
    bool applies(const std::string& path) const { return !m_filter || m_filter(path); }
    // Opens through the base's open or open_any_kind, failing it first if asked.
    using OpenCall = FsStatus (FileSystem::*)(const std::string&, OpenMode, Access, std::unique_ptr<File>*);
    FsStatus open_through(OpenCall call, const std::string& path, OpenMode mode, Access access,
                          std::unique_ptr<File>* out);

    FileSystem& m_base;
    std::recursive_mutex m_checking;  // held by check, check_read and check_write
    std::array<Rule, kFsOpCount> m_rules{};
    std::array<uint64_t, kFsOpCount> m_calls{};
    uint64_t m_total_calls = 0;
    uint64_t m_injected = 0;
    std::optional<FsOp> m_first_failed;
    std::string m_first_failed_path;
    std::optional<uint64_t> m_write_budget;
    FsCode m_write_budget_code = FsCode::NoSpace;
    std::optional<uint64_t> m_stop_after;
    FsCode m_stop_code = FsCode::IoError;
    std::function<bool(const std::string&)> m_filter;
    std::vector<uint64_t> m_damaged_bytes;
    FsCode m_damaged_code = FsCode::IoError;
};

}  // namespace notionex
