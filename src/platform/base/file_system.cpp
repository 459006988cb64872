/*
 * Turns host error numbers into FsStatus values, and FsStatus values into the few words a user is
 * told. It also builds the multi-step file operations (reading a whole file, opening under a lock,
 * removing under a lock) out of the virtual calls of FileSystem and File, so every implementation
 * of those gets the same sequence. Each step hands back the first failing status, except where
 * open_locked tries again. The path helpers at the end work on strings alone.
 */
#include "platform/base/file_system.h"

#include "platform/base/file_problem.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace notionex {

namespace {

// No errno gives InUse, NotRegularFile or IsLink here: an implementation of File or FileSystem has
// to set those codes itself. An errno not listed becomes Other.
FsCode code_from_errno(int err) {
    switch (err) {
        case 0:
            return FsCode::Ok;
        case ENOENT:
            return FsCode::NotFound;
        case EEXIST:
        case ENOTEMPTY:
            return FsCode::Exists;
        case EACCES:
        case EPERM:
            return FsCode::AccessDenied;
        case ENOSPC:
        case EDQUOT:
            return FsCode::NoSpace;
        case EROFS:
            return FsCode::ReadOnlyFs;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return FsCode::IoError;
        case ENOTDIR:
            return FsCode::NotDirectory;
        case EISDIR:
            return FsCode::IsDirectory;
        default:
            return FsCode::Other;
    }
}

// Strips trailing slashes, keeping a lone "/".
std::string_view without_trailing_slashes(std::string_view path) {
    // The size test keeps the last slash, so "///" becomes "/" and an empty path stays empty.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

// An `err` of 0 gives a plain Ok and drops `what`. Otherwise the number is kept beside the code:
// ENOSPC with "copy" gives NoSpace and the message "copy: No space left on device".
FsStatus FsStatus::from_errno(int err, const std::string& what) {
    FsCode code = code_from_errno(err);
    if (code == FsCode::Ok) {
        return ok();
    }
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not live in `buf`.
    const char* reason = strerror_r(err, buf, sizeof buf);
    std::string message = what.empty() ? std::string(reason) : what + ": " + reason;
    return FsStatus(code, err, std::move(message));
}

FsStatus FileSystem::read_whole_file(const std::string& path, std::vector<uint8_t>* out, size_t limit,
                                     AtName at_name) {
    std::unique_ptr<File> file;
    FsStatus s = at_name == AtName::RefuseLink
                     ? open_no_follow(path, OpenMode::OpenExisting, Access::ReadOnly, &file)
                     : open(path, OpenMode::OpenExisting, Access::ReadOnly, &file);
    if (!s.is_ok())
        return s;
    uint64_t size = 0;
    s = file->size(&size);
    if (!s.is_ok())
        return s;
    // Checked before the buffer is made, so `limit` bounds the memory taken, and `*out` is still
    // untouched when the file is refused.
    if (size > limit)
        return FsStatus(FsCode::Other, 0, "file too large");
    out->assign(static_cast<size_t>(size), 0);
    size_t got = 0;
    s = file->read_at(0, *out, &got);
    if (!s.is_ok())
        return s;
    // The file may have grown shorter since its size was asked: only the bytes read are kept.
    // Bytes added since then are not read.
    out->resize(got);
    return FsStatus::ok();
}

namespace {

// After a file that open_locked made was locked at once by another program
// (one removing leftovers): true once the name is free again, false when it
// stays taken for about 200 ms.
bool name_let_go(FileSystem& fs, const std::string& path) {
    constexpr int kLooks = 200;
    for (int look = 0; look < kLooks; ++look) {
        NameKind kind = NameKind::RegularFile;
        // A look that fails counts as taken, since nothing then shows that the name is free.
        if (fs.name_kind(path, &kind).is_ok() && kind == NameKind::Missing)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

// The lock belongs to the open file, not to the name, so holding it proves nothing about the path
// until both identities are compared. `*out` is set only once they match; on every other way out
// `file` is destroyed, which closes it and gives up its lock.
FsStatus FileSystem::open_locked(const std::string& path, OpenMode mode, Access access, LockKind kind,
                                 std::unique_ptr<File>* out, AtName at_name) {
    // A few tries: each retry means that another program renamed a file over
    // the name at that very moment.
    constexpr int kTries = 8;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::unique_ptr<File> file;
        FsStatus st = at_name == AtName::RefuseLink ? open_no_follow(path, mode, access, &file)
                                                    : open(path, mode, access, &file);
        if (!st.is_ok())
            return st;
        st = file->lock(kind);
        if (!st.is_ok()) {
            // A file this call has just made stands unlocked for an instant,
            // and a program removing leftovers may lock it then, to remove
            // it: once that program has let the name go, it is made again.
            file.reset();
            // Only CreateNew waits. In the other modes a conflicting lock is reported at once, as
            // the file may be in lasting use.
            if (mode == OpenMode::CreateNew && st.code() == FsCode::InUse && name_let_go(*this, path))
                continue;
            return st;
        }
        // If another program renames inode 11 over the name after inode 10 was opened here, the
        // lock is on 10 while the name means 11: the identities differ and the next try opens 11.
        FileIdentity mine, named;
        st = file->identity(&mine);
        if (!st.is_ok())
            return st;
        st = identity(path, &named);
        if (st.is_ok() && named == mine) {
            *out = std::move(file);
            return FsStatus::ok();
        }
        // NotFound means the name was removed after the open. The next try then fails with
        // NotFound under OpenExisting, or makes the file again in a mode that creates.
        if (!st.is_ok() && st.code() != FsCode::NotFound)
            return st;
    }
    return FsStatus(FsCode::InUse, 0, path + ": in use by another program (it keeps being replaced)");
}

// `file` lives until the function returns, so the lock is still held while remove runs.
FsStatus FileSystem::remove_unheld(const std::string& path) {
    std::unique_ptr<File> file;
    FsStatus st = open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &file);
    return st.is_ok() ? remove(path) : st;
}

// AccessDenied is the one code whose meaning depends on `request`. A read-only file system is put
// down to the folder even when an existing file was being opened.
FileProblem problem_of(const FsStatus& status, FileRequest request) {
    switch (status.code()) {
        case FsCode::Ok:
            return FileProblem::None;
        case FsCode::InUse:
            return FileProblem::InUse;
        case FsCode::NoSpace:
            return FileProblem::DiskFull;
        case FsCode::ReadOnlyFs:
            return FileProblem::CannotWriteFolder;
        case FsCode::AccessDenied:
            return request == FileRequest::MakeFile ? FileProblem::CannotWriteFolder
                                                    : FileProblem::ReadOnlyFile;
        case FsCode::IsDirectory:
        case FsCode::NotRegularFile:
        case FsCode::IsLink:
            return FileProblem::NotRegularFile;
        default:
            return FileProblem::Other;
    }
}

// The views point at string literals and stay valid for good. The switch has no default, so a
// compiler can warn when a new FileProblem is left out.
std::string_view to_string(FileProblem problem) {
    switch (problem) {
        case FileProblem::InUse:
            return "in use by another program";
        case FileProblem::CannotWriteFolder:
            return "cannot write in this folder";
        case FileProblem::DiskFull:
            return "the disk is full";
        case FileProblem::ReadOnlyFile:
            return "the file cannot be written";
        case FileProblem::NotRegularFile:
            return "not a file but a folder, a device or a pipe";
        case FileProblem::None:
        case FileProblem::Other:
            break;
    }
    return {};
}

// An absolute `name` wins over `dir`: "a" with "/b" gives "/b". An empty `name` leaves a trailing
// slash: "a" with "" gives "a/".
std::string path_join(const std::string& dir, const std::string& name) {
    if (dir.empty() || (!name.empty() && name.front() == '/')) {
        return name;
    }
    if (dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

std::string path_dirname(const std::string& path) {
    std::string_view p = without_trailing_slashes(path);
    size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // Stripped a second time because slashes may be doubled: "/a//b" is cut to "/a/" and then to
    // "/a". For "/a" nothing is left before the slash, which means the root.
    std::string_view dir = without_trailing_slashes(p.substr(0, slash));
    return dir.empty() ? "/" : std::string(dir);
}

// Trailing slashes don't count, so "a/b/" gives "b". An empty path gives an empty name.
std::string path_basename(const std::string& path) {
    std::string_view p = without_trailing_slashes(path);
    if (p == "/") {
        return "/";
    }
    size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

}  // namespace notionex
