// The window a search run without matches ends in: another search, or back to
// the main menu.
#include <string_view>

#include "common/common_lists.h"
#include "finding/find_screens.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Pixels relative to the window; the buttons in cells.
constexpr CellRect kWindow{10, 15, 24, 65};
constexpr std::string_view kTitle = " Sorry, No Match To Your Query ";

void draw_ground(Display& d) {
    d.fill({2, 16, 405, 118}, ColourNumber{15});
}

constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow12, 21, 36, "Would you like to"},
    {FontId::HelvNarrow12, 127, 85, "or"},
    {FontId::HelvNarrow12, 382, 83, "?"},
};
constexpr PanelFace kFaces[] = {
    {{157, 31, 371, 48}, ColourNumber{11}},
    {{164, 79, 371, 96}, ColourNumber{13}},
};
constexpr PanelCell kButtons{4, 20};

ObjectList make_try_again_list() {
    ObjectList list;
    list.name = std::string(kTryAgainList);
    list.objects.push_back(
        ScreenObject::button(std::string(kSearchForAnother), 0, 0, 26, 2, "Search for another match"));
    list.objects.push_back(
        ScreenObject::button(std::string(kReturnToMenu), 1, 6, 25, 2, "Return to the Main Menu"));
    return list;
}

// Empties the criteria and lets go of the snapshot, so that the next run
// freezes what is typed next.
void search_for_another(Program& p, FindSession& f) {
    f.chosen_item = 0;
    p.ideas.clear_buffer();
    if (CardLayout* snapshot = f.lists.ideas_temp.followed())
        snapshot->clear_buffer();
    f.card_no = 1;
    f.lists.snapshots.release(f.lists.ideas_temp);
}

}  // namespace

const MessagePanel kNoMatchWindow{kWindow,  PanelStyle::Plain, kTexts,  kFaces,
                                  kButtons, draw_ground,       nullptr, kTitle};

void run_no_match_panel(Program& p, FindSession& f) {
    Display& d = p.display;
    d.clear_screen();
    (void)open_message_panel(d, kNoMatchWindow);
    ObjectList buttons = make_try_again_list();
    place_in_panel(d, buttons, kButtons.row, kButtons.col);
    const Choice chosen = run_screen_loop(d, buttons, Choice::nothing(), DrawFirst::Yes);
    close_message_panel(d, kNoMatchWindow);
    if (chosen.is(buttons, kReturnToMenu))
        f.search_again = OnOff::Off;  // the snapshot stays until the main menu's reset
    else
        search_for_another(p, f);
    d.clear_screen();
    d.flush();
}

}  // namespace notionex
