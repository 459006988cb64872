#include "shell/main_screen.h"

#include <array>
#include <optional>

#include "common/date_box.h"
#include "platform/display/name_fit.h"

namespace notionex {
namespace {

// The hot spots of the main menu, in the order the list holds them, at their
// absolute screen pixels (the list's origin offset included).
struct HotSpotSpec {
    std::string_view name;
    int x, y, w, h;
};
constexpr int kMapOriginRow = 5, kMapOriginCol = 6;
constexpr std::array<HotSpotSpec, 15> kHotSpots = {{
    {map::kExit, 83, 264, 65, 43},
    {map::kAddIdea, 266, 122, 65, 42},
    {map::kFiles, 266, 51, 65, 42},
    {map::kEditIdea, 266, 193, 65, 43},
    {map::kPrint, 387, 51, 65, 42},
    {map::kPrintAll, 387, 122, 65, 42},
    {map::kPrintSelected, 387, 193, 65, 43},
    {map::kPrintTitles, 387, 264, 65, 43},
    {map::kHelp, 83, 51, 65, 42},
    {map::kSearch, 502, 51, 65, 42},
    {map::kSearchList, 502, 193, 65, 43},
    {map::kSearchByTitle, 502, 122, 65, 42},
    {map::kInspirations, 83, 122, 65, 42},
    {map::kResources, 83, 193, 65, 43},
    {map::kFileManager, 266, 264, 65, 47},
}};

struct ImageSpec {
    std::string_view image;
    PixelRect clip;
};
constexpr std::array<ImageSpec, 15> kImages = {{
    {"help", {83, 52, 151, 91}},
    {"quotes", {83, 123, 152, 166}},
    {"resources", {83, 195, 151, 238}},
    {"exit", {83, 266, 152, 310}},
    {"ideas_column", {266, 52, 336, 93}},
    {"ideas_column", {266, 124, 336, 165}},
    {"ideas_column", {266, 196, 336, 237}},
    {"printing_column", {387, 52, 457, 94}},
    {"printing_column", {387, 124, 457, 166}},
    {"printing_column", {387, 196, 457, 238}},
    {"printing_column", {387, 268, 457, 310}},
    {"viewing_column", {502, 52, 571, 93}},
    {"viewing_column", {502, 123, 571, 164}},
    {"viewing_column", {502, 196, 571, 237}},
    {"file_mgr", {268, 263, 352, 319}},
}};

struct LabelSpec {
    std::string_view text;
    FontId font;
    int x, y;
};
constexpr FontId kSmall = FontId::HelvNarrow8pt;
constexpr FontId kLarge = FontId::HelvNarrow18;
constexpr std::array<LabelSpec, 19> kLabels = {{
    {"Help", kSmall, 105, 82},   {" Resources ", kSmall, 89, 210}, {" Quotes ", kSmall, 95, 154},
    {"?", kLarge, 272, 55},      {"?", kLarge, 413, 54},           {"?", kLarge, 505, 54},
    {"Add", kSmall, 270, 152},   {"New", kSmall, 310, 152},        {"Edit", kSmall, 269, 225},
    {"Print", kSmall, 405, 131}, {"Print", kSmall, 405, 203},      {"Print", kSmall, 405, 275},
    {"All", kSmall, 412, 155},   {"Selected", kSmall, 397, 226},   {"Titles Only", kSmall, 391, 296},
    {"View", kSmall, 507, 200},  {"Find", kSmall, 508, 126},       {"     Text", kSmall, 504, 153},
    {"List", kSmall, 533, 226},
}};

constexpr std::array<PixelLine, 7> kConnectors = {{
    {297, 91, 297, 124},
    {297, 163, 297, 196},
    {420, 91, 420, 124},
    {420, 163, 420, 196},
    {534, 91, 534, 123},
    {534, 162, 534, 196},
    {419, 235, 419, 268},
}};

// The icon boxes: the tops of their rows, the left edge of the extras column
// and of the three columns of the right panel, and a box's size (the far
// edges are x + kIconBoxWidth, y + kIconBoxHeight).
constexpr std::array<int, 4> kRowTops = {43, 115, 187, 259};
constexpr int kExtrasColumn = 71;
constexpr std::array<int, 3> kRightColumns = {255, 376, 491};
constexpr int kViewingColumn = 491;  // it has no fourth icon
constexpr int kIconBoxWidth = 89, kIconBoxHeight = 56;

// The ground and the two panels: each a solid box, its inner part inverted
// (the lit edge) and filled.
constexpr PixelRect kScreenGround{0, 0, 639, 349};
constexpr ColourNumber kScreenColour{2};
struct PanelSpec {
    PixelRect box, lit, inner;
    ColourNumber colour;
};
constexpr std::array<PanelSpec, 2> kPanels = {{
    {{30, 21, 200, 340}, {31, 22, 200, 340}, {31, 22, 199, 339}, ColourNumber{4}},
    {{233, 21, 603, 340}, {234, 22, 603, 340}, {234, 22, 601, 338}, ColourNumber{9}},
}};
constexpr ColourNumber kIconFace{8}, kIconShade{9};

// The header: the clock's frames and field, and the "Press RETURN" box with
// its arrow.
constexpr PixelRect kClockOuterFrame{233, 21, 378, 39}, kClockFrame{259, 23, 348, 38};
constexpr PixelRect kClockField{260, 24, 347, 37}, kClockInnerFrame{261, 24, 346, 37};
constexpr PixelRect kPressReturnFrame{467, 21, 591, 37}, kPressReturnBox{471, 24, 586, 35};
constexpr std::array<PixelLine, 4> kReturnArrow = {{
    {581, 25, 581, 30},
    {570, 30, 574, 26},
    {570, 30, 574, 34},
    {570, 30, 581, 30},
}};
constexpr int kPressReturnX = 473, kPressReturnY = 26;
constexpr std::string_view kPressReturn = "Press  RETURN";
// The label under the File Mgr picture, its "g" clear of the focus outline
// just inside the icon's hot spot.
constexpr int kFileMgrX = 278, kFileMgrY = 300;
constexpr std::string_view kFileMgr = "File Mgr";

// The clock's time: its field, cleared before each drawing, and where each
// part stands.
constexpr PixelRect kTimeField{262, 25, 345, 36};
constexpr int kTimeY = 28, kHourX = 265, kFirstColonX = 280, kMinuteX = 286, kSecondColonX = 301;
constexpr int kSecondX = 310, kAmPmX = 328, kAmPmY = 29;

// While the clock runs, the "Press RETURN" box's frame is drawn again side by
// side, a pause between sides.
constexpr std::array<PixelLine, 4> kReturnFrameSides = {{
    {591, 22, 591, 37},
    {467, 37, 590, 37},
    {467, 36, 467, 22},
    {468, 22, 586, 22},
}};
constexpr int kSidePause = 20;

// The footer: the header's band cleared, its edges, and the "Active File:"
// label and box.
constexpr PixelRect kHeaderBand{234, 22, 595, 39};
constexpr ColourNumber kHeaderBandColour{9};
constexpr std::array<PixelLine, 3> kHeaderEdges = {{
    {233, 21, 378, 21},
    {467, 21, 591, 21},
    {233, 22, 233, 39},
}};
constexpr PixelRect kLabelGround{241, 324, 333, 334}, kFileBoxGround{340, 323, 591, 336};
constexpr ColourNumber kLabelColour{15}, kFileBoxColour{8};
constexpr PixelRect kFileBoxFrame{340, 322, 592, 337}, kFileBoxInnerFrame{340, 322, 591, 336};
constexpr PixelRect kLabelFrame{239, 322, 336, 337}, kLabelInnerFrame{239, 322, 335, 336};
constexpr int kLabelX = 245, kLabelY = 326;
constexpr std::string_view kActiveFileLabel = "Active File:";

// The icon that blinks before the menu takes input: File Mgr when no file is
// active, else Help; each blink an inversion, a pause between them.
constexpr CellRect kFileMgrCells{33, 34, 38, 40}, kHelpCells{6, 10, 11, 18};
constexpr int kFileMgrInversions = 6, kHelpInversions = 4;
constexpr int kBlinkPause = 150;

// The active file's box at the bottom of the screen.
constexpr PixelRect kActiveFileBox{343, 325, 588, 334};
constexpr int kActiveFileX = 345, kActiveFileY = 326;

void draw_background(Display& d) {
    d.fill(kScreenGround, kScreenColour);
    for (const PanelSpec& panel : kPanels) {
        d.solid_box(panel.box);
        d.invert(panel.lit);
        d.fill(panel.inner, panel.colour);
    }
}

void draw_icon_boxes(Display& d) {
    for (int y : kRowTops) {
        const int x = kExtrasColumn, x2 = x + kIconBoxWidth, y2 = y + kIconBoxHeight;
        d.solid_box({x, y, x2, y2});
        d.fill({x + 1, y + 1, x2, y2}, kIconShade);
        d.fill({x + 1, y + 1, x2 - 1, y2 - 1}, kIconFace);
    }
    for (int x : kRightColumns) {
        for (size_t row = 0; row < kRowTops.size(); ++row) {
            if (x == kViewingColumn && row == kRowTops.size() - 1)
                continue;
            const int y = kRowTops[row], x2 = x + kIconBoxWidth, y2 = y + kIconBoxHeight;
            d.solid_box({x, y, x2, y2});
            d.invert({x + 1, y + 1, x2, y2});
            d.fill({x + 1, y + 1, x2 - 1, y2 - 1}, kIconFace);
        }
    }
}

void draw_images_and_labels(Display& d) {
    for (const auto& img : kImages)
        d.draw_image(img.image, img.clip.x1, img.clip.y1, img.clip);
    for (const auto& label : kLabels) {
        d.select_font(label.font);
        d.draw_text(label.x, label.y, label.text);
    }
    for (const auto& l : kConnectors)
        d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::Two);
}

void draw_header(Display& d) {
    d.frame(kClockOuterFrame, FrameStyle::Two);
    d.frame(kClockFrame, FrameStyle::One);
    d.solid_box(kClockField);
    d.frame(kClockInnerFrame, FrameStyle::One);

    d.frame(kPressReturnFrame, FrameStyle::Two);
    d.solid_box(kPressReturnBox);
    for (const PixelLine& l : kReturnArrow)
        d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::One);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kPressReturnX, kPressReturnY, kPressReturn);
    d.flush();

    d.select_font(kSmall);
    d.draw_text(kFileMgrX, kFileMgrY, kFileMgr);
    d.flush();
}

// The clock's digits and AM/PM: the field is cleared first so each drawing
// replaces the previous time.
void draw_time(Display& d, const CapturedDate& now) {
    d.solid_box(kTimeField);
    d.select_font(FontId::HelvNarrow12);
    d.draw_number(kHourX, kTimeY, now.hour, NumberFormat::TwoDigits);
    d.flush();
    d.draw_text(kFirstColonX, kTimeY, ":");
    d.flush();
    d.draw_number(kMinuteX, kTimeY, now.minute, NumberFormat::TwoDigits);
    d.flush();
    d.draw_text(kSecondColonX, kTimeY, ":");
    d.flush();
    d.draw_number(kSecondX, kTimeY, now.second, NumberFormat::TwoDigits);
    d.flush();
    d.select_font(FontId::HelvNormal8);
    d.draw_text(kAmPmX, kAmPmY, now.am_pm);
    d.flush();
}

bool same_time(const CapturedDate& a, const CapturedDate& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.am_pm == b.am_pm;
}

// Milliseconds until the clock's second next changes.
int ms_to_next_second(Clock& clock) {
    return 1000 - clock.now().hundredths * 10;
}

// Runs the clock until a key is pressed or the mouse clicked; the key or the
// click is used up (a click never also opens the icon under it). The clock always
// runs at least once. The time is drawn when its second changes; between
// passes the loop waits for input until the next second, so the wait costs no
// processor time. ClockRun::Skip: one pass, which shows the time and takes no
// key.
KeyPress run_clock(Program& program, ClockRun run) {
    Display& d = program.display;
    std::optional<CapturedDate> shown;
    KeyPress stopped_by;
    for (bool key_pressed = false; !key_pressed;) {
        const CapturedDate now = capture_date(program.clock);
        if (!shown || !same_time(*shown, now)) {
            draw_time(d, now);
            shown = now;
        }

        const PollResult poll = run == ClockRun::Skip ? PollResult{} : d.poll_key(WithMouse::No);

        for (size_t side = 0; side < kReturnFrameSides.size(); ++side) {
            if (side > 0)
                d.pause(kSidePause);
            const PixelLine& l = kReturnFrameSides[side];
            d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::Two);
            d.flush();
        }
        if (run == ClockRun::Skip)
            break;

        key_pressed = poll.key.scan != 0;
        stopped_by = poll.key;
        if (poll.mouse_button && !poll.by_name)
            (void)d.wait_event();  // the click the poll left for a screen loop
        if (!key_pressed)
            (void)d.wait_for_input(ms_to_next_second(program.clock));
    }
    return stopped_by;
}

void blink(Display& d, const CellRect& cells, int inversions, bool pause_after_last) {
    for (int i = 0; i < inversions; ++i) {
        d.invert_cells(cells);
        d.flush();
        if (i + 1 < inversions || pause_after_last)
            d.pause(kBlinkPause);
    }
}

// Draws the footer and blinks the icon that takes the focus; returns that icon.
Choice draw_footer(Program& program) {
    Display& d = program.display;
    d.fill(kHeaderBand, kHeaderBandColour);
    for (const PixelLine& l : kHeaderEdges)
        d.line(l.x1, l.y1, l.x2, l.y2, LineStyle::Two);

    d.fill(kLabelGround, kLabelColour);
    d.fill(kFileBoxGround, kFileBoxColour);
    d.solid_box(kActiveFileBox);
    d.frame(kFileBoxFrame, FrameStyle::One);
    d.frame(kFileBoxInnerFrame, FrameStyle::Two);
    d.frame(kLabelFrame, FrameStyle::One);
    d.frame(kLabelInnerFrame, FrameStyle::Two);

    if (program.active_file.empty()) {
        blink(d, kFileMgrCells, kFileMgrInversions, false);
    } else {
        blink(d, kHelpCells, kHelpInversions, true);
    }

    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kLabelX, kLabelY, kActiveFileLabel);
    d.flush();
    return Choice::object(std::string(map::kList),
                          std::string(program.active_file.empty() ? map::kFileManager : map::kHelp));
}

}  // namespace

ObjectList make_map_list() {
    ObjectList list;
    list.name = std::string(map::kList);
    list.set_origin(kMapOriginRow, kMapOriginCol);
    const int dx = kMapOriginCol * kCellSize, dy = kMapOriginRow * kCellSize;
    for (const auto& h : kHotSpots)
        list.objects.push_back(ScreenObject::hot_spot(std::string(h.name), h.x - dx, h.y - dy, h.w, h.h));
    return list;
}

MainScreenShown show_main_screen_until_key(Program& program, ClockRun run) {
    Display& d = program.display;
    draw_background(d);
    draw_icon_boxes(d);
    draw_images_and_labels(d);
    draw_header(d);
    const KeyPress stopped_by = run_clock(program, run);
    return {stopped_by, draw_footer(program)};
}

std::vector<PanelText> main_screen_labels() {
    std::vector<PanelText> labels;
    for (const auto& label : kLabels)
        labels.push_back({label.font, label.x, label.y, label.text});
    labels.push_back({kSmall, kFileMgrX, kFileMgrY, kFileMgr});
    return labels;
}

void draw_active_file_box(Program& program) {
    Display& d = program.display;
    d.solid_box(kActiveFileBox);
    d.select_font(kSmall);
    // Show the end of a long path: the file's own name is what matters.
    const std::string_view name =
        end_that_fits(d.font(), program.active_file, kActiveFileBox.x2 - kActiveFileX);
    {
        const KeepDrawingState keep(d);
        d.set_clip(kActiveFileBox);
        d.draw_value(kActiveFileX, kActiveFileY, name);
    }
    d.flush();
}

}  // namespace notionex
