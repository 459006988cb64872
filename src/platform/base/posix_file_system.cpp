// The host's file system through POSIX calls.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/file_system.h"

namespace notionex {

namespace {

// The longest chain of symbolic links followed, as the kernel does.
constexpr int kMaxLinks = 40;

// The inode number alone is unique only within one device, so both go into the pair. Two hard
// links to one file give the same identity.
FileIdentity identity_of(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Why a file that is there is not opened: a folder, or something that is not a
// regular file at all.
FsStatus refuse_kind(const struct stat& st, const std::string& path) {
    if (S_ISDIR(st.st_mode))
        return FsStatus::from_errno(EISDIR, "open " + path);
    // Folders have returned above, so the last wording is left for whatever is neither a FIFO, a
    // device nor a socket.
    const char* kind = S_ISFIFO(st.st_mode)                         ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                    : "no regular file";
    // The error number is 0 because no system call failed: the refusal rests on the mode bits
    // alone.
    return FsStatus(FsCode::NotRegularFile, 0, "open " + path + ": " + kind + ", not a file");
}

// Carries ELOOP, the error open gives for a link under O_NOFOLLOW, so a link found by lstat and
// one met by open are reported alike.
FsStatus refuse_link(const std::string& path) {
    return FsStatus(FsCode::IsLink, ELOOP, "open " + path + ": a symbolic link, which is not followed here");
}

mode_t current_umask() {
    // umask tells the old mask only while setting a new one, so 0 goes in for a moment and the old
    // value is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Owns one open descriptor and works on it by explicit offsets, so reads and writes share no file
// position. The path serves only the error messages: after a rename the object still works on the
// file it opened.
class PosixFile : public File {
  public:
    // Takes over `fd`: the destructor closes it, so the caller must not. Copying is deleted below
    // because two copies would close the same descriptor twice.
    PosixFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixFile() override { ::close(m_fd); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Reads until the buffer is full or the file ends. Success with `*got` smaller than the buffer
    // means the end was reached; on an error `*got` still counts the bytes read before it.
    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        size_t done = 0;
        while (done < buf.size()) {
            // pread may give less than asked, so the rest is asked for again: 100 bytes wanted at
            // offset 50, with 60 delivered, go on with 40 bytes at offset 110.
            ssize_t n =
                ::pread(m_fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                // A signal came before anything was read; the same request is simply repeated.
                if (errno == EINTR) {
                    continue;
                }
                *got = done;
                return FsStatus::from_errno(errno, "read " + m_path);
            }
            if (n == 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        *got = done;
        return FsStatus::ok();
    }

    // Goes on after short writes until all of `data` is written; empty data succeeds without a
    // call. After an error a first part may already be in the file, and the caller is not told how
    // much.
    FsStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n =
                ::pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return FsStatus::from_errno(errno, "write " + m_path);
            }
            done += static_cast<size_t>(n);
        }
        return FsStatus::ok();
    }

    FsStatus size(uint64_t* out) override {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            return FsStatus::from_errno(errno, "stat " + m_path);
        }
        *out = static_cast<uint64_t>(st.st_size);
        return FsStatus::ok();
    }

    // Also lengthens: when `length` lies past the end, the added range reads as zeros.
    FsStatus truncate(uint64_t length) override {
        while (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
            if (errno != EINTR) {
                return FsStatus::from_errno(errno, "truncate " + m_path);
            }
        }
        return FsStatus::ok();
    }

    // Makes the file's contents durable, but not necessarily the name it has in its folder;
    // sync_directory does that after a create or a rename.
    FsStatus sync() override {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR) {
                return FsStatus::from_errno(errno, "sync " + m_path);
            }
        }
        return FsStatus::ok();
    }

    // Does not wait: with LOCK_NB a lock held elsewhere gives EWOULDBLOCK, reported as InUse.
    // There is no unlock call, since the lock goes when the descriptor is closed. Asking again
    // with the other kind converts the lock this file holds.
    FsStatus lock(LockKind kind) override {
        // flock locks belong to the open file description, so two opens in one
        // process exclude each other like two programs do.
        const int op = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        while (::flock(m_fd, op) != 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                return FsStatus(FsCode::InUse, EWOULDBLOCK, m_path + ": in use by another program");
            // A file system without locks (some network and FUSE ones): the
            // file is used without one rather than not at all.
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
                return FsStatus::ok();
            return FsStatus::from_errno(errno, "lock " + m_path);
        }
        return FsStatus::ok();
    }

    // Asks the descriptor, not the path, so it tells which file is really open even when the name
    // has since come to mean another one. Compare it with the file system's identity(path) to
    // notice that.
    FsStatus identity(FileIdentity* out) override {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return FsStatus::from_errno(errno, "stat " + m_path);
        *out = identity_of(st);
        return FsStatus::ok();
    }

    // The owner is set before the mode because changing the owner can clear the set-user-ID and
    // set-group-ID bits; fchmod afterwards puts them as asked.
    FsStatus set_attributes(const FileAttributes& a) override {
        if (a.has_owner) {
            struct stat st {};
            // Giving a file away, or to a group one is not in, is refused to
            // ordinary users: the file then keeps ours, which is no failure.
            if (::fstat(m_fd, &st) == 0 && (st.st_uid != a.uid || st.st_gid != a.gid) &&
                ::fchown(m_fd, a.uid, a.gid) != 0) {
                // Kept as it is: see above.
            }
        }
        // With a mode of 0666 and a umask of 022, a mode subject to the umask becomes 0644, while
        // one that is not stays 0666. fchmod itself does not apply the umask, hence the work here.
        const mode_t mode = static_cast<mode_t>(a.mode) & (a.subject_to_umask ? ~current_umask() : 07777);
        if (::fchmod(m_fd, mode & 07777) != 0)
            return FsStatus::from_errno(errno, "chmod " + m_path);
        return FsStatus::ok();
    }

    // Fills in what a later call can be compared with to see whether the file was replaced or
    // written: identity, size and modification time.
    FsStatus version(FileVersion* out) override {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return FsStatus::from_errno(errno, "stat " + m_path);
        out->identity = identity_of(st);
        out->size = static_cast<uint64_t>(st.st_size);
        // Widened to 64 bits before multiplying, so the product does not depend on the width of
        // time_t: 5 s and 20 ns give 5'000'000'020.
        out->modified_ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const int64_t now_ns = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
        // Warns that size and time may not show the next change, as a write soon after this one
        // can leave the same time stamp. A time in the future gives a negative difference and so
        // counts as lately too.
        out->changed_lately = now_ns - out->modified_ns < 1'000'000'000;
        return FsStatus::ok();
    }

    // The descriptor is only lent: this object still closes it, so it must not be closed or kept
    // beyond the object's life.
    int native_handle() override { return m_fd; }

    // Sets the modification time to the present and reads it back, so success means that the file
    // system kept it to the nanosecond.
    FsStatus set_changed_now() override {
        struct timespec times[2]{};
        // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
        // modification time.
        times[0].tv_nsec = UTIME_OMIT;
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        if (::futimens(m_fd, times) != 0)
            return FsStatus::from_errno(errno, "set the time of " + m_path);
        // A file system that keeps times to the second (or coarser) cannot
        // tell a later change in the same second by its time.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return FsStatus::from_errno(errno, "stat " + m_path);
        // If 250'000'000 ns were set and the file system keeps whole seconds, 0 comes back and the
        // call reports failure, though the coarser time has been set.
        if (st.st_mtim.tv_sec != times[1].tv_sec || st.st_mtim.tv_nsec != times[1].tv_nsec)
            return FsStatus(FsCode::Other, 0, m_path + ": its file system keeps times too coarsely");
        return FsStatus::ok();
    }

    // Notes are extended attributes in the user namespace.
    FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
        out->clear();
        const std::string key = "user." + name;
        std::vector<uint8_t> bytes(kMaxNoteSize);
        const ssize_t n = ::fgetxattr(m_fd, key.c_str(), bytes.data(), bytes.size());
        if (n < 0) {
            // A note that was never written is no failure: ENODATA gives success with `*out`
            // empty, as cleared above, so it looks the same as an empty note. A value longer than
            // the buffer fails with ERANGE instead of being cut.
            return errno == ENODATA ? FsStatus::ok() : FsStatus::from_errno(errno, "read note of " + m_path);
        }
        // The buffer was made at full size for the call; only the bytes received are kept.
        bytes.resize(static_cast<size_t>(n));
        *out = std::move(bytes);
        return FsStatus::ok();
    }

    FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) override {
        const std::string key = "user." + name;
        // The size is tested first, so a note too long to be read back is never stored, and E2BIG
        // is reported in place of an errno that no call has set. Flag 0 creates the note or
        // replaces an earlier one.
        if (bytes.size() > kMaxNoteSize || ::fsetxattr(m_fd, key.c_str(), bytes.data(), bytes.size(), 0) != 0)
            return FsStatus::from_errno(bytes.size() > kMaxNoteSize ? E2BIG : errno,
                                        "write note of " + m_path);
        return FsStatus::ok();
    }

  private:
    // Notes are a few dozen bytes; a longer one is not ours.
    static constexpr size_t kMaxNoteSize = 256;

    int m_fd;
    std::string m_path;
};

// Yes makes open_file open without blocking and refuse anything but a regular file; No lets FIFOs
// and devices through, though a folder is still refused.
enum class RegularOnly : uint8_t { No, Yes };

// Keeps no state: each call hands its paths to the kernel, so one instance can serve the whole
// program. The three public opens differ in what they check first and then share open_file, which
// checks again on the opened descriptor.
class PosixFileSystem : public FileSystem {
  public:
    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        // A FIFO or a device is refused before it is opened (opening one may
        // wait or have effects of its own), and again after, in case the name
        // changed in between; O_NONBLOCK keeps a FIFO from blocking even then.
        struct stat st {};
        // CreateNew is left out because O_EXCL fails with EEXIST on a taken name of whatever kind.
        // If stat fails, open_file goes on to create the file or report the error.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && mode != OpenMode::CreateNew)
            return refuse_kind(st, path);
        return open_file(path, mode, access, RegularOnly::Yes, AtName::FollowLink, out);
    }

    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        struct stat st {};
        // lstat looks at the name itself, so a link is refused even when it points nowhere.
        // AtName::RefuseLink below covers a link put there after this look.
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return refuse_link(path);
            if (!S_ISREG(st.st_mode) && mode != OpenMode::CreateNew)
                return refuse_kind(st, path);
        }
        return open_file(path, mode, access, RegularOnly::Yes, AtName::RefuseLink, out);
    }

    // Without the look beforehand and without O_NONBLOCK, opening a FIFO for reading may wait
    // until a writer opens it.
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return open_file(path, mode, access, RegularOnly::No, AtName::FollowLink, out);
    }

    // Takes away the name only: a link goes and its target stays, and a file still open somewhere
    // keeps its contents until it is closed.
    FsStatus remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) {
            return FsStatus::from_errno(errno, "remove " + path);
        }
        return FsStatus::ok();
    }

    // Never replaces: when `to` is taken, it fails with EEXIST and both names stay. Use replace()
    // to overwrite.
    FsStatus rename(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return FsStatus::ok();
        }
        // Only these two errors say that the flag or the call is not supported; others, such as
        // EEXIST, are the real answer and must not reach the fallback.
        if (errno != EINVAL && errno != ENOSYS) {
            return FsStatus::from_errno(errno, "rename " + from);
        }
        // The file system cannot refuse to replace by itself: a hard link fails on a
        // taken name, after which the old name is dropped.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return FsStatus::from_errno(errno, "rename " + from);
        }
        if (::unlink(from.c_str()) != 0) {
            // The new name is taken back so that the file does not keep both. The error is saved
            // first because that second unlink may overwrite errno.
            int err = errno;
            ::unlink(to.c_str());
            return FsStatus::from_errno(err, "rename " + from);
        }
        return FsStatus::ok();
    }

    // Puts `from` in the place of `to` in one step, so whoever opens `to` finds the old file or
    // the new one, never a gap. A link at `to` is itself replaced, not what it points to.
    FsStatus replace(const std::string& from, const std::string& to) override {
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return refuse_kind(st, to);
        if (::rename(from.c_str(), to.c_str()) != 0) {
            return FsStatus::from_errno(errno, "replace " + to);
        }
        return FsStatus::ok();
    }

    FsStatus sync_directory(const std::string& dir) override {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return FsStatus::from_errno(errno, "open directory " + dir);
        }
        int rc;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        // Saved before close can change it. It has a meaning only when `rc` is not 0, so the two
        // are tested together below.
        int err = errno;
        ::close(fd);
        // Some file systems cannot sync a directory; their entries are then as
        // durable as they get.
        if (rc != 0 && err != EINVAL) {
            return FsStatus::from_errno(err, "sync directory " + dir);
        }
        return FsStatus::ok();
    }

    // Follows links, so a link to a regular file counts. False also covers a path that cannot be
    // looked at, for instance for lack of permission.
    bool file_exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    bool directory_exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    FsStatus create_directories(const std::string& path, FolderAccess access) override {
        if (path.empty()) {
            return FsStatus::from_errno(ENOENT, "create directory");
        }
        // The last folder, the path without the slashes it may end in.
        const size_t last_end = path.find_last_not_of('/') + 1;
        // Makes each prefix in turn: "/a/b/" gives "/a", "/a/b" and "/a/b/". Searching from pos +
        // 1 steps over the slash found last, and a lone "/" is skipped.
        size_t pos = 0;
        while (pos != std::string::npos) {
            pos = path.find('/', pos + 1);
            std::string part = path.substr(0, pos);
            if (part.empty() || part == "/") {
                continue;
            }
            // mkdir sets the mode of a folder it makes only: one that is
            // there already keeps its own.
            const bool last = part.size() >= last_end;
            // Only the last folder is closed to others; parents made on the way get 0777 less the
            // umask.
            const mode_t mode = last && access == FolderAccess::OwnerOnly ? 0700 : 0777;
            if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return FsStatus::from_errno(errno, "create directory " + part);
            }
        }
        // EEXIST was let pass above even when the name belongs to a file, so this makes sure that
        // a folder really stands there.
        if (!directory_exists(path)) {
            return FsStatus::from_errno(ENOTDIR, "create directory " + path);
        }
        return FsStatus::ok();
    }

    FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) override {
        out->clear();
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr) {
            return FsStatus::from_errno(errno, "list " + path);
        }
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared again after an entry is added, as directory_exists may have left a value
        // in it.
        errno = 0;
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            bool is_dir = entry->d_type == DT_DIR;
            // Some file systems do not tell the type, and a link is judged by its target, so a
            // link to a folder is listed as a folder and a dangling one is not.
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                is_dir = directory_exists(path_join(path, name));
            }
            out->push_back({std::move(name), is_dir});
            errno = 0;
        }
        int err = errno;
        ::closedir(dir);
        // On a failure midway `*out` keeps the entries read so far, so the status must be checked
        // before the list is used.
        if (err != 0) {
            return FsStatus::from_errno(err, "list " + path);
        }
        return FsStatus::ok();
    }

    FsStatus identity(const std::string& path, FileIdentity* out) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return FsStatus::from_errno(errno, "stat " + path);
        *out = identity_of(st);
        return FsStatus::ok();
    }

    FsStatus attributes(const std::string& path, FileAttributes* out) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return FsStatus::from_errno(errno, "stat " + path);
        // Drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
        // 0644.
        out->mode = st.st_mode & 07777;
        // This mode is already the final one of a real file; passing it on to set_attributes must
        // not take the umask off a second time.
        out->subject_to_umask = false;
        out->has_owner = true;
        out->uid = st.st_uid;
        out->gid = st.st_gid;
        return FsStatus::ok();
    }

    // A missing name is an answer, not an error. Links are not followed, so a dangling link is a
    // Link, not Missing.
    FsStatus name_kind(const std::string& path, NameKind* out) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return FsStatus::from_errno(errno, "stat " + path);
            *out = NameKind::Missing;
            return FsStatus::ok();
        }
        *out = S_ISREG(st.st_mode)   ? NameKind::RegularFile
               : S_ISDIR(st.st_mode) ? NameKind::Directory
               : S_ISLNK(st.st_mode) ? NameKind::Link
                                     : NameKind::Other;
        return FsStatus::ok();
    }

    // Follows links at the last name only; links among the folders before it stay in the result. A
    // name that lstat cannot find ends the search with success, so a dangling link gives the path
    // its target would have.
    FsStatus resolve_links(const std::string& path, std::string* out) override {
        std::string p = path;
        // Up to 41 looks: 40 links may be followed, and the last look must find something other
        // than a link.
        for (int n = 0; n <= kMaxLinks; ++n) {
            struct stat st {};
            if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
                *out = p;
                return FsStatus::ok();
            }
            char target[PATH_MAX];
            const ssize_t len = ::readlink(p.c_str(), target, sizeof target);
            if (len < 0)
                return FsStatus::from_errno(errno, "read link " + p);
            // readlink cuts a long target without saying so and adds no terminating null. A full
            // buffer is therefore taken as too long, and the string is built from `len`.
            if (static_cast<size_t>(len) >= sizeof target)
                return FsStatus::from_errno(ENAMETOOLONG, "read link " + p);
            const std::string to(target, static_cast<size_t>(len));
            // A relative target counts from the folder of the link, not from the working folder: a
            // link /a/b to "c" leads to /a/c.
            p = to.front() == '/' ? to : path_join(path_dirname(p), to);
        }
        return FsStatus::from_errno(ELOOP, "resolve " + path);
    }

  private:
    // The common end of the three opens. `*out` is set only on success; each failure after the
    // open closes the descriptor first, since no PosixFile owns it yet.
    FsStatus open_file(const std::string& path, OpenMode mode, Access access, RegularOnly regular_only,
                       AtName at_name, std::unique_ptr<File>* out) {
        // O_CLOEXEC keeps the descriptor from passing to programs this one starts.
        int flags = O_CLOEXEC | (access == Access::ReadOnly ? O_RDONLY : O_RDWR);
        mode_t permissions = 0666;
        if (regular_only == RegularOnly::Yes)
            flags |= O_NONBLOCK;
        if (at_name == AtName::RefuseLink)
            flags |= O_NOFOLLOW;
        switch (mode) {
            case OpenMode::OpenExisting:
                break;
            case OpenMode::CreateNew:
                // O_EXCL never follows a link at the name; O_NOFOLLOW says so again.
                flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
                // A new file starts out readable by its owner alone; set_attributes can widen that
                // later. The other creating modes use 0666 less the umask.
                permissions = 0600;
                break;
            case OpenMode::CreateOrTruncate:
                // Never through a link: what it points to is not truncated.
                flags |= O_CREAT | O_TRUNC | O_NOFOLLOW;
                break;
            case OpenMode::OpenOrCreate:
                flags |= O_CREAT;
                break;
        }
        int fd;
        do {
            fd = ::open(path.c_str(), flags, permissions);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // O_NOFOLLOW's refusal of a link at the last name (a link planted
            // after the look above).
            if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
                // ELOOP also comes from a loop among the folders of the path, so the name itself
                // is looked at before a link is blamed.
                struct stat link {};
                if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                    return refuse_link(path);
            }
            return FsStatus::from_errno(errno, "open " + path);
        }
        // Asks about what was really opened, which a change of the name since the earlier look
        // cannot alter.
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int err = errno;
            ::close(fd);
            return FsStatus::from_errno(err, "open " + path);
        }
        // A directory opened read-only is not a file; nor, here, is a FIFO or a device.
        if (S_ISDIR(st.st_mode) || (regular_only == RegularOnly::Yes && !S_ISREG(st.st_mode))) {
            ::close(fd);
            return refuse_kind(st, path);
        }
        // O_NONBLOCK was wanted for the open alone; it is taken off so that the file behaves as an
        // ordinary one afterwards.
        if (regular_only == RegularOnly::Yes)
            (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        *out = std::make_unique<PosixFile>(fd, path);
        return FsStatus::ok();
    }
};

}  // namespace

FileSystem& FileSystem::real() {
    // Built on the first call, which C++ makes once even with several threads, and kept until the
    // program ends.
    static PosixFileSystem fs;
    return fs;
}

}  // namespace notionex
