// The search method chooser: before an idea is edited or printed, the user
// picks how to find it, by a text search or from the list of all ideas.
#include <string>
#include <string_view>

#include "common/common_lists.h"
#include "common/find_session.h"
#include "common/found_ideas.h"
#include "finding/find_flows.h"
#include "finding/find_screens.h"
#include "finding/finding_catalogue.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The window; pixels are relative to its top-left cell.
constexpr CellRect kWindow{3, 9, 37, 67};
constexpr std::string_view kTitle = " Choose the search method you prefer ";

void draw_frame(Display& d) {
    d.frame({55, 223, 424, 264}, FrameStyle::One);
}

// The `Searcher` list at cell (2, 2) of the window: its icons in pixels and its
// text in a box of 44 columns by 14 rows at column 4, row 10 of the list.
constexpr int kListRow = 2, kListCol = 2;
constexpr std::string_view kSearcherText =
    "Would you prefer to:\n\r\n\r         \n\r\n\r\n\r SEARCH for TEXT you specify\n\r\n\r\n\r\n\r\n\r"
    "               OR\n\r\n\r\n\r          Select from a LIST\r";
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow12, 79, 232,
     "Place the cursor on the icon representing\rthe search method you wish to use, then "
     "press\rEnter(Return) or press a mouse button."},
    PanelText::in_cells({kListRow + 10, kListCol + 4, kListRow + 23, kListCol + 47}, kSearcherText),
};
// The instructions' cells, recoloured with the display's current colour pair.
constexpr CellRect kRecoloured{28, 7, 32, 52};

constexpr MessagePanel kChooser{kWindow, PanelStyle::Plain, kTexts, {}, {}, nullptr, draw_frame, kTitle};

ObjectList make_searcher_list() {
    ObjectList list;
    list.name = std::string(searcher::kList);
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(searcher::kByTitle), 277, 111, 57, 29, find_image("search_text")));
    list.objects.push_back(ScreenObject::hot_spot(std::string(searcher::kFromList), 274, 163, 63, 38,
                                                  find_image("search_list")));
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(searcher::kHelp), 196, 5, 53, 26, find_image("search_help")));
    return list;
}

// Shows the chooser until one of the two methods is chosen, and returns it;
// the help comes on the way, and Esc or another key shows the chooser again.
Choice run_chooser_screen(Program& p) {
    Display& d = p.display;
    ObjectList searcher = make_searcher_list();
    Choice chosen;
    while (!chosen.is(searcher, searcher::kByTitle) && !chosen.is(searcher, searcher::kFromList)) {
        d.clear_screen();
        (void)open_message_panel(d, kChooser);
        d.recolour_cells(d.origin_row() + kRecoloured.top, d.origin_col() + kRecoloured.left,
                         kRecoloured.cols(), kRecoloured.rows());
        place_in_panel(d, searcher, kListRow, kListCol);
        chosen = run_screen_loop(d, searcher, chosen, DrawFirst::Yes);
        close_message_panel(d, kChooser);
        d.flush();
        if (chosen.is(searcher, searcher::kHelp)) {
            run_chooser_help(p);
            chosen = Choice::nothing();
        }
    }
    d.clear_screen();
    d.flush();
    return chosen;
}

}  // namespace

std::span<const NamedPanel> finding_panels() {
    static const NamedPanel panels[] = {
        {"Search method chooser", &kChooser, PanelButtons::None},
        {"Search Help", &kChooserHelpWindow},
        {"view-only reminder", &kViewOnlyReminder},
        {"VIEWing idea files", &kViewingFilesHelp},
    };
    return panels;
}

ChosenIdea run_search_method_chooser(Program& p, FindLists& lists, FindPurpose purpose) {
    FindSession f(purpose, lists);
    reset_for_chooser(p, lists);
    if (run_chooser_screen(p).is(searcher::kList, searcher::kByTitle)) {
        // A match taken for editing goes to the edit screen; the list of all
        // ideas calls it for every line taken.
        if (run_text_search(p, f) == SearchEnd::TakenForEditing)
            (void)p.found_idea_screens.edit_chosen(p, f);
    } else {
        run_list_of_all_ideas(p, f);
    }
    return {f.found_via, f.chosen_item != 0 ? f.match_no : 0, f.print_chosen};
}

}  // namespace notionex
