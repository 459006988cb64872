// "  File you selected from the list ": a card taken from the match list of a
// text search, shown for viewing only.
#include <string>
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
     "you make here WILL NOT\rBE SAVED!",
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
                             "  File you selected from the list "};

constexpr ViewCardScreen kScreen{&kNote, {97, 243, 380, 300}, {32, 47, 35, 62}};

}  // namespace

const NamedPanel kViewMatchNote{"View: match from the search", &kNote, PanelButtons::None};

ViewEnd run_view_match(Program& p, const FindSession& find) {
    p.display.clear_screen();
    return run_view_card(p, find, kScreen);
}

}  // namespace notionex
