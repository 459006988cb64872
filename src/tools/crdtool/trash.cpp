// The trash commands: restore a deleted idea into its file (or another),
// empty the trash, and bring back a deleted idea file from the trash folder.
#include "cards/trash.h"
#include "cards/file_trash.h"

#include "platform/base/clock.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {

// TargetGone is picked out before the general failure test, because only there does naming another
// file with --to help.
int cmd_restore(const std::string& trash_path, uint32_t number, const std::string& to) {
    const TrashResult r = restore_from_trash(FileSystem::real(), Clock::system(), trash_path, number, to);
    const std::string card = "card " + std::to_string(number);
    const std::string trash = shown_text(trash_path);
    if (r.status == TrashStatus::TargetGone)
        return fail(trash + ": " + card + ": it came from " + shown_text(r.target) +
                    ", which is not there any more (renamed or removed): name a file with --to FILE");
    if (!r.ok())
        return fail(trash + ": " + card + ": " + trash_problem_text(r));
    // Still a success with exit code 0: the card is in its file and out of the trash, and only the
    // wording differs, since nothing was added this time.
    if (r.already_there)
        standard_output() << card << " of " << trash << " was in " << shown_text(r.target)
                          << " already (a restore or a delete was cut short): it is now out of the trash\n";
    else
        standard_output() << card << " of " << trash << " restored to the end of " << shown_text(r.target)
                          << "\n";
    return kExitOk;
}

int cmd_empty_trash(const std::string& trash_path) {
    // No trash yet: no idea was ever deleted, and nothing is made. Anything
    // else under the name (a link, a folder, a FIFO) is not a trash, and
    // empty_trash says what it is.
    NameKind kind = NameKind::Missing;
    // Both tests are needed. `kind` starts as Missing, so a lookup that failed would otherwise
    // pass for a trash that is not there; as it is, such a failure goes on to empty_trash, which
    // gives the reason.
    if (FileSystem::real().name_kind(trash_path, &kind).is_ok() && kind == NameKind::Missing) {
        standard_output() << shown_text(trash_path)
                          << " is not there: no idea has been deleted, so there is nothing to empty\n";
        return kExitOk;
    }
    const TrashResult r = empty_trash(FileSystem::real(), Clock::system(), trash_path);
    if (!r.ok())
        return fail(shown_text(trash_path) + ": " + trash_problem_text(r) + ": nothing was emptied");
    standard_output() << shown_text(trash_path) << " is empty\n";
    return kExitOk;
}

int cmd_restore_file(const std::string& folder, const std::string& name, const std::string& to) {
    const FileTrashResult r = restore_trashed_file(FileSystem::real(), Clock::system(), folder, name, to);
    // The entry that was found names the file in the messages; when the result carries none, the
    // name asked for stands in.
    const std::string what = shown_text(path_join(folder, r.file.entry.empty() ? name : r.file.entry));
    // The statuses with advice of their own come first, each telling the user what to do next. The
    // general test after them catches whatever else went wrong, so a status moved below it would
    // lose its advice.
    if (r.status == FileTrashStatus::NoSuchFile)
        return fail(shown_text(folder) + " holds no file " + shown_text(name) +
                    " (crdtool restore-file --list shows what it holds)");
    if (r.status == FileTrashStatus::NoTarget)
        return fail(what + ": where it came from is not known: name a file with --to FILE");
    if (r.status == FileTrashStatus::TargetTaken)
        return fail(what + ": " + shown_text(r.target) +
                    " is there already and is never replaced: name another file with --to FILE");
    if (!r.ok())
        return fail(what + ": " + file_trash_problem_text(r) + " (nothing has been changed)");
    standard_output() << what << " restored to " << shown_text(r.target) << "\n";
    return kExitOk;
}

int cmd_list_trashed_files(const std::string& folder) {
    // Each line has three columns separated by tabs: the entry, when it was deleted and where it
    // came from. An unknown value is printed as "-", so a line keeps its three columns. With no
    // files to show, nothing is printed and the exit code is still 0.
    for (const TrashedFile& f : trashed_files(FileSystem::real(), folder))
        standard_output() << shown_text(f.entry) << "\t" << (f.deleted.empty() ? "-" : shown_text(f.deleted))
                          << "\t" << (f.from.empty() ? "-" : shown_text(f.from)) << "\n";
    return kExitOk;
}

}  // namespace notionex::crdtool
