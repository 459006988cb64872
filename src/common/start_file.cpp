#include "common/start_file.h"

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "platform/display/file_dialog.h"

namespace notionex {
namespace {

StartFile refused(StartFileStatus status, std::string reason) {
    return {status, {}, std::move(reason)};
}

std::string why_not_an_idea_file(const CardFileImage& image) {
    switch (image.status) {
        case OpenStatus::LayoutMismatch:
            return "it is a card file of another kind, not an idea file";
        case OpenStatus::PasswordRefused:
            return "it is protected by a password";
        case OpenStatus::NoMemory:
            return "there is not enough memory to read it";
        default:
            break;
    }
    return "it is not an idea file (" + image.reason + ")";
}

}  // namespace

StartFile check_start_file(FileSystem& fs, const std::string& path) {
    if (path.empty())
        return refused(StartFileStatus::Missing, "no file name was given");
    const std::string full = normalised_path(path);
    if (fs.directory_exists(full))
        return refused(StartFileStatus::Folder, "it is a folder, not an idea file");
    if (!fs.file_exists(full))
        return refused(StartFileStatus::Missing, "there is no such file");
    std::unique_ptr<File> file;
    if (const FsStatus s = fs.open(full, OpenMode::OpenExisting, Access::ReadOnly, &file); !s.is_ok())
        return refused(StartFileStatus::Unreadable, "it cannot be read: " + s.message());
    const CardLayout ideas = CardLayout::ideas();
    const CardFileImage image =
        read_card_file_image(fs, *file, full, &ideas, DamagedIndex::Refuse, /*errors=*/nullptr);
    if (image.status != OpenStatus::Success)
        return refused(StartFileStatus::NotIdeaFile, why_not_an_idea_file(image));
    return {StartFileStatus::Accepted, dialog_file_path(path_dirname(full), path_basename(full)), {}};
}

}  // namespace notionex
