// The trash commands: restore a deleted idea into its file (or another), and
// empty the trash.
#include "cards/trash.h"

#include "platform/clock.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {

int cmd_restore(const std::string& trash_path, uint32_t number, const std::string& to) {
    const TrashResult r = restore_from_trash(FileSystem::real(), Clock::system(), trash_path, number, to);
    const std::string card = "card " + std::to_string(number);
    const std::string trash = shown_text(trash_path);
    if (r.status == TrashStatus::TargetGone)
        return fail(trash + ": " + card + ": it came from " + shown_text(r.target) +
                    ", which is not there any more (renamed or removed): name a file with --to FILE");
    if (!r.ok())
        return fail(trash + ": " + card + ": " + trash_problem_text(r));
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

}  // namespace notionex::crdtool
