#pragma once

// The screen loop's pieces, one file a kind of object (how it draws, how it
// edits), the focus in focus.h. Internal to the screen loop: screens use
// platform/display/screen_loop.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/edit_history.h"
#include "platform/display/screen_loop.h"
#include "platform/display/screen_objects.h"

namespace notionex::screen_loop {

// The editing state of the focused one-line field (text or number).
struct LineEdit {
    std::string text;
    int cursor = 0;
    int scroll = 0;  // the first character shown
};

// The editing state of the focused multi-line field.
struct MultiEdit {
    std::vector<std::string> lines;
    // soft[i]: line i was wrapped and its paragraph runs on into line i + 1.
    std::vector<bool> soft;
    int line = 0;  // the cursor's line, 0-based
    int top = 0;   // the first line shown
    int cursor = 0;
};

// A multi-line field's text as its paragraphs (a paragraph runs from one line
// break typed with Enter to the next), with the cursor as an offset into one.
struct WrappedText {
    std::vector<std::string> paragraphs;
    size_t paragraph = 0;
    size_t offset = 0;
};

// What the loop does after an object took a key or a click.
struct Outcome {
    enum class Kind : uint8_t {
        Stay,        // nothing more
        Redraw,      // draw the object again with its new state
        NextObject,  // move the focus on, as Tab does
        Towards,     // move the focus to the nearest object in the direction of `arrow`
        Choose,      // the object is chosen: the loop ends
        End,         // the loop ends with `choice`
        Refused,     // the field had no room for what was typed: give the sign, redraw
    };
    Kind kind = Kind::Stay;
    Key arrow = Key::None;
    Choice choice;

    static Outcome stay() { return {}; }
    static Outcome redraw() { return {Kind::Redraw, Key::None, {}}; }
    static Outcome next_object() { return {Kind::NextObject, Key::None, {}}; }
    static Outcome towards(Key arrow) { return {Kind::Towards, arrow, {}}; }
    static Outcome choose() { return {Kind::Choose, Key::None, {}}; }
    static Outcome end(Choice c) { return {Kind::End, Key::None, std::move(c)}; }
    static Outcome refused() { return {Kind::Refused, Key::None, {}}; }
};

inline bool is_arrow(Key k) {
    return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right;
}

// The character a field stores for a typed character key, or nothing when it
// refuses it (every key of a read-only field).
std::optional<uint8_t> typed(const ScreenObject& o, const KeyPress& k);

// --- Characters in cells (cell_text.cpp): fields and lists show one character
// a cell, centred in it, in the field font.
void draw_row_text(Display& d, const Font& f, int x, int y, int cells, std::string_view text);

// --- Text buttons (text_button.cpp)
void draw_text_button(Display& d, const ScreenObject& o, const PixelRect& r);
Outcome text_button_key(const KeyPress& k);

// --- Hot spots (hot_spot.cpp)
void draw_hot_spot(Display& d, const ScreenObject& o, const PixelRect& r);
Outcome hot_spot_key(const KeyPress& k);

// --- One-line fields (text_field.cpp), text or number. `editing` is the state
// of the focused field, null for one that shows its stored value.
void draw_line_field(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f,
                     const LineEdit* editing);
LineEdit start_line_edit(const ScreenObject& o);
// Scrolls so that the cursor is in view.
void keep_cursor_in_view(const ScreenObject& o, LineEdit& e);
Outcome line_field_key(const ScreenObject& o, LineEdit& e, bool& insert, const KeyPress& k);
Outcome line_field_click(const ScreenObject& o, LineEdit& e, const PixelRect& r, int x);
// The clipboard in one-line fields: the text a copy takes (of a field with a
// fixed tail, only its editable part), emptying the field for a cut, and a
// paste of DOS text at the cursor (a CR taken as a blank). A paste counts in
// `left_out` the characters the field cannot hold and those past its room;
// one that does not fit stops at a word's end (Outcome::refused).
std::string line_field_text(const ScreenObject& o, const LineEdit& e);
void line_field_clear(const ScreenObject& o, LineEdit& e);
Outcome line_field_paste(const ScreenObject& o, LineEdit& e, bool insert, std::string_view dos,
                         LeftOut* left_out);
// The character `refused`, typed at the end of a full text field, did not
// fit: the start of the word it belonged to is taken back too, so that the
// field ends where a word does. Returns how many characters went; none when
// the refused character is a blank (the field ends with a whole word), the
// cursor is not at the end, the text ends with a blank or is one word, or the
// field is not a plain text field.
size_t line_field_take_back_word(const ScreenObject& o, LineEdit& e, char refused);
// The edit as a state of the field's history, and a state put back in the
// field (and stored).
FieldState line_field_state(const LineEdit& e);
void line_field_restore(const ScreenObject& o, LineEdit& e, const FieldState& s);
// The room a text field has left for characters, as typing at its end sees it.
int line_field_room(const ScreenObject& o, const LineEdit& e);

// --- What sets number fields apart (number_field.cpp)
std::string number_text(const NumberBinding& b);
void store_number(const NumberBinding& b, const std::string& digits);
// At most five digits, and no more than the field is wide.
int number_capacity(const ScreenObject& o);
// Checks a number as typed: false when it exceeds 65535; a leading zero alone
// gives way to the typed digits (the cursor moves with it).
bool settle_typed_number(std::string& digits, int& cursor);

// --- Multi-line fields (multi_line_field.cpp)
void draw_multi_line_field(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f,
                           const MultiEdit* editing);
MultiEdit start_multi_edit(const ScreenObject& o);
void keep_line_in_view(const ScreenObject& o, MultiEdit& e);
Outcome multi_line_key(const ScreenObject& o, MultiEdit& e, bool& insert, const KeyPress& k);
// Types one character at the cursor (a CR starts a new paragraph), wrapping and
// reflowing; false, and nothing changed, when the field has no room for it.
// Storing the edit is the caller's.
[[nodiscard]] bool multi_line_type(const ScreenObject& o, MultiEdit& e, bool insert, char c);
// The clipboard in multi-line fields, as for one-line fields: the whole text,
// its paragraphs ended by CR (the lines the wrap made joined again); emptying;
// a paste that wraps and takes each CR as a new paragraph.
std::string multi_line_text(const MultiEdit& e);
void multi_line_clear(const ScreenObject& o, MultiEdit& e);
Outcome multi_line_paste(const ScreenObject& o, MultiEdit& e, bool insert, std::string_view dos,
                         LeftOut* left_out);
FieldState multi_line_state(const MultiEdit& e);
void multi_line_restore(const ScreenObject& o, MultiEdit& e, const FieldState& s);
Outcome multi_line_click(const ScreenObject& o, MultiEdit& e, const PixelRect& r, int x, int y);
// Scrolls the box `lines` lines (negative: up) within the field's lines; the
// cursor moves with the box when it would leave it.
void scroll_multi_by(const ScreenObject& o, MultiEdit& e, int lines);

// --- Word wrap (word_wrap.cpp)
WrappedText wrapped_text(const MultiEdit& e);
// Lays the paragraphs out in `e` (lines, soft breaks, cursor); false, and `e`
// unchanged, when they take more than `max_lines` lines.
[[nodiscard]] bool lay_out(const WrappedText& t, size_t width, size_t max_lines, MultiEdit& e);
// Marks the breaks of `e.lines`, read from `field`, that the wrap made: as the
// field's soft-break record tells, or without one as MultiLineText::runs_on
// recognises them.
void find_soft_breaks(MultiEdit& e, std::span<const uint8_t> field, size_t width);
// The soft breaks of `e` as the record stores them (bit i: after line i).
uint64_t soft_break_bits(const MultiEdit& e);

// --- Pasting (paste.cpp)
// The characters of `dos` a field takes, each as it stores it, a CR as
// `line_break` (a one-line field takes it as a blank, a multi-line field as
// the CR of a new paragraph); the others are counted in `*cannot_hold`.
std::string taken_by(const ScreenObject& o, std::string_view dos, char line_break, size_t* cannot_hold);
// The end of the last word of `text` that ends within its first `fits`
// characters (a word ends before a blank or a CR, or at the text's end);
// `fits` when no word does.
size_t end_of_last_whole_word(std::string_view text, size_t fits);

// Types `text` into the edit `e` a character at a time with `type(e, c)`,
// which is false when the field has no room. When the field cannot take all
// of it, the paste stops at the end of the last whole word that fits (or
// where the field is full, when no word does); returns how many characters
// it left out.
template <class Edit, class Type>
size_t type_whole_words(Edit& e, std::string_view text, Type&& type) {
    const Edit start = e;
    size_t typed = 0;
    while (typed < text.size() && type(e, text[typed]))
        ++typed;
    if (typed == text.size())
        return 0;
    const size_t keep = end_of_last_whole_word(text, typed);
    if (keep < typed) {
        // Typed again from the start, the same characters find the same room.
        e = start;
        for (size_t i = 0; i < keep; ++i)
            (void)type(e, text[i]);
    }
    return text.size() - keep;
}

// --- Lists (list_field.cpp)
void draw_list(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f);
// Stores the top line that keeps the highlighted line in view (the drawing
// shows the list so, and never stores it itself).
void scroll_list_to_highlight(const ScreenObject& o);
Outcome list_key(const ScreenObject& o, const KeyPress& k);
Outcome list_click(const ScreenObject& o, const PixelRect& r, int y);
// Scrolls the list `lines` lines (negative: up); the highlight moves with the
// box when it would leave it.
void scroll_list_by(const ScreenObject& o, int lines);
// Type-to-find: highlights the next line after the highlighted one (wrapping
// round) whose first visible character is `ch`, in either case; false when
// no line begins so.
bool find_line_starting(const ScreenObject& o, uint8_t ch);

}  // namespace notionex::screen_loop
