#pragma once

#include <cstdint>
#include <string>

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "platform/base/file_system.h"

namespace notionex {

// What `crdtool repair` would do to a card file that the program's open
// refuses as damaged or inconsistent, found by reading the file as repair
// would (the index rebuilt from the records where it is damaged, then every
// card) without changing it, so that the refusal can say that repair makes
// the file whole and what it would drop to do so. Nothing is repaired here.
struct RepairOutlook {
    // Whether repair can make the file whole: false for a file that is whole,
    // that is no card file or one of another layout, one with a password, and
    // one that cannot be opened (missing, in use, not readable).
    bool repairable = false;
    uint32_t cards = 0;                  // the cards the file holds, as repair finds them
    bool index_damaged = false;          // rebuilt from the records: ideas deleted before may come back
    uint64_t bytes_after_end = 0;        // behind the index of a closed file: dropped
    bool dead_space_miscounted = false;  // the header's count, which is put right
    CardsToMend to_mend;
};

// The outlook for the card file at `path` (with `expected`, a file of another
// layout is not repairable), read under a shared lock.
RepairOutlook repair_outlook(FileSystem& fs, const std::string& path, const CardLayout* expected);

// The outlook in words, without capitals or a full stop, for a message to
// put together: what is wrong ("card 12 of 40 cannot be read") and what
// repair would do ("can make it whole by dropping card 12"), which follows
// the command's name. Both empty when the file is not repairable.
struct RepairOutlookText {
    std::string damage;
    std::string remedy;
};
RepairOutlookText repair_outlook_text(const RepairOutlook& outlook);

}  // namespace notionex
