// One search run of the text search: every card of the active file is looked
// at once, and each match gets an element of the match list and a line of the
// found list, in card order.
#include "cards/idea_card.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"

namespace notionex {
namespace {

void list_match(Program& p, FindSession& f) {
    f.matches_found = OnOff::On;
    ++f.matches_total;
    // A card that cannot be read leaves the buffer as it was; its line then
    // repeats the one before, as the list shows what the buffer holds.
    (void)p.active_card.read();
    // The lists take what they have room for; the walk goes on regardless.
    f.lists.match_list.assign(f.list_line, f.match_no);
    if (f.list_line <= static_cast<uint32_t>(f.lists.found_list.capacity()))
        f.lists.found_list.assign_line(static_cast<int>(f.list_line),
                                       found_line(IdeaCard(p.ideas), kMatchLineGap));
    ++f.list_line;
}

}  // namespace

void run_search(Program& p, FindSession& f, const FindNextMatch& find) {
    f.lists.match_list.clear();
    // A snapshot still attached stays the query; without memory for one,
    // nothing is attached and the engine answers Failed at once.
    (void)f.lists.snapshots.attach(f.lists.ideas_temp, p.ideas);
    f.lists.found_list.clear();
    f.card_no = 0;
    f.list_line = 1;
    f.matches_total = 0;

    f.card_count = p.active_card.count_and_position().count;
    f.card_no = p.active_card.move(MoveMode::First);
    while (f.card_no >= 1 && f.card_no <= f.card_count) {
        f.search_status = find(p.active_card, f.lists.ideas_temp, SearchStart::AtCurrent, &f.match_no);
        if (f.search_status != SearchStatus::Found) {
            // No further match, or the engine failed: what was found stays.
            f.card_no = f.card_count + 1;
            break;
        }
        list_match(p, f);
        f.card_no = p.active_card.move(MoveMode::Next);
    }
    f.match_count = static_cast<uint32_t>(f.lists.match_list.size());
}

}  // namespace notionex
