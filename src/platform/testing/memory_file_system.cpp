/*
 * Keeps a file system in memory and models what would survive a sudden stop. A node holds a file's
 * current bytes, the bytes as last synced and the ranges written since; one map gives the current
 * names and another the names made durable by a directory sync. Open files share the node with the
 * maps, so they go on working after their name is removed or replaced. File sync brings the synced
 * bytes up to date and sync_directory the durable names; both are needed before new contents
 * survive drop_unsynced_data.
 */
#include "platform/testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>

namespace notionex {

namespace {

// Notes that [from, to) of the node's bytes were written since its last sync.
void mark_dirty(MemoryFileSystem::Node& node, uint64_t from, uint64_t to) {
    // An empty range, as from a truncate to the same size, adds nothing.
    if (from >= to)
        return;
    // Writes often follow each other or repeat the same range (a header):
    // those extend the last range instead of adding one.
    if (!node.dirty.empty()) {
        auto& last = node.dirty.back();
        // Ranges are half-open, so touching ones join: [0, 100) followed by [100, 150) becomes [0,
        // 150). Only the last range is compared, so the list may hold overlaps; sync then just
        // copies those bytes twice.
        if (from <= last.second && to >= last.first) {
            last = {std::min(from, last.first), std::max(to, last.second)};
            return;
        }
    }
    node.dirty.emplace_back(from, to);
}

// One open handle on a node. Contents and lock counts belong to the node and are shared between
// handles, while the access right and the lock this handle holds are its own.
class MemoryFile : public File {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, Access access, std::string path)
        : m_node(std::move(node)), m_access(access), m_path(std::move(path)) {}
    // Closing the file gives back its lock; there is no other way to get from holding a lock to
    // holding none.
    ~MemoryFile() override {
        if (m_lock == Held::Shared)
            --m_node->shared_locks;
        else if (m_lock == Held::Exclusive)
            m_node->exclusive_lock = false;
    }
    // A copy would give back the same lock a second time when destroyed.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        const auto& data = m_node->data;
        size_t n = 0;
        // The test keeps the subtraction below from wrapping. Reading at or past the end succeeds
        // with zero bytes; in a 10-byte file, a read of 5 bytes at 8 gets 2.
        if (offset < data.size()) {
            n = static_cast<size_t>(std::min<uint64_t>(buf.size(), data.size() - offset));
            std::copy_n(data.begin() + static_cast<ptrdiff_t>(offset), n, buf.begin());
        }
        *got = n;
        return FsStatus::ok();
    }

    FsStatus write_at(uint64_t offset, std::span<const uint8_t> bytes) override {
        if (m_access == Access::ReadOnly) {
            return FsStatus::from_errno(EBADF, "write " + m_path);
        }
        auto& data = m_node->data;
        if (offset + bytes.size() > data.size()) {
            // Growing fills a gap between the old end and the offset with zero bytes.
            data.resize(static_cast<size_t>(offset + bytes.size()));
        }
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<ptrdiff_t>(offset));
        mark_dirty(*m_node, offset, offset + bytes.size());
        ++m_node->changes;
        return FsStatus::ok();
    }

    FsStatus size(uint64_t* out) override {
        *out = m_node->data.size();
        return FsStatus::ok();
    }

    FsStatus truncate(uint64_t length) override {
        if (m_access == Access::ReadOnly) {
            return FsStatus::from_errno(EBADF, "truncate " + m_path);
        }
        const uint64_t old_size = m_node->data.size();
        m_node->data.resize(static_cast<size_t>(length));
        // The bytes between the two sizes: zeros when the file grew.
        mark_dirty(*m_node, std::min(old_size, length), std::max(old_size, length));
        ++m_node->changes;
        return FsStatus::ok();
    }

    FsStatus sync() override {
        // The size as it is now, and the bytes written since the last sync;
        // bytes a failed sync lost keep what the disk held.
        auto& node = *m_node;
        // Resizing comes first so that the copies below have room.
        node.synced.resize(node.data.size());
        for (const auto& [from, to] : node.dirty) {
            // A range may reach past the end if the file was cut after the write. After a cut from
            // 10 to 4 the range [4, 10) is clipped to nothing, and the resize alone does the work.
            const uint64_t end = std::min<uint64_t>(to, node.data.size());
            if (from < end)
                std::copy(node.data.begin() + static_cast<ptrdiff_t>(from),
                          node.data.begin() + static_cast<ptrdiff_t>(end),
                          node.synced.begin() + static_cast<ptrdiff_t>(from));
        }
        node.dirty.clear();
        return FsStatus::ok();
    }

    // Forgets which bytes were written but leaves them in place: reads still show them, while a
    // later sync no longer copies them.
    void lose_unsynced_writes() { m_node->dirty.clear(); }

    // Takes, upgrades or downgrades this handle's lock without waiting. Conflicts are tested
    // before the old lock is given up, so a refused upgrade keeps the shared lock. With two shared
    // holders, one asking for exclusive sees one other and gets InUse; once the other closes, the
    // same request succeeds.
    FsStatus lock(LockKind kind) override {
        const Held wanted = kind == LockKind::Exclusive ? Held::Exclusive : Held::Shared;
        if (m_lock == wanted)
            return FsStatus::ok();
        // Others' locks: what the node holds less this file's own.
        const int other_shared = m_node->shared_locks - (m_lock == Held::Shared ? 1 : 0);
        // The node's flag does not say who holds the lock, so this handle's own state is needed to
        // tell.
        const bool other_exclusive = m_node->exclusive_lock && m_lock != Held::Exclusive;
        if (other_exclusive || (wanted == Held::Exclusive && other_shared > 0))
            return FsStatus(FsCode::InUse, EWOULDBLOCK, m_path + ": in use by another program");
        if (m_lock == Held::Shared)
            --m_node->shared_locks;
        else if (m_lock == Held::Exclusive)
            m_node->exclusive_lock = false;
        if (wanted == Held::Shared)
            ++m_node->shared_locks;
        else
            m_node->exclusive_lock = true;
        m_lock = wanted;
        return FsStatus::ok();
    }

    FsStatus identity(FileIdentity* out) override {
        *out = {0, m_node->id};
        return FsStatus::ok();
    }

    FsStatus set_attributes(const FileAttributes& a) override {
        // Applies a fixed umask of 022 when asked, so 0666 becomes 0644. Only the mode is taken
        // from the attributes.
        m_node->mode = (a.subject_to_umask ? a.mode & ~0022u : a.mode) & 07777;
        return FsStatus::ok();
    }

    // The change counter stands in for a modification time: rewriting a file with bytes of the
    // same length still gives a different version.
    FsStatus version(FileVersion* out) override {
        *out = {{0, m_node->id}, m_node->data.size(), m_node->changes, false};
        return FsStatus::ok();
    }

    FsStatus set_changed_now() override {
        ++m_node->changes;
        return FsStatus::ok();
    }

    // A note that was never written reads as empty and succeeds, so it can't be told from one
    // written empty.
    FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
        const auto it = m_node->notes.find(name);
        *out = it == m_node->notes.end() ? std::vector<uint8_t>{} : it->second;
        return FsStatus::ok();
    }

    FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) override {
        if (m_access == Access::ReadOnly) {
            return FsStatus::from_errno(EBADF, "write note of " + m_path);
        }
        m_node->notes[name].assign(bytes.begin(), bytes.end());
        return FsStatus::ok();
    }

  private:
    enum class Held : uint8_t { None, Shared, Exclusive };

    std::shared_ptr<MemoryFileSystem::Node> m_node;
    Access m_access;
    std::string m_path;
    Held m_lock = Held::None;
};

}  // namespace

// The two roots exist from the start, so files can be created in them and the upward walk in
// create_directories has somewhere to stop.
MemoryFileSystem::MemoryFileSystem() {
    m_directories.insert("/");
    m_directories.insert(".");
}

// Gives the one spelling used as a key in the maps: "/a//b/./c/" becomes "/a/b/c", "./x" becomes
// "x" and an empty path becomes ".". A ".." is kept as an ordinary name, and a relative path stays
// distinct from the absolute one.
std::string MemoryFileSystem::normalise(const std::string& path) {
    bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    // The position may equal the length, after a trailing slash or for an empty path; substr then
    // yields an empty part, which is skipped.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        std::string part = path.substr(pos, slash - pos);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += '/';
        }
        out += parts[i];
    }
    if (out.empty()) {
        return ".";
    }
    return out;
}

bool MemoryFileSystem::parent_exists(const std::string& norm) const {
    return m_directories.count(path_dirname(norm)) != 0;
}

// Ids are handed out in rising order and not reused, so a file recreated under an old name has a
// new identity.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::new_node() {
    auto node = std::make_shared<Node>();
    node->id = m_next_id++;
    return node;
}

// Looks up the name, creates the file if the mode permits and the parent exists, and returns a
// handle on its node. A new name goes into the current map only, so it is lost in
// drop_unsynced_data unless its directory is synced first.
FsStatus MemoryFileSystem::open(const std::string& path, OpenMode mode, Access access,
                                std::unique_ptr<File>* out) {
    std::string norm = normalise(path);
    if (m_directories.count(norm) != 0) {
        return FsStatus::from_errno(mode == OpenMode::CreateNew ? EEXIST : EISDIR, "open " + path);
    }
    auto it = m_files.find(norm);
    if (it == m_files.end()) {
        if (mode == OpenMode::OpenExisting) {
            return FsStatus::from_errno(ENOENT, "open " + path);
        }
        if (!parent_exists(norm)) {
            return FsStatus::from_errno(ENOENT, "open " + path);
        }
        it = m_files.emplace(norm, new_node()).first;
        // Only a file made with CreateNew starts out private to its owner; the other creating
        // modes keep the node's default.
        if (mode == OpenMode::CreateNew)
            it->second->mode = 0600;
    } else if (mode == OpenMode::CreateNew) {
        return FsStatus::from_errno(EEXIST, "open " + path);
    } else if (mode == OpenMode::CreateOrTruncate) {
        it->second->data.clear();
    }
    *out = std::make_unique<MemoryFile>(it->second, access, path);
    return FsStatus::ok();
}

// Removes the current name only. The durable name stays until the directory is synced, so the file
// comes back if unsynced state is dropped before that. A directory is reported as not found.
FsStatus MemoryFileSystem::remove(const std::string& path) {
    if (m_files.erase(normalise(path)) == 0) {
        return FsStatus::from_errno(ENOENT, "remove " + path);
    }
    return FsStatus::ok();
}

// Refuses any existing target, even the source itself, and leaves the other checks and the move to
// replace.
FsStatus MemoryFileSystem::rename(const std::string& from, const std::string& to) {
    std::string target = normalise(to);
    if (m_files.count(target) != 0 || m_directories.count(target) != 0) {
        return FsStatus::from_errno(EEXIST, "rename " + from);
    }
    return replace(from, to);
}

// Moves a file's node to the target name, taking the place of a file already there; handles on
// that older file keep its node. All checks come before the first change, so a failure leaves both
// names as they were.
FsStatus MemoryFileSystem::replace(const std::string& from, const std::string& to) {
    std::string source = normalise(from);
    std::string target = normalise(to);
    auto it = m_files.find(source);
    if (it == m_files.end()) {
        return FsStatus::from_errno(ENOENT, "replace " + to);
    }
    if (m_directories.count(target) != 0) {
        return FsStatus::from_errno(EISDIR, "replace " + to);
    }
    if (!parent_exists(target)) {
        return FsStatus::from_errno(ENOENT, "replace " + to);
    }
    if (source == target) {
        return FsStatus::ok();
    }
    // The extra reference keeps the node alive while its old map entry is erased.
    std::shared_ptr<Node> node = it->second;
    m_files.erase(it);
    m_files[target] = std::move(node);
    return FsStatus::ok();
}

FsStatus MemoryFileSystem::sync_directory(const std::string& dir) {
    const std::string norm = normalise(dir);
    if (m_directories.count(norm) == 0) {
        return FsStatus::from_errno(ENOENT, "sync directory " + dir);
    }
    // Old durable names go first, so that files removed or moved away since the last sync
    // disappear and replaced ones get their new node; emplace would not overwrite an entry. This
    // covers names, not bytes: a new file whose own sync was never called comes back empty.
    std::erase_if(m_durable_files, [&](const auto& entry) { return path_dirname(entry.first) == norm; });
    for (const auto& [name, node] : m_files) {
        if (path_dirname(name) == norm)
            m_durable_files.emplace(name, node);
    }
    return FsStatus::ok();
}

bool MemoryFileSystem::file_exists(const std::string& path) {
    return m_files.count(normalise(path)) != 0;
}

bool MemoryFileSystem::directory_exists(const std::string& path) {
    return m_directories.count(normalise(path)) != 0;
}

// Walks up from the path to the first existing directory, collecting what is missing. With "/a"
// present, "/a/b/c" collects "/a/b/c" and "/a/b". Nothing is inserted until the walk ends, so a
// file in the way leaves no half-made chain.
FsStatus MemoryFileSystem::create_directories(const std::string& path, FolderAccess) {
    std::string norm = normalise(path);
    std::vector<std::string> chain;
    for (std::string p = norm; m_directories.count(p) == 0; p = path_dirname(p)) {
        if (m_files.count(p) != 0) {
            return FsStatus::from_errno(ENOTDIR, "create directory " + path);
        }
        chain.push_back(p);
    }
    m_directories.insert(chain.begin(), chain.end());
    return FsStatus::ok();
}

// Lists direct children only, files before directories. The result is emptied first, even when the
// directory turns out not to exist.
FsStatus MemoryFileSystem::list_directory(const std::string& path, std::vector<DirEntry>* out) {
    out->clear();
    std::string norm = normalise(path);
    if (m_directories.count(norm) == 0) {
        return FsStatus::from_errno(ENOENT, "list " + path);
    }
    for (const auto& [name, node] : m_files) {
        if (path_dirname(name) == norm) {
            out->push_back({path_basename(name), false});
        }
    }
    for (const auto& dir : m_directories) {
        // The roots and the directory itself are left out, so that none is listed as its own
        // child.
        if (dir != norm && dir != "/" && dir != "." && path_dirname(dir) == norm) {
            out->push_back({path_basename(dir), true});
        }
    }
    return FsStatus::ok();
}

// Knows files only; a directory gives ENOENT here, as it does in attributes.
FsStatus MemoryFileSystem::identity(const std::string& path, FileIdentity* out) {
    auto it = m_files.find(normalise(path));
    if (it == m_files.end()) {
        return FsStatus::from_errno(ENOENT, "stat " + path);
    }
    *out = {0, it->second->id};
    return FsStatus::ok();
}

FsStatus MemoryFileSystem::attributes(const std::string& path, FileAttributes* out) {
    auto it = m_files.find(normalise(path));
    if (it == m_files.end()) {
        return FsStatus::from_errno(ENOENT, "stat " + path);
    }
    *out = FileAttributes{it->second->mode, false, false, 0, 0};
    return FsStatus::ok();
}

// A missing name is an answer here, not an error.
FsStatus MemoryFileSystem::name_kind(const std::string& path, NameKind* out) {
    *out = file_exists(path)        ? NameKind::RegularFile
           : directory_exists(path) ? NameKind::Directory
                                    : NameKind::Missing;
    return FsStatus::ok();
}

// There are no links in this file system, so the path comes back as given, not normalised and not
// checked for existence.
FsStatus MemoryFileSystem::resolve_links(const std::string& path, std::string* out) {
    *out = path;
    return FsStatus::ok();
}

uint32_t MemoryFileSystem::mode_of(const std::string& path) const {
    auto it = m_files.find(normalise(path));
    return it == m_files.end() ? 0 : it->second->mode;
}

// A missing file and an empty one both give an empty result; file_exists tells them apart.
std::vector<uint8_t> MemoryFileSystem::contents(const std::string& path) const {
    auto it = m_files.find(normalise(path));
    return it == m_files.end() ? std::vector<uint8_t>{} : it->second->data;
}

// Sets up a file as if it had long been on disk: its bytes count as synced and its name as
// durable. It gets a fresh node, so the identity changes and handles opened earlier keep the old
// contents.
void MemoryFileSystem::set_contents(const std::string& path, std::vector<uint8_t> bytes) {
    std::string norm = normalise(path);
    (void)create_directories(path_dirname(norm));
    auto node = new_node();
    node->data = std::move(bytes);
    node->synced = node->data;
    m_files[norm] = node;
    m_durable_files[norm] = std::move(node);
}

// Changes the bytes without raising the change counter, so a write within the current size leaves
// version() the same. The whole contents become the synced copy, including earlier writes still
// waiting for a sync. A missing file is ignored.
void MemoryFileSystem::overwrite_unseen(const std::string& path, uint64_t offset,
                                        std::span<const uint8_t> bytes) {
    auto it = m_files.find(normalise(path));
    if (it == m_files.end()) {
        return;
    }
    auto& data = it->second->data;
    if (offset + bytes.size() > data.size()) {
        data.resize(static_cast<size_t>(offset + bytes.size()));
    }
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<ptrdiff_t>(offset));
    it->second->synced = data;
}

// Plays a sudden stop: names go back to the last directory syncs and bytes to the last file syncs.
// Nodes are changed in place, so handles still open on them see the older bytes as well.
void MemoryFileSystem::drop_unsynced_data() {
    m_files = m_durable_files;
    for (auto& [name, node] : m_files) {
        node->data = node->synced;
        node->dirty.clear();
    }
}

// Works through a cast because callers hold a plain File, and MemoryFile is visible in this source
// only. A file of another kind, such as a wrapper, is left alone and gives false.
bool MemoryFileSystem::lose_unsynced_writes(File& file) {
    auto* memory_file = dynamic_cast<MemoryFile*>(&file);
    if (memory_file == nullptr)
        return false;
    memory_file->lose_unsynced_writes();
    return true;
}

// Makes an independent copy with both name maps and the unsynced state, so a test can drop
// unsynced data in the copy and carry on with the original. The next id is copied too, so new
// files there don't reuse an existing identity.
std::unique_ptr<MemoryFileSystem> MemoryFileSystem::snapshot() const {
    auto copy = std::make_unique<MemoryFileSystem>();
    copy->m_directories = m_directories;
    copy->m_next_id = m_next_id;
    // One copy of each node, whichever names stand for it now and durably.
    std::map<const Node*, std::shared_ptr<Node>> copies;
    const auto copy_of = [&](const std::shared_ptr<Node>& node) {
        // The lookup adds an empty entry the first time a node is seen. Sharing the result
        // matters: with separate copies for the two maps, a sync through the current name would
        // not reach the durable one.
        auto& c = copies[node.get()];
        if (!c) {
            c = std::make_shared<Node>(*node);
            // What a restart finds: no program holds a lock any more.
            c->shared_locks = 0;
            c->exclusive_lock = false;
        }
        return c;
    };
    for (const auto& [name, node] : m_files) {
        copy->m_files[name] = copy_of(node);
    }
    for (const auto& [name, node] : m_durable_files) {
        copy->m_durable_files[name] = copy_of(node);
    }
    return copy;
}

std::vector<std::string> MemoryFileSystem::file_names() const {
    std::vector<std::string> names;
    for (const auto& [name, node] : m_files) {
        names.push_back(name);
    }
    return names;
}

}  // namespace notionex
