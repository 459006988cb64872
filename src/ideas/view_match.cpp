// "  File you selected from the list ": a card taken from the match list of a
// text search, shown for viewing only.
#include <string>
#include <string_view>

#include "ideas/view_card.h"
#include "ideas/view_idea.h"

namespace notionex {
namespace {

// Pixels relative to the window.
constexpr PanelText kNoteText[] = {
    {FontId::HelvNarrow12, 39, 248,
     "REMEMBER, this screen is for\rviewing only.  Use \"EDIT\" from\rthe Main Menu to change data.\rChanges "
     "you make here WILL NOT\rBE SAVED!"}};
constexpr MessagePanel kNote{kViewWindow, PanelStyle::Plain, kNoteText, {},
                             {},          nullptr,           nullptr,   "  File you selected from the list "};

constexpr ViewCardScreen kScreen{&kNote, {97, 243, 380, 300}, {32, 47, 35, 62}};

}  // namespace

const NamedPanel kViewMatchNote{"View: match from the search", &kNote, PanelButtons::None};

ViewEnd run_view_match(Program& p) {
    p.display.clear_screen();
    return run_view_card(p, kScreen);
}

}  // namespace notionex
