// The file manager: the menu from which the user creates, selects, renames and
// deletes idea files. It runs until "Finished" or a successful SELECT.
#include <array>

#include "files/file_manager.h"

#include "common/common_lists.h"
#include "files/file_flows.h"
#include "files/file_screens.h"
#include "platform/display/image.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

constexpr CellRect kWindow{5, 16, 40, 61};
constexpr std::string_view kTitle = " File Management ";

// The menu, in pixels relative to the window.
constexpr PixelRect kBody{2, 15, 365, 286};
// The right and bottom edges of kBody, 5 pixels thick. They lie inside it, so they must be filled
// after it.
constexpr std::array<PixelRect, 2> kShadows = {{{361, 19, 365, 286}, {6, 282, 365, 286}}};
constexpr PixelRect kFinishedShadow{244, 263, 315, 280};
struct MenuRow {
    int top, bottom;              // the row's frame
    int label_top, label_bottom;  // its label box
};
// The tops lie 0, 52, 105 and 159 pixels below the first, the same steps as the hot spots in
// make_file_choice_list; a row and its icon have to be moved together.
constexpr std::array<MenuRow, 4> kRows = {
    {{48, 98, 61, 86}, {100, 150, 114, 140}, {153, 203, 166, 191}, {207, 257, 220, 245}}};
constexpr int kRowLeft = 40, kRowRight = 271, kLabelLeft = 113, kLabelRight = 255;
struct Label {
    FontId font;
    std::string_view text;
    int x, y;
};
// The SELECT line is three texts in different fonts, set side by side at y 124. Their x values are
// fixed, so a longer text or a wider font needs the later ones moved by hand.
constexpr std::array<Label, 7> kLabels = {{
    {FontId::HelvNarrow12, "Please select one of the following:", 9, 29},
    {FontId::TmsRmnNorm12, "CREATE new file", 121, 71},
    {FontId::TmsRmnNorm12, "SELECT", 118, 124},
    {FontId::HelvNarrow8pt, "(activate) ", 167, 124},
    {FontId::HelvNarrow12, "file", 219, 124},
    {FontId::TmsRmnNorm12, "RENAME file", 120, 175},
    {FontId::TmsRmnNorm12, "DELETE file", 120, 230},
}};
constexpr PixelRect kFinishedFace{244, 263, 331, 280};
constexpr PixelRect kHelpFace{84, 263, 147, 280};

// The active-file bar at the top of the screen (absolute pixels).
constexpr PixelRect kBarBox{74, 13, 581, 24};
constexpr PixelRect kBarFrameOne{74, 12, 581, 24};
constexpr PixelRect kBarFrameTwo{75, 13, 581, 24};
constexpr PixelRect kBarLabelFace{75, 14, 166, 23};
constexpr int kBarLabelX = 77, kBarValueX = 177, kBarTextY = 15;

// `FILECHOICE`, placed at row 6, column 5 of the window.
constexpr int kListRow = 6, kListCol = 5;

// Buttons are measured in cells, hot spots in pixels. "Finished" and "Help!" stand 20 cells apart
// (26 and 6), which matches the 160 pixels between their faces (244 and 84). The object names come
// from filechoice because dispatch compares the choice with the same constants; the labels shown
// can differ from them.
ObjectList make_file_choice_list() {
    ObjectList list;
    list.name = std::string(filechoice::kList);
    list.objects.push_back(ScreenObject::button(std::string(filechoice::kDone), 26, 27, 10, 2, "Finished"));
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(filechoice::kNewFile), 0, 0, 63, 51, find_image("fm_new")));
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(filechoice::kSelect), 0, 52, 63, 51, find_image("fm_select")));
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(filechoice::kRename), 0, 105, 63, 51, find_image("fm_rename")));
    list.objects.push_back(
        ScreenObject::hot_spot(std::string(filechoice::kDelete), 0, 159, 63, 51, find_image("fm_delete")));
    list.objects.push_back(ScreenObject::button(std::string(filechoice::kHelp), 6, 27, 7, 2, "Help!"));
    return list;
}

void draw_menu(Display& d) {
    d.fill(kBody, ColourNumber{12});
    for (const PixelRect& s : kShadows)
        d.fill(s, ColourNumber{9});
    d.fill(kFinishedShadow, ColourNumber{13});
    for (const MenuRow& row : kRows) {
        d.frame({kRowLeft, row.top, kRowRight, row.bottom}, FrameStyle::One);
        d.frame({kRowLeft - 1, row.top - 1, kRowRight + 1, row.bottom + 1}, FrameStyle::Two);
        const PixelRect label{kLabelLeft, row.label_top, kLabelRight, row.label_bottom};
        d.solid_box(label);
        d.frame(label, FrameStyle::One);
        d.frame({label.x1 + 1, label.y1 + 1, label.x2 - 1, label.y2 - 1}, FrameStyle::Two);
    }
    for (const Label& l : kLabels) {
        d.select_font(l.font);
        d.draw_text(l.x, l.y, l.text);
    }
}

void draw_active_file_bar(Program& program) {
    Display& d = program.display;
    // The bar lies above the window, so its pixels count from the screen's corner while this
    // object lives, here to the end of the function.
    AbsoluteDrawing absolute(d);
    d.solid_box(kBarBox);
    d.frame(kBarFrameOne, FrameStyle::One);
    d.frame(kBarFrameTwo, FrameStyle::Two);
    d.fill(kBarLabelFace, ColourNumber{15});
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kBarLabelX, kBarTextY, "ACTIVE FILE:");
    // The room is 581 - 1 - 177 = 403 pixels. It is measured in the font selected above, so the
    // selection has to come first.
    d.draw_text(kBarValueX, kBarTextY,
                end_of_value(d.font(), program.active_file, kBarBox.x2 - 1 - kBarValueX));
    d.flush();
}

// How an action of the menu ended, and so where the menu goes on.
enum class ActionEnd : uint8_t {
    Asked,         // it asked something: the focus goes back to "Finished"
    GivenUp,       // no file was picked: the focus stays on the action's icon
    FileSelected,  // SELECT made a picked file the active file: the menu ends
};

ActionEnd given_up_or_asked(PickStatus picked) {
    return picked == PickStatus::Chosen ? ActionEnd::Asked : ActionEnd::GivenUp;
}

// Runs the chosen action.
ActionEnd dispatch(Program& program, const Choice& c) {
    if (c.is(filechoice::kList, filechoice::kNewFile))
        run_create_file(program);
    else if (c.is(filechoice::kList, filechoice::kRename))
        return given_up_or_asked(run_rename_file(program));
    else if (c.is(filechoice::kList, filechoice::kSelect))
        return run_select_file(program) == PickStatus::Chosen ? ActionEnd::FileSelected : ActionEnd::Asked;
    else if (c.is(filechoice::kList, filechoice::kDelete))
        return given_up_or_asked(run_delete_file(program));
    else if (c.is(filechoice::kList, filechoice::kHelp))
        show_filing_help(program);
    // Esc or another key on the menu: it is shown again, the focus on its icon
    // or on "Finished".
    else
        return ActionEnd::GivenUp;
    return ActionEnd::Asked;
}

}  // namespace

FileManagerEnd run_file_manager(Program& program) {
    Display& d = program.display;
    ObjectList list = make_file_choice_list();
    // The focus starts on "Finished", and comes back on the icon of an action
    // that was given up.
    const Choice finished = Choice::object(list.name, std::string(filechoice::kDone));
    Choice focus = finished;
    for (;;) {
        d.fill({0, 0, 639, 349}, ColourNumber{4});
        d.open_window(kWindow, kTitle);
        d.invert_cells({0, 0, 1, kWindow.cols() - 1});
        draw_menu(d);
        draw_active_file_bar(program);
        d.fill(kFinishedFace, ColourNumber{13});
        d.fill(kHelpFace, ColourNumber{15});
        place_in_panel(d, list, kListRow, kListCol);
        const Choice chosen = run_screen_loop(d, list, focus, DrawFirst::Yes);
        const ActionEnd end =
            chosen.is(list, filechoice::kDone) ? ActionEnd::Asked : dispatch(program, chosen);
        d.close_window(kWindow);
        if (chosen.is(list, filechoice::kDone))
            return FileManagerEnd::Finished;
        if (end == ActionEnd::FileSelected)
            return FileManagerEnd::FileSelected;
        focus = end == ActionEnd::GivenUp && chosen.form() == Choice::Form::Object ? chosen : finished;
    }
}

}  // namespace notionex
