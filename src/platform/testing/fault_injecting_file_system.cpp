/*
 * Puts a fault check in front of calls to an underlying file system and its files, so that a test
 * can make chosen calls fail. A path-level call asks check() first and goes on to the base only
 * when that passes. The open calls go through open_through() and wrap(), which hand out a
 * FaultInjectingFile that sends its own calls back to the same checks. Rules, countdowns and
 * counters therefore live in the file system object and are shared by the files it opened, which
 * hold a reference to it and must not outlive it. Reads and writes have their own checks, since
 * their faults also depend on byte positions or on how much was written.
 */
#include "platform/testing/fault_injecting_file_system.h"

#include <cerrno>

#include "platform/testing/memory_file_system.h"

namespace notionex {

namespace {

// Gives injected() an errno value to build its status from, so that most injected faults take the
// same from_errno route as errors made from a system errno. A new FsCode needs a case here, or it
// falls through to EINVAL.
int errno_for(FsCode code) {
    switch (code) {
        case FsCode::Ok:
            return 0;
        case FsCode::NotFound:
            return ENOENT;
        case FsCode::Exists:
            return EEXIST;
        case FsCode::AccessDenied:
            return EACCES;
        case FsCode::NoSpace:
            return ENOSPC;
        case FsCode::ReadOnlyFs:
            return EROFS;
        case FsCode::IoError:
            return EIO;
        case FsCode::NotDirectory:
            return ENOTDIR;
        case FsCode::IsDirectory:
            return EISDIR;
        case FsCode::InUse:
            return EWOULDBLOCK;
        case FsCode::NotRegularFile:
            return ENXIO;
        case FsCode::IsLink:
            return ELOOP;
        case FsCode::Other:
            return EINVAL;
    }
    return EINVAL;
}

// Wraps one open file. The path is the one given at open time, and the filter goes on seeing that
// name even if the file is renamed while open.
class FaultInjectingFile : public File {
  public:
    FaultInjectingFile(FaultInjectingFileSystem& fs, std::unique_ptr<File> base, std::string path)
        : m_fs(fs), m_base(std::move(base)), m_path(std::move(path)) {}

    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        FsStatus st = m_fs.check_read(m_path, offset, buf.size());
        if (!st.is_ok()) {
            *got = 0;
            return st;
        }
        // The check has released its mutex by now, so reads of the base from several threads are
        // not held up by each other here.
        return m_base->read_at(offset, buf, got);
    }

    // Sends on the part that is allowed before reporting the fault, so a failing write can leave
    // its first bytes in the file. With a budget of 2 and 5 bytes of data, 2 bytes reach the base
    // and the budget's error is returned.
    FsStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        size_t allowed = data.size();
        FsStatus st = m_fs.check_write(m_path, data.size(), &allowed);
        if (allowed > 0) {
            FsStatus part = m_base->write_at(offset, data.first(allowed));
            // A real error of the base takes precedence over the injected one.
            if (!part.is_ok()) {
                return part;
            }
        }
        return st;
    }

    FsStatus size(uint64_t* out) override {
        FsStatus st = m_fs.check(FsOp::Size, m_path);
        return st.is_ok() ? m_base->size(out) : st;
    }

    FsStatus truncate(uint64_t length) override {
        FsStatus st = m_fs.check(FsOp::Truncate, m_path);
        return st.is_ok() ? m_base->truncate(length) : st;
    }

    FsStatus sync() override {
        FsStatus st = m_fs.check(FsOp::Sync, m_path);
        if (!st.is_ok()) {
            // As a host does after a failed write-back: what was written
            // since the last sync is counted as clean and never reaches the
            // disk unless it is written again.
            (void)MemoryFileSystem::lose_unsynced_writes(*m_base);
            return st;
        }
        return m_base->sync();
    }

    FsStatus lock(LockKind kind) override {
        FsStatus st = m_fs.check(FsOp::Lock, m_path);
        return st.is_ok() ? m_base->lock(kind) : st;
    }

    FsStatus identity(FileIdentity* out) override {
        FsStatus st = m_fs.check(FsOp::Stat, m_path);
        return st.is_ok() ? m_base->identity(out) : st;
    }

    FsStatus set_attributes(const FileAttributes& attributes) override {
        FsStatus st = m_fs.check(FsOp::SetAttributes, m_path);
        return st.is_ok() ? m_base->set_attributes(attributes) : st;
    }

    FsStatus version(FileVersion* out) override {
        FsStatus st = m_fs.check(FsOp::Stat, m_path);
        return st.is_ok() ? m_base->version(out) : st;
    }

    FsStatus set_changed_now() override {
        FsStatus st = m_fs.check(FsOp::SetAttributes, m_path);
        return st.is_ok() ? m_base->set_changed_now() : st;
    }

    // Counts as a Read but goes through the plain check, so damaged byte offsets, which refer to
    // file contents, do not affect notes.
    FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
        FsStatus st = m_fs.check(FsOp::Read, m_path);
        return st.is_ok() ? m_base->read_note(name, out) : st;
    }

    // Counts as SetAttributes, not Write: a note neither uses up the write budget nor fails when
    // that is spent.
    FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) override {
        FsStatus st = m_fs.check(FsOp::SetAttributes, m_path);
        return st.is_ok() ? m_base->write_note(name, bytes) : st;
    }

  private:
    FaultInjectingFileSystem& m_fs;
    std::unique_ptr<File> m_base;
    std::string m_path;
};

}  // namespace

// Replaces the earlier rule for this operation along with what was left of its counts; rules for
// other operations stay. With skip 1 and times 2 the next calls pass, fail, fail and then pass
// again.
void FaultInjectingFileSystem::fail(FsOp op, FsCode code, uint64_t skip, uint64_t times) {
    m_rules[static_cast<size_t>(op)] = Rule{true, code, skip, times};
}

void FaultInjectingFileSystem::fail_writes_after(uint64_t bytes, FsCode code) {
    m_write_budget = bytes;
    m_write_budget_code = code;
}

void FaultInjectingFileSystem::fail_all_after(uint64_t calls, FsCode code) {
    m_stop_after = calls;
    m_stop_code = code;
}

// Takes away the path filter as well as the faults. The call counts and the record of the first
// failure are kept, so a test can still read them afterwards.
void FaultInjectingFileSystem::clear() {
    m_rules = {};
    m_write_budget.reset();
    m_stop_after.reset();
    m_filter = nullptr;
    m_damaged_bytes.clear();
}

// Runs the general check first, so the read is counted and an Open-style rule for Read wins over a
// damaged byte. The mutex is taken again inside check(), which is why it has to be recursive.
FsStatus FaultInjectingFileSystem::check_read(const std::string& path, uint64_t offset, size_t size) {
    const std::lock_guard lock(m_checking);
    FsStatus st = check(FsOp::Read, path);
    if (st.is_ok() && applies(path)) {
        for (const uint64_t damaged : m_damaged_bytes) {
            // Comparing the distance avoids adding offset and size, which could overflow. A read
            // of 50 bytes at 100 hits damaged byte 149 (49 < 50) but not 150, and a read of no
            // bytes hits nothing.
            if (offset <= damaged && damaged - offset < size) {
                ++m_injected;
                return injected(m_damaged_code, path);
            }
        }
    }
    return st;
}

// Builds the status without counting it; callers update the counters themselves. InUse and
// NotRegularFile are set directly with their own wording instead of being derived from an errno.
FsStatus FaultInjectingFileSystem::injected(FsCode code, const std::string& path) {
    if (code == FsCode::InUse || code == FsCode::NotRegularFile) {
        const char* what = code == FsCode::InUse ? "in use by another program" : "not a regular file";
        return FsStatus(code, errno_for(code), "injected fault on " + path + ": " + what);
    }
    return FsStatus::from_errno(errno_for(code), "injected fault on " + path);
}

// Wraps the base's file only after a successful open. On failure the caller's pointer is left as
// it was and the base's status is passed on unchanged.
FsStatus FaultInjectingFileSystem::wrap(const std::string& path, FsStatus opened, std::unique_ptr<File> base,
                                        std::unique_ptr<File>* out) {
    if (opened.is_ok()) {
        *out = std::make_unique<FaultInjectingFile>(*this, std::move(base), path);
    }
    return opened;
}

// Expects m_checking to be held. The operation and path are stored for the first failure only,
// while the total goes on rising.
void FaultInjectingFileSystem::count_injected(FsOp op, const std::string& path) {
    ++m_injected;
    if (!m_first_failed) {
        m_first_failed = op;
        m_first_failed_path = path;
    }
}

// Decides the fate of one call: it is counted, then filtered, then tested against the global stop
// and last against the rule for its operation. Calls on paths the filter leaves out are counted
// but use up neither the stop countdown nor a rule's skip and times.
FsStatus FaultInjectingFileSystem::check(FsOp op, const std::string& path) {
    const std::lock_guard lock(m_checking);
    ++m_calls[static_cast<size_t>(op)];
    ++m_total_calls;
    if (!applies(path)) {
        return FsStatus::ok();
    }
    if (m_stop_after) {
        // The countdown stays at zero once it gets there, so this call and the later ones the
        // filter covers all fail. Starting from 2, two calls get past this point and the third
        // fails.
        if (*m_stop_after == 0) {
            count_injected(op, path);
            return injected(m_stop_code, path);
        }
        --*m_stop_after;
    }
    Rule& rule = m_rules[static_cast<size_t>(op)];
    if (!rule.active) {
        return FsStatus::ok();
    }
    if (rule.skip > 0) {
        --rule.skip;
        return FsStatus::ok();
    }
    // A used-up rule stays active but lets calls through until fail() sets it again.
    if (rule.times == 0) {
        return FsStatus::ok();
    }
    // kForever is left alone, so such a rule does not run down.
    if (rule.times != kForever) {
        --rule.times;
    }
    count_injected(op, path);
    return injected(rule.code, path);
}

// A fault from check() allows no bytes at all, whereas a spent budget allows what was left of it.
// With a budget of 10, a write of 8 passes and leaves 2; a write of 5 then gets 2 bytes and fails,
// and the next non-empty write gets none.
FsStatus FaultInjectingFileSystem::check_write(const std::string& path, size_t size, size_t* allowed) {
    const std::lock_guard lock(m_checking);
    FsStatus st = check(FsOp::Write, path);
    if (!st.is_ok()) {
        *allowed = 0;
        return st;
    }
    *allowed = size;
    // Writes to paths outside the filter do not draw on the budget.
    if (!m_write_budget || !applies(path)) {
        return FsStatus::ok();
    }
    if (*m_write_budget >= size) {
        *m_write_budget -= size;
        return FsStatus::ok();
    }
    *allowed = static_cast<size_t>(*m_write_budget);
    *m_write_budget = 0;
    count_injected(FsOp::Write, path);
    return injected(m_write_budget_code, path);
}

FsStatus FaultInjectingFileSystem::open(const std::string& path, OpenMode mode, Access access,
                                        std::unique_ptr<File>* out) {
    return open_through(&FileSystem::open, path, mode, access, out);
}

FsStatus FaultInjectingFileSystem::open_any_kind(const std::string& path, OpenMode mode, Access access,
                                                 std::unique_ptr<File>* out) {
    return open_through(&FileSystem::open_any_kind, path, mode, access, out);
}

FsStatus FaultInjectingFileSystem::open_no_follow(const std::string& path, OpenMode mode, Access access,
                                                  std::unique_ptr<File>* out) {
    return open_through(&FileSystem::open_no_follow, path, mode, access, out);
}

// Shared by the three ways to open, which all count as FsOp::Open. The check comes before the base
// is touched, so an injected failure neither creates nor truncates a file. The member pointer
// names a virtual function, so the base's own override is what runs.
FsStatus FaultInjectingFileSystem::open_through(OpenCall call, const std::string& path, OpenMode mode,
                                                Access access, std::unique_ptr<File>* out) {
    FsStatus st = check(FsOp::Open, path);
    if (!st.is_ok()) {
        return st;
    }
    std::unique_ptr<File> base;
    st = (m_base.*call)(path, mode, access, &base);
    return wrap(path, std::move(st), std::move(base), out);
}

FsStatus FaultInjectingFileSystem::remove(const std::string& path) {
    FsStatus st = check(FsOp::Remove, path);
    return st.is_ok() ? m_base.remove(path) : st;
}

// The filter and the failure record see the new name, not the old one; replace() does the same. A
// filter that matches just the source does not catch the call.
FsStatus FaultInjectingFileSystem::rename(const std::string& from, const std::string& to) {
    FsStatus st = check(FsOp::Rename, to);
    return st.is_ok() ? m_base.rename(from, to) : st;
}

FsStatus FaultInjectingFileSystem::replace(const std::string& from, const std::string& to) {
    FsStatus st = check(FsOp::Replace, to);
    return st.is_ok() ? m_base.replace(from, to) : st;
}

FsStatus FaultInjectingFileSystem::sync_directory(const std::string& dir) {
    FsStatus st = check(FsOp::SyncDirectory, dir);
    return st.is_ok() ? m_base.sync_directory(dir) : st;
}

FsStatus FaultInjectingFileSystem::create_directories(const std::string& path, FolderAccess access) {
    FsStatus st = check(FsOp::CreateDirectories, path);
    return st.is_ok() ? m_base.create_directories(path, access) : st;
}

FsStatus FaultInjectingFileSystem::list_directory(const std::string& path, std::vector<DirEntry>* out) {
    FsStatus st = check(FsOp::ListDirectory, path);
    return st.is_ok() ? m_base.list_directory(path, out) : st;
}

// Shares the Stat rule with attributes, name_kind, resolve_links and the identity and version
// calls of open files, so a skip count for Stat is used up by all of these together.
FsStatus FaultInjectingFileSystem::identity(const std::string& path, FileIdentity* out) {
    FsStatus st = check(FsOp::Stat, path);
    return st.is_ok() ? m_base.identity(path, out) : st;
}

FsStatus FaultInjectingFileSystem::attributes(const std::string& path, FileAttributes* out) {
    FsStatus st = check(FsOp::Stat, path);
    return st.is_ok() ? m_base.attributes(path, out) : st;
}

FsStatus FaultInjectingFileSystem::name_kind(const std::string& path, NameKind* out) {
    FsStatus st = check(FsOp::Stat, path);
    return st.is_ok() ? m_base.name_kind(path, out) : st;
}

FsStatus FaultInjectingFileSystem::resolve_links(const std::string& path, std::string* out) {
    FsStatus st = check(FsOp::Stat, path);
    return st.is_ok() ? m_base.resolve_links(path, out) : st;
}

}  // namespace notionex
