#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/edit_history.h"
#include "platform/display/geometry.h"
#include "platform/display/image.h"
#include "platform/display/input.h"

namespace notionex {

enum class ObjectKind : uint8_t { TextButton, HotSpot, TextField, NumberField, MultiLineField, List };

// A text value kept NUL-terminated in a form record: `max_chars` characters and
// the NUL fit in the bytes at `data`.
struct TextBinding {
    uint8_t* data = nullptr;
    int max_chars = 0;
};

// A 16-bit little-endian whole number in a form record.
struct NumberBinding {
    uint8_t* data = nullptr;
};
// The largest number any number field takes (its binding's 16 bits).
inline constexpr unsigned kLargestFieldNumber = 0xFFFF;
// The digits a number field `width` columns wide takes: one a column, at most five.
constexpr int field_number_digits(int width) {
    return width < 0 ? 0 : width < 5 ? width : 5;
}
// The largest number a number field `width` columns wide takes: every number
// from 0 up to it can be typed there (on a query card 0 asks for nothing).
// crdtool's search criteria take the same numbers.
constexpr unsigned largest_field_number(int width) {
    unsigned largest = 0;
    for (int i = 0; i < field_number_digits(width); ++i)
        largest = largest * 10 + 9;
    return largest < kLargestFieldNumber ? largest : kLargestFieldNumber;
}

// A multi-line text field in a form record (the format of MultiLineText), of at
// most `max_lines` lines of `line_width` characters.
struct MultiLineBinding {
    std::span<uint8_t> field;
    int max_lines = 0;
    int line_width = 0;
};

// The lines of a list object, with the highlighted line the screen reads after
// the loop returns. Lines and the highlight are 1-based for callers.
class ListField {
  public:
    explicit ListField(int capacity) : m_capacity(capacity) {}

    int capacity() const { return m_capacity; }
    // Line i (1-based) := text; a line beyond the capacity is not stored.
    void assign_line(int i, std::string text);
    void clear();
    int line_count() const { return static_cast<int>(m_lines.size()); }
    // The text of line i; empty beyond the last.
    std::string line(int i) const;
    int highlighted() const { return m_highlighted; }
    void set_highlighted(int i);
    int top_line() const { return m_top; }
    void set_top_line(int i) { m_top = i; }

  private:
    int m_capacity;
    std::vector<std::string> m_lines;
    int m_highlighted = 1;
    int m_top = 1;
};

// What a field accepts while typing: maps a typed DOS character to the one
// stored, or refuses it.
using CharFilter = std::function<std::optional<uint8_t>(uint8_t)>;

// One selectable element of a screen.
struct ScreenObject {
    std::string name;
    ObjectKind kind = ObjectKind::TextButton;
    // Cells (column, row, width, height) for buttons, fields and lists; pixels
    // (x, y, width, height) for hot spots. Relative to the object list's origin.
    int x = 0, y = 0, width = 0, height = 0;
    std::string caption;           // text buttons
    const Image* image = nullptr;  // hot spots that show an icon of their own
    TextBinding text;
    NumberBinding number;
    MultiLineBinding multi;
    ListField* list = nullptr;
    CharFilter filter;        // text fields: extra typing rule
    int editable_chars = -1;  // text fields: only the first N positions can be edited (-1: all)
    bool read_only = false;   // fields shown but not edited
    // False: Tab and the arrows pass it by and only a click chooses it (a hot
    // spot whose picture something else covers, where a focus outline would
    // be drawn through what covers it).
    bool takes_keyboard_focus = true;
    // Text fields: while the field has the focus and fewer characters than
    // this are left of its room, it shows how many under its right end (0: never).
    int room_shown_below = 0;
    // Fields: the undo and redo steps of what was typed in the field.
    EditHistory history;

    static ScreenObject button(std::string name, int col, int row, int w, int h, std::string caption);
    static ScreenObject hot_spot(std::string name, int x, int y, int w, int h, const Image* image = nullptr);
    static ScreenObject text_field(std::string name, int col, int row, int w, int h, TextBinding b);
    static ScreenObject number_field(std::string name, int col, int row, int w, int h, NumberBinding b);
    static ScreenObject multi_line(std::string name, int col, int row, int w, int h, MultiLineBinding b);
    static ScreenObject list_of(std::string name, int col, int row, int w, int h, ListField* list);

    bool is_field() const {
        return kind == ObjectKind::TextField || kind == ObjectKind::NumberField ||
               kind == ObjectKind::MultiLineField;
    }
    // The object's pixel rectangle relative to the list origin.
    PixelRect relative_pixels() const;
};

// Where the user was in a list when its last screen loop ended: the field
// they were in last (else the object that had the focus), with the cursor.
struct FocusSpot {
    std::optional<size_t> object;  // none before the first loop
    int line = 0;                  // multi-line fields: the cursor's line
    int cursor = 0;
    int top = 0;  // the first line shown (multi-line) or the first character (one-line)
};

// The objects of one screen or panel, placed relative to an origin cell.
struct ObjectList {
    std::string name;
    int origin_row = 0;
    int origin_col = 0;
    std::vector<ScreenObject> objects;
    // Kept by the screen loop for a loop that starts with Choice::resume().
    FocusSpot left_at;

    void set_origin(int row, int col) {
        origin_row = row;
        origin_col = col;
    }
    const ScreenObject* find(std::string_view object) const;
    ScreenObject* find(std::string_view object);
    // An object's absolute pixel rectangle.
    PixelRect absolute_pixels(const ScreenObject& o) const;
    // Drops the undo steps of every field (what they typed is saved or erased).
    void forget_edits();
};

// What the last screen loop reported: nothing (Esc), an object of a list, or a
// key that ended the loop.
class Choice {
  public:
    enum class Form : uint8_t { Nothing, Object, Key, Resume };

    Choice() = default;
    static Choice nothing() { return {}; }
    static Choice object(std::string list, std::string object);
    static Choice key(KeyPress k);
    // A choice that names no object and ends nothing: a screen sets it so that
    // its next loop starts over, the focus on the top-most, left-most object.
    static Choice restart_focus() { return key(KeyPress{}); }
    // A choice that names no object and ends nothing: the next loop on the
    // list `list` starts where the user was when its last loop ended (the
    // field they were in, the cursor where it stood).
    static Choice resume(std::string list);

    Form form() const { return m_form; }
    bool is_nothing() const { return m_form == Form::Nothing; }
    bool is_key() const { return m_form == Form::Key; }
    // True when the choice is that object of that list (both names compared).
    bool is(const ObjectList& list, std::string_view object) const { return is(list.name, object); }
    bool is(std::string_view list, std::string_view object) const {
        return m_form == Form::Object && m_list == list && m_object == object;
    }
    const std::string& list_name() const { return m_list; }
    const std::string& object_name() const { return m_object; }
    const KeyPress& key_press() const { return m_key; }

    bool operator==(const Choice& o) const {
        if (m_form != o.m_form)
            return false;
        if (m_form == Form::Object)
            return m_list == o.m_list && m_object == o.m_object;
        if (m_form == Form::Resume)
            return m_list == o.m_list;
        if (m_form == Form::Key)
            return m_key.key == o.m_key.key && m_key.ch == o.m_key.ch;
        return true;
    }

  private:
    Form m_form = Form::Nothing;
    std::string m_list;
    std::string m_object;
    KeyPress m_key;
};

}  // namespace notionex
