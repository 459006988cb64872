#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cards/card_file_format.h"
#include "cards/card_layout.h"
#include "platform/base/device_error_handler.h"
#include "platform/base/file_system.h"

namespace notionex {

class CardFile;

// Status bytes of find next match.
enum class [[nodiscard]] SearchStatus : uint8_t{
    Found = 1,
    NoMatch = 2,   // no card at or after the start matches (or the start is at the end)
    NoMemory = 3,  // no memory for the index or record buffer
    Failed = 4,    // a read failed, the query is a placeholder without a copy, or it
                   // does not fit the file's records
    NotOpen = 8,
};

enum class SearchStart : uint8_t {
    AtCurrent = 1,     // the current card is the first one looked at
    AfterCurrent = 2,  // the search begins with the card after it
};

// The criteria of a query layout's card buffer, prepared for matching:
//  - buttons are skipped; a text field whose first character (for a multi-line
//    field the first character of its text) is a control character with a code
//    up to 13, NUL included, is empty, and so is an integer field holding 0;
//  - a text criterion ends at its first such control character (a multi-line
//    criterion is its first paragraph: the lines the wrap broke are one).
// A card matches when any one criterion matches its field, tried in field
// order: a text criterion when it occurs in the card's field text (up to its NUL,
// never past the field's bytes), letters A-Z equal to a-z and every other byte
// exactly; a multi-line field is read as its paragraphs (a soft break, which
// the wrap made, is no part of the text, so a criterion runs on across it; a
// hard one ends a line, which no criterion spans: see MultiLineText), and
// one whose line count in the card is 0 never matches; an integer criterion
// when the card's 16-bit value is equal.
class SearchQuery {
  public:
    explicit SearchQuery(const CardLayout& query);

    // The card record size the query was made for.
    size_t record_size() const { return m_record_size; }
    // `record` must be record_size() bytes long.
    bool matches(std::span<const uint8_t> record) const;

  private:
    enum class Kind : uint8_t { Text, MultiLineText, Integer };
    struct Criterion {
        Kind kind = Kind::Text;
        uint16_t offset = 0;        // of the field in the record
        uint16_t size = 0;          // of the field
        uint16_t value = 0;         // integer criteria
        std::vector<uint8_t> text;  // text criteria, letters folded to lower case
    };
    // Whether the criterion occurs in the text of `size` bytes (up to its NUL).
    bool text_matches(const Criterion& c, const uint8_t* text, size_t size) const;
    // Whether the criterion occurs in the paragraphs of a multi-line field.
    bool multi_line_matches(const Criterion& c, std::span<const uint8_t> field) const;

    size_t m_record_size = 0;
    std::vector<Criterion> m_criteria;
};

// Where search_cards finds the cards: the card index as 12-byte entries (the
// first four bytes the record's offset, little-endian) from `index_offset` in
// `index`, or, when `entries` is not empty, those entries in memory; and `count`
// records of `record_size` bytes in `records`.
struct CardSource {
    File& index;
    uint64_t index_offset;
    File& records;
    uint32_t count;
    uint32_t record_size;
    DeviceErrorHandler* errors = nullptr;  // asked on device errors, as every card-file read
    std::span<const IndexEntry> entries = {};
};

// The largest reads search_cards makes: index entries and bytes of
// neighbouring records per read. Reads start at the first sizes and each may
// be twice as large as the one before, up to these, so a match near the
// start costs little and a long walk reads in big pieces. Pieces of 128 KB
// stay in the processor's cache between the system's copy and the matching,
// so a whole-file walk takes less time than in 1 MB pieces, whose copy has
// left the cache before the match reads it.
struct SearchLimits {
    uint32_t index_entries = 16384;
    uint32_t record_bytes = 128 << 10;
    uint32_t first_index_entries = 256;
    uint32_t first_records = 4;

    // For a walk that looks at every card: it reads in the largest pieces
    // from the start.
    static SearchLimits whole_file() {
        SearchLimits limits;
        limits.first_index_entries = limits.index_entries;
        limits.first_records = UINT32_MAX;
        return limits;
    }
};

// Reads the records of a card source in card order from a first card on:
// index entries many at a read, a run of neighbouring records at a read, into
// buffers kept from one card to the next, so that a walk over the whole file
// reads each record once however often its caller stops on the way. The
// buffers are had at the first step and given back when the walk ends.
class RecordWalk {
  public:
    enum class [[nodiscard]] Step : uint8_t{
        Card,      // `*record` is the next card's, `*card` its 0-based number
        End,       // no card is left (or `first` was not below the count: nothing is read)
        Failed,    // a read failed or came up short at this card
        NoMemory,  // the buffers cannot be had
    };

    // `source` (its files) must outlive the walk.
    RecordWalk(const CardSource& source, uint32_t first, const SearchLimits& limits = {});
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    // The next card's record, valid until the next call. After any step but
    // Card every later call gives that step again.
    Step next(std::span<const uint8_t>* record, uint32_t* card);
    // Whether the first card lay at or beyond the count (nothing is read).
    bool starts_past_end() const { return m_first >= m_source.count; }

  private:
    Step read_entries();
    Step read_run();
    Step end_with(Step step);

    CardSource m_source;
    uint32_t m_first;
    uint32_t m_max_entries, m_max_records;
    uint32_t m_entry_room, m_record_room;  // the next reads' sizes, growing to the limits
    std::unique_ptr<uint8_t[]> m_entry_buffer, m_record_buffer;
    bool m_have_buffers = false;
    std::optional<Step> m_ended;
    // The entries read (cards m_chunk_start .. + m_chunk_cards), the run read
    // (m_run_cards records from entry m_run_start of them, `m_got` bytes
    // read) and the next record of the run to hand out.
    uint32_t m_chunk_start, m_chunk_cards = 0;
    uint32_t m_run_start = 0, m_run_cards = 0, m_next_in_run = 0;
    size_t m_got = 0;
    uint32_t m_one_by_one = 0;  // cards after a run that could not be read, to be read alone
};

// A text search over a card source: the cards matching `query` from a first
// card on, one after another, each record read once (a RecordWalk).
class SearchWalk {
  public:
    // `source` and `query` must outlive the walk.
    SearchWalk(const CardSource& source, const SearchQuery& query, uint32_t first,
               const SearchLimits& limits = {});

    // The first card after the last one found (at the start: at or after
    // `first`) that matches: Found with `*found` its 0-based number and
    // record() its bytes. NoMatch when none is left (and when `first` is not
    // below the count: nothing is read); Failed when a read fails or comes up
    // short at a card that is to be examined, or the query's record size is
    // not the source's; NoMemory when the buffers cannot be had. After any
    // status but Found every later call gives that status again.
    SearchStatus next(uint32_t* found);
    // The record of the card last found (empty before the first).
    std::span<const uint8_t> record() const { return m_record; }

  private:
    const SearchQuery& m_query;
    RecordWalk m_walk;
    bool m_fits;
    std::span<const uint8_t> m_record;
};

// Finds the first card at or after `first` (0-based) that matches `query`
// and sets `*found` to its 0-based number: one step of a SearchWalk, whose
// statuses it gives.
SearchStatus search_cards(const CardSource& source, const SearchQuery& query, uint32_t first, uint32_t* found,
                          const SearchLimits& limits = {});

// The walk of find next match over an open card file: from its current card
// (AtCurrent) or the one after it, the cards matching `query` (a placeholder
// is followed to its attached copy), walking the file's index and reading the
// records from the card file, each once however many match. The criteria are
// taken when the walk is made; the file must not change while it lives.
class MatchWalk {
  public:
    MatchWalk(CardFile& file, const CardLayout& query, SearchStart start, const SearchLimits& limits = {});
    MatchWalk(const MatchWalk&) = delete;
    MatchWalk& operator=(const MatchWalk&) = delete;

    // Find next match from the card after the last one found: on Found,
    // `*card` is its 1-based number, it becomes the current card (it is not
    // read into the card buffer) and record() holds its bytes. On every other
    // status the current position is unchanged. Failed for a placeholder
    // without a copy (checked before the file is); NotOpen for a closed file.
    SearchStatus next(uint32_t* card);
    std::span<const uint8_t> record() const;

  private:
    CardFile& m_file;
    SearchStatus m_status = SearchStatus::Found;  // anything but Found: what every step gives
    std::optional<SearchQuery> m_query;
    std::optional<CardSource> m_source;
    std::optional<SearchWalk> m_walk;
};

// Find next match: the first step of a MatchWalk (the position moves only on
// Found, to the matching card).
SearchStatus find_next_match(CardFile& file, const CardLayout& query, SearchStart start, uint32_t* card);

}  // namespace notionex
