// Multi-line text fields: a box of rows that scrolls within the field's capacity
// of lines; typing wraps words onto the next line and reflows the rest of the
// paragraph (word_wrap.cpp), Enter starts a new paragraph, the arrows move
// between lines and leave the field at its first and last line.
#include <algorithm>

#include "platform/display/screen_loop/objects.h"
#include "platform/text/multi_line_text.h"

namespace notionex::screen_loop {
namespace {

constexpr ColourNumber kFieldGround{16};

// A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
size_t max_lines(const ScreenObject& o) {
    return static_cast<size_t>(std::max(0, o.multi.max_lines));
}

size_t line_width(const ScreenObject& o) {
    return static_cast<size_t>(std::max(0, o.multi.line_width));
}

std::vector<std::string> stored_lines(const ScreenObject& o) {
    return MultiLineText::lines_within(o.multi.field, max_lines(o), line_width(o));
}

// Writes the text and then the record of which breaks the wrap made, so that find_soft_breaks can
// later tell them from breaks typed with Enter.
void store(const ScreenObject& o, const MultiEdit& e) {
    MultiLineText::fit_lines(o.multi.field, e.lines, max_lines(o), line_width(o));
    MultiLineText::mark_breaks(o.multi.field, soft_break_bits(e), line_width(o));
}

}  // namespace

void draw_multi_line_field(Display& d, const ScreenObject& o, const PixelRect& r, const Font& f,
                           const MultiEdit* editing) {
    d.fill(r, kFieldGround);
    d.frame({r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, FrameStyle::One);
    const std::vector<std::string> lines = editing ? editing->lines : stored_lines(o);
    const int top = editing ? editing->top : 0;
    for (int row = 0; row < o.height; ++row) {
        const int i = top + row;
        if (i >= static_cast<int>(lines.size()))
            break;
        draw_row_text(d, f, r.x1, r.y1 + row * kCellSize, o.width, lines[static_cast<size_t>(i)]);
    }
}

MultiEdit start_multi_edit(const ScreenObject& o) {
    MultiEdit e;
    e.lines = stored_lines(o);
    // An edit has at least one line, even for an empty field, because the key and click code
    // indexes e.lines[e.line] without checking.
    if (e.lines.empty())
        e.lines.emplace_back();
    find_soft_breaks(e, o.multi.field, line_width(o));
    e.cursor = static_cast<int>(e.lines[0].size());
    keep_line_in_view(o, e);
    return e;
}

void keep_line_in_view(const ScreenObject& o, MultiEdit& e) {
    if (e.line < e.top)
        e.top = e.line;
    if (e.line >= e.top + o.height)
        e.top = e.line - o.height + 1;
}

namespace {

// Lays the edited paragraphs out again; false, with `e` as it was, when they
// no longer fit the field's lines.
bool reflow(const ScreenObject& o, const WrappedText& t, MultiEdit& e) {
    return lay_out(t, line_width(o), max_lines(o), e);
}

// Works on whole paragraphs, not on lines, so at the start of a line the wrap made it removes the
// character before the cursor instead of joining paragraphs. False means either that nothing
// precedes the cursor or that the result does not fit.
bool erase_before(const ScreenObject& o, MultiEdit& e) {
    WrappedText t = wrapped_text(e);
    std::string& text = t.paragraphs[t.paragraph];
    if (t.offset > 0) {
        text.erase(--t.offset, 1);
    } else if (t.paragraph > 0) {
        // At the start of a paragraph: it joins the one before.
        std::string& before = t.paragraphs[t.paragraph - 1];
        // The joining point must be taken before the text is appended: "ab" and "cd" become "abcd"
        // with the cursor at 2.
        t.offset = before.size();
        before += text;
        // The paragraph can go only now, as `text` refers to it and has just been copied from.
        t.paragraphs.erase(t.paragraphs.begin() + static_cast<long>(t.paragraph));
        --t.paragraph;
    } else {
        return false;
    }
    return reflow(o, t, e);
}

// The counterpart of erase_before for the character at the cursor; the offset stays where it is,
// even when two paragraphs join.
bool erase_at(const ScreenObject& o, MultiEdit& e) {
    WrappedText t = wrapped_text(e);
    std::string& text = t.paragraphs[t.paragraph];
    if (t.offset < text.size()) {
        text.erase(t.offset, 1);
    } else if (t.paragraph + 1 < t.paragraphs.size()) {
        text += t.paragraphs[t.paragraph + 1];  // the next paragraph joins this one
        t.paragraphs.erase(t.paragraphs.begin() + static_cast<long>(t.paragraph) + 1);
    } else {
        return false;
    }
    return reflow(o, t, e);
}

}  // namespace

// The change is made to a copy of the text, and `e` is replaced only if reflow succeeds.
bool multi_line_type(const ScreenObject& o, MultiEdit& e, bool insert, char c) {
    WrappedText t = wrapped_text(e);
    std::string& text = t.paragraphs[t.paragraph];
    if (c == '\r') {
        // The tail is copied out and cut off before the insert, which may move the paragraphs and
        // leave `text` dangling. Enter at offset 2 of "hello" leaves "he" and starts a new
        // paragraph "llo" with the cursor at 0.
        std::string rest = text.substr(t.offset);
        text.erase(t.offset);
        t.paragraphs.insert(t.paragraphs.begin() + static_cast<long>(t.paragraph) + 1, std::move(rest));
        ++t.paragraph;
        // The cursor follows the tail to the start of the new paragraph.
        t.offset = 0;
    } else if (!insert && t.offset < text.size()) {
        // Overwriting stops at the paragraph's end, where characters are inserted instead, so
        // typing never swallows the break to the next paragraph.
        text[t.offset++] = c;
    } else {
        text.insert(t.offset++, 1, c);
    }
    return reflow(o, t, e);
}

Outcome multi_line_key(const ScreenObject& o, MultiEdit& e, bool& insert, const KeyPress& k) {
    // The line the cursor was on before the key. Editing may replace e.lines, so this reference is
    // not to be used after the switch.
    const auto& line = e.lines[static_cast<size_t>(e.line)];
    bool changed = false;
    bool refused = false;
    // Typing that fails is reported as refused. The erasing keys set only `changed`, so Backspace
    // at the very start of the field gives no sign.
    const auto edit = [&](bool done) {
        changed = done;
        refused = !done;
    };
    switch (k.key) {
        case Key::Up:
            // Leaving the field returns at once; nothing needs storing, because every successful
            // edit was stored when it was made.
            if (e.line == 0)
                return Outcome::towards(Key::Up);
            --e.line;
            break;
        case Key::Down:
            if (e.line + 1 >= static_cast<int>(e.lines.size()))
                return Outcome::towards(Key::Down);
            ++e.line;
            break;
        case Key::PageUp:
            e.line = std::max(0, e.line - o.height);
            break;
        case Key::PageDown:
            e.line = std::min(static_cast<int>(e.lines.size()) - 1, e.line + o.height);
            break;
        case Key::Left:
            // Left and Right cross from line to line but, unlike Up and Down, stop at the ends of
            // the text without leaving the field.
            if (e.cursor > 0)
                --e.cursor;
            else if (e.line > 0)
                --e.line, e.cursor = static_cast<int>(e.lines[static_cast<size_t>(e.line)].size());
            break;
        case Key::Right:
            if (e.cursor < static_cast<int>(line.size()))
                ++e.cursor;
            else if (e.line + 1 < static_cast<int>(e.lines.size()))
                ++e.line, e.cursor = 0;
            break;
        case Key::Home:
            e.cursor = 0;
            break;
        case Key::End:
            e.cursor = static_cast<int>(line.size());
            break;
        case Key::Insert:
            // `insert` belongs to the caller, so the mode outlasts this key.
            insert = !insert;
            break;
        case Key::Enter:
            if (!o.read_only)
                edit(multi_line_type(o, e, insert, '\r'));
            break;
        case Key::Backspace:
            if (!o.read_only)
                changed = erase_before(o, e);
            break;
        case Key::Delete:
            if (!o.read_only)
                changed = erase_at(o, e);
            break;
        case Key::Character: {
            const auto ch = typed(o, k);
            if (ch)
                edit(multi_line_type(o, e, insert, static_cast<char>(*ch)));
            break;
        }
        default:
            return Outcome::end(Choice::key(k));
    }
    // Up, Down and the page keys may land on a shorter line: column 12 becomes 5 on a line of five
    // characters. The old column is not remembered for the next move.
    e.cursor = std::min(e.cursor, static_cast<int>(e.lines[static_cast<size_t>(e.line)].size()));
    // Moving the cursor alone does not write to the field.
    if (changed)
        store(o, e);
    keep_line_in_view(o, e);
    return refused ? Outcome::refused() : Outcome::redraw();
}

std::string multi_line_text(const MultiEdit& e) {
    const WrappedText t = wrapped_text(e);
    std::string text;
    // The CR goes between paragraphs, not after the last: "a", "b" and an empty paragraph give
    // "a\rb\r", which the loop below trims to "a\rb".
    for (size_t i = 0; i < t.paragraphs.size(); ++i)
        text += (i ? "\r" : "") + t.paragraphs[i];
    while (!text.empty() && text.back() == '\r')
        text.pop_back();  // the empty lines at the end are not stored either
    return text;
}

void multi_line_clear(const ScreenObject& o, MultiEdit& e) {
    e = MultiEdit{};
    e.lines.emplace_back();
    // `soft` needs one entry for each line, here for the single empty line.
    e.soft.push_back(false);
    store(o, e);
}

Outcome multi_line_paste(const ScreenObject& o, MultiEdit& e, bool insert, std::string_view dos,
                         LeftOut* left_out) {
    // Characters the field cannot hold are dropped and counted here, before typing, so they do not
    // count as lacking room.
    const std::string takes = taken_by(o, dos, '\r', &left_out->cannot_hold);
    // This may type the text, go back to the starting state and type a shorter part again, so the
    // field is stored once, after the final result is known.
    const size_t cut = type_whole_words(
        e, takes, [&](MultiEdit& edit, char c) { return multi_line_type(o, edit, insert, c); });
    left_out->did_not_fit += cut;
    store(o, e);
    keep_line_in_view(o, e);
    return cut > 0 ? Outcome::refused() : Outcome::redraw();
}

// The scroll position is not part of the state; multi_line_restore works it out again from the
// cursor's line.
FieldState multi_line_state(const MultiEdit& e) {
    return {e.lines, e.soft, e.line, e.cursor};
}

void multi_line_restore(const ScreenObject& o, MultiEdit& e, const FieldState& s) {
    // An empty state still gives one empty line, which also keeps the upper bound of the clamp
    // below from going under 0.
    e.lines = s.lines.empty() ? std::vector<std::string>{std::string()} : s.lines;
    e.soft = s.soft;
    e.soft.resize(e.lines.size(), false);
    e.line = std::clamp(s.line, 0, static_cast<int>(e.lines.size()) - 1);
    // Clamped after e.line, because the limit is the length of the line just chosen.
    e.cursor = std::clamp(s.cursor, 0, static_cast<int>(e.lines[static_cast<size_t>(e.line)].size()));
    store(o, e);
    keep_line_in_view(o, e);
}

void scroll_multi_by(const ScreenObject& o, MultiEdit& e, int lines) {
    const int count = static_cast<int>(e.lines.size());
    const int rows = std::max(1, o.height);
    // The last line does not scroll above the bottom of the box: with 20 lines in 5 rows, top 14
    // moved by 3 stops at 15. A text shorter than the box stays at 0.
    e.top = std::clamp(e.top + lines, 0, std::max(0, count - rows));
    // The cursor is pulled along to the nearest line still shown, in that example one of 15 to 19.
    e.line = std::clamp(e.line, e.top, std::min(count - 1, e.top + rows - 1));
    e.cursor = std::min(e.cursor, static_cast<int>(e.lines[static_cast<size_t>(e.line)].size()));
}

// A click puts the cursor on the line and column under the pointer.
Outcome multi_line_click(const ScreenObject&, MultiEdit& e, const PixelRect& r, int x, int y) {
    // A click below the last line goes to the last line, and one right of the text goes to the
    // line's end.
    e.line = std::clamp(e.top + (y - r.y1) / kCellSize, 0, static_cast<int>(e.lines.size()) - 1);
    const int len = static_cast<int>(e.lines[static_cast<size_t>(e.line)].size());
    e.cursor = std::clamp((x - r.x1) / kCellSize, 0, len);
    return Outcome::stay();
}

}  // namespace notionex::screen_loop
