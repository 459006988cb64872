/*
 * Turns errno values into FsStatus results, reads whole files and does the string work on paths. A
 * host call's errno goes through FsStatus::from_errno, which picks the broad code and builds the
 * message but keeps the number. The whole-file read uses only the interface's virtual calls, so it
 * works on whichever FileSystem it is called on. The path functions share one rule for trailing
 * slashes.
 */
#include "platform/file_system.h"

#include <cerrno>
#include <cstring>

namespace notionex {

namespace {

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
    // The size test keeps a lone "/" and also guards back() on an empty path.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

FsStatus FsStatus::from_errno(int err, const std::string& what) {
    FsCode code = code_from_errno(err);
    if (code == FsCode::Ok) {
        return ok();
    }
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not live in `buf`.
    const char* reason = strerror_r(err, buf, sizeof buf);
    // The reason is copied here because it may point into `buf`, which ends with this function.
    std::string message = what.empty() ? std::string(reason) : what + ": " + reason;
    return FsStatus(code, err, std::move(message));
}

FsStatus FileSystem::read_whole_file(const std::string& path, std::vector<uint8_t>* out, size_t limit) {
    std::unique_ptr<File> file;
    FsStatus s = open(path, OpenMode::OpenExisting, Access::ReadOnly, &file);
    if (!s.is_ok())
        return s;
    uint64_t size = 0;
    s = file->size(&size);
    if (!s.is_ok())
        return s;
    // Checked before the buffer is allocated; a size equal to `limit` still passes.
    if (size > limit)
        return FsStatus(FsCode::Other, 0, "file too large");
    out->assign(static_cast<size_t>(size), 0);
    size_t got = 0;
    s = file->read_at(0, *out, &got);
    if (!s.is_ok())
        return s;
    // A file that shrank after size() gives fewer bytes, so the zero filling is cut off.
    out->resize(got);
    return FsStatus::ok();
}

std::string path_join(const std::string& dir, const std::string& name) {
    // An absolute name drops `dir`: "a" and "/b" give "/b".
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
    // Stripped again for doubled slashes: "a//b" leaves "a/", then "a". For "/b" nothing is left,
    // which means the root.
    std::string_view dir = without_trailing_slashes(p.substr(0, slash));
    return dir.empty() ? "/" : std::string(dir);
}

std::string path_basename(const std::string& path) {
    std::string_view p = without_trailing_slashes(path);
    // Without this case the text after the root's slash would be empty.
    if (p == "/") {
        return "/";
    }
    size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

}  // namespace notionex
