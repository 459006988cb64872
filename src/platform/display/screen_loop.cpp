// The screen loop: shows the focus on one object of a list at a time, moves it
// with the keyboard and the mouse, lets the focused field be edited in place,
// and ends when an object is chosen or a key ends it. Each kind of object draws
// and edits in a file of its own under screen_loop/; the focus is in
// screen_loop/focus.cpp. Drawing only shows the state; keys, clicks and the
// loop's start change it.
#include "platform/display/screen_loop.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/display/screen_loop/focus.h"
#include "platform/display/screen_loop/objects.h"
#include "platform/text/counted.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

using namespace screen_loop;

// How long the no-room sign shows, in milliseconds.
constexpr int kNoRoomFlashMs = 120;

// Draws one object: with `line` or `multi` when it is the field being edited,
// else with its stored value.
void draw_object(Display& d, const ObjectList& list, const ScreenObject& o, const LineEdit* line,
                 const MultiEdit* multi) {
    const PixelRect r = list.absolute_pixels(o);
    const Font& f = font(kFieldFont);
    switch (o.kind) {
        case ObjectKind::TextButton:
            draw_text_button(d, o, r);
            break;
        case ObjectKind::HotSpot:
            draw_hot_spot(d, o, r);
            break;
        case ObjectKind::TextField:
        case ObjectKind::NumberField:
            draw_line_field(d, o, r, f, line);
            break;
        case ObjectKind::MultiLineField:
            draw_multi_line_field(d, o, r, f, multi);
            break;
        case ObjectKind::List:
            draw_list(d, o, r, f);
            break;
    }
}

class ScreenLoop {
  public:
    ScreenLoop(Display& d, ObjectList& list, const Choice& focus, ScreenLoopWatcher* watcher)
        : m_d(d), m_list(list), m_focus_hint(focus), m_watcher(watcher) {}

    Choice run(DrawFirst draw_first) {
        for (const ScreenObject& o : m_list.objects)
            if (o.kind == ObjectKind::List)
                scroll_list_to_highlight(o);
        if (draw_first == DrawFirst::Yes)
            for (const ScreenObject& o : m_list.objects)
                draw_object(m_d, m_list, o, nullptr, nullptr);
        m_order = reading_order(m_list);
        m_focus = initial_focus(m_list, m_order, m_focus_hint);
        start_editing();
        if (m_focus_hint.form() == Choice::Form::Resume && m_focus_hint.list_name() == m_list.name)
            resume_cursor();
        show_room();
        for (bool done = false; !done;) {
            mark();
            m_d.flush();
            wait_while_idle();
            const InputEvent ev = next_event();
            unmark();
            close_note();
            if (ev.type != InputEvent::Type::Key)
                m_overflow.reset();
            if (ev.type == InputEvent::Type::Click)
                done = on_click(ev.x, ev.y);
            else if (ev.type == InputEvent::Type::Choose)
                done = on_choose(ev);
            else if (ev.type == InputEvent::Type::Key)
                done = on_key(ev.key);
            else if (ev.type == InputEvent::Type::Wheel)
                on_wheel(ev);
            if (m_watcher)
                m_watcher->after_input();
        }
        m_d.flush();
        return m_chosen;
    }

  private:
    // Lets the watcher use the pauses between keys: each time no input comes
    // within the time it asks for, it is told so.
    void wait_while_idle() {
        if (!m_watcher)
            return;
        for (int ms = m_watcher->idle_after_ms(); ms >= 0; ms = m_watcher->idle_after_ms()) {
            if (m_d.wait_for_input(ms))
                return;
            m_watcher->idle();
        }
    }

    // The next input. On a quit request the screen is left without the
    // focus mark and the note first: a screen may still ask something.
    InputEvent next_event() {
        try {
            return m_d.wait_event();
        } catch (const QuitRequested&) {
            unmark();
            close_note();
            hide_room();
            remember_spot();
            m_d.flush();
            throw;
        }
    }

    ScreenObject* focused() { return m_focus < m_list.objects.size() ? &m_list.objects[m_focus] : nullptr; }

    // Draws an object, as the field being edited when it is that.
    void draw(size_t index) {
        const bool edited = index == m_focus && m_editing;
        draw_object(m_d, m_list, m_list.objects[index], edited ? &m_line : nullptr,
                    edited ? &m_multi : nullptr);
        if (m_list.objects[index].is_field())
            show_room();
    }

    // Takes up the focused object: a field's value is copied for editing.
    void start_editing() {
        m_editing = false;
        const ScreenObject* o = focused();
        if (!o)
            return;
        if (o->kind == ObjectKind::TextField || o->kind == ObjectKind::NumberField)
            m_line = start_line_edit(*o);
        else if (o->kind == ObjectKind::MultiLineField)
            m_multi = start_multi_edit(*o);
        m_editing = o->is_field();
        m_overflow.reset();
        if (m_editing)
            m_list.objects[m_focus].history.take_up(field_state(*o));
    }

    // --- Where the user was -------------------------------------------------

    // The focused field's place: the cursor and what the box shows.
    FocusSpot spot_of_focus() const {
        const ScreenObject& o = m_list.objects[m_focus];
        if (o.kind == ObjectKind::MultiLineField)
            return {m_focus, m_multi.line, m_multi.cursor, m_multi.top};
        return {m_focus, 0, m_line.cursor, m_line.scroll};
    }

    // Keeps in the list where the user was as the loop ends: the field they
    // were in last (a click on a button leaves it), else the focused object.
    void remember_spot() {
        const ScreenObject* o = focused();
        if (o && o->is_field() && m_editing)
            m_list.left_at = spot_of_focus();
        else if (m_last_field)
            m_list.left_at = *m_last_field;
        else if (o)
            m_list.left_at = {m_focus, 0, 0, 0};
    }

    // A loop that resumes the list puts the cursor back where the last one
    // left it, within what the field holds now.
    void resume_cursor() {
        const FocusSpot& at = m_list.left_at;
        const ScreenObject* o = focused();
        if (!o || !m_editing || at.object != m_focus)
            return;
        if (o->kind == ObjectKind::MultiLineField) {
            m_multi.line = std::clamp(at.line, 0, static_cast<int>(m_multi.lines.size()) - 1);
            m_multi.cursor = std::clamp(
                at.cursor, 0, static_cast<int>(m_multi.lines[static_cast<size_t>(m_multi.line)].size()));
            m_multi.top = std::clamp(at.top, 0, m_multi.line);
            keep_line_in_view(*o, m_multi);
        } else {
            const int end = o->editable_chars >= 0 ? o->editable_chars : static_cast<int>(m_line.text.size());
            m_line.cursor = std::clamp(at.cursor, 0, end);
            m_line.scroll = std::clamp(at.top, 0, m_line.cursor);
            keep_cursor_in_view(*o, m_line);
        }
        draw(m_focus);
    }

    void move_focus_to(size_t index) {
        if (index == m_focus || index >= m_list.objects.size())
            return;
        const size_t old = m_focus;
        if (m_editing)
            m_last_field = spot_of_focus();
        m_editing = false;
        if (old < m_list.objects.size() && m_list.objects[old].is_field())
            draw(old);  // shows the stored value, scrolled home
        m_focus = index;
        start_editing();
        if (m_list.objects[index].is_field())
            draw(index);
    }

    void mark() {
        const ScreenObject* o = focused();
        if (!o)
            return;
        m_marks = focus_mark(*o, m_list.absolute_pixels(*o), m_line, m_multi, m_insert);
        for (const PixelRect& r : m_marks)
            m_d.invert(r);
    }

    void unmark() {
        for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it)
            m_d.invert(*it);
        m_marks.clear();
    }

    // The sign that a key found no room in the focused field: the band round
    // it flashes once (inverted, shown, inverted back), so nothing typed is
    // dropped unseen.
    void show_no_room() {
        const ScreenObject* o = focused();
        if (!o)
            return;
        const std::vector<PixelRect> band = no_room_mark(m_list.absolute_pixels(*o));
        for (int i = 0; i < 2; ++i) {
            for (const PixelRect& r : band)
                m_d.invert(r);
            m_d.flush();
            m_d.pause(kNoRoomFlashMs);
        }
    }

    bool finish(Choice c) {
        close_note();
        hide_room();
        remember_spot();
        if (const ScreenObject* o = focused(); o && o->is_field()) {
            m_editing = false;
            draw(m_focus);
        }
        m_chosen = std::move(c);
        return true;
    }

    // Carries out what the focused object made of a key or a click; true when
    // the loop ends.
    bool apply(const Outcome& outcome) {
        switch (outcome.kind) {
            case Outcome::Kind::Stay:
                return false;
            case Outcome::Kind::Redraw:
                draw(m_focus);
                return false;
            case Outcome::Kind::NextObject:
                move_focus_to(step_focus(m_order, m_focus, +1));
                return false;
            case Outcome::Kind::Towards:
                move_focus_to(nearest_towards(m_list, m_focus, outcome.arrow));
                return false;
            case Outcome::Kind::Choose:
                return finish(Choice::object(m_list.name, m_list.objects[m_focus].name));
            case Outcome::Kind::End:
                return finish(outcome.choice);
            case Outcome::Kind::Refused:
                draw(m_focus);
                show_no_room();
                return false;
        }
        return false;
    }

    // --- Editing fields ---------------------------------------------------------

    FieldState field_state(const ScreenObject& o) const {
        return o.kind == ObjectKind::MultiLineField ? multi_line_state(m_multi) : line_field_state(m_line);
    }

    // Tells the field's history of what an edit did, when it changed the text.
    void record(ScreenObject& o, const FieldState& before, EditKind kind, char ch) {
        const FieldState after = field_state(o);
        if (!after.same_text(before))
            o.history.record(before, after, kind, ch);
    }

    // Ctrl+C, Ctrl+X and Ctrl+V (or Shift+Insert) in a field: the whole
    // field's text to the desktop's clipboard, emptying the field for a cut,
    // or the clipboard's text typed in at the cursor. What the field did not
    // take is told in the note.
    bool on_clipboard_key(ScreenObject& o, const KeyPress& key) {
        const bool multi = o.kind == ObjectKind::MultiLineField;
        Clipboard& clipboard = m_d.presenter().clipboard();
        const bool cut = is_control_key(key, 'X');
        const FieldState before = field_state(o);
        if (cut || is_control_key(key, 'C')) {
            clipboard.set_text(copied_text(multi ? multi_line_text(m_multi) : line_field_text(o, m_line)));
            if (cut && !o.read_only) {
                if (multi)
                    multi_line_clear(o, m_multi);
                else
                    line_field_clear(o, m_line);
                record(o, before, EditKind::Cut, 0);
                draw(m_focus);
            }
            return false;
        }
        if (o.read_only)
            return false;
        const PastedText pasted = pasted_text(clipboard.text());
        LeftOut left_out{pasted.left_out, 0};
        const Outcome outcome = multi ? multi_line_paste(o, m_multi, m_insert, pasted.dos, &left_out)
                                      : line_field_paste(o, m_line, m_insert, pasted.dos, &left_out);
        record(o, before, EditKind::Paste, 0);
        const bool done = apply(outcome);
        if (left_out.any())
            open_note(field_note_for(m_list.absolute_pixels(o), left_out));
        return done;
    }

    // Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) in a field: one step of its
    // history back or forward again; nothing when there is none.
    bool on_undo_key(ScreenObject& o, bool redo) {
        if (o.read_only)
            return false;
        const std::optional<FieldState> s = redo ? o.history.redo() : o.history.undo();
        if (!s)
            return false;
        if (o.kind == ObjectKind::MultiLineField)
            multi_line_restore(o, m_multi, *s);
        else
            line_field_restore(o, m_line, *s);
        draw(m_focus);
        return false;
    }

    static bool is_typing(const ScreenObject& o, const KeyPress& k) {
        return k.key == Key::Character || (k.key == Key::Enter && o.kind == ObjectKind::MultiLineField);
    }

    // Text fields and descriptions say what typing did not fit (a number
    // field refuses a digit for its value as well: the flash says enough).
    static bool notes_overflow(const ScreenObject& o) {
        return o.kind == ObjectKind::TextField || o.kind == ObjectKind::MultiLineField;
    }

    // The character an edit by `k` typed or erased, as the history tells
    // words apart ('\r' for a line break).
    static char edited_char(const FieldState& before, const KeyPress& k) {
        const std::string& line = before.lines[static_cast<size_t>(before.line)];
        const auto at = static_cast<size_t>(before.cursor);
        switch (k.key) {
            case Key::Character:
                return static_cast<char>(k.ch);
            case Key::Backspace:
                return at > 0 && at <= line.size() ? line[at - 1] : '\r';
            case Key::Delete:
                return at < line.size() ? line[at] : '\r';
            default:
                return '\r';
        }
    }

    static EditKind edit_kind(const KeyPress& k) {
        switch (k.key) {
            case Key::Character:
            case Key::Enter:
                return EditKind::Typing;
            case Key::Backspace:
            case Key::Delete:
                return EditKind::Erasing;
            default:
                return EditKind::Other;
        }
    }

    // A key in the focused field. Characters typed one after another that
    // find no room are counted together, for the note. When the first of them
    // took back the word it belonged to, the ones typed after it are refused
    // too, until another key: the rest of a sentence typed past the edge
    // never lands in the room the word left.
    bool edit_field(ScreenObject& o, const KeyPress& k) {
        const bool multi = o.kind == ObjectKind::MultiLineField;
        if (m_overflow && m_overflow->word_taken_back) {
            ++m_overflow->did_not_fit;
            return refuse_typing(o);
        }
        const FieldState before = field_state(o);
        const Outcome outcome =
            multi ? multi_line_key(o, m_multi, m_insert, k) : line_field_key(o, m_line, m_insert, k);
        if (outcome.kind == Outcome::Kind::Refused && notes_overflow(o) && is_typing(o, k)) {
            if (m_overflow) {
                ++m_overflow->did_not_fit;
                return refuse_typing(o);
            }
            // The word the refused character belonged to goes too, so that
            // the field ends where a word does: a step of its own to undo.
            const size_t taken = multi ? 0 : line_field_take_back_word(o, m_line, static_cast<char>(k.ch));
            record(o, before, EditKind::Other, 0);
            m_overflow = Overflow{m_focus, 1 + taken, taken > 0};
            return refuse_typing(o);
        }
        m_overflow.reset();
        if (outcome.kind != Outcome::Kind::Refused)
            record(o, before, edit_kind(k), edited_char(before, k));
        return apply(outcome);
    }

    // Shows that typing found no room, and the note with how much.
    bool refuse_typing(const ScreenObject& o) {
        const bool done = apply(Outcome::refused());
        open_note(field_note_for(m_list.absolute_pixels(o), {0, m_overflow->did_not_fit}));
        return done;
    }

    // --- The count of the room left ---------------------------------------------

    // Under the focused text field, when it has a count and fewer characters
    // than that are left, the count; else nothing. The area under it is kept
    // and put back when the count changes or goes.
    void show_room() {
        hide_room();
        const ScreenObject* o = focused();
        if (!o || !m_editing || o->kind != ObjectKind::TextField || o->read_only || o->room_shown_below <= 0)
            return;
        const int left = line_field_room(*o, m_line);
        if (left >= o->room_shown_below)
            return;
        const RoomLeft room = room_left_for(m_list.absolute_pixels(*o), left);
        m_room = SavedArea{room.area, m_d.save_pixels(room.area)};
        const Font* selected = m_d.font();
        m_d.select_font(room.font);
        m_d.draw_text(room.x, room.y, room.text);
        m_d.set_font(selected);
    }

    void hide_room() {
        if (!m_room)
            return;
        m_d.restore_pixels(m_room->area, m_room->under);
        m_room.reset();
    }

    // The note stands where the count of the room left may be: the count
    // goes while the note shows.
    void open_note(const FieldNote& note) {
        hide_room();
        m_d.open_panel(note.cells, PanelStyle::Message);
        m_d.select_font(note.font);
        m_d.draw_text(note.x, note.y, note.text);
        m_d.pop_origin();
        m_note = note.cells;
    }

    void close_note() {
        if (!m_note)
            return;
        m_d.push_origin(*m_note);
        m_d.close_panel(*m_note);
        m_note.reset();
        show_room();
    }

    bool on_key(const KeyPress& k) {
        if (k.key == Key::Esc)
            return finish(Choice::nothing());
        ScreenObject* o = focused();
        const bool field = o && o->is_field();
        if (!field || !is_typing(*o, k) || !m_overflow || m_overflow->field != m_focus)
            m_overflow.reset();
        if (field && (is_undo_key(k) || is_redo_key(k)))
            return on_undo_key(*o, is_redo_key(k));
        if (field && is_clipboard_key(k))
            return on_clipboard_key(*o, k);
        if (k.key == Key::Tab || k.key == Key::BackTab) {
            move_focus_to(step_focus(m_order, m_focus, k.key == Key::Tab ? +1 : -1));
            return false;
        }
        if (!o)
            return k.key == Key::Enter ? false : finish(Choice::key(k));
        switch (o->kind) {
            case ObjectKind::TextButton:
                return apply(text_button_key(k));
            case ObjectKind::HotSpot:
                return apply(hot_spot_key(k));
            case ObjectKind::TextField:
            case ObjectKind::NumberField:
            case ObjectKind::MultiLineField:
                return edit_field(*o, k);
            case ObjectKind::List:
                return apply(list_key(*o, k));
        }
        return false;
    }

    static bool scrolls(const ScreenObject& o) {
        return o.kind == ObjectKind::List || o.kind == ObjectKind::MultiLineField;
    }

    // The mouse wheel scrolls the list or multi-line field under the pointer,
    // else the focused one, else the list's first; it takes the focus there.
    void on_wheel(const InputEvent& ev) {
        std::optional<size_t> target;
        for (size_t i = 0; i < m_list.objects.size() && !target; ++i)
            if (scrolls(m_list.objects[i]) && m_list.absolute_pixels(m_list.objects[i]).contains(ev.x, ev.y))
                target = i;
        if (!target && focused() && scrolls(*focused()))
            target = m_focus;
        for (size_t i = 0; i < m_list.objects.size() && !target; ++i)
            if (scrolls(m_list.objects[i]))
                target = i;
        if (!target)
            return;
        move_focus_to(*target);
        const ScreenObject& o = m_list.objects[m_focus];
        if (o.kind == ObjectKind::List)
            scroll_list_by(o, ev.line);
        else
            scroll_multi_by(o, m_multi, ev.line);
        draw(m_focus);
    }

    // A click on an object takes the focus there and acts as that object does.
    bool on_click(int x, int y) {
        for (size_t i = 0; i < m_list.objects.size(); ++i) {
            const PixelRect r = m_list.absolute_pixels(m_list.objects[i]);
            if (r.contains(x, y))
                return click_object(i, x, y);
        }
        return false;
    }

    // A scripted click on the centre of the object of that exact name. None of
    // that name: the presenter is told and the program ends as on a quit.
    bool on_choose(const InputEvent& ev) {
        for (size_t i = 0; i < m_list.objects.size(); ++i) {
            if (m_list.objects[i].name != ev.name)
                continue;
            const PixelRect r = m_list.absolute_pixels(m_list.objects[i]);
            return click_object(i, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
        }
        std::string names;
        for (const ScreenObject& o : m_list.objects)
            names += (names.empty() ? "\"" : ", \"") + o.name + "\"";
        m_d.presenter().refuse_choice(ev, "no object \"" + ev.name + "\" on the screen; the list \"" +
                                              m_list.name + "\" holds " + (names.empty() ? "none" : names));
        throw QuitRequested{};
    }

    bool click_object(size_t i, int x, int y) {
        move_focus_to(i);
        const ScreenObject& o = m_list.objects[i];
        const PixelRect r = m_list.absolute_pixels(o);
        switch (o.kind) {
            case ObjectKind::TextButton:
            case ObjectKind::HotSpot:
                return apply(Outcome::choose());
            case ObjectKind::TextField:
            case ObjectKind::NumberField:
                return apply(line_field_click(o, m_line, r, x));
            case ObjectKind::MultiLineField:
                return apply(multi_line_click(o, m_multi, r, x, y));
            case ObjectKind::List:
                return apply(list_click(o, r, y));
        }
        return false;
    }

    Display& m_d;
    ObjectList& m_list;
    const Choice& m_focus_hint;
    Choice m_chosen;
    ScreenLoopWatcher* m_watcher;
    std::vector<size_t> m_order;
    size_t m_focus = 0;
    std::vector<PixelRect> m_marks;
    // The cells of the note shown over the screen until the next input.
    std::optional<CellRect> m_note;
    // The count of the room left under the focused field, with what it covers.
    struct SavedArea {
        PixelRect area;
        std::vector<uint8_t> under;
    };
    std::optional<SavedArea> m_room;
    // The field that typing found full, how many characters typed there did
    // not fit, and whether the word they belonged to was taken back; until a
    // key other than typing, or one that finds room.
    struct Overflow {
        size_t field = 0;
        size_t did_not_fit = 0;
        bool word_taken_back = false;
    };
    std::optional<Overflow> m_overflow;
    // The field the user was in before the focus left it, in this loop.
    std::optional<FocusSpot> m_last_field;

    // Editing state of the focused field; insert or overwrite holds for the
    // whole loop.
    bool m_editing = false;
    bool m_insert = true;
    LineEdit m_line;
    MultiEdit m_multi;
};

// Keeps the caller's font, colour, clip and origin as they were around the
// loop's drawing, which works in absolute pixels.
class DrawingScope {
  public:
    explicit DrawingScope(Display& d) : m_d(d), m_keep(d) {
        m_d.push_origin({0, 0, 0, 0});
        m_d.clear_clip();
        m_d.set_text_colour(Colour::Black);
    }
    ~DrawingScope() { m_d.pop_origin(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

  private:
    Display& m_d;
    KeepDrawingState m_keep;
};

}  // namespace

std::string field_note_text(const LeftOut& left_out) {
    std::string text;
    if (left_out.did_not_fit > 0)
        text = counted(left_out.did_not_fit, "character") + (left_out.did_not_fit == 1
                                                                 ? " did not fit and was left out."
                                                                 : " did not fit and were left out.");
    if (left_out.cannot_hold > 0)
        text += (text.empty() ? "" : "\r") + std::string("Characters this field cannot hold were left out.");
    return text;
}

FieldNote field_note_for(const PixelRect& field, const LeftOut& left_out) {
    FieldNote note;
    note.text = field_note_text(left_out);
    const Font& f = font(note.font);
    int widest = 0, lines = 0;
    for (size_t start = 0; start <= note.text.size(); ++lines) {
        const size_t end = std::min(note.text.find('\r', start), note.text.size());
        widest = std::max(widest, text_width(f, std::string_view(note.text).substr(start, end - start)));
        start = end + 1;
    }
    const int cols = (widest + 2 * note.x + kCellSize - 1) / kCellSize;
    const int rows = (2 * note.y + (lines - 1) * f.line_spacing + f.height + kCellSize - 1) / kCellSize;
    const int field_top = field.y1 / kCellSize;
    const int field_bottom = field.y2 / kCellSize;
    // Below the field when there is room, else above it; never off the screen.
    int top = field_bottom + 2;
    if (top + rows > kScreenRows)
        top = std::max(0, field_top - 2 - rows);
    const int left = std::clamp(field.x1 / kCellSize, 0, kScreenCols - cols);
    note.cells = {top, left, top + rows - 1, left + cols - 1};
    return note;
}

RoomLeft room_left_for(const PixelRect& field, int left) {
    RoomLeft room;
    room.text = counted(static_cast<uint64_t>(std::max(0, left)), "character") + " left";
    const Font& f = font(room.font);
    // Right-aligned under the field, clear of its focus outline and of the
    // band that flashes round it.
    room.x = field.x2 + 1 - text_width(f, room.text);
    room.y = field.y2 + 7;
    room.area = PixelRect{room.x, room.y, field.x2, room.y + f.height - 1}.intersect(kScreenRect);
    return room;
}

void draw_objects(Display& display, const ObjectList& list) {
    DrawingScope scope(display);
    for (const ScreenObject& o : list.objects)
        draw_object(display, list, o, nullptr, nullptr);
}

Choice run_screen_loop(Display& display, ObjectList& list, const Choice& focus, DrawFirst draw_first) {
    DrawingScope scope(display);
    ScreenLoop loop(display, list, focus, nullptr);
    return loop.run(draw_first);
}

Choice run_screen_loop(Display& display, ObjectList& list, const Choice& focus, DrawFirst draw_first,
                       ScreenLoopWatcher& watcher) {
    DrawingScope scope(display);
    ScreenLoop loop(display, list, focus, &watcher);
    return loop.run(draw_first);
}

}  // namespace notionex
