// One-line fields: text fields and, with the rules of number_field.cpp, number
// fields. A text field may allow editing of its first N positions only (its
// `editable_chars`), the rest of its value fixed (the ".CRD" of a file name).
#include <algorithm>

#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {
namespace {

constexpr ColourNumber kFieldGround{16};
constexpr ColourNumber kFieldEdge{9};

// An unbound field reads as empty. The scan stops at the NUL or after `max_chars` characters, so a
// record whose NUL is missing is not read beyond its text positions.
std::string read_text(const TextBinding& b) {
    std::string s;
    if (!b.data)
        return s;
    for (int i = 0; i < b.max_chars && b.data[i] != 0; ++i)
        s.push_back(static_cast<char>(b.data[i]));
    return s;
}

void write_text(const TextBinding& b, const std::string& s) {
    if (!b.data)
        return;
    const size_t n = std::min<size_t>(s.size(), static_cast<size_t>(b.max_chars));
    // Clears `max_chars` + 1 bytes, so a shorter value leaves nothing of a longer one behind it
    // and the NUL is there even when the text fills every position. The bound storage must hold
    // that extra byte.
    std::fill(b.data, b.data + b.max_chars + 1, 0);
    std::copy(s.begin(), s.begin() + static_cast<long>(n), b.data);
}

std::string stored_text(const ScreenObject& o) {
    if (o.kind == ObjectKind::NumberField)
        return number_text(o.number);
    return read_text(o.text);
}

void store(const ScreenObject& o, const std::string& text) {
    if (o.kind == ObjectKind::NumberField)
        store_number(o.number, text);
    else
        write_text(o.text, text);
}

int capacity(const ScreenObject& o) {
    if (o.kind == ObjectKind::NumberField)
        return number_capacity(o);
    return o.text.max_chars;
}

// True for a text field whose first `editable_chars` positions alone can be edited.
bool has_fixed_tail(const ScreenObject& o) {
    return o.kind == ObjectKind::TextField && o.editable_chars >= 0;
}

// Types a character at the cursor; false when the field refuses it.
bool type_into(const ScreenObject& o, LineEdit& e, bool insert, uint8_t ch, int limit) {
    const char c = static_cast<char>(ch);
    const auto pos = static_cast<size_t>(e.cursor);
    // A fixed tail must keep its positions, so typing here never changes the length of the value
    // once it reaches `limit`, which is the field's `editable_chars`.
    if (has_fixed_tail(o)) {
        while (static_cast<int>(e.text.size()) < limit)
            e.text.push_back(' ');
        if (e.cursor >= limit)
            return false;
        if (insert) {
            // Inserting pushes the last editable character out, which is allowed only if it is a
            // blank. With limit 8, X typed at position 1 of "AB      .CRD" drops the blank at
            // index 7 and gives "AXB     .CRD", with the tail where it was.
            if (e.text[static_cast<size_t>(limit - 1)] != ' ')
                return false;
            e.text.erase(static_cast<size_t>(limit - 1), 1);
            e.text.insert(pos, 1, c);
        } else {
            e.text[pos] = c;
        }
        ++e.cursor;
        return true;
    }
    // The change is made on a copy, so a number that is refused below leaves the text of the edit
    // as it was.
    std::string next = e.text;
    // At the end of the text there is nothing to overwrite, so overwrite mode also adds a
    // character there and must pass the same capacity test.
    if (insert || pos >= next.size()) {
        if (static_cast<int>(next.size()) >= capacity(o))
            return false;
        next.insert(pos, 1, c);
    } else {
        next[pos] = c;
    }
    if (o.kind == ObjectKind::NumberField && !settle_typed_number(next, e.cursor))
        return false;
    e.text = std::move(next);
    ++e.cursor;
    return true;
}

}  // namespace

// Shows the edit in progress when there is one, otherwise the stored value. The edge line lies one
// pixel row below `r`, so it needs that row outside the field's own rectangle.
void draw_line_field(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f,
                     const LineEdit* editing) {
    d.fill(r, kFieldGround);
    d.fill({r.x1, r.y2 + 1, r.x2, r.y2 + 1}, kFieldEdge);
    const std::string text = editing ? editing->text : stored_text(o);
    const int scroll = editing ? editing->scroll : 0;
    const int top = r.y1 + (r.height() - kCellSize) / 2;
    if (scroll < static_cast<int>(text.size()))
        draw_row_text(d, f, r.x1, top, o.width, std::string_view(text).substr(static_cast<size_t>(scroll)));
}

LineEdit start_line_edit(const ScreenObject& o) {
    LineEdit e;
    e.text = stored_text(o);
    // With a fixed tail the cursor starts on the first editable position, since the end of the
    // text lies in the part that cannot be edited.
    e.cursor = has_fixed_tail(o) ? 0 : static_cast<int>(e.text.size());
    keep_cursor_in_view(o, e);
    return e;
}

void keep_cursor_in_view(const ScreenObject& o, LineEdit& e) {
    if (e.cursor < e.scroll)
        e.scroll = e.cursor;
    // The last visible position is scroll + width - 1. In a field 10 wide with scroll 0, a cursor
    // at 10 makes the scroll 1, so positions 1 to 10 show.
    if (e.cursor > e.scroll + o.width - 1)
        e.scroll = e.cursor - o.width + 1;
    e.scroll = std::max(0, e.scroll);
}

// Each change of the text is stored at once, so the bound record follows the edit key by key.
// Enter, Up and Down leave the field without another store for that reason.
Outcome line_field_key(const ScreenObject& o, LineEdit& e, bool& insert, const KeyPress& k) {
    if (k.key == Key::Enter)
        return Outcome::next_object();
    if (k.key == Key::Up || k.key == Key::Down)
        return Outcome::towards(k.key);
    const bool fixed_tail = has_fixed_tail(o);
    // The furthest the cursor may go: just after the editable positions, or just after the text
    // when all of it can be edited.
    const int limit = fixed_tail ? o.editable_chars : static_cast<int>(e.text.size());
    bool changed = false;
    switch (k.key) {
        case Key::Left:
            e.cursor = std::max(0, e.cursor - 1);
            break;
        case Key::Right:
            e.cursor = std::min(limit, e.cursor + 1);
            break;
        case Key::Home:
            e.cursor = 0;
            break;
        case Key::End:
            if (fixed_tail) {
                int end = limit;
                // Goes back over the blanks that pad the editable part: "AB      .CRD" with limit
                // 8 puts the cursor at 2. The size test keeps the index inside a value shorter
                // than the limit.
                while (end > 0 && e.text.size() >= static_cast<size_t>(end) && e.text[end - 1] == ' ')
                    --end;
                e.cursor = end;
            } else {
                e.cursor = limit;
            }
            break;
        case Key::Insert:
            insert = !insert;
            break;
        case Key::Backspace:
            if (o.read_only || e.cursor == 0)
                break;
            // Backspace is a step to the left followed by Delete on the character now under the
            // cursor.
            --e.cursor;
            [[fallthrough]];
        case Key::Delete:
            if (o.read_only || e.cursor >= limit)
                break;
            if (fixed_tail) {
                // A value shorter than the editable positions is blank beyond its end.
                if (e.text.size() < static_cast<size_t>(limit))
                    e.text.resize(static_cast<size_t>(limit), ' ');
                // The blank put in at the last editable position makes up for the character taken
                // out, so the tail does not move: deleting at 1 in "ABC     .CRD" with limit 8
                // gives "AC      .CRD".
                e.text.erase(static_cast<size_t>(e.cursor), 1);
                e.text.insert(static_cast<size_t>(limit - 1), 1, ' ');
            } else {
                e.text.erase(static_cast<size_t>(e.cursor), 1);
            }
            changed = true;
            break;
        case Key::Character: {
            const auto ch = typed(o, k);
            if (!ch)
                break;  // refused: nothing is stored
            changed = type_into(o, e, insert, *ch, limit);
            if (!changed) {
                keep_cursor_in_view(o, e);
                return Outcome::refused();  // the field is full
            }
            break;
        }
        default:
            if (is_arrow(k.key))
                break;
            // Any key not handled above ends the loop and is reported as the choice, after the
            // value is stored.
            store(o, e.text);
            return Outcome::end(Choice::key(k));
    }
    if (changed)
        store(o, e.text);
    keep_cursor_in_view(o, e);
    return Outcome::redraw();
}

// A click puts the cursor under the pointer, no further than the value's end.
Outcome line_field_click(const ScreenObject& o, LineEdit& e, const PixelRect& r, int x) {
    // The cell under the pointer counts from the first visible character: with scroll 3, a click
    // in the third cell gives position 5.
    e.cursor = std::clamp((x - r.x1) / kCellSize + e.scroll, 0, static_cast<int>(e.text.size()));
    if (o.editable_chars >= 0)
        e.cursor = std::min(e.cursor, o.editable_chars);
    return Outcome::stay();
}

// With a fixed tail this gives only the editable part, without its padding: "AB      .CRD" with 8
// editable positions gives "AB". Other fields give their whole text.
std::string line_field_text(const ScreenObject& o, const LineEdit& e) {
    if (!has_fixed_tail(o))
        return e.text;
    std::string text = e.text.substr(0, std::min(e.text.size(), static_cast<size_t>(o.editable_chars)));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void line_field_clear(const ScreenObject& o, LineEdit& e) {
    if (has_fixed_tail(o)) {
        const size_t limit = static_cast<size_t>(o.editable_chars);
        if (e.text.size() < limit)
            e.text.resize(limit, ' ');
        // Only the editable positions are blanked. Erasing them instead would pull the fixed tail
        // to the front.
        std::fill(e.text.begin(), e.text.begin() + static_cast<long>(limit), ' ');
    } else {
        e.text.clear();
    }
    e.cursor = 0;
    e.scroll = 0;
    store(o, e.text);
}

Outcome line_field_paste(const ScreenObject& o, LineEdit& e, bool insert, std::string_view dos,
                         LeftOut* left_out) {
    // The -1 is not used as a position, because `type_into` looks at the limit only for a field
    // with a fixed tail.
    const int limit = has_fixed_tail(o) ? o.editable_chars : -1;
    // Line breaks in the pasted text become blanks, as the field has one line. Characters the
    // field does not take are counted apart from those that find no room.
    const std::string takes = taken_by(o, dos, ' ', &left_out->cannot_hold);
    const size_t cut = type_whole_words(e, takes, [&](LineEdit& edit, char c) {
        return type_into(o, edit, insert, static_cast<uint8_t>(c), limit);
    });
    left_out->did_not_fit += cut;
    // Stored even when part of the paste was cut, so what did fit is kept although the outcome is
    // a refusal.
    store(o, e.text);
    keep_cursor_in_view(o, e);
    return cut > 0 ? Outcome::refused() : Outcome::redraw();
}

// Removes the unfinished last word after `refused` found no room, and returns its length. If 'e'
// is refused after "one two thr", the text becomes "one two " and the result is 3. The result is
// 0, with nothing changed, when the refused character is a blank, when the cursor is not at the
// end, or when the text is empty or ends in a blank.
size_t line_field_take_back_word(const ScreenObject& o, LineEdit& e, char refused) {
    if (refused == ' ' || o.kind != ObjectKind::TextField || has_fixed_tail(o) || o.read_only ||
        e.cursor != static_cast<int>(e.text.size()) || e.text.empty() || e.text.back() == ' ')
        return 0;
    const size_t blank = e.text.rfind(' ');
    if (blank == std::string::npos)
        return 0;  // one word fills the field: it stays as typed
    const size_t taken = e.text.size() - (blank + 1);
    e.text.erase(blank + 1);
    e.cursor = static_cast<int>(e.text.size());
    store(o, e.text);
    e.scroll = 0;  // all of it in view again when it fits
    keep_cursor_in_view(o, e);
    return taken;
}

FieldState line_field_state(const LineEdit& e) {
    return {{e.text}, {}, 0, e.cursor};
}

void line_field_restore(const ScreenObject& o, LineEdit& e, const FieldState& s) {
    e.text = s.lines.empty() ? std::string() : s.lines.front();
    // The saved cursor is held within the restored text, since later edits use it as an index. The
    // value is then stored so that the record matches what the field shows.
    e.cursor = std::clamp(s.cursor, 0, static_cast<int>(e.text.size()));
    store(o, e.text);
    e.scroll = 0;
    keep_cursor_in_view(o, e);
}

int line_field_room(const ScreenObject& o, const LineEdit& e) {
    if (has_fixed_tail(o)) {
        int used = o.editable_chars;
        // Blanks at the end of the editable part count as room: "AB      .CRD" with limit 8 has 2
        // positions used and 6 left.
        while (used > 0 && static_cast<int>(e.text.size()) >= used &&
               e.text[static_cast<size_t>(used - 1)] == ' ')
            --used;
        return o.editable_chars - used;
    }
    return std::max(0, capacity(o) - static_cast<int>(e.text.size()));
}

}  // namespace notionex::screen_loop
