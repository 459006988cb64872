#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace notionex {

// The trash: deleted ideas are kept in TRASH.CRD in the data directory, an idea
// file like any other (the user can select, view and print it), the newest
// last and at most kTrashLimit of them. Beside it, TRASH.NXT names for each
// card of the trash (by the card's stamp there) the file it was deleted from
// and the stamp it had in that file, one line a card:
//
//   <stamp in the trash, 16 hex digits> <stamp in its file, 16 hex digits> <path, UTF-8>
//
// The card goes into the trash before it leaves its file, so a crash between
// the two leaves it in both places, never in neither. A crash before the line
// of TRASH.NXT is written leaves a card whose file is not known: it can still
// be restored into a file named by the user.
inline constexpr const char* kTrashFileName = "TRASH.CRD";
inline constexpr const char* kTrashOriginsName = "TRASH.NXT";
inline constexpr uint32_t kTrashLimit = 1000;

struct TrashOrigin {
    CardStamp trash_stamp;  // the card's stamp in the trash
    CardStamp stamp;        // its stamp in the file it was deleted from
    std::string file;       // that file's path
};

// The origins file beside a trash file: TRASH.NXT beside TRASH.CRD (any trash
// path: its name with the extension .NXT).
std::string trash_origins_path(const std::string& trash_path);

// Reads TRASH.NXT; a missing or unreadable file holds no origins, and lines
// that do not read as origins are passed over.
std::vector<TrashOrigin> read_trash_origins(FileSystem& fs, const std::string& trash_path);

// What putting a card in the trash or taking it out came to.
enum class TrashStatus : uint8_t {
    Success,
    CannotOpenTrash,   // the trash file cannot be opened or made (see problem)
    CannotWrite,       // a card could not be written or removed (disk full, device error)
    NoSuchCard,        // restore: the trash has no card of that number
    CannotOpenTarget,  // restore: the file to restore into cannot be opened
    NoTarget,          // restore: no file given and the card's own file is not known
};

struct TrashResult {
    TrashStatus status = TrashStatus::Success;
    FileProblem problem = FileProblem::None;  // behind CannotOpenTrash / CannotOpenTarget
    OpenStatus open_status = OpenStatus::Success;
    std::string target;  // restore: the file the card went back to
    bool ok() const { return status == TrashStatus::Success; }
};

// Appends `card` (a whole card buffer of the idea layout), deleted from the
// file `from` where it had `stamp`, to the trash at `trash_path` (made when
// missing), keeps only the newest kTrashLimit cards and records the origin.
// The card is synced in the trash before this returns Success. Device errors
// on the way are put to `errors` (none: each fails at once).
[[nodiscard]] TrashResult put_in_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                       std::span<const uint8_t> card, const CardStamp& stamp,
                                       const std::string& from, DeviceErrorHandler* errors = nullptr);

// Moves card `number` (1-based) of the trash to the end of `to` (its own file
// when `to` is empty): appended there first, then removed from the trash, so a
// crash leaves it in one place or both.
[[nodiscard]] TrashResult restore_from_trash(FileSystem& fs, Clock& clock, const std::string& trash_path,
                                             uint32_t number, const std::string& to);

// Leaves the trash empty (an idea file without cards) and its origins with it.
[[nodiscard]] TrashResult empty_trash(FileSystem& fs, Clock& clock, const std::string& trash_path);

// A sentence for a failed trash operation, for the screens and crdtool.
std::string trash_problem_text(const TrashResult& result);

}  // namespace notionex
