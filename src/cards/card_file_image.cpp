#include "cards/card_file_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "cards/card_file_io.h"
#include "platform/base/little_endian.h"

namespace notionex {

// A short read that reports no error is turned into a failure here, so after an ok status callers
// may rely on the whole of `out` being filled.
FsStatus read_exact(File& file, uint64_t offset, std::span<uint8_t> out, DeviceErrorHandler* errors) {
    size_t got = 0;
    FsStatus st = run_with_retry(errors, [&] { return file.read_at(offset, out, &got); });
    if (st.is_ok() && got != out.size()) {
        return FsStatus(FsCode::Other, 0, "the file ends early");
    }
    return st;
}

namespace {

// Room kept behind an index read from a file for the cards a session adds,
// so that adding a few does not copy the whole index.
constexpr size_t index_room_behind(uint64_t count) {
    // An index of 800 cards gets room for 116 more; the fixed 16 gives an empty or small index
    // some room too.
    return static_cast<size_t>(count / 8 + 16);
}

// Where the layout block keeps its own size: the u16 at byte 6 of its header.
constexpr size_t kLayoutBlockSizeOffset = 6;
// The two end markers behind the index entries.
constexpr size_t kIndexMarkersSize = 2 * sizeof(uint32_t);

// Why a stage of reading refuses the file.
struct Refusal {
    OpenStatus status;
    std::string reason;
};
using Stage = std::optional<Refusal>;

// Read errors in the stages below are refused with this status too, so the reason text is what
// tells them from bad contents.
Refusal not_a_card_file(std::string reason) {
    return {OpenStatus::NotCardFile, std::move(reason)};
}

// Checks record offsets: each on a whole record slot from `start`, ending at or
// before `end`, no two alike. Returns the reason for the first fault, or "".
std::string check_entries(const std::vector<IndexEntry>& index, uint64_t start, uint64_t end,
                          uint32_t record_size) {
    // One bit per record slot: no sort, so a big index is checked in one pass.
    const uint64_t slots = end > start ? (end - start) / record_size : 0;
    // The word count is rounded up, so 65 slots take two words. Bits beyond the last slot stay
    // unused, since the range test below keeps entries from reaching them.
    std::vector<uint64_t> taken(static_cast<size_t>((slots + 63) / 64), 0);
    // The slot of an offset by one multiplication instead of a division per
    // entry: with the reciprocal rounded up, the quotient of any 32-bit
    // distance is exact (a record size of 1 has no such reciprocal).
    const uint64_t reciprocal = record_size > 1 ? UINT64_MAX / record_size + 1 : 0;
    for (size_t i = 0; i < index.size(); ++i) {
        const uint64_t off = index[i].record_offset;
        // This test comes before the subtraction below, which would wrap for an offset below
        // `start`. The sum is taken in 64 bits, so an offset near 4 GB does not wrap past `end`.
        if (off < start || off + record_size > end) {
            return "index entry " + std::to_string(i + 1) + " points outside the records";
        }
        const auto distance = static_cast<uint32_t>(off - start);
        const uint64_t slot =
            record_size > 1
                ? static_cast<uint64_t>((static_cast<unsigned __int128>(reciprocal) * distance) >> 64)
                : distance;
        // Multiplying back shows whether the division left a remainder. With records of 100 bytes,
        // a distance of 250 gives slot 2, and 200 is not 250, so the entry starts in the middle of
        // a record.
        if (slot * record_size != distance) {
            return "index entry " + std::to_string(i + 1) + " points outside the records";
        }
        uint64_t& word = taken[static_cast<size_t>(slot / 64)];
        const uint64_t bit = uint64_t{1} << (slot % 64);
        if ((word & bit) != 0) {
            return "two index entries name the same record";
        }
        word |= bit;
    }
    return {};
}

// `bytes` must hold at least `count` entries of 12 bytes; more is allowed, and what follows them
// is ignored.
std::vector<IndexEntry> decode_entries(std::span<const uint8_t> bytes, size_t count) {
    std::vector<IndexEntry> index(count);
    decode_index_entries(bytes, index);
    return index;
}

// Reads `count` index entries from `offset` on into `out`, a piece at a time
// (see kIndexPieceEntries), with room behind them for the cards a session adds.
FsStatus read_index_entries(File& file, uint64_t offset, size_t count, DeviceErrorHandler* errors,
                            std::vector<IndexEntry>* out) {
    out->clear();
    // Reserving before the resize gets the entries and the spare room in one allocation; the other
    // way round, the entries would be moved once more.
    out->reserve(count + index_room_behind(count));
    out->resize(count);
    // A count of 0 gives an empty buffer and skips the loop, so nothing is read and the result is
    // an empty index.
    std::vector<uint8_t> piece(std::min(count, kIndexPieceEntries) * kIndexEntrySize);
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, kIndexPieceEntries);
        const std::span<uint8_t> bytes = std::span(piece).first(n * kIndexEntrySize);
        const FsStatus st = read_exact(file, offset + done * kIndexEntrySize, bytes, errors);
        if (!st.is_ok()) {
            return st;
        }
        decode_index_entries(bytes, std::span(*out).subspan(done, n));
        done += n;
    }
    return FsStatus::ok();
}

// The caller makes sure that 8 bytes can be read from `at`.
bool markers_ok(std::span<const uint8_t> bytes, size_t at) {
    return load_u32(bytes, at) == kIndexMarker && load_u32(bytes, at + 4) == kIndexMarker;
}

// Index entries that follow a change record's header: as many as it counts
// for an insert or a replace, none for a remove.
size_t entries_of(JournalChange kind, uint32_t n) {
    return kind == JournalChange::Remove ? 0 : n;
}

// Applies one change of a work journal to `index`: `n` cards inserted or
// replaced (their entries in `entry_bytes`) or removed. False when it does not
// fit (a position past the cards, a count that the kind does not take).
bool apply_journal_change(JournalChange kind, uint32_t position, uint32_t n,
                          std::span<const uint8_t> entry_bytes, std::vector<IndexEntry>* index) {
    const bool fits = kind == JournalChange::Insert    ? position <= index->size() && n > 0
                      : kind == JournalChange::Replace ? position < index->size() && n == 1
                      : kind == JournalChange::Remove
                          ? n > 0 && position < index->size() && n <= index->size() - position
                          : false;
    if (!fits) {
        return false;
    }
    const std::vector<IndexEntry> entries = decode_entries(entry_bytes, entries_of(kind, n));
    switch (kind) {
        case JournalChange::Insert:
            index->insert(index->begin() + position, entries.begin(), entries.end());
            break;
        case JournalChange::Replace:
            (*index)[position] = entries.front();
            break;
        case JournalChange::Remove:
            index->erase(index->begin() + position, index->begin() + position + n);
            break;
    }
    return true;
}

constexpr const char* kJournalDoesNotFit = "the work journal names a change that does not fit the index";

// The header's claims: the journal is this file's and continues this work index.
std::string check_journal_header(std::span<const uint8_t> bytes, const std::string& path, size_t count) {
    const auto owner = work_index_owner(path_basename(path));
    if (!std::equal(owner.begin() + 4, owner.end(), bytes.begin() + 8)) {
        return "the work journal belongs to another file";
    }
    if (load_u32(bytes, 4) != count) {
        return "the work journal does not continue the work index file";
    }
    return {};
}

// A journal of an earlier version, replaced whole at each change: one check
// value at its end covers it all.
std::string replay_whole_journal(std::span<const uint8_t> bytes, const std::string& path,
                                 std::vector<IndexEntry>* index) {
    if (bytes.size() < kWorkJournalNamedSize + 4) {
        return "the work journal has the wrong size";
    }
    const size_t body = bytes.size() - 4;
    if (journal_check(bytes.first(body)) != load_u32(bytes, body)) {
        return "the work journal is damaged";
    }
    if (std::string problem = check_journal_header(bytes, path, index->size()); !problem.empty()) {
        return problem;
    }
    for (size_t at = kWorkJournalNamedSize; at < body;) {
        if (body - at < kJournalChangeHeaderSize) {
            return "the work journal is damaged";
        }
        const auto kind = static_cast<JournalChange>(bytes[at]);
        const uint32_t position = load_u32(bytes, at + 4);
        const uint32_t n = load_u32(bytes, at + 8);
        at += kJournalChangeHeaderSize;
        if (n > (body - at) / kIndexEntrySize) {
            return "the work journal is damaged";
        }
        // A remove of one card, written with no entries (n = 0).
        const bool fits = kind == JournalChange::Remove
                              ? n == 0 && apply_journal_change(kind, position, 1, {}, index)
                              : apply_journal_change(kind, position, n, bytes.subspan(at), index);
        if (!fits) {
            return kJournalDoesNotFit;
        }
        at += size_t{n} * kIndexEntrySize;
    }
    return {};
}

// A journal whose changes were appended one by one, each with its own check
// value: it ends at the first change that is cut short or fails its check
// (one that a crash cut off while it was being appended, never reported as
// made), and a header cut short or failing its check holds no change.
std::string replay_appended_journal(std::span<const uint8_t> bytes, const std::string& path,
                                    std::vector<IndexEntry>* index) {
    if (bytes.size() < kWorkJournalHeaderSize ||
        journal_check(bytes.first(kWorkJournalNamedSize)) != load_u32(bytes, kWorkJournalNamedSize)) {
        return {};
    }
    if (std::string problem = check_journal_header(bytes, path, index->size()); !problem.empty()) {
        return problem;
    }
    uint32_t previous = load_u32(bytes, kWorkJournalNamedSize);
    std::vector<uint8_t> checked;
    for (size_t at = kWorkJournalHeaderSize; bytes.size() - at >= kJournalChangeHeaderSize + 4;) {
        const auto kind = static_cast<JournalChange>(bytes[at]);
        const uint32_t n = load_u32(bytes, at + 8);
        if (entries_of(kind, n) > (bytes.size() - at - kJournalChangeHeaderSize - 4) / kIndexEntrySize) {
            break;
        }
        const size_t length = kJournalChangeHeaderSize + entries_of(kind, n) * kIndexEntrySize;
        checked.resize(4 + length);
        store_u32(checked, 0, previous);
        std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), length, checked.begin() + 4);
        const uint32_t check = journal_check(checked);
        if (check != load_u32(bytes, at + length)) {
            break;
        }
        if (!apply_journal_change(kind, load_u32(bytes, at + 4), n,
                                  bytes.subspan(at + kJournalChangeHeaderSize), index)) {
            return kJournalDoesNotFit;
        }
        previous = check;
        at += length + 4;
    }
    return {};
}

// Applies the work journal beside the work index file `work_path` (if there
// is one) to `index`. Returns the reason when the journal is not one of this
// program's or does not continue this work index of this file, or "".
std::string replay_work_journal(FileSystem& fs, const std::string& work_path, const std::string& path,
                                DeviceErrorHandler* errors, std::vector<IndexEntry>* index) {
    const std::string journal_path = work_path + std::string(kWorkJournalSuffix);
    std::unique_ptr<File> journal;
    FsStatus st = run_with_retry(errors, [&] {
        return fs.open_locked(journal_path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Shared,
                              &journal, AtName::RefuseLink);
    });
    if (st.code() == FsCode::NotFound) {
        return {};  // no change since the work index file was written
    }
    if (!st.is_ok()) {
        return st.code() == FsCode::InUse ? "the work journal is in use by another program" : st.message();
    }
    uint64_t size = 0;
    st = journal->size(&size);
    if (!st.is_ok()) {
        return st.message();
    }
    // A fresh work index is started once the journal outgrows the index, and
    // each change adds at least one card's worth of records to the file, so
    // no journal of this program's can be larger than this.
    if (size > (uint64_t{1} << 31)) {
        return "the work journal has the wrong size";
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    st = read_exact(*journal, 0, bytes, errors);
    if (!st.is_ok()) {
        return st.message();
    }
    const auto magic_is = [&](const std::array<uint8_t, 4>& magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (bytes.size() < kWorkJournalMagic.size() || magic_is(kWorkJournalMagic)) {
        return replay_appended_journal(bytes, path, index);
    }
    if (magic_is(kWholeWorkJournalMagic)) {
        return replay_whole_journal(bytes, path, index);
    }
    return "the work journal is damaged";
}

// Reads the work index file a left-open file names and checks that it is
// whole and belongs to this file, then applies its journal. Our own work
// index files name their file in the owner trailer; one without it (left by
// another program) is judged by its contents, among them the header's card
// count, which that program keeps at most one change behind the index.
std::string read_work_index(FileSystem& fs, const CardFileImage& image, const std::string& path,
                            DeviceErrorHandler* errors, std::vector<IndexEntry>* out,
                            std::optional<WorkIndexHolder>* holder) {
    std::unique_ptr<File> work;
    FsStatus st = run_with_retry(errors, [&] {
        return fs.open_locked(image.work_index_path, OpenMode::OpenExisting, Access::ReadOnly,
                              LockKind::Shared, &work, AtName::RefuseLink);
    });
    if (!st.is_ok()) {
        if (st.code() == FsCode::InUse)
            return "the work index file is in use by another program";
        return st.code() == FsCode::NotFound ? "the work index file is missing" : st.message();
    }
    uint64_t size = 0;
    st = work->size(&size);
    if (!st.is_ok()) {
        return st.message();
    }
    // With the owner trailer or without it: 68 is no multiple of 12, so the
    // size tells which.
    const bool has_owner = size >= kIndexTrailerSize + kWorkIndexOwnerSize &&
                           (size - kIndexTrailerSize - kWorkIndexOwnerSize) % kIndexEntrySize == 0;
    const uint64_t area = has_owner ? size - kWorkIndexOwnerSize : size;
    if (area < kIndexTrailerSize || (area - kIndexTrailerSize) % kIndexEntrySize != 0 ||
        size > image.file_size + kIndexTrailerSize + kWorkIndexOwnerSize) {
        return "the work index file has the wrong size";
    }
    uint64_t count = (area - kIndexTrailerSize) / kIndexEntrySize;
    uint64_t header_count = image.header.card_count;
    if (!has_owner && (count + 1 < header_count || count > header_count + 1)) {
        return "the work index file does not match the card count";
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    st = read_exact(*work, 0, bytes, errors);
    if (!st.is_ok()) {
        return st.message();
    }
    if (!markers_ok(bytes, static_cast<size_t>(count * kIndexEntrySize))) {
        return "the work index file has no end markers";
    }
    if (has_owner) {
        const auto owner = work_index_owner(path_basename(path));
        if (!std::equal(owner.begin(), owner.end(), bytes.begin() + static_cast<ptrdiff_t>(area))) {
            return "the work index file belongs to another file";
        }
        // Who holds it counts even when what follows finds it damaged: a
        // file open on another machine is not rebuilt here either way.
        *holder = decode_work_index_holder(std::span(bytes)
                                               .subspan(static_cast<size_t>(count * kIndexEntrySize) + 8)
                                               .first<kPasswordBlockSize>());
    }
    std::vector<IndexEntry> index = decode_entries(bytes, static_cast<size_t>(count));
    // The work index file holds cards that were in the file when it was
    // written: all below the header's index offset, which only grows.
    uint64_t end =
        std::min<uint64_t>(image.file_size, uint64_t{image.header.index_offset} + image.record_size());
    std::string problem = check_entries(index, image.record_area_start(), end, image.record_size());
    if (!problem.empty()) {
        return "the work index file is damaged: " + problem;
    }
    if (has_owner) {
        problem = replay_work_journal(fs, image.work_index_path, path, errors, &index);
        if (!problem.empty()) {
            return problem;
        }
        problem = check_entries(index, image.record_area_start(), image.file_size, image.record_size());
        if (!problem.empty()) {
            return "the work journal is damaged: " + problem;
        }
    }
    *out = std::move(index);
    return {};
}

// Takes every record slot below `end` that looks like a card, in file order.
FsStatus rebuild_index(File& file, const CardFileImage& image, uint64_t end, DeviceErrorHandler* errors,
                       std::vector<IndexEntry>* out) {
    out->clear();
    uint32_t r = image.record_size();
    std::vector<uint8_t> chunk;
    for (uint64_t off = image.record_area_start(); off + r <= end;) {
        // The loop condition guarantees one whole record, so n is at least 1 and the scan moves
        // forward. A remainder shorter than a record is not read.
        uint64_t n = std::min<uint64_t>(kRecordsPerChunk, (end - off) / r);
        chunk.resize(static_cast<size_t>(n * r));
        FsStatus st = read_exact(file, off, chunk, errors);
        if (!st.is_ok()) {
            return st;
        }
        for (uint64_t i = 0; i < n; ++i) {
            // A deleted or superseded card whose bytes are still in its slot passes this test as
            // well, so a rebuilt index can hold cards the old one had dropped.
            if (looks_like_card(image.layout, std::span(chunk).subspan(static_cast<size_t>(i * r), r))) {
                IndexEntry e;
                // The stamp stays zero, since the slot does not tell it; recover_open_card_file
                // makes new stamps for such an index. The offset fits 32 bits because read_header
                // refuses larger files.
                e.record_offset = static_cast<uint32_t>(off + i * r);
                out->push_back(e);
            }
        }
        off += n * r;
    }
    return FsStatus::ok();
}

// The index is emptied so that a half-read one does not leave with a refused image. The other
// fields stay, and recover_card_file still reports `left_open` from them.
CardFileImage refuse(CardFileImage image, OpenStatus status, std::string reason) {
    image.status = status;
    image.reason = std::move(reason);
    image.index.clear();
    return image;
}

// The file's size and its header, which must carry the signature.
Stage read_header(File& file, CardFileImage& image, DeviceErrorHandler* errors) {
    FsStatus st = run_with_retry(errors, [&] { return file.size(&image.file_size); });
    if (!st.is_ok())
        return not_a_card_file(st.message());
    // The size is tested before the header is read, which gives a very short file this reason and
    // not the general one for a file that ends early.
    if (image.file_size < kCardHeaderSize)
        return not_a_card_file("shorter than a card file header");
    // Every offset in a card file is 32-bit: past 4 GB they would wrap.
    if (image.file_size > kMaxCardFileSize)
        return not_a_card_file("larger than 4 GB, which no card file can be");
    std::array<uint8_t, kCardHeaderSize> header_bytes{};
    st = read_exact(file, 0, header_bytes, errors);
    if (!st.is_ok())
        return not_a_card_file(st.message());
    image.header = CardFileHeader::decode(header_bytes);
    if (!image.header.has_signature())
        return not_a_card_file("no card file signature");
    return std::nullopt;
}

// The layout block behind the header, which must match `expected` when given.
Stage read_layout(File& file, CardFileImage& image, const CardLayout* expected, DeviceErrorHandler* errors) {
    // The block is read twice: first its fixed-size header, which holds the length of the whole,
    // then all of it from the start.
    std::array<uint8_t, CardLayout::kHeaderSize> layout_header{};
    if (image.file_size < kCardLayoutBlockOffset + layout_header.size())
        return not_a_card_file("the layout block is cut short");
    FsStatus st = read_exact(file, kCardLayoutBlockOffset, layout_header, errors);
    if (!st.is_ok())
        return not_a_card_file(st.message());
    const uint16_t block_size = load_u16(layout_header, kLayoutBlockSizeOffset);
    // A length below the header's own size cannot be right, and one past the end of the file would
    // make the second read fail. The sum is formed in 64 bits.
    if (block_size < CardLayout::kHeaderSize ||
        kCardLayoutBlockOffset + uint64_t{block_size} > image.file_size)
        return not_a_card_file("the layout block is cut short");
    std::vector<uint8_t> block(block_size);
    st = read_exact(file, kCardLayoutBlockOffset, block, errors);
    if (!st.is_ok())
        return not_a_card_file(st.message());
    std::string reason;
    if (!CardLayout::from_block(block, &image.layout, &reason))
        return not_a_card_file("the layout block is damaged: " + reason);
    image.layout.clear_buffer();
    // A null `expected` accepts whatever layout the file has. This test runs before the one for a
    // password, so a protected file with another layout is reported as a mismatch.
    if (expected != nullptr && !expected->matches(image.layout))
        return Refusal{OpenStatus::LayoutMismatch, "the file's layout \"" + image.layout.name() +
                                                       "\" does not match \"" + expected->name() + "\""};
    return std::nullopt;
}

// What the file holds that this program does not open: a password, stored blocks.
Stage check_supported(const CardFileImage& image) {
    // The password is looked at first and has a status of its own; a file with both a password and
    // stored blocks is reported as protected.
    if ((image.header.flags & kCardFlagPassword) != 0)
        return Refusal{OpenStatus::PasswordRefused, "the file has a password"};
    // With block counts other than 0 refused here, the later stages can work out the size of the
    // index area with 0 for both.
    if (image.header.blocks_a != 0 || image.header.blocks_b != 0)
        return not_a_card_file("the file holds stored blocks, which are not supported");
    return std::nullopt;
}

// The index of a closed file, at the header's index offset `x`; `*problem`
// says what is wrong with it (then it is rebuilt, or the file refused).
Stage read_data_file_index(File& file, CardFileImage& image, uint64_t x, bool x_valid, DamagedIndex damaged,
                           DeviceErrorHandler* errors, std::string* problem) {
    const uint64_t start = image.record_area_start();
    const uint64_t count = image.header.card_count;
    if (!x_valid) {
        *problem = "the index offset does not point behind the records";
    } else if (x + index_area_size(count, 0, 0) > image.file_size) {
        *problem = "the index is cut short";
    } else {
        // The markers first: an index without them is not read.
        std::array<uint8_t, kIndexMarkersSize> markers{};
        // The markers stand straight behind the entries: with x = 5,000 and 10 cards they are at
        // 5,120. The test above has made sure that the file reaches that far.
        FsStatus st = read_exact(file, x + count * kIndexEntrySize, markers, errors);
        const bool marked = st.is_ok() && markers_ok(markers, 0);
        if (marked) {
            st = read_index_entries(file, x, static_cast<size_t>(count), errors, &image.index);
        }
        // A failed read refuses the file even when a damaged index may be rebuilt, because it says
        // nothing about whether the index is sound.
        if (!st.is_ok())
            return not_a_card_file(st.message());
        if (!marked) {
            *problem = "the index has no end markers";
        } else {
            *problem = check_entries(image.index, start, x, image.record_size());
        }
    }
    // Without a refusal the caller sees the text in `*problem` and rebuilds. Entries that failed
    // the check may still be in `image.index`; rebuild_index clears them first.
    if (!problem->empty())
        return damaged == DamagedIndex::Refuse ? Stage(not_a_card_file(*problem)) : std::nullopt;
    image.index_source = IndexSource::DataFile;
    image.record_area_end = static_cast<uint32_t>(x);
    // For 10 cards the index area takes 192 bytes, so with x = 5,000 a file of 5,200 bytes has 8
    // left over. The difference cannot go below 0, as a shorter file was caught as cut short. The
    // warning makes recovery rewrite the file.
    image.trailing_bytes = image.file_size - (x + index_area_size(count, 0, 0));
    if (image.trailing_bytes != 0)
        image.warnings.push_back(std::to_string(image.trailing_bytes) + " bytes after the end of the index");
    return std::nullopt;
}

// The index of a file left open: its work index beside it; `*problem` says
// what is wrong with it (then it is rebuilt).
void read_left_open_index(FileSystem& fs, CardFileImage& image, const std::string& path, uint64_t x,
                          bool x_valid, DeviceErrorHandler* errors, std::string* problem) {
    image.work_index_path = path_join(path_dirname(path), work_index_name(image.header.work_file_number()));
    if (!x_valid)
        image.work_index_problem = "the header's index offset is damaged";
    else
        image.work_index_problem =
            read_work_index(fs, image, path, errors, &image.index, &image.work_index_holder);
    if (!image.work_index_problem.empty()) {
        *problem = image.work_index_problem;
        return;
    }
    image.index_source = IndexSource::WorkIndex;
    uint64_t end = x;
    for (const auto& e : image.index)
        end = std::max<uint64_t>(end, uint64_t{e.record_offset} + image.record_size());
    image.record_area_end = static_cast<uint32_t>(end);
}

// The index rebuilt from the records below `end`: every slot there was
// written as a record once; slots past it may hold an old index.
Stage rebuild_from_records(File& file, CardFileImage& image, uint64_t end, const std::string& problem,
                           DeviceErrorHandler* errors) {
    const FsStatus st = rebuild_index(file, image, end, errors, &image.index);
    if (!st.is_ok())
        return not_a_card_file(st.message());
    image.index_source = IndexSource::Records;
    image.record_area_end = static_cast<uint32_t>(end);
    // recover_open_card_file quotes the last warning as the cause of the rebuild, so nothing may
    // be added behind this one for a rebuilt index.
    image.warnings.push_back(problem);
    return std::nullopt;
}

// The room the records take that no card holds, held to the header's counter
// when the header's index was used.
void count_dead_space(CardFileImage& image) {
    // With a record area of 4,000 bytes and 30 cards of 100 bytes, 1,000 bytes are dead. The
    // result cannot go below 0, because the entries lie inside the area and no two share a slot.
    const uint64_t live = uint64_t{image.record_size()} * image.index.size();
    image.dead_space = static_cast<uint32_t>(image.record_area_end - image.record_area_start() - live);
    // A difference is a warning and not a refusal, but it is enough to make recovery rewrite the
    // file.
    if (image.index_source == IndexSource::DataFile && image.dead_space != image.header.dead_space)
        image.warnings.push_back("the dead-space counter says " + std::to_string(image.header.dead_space) +
                                 ", the records show " + std::to_string(image.dead_space));
}

// The header and the layout, and whether this program can take the file.
Stage read_head(File& file, CardFileImage& image, const CardLayout* expected, DeviceErrorHandler* errors) {
    // A stage runs only if the one before did not refuse, since read_layout needs the file size
    // and check_supported the header that read_header stores.
    Stage refused = read_header(file, image, errors);
    if (!refused)
        refused = read_layout(file, image, expected, errors);
    if (!refused)
        refused = check_supported(image);
    return refused;
}

}  // namespace

CardFileImage read_card_file_image(FileSystem& fs, File& file, const std::string& path,
                                   const CardLayout* expected, DamagedIndex damaged,
                                   DeviceErrorHandler* errors) {
    CardFileImage image;
    Stage refused = read_head(file, image, expected, errors);
    if (refused)
        return refuse(std::move(image), refused->status, std::move(refused->reason));

    const uint64_t start = image.record_area_start();
    const uint32_t r = image.record_size();
    const uint64_t x = image.header.index_offset;
    // The order of the tests matters, since x - start would wrap for an x below `start`. With
    // start = 500 and records of 100 bytes, 1,200 is valid and 1,250 is not.
    const bool x_valid = x >= start && (x - start) % r == 0 && x <= image.file_size;
    // The end of the whole record slots, for rebuilding when the header's index
    // offset cannot be trusted.
    const uint64_t slots_end = image.file_size < start ? start : start + (image.file_size - start) / r * r;
    // If the header's offset is bad, the scan ends at the last whole slot: with start = 500,
    // records of 100 bytes and a file of 1,275 bytes that is 1,200.
    image.left_open = image.header.work_file_number() != 0;
    std::string index_problem;
    if (!image.left_open)
        refused = read_data_file_index(file, image, x, x_valid, damaged, errors, &index_problem);
    else
        read_left_open_index(fs, image, path, x, x_valid, errors, &index_problem);
    // A valid offset is preferred as the end of the scan, because the bytes behind it may be index
    // data that could pass for cards.
    if (!refused && !index_problem.empty())
        refused = rebuild_from_records(file, image, x_valid ? x : slots_end, index_problem, errors);
    if (refused)
        return refuse(std::move(image), refused->status, std::move(refused->reason));

    // This needs the index, its source and the end of the record area, which the index stages
    // above have set by now.
    count_dead_space(image);
    image.status = OpenStatus::Success;
    return image;
}

// Reads the header and layout alone, for callers that do not need the cards. `image.index` stays
// empty whatever the header's card count says, and the record area's end and the dead space are
// not worked out. Any layout is accepted.
CardFileImage read_card_file_head(File& file, DeviceErrorHandler* errors) {
    CardFileImage image;
    Stage refused = read_head(file, image, nullptr, errors);
    if (refused)
        return refuse(std::move(image), refused->status, std::move(refused->reason));
    image.left_open = image.header.work_file_number() != 0;
    image.status = OpenStatus::Success;
    return image;
}

}  // namespace notionex
