#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"

namespace notionex {

// The trash: deleted ideas are kept in TRASH.CRD in the data directory, an idea
// file like any other (the user can select, view and print it), the newest
// last: at least the last kTrashLimit of them, and at most kTrashDropBatch
// more. Once it holds more, the oldest go together, down to kTrashLimit, and
// the trash is packed: one pack of the trash for kTrashDropBatch deletes, not
// one at each, so that a delete costs about the same however full it is.
// Beside it, TRASH.NXT names for each card of the trash (by the card's stamp
// there) the file it was deleted from and the stamp it had in that file, one
// line a card:
//
//   <stamp in the trash, 16 hex digits> <stamp in its file, 16 hex digits> <path>
//
// The path is UTF-8 as it stands, up to the end of the line; a path that holds
// a line break (CR or LF) or begins with a double quote is written quoted
// instead: "..." with \\, \", \n, \r and \xNN for the other control codes.
//
// Both are the program's own files: a symbolic link is never followed at
// either name. A link at TRASH.CRD, or anything but a file there, is refused
// with the reason; a link at TRASH.NXT is replaced as a name, anything else
// but a file there is refused.
//
// Every change of the trash is made while its file is open, which holds its
// lock: the origins are read, changed and written back under it, so two
// programs deleting at once keep both their lines. A program that finds the
// trash held waits a moment (kTrashWaitMs) for the other.
//
// The card goes into the trash before it leaves its file, so a crash between
// the two leaves it in both places, never in neither. A crash after the card
// is in the trash but before its line of TRASH.NXT is written leaves a card
// whose file is not known: it can still be restored into a file named by the
// user.
inline constexpr const char* kTrashFileName = "TRASH.CRD";
inline constexpr const char* kTrashOriginsName = "TRASH.NXT";
inline constexpr uint32_t kTrashLimit = 1000;
inline constexpr uint32_t kTrashDropBatch = kTrashLimit / 4;
inline constexpr int kTrashWaitMs = 2000;

struct TrashOrigin {
    CardStamp trash_stamp;  // the card's stamp in the trash
    CardStamp stamp;        // its stamp in the file it was deleted from
    std::string file;       // that file's path
};

// The origins file beside a trash file: TRASH.NXT beside TRASH.CRD (any trash
// path: its name with the extension .NXT).
std::string trash_origins_path(const std::string& trash_path);

// Reads TRASH.NXT; a missing or unreadable file (or a link at its name, never
// followed) holds no origins, and lines that do not read as origins are
// passed over.
std::vector<TrashOrigin> read_trash_origins(FileSystem& fs, const std::string& trash_path);

// A card the trash holds as deleted from a file: the stamp it had in that
// file, and its record as it was when it was deleted.
struct DeletedCard {
    CardStamp stamp;
    std::vector<uint8_t> record;
};

// The cards that the trash at `trash_path` holds as deleted from a file named
// `file_name` (a name without its folder: a sync engine carries the trash
// between machines whose folders differ). A sync engine may have left
// conflict copies of the trash and of its origins (two machines deleted while
// they were apart): their cards count too. Only read; a trash or a copy that
// cannot be read (held by a program deleting into it, damaged) records
// nothing.
std::vector<DeletedCard> cards_deleted_from(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                            std::string_view file_name);

// What putting a card in the trash or taking it out came to.
enum class TrashStatus : uint8_t {
    Success,
    CannotOpenTrash,     // the trash file cannot be opened or made (see problem, trash_kind)
    CannotWrite,         // a card could not be written or removed (disk full, device error)
    CannotWriteOrigins,  // TRASH.NXT cannot be read or written (see problem): nothing changed
    NoSuchCard,          // restore: the trash has no card of that number
    CannotOpenTarget,    // restore: the file to restore into cannot be opened
    NoTarget,            // restore: no file given and the card's own file is not known
    TargetGone,          // restore: no file given and the card's own file is not there any more
};

struct TrashResult {
    TrashStatus status = TrashStatus::Success;
    FileProblem problem =
        FileProblem::None;  // behind CannotOpenTrash / CannotOpenTarget / CannotWriteOrigins
    OpenStatus open_status = OpenStatus::Success;
    // CannotOpenTrash: what stands at the trash's name when it is not a file
    // (Link, Directory, Other); RegularFile otherwise.
    NameKind trash_kind = NameKind::RegularFile;
    std::string origins_name;  // CannotWriteOrigins: the origins file's name, no folder
    // Restore: the file the card went back to (TargetGone: the file that is
    // not there), and whether it was in that file already (a restore or a
    // delete cut short), so that it was only taken out of the trash.
    std::string target;
    bool already_there = false;
    bool ok() const { return status == TrashStatus::Success; }
};

// Appends `card` (a whole card buffer of the idea layout), deleted from the
// file `from` where it had `stamp`, to the trash at `trash_path` (made when
// missing), drops the oldest cards (see kTrashDropBatch) and records the origin.
// The card and its origin are synced in the trash before this returns
// Success; when the origin cannot be recorded the card is taken out again and
// CannotWriteOrigins returned. Device errors on the way are put to `errors`
// (none: each fails at once).
[[nodiscard]] TrashResult put_in_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                       std::span<const uint8_t> card, const CardStamp& stamp,
                                       const std::string& from, DeviceErrorHandler* errors = nullptr);

// Moves card `number` (1-based) of the trash to the end of `to` (its own file
// when `to` is empty, which must still be there: TargetGone when it is not;
// `to` is made when missing). The card is appended there and synced first,
// keeping the stamp it had, and only then taken out of the trash, so a
// failure or a crash leaves it in one place or both. A card its file holds
// already (the same stamp and bytes, left by a restore or a delete that was
// cut short) is not appended again, only taken out of the trash.
// With `expected` (the stamp the card had in the trash when it was read), the
// card is the one of the trash that has that stamp, wherever it stands now
// (another program may have changed the trash since): NoSuchCard when the
// trash no longer holds it.
[[nodiscard]] TrashResult restore_from_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                             uint32_t number, const std::string& to,
                                             const CardStamp* expected = nullptr);

// Leaves the trash empty (an idea file without cards) and its origins with
// it. A trash that is not an idea file is refused and left as it is.
[[nodiscard]] TrashResult empty_trash(FileSystem& fs, Clock& clock, const std::string& trash_path);

// A sentence for a failed trash operation, for the screens and crdtool.
std::string trash_problem_text(const TrashResult& result);

}  // namespace notionex
