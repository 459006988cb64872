#include "cards/search_engine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "cards/card_file.h"
#include "cards/card_file_format.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"
#include "platform/text_scan.h"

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
    if (field.size() > kOnStack) {
        far.resize(field.size());
        out = far;
    }
    const size_t n = MultiLineText::paragraph_text(field, soft, out);
    return text_matches(c, out.data(), n);
}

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
                if (MultiLineText::line_count(field) != 0 && multi_line_matches(c, field)) {
                    return true;
                }
                break;
        }
    }
    return false;
}

SearchStatus search_cards(const CardSource& source, const SearchQuery& query, uint32_t first, uint32_t* found,
                          const SearchLimits& limits) {
    if (first >= source.count) {
        return SearchStatus::NoMatch;
    }
    const uint32_t r = source.record_size;
    if (r == 0 || query.record_size() != r) {
        return SearchStatus::Failed;
    }
    const uint32_t max_entries = std::max<uint32_t>(limits.index_entries, 1);
    const uint32_t max_records = std::max<uint32_t>(limits.record_bytes / r, 1);
    // Both buffers are had at once (and given back on return); only what a
    // read needs of them is ever touched.
    std::unique_ptr<uint8_t[]> entry_buffer;
    std::unique_ptr<uint8_t[]> record_buffer;
    try {
        entry_buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t{max_entries} * kIndexEntrySize);
        record_buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t{max_records} * r);
    } catch (const std::bad_alloc&) {
        return SearchStatus::NoMemory;
    }

    uint32_t entry_room = std::clamp<uint32_t>(limits.first_index_entries, 1, max_entries);
    uint32_t record_room = std::clamp<uint32_t>(limits.first_records, 1, max_records);
    for (uint32_t chunk_start = first; chunk_start < source.count;) {
        // One read of index entries.
        const uint32_t n = std::min(source.count - chunk_start, entry_room);
        entry_room = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{entry_room} * 2, max_entries));
        const std::span<uint8_t> entries(entry_buffer.get(), size_t{n} * kIndexEntrySize);
        size_t got = 0;
        FsStatus st = FsStatus::ok();
        if (source.entries.empty()) {
            st = read_some(source.index, source.index_offset + uint64_t{chunk_start} * kIndexEntrySize,
                           entries, source.errors, &got);
            if (!st.is_ok() || got != entries.size()) {
                return SearchStatus::Failed;
            }
        } else if (source.entries.size() < uint64_t{chunk_start} + n) {
            return SearchStatus::Failed;
        }
        auto offset_of = [&](uint32_t i) {
            return source.entries.empty() ? load_u32(entries, size_t{i} * kIndexEntrySize)
                                          : source.entries[chunk_start + i].record_offset;
        };

        // Runs of neighbouring records, each in one read.
        for (uint32_t i = 0; i < n;) {
            const uint64_t at = offset_of(i);
            uint32_t run = 1;
            while (i + run < n && run < record_room && offset_of(i + run) == at + uint64_t{run} * r) {
                ++run;
            }
            record_room = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{record_room} * 2, max_records));
            std::span<uint8_t> records(record_buffer.get(), size_t{run} * r);
            st = read_some(source.records, at, records, source.errors, &got);
            if (!st.is_ok() && run > 1 && !(st.is_device_error() && source.errors != nullptr)) {
                // Read them one by one, so that the cards before a bad spot
                // are examined as they would be alone. (A device error the
                // user was asked about and cancelled ends the search.)
                run = 1;
                records = records.first(r);
                st = read_some(source.records, at, records, source.errors, &got);
            }
            if (!st.is_ok()) {
                return SearchStatus::Failed;
            }
            for (uint32_t k = 0; k < run; ++k) {
                if (got < size_t{k + 1} * r) {
                    return SearchStatus::Failed;
                }
                if (query.matches(records.subspan(size_t{k} * r, r))) {
                    *found = chunk_start + i + k;
                    return SearchStatus::Found;
                }
            }
            i += run;
        }
        chunk_start += n;
    }
    return SearchStatus::NoMatch;
}

SearchStatus find_next_match(CardFile& file, const CardLayout& query, SearchStart start, uint32_t* card) {
    const CardLayout* criteria = query.followed();
    if (criteria == nullptr) {
        return SearchStatus::Failed;
    }
    try {
        const SearchQuery prepared(*criteria);
        if (!file.is_open()) {
            return SearchStatus::NotOpen;
        }
        const CardCountAndPosition where = file.count_and_position();
        const uint64_t first = uint64_t{where.position} - 1 + (start == SearchStart::AtCurrent ? 0 : 1);
        if (first >= where.count) {
            return SearchStatus::NoMatch;
        }
        const CardFileReadAccess access = file.read_access();
        const CardSource source{*access.data,  0,           *access.data, where.count, access.record_size,
                                access.errors, access.index};
        uint32_t index = 0;
        const SearchStatus status = search_cards(source, prepared, static_cast<uint32_t>(first), &index);
        if (status == SearchStatus::Found) {
            (void)file.move(MoveMode::ToNumber, index + 1);
            *card = index + 1;
        }
        return status;
    } catch (const std::bad_alloc&) {
        return SearchStatus::NoMemory;
    }
}

}  // namespace notionex
