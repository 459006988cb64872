// " List of IDEAS in active file ": every card of the file, one line each.
#include <array>
#include <string>
#include <string_view>

#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/found_ideas.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The window; pixels are relative to its top-left cell.
constexpr CellRect kWindow{2, 2, 42, 77};
constexpr std::string_view kWindowTitle = " List of IDEAS in active file ";
constexpr CellRect kTitleBar{0, 0, 1, 75};
constexpr PixelRect kBackground{2, 16, 605, 326};

constexpr PixelRect kFileFrame{15, 199, 352, 216};
constexpr PixelRect kFileBox{15, 199, 351, 215};
constexpr PixelRect kFileGround{110, 203, 340, 212};
constexpr PixelRect kCountFrame{15, 223, 248, 240};
constexpr PixelRect kCountBox{15, 223, 247, 239};
constexpr int kFileNameX = 112, kFileNameY = 204;
constexpr int kCardCountX = 204, kCardCountY = 228;

constexpr PanelText kQuestionTexts[] = {
    {FontId::Helv18ptBold, 577, 250, "?"},
    {FontId::HelvNarrow12, 379, 192, "Would you like to..."},
    {FontId::HelvNarrow12, 471, 231, "OR"},
};
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow12, 19, 204, "Active file:"},
    {FontId::HelvNarrow12, 19, 228, "Total Items in this file:"},
    kQuestionTexts[0],
    kQuestionTexts[1],
    kQuestionTexts[2],
};
constexpr PixelRect kTextGrounds[] = {{378, 191, 520, 201}, {469, 229, 487, 239}, {575, 248, 593, 261}};
constexpr PixelRect kQuestionFrame{367, 183, 600, 272};
constexpr PixelRect kQuestionBox{367, 183, 599, 271};
constexpr CellRect kScrollColumn{8, 70, 21, 71};
constexpr PixelRect kScrollFrame{558, 62, 577, 177};
constexpr PixelRect kReturnFace{396, 247, 571, 264};
constexpr PixelRect kDisplayFace{421, 207, 538, 224};

// When the file has more cards than the list has lines, two lines under the
// count say so and point to the text search, which finds any card; they lie on
// the ground under the count box and left of the question.
constexpr FontId kNoteFont = FontId::HelvNarrow12;
constexpr int kNoteX = 19, kNoteY = 250;
constexpr std::string_view kNoteAdvice = "Use Find Text to find the ideas not listed.";
constexpr PixelRect kNoteGround{2, 241, 366, 326};

void draw_file_box(Program& p) {
    Display& d = p.display;
    d.frame(kFileFrame, FrameStyle::One);
    d.solid_box(kFileBox);
    d.fill(kFileGround, ColourNumber{15});
    d.frame(kCountFrame, FrameStyle::One);
    d.solid_box(kCountBox);
    d.select_font(FontId::HelvNarrow8pt);
    const KeepDrawingState keep(d);
    d.set_clip(kFileGround);
    // A long path shows its end, the file's own name.
    d.draw_value(kFileNameX, kFileNameY,
                 end_that_fits(d.font(), without_filler_blanks(p.active_file), kFileGround.x2 - kFileNameX));
}

void draw_question(Display& d) {
    d.frame(kQuestionFrame, FrameStyle::One);
    d.solid_box(kQuestionBox);
    for (const auto& r : kTextGrounds)
        d.solid_box(r);
    d.erase_cells(kScrollColumn);
    d.frame(kScrollFrame, FrameStyle::One);
    d.fill(kReturnFace, ColourNumber{13});
    d.fill(kDisplayFace, ColourNumber{11});
}

void draw_counts(Program& p, const FindSession& f) {
    Display& d = p.display;
    draw_texts(d, kTexts);
    d.select_font(FontId::HelvNarrow12);
    d.draw_number(kCardCountX, kCardCountY, f.card_count, NumberFormat::TwoDigits);
    const std::string note =
        left_out_note(static_cast<uint32_t>(f.lists.found_list.line_count()), f.card_count, "ideas");
    if (!note.empty()) {
        std::array<PanelText, 2> texts;
        draw_texts(d, all_ideas_note(note, texts).texts);
    }
    d.flush();
}

}  // namespace

TextsAmongObjects all_ideas_question() {
    return {kQuestionTexts, kQuestionBox, kFoundIdeasRow, kFoundIdeasCol};
}

TextsAmongObjects all_ideas_note(std::string_view note, std::array<PanelText, 2>& texts) {
    // The advice one line lower, as a line break would put it.
    texts = {{{kNoteFont, kNoteX, kNoteY, note},
              {kNoteFont, kNoteX, kNoteY + font(kNoteFont).line_spacing, kNoteAdvice}}};
    return {texts, kNoteGround, kFoundIdeasRow, kFoundIdeasCol};
}

Choice run_all_ideas_screen(Program& p, FindSession& f) {
    Display& d = p.display;
    d.open_window(kWindow, kWindowTitle);
    d.invert_cells(kTitleBar);
    d.fill(kBackground, ColourNumber{4});
    draw_file_box(p);
    draw_question(d);
    draw_counts(p, f);
    // It comes back after a view or an edit: the focus starts over.
    const Choice chosen = run_found_ideas_list(p, f.lists.found_list, Choice::nothing());

    if (chosen.is(found_ideas::kList, found_ideas::kReturn)) {
        f.chosen_item = 0;
        f.leave_list = OnOff::Off;
    } else {
        // Line i is card i: the list is built in card order.
        f.chosen_item = taken_line(f.lists.found_list);
        f.match_no = static_cast<uint32_t>(f.chosen_item);
        if (f.match_no != 0) {
            (void)p.active_card.move(MoveMode::ToNumber, f.match_no);
            (void)p.active_card.read();
        }
    }
    d.close_window(kWindow);
    d.clear_screen();
    d.flush();
    return chosen;
}

}  // namespace notionex
