#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cards/card_file.h"
#include "cards/search_engine.h"
#include "common/find_session.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// The screens and steps of the two finds (finding/find_flows.h), one a file.
// Each takes the find's session, which says what the find serves and holds its
// counters and what the user took.

// How a text search ended: a match was taken for editing (the edit screen is
// then to be shown on it), or not.
enum class SearchEnd : uint8_t { Ended, TakenForEditing };

// The text search and the list of all ideas within a find that is already
// under way (the search method chooser's).
SearchEnd run_text_search(Program& program, FindSession& find);
void run_list_of_all_ideas(Program& program, FindSession& find);

// The query screen: the idea card in a window, its fields holding the
// criteria in the `IDEAS` card buffer, shown until Continue is chosen; HELP
// shows the search help window on the way.
void run_query_screen(Program& program);

// The " HELP WITH THE SEARCH " window, until Continue or Esc.
void run_search_help(Program& program);
extern const MessagePanel kSearchHelpWindow;

// The `Searcher` list of the search method chooser: its name and its icons.
namespace searcher {
inline constexpr std::string_view kList = "Searcher";
inline constexpr std::string_view kByTitle = "Search by Title";
inline constexpr std::string_view kFromList = "Search from list";
inline constexpr std::string_view kHelp = "help";
}  // namespace searcher

// The " Search Help " window of the chooser that explains the two methods,
// until Continue or Esc.
void run_chooser_help(Program& program);
extern const MessagePanel kChooserHelpWindow;

// The view-only reminder and " VIEWing idea files ", as drawn.
extern const MessagePanel kViewOnlyReminder;
extern const MessagePanel kViewingFilesHelp;

// How a search run asks its walk for the next match (MatchWalk::next; a test
// puts in one that fails on purpose).
using FindNextMatch = std::function<SearchStatus(MatchWalk&, uint32_t*)>;
inline SearchStatus next_match(MatchWalk& walk, uint32_t* card) {
    return walk.next(card);
}

// One search run: freezes the criteria of `IDEAS` into the query snapshot on
// `IDEAS_TEMP` (a snapshot still attached stays the query), walks the whole
// active file once (each card's record read once, a found card's taken from
// the walk into the `IDEAS` card buffer) and fills the match list and the
// found list in card order, `matches_total` counting every match, also those
// that found no room. Any status but Found ends the walk; what was found
// stays listed.
void run_search(Program& program, FindSession& session, const FindNextMatch& find = next_match);

// The " Sorry, No Match To Your Query " window: "Search for another" empties
// the criteria and lets go of the snapshot; "Return to the Main Menu" ends the
// text search.
void run_no_match_panel(Program& program, FindSession& find);
extern const MessagePanel kNoMatchWindow;
inline constexpr std::string_view kTryAgainList = "TRY AGAIN";
inline constexpr std::string_view kSearchForAnother = "Search for another";
inline constexpr std::string_view kReturnToMenu = "Return";

// The match list after a search run that found cards: shown again after each
// viewed idea until Return to Main Menu (a single match is viewed once); for
// editing, ends after one choice, TakenForEditing when a line was taken.
SearchEnd run_match_list(Program& program, FindSession& find);
// One showing of the match list, the focus as `focus` says; returns what ended
// it (Return to Main Menu, always, in a find for editing).
Choice run_match_list_screen(Program& program, FindSession& find, const Choice& focus);

// The note under the match list's counts when the list could not take every
// match (`note`, from left_out_note), on its ground among the list's objects;
// `texts` holds it and must outlive the result.
TextsAmongObjects match_list_note(std::string_view note, std::array<PanelText, 1>& texts);
// The question in its box ("Would you like to...", "OR", the "?") among the list's objects.
TextsAmongObjects match_list_question();
// The count of cards in the file under the match list, in `digits`, in its box.
TextsAmongObjects match_list_card_count(uint32_t count, std::string& digits, std::array<PanelText, 1>& texts);

// The quick find's own texts on their grounds (pixels relative to its
// window), as it draws them: the label of the query line, the keys' hint and
// the count ("12 of 1820 ideas" as quick_find_count_text words it, with
// "; 3 more could not be read" when `unread` cards of the file after those
// could not be read).
TextsAmongObjects quick_find_label();
TextsAmongObjects quick_find_hint();
std::string quick_find_count_text(size_t shown, uint32_t cards, uint32_t unread = 0);
TextsAmongObjects quick_find_count(std::string_view count, std::array<PanelText, 1>& texts);

// One showing of " List of IDEAS in active file " over the built list; returns
// what ended it.
Choice run_all_ideas_screen(Program& program, FindSession& find);

// The same for the list of all ideas: the note, and under it the advice to use
// the text search.
TextsAmongObjects all_ideas_note(std::string_view note, std::array<PanelText, 2>& texts);
TextsAmongObjects all_ideas_question();

}  // namespace notionex
