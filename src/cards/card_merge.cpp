#include "cards/card_merge.h"

#include <algorithm>
#include <array>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "cards/file_trash.h"
#include "cards/idea_card.h"
#include "cards/trash.h"

namespace notionex {
namespace {

using StampKey = std::array<uint8_t, 8>;
using Record = std::vector<uint8_t>;

// The new cards go behind the others this many at a time, so that a copy of
// any size is merged in bounded memory.
constexpr size_t kBatchCards = 512;
constexpr int kFromFile = -1;

// A card of the merged result and where its record is read from.
struct Entry {
    // None: a version beside the card of its stamp, which gets a fresh one.
    std::optional<CardStamp> stamp;
    size_t hash = 0;         // of its record
    int source = kFromFile;  // the file, or the copy of that index
    uint32_t number = 0;     // its card number there
    bool taken_out = false;  // deleted on another machine, as the trash records
};
using Result = std::list<Entry>;

size_t record_hash(std::span<const uint8_t> record) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

std::string title_of(std::span<const uint8_t> record) {
    if (record.size() != IdeaCard::kSize)
        return {};
    std::array<uint8_t, IdeaCard::kSize> bytes;
    std::copy(record.begin(), record.end(), bytes.begin());
    return IdeaCard(bytes).title();
}

std::string open_reason(OpenStatus status, FileProblem problem, const std::string& reason) {
    if (!reason.empty())
        return reason;
    const std::string_view p = to_string(problem);
    return std::string(p.empty() ? to_string(status) : p);
}

// An open card file with its own layout and card buffer.
struct Source {
    CardLayout layout;
    std::unique_ptr<CardFile> file;
    Record read(uint32_t number) {
        (void)file->move(MoveMode::ToNumber, number);
        if (file->read() != CardStatus::Success)
            return {};
        return {layout.buffer().begin(), layout.buffer().end()};
    }
};

class Merge {
  public:
    Merge(FileSystem& fs, Clock& clock, const MergePlaces& places, DeviceErrorHandler* errors)
        : m_fs(fs), m_clock(clock), m_places(places), m_errors(errors) {}

    MergeReport run() {
        m_report.copies.resize(m_places.copies.size());
        for (size_t k = 0; k < m_places.copies.size(); ++k)
            m_report.copies[k].copy = m_places.copies[k];
        m_target.layout = CardLayout::ideas();
        m_target.file = std::make_unique<CardFile>(m_fs, m_clock, m_errors);
        const OpenStatus opened =
            m_target.file->open(CardOpenMode::OpenWithFileLayout, m_places.file, m_target.layout);
        if (opened != OpenStatus::Success) {
            m_report.status = MergeStatus::CannotOpenFile;
            m_report.open_status = opened;
            m_report.problem = m_target.file->last_problem();
            m_report.reason = open_reason(opened, m_report.problem, m_target.file->last_reason());
            // Open on another machine (its work files came with the engine):
            // which one, and since when.
            if (opened == OpenStatus::HeldElsewhere && m_target.file->held_elsewhere())
                m_report.reason = held_elsewhere_sentence(*m_target.file->held_elsewhere());
            return m_report;
        }
        if (!m_places.trash.empty())
            for (DeletedCard& d :
                 cards_deleted_from(m_fs, m_clock, m_places.trash, path_basename(m_places.file)))
                m_deleted.emplace(d.stamp.bytes, std::move(d.record));
        read_file();
        for (size_t k = 0; k < m_places.copies.size(); ++k)
            merge_copy(k);
        if (!write()) {
            m_report.status = MergeStatus::CannotWrite;
            m_report.problem = m_target.file->last_problem();
            // What was changed so far is there (a merge run again finishes it).
            if (m_target.file->is_open())
                (void)m_target.file->close();
            for (CopyMerge& c : m_report.copies)
                if (c.outcome != CopyOutcome::Refused)
                    c.outcome = CopyOutcome::NotMergedFailed;
            return m_report;
        }
        number_the_result();
        move_copies_to_trash();
        return m_report;
    }

  private:
    Source& source(int index) {
        return index == kFromFile ? m_target : *m_copies[static_cast<size_t>(index)];
    }
    Record record_of(const Entry& e) { return source(e.source).read(e.number); }

    void read_file() {
        const uint32_t count = m_target.file->count_and_position().count;
        for (uint32_t n = 1; n <= count; ++n) {
            const Record r = m_target.read(n);
            CardStamp stamp;
            (void)m_target.file->read_stamp(&stamp);
            add_entry(m_result.end(), {stamp, record_hash(r), kFromFile, n, false});
        }
    }

    Result::iterator add_entry(Result::iterator before, const Entry& e) {
        const auto it = m_result.insert(before, e);
        m_by_hash.emplace(e.hash, it);
        if (e.stamp)
            m_by_stamp[e.stamp->bytes] = it;
        return it;
    }

    // Whether the result holds a card of exactly these bytes.
    bool holds(const Record& r, size_t hash) {
        const auto [first, last] = m_by_hash.equal_range(hash);
        for (auto it = first; it != last; ++it)
            if (!it->second->taken_out && record_of(*it->second) == r)
                return true;
        return false;
    }

    // Whether the trash records the card of `stamp`, exactly these bytes, as
    // deleted from a file of this name.
    bool deleted(const CardStamp& stamp, const Record& r) const {
        const auto [first, last] = m_deleted.equal_range(stamp.bytes);
        return std::any_of(first, last, [&](const auto& d) { return d.second == r; });
    }

    void merge_copy(size_t k) {
        CopyMerge& report = m_report.copies[k];
        // The file named as its own copy (the same name, another path to it,
        // a hard link) would be opened twice and refused as in use: say what
        // it is instead, and leave it be.
        FileIdentity target, copy;
        if (m_fs.identity(m_places.file, &target).is_ok() &&
            m_fs.identity(m_places.copies[k], &copy).is_ok() && target == copy) {
            report.outcome = CopyOutcome::Refused;
            report.reason = "it is the file itself";
            return;
        }
        // Each source stays where it was made: its handle holds its layout.
        m_copies.push_back(std::make_unique<Source>());
        Source& src = *m_copies.back();
        src.layout = m_target.layout;
        src.file = std::make_unique<CardFile>(m_fs, m_clock, m_errors);
        const OpenStatus opened = src.file->open(CardOpenMode::ReadOnly, m_places.copies[k], src.layout);
        if (opened != OpenStatus::Success) {
            CardFile& f = *src.file;
            report.outcome = CopyOutcome::Refused;
            report.reason = opened == OpenStatus::LayoutMismatch
                                ? "its cards are of another kind than the file's"
                                : open_reason(opened, f.last_problem(), f.last_reason());
            return;
        }
        report.outcome = CopyOutcome::Merged;
        const int index = static_cast<int>(k);
        const uint32_t count = src.file->count_and_position().count;
        report.cards = count;
        std::map<StampKey, bool> in_copy;
        for (uint32_t n = 1; n <= count; ++n) {
            const Record r = src.read(n);
            CardStamp stamp;
            (void)src.file->read_stamp(&stamp);
            in_copy[stamp.bytes] = true;
            const size_t hash = record_hash(r);
            const auto found = m_by_stamp.find(stamp.bytes);
            if (found != m_by_stamp.end() && !found->second->taken_out) {
                const Result::iterator mine = found->second;
                if ((mine->hash == hash && record_of(*mine) == r) || holds(r, hash)) {
                    ++report.same;
                    continue;
                }
                // Changed on both sides: the copy's version goes right after
                // the file's (after the versions placed there already).
                const auto last = m_last_version.find(stamp.bytes);
                const Result::iterator after = std::next(last == m_last_version.end() ? mine : last->second);
                const std::string title = title_of(record_of(*mine));
                const Result::iterator version = add_entry(after, {std::nullopt, hash, index, n, false});
                m_last_version[stamp.bytes] = version;
                m_changed.push_back({mine, version, title, k});
                ++report.changed_on_both;
                continue;
            }
            if (deleted(stamp, r)) {
                ++report.not_brought_back;
                continue;
            }
            add_entry(m_result.end(), {stamp, hash, index, n, false});
            ++report.added;
        }
        // What the copy lacks and the trash records as deleted, exactly as the
        // result holds it, was deleted on the copy's machine.
        for (auto& [key, it] : m_by_stamp) {
            if (it->taken_out || in_copy.count(key) != 0 || m_deleted.count(key) == 0 ||
                !deleted(*it->stamp, record_of(*it)))
                continue;
            it->taken_out = true;
            if (it->source == kFromFile) {
                ++m_report.taken_out;
            } else {
                CopyMerge& earlier = m_report.copies[static_cast<size_t>(it->source)];
                --earlier.added;
                ++earlier.not_brought_back;
            }
        }
    }

    // Makes the file what the result says: the versions among its cards and
    // the cards taken out, one change each from the last card back (so that
    // the positions still to come stay as they were), then the new cards
    // behind them, committed with the close.
    bool write() {
        const uint32_t n = m_target.file->count_and_position().count;
        std::vector<std::vector<const Entry*>> after(n + 1);
        std::vector<bool> out(n + 1, false);
        std::vector<const Entry*> tail;
        uint32_t current = 0;
        for (const Entry& e : m_result) {
            if (e.source == kFromFile) {
                current = e.number;
                out[current] = e.taken_out;
                m_report.changed = m_report.changed || e.taken_out;
            } else if (!e.taken_out) {
                (current == n ? tail : after[current]).push_back(&e);
                m_report.changed = true;
            }
        }
        if (!m_report.changed)
            return m_target.file->close() == CloseStatus::Success;
        CardFile& file = *m_target.file;
        const auto into_buffer = [&](const Entry& e) {
            const Record r = record_of(e);
            if (r.size() != m_target.layout.buffer_size())
                return false;
            std::copy(r.begin(), r.end(), m_target.layout.buffer().begin());
            return true;
        };
        for (uint32_t p = n; p >= 1; --p) {
            if (!after[p].empty()) {
                // Each inserted before the one put in before it: they stand in order.
                (void)file.move(MoveMode::ToNumber, p + 1);
                for (auto v = after[p].rbegin(); v != after[p].rend(); ++v)
                    if (!into_buffer(**v) || file.append() != CardStatus::Success)
                        return false;
            }
            if (out[p]) {
                (void)file.move(MoveMode::ToNumber, p);
                if (file.remove() != CardStatus::Success)
                    return false;
            }
        }
        Record batch;
        std::vector<std::optional<CardStamp>> stamps;
        const auto flush = [&] {
            const bool ok = batch.empty() ||
                            file.append_all(batch, CardFile::Commit::AtClose, stamps) == CardStatus::Success;
            batch.clear();
            stamps.clear();
            return ok;
        };
        for (const Entry* e : tail) {
            const Record r = record_of(*e);
            if (r.size() != m_target.layout.buffer_size())
                return false;
            batch.insert(batch.end(), r.begin(), r.end());
            stamps.push_back(e->stamp);
            if (stamps.size() == kBatchCards && !flush())
                return false;
        }
        if (!flush()) {
            file.discard_left_to_close();
            (void)file.close();
            return false;
        }
        return file.close() == CloseStatus::Success;
    }

    void number_the_result() {
        std::map<const Entry*, uint32_t> numbers;
        uint32_t number = 0;
        for (const Entry& e : m_result)
            if (!e.taken_out)
                numbers[&e] = ++number;
        m_report.cards = number;
        for (const Changed& c : m_changed)
            m_report.changed_on_both.push_back(
                {c.title, numbers[&*c.kept], numbers[&*c.other], m_places.copies[c.copy]});
    }

    void move_copies_to_trash() {
        for (size_t k = 0; k < m_copies.size(); ++k) {
            (void)m_copies[k]->file->close();
            CopyMerge& c = m_report.copies[k];
            if (c.outcome != CopyOutcome::Merged)
                continue;
            if (m_places.file_trash_folder.empty()) {
                c.outcome = CopyOutcome::MergedNotMoved;
                c.reason = "there is no trash folder to move it to";
                continue;
            }
            const FileTrashResult r =
                move_to_file_trash(m_fs, m_clock, m_places.file_trash_folder, c.copy, m_errors);
            if (r.ok()) {
                c.trashed_as = r.file.entry;
            } else {
                c.outcome = CopyOutcome::MergedNotMoved;
                c.reason = file_trash_problem_text(r);
            }
        }
    }

    struct Changed {
        Result::iterator kept, other;
        std::string title;
        size_t copy = 0;
    };

    FileSystem& m_fs;
    Clock& m_clock;
    const MergePlaces& m_places;
    DeviceErrorHandler* m_errors;
    MergeReport m_report;
    Source m_target;
    std::vector<std::unique_ptr<Source>> m_copies;
    Result m_result;
    std::map<StampKey, Result::iterator> m_by_stamp;
    std::map<StampKey, Result::iterator> m_last_version;
    std::unordered_multimap<size_t, Result::iterator> m_by_hash;
    std::multimap<StampKey, Record> m_deleted;
    std::vector<Changed> m_changed;
};

}  // namespace

MergeReport merge_copies(FileSystem& fs, Clock& clock, const MergePlaces& places,
                         DeviceErrorHandler* errors) {
    try {
        return Merge(fs, clock, places, errors).run();
    } catch (const std::bad_alloc&) {
        MergeReport report;
        report.status = MergeStatus::CannotWrite;
        report.reason = "there is not enough memory";
        return report;
    }
}

std::string merge_problem_text(const MergeReport& report) {
    if (report.status == MergeStatus::CannotOpenFile || !report.reason.empty())
        return report.reason;
    const std::string_view p = to_string(report.problem);
    return p.empty() ? std::string("it could not be written") : std::string(p);
}

}  // namespace notionex
