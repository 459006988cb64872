#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// A file system held in memory, for tests and the fuzzer. It remembers what
// each file held at its last sync, and which names each folder held at its
// last sync, so a test can drop everything not made durable since (a power
// failure) and look at what a program would find after a restart: a file's
// bytes go back to its last sync, and a folder's names to its last sync (a
// file made since is gone, one renamed is back under its old name, one
// removed is back). Folders themselves count as durable once made.
//
// A sync that fails (see lose_unsynced_writes) loses what was written since
// the last one, as a host does that counts the pages it could not write as
// clean: a later sync that succeeds makes them durable only if they are
// written again.
//
// Paths are normalised ("a//b/./c" is "a/b/c"); the directories "/" and "."
// always exist. Relative and absolute paths are separate trees. There are no
// links, FIFOs or devices, and folders have no permissions. Locks are kept as the host keeps them: per open
// file, released when it is destroyed; a snapshot holds none.
class MemoryFileSystem : public FileSystem {
  public:
    MemoryFileSystem();
    // Copies would share their files; use snapshot() for an independent one.
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // An independent copy of every file (as it is now) and directory.
    std::unique_ptr<MemoryFileSystem> snapshot() const;

    FsStatus open(const std::string& path, OpenMode mode, Access access, std::unique_ptr<File>* out) override;
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return open(path, mode, access, out);
    }
    // There are no links here to refuse.
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        return open(path, mode, access, out);
    }
    FsStatus remove(const std::string& path) override;
    FsStatus rename(const std::string& from, const std::string& to) override;
    FsStatus replace(const std::string& from, const std::string& to) override;
    FsStatus sync_directory(const std::string& dir) override;
    bool file_exists(const std::string& path) override;
    bool directory_exists(const std::string& path) override;
    // Folders here have no permissions: `access` changes nothing.
    FsStatus create_directories(const std::string& path, FolderAccess access = FolderAccess::Usual) override;
    FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) override;
    FsStatus identity(const std::string& path, FileIdentity* out) override;
    FsStatus attributes(const std::string& path, FileAttributes* out) override;
    FsStatus name_kind(const std::string& path, NameKind* out) override;
    FsStatus resolve_links(const std::string& path, std::string* out) override;

    // The permission bits of a file (0 when there is none).
    uint32_t mode_of(const std::string& path) const;

    // The whole content of a file (empty when there is none).
    std::vector<uint8_t> contents(const std::string& path) const;
    // Creates or overwrites a file with `bytes`, counted as synced; the
    // parent directories are created as needed.
    void set_contents(const std::string& path, std::vector<uint8_t> bytes);
    // Overwrites `bytes` of a file at `offset` as a change that the file's
    // time does not show (a program that set the time back): what a reader
    // that trusts the time would not see.
    void overwrite_unseen(const std::string& path, uint64_t offset, std::span<const uint8_t> bytes);
    // A power failure: every file goes back to what its last sync made
    // durable, and every folder to the names its last sync made durable.
    void drop_unsynced_data();
    // What a failed sync of an open file leaves behind: the bytes written to
    // it since its last sync count as written, and only bytes written again
    // reach the disk at the next sync (the file's size does, as it is then).
    // False when `file` is not one of a memory file system's.
    static bool lose_unsynced_writes(File& file);
    // Names of all files, sorted.
    std::vector<std::string> file_names() const;

    struct Node {
        std::vector<uint8_t> data;
        std::vector<uint8_t> synced;
        // The ranges [first, second) of `data` written since the last sync.
        std::vector<std::pair<uint64_t, uint64_t>> dirty;
        uint64_t id = 0;
        uint32_t mode = 0644;
        // Counts the changes of `data`: the file's modification time here.
        int64_t changes = 0;
        std::map<std::string, std::vector<uint8_t>> notes;
        // The locks that open files hold on it.
        int shared_locks = 0;
        bool exclusive_lock = false;
    };

  private:
    static std::string normalise(const std::string& path);
    bool parent_exists(const std::string& norm) const;
    std::shared_ptr<Node> new_node();

    std::map<std::string, std::shared_ptr<Node>> m_files;
    // The names as each folder's last sync left them (set_contents counts as one).
    std::map<std::string, std::shared_ptr<Node>> m_durable_files;
    std::set<std::string> m_directories;
    uint64_t m_next_id = 1;
};

}  // namespace notionex
