#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "platform/base/clock.h"
#include "platform/base/device_error_handler.h"
#include "platform/base/file_problem.h"
#include "platform/base/file_system.h"

namespace notionex {

// Merging the copies of a card file that a sync engine left beside it
// (cards/conflict_copies.h) back into it. A card's identity is its stamp,
// which edits and packs keep. Copies are merged one after another, in the
// order given, into the file as the earlier ones left it:
//
//   - a card that only one side has is in the result once, and a card both
//     have alike, once;
//   - a card both have under the same stamp with different contents (changed
//     on both machines) is kept in both versions: the copy's version, under a
//     fresh stamp, right after the file's (the report names them);
//   - a card that only one side has and that the trash records as deleted
//     from a file of this name, exactly as it is there, was deleted on the
//     other machine: it is not brought back from the copy, and is taken out
//     of the file (it stays in the trash). Without that record, or when the
//     card differs from the version deleted, it stays: nothing is lost by a
//     guess;
//   - a copy's card that the file holds already byte for byte (under another
//     stamp: the other version of an earlier merge) is not added again, so
//     merging the same copy twice changes nothing.
//
// Order of the result: the file's cards in their order, each version from a
// copy right after the card it is a version of, then the copies' new cards in
// their order (copy by copy).
//
// Kill-safety: the versions placed among the file's cards and the cards taken
// out are each one change of the file; the new cards go behind the others and
// are committed together with the file's close. A kill at any moment leaves
// the file whole with each card at most once, and every copy where it was: a
// merge run again finishes what was cut short (it is idempotent). Only after
// the file is closed is each merged copy moved into the trash folder.
struct MergePlaces {
    std::string file;                 // the card file the copies are merged into
    std::vector<std::string> copies;  // copies of it (the conflict copies beside it)
    std::string trash;                // TRASH.CRD: records the deletions (none when empty)
    std::string file_trash_folder;    // where a merged copy goes (cards/file_trash.h)
};

enum class CopyOutcome : uint8_t {
    Merged,           // its cards are in the file, and it is in the trash folder
    MergedNotMoved,   // its cards are in the file, but it could not be moved (see reason): it stays
    Refused,          // not merged (see reason): it stays where it is
    NotMergedFailed,  // not merged, as the merge itself failed (see MergeReport::status)
};

// What became of one copy.
struct CopyMerge {
    std::string copy;  // its path
    CopyOutcome outcome = CopyOutcome::NotMergedFailed;
    std::string reason;             // Refused, MergedNotMoved: why, in words
    std::string trashed_as;         // Merged: its name in the trash folder
    uint32_t cards = 0;             // the cards it holds
    uint32_t added = 0;             // cards only it had, now in the file
    uint32_t same = 0;              // cards the file holds already as they are
    uint32_t changed_on_both = 0;   // its version kept beside the file's
    uint32_t not_brought_back = 0;  // deleted on the other side, as the trash records
    bool merged() const { return outcome == CopyOutcome::Merged || outcome == CopyOutcome::MergedNotMoved; }
};

// A card changed on both sides: the file's version and the copy's, by their
// numbers in the merged file (the copy's right after).
struct ChangedOnBoth {
    std::string title;  // the idea's title (DOS text); empty for a card file of another layout
    uint32_t kept = 0;
    uint32_t other = 0;
    std::string copy;  // the path of the copy the other version came from
};

enum class MergeStatus : uint8_t {
    Success,
    CannotOpenFile,  // the file cannot be opened to be changed (see open_status, problem, reason)
    CannotWrite,     // a change or the close failed (see problem): the copies stay where they are
};

struct MergeReport {
    MergeStatus status = MergeStatus::Success;
    OpenStatus open_status = OpenStatus::Success;
    FileProblem problem = FileProblem::None;
    std::string reason;  // CannotOpenFile: why the file was refused, in words
    std::vector<CopyMerge> copies;
    std::vector<ChangedOnBoth> changed_on_both;
    uint32_t taken_out = 0;  // cards of the file deleted on another machine, taken out of it
    uint32_t cards = 0;      // cards in the file afterwards
    bool changed = false;    // whether the file was written
    bool ok() const { return status == MergeStatus::Success; }
};

// Merges `places.copies` into `places.file` by the rules above and moves each
// copy that was merged into the trash folder. A copy that cannot be read, of
// another layout, or that is the file itself, is refused and left alone; the
// others are merged all the same. The file is held (locked) throughout: one
// that another program has open is refused (CannotOpenFile, InUse), and so is
// one open on another machine (HeldElsewhere, the reason naming it); nothing
// changes. Device errors are put to `errors` (none: each fails at once).
[[nodiscard]] MergeReport merge_copies(FileSystem& fs, Clock& clock, const MergePlaces& places,
                                       DeviceErrorHandler* errors = nullptr);

// Why a copy could not be merged or a merge failed, in words, for the screens
// and crdtool.
std::string merge_problem_text(const MergeReport& report);

}  // namespace notionex
