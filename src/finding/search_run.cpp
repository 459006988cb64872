// One search run of the text search: every card of the active file is looked
// at once, and each match gets an element of the match list and a line of the
// found list, in card order.
#include <algorithm>
#include <span>

#include "cards/idea_card.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"

namespace notionex {
namespace {

void list_match(Program& p, FindSession& f, std::span<const uint8_t> record) {
    f.matches_found = OnOff::On;
    ++f.matches_total;
    // The card is in the buffer as a read of it would put it there, taken
    // from the walk, which has just read it.
    const std::span<uint8_t> buffer = p.ideas.buffer();
    std::copy_n(record.begin(), std::min(record.size(), buffer.size()), buffer.begin());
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
    // One walk from the first card to the last, which goes on after each
    // match from where it stopped; every card is looked at, so it reads in
    // its largest pieces from the start.
    MatchWalk walk(p.active_card, f.lists.ideas_temp, SearchStart::AtCurrent, SearchLimits::whole_file());
    while (f.card_no >= 1 && f.card_no <= f.card_count) {
        f.search_status = find(walk, &f.match_no);
        if (f.search_status != SearchStatus::Found) {
            // No further match, or the engine failed: what was found stays.
            f.card_no = f.card_count + 1;
            break;
        }
        list_match(p, f, walk.record());
        f.card_no = p.active_card.move(MoveMode::Next);
    }
    f.match_count = static_cast<uint32_t>(f.lists.match_list.size());
}

}  // namespace notionex
