// " Item you selected from the list ": a card taken from the list of all
// ideas, shown for viewing only.
#include <string_view>

#include "ideas/view_card.h"
#include "ideas/view_idea.h"

namespace notionex {
namespace {

// Pixels relative to the window. The lines after the first stand two pixels
// lower than the font's pitch would put them, so that the frame round
// "REMEMBER," passes between the lines with a blank pixel on each side.
constexpr PanelText kNoteText[] = {
    {FontId::HelvNarrow12, 38, 248, "REMEMBER, this screen is for"},
    {FontId::HelvNarrow12,
     38,
     259,
     "viewing only.  Use \"EDIT\" from\rthe Main Menu to change data.\rChanges "
     "you make now WILL NOT\rbe saved.",
     TextClip::None,
     {},
     LineSpacing::Tight}};
constexpr MessagePanel kNote{kViewWindow,
                             PanelStyle::Plain,
                             kNoteText,
                             {},
                             {},
                             nullptr,
                             draw_view_note_frames,
                             " Item you selected from the list "};

constexpr ViewCardScreen kScreen{&kNote, {97, 243, 379, 300}, {32, 47, 35, 61}};

}  // namespace

const NamedPanel kViewListedNote{"View: item from the list", &kNote, PanelButtons::None};

ViewEnd run_view_listed(Program& p, const FindSession& find) {
    p.display.clear_screen();
    // While a find serves editing the edit screen shows the card instead.
    if (find.edit_mode != OnOff::Off) {
        p.display.clear_screen();
        p.display.flush();
        return ViewEnd::Viewed;
    }
    return run_view_card(p, find, kScreen);
}

}  // namespace notionex
