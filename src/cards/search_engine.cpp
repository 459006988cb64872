/*
 * Searches the records of a card file for those that meet at least one criterion of a query.
 * SearchQuery takes the criteria from a filled-in card layout, RecordWalk hands out records in
 * index order from reads that grow as it goes on, and SearchWalk passes on the records that match.
 * MatchWalk ties these to an open CardFile and moves the file to each match. The walks below
 * MatchWalk count cards from 0, the file from 1. Records are handed out as views into the walk's
 * own buffer, which later reads overwrite.
 */
#include "cards/search_engine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "cards/card_file.h"
#include "cards/card_file_format.h"
#include "platform/base/little_endian.h"
#include "platform/text/multi_line_text.h"
#include "platform/text/text_scan.h"

namespace notionex {

namespace {

// Control characters up to this code end a text criterion (NUL, CR, LF ...).
constexpr uint8_t kLastEndingControl = 13;

// Reads up to `out.size()` bytes at `offset`; `*got` tells how many came.
FsStatus read_some(File& file, uint64_t offset, std::span<uint8_t> out, DeviceErrorHandler* errors,
                   size_t* got) {
    *got = 0;
    return run_with_retry(errors, [&] { return file.read_at(offset, out, got); });
}

}  // namespace

// Fields left empty make no criterion, so a query with nothing filled in matches no card. The
// record size is kept so that SearchWalk can refuse records of another layout.
SearchQuery::SearchQuery(const CardLayout& query) : m_record_size(query.buffer_size()) {
    for (const FieldDef& f : query.fields()) {
        if (f.is_button() || (f.type != kFieldTypeText && f.type != kFieldTypeInteger)) {
            continue;
        }
        std::span<const uint8_t> data = query.field_data(f);
        Criterion c;
        c.offset = f.data_offset;
        c.size = f.data_size;
        if (f.type == kFieldTypeInteger) {
            c.kind = Kind::Integer;
            c.value = load_u16(data, 0);
            // Zero stands for an integer field left empty, so 0 itself cannot be searched for.
            if (c.value != 0) {
                m_criteria.push_back(std::move(c));
            }
            continue;
        }
        c.kind = f.is_multi_line() ? Kind::MultiLineText : Kind::Text;
        // A multi-line criterion is read as its paragraphs: a long one that
        // the wrap broke is searched for whole.
        std::vector<uint8_t> paragraphs;
        std::span<const uint8_t> text = data;
        if (c.kind == Kind::MultiLineText) {
            paragraphs.resize(data.size());
            paragraphs.resize(
                MultiLineText::paragraph_text(data, MultiLineText::soft_breaks(data), paragraphs));
            text = paragraphs;
        }
        // The criterion ends before the first byte of 13 or less: "red", a CR and "blue" search
        // for "red" alone. A text that begins with such a byte makes no criterion.
        auto end = std::find_if(text.begin(), text.end(), [](uint8_t b) { return b <= kLastEndingControl; });
        if (end == text.begin()) {
            continue;
        }
        for (auto it = text.begin(); it != end; ++it) {
            c.text.push_back(fold_letter(*it));
        }
        m_criteria.push_back(std::move(c));
    }
}

bool SearchQuery::text_matches(const Criterion& c, const uint8_t* text, size_t size) const {
    return contains_folded(std::span(text, size), c.text);
}

bool SearchQuery::multi_line_matches(const Criterion& c, std::span<const uint8_t> field) const {
    const uint64_t soft = MultiLineText::soft_breaks(field);
    if (soft == 0) {
        // Only hard breaks: the text as it is stored.
        return text_matches(c, field.data() + MultiLineText::kHeaderSize,
                            field.size() - MultiLineText::kHeaderSize);
    }
    // The paragraphs, the lines of each soft break joined, in a buffer of
    // this call's own (one query serves several searches at once).
    constexpr size_t kOnStack = 2048;
    std::array<uint8_t, kOnStack> near;
    std::vector<uint8_t> far;
    std::span<uint8_t> out(near);
    // Only a field of more than 2048 bytes costs an allocation for each record; smaller ones use
    // the array on the stack.
    if (field.size() > kOnStack) {
        far.resize(field.size());
        out = far;
    }
    const size_t n = MultiLineText::paragraph_text(field, soft, out);
    return text_matches(c, out.data(), n);
}

// One criterion that holds is enough. The record must reach to the end of every criterion's field,
// as subspan does not check; SearchWalk makes sure of it by comparing record sizes first.
bool SearchQuery::matches(std::span<const uint8_t> record) const {
    for (const Criterion& c : m_criteria) {
        const auto field = record.subspan(c.offset, c.size);
        switch (c.kind) {
            case Kind::Integer:
                if (load_u16(field, 0) == c.value) {
                    return true;
                }
                break;
            case Kind::Text:
                if (text_matches(c, field.data(), field.size())) {
                    return true;
                }
                break;
            case Kind::MultiLineText:
                // A field that counts no lines is passed over, whatever bytes its text still
                // holds.
                if (MultiLineText::line_count(field) != 0 && multi_line_matches(c, field)) {
                    return true;
                }
                break;
        }
    }
    return false;
}

// Each limit is raised to at least 1, so the walk gets on even when a record is larger than
// record_bytes: 65536 bytes allow 65 records of 1000 bytes, and one record of 100000. It also
// keeps the clamps' lower bound from passing their upper one.
RecordWalk::RecordWalk(const CardSource& source, uint32_t first, const SearchLimits& limits)
    : m_source(source),
      m_first(first),
      m_max_entries(std::max<uint32_t>(limits.index_entries, 1)),
      m_max_records(std::max<uint32_t>(limits.record_bytes / std::max<uint32_t>(source.record_size, 1), 1)),
      m_entry_room(std::clamp<uint32_t>(limits.first_index_entries, 1, m_max_entries)),
      m_record_room(std::clamp<uint32_t>(limits.first_records, 1, m_max_records)),
      m_chunk_start(first) {}

// Remembers how the walk ended, for later calls of next() to give again, and frees the buffers; a
// record handed out before is no longer valid after this.
RecordWalk::Step RecordWalk::end_with(Step step) {
    m_ended = step;
    m_entry_buffer.reset();
    m_record_buffer.reset();
    return step;
}

// Makes the next chunk of index entries ready; Step::Card here means only that the walk can go on.
// The room doubles after each chunk: from 16 with a limit of 100, chunks are up to 16, 32, 64 and
// then 100 entries.
RecordWalk::Step RecordWalk::read_entries() {
    const uint32_t n = std::min(m_source.count - m_chunk_start, m_entry_room);
    m_entry_room = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_entry_room} * 2, m_max_entries));
    if (m_source.entries.empty()) {
        const std::span<uint8_t> entries(m_entry_buffer.get(), size_t{n} * kIndexEntrySize);
        size_t got = 0;
        const FsStatus st =
            read_some(m_source.index, m_source.index_offset + uint64_t{m_chunk_start} * kIndexEntrySize,
                      entries, m_source.errors, &got);
        if (!st.is_ok() || got != entries.size()) {
            return Step::Failed;
        }
    } else if (m_source.entries.size() < uint64_t{m_chunk_start} + n) {
        return Step::Failed;
    }
    m_chunk_cards = n;
    // next() adds m_run_cards to m_run_start before it reads, so both must be 0 for the new chunk
    // to begin at its first entry.
    m_run_start = 0;
    m_run_cards = 0;
    m_next_in_run = 0;
    return Step::Card;
}

RecordWalk::Step RecordWalk::read_run() {
    const uint32_t r = m_source.record_size;
    auto offset_of = [&](uint32_t i) {
        return m_source.entries.empty()
                   ? load_u32(std::span(m_entry_buffer.get(), size_t{m_chunk_cards} * kIndexEntrySize),
                              size_t{i} * kIndexEntrySize)
                   : m_source.entries[m_chunk_start + i].record_offset;
    };
    const uint32_t i = m_run_start;
    const uint64_t at = offset_of(i);
    uint32_t run = 1;
    if (m_one_by_one == 0) {
        // Joins entries whose records lie back to back into one read. With records of 100 bytes at
        // 500, 600, 700 and 1000, the first three are read as 300 bytes at 500, and the fourth
        // begins the next run.
        while (i + run < m_chunk_cards && run < m_record_room &&
               offset_of(i + run) == at + uint64_t{run} * r) {
            ++run;
        }
        m_record_room = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_record_room} * 2, m_max_records));
    } else {
        --m_one_by_one;
    }
    // A run is read without asking about device errors. When it fails, its
    // cards are read one by one, so that those before a bad spot are handed
    // out as they would be alone and a device error is put to the user for
    // the card it stops at.
    std::span<uint8_t> records(m_record_buffer.get(), size_t{run} * r);
    FsStatus st = read_some(m_source.records, at, records, run > 1 ? nullptr : m_source.errors, &m_got);
    if (!st.is_ok() && run > 1) {
        // After a failed run of 4, its first card is read again at once and the next 3 calls read
        // one card each; then longer runs are tried again.
        m_one_by_one = run - 1;
        run = 1;
        records = records.first(r);
        st = read_some(m_source.records, at, records, m_source.errors, &m_got);
    }
    // A short read is no failure here: next() compares m_got with each card's end, so the whole
    // records before the file's end still come out.
    if (!st.is_ok()) {
        return Step::Failed;
    }
    m_run_cards = run;
    m_next_in_run = 0;
    return Step::Card;
}

RecordWalk::Step RecordWalk::next(std::span<const uint8_t>* record, uint32_t* card) {
    if (m_ended) {
        return *m_ended;
    }
    const uint32_t r = m_source.record_size;
    // This comes before the check for a record size of 0, so a walk with no cards left ends
    // normally even then.
    if (starts_past_end()) {
        return end_with(Step::End);
    }
    if (r == 0) {
        return end_with(Step::Failed);
    }
    if (!m_have_buffers) {
        // Both buffers are had at once (and given back at the walk's end);
        // only what a read needs of them is ever touched.
        try {
            if (m_source.entries.empty()) {
                m_entry_buffer =
                    std::make_unique_for_overwrite<uint8_t[]>(size_t{m_max_entries} * kIndexEntrySize);
            }
            m_record_buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t{m_max_records} * r);
        } catch (const std::bad_alloc&) {
            return end_with(Step::NoMemory);
        }
        m_have_buffers = true;
    }
    for (;;) {
        if (m_next_in_run < m_run_cards) {
            const uint32_t k = m_next_in_run++;
            // With records of 100 bytes and 250 bytes read, cards 0 and 1 of the run are handed
            // out and card 2, which needs 300, fails.
            if (m_got < size_t{k + 1} * r) {
                return end_with(Step::Failed);
            }
            *record = std::span<const uint8_t>(m_record_buffer.get() + size_t{k} * r, r);
            *card = m_chunk_start + m_run_start + k;
            return Step::Card;
        }
        // The next run of the entries read, or the next entries.
        m_run_start += m_run_cards;
        m_run_cards = 0;
        m_next_in_run = 0;
        Step step = Step::Card;
        if (m_run_start < m_chunk_cards) {
            step = read_run();
        } else {
            m_chunk_start += m_chunk_cards;
            m_chunk_cards = 0;
            if (m_chunk_start >= m_source.count) {
                return end_with(Step::End);
            }
            step = read_entries();
        }
        if (step != Step::Card) {
            return end_with(step);
        }
    }
}

SearchWalk::SearchWalk(const CardSource& source, const SearchQuery& query, uint32_t first,
                       const SearchLimits& limits)
    : m_query(query),
      m_walk(source, first, limits),
      m_fits(source.record_size != 0 && query.record_size() == source.record_size) {}

// Records of another size than the query's are never compared; the walk then fails, unless it had
// no cards to look at anyway.
SearchStatus SearchWalk::next(uint32_t* found) {
    if (!m_fits) {
        return m_walk.starts_past_end() ? SearchStatus::NoMatch : SearchStatus::Failed;
    }
    for (;;) {
        std::span<const uint8_t> record;
        uint32_t card = 0;
        switch (m_walk.next(&record, &card)) {
            case RecordWalk::Step::Card:
                if (m_query.matches(record)) {
                    m_record = record;
                    *found = card;
                    return SearchStatus::Found;
                }
                break;
            case RecordWalk::Step::End:
                return SearchStatus::NoMatch;
            case RecordWalk::Step::Failed:
                return SearchStatus::Failed;
            case RecordWalk::Step::NoMemory:
                return SearchStatus::NoMemory;
        }
    }
}

SearchStatus search_cards(const CardSource& source, const SearchQuery& query, uint32_t first, uint32_t* found,
                          const SearchLimits& limits) {
    SearchWalk walk(source, query, first, limits);
    return walk.next(found);
}

MatchWalk::MatchWalk(CardFile& file, const CardLayout& query, SearchStart start, const SearchLimits& limits)
    : m_file(file) {
    const CardLayout* criteria = query.followed();
    if (criteria == nullptr) {
        m_status = SearchStatus::Failed;
        return;
    }
    try {
        m_query.emplace(*criteria);
    } catch (const std::bad_alloc&) {
        m_status = SearchStatus::NoMemory;
        return;
    }
    if (!file.is_open()) {
        m_status = SearchStatus::NotOpen;
        return;
    }
    const CardCountAndPosition where = file.count_and_position();
    // The position counts from 1 and the walk from 0: at card 5, AtCurrent begins at index 4,
    // which is card 5 itself, and otherwise at index 5.
    const uint64_t first = uint64_t{where.position} - 1 + (start == SearchStart::AtCurrent ? 0 : 1);
    if (first >= where.count) {
        m_status = SearchStatus::NoMatch;
        return;
    }
    const CardFileReadAccess access = file.read_access();
    // The data file also fills the place of the index file, which is not read as long as
    // access.index holds entries.
    m_source.emplace(CardSource{*access.data, 0, *access.data, where.count, access.record_size, access.errors,
                                access.index});
    m_walk.emplace(*m_source, *m_query, static_cast<uint32_t>(first), limits);
}

SearchStatus MatchWalk::next(uint32_t* card) {
    // Found also marks a walk that was set up properly; any other status from the constructor is
    // returned on every call.
    if (m_status != SearchStatus::Found) {
        return m_status;
    }
    uint32_t index = 0;
    // The walk goes on from its own place, not from the file's position, so moving the file
    // between calls does not change which card is looked at next.
    const SearchStatus status = m_walk->next(&index);
    if (status == SearchStatus::Found) {
        (void)m_file.move(MoveMode::ToNumber, index + 1);
        *card = index + 1;
    }
    return status;
}

std::span<const uint8_t> MatchWalk::record() const {
    // There is no walk when the constructor stopped early, and the record is then empty.
    return m_walk ? m_walk->record() : std::span<const uint8_t>{};
}

SearchStatus find_next_match(CardFile& file, const CardLayout& query, SearchStart start, uint32_t* card) {
    MatchWalk walk(file, query, start);
    return walk.next(card);
}

}  // namespace notionex
