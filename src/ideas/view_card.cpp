// The steps the two view-only card screens share: the card in a window, the
// note that nothing typed here is saved, and the print question.
#include "ideas/view_card.h"

#include <array>

#include "common/common_lists.h"
#include "common/idea_form.h"
#include "ideas/view_idea.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Pixels relative to the window.
constexpr CellRect kTitleBar{0, 0, 1, 71};
constexpr PixelRect kCardBox{16, 24, 559, 305};
constexpr int kFormRow = 3, kFormCol = 7;
constexpr PixelRect kNoteFrames[] = {
    {37, 245, 110, 257}, {31, 240, 262, 295}, {16, 24, 559, 305}, {0, 17, 575, 319}};
// The note's cells, recoloured with the display's current colour pair.
constexpr CellRect kRecoloured{30, 4, 36, 32};

void draw_note(Display& d, const ViewCardScreen& screen) {
    d.solid_box(screen.note_box);
    const PixelRect area{0, 0, kViewWindow.cols() * kCellSize - 1, kViewWindow.rows() * kCellSize - 1};
    for (const PanelText& t : screen.note->texts)
        draw_panel_text(d, t, area);
    for (const auto& r : kNoteFrames)
        d.frame(r, FrameStyle::One);
    d.recolour_cells(d.origin_row() + kRecoloured.top, d.origin_col() + kRecoloured.left, kRecoloured.cols(),
                     kRecoloured.rows());
    d.flush();
}

}  // namespace

ObjectList make_printit_list() {
    ObjectList list;
    list.name = std::string(kPrintItList);
    list.objects.push_back(ScreenObject::button(std::string(kPrintIt), 12, 0, 11, 2, std::string(kPrintIt)));
    list.objects.push_back(
        ScreenObject::button(std::string(kDontPrint), 0, 4, 35, 2, "  Don't Print - Return to List"));
    return list;
}

std::span<const NamedPanel> view_idea_panels() {
    static const std::array<NamedPanel, 2> panels = {kViewListedNote, kViewMatchNote};
    return panels;
}

ViewEnd run_view_card(Program& p, const ViewCardScreen& screen) {
    Display& d = p.display;
    d.open_window(kViewWindow, screen.note->title);
    d.invert_cells(kTitleBar);
    d.solid_box(kCardBox);

    ObjectList form = make_idea_form(p.ideas);
    p.choice = Choice::object(form.name, std::string(idea_form::kContinue));
    place_in_panel(d, form, kFormRow, kFormCol);
    draw_objects(d, form);
    draw_idea_form_labels(d, form);
    draw_note(d, screen);
    // Whatever ends the loop, nothing is done with it: the card is only shown.
    run_screen_loop(d, form, p.choice, DrawFirst::No);

    if (p.print_select_mode == OnOff::On) {
        d.fill(screen.before_printit.pixels(), Colour::White);
        ObjectList printit = make_printit_list();
        place_in_panel(d, printit, kPrintItCell.row, kPrintItCell.col);
        run_screen_loop(d, printit, p.choice, DrawFirst::Yes);
    }
    d.close_window(kViewWindow);
    d.clear_screen();
    d.flush();
    return p.choice.is(kPrintItList, kPrintIt) ? ViewEnd::PrintIt : ViewEnd::Viewed;
}

}  // namespace notionex
