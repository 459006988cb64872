/*
 * Builds the form for one idea card and runs the screen around it. Each field of a card layout
 * becomes a screen object, and the data fields are bound to the layout's own bytes, so what is
 * typed goes straight into the card buffer. The pass loop prepares, redraws and places the form,
 * waits for a choice, and hands saving, deleting and help to the caller's callbacks. The caption
 * and title-room helpers describe parts of the same screen from the same constants, so that they
 * agree with what is drawn.
 */
#include "common/idea_form.h"

#include <array>

#include "common/common_lists.h"
#include "common/leave_question.h"
#include "platform/base/little_endian.h"
#include "platform/display/image.h"

namespace notionex {
namespace {

// The pictures under the hot spots.
struct HotSpotPicture {
    std::string_view object;
    std::string_view image;
};
// Matched by object name; a hot spot whose name is not listed gets a null picture from
// picture_for().
constexpr std::array<HotSpotPicture, 3> kPictures = {{
    {idea_form::kSave, "card_save"},
    {idea_form::kDelete, "card_delete"},
    {idea_form::kHelp, "card_help"},
}};

// Labels and captions: cell column and row relative to the list's origin.
struct Label {
    std::string_view text;
    int col, row;
};
constexpr std::array<Label, 8> kLabels = {{
    {"Idea Description:", 4, 13},
    {"Date:", 10, 5},
    {",", 26, 5},
    {"Idea Title:", 4, 11},
    {"Category:", 4, 8},
    {"Help", 33, 33},
    {"Delete!", 8, 33},
    {" Save!", 20, 33},
}};
constexpr FontId kLabelFont = FontId::HelvNarrow12;
constexpr std::string_view kContinueCaption = " Continue";

// The card area, in pixels relative to the window.
constexpr PixelRect kCardFrames[] = {{84, 58, 536, 325}, {85, 59, 536, 325}, {86, 60, 536, 325}};
// Lies one pixel inside the innermost frame: 86, 60 becomes 87, 61 and 536, 325 becomes 535, 324,
// so filling it leaves the frames standing.
constexpr PixelRect kCardBox{87, 61, 535, 324};
// One size drawn twice, the second shifted 3 pixels left and 2 up.
constexpr PixelRect kButtonRowFrames[] = {{97, 256, 525, 319}, {94, 254, 522, 317}};
constexpr FontId kDateCaptionFont = FontId::HelvNarrow8pt;
// One string captions all the date fields, its blanks doing the spacing, so a change of font or
// blanks moves the words away from their fields.
constexpr std::string_view kDateCaption = " day of week             month           day    year";
constexpr int kDateCaptionX = 206, kDateCaptionY = 92;
constexpr PixelRect kContinueFace{412, 279, 515, 296};

const Image* picture_for(std::string_view object) {
    for (const auto& p : kPictures)
        if (p.object == object)
            return find_image(p.image);
    return nullptr;
}

// The position bytes are read in two ways: a hot spot has four little-endian 16-bit numbers (bytes
// 44, 1 give 300), the other objects four single bytes. Buttons are dealt with first, before any
// field data is asked for.
ScreenObject object_for(const FieldDef& f, CardLayout& layout) {
    const auto& pos = f.position;
    if (f.is_button()) {
        if (f.style == kFieldStyleHotSpot) {
            return ScreenObject::hot_spot(f.name, load_u16(pos, 0), load_u16(pos, 2), load_u16(pos, 4),
                                          load_u16(pos, 6), picture_for(f.name));
        }
        return ScreenObject::button(f.name, pos[0], pos[1], pos[2], pos[3], std::string(kContinueCaption));
    }
    // The object works on these bytes of the layout itself, so the layout must outlive the form.
    const std::span<uint8_t> bytes = layout.field_data(f);
    if (f.is_multi_line())
        return ScreenObject::multi_line(f.name, pos[0], pos[1], pos[2], pos[3],
                                        MultiLineBinding{bytes, f.max_lines, pos[2]});
    uint8_t* data = bytes.data();
    if (f.type == kFieldTypeInteger)
        return ScreenObject::number_field(f.name, pos[0], pos[1], pos[2], pos[3], NumberBinding{data});
    // A text field keeps room for its NUL.
    return ScreenObject::text_field(f.name, pos[0], pos[1], pos[2], pos[3],
                                    TextBinding{data, static_cast<int>(f.data_size) - 1});
}

}  // namespace

ObjectList make_idea_form(CardLayout& layout) {
    ObjectList list;
    list.name = std::string(idea_form::kList);
    for (const FieldDef& f : layout.fields())
        list.objects.push_back(object_for(f, layout));
    return list;
}

// Turns the form's origin into pixels relative to the window: with the form at column 12 and the
// display's origin at 10, labels count from 2 cells in. The form must have its place before this
// is called.
void draw_idea_form_labels(Display& d, const ObjectList& form) {
    const int x0 = (form.origin_col - d.origin_col()) * kCellSize;
    const int y0 = (form.origin_row - d.origin_row()) * kCellSize;
    d.select_font(kLabelFont);
    for (const auto& label : kLabels)
        d.draw_text(x0 + label.col * kCellSize, y0 + label.row * kCellSize, label.text);
    d.flush();
}

// Each turn is a full pass, with `focus` carrying over where the next one begins. It returns when
// Continue is chosen with nothing unsaved or confirmed in the question, or when a save or delete
// reports that the screen ends.
void run_idea_form_passes(Program& p, ObjectList& form, ScreenLoopWatcher& watcher,
                          const IdeaFormPass& pass) {
    Display& d = p.display;
    // The title says how much room it has left as it fills.
    if (ScreenObject* title = form.find(idea_form::kTitle))
        title->room_shown_below = kTitleRoomShownBelow;
    const Choice starts_over = Choice::restart_focus();
    for (Choice focus = starts_over;;) {
        // Comes before the drawing, so that the pass shows what the callback has set up.
        pass.prepare();
        draw_idea_card_area(d);
        place_in_panel(d, form, kIdeaFormRow, kIdeaFormCol);
        draw_idea_form_labels(d, form);
        const std::optional<Choice> chosen = run_card_loop(p, form, watcher, focus, pass.unsaved, pass.save);
        if (!chosen) {
            // The window stays open: back to the card, where the user was.
            focus = Choice::resume(form.name);
            continue;
        }
        const Choice& c = *chosen;
        // The default for the next pass; the Continue question and the last branch replace it with
        // a focus of their own.
        focus = starts_over;
        if (c.is(form, idea_form::kContinue)) {
            if (!pass.unsaved())
                return;
            // The answer serves twice: Continue means leave, anything else is the focus of the
            // next pass.
            focus = ask_on_continue(p, form, pass.save);
            if (focus.is(form, idea_form::kContinue))
                return;
        } else if (c.is(form, idea_form::kSave) || is_save_key(c)) {
            // What was typed is in the file: undo has nothing to give back.
            if (pass.save()) {
                // Reached after a successful save only; a failed one keeps the undo and stays on
                // the card.
                form.forget_edits();
                if (pass.after_save == AfterAction::ScreenEnds)
                    return;
            }
        } else if (c.is(form, idea_form::kDelete)) {
            if (pass.erase() == AfterAction::ScreenEnds)
                return;
        } else if (c.is(form, idea_form::kHelp)) {
            pass.help();
        } else {
            // Esc, another key or another object: the focus stays.
            focus = c;
        }
    }
}

// The order matters: the filled box covers the area where the button row's frames, the date
// caption and the Continue face then go, so it has to come before them.
void draw_idea_card_area(Display& d) {
    for (const auto& r : kCardFrames)
        d.frame(r, FrameStyle::One);
    d.solid_box(kCardBox);
    for (const auto& r : kButtonRowFrames)
        d.frame(r, FrameStyle::Two);
    d.select_font(kDateCaptionFont);
    d.draw_text(kDateCaptionX, kDateCaptionY, kDateCaption);
    d.fill(kContinueFace, ColourNumber{11});
    d.flush();
}

// A throwaway layout and form are built just to learn where the title lies at the form's usual
// place. The text goes into the caller's string before the entry is made from it, so both `text`
// and `texts` must outlive the result.
TextsAmongObjects idea_title_room_left(int left, std::string& text, std::array<PanelText, 1>& texts) {
    CardLayout layout = CardLayout::ideas();
    ObjectList form = make_idea_form(layout);
    form.set_origin(kIdeaFormRow, kIdeaFormCol);
    const ScreenObject* title = form.find(idea_form::kTitle);
    const RoomLeft room = room_left_for(title ? form.absolute_pixels(*title) : PixelRect{}, left);
    text = room.text;
    texts = {{{room.font, room.x, room.y, text}}};
    return {texts, kCardBox, kIdeaFormRow, kIdeaFormCol};
}

FieldCaption idea_card_date_caption(int list_row, int list_col) {
    return {kDateCaptionFont, kDateCaptionX, kDateCaptionY, kDateCaption, list_row, list_col};
}

// Meant for a status other than Success, which would get the closing sentence too. The switch has
// no default, so a compiler can warn when a new status is not handled.
std::string_view why_card_not_written(CardStatus status) {
    switch (status) {
        case CardStatus::WriteIncomplete:
            return "The card could not be written: the disk may be\rfull, write-protected or gone.";
        case CardStatus::NoMemory:
            return "There was not enough memory.";
        case CardStatus::ChangeNotAllowed:
            return "The file's password does not allow changes.";
        case CardStatus::NotOpen:
        case CardStatus::NoCurrentCard:
        case CardStatus::Success:
            break;
    }
    return "The idea file is not open.";
}

}  // namespace notionex
