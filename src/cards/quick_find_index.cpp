#include "cards/quick_find_index.h"

#include <algorithm>
#include <array>

#include "cards/idea_card.h"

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

// The date of a card as the quick find shows and searches it:
// "Saturday November 14, 2026".
std::string date_text(const IdeaCard& card) {
    std::string date = card.day_name();
    date += ' ';
    date += card.month_name();
    date += ' ';
    date += std::to_string(card.day_no());
    date += ", ";
    date += std::to_string(card.year());
    return date;
}

}  // namespace

uint8_t quick_fold(uint8_t dos) {
    return kQuickFold[dos];
}

CardStatus QuickFindIndex::load(CardFile& file, CardLayout& layout) {
    m_text.clear();
    m_folded.clear();
    m_cards.clear();
    const uint32_t count = file.count_and_position().count;
    m_cards.reserve(count);
    (void)file.move(MoveMode::First);
    for (uint32_t n = 1; n <= count; ++n) {
        if (const CardStatus st = file.read(); st != CardStatus::Success)
            return st;
        const IdeaCard card(layout);
        std::string description;
        for (const std::string& line : card.description_lines()) {
            if (!description.empty())
                description += '\r';
            description += line;
        }
        const std::string texts[4] = {date_text(card), card.category(), card.title(), description};
        Card c{};
        for (int f = 0; f < 4; ++f) {
            c.start[f] = static_cast<uint32_t>(m_text.size());
            m_text += texts[f];
            m_text += '\0';
        }
        c.end = static_cast<uint32_t>(m_text.size() - 1);
        m_cards.push_back(c);
        (void)file.move(MoveMode::Next);
    }
    m_folded.resize(m_text.size());
    std::transform(m_text.begin(), m_text.end(), m_folded.begin(),
                   [](char ch) { return static_cast<char>(kQuickFold[static_cast<uint8_t>(ch)]); });
    m_text.shrink_to_fit();
    return CardStatus::Success;
}

std::string_view QuickFindIndex::text(uint32_t card, QuickField field) const {
    if (card == 0 || card > m_cards.size())
        return {};
    const Card& c = m_cards[card - 1];
    const int f = static_cast<int>(field);
    const uint32_t end = f == 3 ? c.end : c.start[f + 1] - 1;
    return std::string_view(m_text).substr(c.start[f], end - c.start[f]);
}

bool QuickFindIndex::find_in(uint32_t card, std::string_view folded_query, QuickFindHit* hit) const {
    const Card& c = m_cards[card - 1];
    const std::string_view all = std::string_view(m_folded).substr(c.start[0], c.end - c.start[0]);
    const size_t at = all.find(folded_query);
    if (at == std::string_view::npos)
        return false;
    const uint32_t abs = c.start[0] + static_cast<uint32_t>(at);
    int f = 3;
    while (f > 0 && abs < c.start[f])
        --f;
    *hit = {card, static_cast<QuickField>(f), abs - c.start[f]};
    return true;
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
    QuickFindHit hit;
    if (among) {
        for (const QuickFindHit& h : *among)
            if (find_in(h.card, folded, &hit))
                hits.push_back(hit);
        return hits;
    }
    // One pass over the whole folded text: each place the query is found
    // names its card, and the search goes on at the next card's start.
    const std::string_view all(m_folded);
    size_t from = 0;
    while (from < all.size()) {
        const size_t at = all.find(folded, from);
        if (at == std::string_view::npos)
            break;
        const auto it = std::upper_bound(m_cards.begin(), m_cards.end(), static_cast<uint32_t>(at),
                                         [](uint32_t pos, const Card& c) { return pos < c.start[0]; });
        const uint32_t card = static_cast<uint32_t>(it - m_cards.begin());  // 1-based: the card before `it`
        const Card& c = m_cards[card - 1];
        if (at + folded.size() <= c.end) {
            int f = 3;
            while (f > 0 && at < c.start[f])
                --f;
            hits.push_back({card, static_cast<QuickField>(f), static_cast<uint32_t>(at) - c.start[f]});
        }
        from = it == m_cards.end() ? all.size() : it->start[0];
    }
    return hits;
}

}  // namespace notionex
