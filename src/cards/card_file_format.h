#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/atomic_replace.h"
#include "platform/base/clock.h"
#include "platform/base/machine.h"

namespace notionex {

// The on-disk card file, all numbers little-endian:
//
//   0      u32  dead-space counter: bytes of records of deleted or superseded
//               cards still in the file
//   4      u32  file offset of the card index
//   8      u32  number of cards
//   12     u32  number A of stored blocks (0 in files this program writes)
//   16     u32  number B of further block entries (0 in files this program writes)
//   20     4    signature AC 47 5A 2C
//   24     u16  flags: bit 15 password; low byte = number of the work index
//               file while the file is open, 0 when closed
//   26     L    layout block (L = word 6 of the layout)
//   26+L   n*R  card records, R = the layout's buffer size
//   index  12*count index entries: u32 record offset, 8-byte card stamp
//          4    end marker FF FF FF FF
//          4*A  stored block offsets
//          4    second marker FF FF FF FF, then B 4-byte entries
//          64   password block (zero without a password)
//
// While a file is open its index area lives in the work index file
// "~LW~" + the number in hexadecimal, least significant digit first; the data
// file then holds only the header, the layout block and the records, and the
// header's index offset is where the next record goes.

inline constexpr size_t kCardHeaderSize = 26;
inline constexpr size_t kCardLayoutBlockOffset = 26;
inline constexpr std::array<uint8_t, 4> kCardSignature = {0xAC, 0x47, 0x5A, 0x2C};
inline constexpr uint16_t kCardFlagPassword = 0x8000;
inline constexpr uint16_t kCardFlagWorkFileMask = 0x00FF;
inline constexpr size_t kIndexEntrySize = 12;
inline constexpr uint32_t kIndexMarker = 0xFFFFFFFF;
inline constexpr size_t kPasswordBlockSize = 64;
// Index area of a file without stored blocks: entries, two markers, password block.
inline constexpr size_t kIndexTrailerSize = 8 + kPasswordBlockSize;

// The work index files this program writes end, after the index area, with
// the name of the card file they belong to, so that recovery never takes the
// work index of another file that happens to have the same number:
//   4   "NXWI"
//   64  file name (no directory), NUL-padded
// A work index file without it (left by another program) is judged by its
// contents alone.
inline constexpr std::array<uint8_t, 4> kWorkIndexOwnerMagic = {'N', 'X', 'W', 'I'};
inline constexpr size_t kWorkIndexOwnerNameSize = 64;
inline constexpr size_t kWorkIndexOwnerSize = 4 + kWorkIndexOwnerNameSize;

// The owner trailer naming `file_name` (cut to 63 bytes).
std::array<uint8_t, kWorkIndexOwnerSize> work_index_owner(const std::string& file_name);

// The owner trailer goes on into the work index's password block, which a
// work index never needs (a file with a password is never opened): there the
// work index files this program writes now record who holds them, so that a
// work index that a sync engine carried over from another machine is not
// taken for one that a program of this machine left behind:
//   0   4   "NXWM"
//   4   16  boot id of the machine (random, drawn at each start)
//   20  u32 process id of the program
//   24  u64 the program's start, in clock ticks after the machine's start
//   32  u16 date, DOS packed, and u16 time, DOS packed (hours * 2048 +
//           minutes * 32 + seconds / 2), when the work index was made
//   36  28  host name, NUL-padded (a longer one cut to 28 bytes)
// Work index files written before hold zero there, and so does the password
// block of a closed file; programs that wrote them read past it, as they
// always did, so a work index with a holder is as good to them as one
// without.
inline constexpr std::array<uint8_t, 4> kWorkIndexHolderMagic = {'N', 'X', 'W', 'M'};
inline constexpr size_t kWorkIndexHostNameSize = 28;

struct WorkIndexHolder {
    MachineId machine;
    ProcessId process;
    DateTime since;  // to the minute and the even second
};

// The password block of a work index held by `holder` (its host name cut to
// kWorkIndexHostNameSize bytes).
std::array<uint8_t, kPasswordBlockSize> encode_work_index_holder(const WorkIndexHolder& holder);
// The holder a work index's password block records; nullopt for one without
// ("NXWM" not there: written before holders were recorded).
std::optional<WorkIndexHolder> decode_work_index_holder(std::span<const uint8_t, kPasswordBlockSize> block);

// Who a work index's holder is, seen from `here`:
//   ThisProgramGone  this machine, and the program is not running (or is
//                    this one, whose close failed): the file was left open
//                    here and is recovered
//   ThisProgramLive  this machine, this start of it, and another program
//                    that runs (where locks do not tell, as they do where
//                    the file system keeps them)
//   OtherMachine     another machine (another host name): the file may
//                    still be open there
// The same host name with another boot id is this machine after a restart,
// whose programs are all gone.
enum class HolderIs : uint8_t { ThisProgramGone, ThisProgramLive, OtherMachine };
HolderIs judge_work_index_holder(const WorkIndexHolder& holder, Machine& here);

struct CardFileHeader {
    uint32_t dead_space = 0;
    uint32_t index_offset = 0;
    uint32_t card_count = 0;
    uint32_t blocks_a = 0;
    uint32_t blocks_b = 0;
    std::array<uint8_t, 4> signature = kCardSignature;
    uint16_t flags = 0;

    bool has_signature() const { return signature == kCardSignature; }
    uint8_t work_file_number() const { return static_cast<uint8_t>(flags & kCardFlagWorkFileMask); }

    void encode(std::span<uint8_t, kCardHeaderSize> out) const;
    static CardFileHeader decode(std::span<const uint8_t, kCardHeaderSize> in);
};

// Size of the index area for `count` cards and the given block counts.
inline uint64_t index_area_size(uint64_t count, uint64_t blocks_a, uint64_t blocks_b) {
    return kIndexEntrySize * count + 4 * (blocks_a + blocks_b + 2) + kPasswordBlockSize;
}

// A card's identity, written when it is appended and never changed:
//   word 1  derived from the state of the card-file handle at the append
//   word 2  high byte: low byte of the card count before the append;
//           low byte: bit 7 the lowest bit of the second, bits 0-6 the
//           lowest seven bits of the hundredths
//   word 3  time, DOS packed (hours * 2048 + minutes * 32 + seconds / 2)
//   word 4  date, DOS packed ((year - 1980) * 512 + month * 32 + day)
struct CardStamp {
    std::array<uint8_t, 8> bytes{};

    uint16_t word(int n) const;  // n = 1 .. 4
    void set_word(int n, uint16_t value);
    bool operator==(const CardStamp&) const = default;
};

struct IndexEntry {
    uint32_t record_offset = 0;
    CardStamp stamp;

    void encode(std::span<uint8_t, kIndexEntrySize> out) const;
    static IndexEntry decode(std::span<const uint8_t, kIndexEntrySize> in);
};

// Index entries as they lie in an index area, kIndexEntrySize bytes each, in
// one pass without a call per entry (an index holds up to 65,535 of them and
// is read and written whole at every open and close). Encoding fills the
// first entries.size() entries of `out`; decoding fills `out` from the first
// out.size() entries of `in`.
void encode_index_entries(std::span<const IndexEntry> entries, std::span<uint8_t> out);
void decode_index_entries(std::span<const uint8_t> in, std::span<IndexEntry> out);

// Index areas are read and written a piece of this many entries at a time,
// so that no copy of a whole index is made in memory: each page of memory a
// run touches for the first time costs more than the work done on it.
inline constexpr size_t kIndexPieceEntries = 4096;

// Writes the index area of `entries` (the entries, the two end markers, the
// password block: `password_block`, at most kPasswordBlockSize bytes, then
// zeros) followed by `behind`, from `offset` on, through `write`, one piece at
// a time.
FsStatus write_index_area(const WriteAt& write, uint64_t offset, std::span<const IndexEntry> entries,
                          std::span<const uint8_t> behind = {}, std::span<const uint8_t> password_block = {});

// "~LW~" + `number` in hexadecimal digits, least significant first
// (1 -> "~LW~1", 16 -> "~LW~01").
std::string work_index_name(unsigned number);

// The n-th (0-based) name tried for a temporary card file: "~LC~1" ...
// "~LC~9", "~LC~91" ... "~LC~99", "~LC~991", ...
std::string temporary_card_file_name(unsigned n);

// The name + ".NEW" of a work index file, or of a journal, was the next
// version of it being written, in earlier versions of this program: only a
// leftover now (card_file_leftovers.h).
inline constexpr std::string_view kWorkIndexUpdateSuffix = ".NEW";

// The changes made to the index since the work index file was written are
// kept in the work journal beside it, named after it + ".J", so that a change
// costs a few bytes instead of a copy of the whole index. Each change is
// appended to the journal with its own check value and synced: a change whose
// append was cut short (a crash in the middle of it) fails its check, and the
// journal ends before it. The check values are chained (each covers the one
// before it), so bytes left behind a shorter change written over a failed
// one never read as a change. Layout:
//   0   4   "NXWA"
//   4   u32 number of cards in the work index file it continues
//   8   64  card file name (no directory), NUL-padded, as in the owner trailer
//   72  u32 check value (journal_check) of bytes 0-71
//   76  change records, each:
//         u8 kind (1 insert, 2 replace, 3 remove), u8 0, u16 0,
//         u32 position (0-based), u32 n, then (insert, replace) n 12-byte
//         index entries: insert puts the n entries before the card at the
//         position, replace sets the entry at the position (n = 1), remove
//         takes out the n cards from the position on (no entries follow);
//         then u32 check value: journal_check of the 4 bytes of the check
//         value before it (the header's for the first change) followed by
//         the record's bytes before its check value
// The header is written with the first change, in the same write. A journal
// shorter than its header, or whose header fails its check, holds no change.
//
// Journals of earlier versions of this program ("NXWJ" in place of "NXWA",
// no check value at 72, the changes without their own, a remove taking out
// one card with n = 0) were replaced whole at each change and end with one
// u32 check value of every byte before it; they are still read, for a file
// such a version left open.
inline constexpr std::string_view kWorkJournalSuffix = ".J";
inline constexpr std::array<uint8_t, 4> kWorkJournalMagic = {'N', 'X', 'W', 'A'};
inline constexpr std::array<uint8_t, 4> kWholeWorkJournalMagic = {'N', 'X', 'W', 'J'};
inline constexpr size_t kWorkJournalNamedSize = 8 + kWorkIndexOwnerNameSize;
inline constexpr size_t kWorkJournalHeaderSize = kWorkJournalNamedSize + 4;
inline constexpr size_t kJournalChangeHeaderSize = 12;
enum class JournalChange : uint8_t { Insert = 1, Replace = 2, Remove = 3 };

// The journal's header for a work index of `count` cards of the file named
// `file_name`, its check value included.
std::array<uint8_t, kWorkJournalHeaderSize> work_journal_header(uint32_t count, const std::string& file_name);
// One change record, its check value (chained to `previous_check`) included:
// `count` cards inserted or replaced (`entries`, as many) or removed.
std::vector<uint8_t> work_journal_change(JournalChange kind, uint32_t position, uint32_t count,
                                         std::span<const IndexEntry> entries, uint32_t previous_check);

// A 32-bit check value of `bytes` that tells a journal written whole from one
// damaged or cut (not a cryptographic hash).
uint32_t journal_check(std::span<const uint8_t> bytes);

// The number n of a work index file name (work_index_name(n), n = 1 ... 255),
// 0 for any other name.
unsigned work_index_number(std::string_view name);
// True for a name temporary_card_file_name gives.
bool is_temporary_card_file_name(std::string_view name);

}  // namespace notionex
