#include "platform/atomic_replace.h"

#include <cerrno>
#include <memory>

namespace notionex {
namespace {

// A failure to create under this name means the name is not free: try the next.
bool name_not_free(const FsStatus& st) {
    return st.code() == FsCode::Exists || st.code() == FsCode::IsDirectory ||
           st.code() == FsCode::NotRegularFile || st.code() == FsCode::InUse;
}

// Makes the temporary file exclusively and locks it. A file left under the
// name by a program that stopped (nobody holds its lock) is removed first;
// one that a program is writing, or anything but a file, keeps the name.
FsStatus create_temporary(FileSystem& fs, DeviceErrorHandler* errors, const std::string& temp,
                          std::unique_ptr<File>* file) {
    const auto create = [&] {
        return run_with_retry(errors, [&] {
            return fs.open_locked(temp, OpenMode::CreateNew, Access::ReadWrite, LockKind::Exclusive, file);
        });
    };
    FsStatus st = create();
    if (st.code() == FsCode::Exists && fs.remove_unheld(temp).is_ok())
        st = create();
    return st;
}

}  // namespace

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 const std::function<FsStatus(const WriteAt& write)>& write) {
    DeviceErrorHandler* errors = request.errors;
    std::string target = request.target;
    FsStatus st;
    if (request.at_link == AtLink::Follow)
        st = run_with_retry(errors, [&] { return fs.resolve_links(request.target, &target); });
    if (!st.is_ok())
        return {st, ReplaceStep::Create, nullptr};
    NameKind kind = NameKind::Missing;
    st = run_with_retry(errors, [&] { return fs.name_kind(target, &kind); });
    if (!st.is_ok())
        return {st, ReplaceStep::Create, nullptr};
    if (kind == NameKind::Directory)
        return {FsStatus::from_errno(EISDIR, "replace " + target), ReplaceStep::Create, nullptr};
    if (kind == NameKind::Other)
        return {FsStatus(FsCode::NotRegularFile, 0, "replace " + target + ": a FIFO or a device, not a file"),
                ReplaceStep::Create, nullptr};
    // The old file's permissions and owner pass to the new one; a new file (and
    // one that takes a link's place) gets the usual ones.
    FileAttributes attributes;
    if (kind != NameKind::RegularFile || !fs.attributes(target, &attributes).is_ok())
        attributes = FileAttributes{};

    const std::string dir = path_dirname(target);
    std::unique_ptr<File> file;
    std::string temp;
    for (unsigned n = 0; n < request.tries; ++n) {
        temp = path_join(dir, request.temporary(n));
        st = create_temporary(fs, errors, temp, &file);
        if (st.is_ok() || !name_not_free(st))
            break;
    }
    if (!st.is_ok())
        return {st, ReplaceStep::Create, nullptr};

    const auto fail = [&](FsStatus why, ReplaceStep step) {
        // Removed while its lock is still held, so no other program takes it up.
        (void)fs.remove(temp);
        file.reset();
        return ReplaceResult{std::move(why), step, nullptr};
    };
    st = write([&](uint64_t offset, std::span<const uint8_t> bytes) {
        return run_with_retry(errors, [&] { return file->write_at(offset, bytes); });
    });
    // Where the system refuses the permissions (a file system without them),
    // the file keeps the private ones it was made with.
    if (st.is_ok())
        (void)file->set_attributes(attributes);
    if (st.is_ok())
        st = run_with_retry(errors, [&] { return file->sync(); });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Write);
    // The lock is held through the rename: a program removing leftovers
    // never takes the finished file for one and removes it just before.
    st = run_with_retry(errors, [&] {
        return request.replace == ReplaceExisting::Yes ? fs.replace(temp, target) : fs.rename(temp, target);
    });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Move);
    if (request.keep_open == KeepOpen::No)
        file.reset();
    (void)run_with_retry(errors, [&] { return fs.sync_directory(dir); });
    return {FsStatus::ok(), ReplaceStep::None, std::move(file)};
}

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 std::span<const uint8_t> content) {
    return replace_atomically(fs, request, [&](const WriteAt& write) { return write(0, content); });
}

ReplaceResult replace_with_copy(FileSystem& fs, const std::string& target, std::span<const uint8_t> content,
                                AtLink at_link) {
    AtomicReplace request;
    request.target = target;
    request.at_link = at_link;
    request.temporary = [&](unsigned) { return path_basename(target) + std::string(kCopySuffix); };
    return replace_atomically(fs, request, content);
}

}  // namespace notionex
