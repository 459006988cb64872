/*
 * Turns the structures of card files, work indexes and work journals into bytes and back, and
 * makes and recognises the names of work index and temporary files. Single index entries go
 * through the same batch routines that the index area and the journal use, so the entry layout is
 * kept in one place. Journal records form a chain: the check value ending the header feeds the
 * first change, and each change's own check value feeds the next.
 */
#include "cards/card_file_format.h"

#include <algorithm>
#include <cassert>

#include "platform/base/little_endian.h"

namespace notionex {

void CardFileHeader::encode(std::span<uint8_t, kCardHeaderSize> out) const {
    store_u32(out, 0, dead_space);
    store_u32(out, 4, index_offset);
    store_u32(out, 8, card_count);
    store_u32(out, 12, blocks_a);
    store_u32(out, 16, blocks_b);
    std::copy(signature.begin(), signature.end(), out.begin() + 20);
    store_u16(out, 24, flags);
}

// Accepts whatever bytes it is given. A caller that needs to know whether this is a card file asks
// has_signature() on the result.
CardFileHeader CardFileHeader::decode(std::span<const uint8_t, kCardHeaderSize> in) {
    CardFileHeader h;
    h.dead_space = load_u32(in, 0);
    h.index_offset = load_u32(in, 4);
    h.card_count = load_u32(in, 8);
    h.blocks_a = load_u32(in, 12);
    h.blocks_b = load_u32(in, 16);
    std::copy_n(in.begin() + 20, 4, h.signature.begin());
    h.flags = load_u16(in, 24);
    return h;
}

// Words count from 1, so word 3 is bytes 4 and 5. The range is checked by assert alone, which a
// build with NDEBUG leaves out.
uint16_t CardStamp::word(int n) const {
    assert(n >= 1 && n <= 4);
    return load_u16(bytes, static_cast<size_t>(n - 1) * 2);
}

void CardStamp::set_word(int n, uint16_t value) {
    assert(n >= 1 && n <= 4);
    store_u16(bytes, static_cast<size_t>(n - 1) * 2, value);
}

void IndexEntry::encode(std::span<uint8_t, kIndexEntrySize> out) const {
    encode_index_entries(std::span(this, 1), out);
}

IndexEntry IndexEntry::decode(std::span<const uint8_t, kIndexEntrySize> in) {
    IndexEntry e;
    decode_index_entries(in, std::span(&e, 1));
    return e;
}

// Bytes of `out` behind the last entry stay as they were. write_index_area passes a buffer larger
// than the entries and fills in the rest itself.
void encode_index_entries(std::span<const IndexEntry> entries, std::span<uint8_t> out) {
    assert(out.size() >= entries.size() * kIndexEntrySize);
    uint8_t* at = out.data();
    for (const IndexEntry& e : entries) {
        store_u32(std::span(at, 4), 0, e.record_offset);
        std::copy(e.stamp.bytes.begin(), e.stamp.bytes.end(), at + 4);
        at += kIndexEntrySize;
    }
}

void decode_index_entries(std::span<const uint8_t> in, std::span<IndexEntry> out) {
    assert(in.size() >= out.size() * kIndexEntrySize);
    const uint8_t* at = in.data();
    for (IndexEntry& e : out) {
        e.record_offset = load_u32(std::span(at, 4), 0);
        std::copy_n(at + 4, e.stamp.bytes.size(), e.stamp.bytes.begin());
        at += kIndexEntrySize;
    }
}

// 10000 entries go out as pieces of 4096, 4096 and 1808, the last being 1808 * 12 + 72 = 21768
// bytes plus `behind`. With no entries the loop still runs once and writes the trailer and
// `behind` alone.
FsStatus write_index_area(const WriteAt& write, uint64_t offset, std::span<const IndexEntry> entries,
                          std::span<const uint8_t> behind, std::span<const uint8_t> password_block) {
    assert(password_block.size() <= kPasswordBlockSize);
    const size_t tail = kIndexTrailerSize + behind.size();
    // Room for the tail is added to a full piece, as the last piece may itself hold
    // kIndexPieceEntries entries.
    std::vector<uint8_t> piece(std::min(entries.size(), kIndexPieceEntries) * kIndexEntrySize + tail);
    size_t done = 0;
    for (;;) {
        const size_t n = std::min(entries.size() - done, kIndexPieceEntries);
        encode_index_entries(entries.subspan(done, n), piece);
        size_t length = n * kIndexEntrySize;
        done += n;
        // The end markers, the password block and what goes behind travel with
        // the last entries.
        if (done == entries.size()) {
            // The buffer is reused, so entries of an earlier, longer piece may still lie here.
            // Without the clearing they would show up in the password block behind a shorter or
            // empty `password_block`.
            std::fill_n(piece.begin() + static_cast<ptrdiff_t>(length), kIndexTrailerSize, uint8_t{0});
            store_u32(piece, length, kIndexMarker);
            store_u32(piece, length + 4, kIndexMarker);
            std::copy(password_block.begin(), password_block.end(),
                      piece.begin() + static_cast<ptrdiff_t>(length + 8));
            std::copy(behind.begin(), behind.end(),
                      piece.begin() + static_cast<ptrdiff_t>(length + kIndexTrailerSize));
            length += tail;
        }
        FsStatus st = write(offset, std::span(piece).first(length));
        if (!st.is_ok() || done == entries.size()) {
            return st;
        }
        offset += length;
    }
}

std::array<uint8_t, kWorkIndexOwnerSize> work_index_owner(const std::string& file_name) {
    std::array<uint8_t, kWorkIndexOwnerSize> out{};
    std::copy(kWorkIndexOwnerMagic.begin(), kWorkIndexOwnerMagic.end(), out.begin());
    // At most 63 bytes are copied into the zeroed array, so the name field ends in a NUL even when
    // the name was cut.
    std::copy_n(file_name.begin(), std::min(file_name.size(), kWorkIndexOwnerNameSize - 1), out.begin() + 4);
    return out;
}

std::array<uint8_t, kPasswordBlockSize> encode_work_index_holder(const WorkIndexHolder& holder) {
    std::array<uint8_t, kPasswordBlockSize> out{};
    std::copy(kWorkIndexHolderMagic.begin(), kWorkIndexHolderMagic.end(), out.begin());
    std::copy(holder.machine.boot_id.begin(), holder.machine.boot_id.end(), out.begin() + 4);
    store_u32(out, 20, holder.process.pid);
    store_u64(out, 24, holder.process.start_ticks);
    const DateTime& t = holder.since;
    // 15 March 2024 packs to 44 * 512 + 3 * 32 + 15 = 22639. The year has seven bits, so 1980 to
    // 2107 fit.
    store_u16(out, 32, static_cast<uint16_t>((t.year - 1980) * 512 + t.month * 32 + t.day));
    // 13:45:31 packs to 13 * 2048 + 45 * 32 + 15 = 28079 and is read back as 13:45:30, since
    // seconds are kept in steps of two.
    store_u16(out, 34, static_cast<uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2));
    const std::string& host = holder.machine.host_name;
    std::copy_n(host.begin(), std::min(host.size(), kWorkIndexHostNameSize), out.begin() + 36);
    return out;
}

std::optional<WorkIndexHolder> decode_work_index_holder(std::span<const uint8_t, kPasswordBlockSize> block) {
    if (!std::equal(kWorkIndexHolderMagic.begin(), kWorkIndexHolderMagic.end(), block.begin())) {
        return std::nullopt;
    }
    WorkIndexHolder holder;
    std::copy_n(block.begin() + 4, holder.machine.boot_id.size(), holder.machine.boot_id.begin());
    holder.process.pid = load_u32(block, 20);
    holder.process.start_ticks = load_u64(block, 24);
    const uint16_t date = load_u16(block, 32);
    const uint16_t time = load_u16(block, 34);
    holder.since.year = 1980 + (date >> 9);
    holder.since.month = (date >> 5) & 15;
    holder.since.day = date & 31;
    // The weekday is not stored; it is worked out again from the date.
    holder.since.weekday = weekday_of(holder.since.year, holder.since.month, holder.since.day);
    holder.since.hour = time >> 11;
    holder.since.minute = (time >> 5) & 63;
    holder.since.second = (time & 31) * 2;
    const auto host = block.subspan(36, kWorkIndexHostNameSize);
    // A host name of the full 28 bytes has no NUL behind it; find then returns the end and the
    // whole field is taken.
    holder.machine.host_name.assign(host.begin(), std::find(host.begin(), host.end(), uint8_t{0}));
    return holder;
}

HolderIs judge_work_index_holder(const WorkIndexHolder& holder, Machine& here) {
    const MachineId me = here.id();
    // Cut just as encode_work_index_holder cuts it, or a machine with a longer name would not
    // recognise its own work index.
    const std::string my_host = me.host_name.substr(0, kWorkIndexHostNameSize);
    if (holder.machine.boot_id == me.boot_id && holder.machine.host_name == my_host) {
        // This program's own (a close that failed left it) is its to recover.
        const bool other_live = holder.process != here.this_process() && here.is_running(holder.process);
        return other_live ? HolderIs::ThisProgramLive : HolderIs::ThisProgramGone;
    }
    // Here the boot id, the host name or both differ. The host name decides, so an equal boot id
    // under another name still counts as OtherMachine.
    return holder.machine.host_name == my_host ? HolderIs::ThisProgramGone : HolderIs::OtherMachine;
}

// The length goes into the starting value, and up to three bytes left after the last full word are
// mixed in singly. Journals on disk hold these values, so a change to any step makes them fail
// their check.
uint32_t journal_check(std::span<const uint8_t> bytes) {
    // A multiply-and-fold hash over 32-bit little-endian words: fast enough
    // that a journal of many thousand entries costs nothing to check.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
    size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        h = (h ^ load_u32(bytes, i)) * 0xFF51AFD7ED558CCDull;
        // Multiplication carries bits upwards only; the shift brings high bits down again so that
        // they affect the low half too.
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) {
        h = (h ^ bytes[i]) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

std::array<uint8_t, kWorkJournalHeaderSize> work_journal_header(uint32_t count,
                                                                const std::string& file_name) {
    std::array<uint8_t, kWorkJournalHeaderSize> header{};
    std::copy(kWorkJournalMagic.begin(), kWorkJournalMagic.end(), header.begin());
    store_u32(header, 4, count);
    const auto owner = work_index_owner(file_name);
    // The owner's four magic bytes are skipped, which puts the 64-byte name at 8 to 71. The check
    // value covers those 72 bytes and so has to be stored last.
    std::copy(owner.begin() + 4, owner.end(), header.begin() + 8);
    store_u32(header, kWorkJournalNamedSize, journal_check(std::span(header).first(kWorkJournalNamedSize)));
    return header;
}

// For a removal `entries` is empty and `count` alone says how many cards go. An insert of one
// entry returns 12 + 12 + 4 = 28 bytes, whose last four are the `previous_check` of the next
// change.
std::vector<uint8_t> work_journal_change(JournalChange kind, uint32_t position, uint32_t count,
                                         std::span<const IndexEntry> entries, uint32_t previous_check) {
    // The check value before it, then the record: the check covers both, and
    // the record is what is written.
    std::vector<uint8_t> bytes(4 + kJournalChangeHeaderSize + entries.size() * kIndexEntrySize + 4, 0);
    store_u32(bytes, 0, previous_check);
    const std::span<uint8_t> record = std::span(bytes).subspan(4);
    record[0] = static_cast<uint8_t>(kind);
    store_u32(record, 4, position);
    store_u32(record, 8, count);
    encode_index_entries(entries, record.subspan(kJournalChangeHeaderSize));
    const size_t body = bytes.size() - 4;
    store_u32(bytes, body, journal_check(std::span(bytes).first(body)));
    // The previous check value was needed for the hash alone; the journal already holds it at the
    // end of what comes before.
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

// 26 is 1A in hexadecimal and gives "~LW~A1". The loop runs at least once, so 0 gives "~LW~0".
std::string work_index_name(unsigned number) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "~LW~";
    do {
        name += kHex[number % 16];
        number /= 16;
    } while (number != 0);
    return name;
}

// Each nine tries add one more leading 9: n = 8 gives "~LC~9", n = 9 gives "~LC~91" and n = 10
// gives "~LC~92". No two values of n share a name.
std::string temporary_card_file_name(unsigned n) {
    return "~LC~" + std::string(n / 9, '9') + static_cast<char>('1' + n % 9);
}

}  // namespace notionex

namespace notionex {

unsigned work_index_number(std::string_view name) {
    constexpr std::string_view kPrefix = "~LW~";
    if (name.size() < kPrefix.size() + 1 || name.size() > kPrefix.size() + 2 || !name.starts_with(kPrefix))
        return 0;
    unsigned number = 0;
    // Read from the end, where the most significant digit stands: "~LW~A1" gives 1, then 1 * 16 +
    // 10 = 26. Lowercase digits are refused.
    for (size_t i = name.size(); i-- > kPrefix.size();) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return 0;
        number = number * 16 + static_cast<unsigned>(digit);
    }
    // "~LW~10" is 1 written with a needless digit: not a name this program gives.
    return number <= kCardFlagWorkFileMask && work_index_name(number) == name ? number : 0;
}

bool is_temporary_card_file_name(std::string_view name) {
    constexpr std::string_view kPrefix = "~LC~";
    // A bare prefix has to be turned away here, since back() below must not be called on an empty
    // view.
    if (!name.starts_with(kPrefix) || name.size() == kPrefix.size())
        return false;
    const std::string_view digits = name.substr(kPrefix.size());
    // Every digit but the last must be 9 and the last 1 to 9: "~LC~93" passes, "~LC~19" does not.
    // The number of digits has no upper limit.
    return digits.substr(0, digits.size() - 1).find_first_not_of('9') == std::string_view::npos &&
           digits.back() >= '1' && digits.back() <= '9';
}

}  // namespace notionex
