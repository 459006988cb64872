#include "platform/atomic_replace.h"

#include <memory>

namespace notionex {
namespace {

// A failure to create under this name means the name is not free: try the next.
bool name_not_free(const FsStatus& st) {
    return st.code() == FsCode::AccessDenied || st.code() == FsCode::IsDirectory ||
           st.code() == FsCode::Exists;
}

}  // namespace

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 const std::function<FsStatus(const WriteAt& write)>& write) {
    DeviceErrorHandler* errors = request.errors;
    std::unique_ptr<File> file;
    std::string temp;
    FsStatus st;
    if (request.naming == TemporaryName::Owned) {
        temp = request.temporary(0);
        st = run_with_retry(
            errors, [&] { return fs.open(temp, OpenMode::CreateOrTruncate, Access::ReadWrite, &file); });
    } else {
        for (unsigned n = 0; n < request.tries; ++n) {
            temp = request.temporary(n);
            st = run_with_retry(errors,
                                [&] { return fs.open(temp, OpenMode::CreateNew, Access::ReadWrite, &file); });
            if (st.is_ok() || !name_not_free(st))
                break;
        }
    }
    if (!st.is_ok())
        return {st, ReplaceStep::Create};

    const auto fail = [&](FsStatus why, ReplaceStep step) {
        file.reset();
        (void)fs.remove(temp);
        return ReplaceResult{std::move(why), step};
    };
    st = write([&](uint64_t offset, std::span<const uint8_t> bytes) {
        return run_with_retry(errors, [&] { return file->write_at(offset, bytes); });
    });
    if (st.is_ok())
        st = run_with_retry(errors, [&] { return file->sync(); });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Write);
    file.reset();
    st = run_with_retry(errors, [&] {
        return request.replace == ReplaceExisting::Yes ? fs.replace(temp, request.target)
                                                       : fs.rename(temp, request.target);
    });
    if (!st.is_ok())
        return fail(std::move(st), ReplaceStep::Move);
    (void)run_with_retry(errors, [&] { return fs.sync_directory(path_dirname(request.target)); });
    return {FsStatus::ok(), ReplaceStep::None};
}

ReplaceResult replace_atomically(FileSystem& fs, const AtomicReplace& request,
                                 std::span<const uint8_t> content) {
    return replace_atomically(fs, request, [&](const WriteAt& write) { return write(0, content); });
}

}  // namespace notionex
