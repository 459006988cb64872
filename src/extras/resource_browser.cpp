// The resource browser: the synopses of RESOURCE.CRD shown one card at a time
// in a full-screen window, with Next, Previous and Return to Main Menu.
#include "extras/resource_browser.h"

#include "cards/card_file.h"
#include "common/common_lists.h"
#include "extras/extras_catalogue.h"
#include "platform/display/screen_loop.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

constexpr const char* kResourceFile = "RESOURCE.CRD";
constexpr std::string_view kTextField = "RESRCE";
constexpr size_t kTextLines = 15, kTextWidth = 63;

// Pixels are relative to the window's top-left cell.
constexpr CellRect kWindow{1, 1, 42, 78};
constexpr std::string_view kWindowTitle = " RESOURCES ";
constexpr PixelRect kBackground{2, 2, 621, 334};
constexpr ColourNumber kBackgroundColour{4};

constexpr std::string_view kIcon = "resources";
constexpr int kIconX = 45, kIconY = 95;
constexpr PixelRect kIconClip{45, 95, 115, 148};
constexpr PixelRect kIconBlinkInner{46, 96, 108, 133};
constexpr PixelRect kIconBlinkOuter{45, 95, 109, 134};
constexpr PixelRect kIconFrame{44, 94, 110, 135};
constexpr int kBlinks = 2, kBlinkPause = 250;

constexpr PixelRect kNumberBox{384, 33, 562, 49};
constexpr PixelRect kNumberBoxInside{384, 33, 561, 48};
constexpr ColourNumber kNumberBoxColour{12};
constexpr std::string_view kNumberCaption = "Resource No. :";
constexpr int kCaptionX = 398, kCaptionY = 37;
constexpr int kNumberX = 500, kNumberY = 37;
// Where the number goes, cleared before each number so that none is drawn over
// the one before.
constexpr PixelRect kNumberGround{499, 34, 560, 47};

constexpr CellRect kTextArea{11, 18, 34, 66};
constexpr PixelRect kTextFrameOuter{132, 77, 549, 290};
constexpr PixelRect kTextFrameOuterInside{132, 77, 548, 289};
constexpr ResourceTextArea kText{{144, 88, 535, 279}, 161, 96, 10, FontId::HelvNarrow8pt};

constexpr std::string_view kPickerList = "CARD-PICKER";
constexpr std::string_view kNext = "Next";
constexpr std::string_view kPrevious = "Previous";
constexpr std::string_view kReturn = "Return to Main Menu";
constexpr int kPickerRow = 38, kPickerCol = 4;

// The end-of-file panel (pixels relative to the panel).
constexpr PanelText kEndOfFileText[] = {
    {FontId::HelvNarrow12, 47, 55,
     "You are at the end of the file!\r\rPlease select \"Previous\" or \r\r\"Return to Main Menu\".\r\r"
     "Thanks."}};
constexpr PixelRect kEndOfFileFace{168, 129, 264, 158};
constexpr PixelRect kEndOfFileFaceFrame{167, 128, 263, 159};

void draw_end_of_file_face(Display& d) {
    d.fill(kEndOfFileFace, ColourNumber{11});
    d.frame(kEndOfFileFaceFrame, FrameStyle::One);
}

const MessagePanel kEndOfFilePanel{{5, 13, 27, 52}, PanelStyle::Message,  kEndOfFileText, {}, {17, 22},
                                   nullptr,         draw_end_of_file_face};

ObjectList make_card_picker() {
    ObjectList list;
    list.name = std::string(kPickerList);
    list.objects.push_back(ScreenObject::button(std::string(kNext), 0, 0, 6, 2, "Next"));
    list.objects.push_back(ScreenObject::button(std::string(kPrevious), 12, 0, 10, 2, "Previous"));
    list.objects.push_back(ScreenObject::button(std::string(kReturn), 47, 0, 21, 2, "Return to Main Menu"));
    return list;
}

// The resource file with its layout and the number of the card shown (1-based).
struct Cards {
    CardLayout layout = CardLayout::resource();
    CardFile file;
    uint32_t count = 0;
    uint32_t current = 0;

    explicit Cards(Program& p) : file(p.fs, p.clock, p.device_errors) {}
    void move_and_read(MoveMode mode) {
        // A file that could not be opened is browsed as an empty one: card
        // 01, with no text.
        current = file.is_open() ? file.move(mode) : 1;
        // At the end position nothing is read: the buffer keeps what it held.
        (void)file.read();
    }
};

void draw_icon_and_boxes(Display& d) {
    d.draw_image(kIcon, kIconX, kIconY, kIconClip);
    d.fill(kNumberBox, kNumberBoxColour);
    d.frame(kNumberBox, FrameStyle::One);
    d.frame(kNumberBoxInside, FrameStyle::Two);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kCaptionX, kCaptionY, kNumberCaption);
    d.flush();
    d.frame(kTextFrameOuter, FrameStyle::One);
    d.frame(kTextFrameOuterInside, FrameStyle::Two);
}

void draw_card(Display& d, const Cards& cards) {
    d.erase_cells(kTextArea);
    d.frame(kText.frame, FrameStyle::One);
    std::span<const uint8_t> field;
    if (const FieldDef* f = cards.layout.find_field(kTextField))
        field = cards.layout.field_data(*f);
    // A damaged card never draws more than the field holds.
    const auto lines = MultiLineText::lines_within(field, kTextLines, kTextWidth);
    for (size_t i = 0; i < lines.size(); ++i) {
        d.select_font(kText.font);
        d.draw_value(kText.x, kText.first_y + kText.step * static_cast<int>(i), lines[i]);
        d.flush();
    }
    d.fill(kNumberGround, kNumberBoxColour);
    d.select_font(FontId::HelvNarrow12);
    d.draw_number(kNumberX, kNumberY, cards.current, NumberFormat::TwoDigits);
    d.flush();
}

// The icon blinks twice in the whole run: the counter lives with the extras' state.
void blink_icon_once_a_run(Display& d, ExtrasState& extras) {
    while (extras.resource_blinks < kBlinks) {
        d.pause(kBlinkPause);
        d.invert(kIconBlinkInner);
        d.flush();
        d.pause(kBlinkPause);
        d.invert(kIconBlinkOuter);
        d.flush();
        ++extras.resource_blinks;
    }
    d.frame(kIconFrame, FrameStyle::One);
}

// The panel over the last card; the focus then comes back on "Previous" (the
// card stays where it is).
Choice show_end_of_file(Display& d) {
    (void)open_message_panel(d, kEndOfFilePanel);
    (void)run_continue_button(d, kEndOfFilePanel.buttons.row, kEndOfFilePanel.buttons.col);
    close_message_panel(d, kEndOfFilePanel);
    return Choice::object(std::string(kPickerList), std::string(kPrevious));
}

}  // namespace

const MessagePanel& end_of_file_panel() {
    return kEndOfFilePanel;
}

const ResourceTextArea& resource_text_area() {
    return kText;
}

void run_resource_browser(Program& p, ExtrasState& extras) {
    run_resource_browser(p, extras, p.path(kResourceFile));
}

void run_resource_browser(Program& p, ExtrasState& extras, const std::string& resources) {
    Display& d = p.display;
    d.open_window(kWindow, kWindowTitle);
    d.fill(kBackground, kBackgroundColour);

    // A file that cannot be read shows one empty card.
    Cards cards(p);
    cards.layout.clear_buffer();
    cards.file.set_at_name(AtName::RefuseLink);
    (void)cards.file.open(CardOpenMode::ReadOnly, resources, cards.layout);
    cards.count = cards.file.count_and_position().count;
    cards.move_and_read(MoveMode::First);
    draw_icon_and_boxes(d);

    ObjectList picker = make_card_picker();
    // Each showing starts on the button chosen on the one before.
    Choice chosen;
    while (!chosen.is(picker, kReturn)) {
        draw_card(d, cards);
        blink_icon_once_a_run(d, extras);
        place_in_panel(d, picker, kPickerRow, kPickerCol);
        chosen = run_screen_loop(d, picker, chosen, DrawFirst::Yes);

        if (chosen.is(picker, kNext)) {
            if (cards.current == cards.count)
                chosen = show_end_of_file(d);
            else
                cards.move_and_read(MoveMode::Next);
        } else if (chosen.is(picker, kPrevious)) {
            d.erase_cells(kTextArea);
            // On the first card it stays there.
            cards.move_and_read(MoveMode::Previous);
        }
        // Anything else (Esc, another key) draws the same card again.
    }

    (void)cards.file.close();
    d.close_window(kWindow);
}

}  // namespace notionex
