// " List of items matching your query ": the found list of a search run, with
// the card count of the file and the number of matches.
#include <array>
#include <string>
#include <string_view>

#include "common/common_lists.h"
#include "common/found_ideas.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The window; pixels are relative to its top-left cell.
constexpr CellRect kWindow{1, 1, 42, 77};
constexpr std::string_view kWindowTitle = " List of items matching your query ";
constexpr CellRect kTitleBar{0, 0, 1, 76};
constexpr PixelRect kBackground{2, 16, 613, 334};

// The question's texts stand in its box among the buttons; the "?" right of
// "Return to Main Menu" and its face, clear of the caption.
constexpr PanelText kQuestionTexts[] = {
    {FontId::Helv18ptBold, 568, 251, "?"},
    {FontId::HelvNarrow12, 354, 193, "Would you like to..."},
    {FontId::HelvNarrow12, 403, 232, "OR"},
};
constexpr PanelText kTexts[] = {
    {FontId::HelvNarrow12, 91, 222, "Total Items in file:"},
    {FontId::HelvNarrow12, 92, 247, "Total Matches:"},
    kQuestionTexts[0],
    kQuestionTexts[1],
    kQuestionTexts[2],
};
constexpr PixelRect kCountFrames[] = {{79, 216, 280, 235}, {79, 242, 280, 259}};
constexpr PixelRect kCountBoxes[] = {{79, 216, 279, 234}, {79, 242, 279, 258}};
constexpr int kCardCountX = 251, kCardCountY = 222;
constexpr int kMatchCountX = 208, kMatchCountY = 248;
// When the list could not take every match, a line under the counts says so,
// on the ground under the count boxes and left of the question.
constexpr FontId kNoteFont = FontId::HelvNarrow12;
constexpr int kNoteX = 79, kNoteY = 270;
constexpr PixelRect kNoteGround{2, 260, 348, 334};

constexpr PixelRect kQuestionFrame{349, 187, 580, 269};
constexpr PixelRect kQuestionBox{349, 187, 579, 268};
constexpr PixelRect kDisplayFace{438, 208, 528, 223};
constexpr PixelRect kReturnFace{398, 249, 565, 263};
constexpr PixelRect kQuestionFaces[] = {kDisplayFace, kReturnFace};

void draw_counts(Program& p, const FindSession& f) {
    Display& d = p.display;
    for (const auto& r : kCountFrames)
        d.frame(r, FrameStyle::One);
    for (const auto& r : kCountBoxes)
        d.solid_box(r);
    draw_texts(d, kTexts);
    std::string digits;
    std::array<PanelText, 1> count;
    draw_texts(d, match_list_card_count(f.card_count, digits, count).texts);
    d.select_font(FontId::HelvNarrow12);
    // Every match counts, also those the list had no room for.
    d.draw_number(kMatchCountX, kMatchCountY, f.matches_total, NumberFormat::TwoDigits);
    const std::string note =
        left_out_note(static_cast<uint32_t>(f.lists.found_list.line_count()), f.matches_total, "matches");
    if (!note.empty()) {
        std::array<PanelText, 1> texts;
        draw_texts(d, match_list_note(note, texts).texts);
    }
    d.flush();
}

void draw_question(Display& d) {
    d.frame(kQuestionFrame, FrameStyle::One);
    d.solid_box(kQuestionBox);
    d.fill(kDisplayFace, ColourNumber{11});
    d.fill(kReturnFace, ColourNumber{13});
    d.flush();
}

}  // namespace

TextsAmongObjects match_list_question() {
    return {kQuestionTexts, kQuestionBox, kFoundIdeasRow, kFoundIdeasCol, kQuestionFaces, 2};
}

TextsAmongObjects match_list_card_count(uint32_t count, std::string& digits,
                                        std::array<PanelText, 1>& texts) {
    // At least two digits; a longer count ends two pixels inside its box.
    digits = (count < 10 ? "0" : "") + std::to_string(count);
    const int room_end = kCountBoxes[0].x2 - 2;
    const int x = std::min(kCardCountX, room_end + 1 - text_width(font(FontId::HelvNarrow12), digits));
    texts = {{{FontId::HelvNarrow12, x, kCardCountY, digits}}};
    return {texts, kCountBoxes[0], kFoundIdeasRow, kFoundIdeasCol, {}, 2};
}

TextsAmongObjects match_list_note(std::string_view note, std::array<PanelText, 1>& texts) {
    texts = {{{kNoteFont, kNoteX, kNoteY, note}}};
    return {texts, kNoteGround, kFoundIdeasRow, kFoundIdeasCol};
}

Choice run_match_list_screen(Program& p, FindSession& f, const Choice& focus) {
    Display& d = p.display;
    d.clear_screen();
    f.match_count = static_cast<uint32_t>(f.lists.match_list.size());
    d.open_window(kWindow, kWindowTitle);
    d.invert_cells(kTitleBar);
    d.fill(kBackground, ColourNumber{4});
    draw_question(d);
    draw_counts(p, f);
    Choice chosen = run_found_ideas_list(p, f.lists.found_list, focus);

    // Whichever object was chosen, the highlighted line's card is loaded.
    f.chosen_item = taken_line(f.lists.found_list);
    f.match_pos = static_cast<uint32_t>(f.chosen_item);
    f.match_no = f.lists.match_list.at(f.match_pos);
    if (f.match_no != 0) {
        load_card(p, f.match_no);
    }
    d.close_window(kWindow);
    d.flush();

    if (chosen.is(found_ideas::kList, found_ideas::kReturn)) {
        f.chosen_item = 0;
        f.search_again = OnOff::Off;
    }
    if (f.edit_mode == OnOff::On && f.matches_found == OnOff::On) {
        chosen = Choice::object(std::string(found_ideas::kList), std::string(found_ideas::kReturn));
        f.search_again = OnOff::Off;
    }
    d.clear_screen();
    d.flush();
    return chosen;
}

}  // namespace notionex
