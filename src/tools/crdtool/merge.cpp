// The merge command: the copies a sync engine left beside an idea file (or
// any copies of it named on the command line) merged back into it.
#include "cards/card_merge.h"
#include "cards/conflict_copies.h"
#include "cards/file_trash.h"
#include "cards/trash.h"
#include "platform/base/clock.h"
#include "platform/text/dos_charset.h"
#include "tools/crdtool/commands.h"

namespace notionex::crdtool {
namespace {

// Turns one merge into printed lines and an exit status. cmd_merge settles which copies to take,
// hands them with the trash places to merge_copies, and prints from the report that comes back. A
// report that is not ok ends the run before any copy gets its line.
std::string cards_text(uint32_t n) {
    return std::to_string(n) + (n == 1 ? " card" : " cards");
}

// One line for each copy: what it brought and where it went.
void print_copy(const CopyMerge& c) {
    auto& out = standard_output();
    out << shown_text(c.copy) << ": ";
    if (!c.merged()) {
        out << "not merged: " << shown_text(c.reason) << "\n";
        return;
    }
    out << cards_text(c.cards) << ": " << c.added << " added, " << c.same << " the same, "
        << c.changed_on_both << " changed on both sides (both versions kept), " << c.not_brought_back
        << " deleted on the other side and not brought back; ";
    // A copy can pass merged() and still have another outcome: its counts are printed, but it was
    // not moved, and the reason says why.
    if (c.outcome == CopyOutcome::Merged)
        out << "moved to the trash folder as " << shown_text(c.trashed_as) << "\n";
    else
        out << "it stays where it is: " << shown_text(c.reason) << "\n";
}

}  // namespace

int cmd_merge(const std::string& path, std::vector<std::string> copies, const std::string& data_dir) {
    FileSystem& fs = FileSystem::real();
    // Copies named by the caller switch the search off. Finding none beside the file counts as
    // success.
    if (copies.empty()) {
        copies = conflict_copies_of(fs, path);
        if (copies.empty()) {
            standard_output() << shown_text(path)
                              << ": no conflict copy stands beside it: nothing to merge\n";
            return kExitOk;
        }
    }
    MergePlaces places{path, copies, {}, {}};
    if (!data_dir.empty()) {
        places.trash = path_join(data_dir, kTrashFileName);
        places.file_trash_folder = file_trash_folder(data_dir);
    }
    const MergeReport r = merge_copies(fs, Clock::system(), places);
    // Tested ahead of the general failure, whose message asks for another merge to finish; here
    // nothing was begun.
    if (r.status == MergeStatus::CannotOpenFile)
        return fail(shown_text(path) + ": " + merge_problem_text(r) + " (nothing has been merged)");
    if (!r.ok())
        return fail(shown_text(path) + ": the merge could not be written: " + merge_problem_text(r) +
                    " (every copy stays where it is; merge again to finish)");
    bool all = true;
    for (const CopyMerge& c : r.copies) {
        print_copy(c);
        // Stricter than merged(): with two copies, one moved to the trash folder and one left in
        // place, both lines are printed and the run still returns kExitFailed.
        all = all && c.outcome == CopyOutcome::Merged;
    }
    // Titles come in the DOS character set, so they are converted to UTF-8 before shown_text.
    for (const ChangedOnBoth& c : r.changed_on_both)
        standard_output() << "card " << c.kept << " \"" << shown_text(dos_to_utf8(c.title))
                          << "\" was changed on both sides: both versions kept, the version of "
                          << shown_text(path_basename(c.copy)) << " is card " << c.other << "\n";
    if (r.taken_out != 0)
        standard_output() << cards_text(r.taken_out)
                          << " deleted on another machine taken out (the trash keeps them)\n";
    standard_output() << shown_text(path) << (r.changed ? " now holds " : " is unchanged: it holds ")
                      << cards_text(r.cards) << "\n";
    return all ? kExitOk : kExitFailed;
}

}  // namespace notionex::crdtool
