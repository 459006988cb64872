#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "cards/idea_card.h"

namespace notionex {

// The part of an idea a quick-find match lies in.
enum class QuickField : uint8_t { Date, Category, Title, Description };

// One idea whose text holds the query: its card number (1-based, in card
// order) and where the first match lies.
struct QuickFindHit {
    uint32_t card = 0;
    QuickField field = QuickField::Title;
    uint32_t offset = 0;  // in that field's text
};

// The texts of a card the quick find searches and shows: its date as the
// lists show it ("Saturday November 14, 2026"), category, title and
// description (its paragraphs, the lines the wrap broke joined, one after
// another with a CR between them), in the order of QuickField.
std::array<std::string, 4> quick_find_texts(const IdeaCard& card);

// The ideas of one idea file held in memory, read once, for a search as you
// type: each card's quick_find_texts, folded, one after another. Only the
// folded texts are kept (a card's empty room left out), so the memory is at
// most about the file's size; what a line shows is read from the card.
class QuickFindIndex {
  public:
    // Reads every card of the open file `file` (bound to `layout`, whose card
    // buffer it fills) from the first to the last. The file's position is left
    // at the end position. On a failed read the index holds the cards read
    // before it and the status is returned.
    [[nodiscard]] CardStatus load(CardFile& file, CardLayout& layout);

    uint32_t card_count() const { return static_cast<uint32_t>(m_cards.size()); }

    // The ideas whose date, category, title or description holds `query`
    // (compared folded; an empty query matches every idea, at its title's
    // start), in card order. With `among`, only those ideas are looked at: the
    // hits of a shorter query that this one begins with.
    std::vector<QuickFindHit> search(std::string_view query,
                                     const std::vector<QuickFindHit>* among = nullptr) const;

  private:
    // Where a card's four texts start in m_folded; each ends one byte before
    // the next starts (a NUL between them), the last at `end`.
    struct Card {
        uint32_t start[4];
        uint32_t end;
    };
    QuickFindHit hit_at(uint32_t card, size_t at) const;

    std::string m_folded;
    std::vector<Card> m_cards;
};

}  // namespace notionex
