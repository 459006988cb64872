#include "cards/quick_find_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "cards/idea_card.h"
#include "cards/search_engine.h"
#include "cards/side_by_side.h"
#include "platform/base/little_endian.h"
#include "platform/text/byte_runs.h"
#include "platform/text/multi_line_text.h"
#include "platform/text/text_scan.h"

namespace notionex {
namespace {

// The plain small letter of each accented DOS letter (code page 437's 0x80 to
// 0xA5); the other codes stand for themselves.
constexpr std::string_view kAccentedPlain = "cueaaaaceeeiiiaae\x91\x91ooouuyou";  // 0x80-0x9A
constexpr std::string_view kAccentedPlain2 = "aiounn";                            // 0xA0-0xA5

// Each DOS character as the quick find compares it: letters in small form and
// without their accents (É, é, è and E all become e), every other character
// as it is. One byte stays one byte, so a match's place in the folded text is
// its place in the shown text.
constexpr std::array<uint8_t, 256> make_quick_fold() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<uint8_t>(c - 'A' + 'a');
    for (size_t i = 0; i < kAccentedPlain.size(); ++i)
        t[0x80 + i] = static_cast<uint8_t>(kAccentedPlain[i]);
    for (size_t i = 0; i < kAccentedPlain2.size(); ++i)
        t[0xA0 + i] = static_cast<uint8_t>(kAccentedPlain2[i]);
    return t;
}
constexpr std::array<uint8_t, 256> kQuickFold = make_quick_fold();

// The most a card's texts can take in the index, their NULs included: the
// date (a weekday of 9 characters, a month of 10, two numbers of 5 digits and
// what stands between them), category, title, and the description's text
// with a CR for each of its lines.
constexpr size_t kMostDate = 9 + 1 + 10 + 1 + 5 + 2 + 5;
constexpr size_t kDescriptionTextOffset = IdeaCard::kDescriptionOffset + MultiLineText::kHeaderSize;
constexpr size_t kDescriptionRoom = IdeaCard::kDescriptionSize - MultiLineText::kHeaderSize;
constexpr size_t kMostPerCard = kMostDate + (IdeaCard::kCategorySize - 1) + (IdeaCard::kTitleSize - 1) +
                                kDescriptionRoom + IdeaCard::kDescriptionMaxLines + 4;

using CardBytes = std::span<const uint8_t, IdeaCard::kSize>;

// The bytes of `text`, or up to its first NUL.
size_t text_length(const uint8_t* text, size_t size) {
    const void* nul = std::memchr(text, 0, size);
    return nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : size;
}

// Copies a text field's text (up to its NUL, or all of it when it has none)
// to `out`; returns where it ends.
char* put_field(CardBytes card, size_t offset, size_t size, char* out) {
    const size_t n = text_length(card.data() + offset, size);
    std::memcpy(out, card.data() + offset, n);
    return out + n;
}

char* put_number(uint16_t n, char* out) {
    return std::to_chars(out, out + 5, n).ptr;
}

// The date of a card as the quick find shows and searches it:
// "Saturday November 14, 2026".
char* put_date(CardBytes card, char* out) {
    out = put_field(card, IdeaCard::kDayNameOffset, IdeaCard::kDayNameSize, out);
    *out++ = ' ';
    out = put_field(card, IdeaCard::kMonthNameOffset, IdeaCard::kMonthNameSize, out);
    *out++ = ' ';
    out = put_number(load_u16(card, IdeaCard::kDayNoOffset), out);
    *out++ = ',';
    *out++ = ' ';
    return put_number(load_u16(card, IdeaCard::kYearOffset), out);
}

// The CRs among `n` bytes, eight at a time.
size_t line_separators(const uint8_t* text, size_t n) {
    size_t count = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, text + i, sizeof x);
        // The high bit of each byte that is a CR, and of no other; moved to
        // the low bit, the product's top byte sums them.
        const uint64_t y = x ^ (kEachByte * MultiLineText::kLineSeparator);
        const uint64_t low = ~kHighBits;
        const uint64_t crs = ~(((y & low) + low) | y | low) >> 7;
        count += static_cast<size_t>((crs * kEachByte) >> 56);
    }
    for (; i < n; ++i)
        count += text[i] == MultiLineText::kLineSeparator;
    return count;
}

// The description's lines as its paragraphs, line by line: lines 1 ..
// `count` of the `size` bytes of `text`, a line the text ends before empty,
// the line after each soft break in `soft` joined to the one before, and a CR
// before every paragraph but those before the first that holds text.
char* put_paragraphs(const uint8_t* text, size_t size, size_t count, uint64_t soft, char* out) {
    char* const first = out;
    size_t start = 0;
    for (size_t line = 0; line < count; ++line) {
        const void* cr =
            start < size ? std::memchr(text + start, MultiLineText::kLineSeparator, size - start) : nullptr;
        const size_t stop =
            cr != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - text) : size;
        const bool joined = line > 0 && line - 1 < 64 && (soft >> (line - 1) & 1) != 0;
        if (!joined && out != first)
            *out++ = static_cast<char>(MultiLineText::kLineSeparator);
        std::memcpy(out, text + start, stop - start);
        out += stop - start;
        start = stop == size ? size : stop + 1;
    }
    return out;
}

// The description as IdeaCard::description_paragraphs reads it (lines 1 ..
// its line count, never more than 35; a line the text ends before is empty;
// the lines of each soft break joined, see MultiLineText), the paragraphs
// joined by CR, the empty ones before the first that holds text leaving no
// CR. Without soft breaks, as most descriptions are, the lines are the stored
// text's own with a CR between them, so the text is copied as it is stored,
// cut after the last line counted, and the lines past the text's end add
// their CRs.
char* put_description(CardBytes card, char* out) {
    const std::span<const uint8_t> field =
        card.subspan(IdeaCard::kDescriptionOffset, IdeaCard::kDescriptionSize);
    const uint8_t* text = card.data() + kDescriptionTextOffset;
    const size_t size = text_length(text, kDescriptionRoom);
    const size_t count = std::min<size_t>(MultiLineText::line_count(field), IdeaCard::kDescriptionMaxLines);
    if (count == 0)
        return out;
    if (const uint64_t soft = MultiLineText::soft_breaks(field); soft != 0)
        return put_paragraphs(text, size, count, soft, out);
    size_t end = size;
    size_t stored = line_separators(text, size) + 1;  // the lines the text holds
    if (stored > count) {
        // Cut before the separator that ends line `count`.
        end = 0;
        for (size_t line = 0; line < count; ++line)
            end = static_cast<size_t>(static_cast<const uint8_t*>(std::memchr(
                                          text + end, MultiLineText::kLineSeparator, size - end)) -
                                      text) +
                  1;
        --end;
        stored = count;
    }
    size_t start = 0;
    while (start < end && text[start] == MultiLineText::kLineSeparator)
        ++start;
    std::memcpy(out, text + start, end - start);
    out += end - start;
    if (end > start) {
        std::memset(out, MultiLineText::kLineSeparator, count - stored);
        out += count - stored;
    }
    return out;
}

// Writes the card's quick_find_texts to `out`, each followed by a NUL (at
// most kMostPerCard bytes), and notes where each starts; returns where they
// end.
char* put_texts(CardBytes card, char* out, uint16_t* category, uint16_t* title, uint16_t* description,
                uint16_t* end) {
    char* const first = out;
    const auto offset = [&] { return static_cast<uint16_t>(out - first); };
    out = put_date(card, out);
    *out++ = '\0';
    *category = offset();
    out = put_field(card, IdeaCard::kCategoryOffset, IdeaCard::kCategorySize, out);
    *out++ = '\0';
    *title = offset();
    out = put_field(card, IdeaCard::kTitleOffset, IdeaCard::kTitleSize, out);
    *out++ = '\0';
    *description = offset();
    out = put_description(card, out);
    *end = offset();
    *out++ = '\0';
    return out;
}

// kQuickFold over `n` bytes at `text`. Text without bytes of 0x80 and up, as
// most is, has only its letters A-Z changed, by a loop the compiler makes
// many bytes a step; other text goes through the table.
void fold(char* text, size_t n) {
    auto* bytes = reinterpret_cast<uint8_t*>(text);
    uint8_t any = 0;
    for (size_t i = 0; i < n; ++i)
        any |= bytes[i];
    if (any < 0x80) {
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(bytes[i] + (static_cast<uint8_t>(bytes[i] - 'A') < 26 ? 32 : 0));
        return;
    }
    for (size_t i = 0; i < n; ++i)
        bytes[i] = kQuickFold[bytes[i]];
}

}  // namespace

std::array<std::string, 4> quick_find_texts(const IdeaCard& card) {
    char texts[kMostPerCard];
    uint16_t at[4] = {0};
    uint16_t end = 0;
    (void)put_texts(card.bytes(), texts, &at[1], &at[2], &at[3], &end);
    const auto text = [&](size_t f) {
        const size_t stop = (f < 3 ? at[f + 1] - 1 : end);
        return std::string(texts + at[f], texts + stop);
    };
    return {text(0), text(1), text(2), text(3)};
}

uint64_t QuickFindIndex::Card::at(QuickField f) const {
    switch (f) {
        case QuickField::Date:
            return start;
        case QuickField::Category:
            return start + category;
        case QuickField::Title:
            return start + title;
        case QuickField::Description:
            return start + description;
    }
    return start;
}

CardStatus QuickFindIndex::load(const CardFile& file) {
    // What was held goes before anything is read, so that the memory taken
    // is never more than one file's texts.
    m_source.reset();
    m_text = BigBuffer();
    std::vector<Card>().swap(m_cards);
    std::vector<Run>().swap(m_runs);
    const CardFileReadAccess access = file.read_access();
    if (access.data == nullptr)
        return CardStatus::NotOpen;
    // Taken before the first read: a change after it gives the file another
    // version, which holds() then does not take for this one. A file changed
    // within the last second may change again with the same time: its
    // version is not kept.
    FileVersion version;
    const bool known = access.data->version(&version).is_ok() && !version.changed_lately;
    const auto count = static_cast<uint32_t>(access.index.size());
    const unsigned parts = side_by_side_parts(count);
    struct Part {
        uint32_t first = 0, end = 0;  // its cards
        uint32_t done = 0;            // cards made, from `first` on
        char* out = nullptr;          // where the next card's texts go
        RecordWalk::Step step = RecordWalk::Step::End;
    };
    std::vector<Part> part(parts);
    try {
        // Room for the longest texts each card can hold: pages never written
        // are never taken, and the text is never copied to grow.
        m_text = BigBuffer(size_t{count} * kMostPerCard);
        m_cards.resize(count);
        Source loaded{file.path(), version, {}};
        if (known) {
            loaded.record_offsets.reserve(count);
            for (const IndexEntry& e : access.index)
                loaded.record_offsets.push_back(e.record_offset);
        }
        m_runs.reserve(parts);
        // Makes the texts of part k's cards from its next one on, until its
        // end or a card that cannot be read.
        const auto make = [&](Part& p, DeviceErrorHandler* errors) {
            const CardSource source{*access.data,       0,      *access.data, p.end,
                                    access.record_size, errors, access.index};
            RecordWalk walk(source, p.first + p.done, SearchLimits::whole_file());
            for (;;) {
                std::span<const uint8_t> record;
                uint32_t n = 0;
                p.step = walk.next(&record, &n);
                if (p.step == RecordWalk::Step::End) {
                    // The part's room that its cards did not take goes back
                    // at once (in part on pages they wrote, which the system
                    // may have made large), not once every part is done.
                    const size_t next_part = size_t{p.end} * kMostPerCard;
                    m_text.give_back(static_cast<size_t>(p.out - m_text.data()), next_part);
                }
                if (p.step != RecordWalk::Step::Card)
                    return;
                if (record.size() != IdeaCard::kSize) {
                    p.step = RecordWalk::Step::Failed;
                    return;
                }
                Card& c = m_cards[n];
                c.start = static_cast<uint64_t>(p.out - m_text.data());
                char* const end = put_texts(record.first<IdeaCard::kSize>(), p.out, &c.category, &c.title,
                                            &c.description, &c.end);
                fold(p.out, static_cast<size_t>(end - p.out));
                p.out = end;
                ++p.done;
            }
        };
        for (unsigned k = 0; k < parts; ++k) {
            part[k].first = static_cast<uint32_t>(uint64_t{count} * k / parts);
            part[k].end = static_cast<uint32_t>(uint64_t{count} * (k + 1) / parts);
            part[k].out = m_text.data() + size_t{part[k].first} * kMostPerCard;
        }
        if (parts == 1) {
            make(part[0], access.errors);
        } else {
            // Side by side, asking nobody about device errors: the user is
            // asked on this thread, below, for a part that stopped.
            std::vector<std::jthread> helpers;
            for (unsigned k = 1; k < parts; ++k) {
                try {
                    helpers.emplace_back(make, std::ref(part[k]), nullptr);
                } catch (const std::system_error&) {
                    make(part[k], nullptr);  // no thread to be had: made here
                }
            }
            make(part[0], nullptr);
        }
        CardStatus status = CardStatus::Success;
        for (Part& p : part) {
            if (p.step != RecordWalk::Step::End && parts > 1)
                make(p, access.errors);
            m_runs.push_back({static_cast<uint64_t>(size_t{p.first} * kMostPerCard),
                              static_cast<uint64_t>(p.out - m_text.data())});
            if (p.step != RecordWalk::Step::End) {
                // The cards after the one that could not be read are left out.
                m_cards.resize(p.first + p.done);
                status =
                    p.step == RecordWalk::Step::NoMemory ? CardStatus::NoMemory : CardStatus::WriteIncomplete;
                break;
            }
        }
        // After a card that could not be read, the room after the last run
        // goes back, the texts of the parts after it with it.
        if (status != CardStatus::Success)
            m_text.give_back(m_runs.back().end, m_text.size());
        if (status != CardStatus::Success)
            return status;
        if (known)
            m_source = std::move(loaded);
    } catch (const std::bad_alloc&) {
        m_text = BigBuffer();
        std::vector<Card>().swap(m_cards);
        std::vector<Run>().swap(m_runs);
        return CardStatus::NoMemory;
    }
    return CardStatus::Success;
}

bool QuickFindIndex::holds(const CardFile& file) const {
    if (!m_source || file.path() != m_source->path)
        return false;
    const CardFileReadAccess access = file.read_access();
    FileVersion now;
    if (access.data == nullptr || !access.data->version(&now).is_ok())
        return false;
    const FileVersion& then = m_source->version;
    if (now.identity != then.identity || now.size != then.size || now.modified_ns != then.modified_ns)
        return false;
    const std::vector<uint32_t>& offsets = m_source->record_offsets;
    return access.index.size() == offsets.size() &&
           std::equal(offsets.begin(), offsets.end(), access.index.begin(),
                      [](uint32_t offset, const IndexEntry& e) { return offset == e.record_offset; });
}

QuickFindHit QuickFindIndex::hit_at(uint32_t card, uint64_t at) const {
    const Card& c = m_cards[card - 1];
    auto f = QuickField::Description;
    while (f != QuickField::Date && at < c.at(f))
        f = static_cast<QuickField>(static_cast<int>(f) - 1);
    return {card, f, static_cast<uint32_t>(at - c.at(f))};
}

std::vector<QuickFindHit> QuickFindIndex::search(std::string_view query,
                                                 const std::vector<QuickFindHit>* among) const {
    std::vector<QuickFindHit> hits;
    if (query.empty()) {
        hits.reserve(m_cards.size());
        for (uint32_t n = 1; n <= m_cards.size(); ++n)
            hits.push_back({n, QuickField::Title, 0});
        return hits;
    }
    std::string folded(query);
    for (char& ch : folded)
        ch = static_cast<char>(kQuickFold[static_cast<uint8_t>(ch)]);
    if (among) {
        // The query begins with the one that found them, so it is found
        // nowhere before where that one first was.
        hits.reserve(among->size());
        for (const QuickFindHit& h : *among) {
            const Card& c = m_cards[h.card - 1];
            const uint64_t from = c.at(h.field) + h.offset;
            const size_t at =
                find_exact(std::string_view(m_text.data() + from, c.start + c.end - from), folded);
            if (at != std::string_view::npos)
                hits.push_back(hit_at(h.card, from + at));
        }
        return hits;
    }
    // One pass over each run of texts: each place the query is found names
    // its card (the cards' texts follow one another, so the card is found by
    // going on from the last one), and the search goes on at the next card's
    // start. A match never runs into the next card (a NUL stands between
    // them).
    size_t card = 0;
    for (const Run& run : m_runs) {
        const std::string_view all(m_text.data() + run.begin, run.end - run.begin);
        for (size_t from = 0; from < all.size();) {
            const size_t found = find_exact(all, folded, from);
            if (found == std::string_view::npos)
                break;
            const uint64_t at = run.begin + found;
            while (m_cards[card].start + m_cards[card].end < at)
                ++card;
            hits.push_back(hit_at(static_cast<uint32_t>(card + 1), at));
            from = static_cast<size_t>(m_cards[card].start + m_cards[card].end + 1 - run.begin);
            ++card;
        }
    }
    return hits;
}

}  // namespace notionex
