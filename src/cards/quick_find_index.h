#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_layout.h"
#include "cards/idea_card.h"
#include "platform/base/big_buffer.h"
#include "platform/base/file_system.h"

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
// folded texts are kept (a card's empty room left out), so the memory is
// about the size of the text searched; what a line shows is read from the
// card. The index remembers which version of which file it was made from, so
// that it can be kept from one quick find to the next while the file does not
// change.
class QuickFindIndex {
  public:
    // Reads every card of the open `file` from the first to the last, each
    // record once, in big reads; the file's position and card buffer are left
    // alone. What the index held before is let go first. A big file is read
    // in a few parts side by side (side_by_side_parts), each part's texts
    // made on a thread of its own; a part that meets a read it cannot make is
    // read on from there on this thread alone, where a device error is put to
    // the file's handler. On a failed read the index holds the cards read
    // before it and the status is returned (WriteIncomplete, as a read of the
    // card gives; NoMemory).
    [[nodiscard]] CardStatus load(const CardFile& file);

    // Whether the index holds every card of the open `file` as it is now:
    // loaded whole from it and nothing changed since, neither on disk (the
    // same file, size and time of change, which had not changed just before
    // the load) nor in the handle's index (the same records in the same
    // order). Cheap: no card is read.
    bool holds(const CardFile& file) const;

    uint32_t card_count() const { return static_cast<uint32_t>(m_cards.size()); }

    // The ideas whose date, category, title or description holds `query`
    // (compared folded; an empty query matches every idea, at its title's
    // start), in card order. With `among`, only those ideas are looked at, each
    // from its hit on: the hits of a shorter query, not empty, that this one
    // begins with.
    std::vector<QuickFindHit> search(std::string_view query,
                                     const std::vector<QuickFindHit>* among = nullptr) const;

  private:
    // Where a card's texts lie in m_text: its date from `start`, then its
    // category, title and description from those offsets after it, each
    // ended by a NUL (the description's at `end`).
    struct Card {
        uint64_t start = 0;
        uint16_t category = 0, title = 0, description = 0, end = 0;
        uint64_t at(QuickField f) const;
    };
    // The texts of a run of cards one after another in m_text, [begin, end):
    // one run a part of the load (the room between runs is never written, or
    // given back, so it takes no memory).
    struct Run {
        uint64_t begin = 0, end = 0;
    };
    // What the index was loaded from, when it was loaded whole from a file
    // that had not changed lately.
    struct Source {
        std::string path;
        FileVersion version;
        std::vector<uint32_t> record_offsets;
    };
    QuickFindHit hit_at(uint32_t card, uint64_t at) const;

    BigBuffer m_text;
    std::vector<Card> m_cards;
    std::vector<Run> m_runs;
    std::optional<Source> m_source;
};

}  // namespace notionex
