// The trash commands: restore a deleted idea into its file (or another), and
// empty the trash.
#include "cards/trash.h"

#include "platform/clock.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {

int cmd_restore(const std::string& trash_path, uint32_t number, const std::string& to) {
    const TrashResult r = restore_from_trash(FileSystem::real(), Clock::system(), trash_path, number, to);
    if (!r.ok())
        return fail(trash_path + ": card " + std::to_string(number) + ": " + trash_problem_text(r));
    standard_output() << "card " << number << " of " << trash_path << " restored to the end of " << r.target
                      << "\n";
    return kExitOk;
}

int cmd_empty_trash(const std::string& trash_path) {
    // No trash yet: no idea was ever deleted, and nothing is made.
    if (!FileSystem::real().file_exists(trash_path)) {
        standard_output() << trash_path
                          << " is not there: no idea has been deleted, so there is nothing to empty\n";
        return kExitOk;
    }
    const TrashResult r = empty_trash(FileSystem::real(), Clock::system(), trash_path);
    if (!r.ok())
        return fail(trash_path + ": " + trash_problem_text(r));
    standard_output() << trash_path << " is empty\n";
    return kExitOk;
}

}  // namespace notionex::crdtool
