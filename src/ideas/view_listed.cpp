// " Item you selected from the list ": a card taken from the list of all
// ideas, shown for viewing only.
#include <string_view>

#include "ideas/view_card.h"
#include "ideas/view_idea.h"

namespace notionex {
namespace {

// Pixels relative to the window.
constexpr PanelText kNoteText[] = {
    {FontId::HelvNarrow12, 39, 248,
     "REMEMBER, this screen is for\rviewing only.  Use \"EDIT\" from\rthe Main Menu to change data.\rChanges "
     "you make now WILL NOT\rbe saved."}};
constexpr MessagePanel kNote{kViewWindow, PanelStyle::Plain, kNoteText, {},
                             {},          nullptr,           nullptr,   " Item you selected from the list "};

constexpr ViewCardScreen kScreen{&kNote, {97, 243, 379, 300}, {32, 47, 35, 61}};

}  // namespace

const NamedPanel kViewListedNote{"View: item from the list", &kNote, PanelButtons::None};

ViewEnd run_view_listed(Program& p) {
    p.display.clear_screen();
    // While a find serves editing the edit screen shows the card instead.
    if (p.edit_mode != OnOff::Off) {
        p.display.clear_screen();
        p.display.flush();
        return ViewEnd::Viewed;
    }
    return run_view_card(p, kScreen);
}

}  // namespace notionex
