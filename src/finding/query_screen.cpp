// The query screen of the text search: the idea card in a window, its fields
// taking the criteria, which stay in the `IDEAS` card buffer.
#include <string_view>

#include "common/common_lists.h"
#include "common/idea_form.h"
#include "finding/find_screens.h"
#include "finding/finding_catalogue.h"
#include "finding/found_ideas_list.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The window; pixels are relative to its top-left cell.
constexpr CellRect kWindow{3, 9, 40, 68};
constexpr std::string_view kWindowTitle = " << Move around using Tab, Arrow and Esc keys..>> ";
constexpr CellRect kTitleBar{0, 0, 1, 59};
constexpr PixelRect kBackground{2, 15, 477, 302};
constexpr ColourNumber kBackgroundColour{12};

constexpr PixelRect kCardFrame{20, 39, 460, 296};
constexpr PixelRect kCardPanel{21, 40, 459, 295};
constexpr PixelRect kCardFrames[] = {{21, 40, 460, 296}, {22, 41, 460, 296}};
constexpr PixelRect kPromptBoxes[] = {{25, 228, 453, 291}, {28, 230, 456, 293}};
constexpr PixelRect kContinueFace{348, 255, 451, 272};
constexpr int kFormRow = 2, kFormCol = 2;

constexpr FieldCaption kDateCaption{FontId::HelvNarrow8pt,
                                    135,
                                    68,
                                    " day of the week          month         date    year",
                                    kFormRow,
                                    kFormCol};
// The prompt stands in the prompt box left of the form's Delete picture (which
// covers x 79-118, y 239-274 of the window): a narrow column in the small font,
// so that no word hides behind a picture.
constexpr PanelText kPrompt[] = {
    {FontId::HelvNarrow8pt, 29, 237, "Enter\rthe text\r\ryou want\rto find."},
};
constexpr PanelText kTexts[] = {
    kPrompt[0],
    {kDateCaption.font, kDateCaption.x, kDateCaption.y, kDateCaption.text},
};

void draw_ground(Display& d) {
    d.fill(kBackground, kBackgroundColour);
    d.frame(kCardFrame, FrameStyle::One);
    d.solid_box(kCardPanel);
    for (const auto& r : kCardFrames)
        d.frame(r, FrameStyle::One);
    for (const auto& r : kPromptBoxes)
        d.solid_box(r);
    d.fill(kContinueFace, ColourNumber{11});
    d.flush();
}

void draw_prompt(Display& d) {
    draw_texts(d, kTexts);
    d.flush();
}

}  // namespace

FieldCaption query_screen_date_caption() {
    return kDateCaption;
}

TextsAmongObjects query_screen_prompt() {
    return {kPrompt, kPromptBoxes[0], kFormRow, kFormCol};
}

void run_query_screen(Program& p) {
    Display& d = p.display;
    d.clear_screen();
    ObjectList form = make_idea_form(p.ideas);
    // The screen comes back on what was chosen on it, or after the help with
    // its focus started over.
    Choice chosen;
    do {
        d.open_window(kWindow, kWindowTitle);
        d.invert_cells(kTitleBar);
        draw_ground(d);
        place_in_panel(d, form, kFormRow, kFormCol);
        draw_idea_form_labels(d, form);
        draw_prompt(d);
        chosen = run_screen_loop(d, form, chosen, DrawFirst::Yes);
        d.close_window(kWindow);
        d.flush();
        if (chosen.is(form, idea_form::kHelp)) {
            run_search_help(p);
            chosen = Choice::nothing();
        }
        // Any other choice shows the screen again with the criteria kept.
    } while (!chosen.is(form, idea_form::kContinue));
    d.clear_screen();
    d.flush();
}

}  // namespace notionex
