// One search run of the text search: every card of the active file is looked
// at once, and each match gets an element of the match list and a line of the
// found list, in card order.
#include "cards/idea_card.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"

namespace notionex {
namespace {

void list_match(Program& p) {
    p.matches_found = OnOff::On;
    ++p.matches_total;
    // A card that cannot be read leaves the buffer as it was; its line then
    // repeats the one before, as the list shows what the buffer holds.
    (void)p.active_card.read();
    // The lists take what they have room for; the walk goes on regardless.
    p.match_list.assign(p.list_line, p.match_no);
    if (p.list_line <= static_cast<uint32_t>(p.found_list.capacity()))
        p.found_list.assign_line(static_cast<int>(p.list_line), found_line(IdeaCard(p.ideas), kMatchLineGap));
    ++p.list_line;
}

}  // namespace

void run_search(Program& p, const FindNextMatch& find) {
    p.match_list.clear();
    // A snapshot still attached stays the query; without memory for one,
    // nothing is attached and the engine answers Failed at once.
    (void)p.snapshots.attach(p.ideas_temp, p.ideas);
    p.found_list.clear();
    p.card_no = 0;
    p.list_line = 1;
    p.matches_total = 0;

    p.card_count = p.active_card.count_and_position().count;
    p.card_no = p.active_card.move(MoveMode::First);
    while (p.card_no >= 1 && p.card_no <= p.card_count) {
        p.search_status = find(p.active_card, p.ideas_temp, SearchStart::AtCurrent, &p.match_no);
        if (p.search_status != SearchStatus::Found) {
            // No further match, or the engine failed: what was found stays.
            p.card_no = p.card_count + 1;
            break;
        }
        list_match(p);
        p.card_no = p.active_card.move(MoveMode::Next);
    }
    p.match_count = static_cast<uint32_t>(p.match_list.size());
}

}  // namespace notionex
