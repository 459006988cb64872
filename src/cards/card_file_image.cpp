#include "cards/card_file_image.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "cards/count_text.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"

namespace notionex {

namespace {

// Records moved per read or write when whole files are copied.
constexpr uint32_t kRecordsPerChunk = 256;
// Temporary names tried before giving up.
constexpr unsigned kTemporaryNameTries = 32;
// The largest file that 32-bit offsets span.
constexpr uint64_t kMaxCardFileSize = 0xFFFFFFFFull;

// Room kept behind an index read from a file for the cards a session adds,
// so that adding a few does not copy the whole index.
constexpr size_t index_room_behind(uint64_t count) {
    return static_cast<size_t>(count / 8 + 16);
}

FsStatus read_exact(File& file, uint64_t offset, std::span<uint8_t> out, DeviceErrorHandler* errors) {
    size_t got = 0;
    FsStatus st = run_with_retry(errors, [&] { return file.read_at(offset, out, &got); });
    if (st.is_ok() && got != out.size()) {
        return FsStatus(FsCode::Other, 0, "the file ends early");
    }
    return st;
}

bool all_zero(std::span<const uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

bool has_nul(std::span<const uint8_t> bytes) {
    return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

// Checks record offsets: each on a whole record slot from `start`, ending at or
// before `end`, no two alike. Returns the reason for the first fault, or "".
std::string check_entries(const std::vector<IndexEntry>& index, uint64_t start, uint64_t end,
                          uint32_t record_size) {
    // One bit per record slot: no sort, so a big index is checked in one pass.
    const uint64_t slots = end > start ? (end - start) / record_size : 0;
    std::vector<uint64_t> taken(static_cast<size_t>((slots + 63) / 64), 0);
    // The slot of an offset by one multiplication instead of a division per
    // entry: with the reciprocal rounded up, the quotient of any 32-bit
    // distance is exact (a record size of 1 has no such reciprocal).
    const uint64_t reciprocal = record_size > 1 ? UINT64_MAX / record_size + 1 : 0;
    for (size_t i = 0; i < index.size(); ++i) {
        const uint64_t off = index[i].record_offset;
        if (off < start || off + record_size > end) {
            return "index entry " + std::to_string(i + 1) + " points outside the records";
        }
        const auto distance = static_cast<uint32_t>(off - start);
        const uint64_t slot =
            record_size > 1
                ? static_cast<uint64_t>((static_cast<unsigned __int128>(reciprocal) * distance) >> 64)
                : distance;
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
    out->reserve(count + index_room_behind(count));
    out->resize(count);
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
        uint64_t n = std::min<uint64_t>(kRecordsPerChunk, (end - off) / r);
        chunk.resize(static_cast<size_t>(n * r));
        FsStatus st = read_exact(file, off, chunk, errors);
        if (!st.is_ok()) {
            return st;
        }
        for (uint64_t i = 0; i < n; ++i) {
            if (looks_like_card(image.layout, std::span(chunk).subspan(static_cast<size_t>(i * r), r))) {
                IndexEntry e;
                e.record_offset = static_cast<uint32_t>(off + i * r);
                out->push_back(e);
            }
        }
        off += n * r;
    }
    return FsStatus::ok();
}

CardFileImage refuse(CardFileImage image, OpenStatus status, std::string reason) {
    image.status = status;
    image.reason = std::move(reason);
    image.index.clear();
    return image;
}

}  // namespace

std::string card_fault(const CardLayout& layout, std::span<const uint8_t> record) {
    if (record.size() != layout.buffer_size()) {
        return "a record of the wrong size";
    }
    for (const auto& f : layout.fields()) {
        if (f.is_button()) {
            continue;
        }
        auto data = record.subspan(f.data_offset, f.data_size);
        if (f.is_multi_line()) {
            if (const uint16_t lines = MultiLineText::line_count(data); lines > f.max_lines) {
                return "a field with more lines than it can hold (" + f.name + ": " + std::to_string(lines) +
                       ", at most " + std::to_string(f.max_lines) + ")";
            }
            if (!has_nul(data.subspan(MultiLineText::kHeaderSize))) {
                return "a field without its end (" + f.name + " has no NUL)";
            }
        } else if (f.type == kFieldTypeText && !has_nul(data)) {
            return "a field without its end (" + f.name + " has no NUL)";
        }
    }
    return {};
}

bool mend_card(const CardLayout& layout, std::span<uint8_t> record, bool* cut_text) {
    bool changed = false;
    if (cut_text != nullptr) {
        *cut_text = false;
    }
    for (const auto& f : layout.fields()) {
        if (f.is_button() || record.size() != layout.buffer_size()) {
            continue;
        }
        auto data = record.subspan(f.data_offset, f.data_size);
        if (f.is_multi_line()) {
            if (MultiLineText::line_count(data) > f.max_lines) {
                // The lines the text holds, as far as the field allows.
                const auto text = data.subspan(MultiLineText::kHeaderSize);
                const auto end = std::find(text.begin(), text.end(), uint8_t{0});
                const size_t present =
                    end == text.begin()
                        ? 0
                        : 1 + size_t(std::count(text.begin(), end, MultiLineText::kLineSeparator));
                store_u16(data, MultiLineText::kLineCountOffset,
                          static_cast<uint16_t>(std::min<size_t>(present, f.max_lines)));
                changed = true;
            }
            data = data.subspan(MultiLineText::kHeaderSize);
        } else if (f.type != kFieldTypeText) {
            continue;
        }
        if (!has_nul(data)) {
            data.back() = 0;
            changed = true;
            if (cut_text != nullptr) {
                *cut_text = true;
            }
        }
    }
    return changed;
}

CardsToMend cards_to_mend(File& file, const CardFileImage& image, DeviceErrorHandler* errors) {
    CardsToMend found;
    const uint32_t r = image.record_size();
    const auto count = static_cast<uint32_t>(image.index.size());
    const auto read_records = records_from(file, image.index, r, errors);
    std::vector<uint8_t> chunk;
    const auto look_at = [&](uint32_t card, std::span<uint8_t> record) {
        if (card_fault(image.layout, record).empty()) {
            return;
        }
        bool cut = false;
        (void)mend_card(image.layout, record, &cut);
        found.mended.push_back(card + 1);
        if (cut) {
            found.cut.push_back(card + 1);
        }
    };
    for (uint32_t first = 0; first < count; first += kRecordsPerChunk) {
        const uint32_t n = std::min(kRecordsPerChunk, count - first);
        chunk.resize(size_t{n} * r);
        const bool read_all = read_records(first, n, chunk).is_ok();
        for (uint32_t i = 0; i < n; ++i) {
            auto record = std::span(chunk).subspan(size_t{i} * r, r);
            // One by one where the run could not be read, to find which.
            if (!read_all && !read_records(first + i, 1, record).is_ok()) {
                found.unreadable.push_back(first + i + 1);
                continue;
            }
            look_at(first + i, record);
        }
    }
    return found;
}

std::vector<std::string> card_file_faults(File& file, const CardFileImage& image,
                                          DeviceErrorHandler* errors) {
    // A file left open has its warnings in what recovery found, not in it.
    std::vector<std::string> faults = image.left_open ? std::vector<std::string>{} : image.warnings;
    const uint32_t r = image.record_size();
    const auto count = static_cast<uint32_t>(image.index.size());
    const auto read_records = records_from(file, image.index, r, errors);
    std::vector<uint8_t> chunk;
    for (uint32_t first = 0; first < count; first += kRecordsPerChunk) {
        const uint32_t n = std::min(kRecordsPerChunk, count - first);
        chunk.resize(size_t{n} * r);
        if (!read_records(first, n, chunk).is_ok()) {
            // One by one, to name the card that cannot be read.
            for (uint32_t i = 0; i < n; ++i) {
                auto record = std::span(chunk).subspan(size_t{i} * r, r);
                if (!read_records(first + i, 1, record).is_ok()) {
                    faults.push_back("card " + std::to_string(first + i + 1) + " cannot be read");
                } else if (std::string fault = card_fault(image.layout, record); !fault.empty()) {
                    faults.push_back("card " + std::to_string(first + i + 1) + " has " + fault);
                }
            }
            continue;
        }
        for (uint32_t i = 0; i < n; ++i) {
            const auto record = std::span(chunk).subspan(size_t{i} * r, r);
            if (std::string fault = card_fault(image.layout, record); !fault.empty()) {
                faults.push_back("card " + std::to_string(first + i + 1) + " has " + fault);
            }
        }
    }
    return faults;
}

namespace {

// The note's name, and its bytes: "NXCW", a version byte and three zero
// bytes, the device, inode, size and time of change (u64 each), and the check
// value (journal_check) of everything before it.
constexpr const char* kWholeNoteName = "notionex.checked";
constexpr std::array<uint8_t, 4> kWholeNoteMagic = {'N', 'X', 'C', 'W'};
constexpr uint8_t kWholeNoteVersion = 1;
constexpr size_t kWholeNoteSize = 8 + 4 * 8 + 4;

std::optional<std::array<uint8_t, kWholeNoteSize>> whole_note_of(File& file, FileVersion* version = nullptr) {
    FileVersion v;
    if (!file.version(&v).is_ok()) {
        return std::nullopt;
    }
    if (version != nullptr) {
        *version = v;
    }
    std::array<uint8_t, kWholeNoteSize> note{};
    std::copy(kWholeNoteMagic.begin(), kWholeNoteMagic.end(), note.begin());
    note[4] = kWholeNoteVersion;
    store_u64(note, 8, v.identity.device);
    store_u64(note, 16, v.identity.inode);
    store_u64(note, 24, v.size);
    store_u64(note, 32, static_cast<uint64_t>(v.modified_ns));
    store_u32(note, 40, journal_check(std::span(note).first(40)));
    return note;
}

}  // namespace

bool noted_whole(File& file) {
    std::vector<uint8_t> stored;
    const auto now = whole_note_of(file);
    return now && file.read_note(kWholeNoteName, &stored).is_ok() &&
           std::equal(stored.begin(), stored.end(), now->begin(), now->end());
}

void note_whole(File& file, WholeBecause because) {
    if (because == WholeBecause::Written && !file.set_changed_now().is_ok()) {
        return;
    }
    FileVersion version;
    const auto now = whole_note_of(file, &version);
    if (now && (because == WholeBecause::Written || !version.changed_lately)) {
        (void)file.write_note(kWholeNoteName, *now);
    }
}

bool looks_like_card(const CardLayout& layout, std::span<const uint8_t> record) {
    return record.size() == layout.buffer_size() && !all_zero(record) && card_fault(layout, record).empty();
}

namespace {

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

Refusal not_a_card_file(std::string reason) {
    return {OpenStatus::NotCardFile, std::move(reason)};
}

// The file's size and its header, which must carry the signature.
Stage read_header(File& file, CardFileImage& image, DeviceErrorHandler* errors) {
    FsStatus st = run_with_retry(errors, [&] { return file.size(&image.file_size); });
    if (!st.is_ok())
        return not_a_card_file(st.message());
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
    std::array<uint8_t, CardLayout::kHeaderSize> layout_header{};
    if (image.file_size < kCardLayoutBlockOffset + layout_header.size())
        return not_a_card_file("the layout block is cut short");
    FsStatus st = read_exact(file, kCardLayoutBlockOffset, layout_header, errors);
    if (!st.is_ok())
        return not_a_card_file(st.message());
    const uint16_t block_size = load_u16(layout_header, kLayoutBlockSizeOffset);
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
    if (expected != nullptr && !expected->matches(image.layout))
        return Refusal{OpenStatus::LayoutMismatch, "the file's layout \"" + image.layout.name() +
                                                       "\" does not match \"" + expected->name() + "\""};
    return std::nullopt;
}

// What the file holds that this program does not open: a password, stored blocks.
Stage check_supported(const CardFileImage& image) {
    if ((image.header.flags & kCardFlagPassword) != 0)
        return Refusal{OpenStatus::PasswordRefused, "the file has a password"};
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
        FsStatus st = read_exact(file, x + count * kIndexEntrySize, markers, errors);
        const bool marked = st.is_ok() && markers_ok(markers, 0);
        if (marked) {
            st = read_index_entries(file, x, static_cast<size_t>(count), errors, &image.index);
        }
        if (!st.is_ok())
            return not_a_card_file(st.message());
        if (!marked) {
            *problem = "the index has no end markers";
        } else {
            *problem = check_entries(image.index, start, x, image.record_size());
        }
    }
    if (!problem->empty())
        return damaged == DamagedIndex::Refuse ? Stage(not_a_card_file(*problem)) : std::nullopt;
    image.index_source = IndexSource::DataFile;
    image.record_area_end = static_cast<uint32_t>(x);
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
    image.warnings.push_back(problem);
    return std::nullopt;
}

// The room the records take that no card holds, held to the header's counter
// when the header's index was used.
void count_dead_space(CardFileImage& image) {
    const uint64_t live = uint64_t{image.record_size()} * image.index.size();
    image.dead_space = static_cast<uint32_t>(image.record_area_end - image.record_area_start() - live);
    if (image.index_source == IndexSource::DataFile && image.dead_space != image.header.dead_space)
        image.warnings.push_back("the dead-space counter says " + std::to_string(image.header.dead_space) +
                                 ", the records show " + std::to_string(image.dead_space));
}

}  // namespace

namespace {

// The header and the layout, and whether this program can take the file.
Stage read_head(File& file, CardFileImage& image, const CardLayout* expected, DeviceErrorHandler* errors) {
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
    const bool x_valid = x >= start && (x - start) % r == 0 && x <= image.file_size;
    // The end of the whole record slots, for rebuilding when the header's index
    // offset cannot be trusted.
    const uint64_t slots_end = image.file_size < start ? start : start + (image.file_size - start) / r * r;
    image.left_open = image.header.work_file_number() != 0;
    std::string index_problem;
    if (!image.left_open)
        refused = read_data_file_index(file, image, x, x_valid, damaged, errors, &index_problem);
    else
        read_left_open_index(fs, image, path, x, x_valid, errors, &index_problem);
    if (!refused && !index_problem.empty())
        refused = rebuild_from_records(file, image, x_valid ? x : slots_end, index_problem, errors);
    if (refused)
        return refuse(std::move(image), refused->status, std::move(refused->reason));

    count_dead_space(image);
    image.status = OpenStatus::Success;
    return image;
}

CardFileImage read_card_file_head(File& file, DeviceErrorHandler* errors) {
    CardFileImage image;
    Stage refused = read_head(file, image, nullptr, errors);
    if (refused)
        return refuse(std::move(image), refused->status, std::move(refused->reason));
    image.left_open = image.header.work_file_number() != 0;
    image.status = OpenStatus::Success;
    return image;
}

std::function<FsStatus(uint32_t, uint32_t, std::span<uint8_t>)> records_from(
    File& file, const std::vector<IndexEntry>& index, uint32_t record_size, DeviceErrorHandler* errors) {
    return [&file, &index, record_size, errors](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        uint32_t i = 0;
        while (i < n) {
            // Neighbouring records are read together.
            uint32_t run = 1;
            while (i + run < n &&
                   uint64_t{index[first + i + run].record_offset} ==
                       uint64_t{index[first + i].record_offset} + uint64_t{run} * record_size) {
                ++run;
            }
            FsStatus st = read_exact(file, index[first + i].record_offset,
                                     out.subspan(size_t{i} * record_size, size_t{run} * record_size), errors);
            if (!st.is_ok()) {
                return st;
            }
            i += run;
        }
        return FsStatus::ok();
    };
}

BuildResult build_card_file(FileSystem& fs, DeviceErrorHandler* errors, const std::string& target,
                            const CardFileContent& content, ReplaceExisting replace, KeepOpen keep_open,
                            std::optional<FileIdentity> replacing, AtLink at_link) {
    AtomicReplace request;
    request.replaces = replacing;
    request.at_link = at_link;
    request.target = target;
    request.temporary = temporary_card_file_name;
    request.tries = kTemporaryNameTries;
    request.replace = replace;
    request.keep_open = keep_open;
    request.errors = errors;
    // A card file holds what is personal: a new one is its owner's alone (one
    // that is written anew keeps the permissions it had).
    request.new_file = private_file_attributes();
    return replace_atomically(fs, request, [&](const WriteAt& write) {
        const uint64_t start = kCardLayoutBlockOffset + content.layout_block.size();
        const uint64_t records_end = start + uint64_t{content.record_size} * content.count;
        if (records_end > kMaxCardFileSize - index_area_size(content.count, 0, 0)) {
            return FsStatus(FsCode::NoSpace, EFBIG, "the card file would pass 4 GB");
        }
        CardFileHeader header;
        header.index_offset = static_cast<uint32_t>(records_end);
        header.card_count = content.count;
        std::array<uint8_t, kCardHeaderSize> header_bytes{};
        header.encode(header_bytes);
        FsStatus st = write(0, header_bytes);
        if (st.is_ok()) {
            st = write(kCardLayoutBlockOffset, content.layout_block);
        }
        std::vector<uint8_t> chunk;
        for (uint32_t first = 0; st.is_ok() && first < content.count; first += kRecordsPerChunk) {
            uint32_t n = std::min(kRecordsPerChunk, content.count - first);
            chunk.resize(size_t{n} * content.record_size);
            st = content.read_records(first, n, chunk);
            if (st.is_ok()) {
                st = write(start + uint64_t{first} * content.record_size, chunk);
            }
        }
        // The index, in chunks, then the markers and the empty password block.
        for (uint32_t first = 0; st.is_ok() && first < content.count; first += kRecordsPerChunk * 16) {
            uint32_t n = std::min(kRecordsPerChunk * 16, content.count - first);
            chunk.assign(size_t{n} * kIndexEntrySize, 0);
            for (uint32_t i = 0; i < n; ++i) {
                IndexEntry e{static_cast<uint32_t>(start + uint64_t{first + i} * content.record_size),
                             content.stamp(first + i)};
                e.encode(std::span(chunk).subspan(size_t{i} * kIndexEntrySize).first<kIndexEntrySize>());
            }
            st = write(records_end + uint64_t{first} * kIndexEntrySize, chunk);
        }
        if (st.is_ok()) {
            std::array<uint8_t, kIndexTrailerSize> trailer{};
            store_u32(trailer, 0, kIndexMarker);
            store_u32(trailer, 4, kIndexMarker);
            st = write(records_end + uint64_t{content.count} * kIndexEntrySize, trailer);
        }
        return st;
    });
}

CardStamp make_card_stamp(std::span<const uint16_t> handle_words, uint32_t count_before, const DateTime& t) {
    uint16_t sum = 0;
    for (uint16_t w : handle_words) {
        sum = static_cast<uint16_t>(sum + w);
    }
    CardStamp stamp;
    stamp.set_word(1, static_cast<uint16_t>(-sum));
    stamp.set_word(2, static_cast<uint16_t>(((count_before & 0xFF) << 8) | ((t.second & 1) << 7) |
                                            (t.hundredths & 0x7F)));
    stamp.set_word(3, static_cast<uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2));
    int years = std::clamp(t.year - 1980, 0, 127);
    stamp.set_word(4, static_cast<uint16_t>(years * 512 + t.month * 32 + t.day));
    return stamp;
}

OpenStatus recover_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                             const std::string& path, const CardLayout* expected, DamagedIndex damaged,
                             RecoveryReport* report) {
    *report = RecoveryReport{};
    std::unique_ptr<File> file;
    FsStatus st = run_with_retry(errors, [&] {
        return fs.open_locked(path, OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &file);
    });
    if (!st.is_ok()) {
        report->problem = problem_of(st, FileRequest::OpenFile);
        report->detail =
            report->problem == FileProblem::Other ? st.message() : std::string(to_string(report->problem));
        return st.code() == FsCode::InUse                       ? OpenStatus::InUse
               : report->problem == FileProblem::NotRegularFile ? OpenStatus::NotCardFile
                                                                : OpenStatus::NotFound;
    }
    CardFileImage image = read_card_file_image(fs, *file, path, expected, damaged, errors);
    if (image.status != OpenStatus::Success) {
        report->was_left_open = image.left_open;
        report->detail = image.reason;
        return image.status;
    }
    return recover_open_card_file(fs, clock, errors, path, *file, image, damaged, report, nullptr);
}

OpenStatus recover_open_card_file(FileSystem& fs, Clock& clock, DeviceErrorHandler* errors,
                                  const std::string& path, File& file, const CardFileImage& image,
                                  DamagedIndex damaged, RecoveryReport* report,
                                  std::unique_ptr<File>* rebuilt, AtLink at_link) {
    *report = RecoveryReport{};
    report->was_left_open = image.left_open;
    report->source = image.index_source;
    report->cards = static_cast<uint32_t>(image.index.size());
    report->work_index_path = image.work_index_path;
    report->holder = image.work_index_holder;

    // A repair also makes every card whole that check would call inconsistent,
    // and leaves out the cards that cannot be read.
    std::vector<IndexEntry> kept;
    if (damaged == DamagedIndex::RebuildFromRecords) {
        const CardsToMend to_mend = cards_to_mend(file, image, errors);
        report->mended = static_cast<uint32_t>(to_mend.mended.size());
        report->dropped = to_mend.unreadable;
        if (!report->dropped.empty()) {
            kept.reserve(image.index.size() - report->dropped.size());
            for (size_t i = 0, d = 0; i < image.index.size(); ++i) {
                if (d < report->dropped.size() && report->dropped[d] == i + 1) {
                    ++d;
                } else {
                    kept.push_back(image.index[i]);
                }
            }
            report->cards = static_cast<uint32_t>(kept.size());
        }
    }
    const std::vector<IndexEntry>& index = report->dropped.empty() ? image.index : kept;
    const auto read_records = records_from(file, index, image.record_size(), errors);
    if (!image.left_open && image.index_source == IndexSource::DataFile && image.warnings.empty() &&
        report->mended == 0 && report->dropped.empty()) {
        report->detail = "the file is whole";
        return OpenStatus::Success;
    }

    // Cards rebuilt from their records get new stamps, all different.
    std::vector<CardStamp> stamps;
    stamps.reserve(index.size());
    std::set<std::array<uint8_t, 8>> seen;
    DateTime now = clock.now();
    for (size_t i = 0; i < index.size(); ++i) {
        if (image.index_source != IndexSource::Records) {
            stamps.push_back(index[i].stamp);
            continue;
        }
        uint16_t words[2] = {static_cast<uint16_t>(index[i].record_offset),
                             static_cast<uint16_t>(index[i].record_offset >> 16)};
        CardStamp stamp = make_card_stamp(words, static_cast<uint32_t>(i), now);
        while (!seen.insert(stamp.bytes).second) {
            stamp.set_word(1, static_cast<uint16_t>(stamp.word(1) + 1));
        }
        stamps.push_back(stamp);
    }

    CardFileContent content;
    content.layout_block = image.layout.block();
    content.record_size = image.record_size();
    content.count = static_cast<uint32_t>(index.size());
    content.read_records = [&](uint32_t first, uint32_t n, std::span<uint8_t> out) {
        FsStatus st = read_records(first, n, out);
        for (uint32_t i = 0; st.is_ok() && report->mended != 0 && i < n; ++i) {
            (void)mend_card(image.layout, out.subspan(size_t{i} * image.record_size(), image.record_size()));
        }
        return st;
    };
    content.stamp = [&](uint32_t i) { return stamps[i]; };
    // The file recovered is the one held open, not whatever the name stands
    // for by the time the new one is put in place.
    FileIdentity held;
    std::optional<FileIdentity> replacing;
    if (file.identity(&held).is_ok()) {
        replacing = held;
    }
    BuildResult built =
        build_card_file(fs, errors, path, content, ReplaceExisting::Yes,
                        rebuilt != nullptr ? KeepOpen::Yes : KeepOpen::No, replacing, at_link);
    if (!built.ok()) {
        report->problem = problem_of(built.status, FileRequest::MakeFile);
        report->detail = "writing the repaired file failed: " +
                         (report->problem == FileProblem::Other ? built.status.message()
                                                                : std::string(to_string(report->problem)));
        return OpenStatus::WriteFailed;
    }
    report->rewritten = true;
    if (rebuilt != nullptr) {
        *rebuilt = std::move(built.file);
    }
    // The old work index is ours only when it was used; a damaged or foreign
    // one is left where it is, and so is one that another program holds.
    if (image.index_source == IndexSource::WorkIndex) {
        (void)fs.remove_unheld(image.work_index_path);
        (void)fs.remove_unheld(image.work_index_path + std::string(kWorkIndexUpdateSuffix));
        (void)fs.remove_unheld(image.work_index_path + std::string(kWorkJournalSuffix));
    }
    switch (image.index_source) {
        case IndexSource::WorkIndex:
            report->detail =
                "restored the index of " + counted(report->cards, "card") + " from the work index file";
            break;
        case IndexSource::Records:
            report->detail = "rebuilt the index from the records (" + image.warnings.back() +
                             "): " + counted(report->cards, "card") +
                             " found; deleted cards may have come back";
            break;
        case IndexSource::DataFile:
            report->detail = image.warnings.empty() ? "rewrote the file"
                                                    : "rewrote the file (" + image.warnings.front() + ")";
            break;
    }
    if (report->mended != 0) {
        report->detail += "; made " + counted(report->mended, "card") + " whole whose fields had no end";
    }
    if (!report->dropped.empty()) {
        report->detail += "; left out " + cards_named(report->dropped) + ", which could not be read";
    }
    return OpenStatus::Success;
}

}  // namespace notionex
