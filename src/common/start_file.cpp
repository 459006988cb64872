/*
 * Decides whether a path can become the active idea file, and returns either its two names or a
 * status with a sentence for the user. The checks run in order, from the empty name over the
 * folder and the opening to reading the card file, and the first that fails settles the answer.
 * Only a file not recognised as a card file is examined further, for a possible repair.
 */
#include "common/start_file.h"

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "cards/repair_outlook.h"
#include "platform/base/file_problem.h"
#include "platform/display/file_dialog.h"

namespace notionex {
namespace {

// Both names stay empty in a refusal; the braces follow the order of the fields in StartFile.
StartFile refused(StartFileStatus status, std::string reason) {
    return {status, {}, {}, std::move(reason), {}};
}

// Expects an image whose status is not Success; a status without a sentence of its own passes on
// the image's reason in brackets.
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
    // Every later step uses this one form, and an accepted file returns it as host_path.
    const std::string full = normalised_path(path);
    if (fs.directory_exists(full))
        return refused(StartFileStatus::Folder, "it is a folder, not an idea file");
    // Opening tells a missing file from a device, a pipe or a socket (refused
    // without blocking on them) and from one that may not be read.
    std::unique_ptr<File> file;
    if (const FsStatus s = fs.open(full, OpenMode::OpenExisting, Access::ReadOnly, &file); !s.is_ok()) {
        switch (s.code()) {
            case FsCode::NotFound:
                return refused(StartFileStatus::Missing, "there is no such file");
            case FsCode::NotRegularFile:
                return refused(StartFileStatus::NotIdeaFile,
                               "it is not a file but a device, a pipe or a socket");
            default:
                break;
        }
        // When the problem has no wording of its own, the message of the status stands in.
        const std::string_view problem = to_string(problem_of(s, FileRequest::OpenFile));
        return refused(StartFileStatus::Unreadable,
                       "it cannot be read: " + (problem.empty() ? s.message() : std::string(problem)));
    }
    const CardLayout ideas = CardLayout::ideas();
    const CardFileImage image =
        read_card_file_image(fs, *file, full, &ideas, DamagedIndex::Refuse, /*errors=*/nullptr);
    if (image.status != OpenStatus::Success) {
        StartFile start = refused(StartFileStatus::NotIdeaFile, why_not_an_idea_file(image));
        // The other failures, such as a password or another layout, are not damage, so they keep
        // their reason and get no repair text.
        if (image.status == OpenStatus::NotCardFile) {
            // The open file is let go first, as repair_outlook works from the path.
            file.reset();
            start.repair = repair_outlook_text(repair_outlook(fs, full, &ideas));
            if (!start.repair.remedy.empty())
                start.reason = "it is damaged: " + start.repair.damage + "; crdtool repair " +
                               start.repair.remedy + "; nothing has been changed";
        }
        return start;
    }
    return {StartFileStatus::Accepted, shown_file_path(full, session_home()), full, {}, {}};
}

}  // namespace notionex
