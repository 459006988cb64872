// The quote of the day: a quotation drawn at random from QUOTER.CRD, shown in a
// full-screen window until the user answers NO to "More?".
#include "extras/quote_of_the_day.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_file.h"
#include "common/common_lists.h"
#include "extras/random_number.h"
#include "platform/display/screen_loop.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

constexpr const char* kQuotationFile = "QUOTER.CRD";
constexpr std::string_view kQuoteField = "QUOTE";
// The draw runs over the file's own card count, so that every quotation it
// holds can come up: a fixed bound would leave the quotations past it unseen
// and show empty ones for a smaller file. 0 draws card 1 as well.
uint16_t highest_draw(const CardFile& file) {
    const uint32_t count = file.count_and_position().count;
    return static_cast<uint16_t>(std::min<uint32_t>(count, UINT16_MAX));
}

// Pixels are relative to the window's top-left cell.
constexpr CellRect kWindow{1, 1, 42, 78};
constexpr std::string_view kWindowTitle = " INSPIRATIONS ! ?  ";
constexpr PixelRect kBackground{1, 1, 622, 334};
constexpr ColourNumber kBackgroundColour{4};
constexpr PixelRect kOuterFrame{24, 82, 567, 260};
constexpr PixelRect kOuterFrameInside{24, 82, 566, 259};
constexpr CellRect kTextArea{12, 5, 30, 68};
constexpr PixelRect kTextFrame{40, 96, 551, 247};
constexpr int kLineX = 59, kFirstLineY = 114, kLineStep = 12;

constexpr std::string_view kIcon = "quotes";
constexpr int kIconX = 14, kIconY = 7;
constexpr PixelRect kIconClip{14, 7, 79, 49};
constexpr PixelRect kIconBlink{14, 7, 78, 46};
constexpr int kBlinkPairs = 2, kBlinkPause = 200;

constexpr CellRect kQuestionBox{25, 59, 26, 65};
constexpr std::string_view kQuestion = "More?\r";
constexpr PixelRect kYesFace{453, 215, 497, 232};
constexpr PixelRect kNoFace{502, 215, 538, 232};
constexpr int kAnswerRow = 27, kAnswerCol = 57;

constexpr ColourNumber kEndColour{2};

void show_quotation(Display& d, CardLayout& layout, CardFile& file, uint16_t card_number) {
    layout.clear_buffer();
    (void)file.count_and_position();
    (void)file.move(MoveMode::ToNumber, card_number);
    // At the end position nothing is read: the cleared field shows no quotation.
    (void)file.read();

    d.erase_cells(kTextArea);
    d.frame(kTextFrame, FrameStyle::One);
    // The line count comes from the file: no more lines are drawn than the
    // field holds (7), whatever it says.
    std::vector<std::string> lines;
    if (const FieldDef* f = layout.find_field(kQuoteField))
        lines = MultiLineText::lines(layout.field_data(*f), f->max_lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        d.select_font(FontId::HelvNarrow12);
        d.draw_value(kLineX, kFirstLineY + kLineStep * static_cast<int>(i), lines[i]);
        d.flush();
    }
}

void blink_icon(Display& d) {
    d.draw_image(kIcon, kIconX, kIconY, kIconClip);
    for (int i = 0; i < kBlinkPairs * 2; ++i) {
        d.pause(kBlinkPause);
        d.invert(kIconBlink);
        d.flush();
    }
}

}  // namespace

void run_quote_of_the_day(Program& p, ExtrasState& extras) {
    run_quote_of_the_day(p, extras, p.path(kQuotationFile));
}

void run_quote_of_the_day(Program& p, ExtrasState& extras, const std::string& quotations) {
    Display& d = p.display;
    d.open_window(kWindow, kWindowTitle);
    d.fill(kBackground, kBackgroundColour);

    // A file that cannot be read shows empty quotations.
    CardLayout layout = CardLayout::quote();
    CardFile file(p.fs, p.clock, p.device_errors);
    file.set_at_name(AtName::RefuseLink);
    (void)file.open(CardOpenMode::ReadOnly, quotations, layout);

    d.frame(kOuterFrame, FrameStyle::One);
    d.frame(kOuterFrameInside, FrameStyle::Two);
    d.flush();

    ObjectList answers = make_yes_no_list();
    // Each question starts on the answer given to the one before.
    Choice answer;
    while (!answer.is(answers, "NO")) {
        const uint16_t card =
            random_number(highest_draw(file), {extras.random_seed, extras.random_draws}, p.clock);
        show_quotation(d, layout, file, card);
        blink_icon(d);
        d.select_font(FontId::HelvNarrow12);
        d.draw_text_in_cells(kQuestionBox, kQuestion);
        d.fill(kYesFace, ColourNumber{11});
        d.fill(kNoFace, ColourNumber{13});
        place_in_panel(d, answers, kAnswerRow, kAnswerCol);
        answer = run_screen_loop(d, answers, answer, DrawFirst::Yes);
    }

    (void)file.close();
    d.close_window(kWindow);
    d.fill(kScreenRect, kEndColour);
    d.flush();
}

}  // namespace notionex
