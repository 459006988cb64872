#include "platform/base/atomic_replace.h"

#include <cerrno>
#include <memory>

namespace notionex {

bool name_not_free(const FsStatus& st) {
    return st.code() == FsCode::Exists || st.code() == FsCode::IsDirectory ||
           st.code() == FsCode::NotRegularFile || st.code() == FsCode::InUse || st.code() == FsCode::IsLink;
}

namespace {

// Makes the temporary file exclusively and locks it. A file left under the
// name by a program that stopped (nobody holds its lock) is removed first, and
// so is a link there (as a name: what it points to is never opened); one that
// a program is writing, or anything but a file, keeps the name.
FsStatus create_temporary(FileSystem& fs, DeviceErrorHandler* errors, const std::string& temp,
                          std::unique_ptr<File>* file) {
    const auto create = [&] {
        return run_with_retry(errors, [&] {
            return fs.open_locked(temp, OpenMode::CreateNew, Access::ReadWrite, LockKind::Exclusive, file);
        });
    };
    FsStatus st = create();
    if (st.code() != FsCode::Exists)
        return st;
    NameKind kind = NameKind::Missing;
    const bool removed = fs.name_kind(temp, &kind).is_ok() &&
                         (kind == NameKind::Link ? fs.remove(temp) : fs.remove_unheld(temp)).is_ok();
    return removed ? create() : st;
}

FsStatus not_the_opened_file(const std::string& target) {
    return FsStatus(FsCode::Other, 0,
                    target + ": no longer the file that was opened (another was put in its place)");
}

// True when `target` (no link followed) still stands for the file `expected`.
bool still_the_file(FileSystem& fs, const std::string& target, const FileIdentity& expected) {
    NameKind kind = NameKind::Missing;
    FileIdentity now;
    return fs.name_kind(target, &kind).is_ok() && kind == NameKind::RegularFile &&
           fs.identity(target, &now).is_ok() && now == expected;
}

// What a replace whose directory sync failed put in place, and where.
struct Placed {
    std::optional<FileIdentity> file;
    std::string at;
};

// One replace, from the look at the target to the directory sync.
ReplaceResult replace_once(FileSystem& fs, const AtomicReplace& request, const FillFile& fill,
                           Placed* placed) {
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
    if (request.replaces && !still_the_file(fs, target, *request.replaces))
        return {not_the_opened_file(target), ReplaceStep::Create, nullptr};
    // The old file's permissions and owner pass to the new one; a new file (and
    // one that takes a link's place) gets those the request gives new files.
    FileAttributes attributes;
    if (kind != NameKind::RegularFile || !fs.attributes(target, &attributes).is_ok())
        attributes = request.new_file;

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
    bool attributes_set = false;
    st = write_then_sync_with_retry(
        errors,
        [&] {
            FsStatus written = fill(*file);
            // Where the system refuses the permissions (a file system without
            // them), the file keeps the private ones it was made with.
            if (written.is_ok() && !attributes_set) {
                (void)file->set_attributes(attributes);
                attributes_set = true;
            }
            return written;
        },
        [&] { return file->sync(); });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Write);
    FileIdentity made;
    const bool made_known = file->identity(&made).is_ok();
    // The last look before the rename: the file that was opened must still
    // be the one under the name, or nothing is replaced.
    if (request.replaces && !still_the_file(fs, target, *request.replaces))
        return fail(not_the_opened_file(target), ReplaceStep::Move);
    // The lock is held through the rename: a program removing leftovers
    // never takes the finished file for one and removes it just before.
    st = run_with_retry(errors, [&] {
        return request.replace == ReplaceExisting::Yes ? fs.replace(temp, target) : fs.rename(temp, target);
    });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Move);
    if (request.keep_open == KeepOpen::No)
        file.reset();
    // The directory sync is never retried by itself either: the caller makes
    // the whole replace again (see replace_atomically).
    st = fs.sync_directory(dir);
    if (st.is_ok())
        return {FsStatus::ok(), ReplaceStep::None, std::move(file)};
    *placed = {made_known ? std::optional(made) : std::nullopt, target};
    return {std::move(st), ReplaceStep::SyncFolder, std::move(file)};
}

}  // namespace

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 const std::function<FsStatus(const WriteAt& write)>& write) {
    return replace_atomically_filling(fs, request, [&](File& file) {
        return write([&](uint64_t offset, std::span<const uint8_t> bytes) {
            return run_with_retry(request.errors, [&] { return file.write_at(offset, bytes); });
        });
    });
}

ReplaceResult replace_atomically_filling(FileSystem& fs, const AtomicReplace& request, const FillFile& fill) {
    Placed placed;
    ReplaceResult result = replace_once(fs, request, fill, &placed);
    while (result.step == ReplaceStep::SyncFolder && placed.file &&
           try_again(request.errors, result.status)) {
        // The rename may not last: the whole replace is made again, over the
        // file this one put in place, so that a directory sync that succeeds
        // follows a rename. The file kept open stays locked until then.
        AtomicReplace again = request;
        again.target = placed.at;
        again.at_link = AtLink::ReplaceLink;
        again.replace = ReplaceExisting::Yes;
        again.replaces = placed.file;
        ReplaceResult next = replace_once(fs, again, fill, &placed);
        result = std::move(next);
    }
    if (result.step == ReplaceStep::SyncFolder && request.replace == ReplaceExisting::No) {
        // The name was free: it is freed again rather than left to a rename
        // that may or may not last.
        result.file.reset();
        (void)fs.remove(placed.at);
        (void)fs.sync_directory(path_dirname(placed.at));
    }
    return result;
}

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 std::span<const uint8_t> content) {
    return replace_atomically(fs, request, [&](const WriteAt& write) { return write(0, content); });
}

std::string copy_temporary_name(const std::string& name, unsigned n) {
    return n == 0 ? name + std::string(kCopySuffix)
                  : name + "." + std::to_string(n) + std::string(kCopySuffix);
}

ReplaceResult replace_with_copy(FileSystem& fs, const std::string& target, std::span<const uint8_t> content,
                                AtLink at_link, DeviceErrorHandler* errors, const FileAttributes& new_file) {
    AtomicReplace request;
    request.target = target;
    request.at_link = at_link;
    request.errors = errors;
    request.new_file = new_file;
    request.temporary = [&](unsigned n) { return copy_temporary_name(path_basename(target), n); };
    request.tries = kCopyNameTries;
    return replace_atomically(fs, request, content);
}

}  // namespace notionex
