// The steps the two view-only card screens share: the card in a window, the
// note that nothing typed here is saved, and the print question.
#include "ideas/view_card.h"

#include <array>

#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/idea_form.h"
#include "common/trash_places.h"
#include "ideas/ideas_catalogue.h"
#include "ideas/restore_idea.h"
#include "ideas/view_idea.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Pixels relative to the window.
constexpr CellRect kTitleBar{0, 0, 1, 71};
constexpr PixelRect kCardBox{16, 24, 559, 305};
constexpr int kFormRow = kViewFormCell.row, kFormCol = kViewFormCell.col;
// The note's text stands at (38, 248): "REMEMBER," is ringed with a blank
// pixel or more on every side, the frame passing through the blank before
// "this", and the note's frame keeps its longest line clear of its right edge
// while it stays inside the recoloured cells.
constexpr PixelRect kNoteFrames[] = {
    {36, 245, 106, 257}, {31, 240, 263, 295}, {16, 24, 559, 305}, {0, 17, 575, 319}};
// The note's cells, recoloured with the display's current colour pair.
constexpr CellRect kRecoloured{30, 4, 36, 32};
// On an idea of the trash, Restore stands over Continue and as wide, clear
// of the pictures that the note's box hides (cells relative to the form's
// origin).
constexpr int kRestoreCol = 42, kRestoreRow = 27, kRestoreWidth = 12;
constexpr std::string_view kRestoreCaption = " Restore";

void draw_note(Display& d, const ViewCardScreen& screen) {
    d.solid_box(screen.note_box);
    const PixelRect area{0, 0, kViewWindow.cols() * kCellSize - 1, kViewWindow.rows() * kCellSize - 1};
    for (const PanelText& t : screen.note->texts)
        draw_panel_text(d, t, area);
    draw_view_note_frames(d);
    d.recolour_cells(d.origin_row() + kRecoloured.top, d.origin_col() + kRecoloured.left, kRecoloured.cols(),
                     kRecoloured.rows());
    d.flush();
}

}  // namespace

void draw_view_note_frames(Display& d) {
    for (const auto& r : kNoteFrames)
        d.frame(r, FrameStyle::One);
}

ObjectList make_view_card_form(CardLayout& ideas) {
    ObjectList form = make_idea_form(ideas);
    for (ScreenObject& o : form.objects)
        if (o.kind == ObjectKind::HotSpot)
            o.takes_keyboard_focus = false;
    return form;
}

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

ViewEnd run_view_card(Program& p, const FindSession& find, const ViewCardScreen& screen) {
    Display& d = p.display;
    d.open_window(kViewWindow, screen.note->title);
    d.invert_cells(kTitleBar);
    d.solid_box(kCardBox);

    ObjectList form = make_view_card_form(p.ideas);
    // An idea of the trash can go back to its file from here.
    const bool offers_restore = is_the_trash(p, active_file_path(p));
    if (offers_restore)
        form.objects.push_back(ScreenObject::button(std::string(kRestoreIdea), kRestoreCol, kRestoreRow,
                                                    kRestoreWidth, 2, std::string(kRestoreCaption)));
    place_in_panel(d, form, kFormRow, kFormCol);
    draw_objects(d, form);
    draw_idea_form_labels(d, form);
    draw_note(d, screen);
    // Apart from Restore, whatever ends the loop, nothing is done with it: the
    // card is only shown.
    const Choice viewed =
        run_screen_loop(d, form, Choice::object(form.name, std::string(idea_form::kContinue)), DrawFirst::No);
    if (offers_restore && viewed.is(form, kRestoreIdea)) {
        restore_shown_idea(p);
        d.close_window(kViewWindow);
        d.clear_screen();
        d.flush();
        return ViewEnd::FileClosed;
    }

    bool print_it = false;
    if (find.print_select_mode == OnOff::On) {
        d.fill(screen.before_printit.pixels(), ColourNumber{16});
        // Restore no longer answers: only the print question's buttons stand.
        if (offers_restore)
            d.fill(form.objects.back().relative_pixels().offset(kFormCol * kCellSize, kFormRow * kCellSize),
                   ColourNumber{16});
        ObjectList printit = make_printit_list();
        place_in_panel(d, printit, kPrintItCell.row, kPrintItCell.col);
        print_it = run_screen_loop(d, printit, Choice::nothing(), DrawFirst::Yes).is(kPrintItList, kPrintIt);
    }
    d.close_window(kViewWindow);
    d.clear_screen();
    d.flush();
    return print_it ? ViewEnd::PrintIt : ViewEnd::Viewed;
}

}  // namespace notionex
