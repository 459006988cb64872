// A file's bytes copied into another, by the kernel where it can.

#include "platform/base/file_copy.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace notionex {

namespace {

constexpr size_t kPieceBytes = size_t{1} << 20;

// The errors after which the kernel's copy is given up for the plain one: the
// file systems or the kernel do not offer it for these files.
bool kernel_cannot(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == ENOTTY ||
           err == EBADF || err == EPERM;
}

FsStatus read_and_write(File& from, File& to, uint64_t done, uint64_t length) {
    std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, length - done)));
    while (done < length) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(piece.size(), length - done));
        size_t got = 0;
        if (FsStatus st = from.read_at(done, std::span(piece).first(n), &got); !st.is_ok())
            return st;
        if (got != n)
            return FsStatus(FsCode::IoError, 0, "the file being copied grew shorter");
        if (FsStatus st = to.write_at(done, std::span(piece).first(n)); !st.is_ok())
            return st;
        done += n;
    }
    return FsStatus::ok();
}

}  // namespace

FsStatus copy_file_contents(File& from, File& to, uint64_t length, CopyBy* by) {
    CopyBy made = CopyBy::Nothing;
    const int in = from.native_handle();
    const int out = to.native_handle();
    uint64_t done = 0;
    if (in >= 0 && out >= 0 && length > 0) {
        uint64_t size = 0;
        // A reflink takes the whole file: only when that is what is copied.
        if (from.size(&size).is_ok() && size == length && ::ioctl(out, FICLONE, in) == 0) {
            if (by != nullptr)
                *by = CopyBy::Reflink;
            return FsStatus::ok();
        }
        while (done < length) {
            auto in_at = static_cast<off64_t>(done);
            auto out_at = static_cast<off64_t>(done);
            const ssize_t n =
                ::copy_file_range(in, &in_at, out, &out_at, static_cast<size_t>(length - done), 0);
            if (n > 0) {
                done += static_cast<uint64_t>(n);
                made = CopyBy::KernelCopy;
                continue;
            }
            if (n == 0)
                return FsStatus(FsCode::IoError, 0, "the file being copied grew shorter");
            if (errno == EINTR)
                continue;
            // What the kernel has not copied is read and written.
            if (!kernel_cannot(errno))
                return FsStatus::from_errno(errno, "copy");
            break;
        }
    }
    if (done < length) {
        if (FsStatus st = read_and_write(from, to, done, length); !st.is_ok())
            return st;
        made = CopyBy::ReadAndWrite;
    }
    if (by != nullptr)
        *by = made;
    return FsStatus::ok();
}

}  // namespace notionex
