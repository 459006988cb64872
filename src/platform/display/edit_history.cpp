/*
 * Keeps undo and redo as two stacks of whole-field snapshots, with m_seen holding the state that
 * lies between them. Recording pushes the state before a change unless the change joins the open
 * step, and undo and redo move m_seen onto the opposite stack. Each change has to be recorded, or
 * m_seen no longer matches the field.
 */
#include "platform/display/edit_history.h"

namespace notionex {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\r';
}

}  // namespace

void EditHistory::take_up(const FieldState& now) {
    if (m_seen && !m_seen->same_text(now))
        forget();
    m_seen = now;
    m_open = false;
}

void EditHistory::record(const FieldState& before, const FieldState& after, EditKind kind, char ch) {
    const bool runs_on = kind == EditKind::Typing || kind == EditKind::Erasing;
    // A word that begins after a blank begins a step; so does an edit where
    // the last one did not leave the cursor.
    const bool joins = m_open && runs_on && kind == m_kind && m_seen && *m_seen == before &&
                       !(is_blank(m_last) && !is_blank(ch));
    if (!joins) {
        m_undo.push_back(before);
        if (m_undo.size() > kMostSteps)
            m_undo.erase(m_undo.begin());
    }
    // The undone states do not follow from the new text, so they go even when the edit joins an
    // open step.
    m_redo.clear();
    m_seen = after;
    m_open = runs_on;
    m_kind = kind;
    m_last = ch;
}

std::optional<FieldState> EditHistory::undo() {
    if (m_undo.empty() || !m_seen)
        return std::nullopt;
    m_redo.push_back(*m_seen);
    m_seen = m_undo.back();
    m_undo.pop_back();
    m_open = false;
    return m_seen;
}

std::optional<FieldState> EditHistory::redo() {
    if (m_redo.empty() || !m_seen)
        return std::nullopt;
    m_undo.push_back(*m_seen);
    m_seen = m_redo.back();
    m_redo.pop_back();
    m_open = false;
    return m_seen;
}

void EditHistory::forget() {
    m_undo.clear();
    m_redo.clear();
    m_open = false;
}

}  // namespace notionex
