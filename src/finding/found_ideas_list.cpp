#include "finding/found_ideas_list.h"

#include "common/common_lists.h"
#include "common/found_ideas.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// The objects of `FOUND IDEAS`: cells relative to the list's origin.
constexpr int kLinesCol = 0, kLinesRow = 4, kLinesWidth = 68, kLinesHeight = 14;
// Cells count from the list's origin: placed at row 4, column 2, this button lands on window row
// 26, column 53. The calling screens paint the button faces at fixed pixels, so they must move
// along with it.
constexpr int kContinueCol = 51, kContinueRow = 22, kContinueWidth = 14;
constexpr int kReturnCol = 48, kReturnRow = 27, kReturnWidth = 21;
constexpr int kButtonHeight = 2;
constexpr std::string_view kContinueCaption = "Display Item";
constexpr std::string_view kReturnCaption = "Return to Main Menu";

// The strip over the lines and the column captions (pixels relative to the window).
constexpr PixelRect kStripFrame{34, 23, 436, 38};
constexpr PixelRect kStripBox{34, 23, 435, 37};
constexpr PixelRect kStripPanel{37, 26, 432, 34};
constexpr PixelRect kStripGround{38, 25, 431, 35};
constexpr std::string_view kStripHint = "   << Use Arrow, TAB and Enter keys to move around>>      ";
constexpr int kStripHintX = 41, kStripHintY = 27;

constexpr FontId kHeaderFont = FontId::HelvNarrow8pt;

struct Caption {
    std::string_view text;
    int x, y;
    PixelRect frame, box;
};
constexpr Caption kCaptions[] = {
    {"Category", 41, 50, {36, 47, 109, 60}, {36, 47, 109, 59}},
    {"Title", 274, 50, {267, 47, 320, 60}, {267, 47, 320, 59}},
};

// A field's text up to its NUL or its first line end.
std::string first_line_of(std::string text) {
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

}  // namespace

// The list is given the address of `lines`, so that field must outlive it.
ObjectList make_found_ideas_list(ListField& lines) {
    ObjectList list;
    list.name = std::string(found_ideas::kList);
    list.objects.push_back(ScreenObject::list_of(std::string(found_ideas::kLines), kLinesCol, kLinesRow,
                                                 kLinesWidth, kLinesHeight, &lines));
    list.objects.push_back(ScreenObject::button(std::string(found_ideas::kContinue), kContinueCol,
                                                kContinueRow, kContinueWidth, kButtonHeight,
                                                std::string(kContinueCaption)));
    list.objects.push_back(ScreenObject::button(std::string(found_ideas::kReturn), kReturnCol, kReturnRow,
                                                kReturnWidth, kButtonHeight, std::string(kReturnCaption)));
    return list;
}

std::string found_line(const IdeaCard& card, int gap) {
    std::string line = first_line_of(card.category());
    // Only a short category is resized, since resizing a longer one would cut it. With a gap of 5
    // the title starts at offset 29, but after a 30-character category at 35.
    if (line.size() < kCategoryColumn)
        line.resize(kCategoryColumn, ' ');
    line.append(static_cast<size_t>(gap), ' ');
    line += first_line_of(card.title());
    return line;
}

std::string left_out_note(uint32_t listed, uint32_t total, std::string_view what) {
    // Equal counts, 0 of 0 included, give the empty text on which callers skip the note.
    if (listed >= total)
        return {};
    return "Only " + std::to_string(listed) + " of " + std::to_string(total) + " " + std::string(what) +
           " listed.";
}

void draw_found_list_header(Display& d) {
    d.frame(kStripFrame, FrameStyle::One);
    d.solid_box(kStripBox);
    d.solid_box(kStripPanel);
    d.fill(kStripGround, ColourNumber{15});
    // Selected once, for the hint and both captions below.
    d.select_font(kHeaderFont);
    d.draw_text(kStripHintX, kStripHintY, kStripHint);
    for (const Caption& c : kCaptions) {
        d.frame(c.frame, FrameStyle::One);
        d.solid_box(c.box);
        d.draw_text(c.x, c.y, c.text);
    }
    d.flush();
}

void draw_texts(Display& d, std::span<const PanelText> texts) {
    for (const PanelText& t : texts) {
        d.select_font(t.font);
        d.draw_text(t.x, t.y, t.text);
    }
}

Choice run_found_ideas_list(Program& p, ListField& found_list, const Choice& focus) {
    draw_found_list_header(p.display);
    ObjectList list = make_found_ideas_list(found_list);
    place_in_panel(p.display, list, kFoundIdeasRow, kFoundIdeasCol);
    return run_screen_loop(p.display, list, focus, DrawFirst::Yes);
}

// `number` is a card number, not a line: the match list translates its line through `match_list`
// first. The move comes first because the read takes the current card.
void load_card(Program& p, uint32_t number) {
    (void)p.active_card.move(MoveMode::ToNumber, number);
    (void)p.active_card.read();
}

// Lines count from 1, so 0 can stand for no card. The button pressed plays no part here; callers
// check for Return themselves.
int taken_line(const ListField& lines) {
    return lines.line_count() == 0 ? 0 : lines.highlighted();
}

}  // namespace notionex
