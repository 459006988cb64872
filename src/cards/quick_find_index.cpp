#include "cards/quick_find_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <new>

#include "cards/idea_card.h"
#include "cards/search_engine.h"
#include "platform/byte_runs.h"
#include "platform/little_endian.h"
#include "platform/multi_line_text.h"

namespace notionex {
namespace {

// The plain small letter of each accented DOS letter (code page 437's 0x80 to
// 0xA5); the other codes stand for themselves.
constexpr std::string_view kAccentedPlain = "cueaaaaceeeiiiaae\x91\x91ooouuyou";  // 0x80-0x9A
constexpr std::string_view kAccentedPlain2 = "aiounn";                            // 0xA0-0xA5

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
constexpr size_t kMostPerCard = kMostDate + (IdeaCard::kCategorySize - 1) + (IdeaCard::kTitleSize - 1) +
                                (IdeaCard::kDescriptionSize - MultiLineText::kHeaderSize) +
                                IdeaCard::kDescriptionMaxLines + 4;

using CardBytes = std::span<const uint8_t, IdeaCard::kSize>;

// A text field's text: up to its NUL, or all of it when it has none.
std::string_view field_text(CardBytes card, size_t offset, size_t size) {
    const auto* text = reinterpret_cast<const char*>(card.data() + offset);
    const void* nul = std::memchr(text, 0, size);
    return {text, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size};
}

void append_number(std::string& out, uint16_t n) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// The date of a card as the quick find shows and searches it:
// "Saturday November 14, 2026".
void append_date(CardBytes card, std::string& out) {
    out += field_text(card, IdeaCard::kDayNameOffset, IdeaCard::kDayNameSize);
    out += ' ';
    out += field_text(card, IdeaCard::kMonthNameOffset, IdeaCard::kMonthNameSize);
    out += ' ';
    append_number(out, load_u16(card, IdeaCard::kDayNoOffset));
    out += ", ";
    append_number(out, load_u16(card, IdeaCard::kYearOffset));
}

// The description's lines (as IdeaCard::description_lines reads them) joined
// by CR; empty lines before the first that holds text leave no CR.
void append_description(CardBytes card, std::string& out) {
    constexpr size_t kTextOffset = IdeaCard::kDescriptionOffset + MultiLineText::kHeaderSize;
    constexpr size_t kTextRoom = IdeaCard::kDescriptionSize - MultiLineText::kHeaderSize;
    const std::string_view text = field_text(card, kTextOffset, kTextRoom);
    // n lines need n - 1 separators and a NUL: more cannot be in the text.
    const size_t count = std::min({size_t{MultiLineText::line_count(card.subspan(
                                       IdeaCard::kDescriptionOffset, IdeaCard::kDescriptionSize))},
                                   IdeaCard::kDescriptionMaxLines, kTextRoom + 1});
    const size_t first = out.size();
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t stop =
            std::min(text.find(static_cast<char>(MultiLineText::kLineSeparator), start), text.size());
        if (out.size() != first)
            out += '\r';
        out.append(text.substr(start, stop - start));
        start = stop == text.size() ? stop : stop + 1;
    }
}

// Appends the card's quick_find_texts to `out`, each followed by a NUL, and
// sets where each starts.
void append_texts(CardBytes card, std::string& out, uint32_t start[4]) {
    start[0] = static_cast<uint32_t>(out.size());
    append_date(card, out);
    out += '\0';
    start[1] = static_cast<uint32_t>(out.size());
    out += field_text(card, IdeaCard::kCategoryOffset, IdeaCard::kCategorySize);
    out += '\0';
    start[2] = static_cast<uint32_t>(out.size());
    out += field_text(card, IdeaCard::kTitleOffset, IdeaCard::kTitleSize);
    out += '\0';
    start[3] = static_cast<uint32_t>(out.size());
    append_description(card, out);
    out += '\0';
}

// quick_fold over `n` bytes at `text`: eight at a time where none of them is
// 0x80 or above (the letters A-Z then the only ones to change), else through
// the table.
void fold(char* text, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, text + i, sizeof x);
        if (any_high(x) == 0) {
            // These sums set the high bit of the bytes from 'A' on and of
            // those after 'Z' (no byte below 0x80 carries into the next).
            const uint64_t from_a = (x + kEachByte * (0x80 - 'A')) & kHighBits;
            const uint64_t after_z = (x + kEachByte * (0x80 - 'Z' - 1)) & kHighBits;
            x |= (from_a & ~after_z) >> 2;  // 0x80 >> 2 is the bit of the small letters
            std::memcpy(text + i, &x, sizeof x);
            continue;
        }
        for (size_t k = i; k < i + 8; ++k)
            text[k] = static_cast<char>(kQuickFold[static_cast<uint8_t>(text[k])]);
    }
    for (; i < n; ++i)
        text[i] = static_cast<char>(kQuickFold[static_cast<uint8_t>(text[i])]);
}

}  // namespace

uint8_t quick_fold(uint8_t dos) {
    return kQuickFold[dos];
}

std::array<std::string, 4> quick_find_texts(const IdeaCard& card) {
    std::string all;
    uint32_t start[4];
    append_texts(card.bytes(), all, start);
    const auto text = [&](size_t f) {
        const size_t end = (f < 3 ? start[f + 1] : all.size()) - 1;
        return all.substr(start[f], end - start[f]);
    };
    return {text(0), text(1), text(2), text(3)};
}

CardStatus QuickFindIndex::load(const CardFile& file) {
    // What was held goes before anything is read, so that the memory taken
    // is never more than one file's texts.
    m_source.reset();
    std::string().swap(m_folded);
    std::vector<Card>().swap(m_cards);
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
    try {
        m_cards.reserve(count);
        // Room for the longest texts a card can hold: pages never written are
        // never taken, and the text is never copied to grow.
        m_folded.reserve(size_t{count} * kMostPerCard);
        const CardSource source{*access.data,  0,           *access.data, count, access.record_size,
                                access.errors, access.index};
        RecordWalk walk(source, 0, SearchLimits::whole_file());
        for (;;) {
            std::span<const uint8_t> record;
            uint32_t n = 0;
            const RecordWalk::Step step = walk.next(&record, &n);
            if (step == RecordWalk::Step::End)
                break;
            if (step == RecordWalk::Step::NoMemory)
                return CardStatus::NoMemory;
            if (step != RecordWalk::Step::Card || record.size() != IdeaCard::kSize)
                return CardStatus::WriteIncomplete;
            Card c{};
            append_texts(record.first<IdeaCard::kSize>(), m_folded, c.start);
            fold(m_folded.data() + c.start[0], m_folded.size() - c.start[0]);
            c.end = static_cast<uint32_t>(m_folded.size() - 1);
            m_cards.push_back(c);
        }
        if (known) {
            Source loaded{file.path(), version, {}};
            loaded.record_offsets.reserve(count);
            for (const IndexEntry& e : access.index)
                loaded.record_offsets.push_back(e.record_offset);
            m_source = std::move(loaded);
        }
    } catch (const std::bad_alloc&) {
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

QuickFindHit QuickFindIndex::hit_at(uint32_t card, size_t at) const {
    const Card& c = m_cards[card - 1];
    int f = 3;
    while (f > 0 && at < c.start[f])
        --f;
    return {card, static_cast<QuickField>(f), static_cast<uint32_t>(at - c.start[f])};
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
    const std::string_view all(m_folded);
    if (among) {
        for (const QuickFindHit& h : *among) {
            const Card& c = m_cards[h.card - 1];
            const size_t at = all.substr(c.start[0], c.end - c.start[0]).find(folded);
            if (at != std::string_view::npos)
                hits.push_back(hit_at(h.card, c.start[0] + at));
        }
        return hits;
    }
    // One pass over the whole folded text: each place the query is found
    // names its card (the cards' texts follow one another, so the card is
    // found by going on from the last one), and the search goes on at the
    // next card's start. A match never runs into the next card (a NUL stands
    // between them).
    size_t card = 0;
    for (size_t from = 0; from < all.size();) {
        const size_t at = all.find(folded, from);
        if (at == std::string_view::npos)
            break;
        while (m_cards[card].end < at)
            ++card;
        hits.push_back(hit_at(static_cast<uint32_t>(card + 1), at));
        from = size_t{m_cards[card].end} + 1;
        ++card;
    }
    return hits;
}

}  // namespace notionex
