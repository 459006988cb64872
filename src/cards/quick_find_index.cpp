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

std::array<std::string, 4> quick_find_texts(const IdeaCard& card) {
    std::string description;
    for (const std::string& paragraph : card.description_paragraphs()) {
        if (!description.empty())
            description += '\r';
        description += paragraph;
    }
    return {date_text(card), card.category(), card.title(), description};
}

CardStatus QuickFindIndex::load(CardFile& file, CardLayout& layout) {
    m_folded.clear();
    m_cards.clear();
    const uint32_t count = file.count_and_position().count;
    m_cards.reserve(count);
    // Room for the longest texts a card can hold: pages never written are
    // never taken, and the text is never copied to grow.
    constexpr size_t kMostPerCard = 48 + IdeaCard::kCategorySize + IdeaCard::kTitleSize +
                                    IdeaCard::kDescriptionMaxLines * (IdeaCard::kDescriptionLineWidth + 1);
    m_folded.reserve(size_t{count} * kMostPerCard);
    (void)file.move(MoveMode::First);
    for (uint32_t n = 1; n <= count; ++n, (void)file.move(MoveMode::Next)) {
        if (const CardStatus st = file.read(); st != CardStatus::Success)
            return st;
        Card c{};
        const std::array<std::string, 4> texts = quick_find_texts(IdeaCard(layout));
        for (int f = 0; f < 4; ++f) {
            c.start[f] = static_cast<uint32_t>(m_folded.size());
            for (const char ch : texts[static_cast<size_t>(f)])
                m_folded += static_cast<char>(kQuickFold[static_cast<uint8_t>(ch)]);
            m_folded += '\0';
        }
        c.end = static_cast<uint32_t>(m_folded.size() - 1);
        m_cards.push_back(c);
    }
    return CardStatus::Success;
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
    // names its card, and the search goes on at the next card's start. A
    // match never runs into the next card (a NUL stands between them).
    for (size_t from = 0; from < all.size();) {
        const size_t at = all.find(folded, from);
        if (at == std::string_view::npos)
            break;
        const auto next = std::upper_bound(m_cards.begin(), m_cards.end(), at,
                                           [](size_t pos, const Card& c) { return pos < c.start[0]; });
        hits.push_back(hit_at(static_cast<uint32_t>(next - m_cards.begin()), at));
        from = next == m_cards.end() ? all.size() : next->start[0];
    }
    return hits;
}

}  // namespace notionex
