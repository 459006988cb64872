// The host's file system through POSIX calls.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace notionex {

namespace {

// Owns its descriptor and closes it on destruction. Copying is deleted because a second destructor
// would close the same number again, perhaps after the system had given it to another file. The
// path serves only for error messages.
class PosixFile : public File {
  public:
    PosixFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixFile() override { ::close(m_fd); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    // Loops because pread may return less than asked before the end of the file. `*got` is set on
    // failure too, to the bytes read before it.
    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        size_t done = 0;
        while (done < buf.size()) {
            ssize_t n =
                ::pread(m_fd, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                // A signal arrived before anything was transferred, so the same call is repeated.
                if (errno == EINTR) {
                    continue;
                }
                *got = done;
                return FsStatus::from_errno(errno, "read " + m_path);
            }
            // Zero means end of file: a short count with an Ok status, not an error.
            if (n == 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        *got = done;
        return FsStatus::ok();
    }

    // Continues after a short write from where it stopped. On failure the bytes already written
    // stay, and the caller is not told how many.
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

    // A length beyond the current end extends the file with zero bytes.
    FsStatus truncate(uint64_t length) override {
        while (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
            if (errno != EINTR) {
                return FsStatus::from_errno(errno, "truncate " + m_path);
            }
        }
        return FsStatus::ok();
    }

    // Covers the file itself, not its name in the directory; a newly created file also needs
    // sync_directory on its parent.
    FsStatus sync() override {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR) {
                return FsStatus::from_errno(errno, "sync " + m_path);
            }
        }
        return FsStatus::ok();
    }

  private:
    int m_fd;
    std::string m_path;
};

class PosixFileSystem : public FileSystem {
  public:
    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        // O_CLOEXEC keeps the descriptor from leaking into programs started through exec.
        int flags = O_CLOEXEC | (access == Access::ReadOnly ? O_RDONLY : O_RDWR);
        switch (mode) {
            case OpenMode::OpenExisting:
                break;
            case OpenMode::CreateNew:
                // With O_EXCL the test for an existing name and the creation are one step, so two
                // processes cannot both create the file.
                flags |= O_CREAT | O_EXCL;
                break;
            case OpenMode::CreateOrTruncate:
                flags |= O_CREAT | O_TRUNC;
                break;
            case OpenMode::OpenOrCreate:
                flags |= O_CREAT;
                break;
        }
        int fd;
        do {
            fd = ::open(path.c_str(), flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            return FsStatus::from_errno(errno, "open " + path);
        }
        // A directory opened read-only is not a file.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            // The host reports EISDIR by itself only when write access is asked for; passing it
            // here gives IsDirectory for read-only opens as well.
            return FsStatus::from_errno(EISDIR, "open " + path);
        }
        *out = std::make_unique<PosixFile>(fd, path);
        return FsStatus::ok();
    }

    // Removes a name, not a directory. Data still open elsewhere lives on until its last
    // descriptor is closed.
    FsStatus remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0) {
            return FsStatus::from_errno(errno, "remove " + path);
        }
        return FsStatus::ok();
    }

    FsStatus rename(const std::string& from, const std::string& to) override {
        // The kernel checks and renames in one step; a taken name gives EEXIST, which becomes
        // Exists.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return FsStatus::ok();
        }
        // EINVAL and ENOSYS mean that the flag or the call is not supported here. Other errors are
        // final answers.
        if (errno != EINVAL && errno != ENOSYS) {
            return FsStatus::from_errno(errno, "rename " + from);
        }
        // The file system cannot refuse to replace by itself: a hard link fails on a
        // taken name, after which the old name is dropped.
        if (::link(from.c_str(), to.c_str()) != 0) {
            return FsStatus::from_errno(errno, "rename " + from);
        }
        // Both names exist at this moment. If the old one cannot be dropped, the new one is taken
        // away again, and errno is saved first because that second unlink may overwrite it.
        if (::unlink(from.c_str()) != 0) {
            int err = errno;
            ::unlink(to.c_str());
            return FsStatus::from_errno(err, "rename " + from);
        }
        return FsStatus::ok();
    }

    // Others see either the old file or the new one under `to`, never a gap. Both paths must be on
    // the same file system, otherwise the host fails with EXDEV, reported as Other.
    FsStatus replace(const std::string& from, const std::string& to) override {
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
        // Saved before close, which may change errno.
        int err = errno;
        ::close(fd);
        // Some file systems cannot sync a directory; their entries are then as
        // durable as they get.
        if (rc != 0 && err != EINVAL) {
            return FsStatus::from_errno(err, "sync directory " + dir);
        }
        return FsStatus::ok();
    }

    bool file_exists(const std::string& path) override {
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file counts and a dangling one does
        // not. Any failure, such as a directory that may not be searched, also reads as false.
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    bool directory_exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    FsStatus create_directories(const std::string& path) override {
        if (path.empty()) {
            return FsStatus::from_errno(ENOENT, "create directory");
        }
        size_t pos = 0;
        while (pos != std::string::npos) {
            // Searching from pos + 1 passes over a leading slash and lengthens the prefix each
            // round: "/a/b" gives "/a", then "/a/b" when no slash is left.
            pos = path.find('/', pos + 1);
            std::string part = path.substr(0, pos);
            if (part.empty() || part == "/") {
                continue;
            }
            // Parents that are already there are the normal case, so EEXIST is passed over.
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                return FsStatus::from_errno(errno, "create directory " + part);
            }
        }
        // EEXIST also comes when a plain file has the name, so the final path is checked to be a
        // directory.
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
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // must be zero beforehand.
        errno = 0;
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            bool is_dir = entry->d_type == DT_DIR;
            // Some file systems give no type, and a link has to be followed to its target, so both
            // cases ask stat. A link to a directory is listed as a directory.
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                is_dir = directory_exists(path_join(path, name));
            }
            out->push_back({std::move(name), is_dir});
            // The stat above may have left an error, for example for a dangling link, which would
            // otherwise look like a failed listing after the loop.
            errno = 0;
        }
        int err = errno;
        ::closedir(dir);
        if (err != 0) {
            return FsStatus::from_errno(err, "list " + path);
        }
        return FsStatus::ok();
    }
};

}  // namespace

// Built on first use, which C++ makes thread-safe, and shared by all callers. It has no data
// members, and callers must not delete it.
FileSystem& FileSystem::real() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace notionex
