#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace notionex {

// What a field held at one moment of its editing: its lines (one for a
// one-line field), which of them the wrap ended, and the cursor.
struct FieldState {
    std::vector<std::string> lines;
    std::vector<bool> soft;
    int line = 0;
    int cursor = 0;

    bool same_text(const FieldState& o) const { return lines == o.lines; }
    bool operator==(const FieldState&) const = default;
};

// What an edit of a field was, for telling where one undo step ends.
enum class EditKind : uint8_t {
    Typing,   // a character typed (or Enter in a description)
    Erasing,  // Backspace or Delete
    Paste,
    Cut,
    Other,  // anything else that changed the text: each is a step of its own
};

// The undo and redo steps of one field, kept with the field across the screen
// loops of its screen. Typing runs together into one step until a word
// begins after a blank (so "tea for two" is undone as "two", then "for ",
// then "tea "), and so does erasing; a step also ends when the cursor was
// moved, at every other kind of edit and when the field is taken up again.
// A paste, a cut, or a wrap that moved words along with what was typed is
// undone whole, since each step gives back the field as it was.
class EditHistory {
  public:
    // The most steps kept; the oldest go first.
    static constexpr size_t kMostSteps = 200;

    // The field has the focus again, holding `now`. When that is not what the
    // history last saw (the screen changed the field: a save emptied it, a
    // new pass set the date again), the steps are of another text: they go.
    void take_up(const FieldState& now);
    // The field changed from `before` to `after` by `kind`; `ch` is the
    // character typed or erased ('\r' for a line break).
    void record(const FieldState& before, const FieldState& after, EditKind kind, char ch);
    // The field one step back (or forward again), or nothing when there is
    // no such step. The caller puts it in the field.
    std::optional<FieldState> undo();
    std::optional<FieldState> redo();
    // Every step goes (the card was saved or erased).
    void forget();

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }

  private:
    std::vector<FieldState> m_undo;
    std::vector<FieldState> m_redo;
    // What the field held after the last change the history knows of.
    std::optional<FieldState> m_seen;
    // The step that typing or erasing may still run on in.
    bool m_open = false;
    EditKind m_kind = EditKind::Other;
    char m_last = 0;
};

}  // namespace notionex
