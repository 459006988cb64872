/*
 * Draws panels and windows over the screen and hands out input one event at a time. Opening one
 * stores the pixels beneath on a stack and moves the origin to its corner; closing takes both
 * back, so opens and closes must pair up in reverse order. Drawing goes into the frame buffer and
 * is seen only after flush(). Input passes through a single pending slot, looked at before the
 * presenter, which lets an event be peeked at or put back without being lost.
 */
#include "platform/display/display.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/display/palette.h"

namespace notionex {
namespace {

constexpr FontId kTitleFont = FontId::HelvNarrow12;

}  // namespace

Display::Display(Presenter& presenter) : m_presenter(presenter) {}

void Display::flush() {
    m_presenter.present(m_fb);
}

void Display::pause(int units) {
    if (units > 0)
        m_presenter.pause_ms(units);
}

// --- Panels and windows --------------------------------------------------------

void Display::save_under(const CellRect& cells) {
    // The clipped rectangle is what gets stored, and restore_under clips in the same way, so a
    // caller may pass the same oversized rectangle to both.
    const CellRect c = cells.clipped();
    const PixelRect p = c.pixels();
    m_saved.push_back({c, p, save_pixels(p)});
}

void Display::restore_under(const CellRect& cells) {
    const CellRect c = cells.clipped();
    // Panels close in reverse order of opening; restore the innermost one that
    // matches, so a caller's slip never paints a stale area elsewhere.
    for (size_t i = m_saved.size(); i-- > 0;) {
        // Searching from the end finds the newest match when two panels cover the same cells.
        // Without a match nothing is painted.
        if (m_saved[i].cells == c) {
            restore_pixels(m_saved[i].pixels, m_saved[i].under);
            m_saved.erase(m_saved.begin() + static_cast<long>(i));
            return;
        }
    }
}

void Display::open_panel(const CellRect& cells, PanelStyle style) {
    const CellRect c = cells.clipped();
    save_under(c);
    const PixelRect p = c.pixels();
    // The clip in force belongs to whatever was being drawn before and could cut off the frame, so
    // it is lifted here and put back once the panel is drawn.
    const auto saved_clip = m_clip;
    m_clip.reset();
    switch (style) {
        case PanelStyle::Plain:
            fill_abs(p, entry_of(Colour::White));
            fill_abs({p.x1, p.y1, p.x2, p.y1}, 0);
            fill_abs({p.x1, p.y2, p.x2, p.y2}, 0);
            fill_abs({p.x1, p.y1, p.x1, p.y2}, 0);
            fill_abs({p.x2, p.y1, p.x2, p.y2}, 0);
            break;
        case PanelStyle::Message:
        case PanelStyle::Notice: {
            fill_abs(p, entry_of(style == PanelStyle::Message ? Colour::White : Colour::Yellow));
            // A two-pixel outline at the very edge: the panels' texts run close to it.
            for (int k = 0; k < 2; ++k) {
                // The second round lies one pixel further in on all four sides: for corners 0 and
                // 99 the lines run at 0 and 99, then at 1 and 98.
                fill_abs({p.x1 + k, p.y1 + k, p.x2 - k, p.y1 + k}, 0);
                fill_abs({p.x1 + k, p.y2 - k, p.x2 - k, p.y2 - k}, 0);
                fill_abs({p.x1 + k, p.y1 + k, p.x1 + k, p.y2 - k}, 0);
                fill_abs({p.x2 - k, p.y1 + k, p.x2 - k, p.y2 - k}, 0);
            }
            break;
        }
    }
    m_clip = saved_clip;
    push_origin(c);
}

void Display::close_panel(const CellRect& cells) {
    pop_origin();
    restore_under(cells);
}

void Display::open_window(const CellRect& cells, std::string_view title) {
    const CellRect c = cells.clipped();
    save_under(c);
    const PixelRect p = c.pixels();
    const auto saved_clip = m_clip;
    m_clip.reset();
    fill_abs(p, entry_of(Colour::White));
    fill_abs({p.x1, p.y1, p.x2, p.y1}, 0);
    fill_abs({p.x1, p.y2, p.x2, p.y2}, 0);
    fill_abs({p.x1, p.y1, p.x1, p.y2}, 0);
    fill_abs({p.x2, p.y1, p.x2, p.y2}, 0);
    // Title bar: rows 0-1, closed by a line at its bottom.
    const int bar_bottom = p.y1 + 2 * kCellSize - 1;
    fill_abs({p.x1, bar_bottom, p.x2, bar_bottom}, 0);
    push_origin(c);
    {
        // Limits the title's font and colour to this block, so the caller's drawing state is as
        // before when it ends.
        const KeepDrawingState keep(*this);
        const Font* title_font = &notionex::font(kTitleFont);
        m_font = title_font;
        m_text_colour = 0;
        const int w = text_width(*title_font, title);
        // Centres the title: 200 pixels of width and a title of 120 start it 40 in. A title too
        // wide would give a negative margin, so at least 2 is kept and the rectangle passed to
        // draw_text_abs ends it inside the frame.
        const int x = p.x1 + std::max(2, (p.width() - w) / 2);
        const int y = p.y1 + std::max(0, (2 * kCellSize - title_font->height) / 2);
        draw_text_abs(x, y, title, {p.x1 + 1, p.y1 + 1, p.x2 - 1, bar_bottom - 1});
    }
    m_clip = saved_clip;
}

void Display::close_window(const CellRect& cells) {
    restore_under(cells);
    pop_origin();
}

// --- Input -----------------------------------------------------------------------

std::optional<InputEvent> Display::next_pending(bool wait) {
    // An event put back or peeked at is older than what the presenter still holds, so it goes
    // first.
    if (m_pending) {
        auto ev = *m_pending;
        m_pending.reset();
        return ev;
    }
    if (wait)
        return m_presenter.wait_event();
    return m_presenter.poll_event();
}

// A key is taken, but a click stays pending: until wait_event takes it, further polls report the
// same click again.
PollResult Display::poll_key(WithMouse) {
    PollResult result;
    auto ev = next_pending(false);
    if (!ev)
        return result;
    switch (ev->type) {
        case InputEvent::Type::Quit:
            throw QuitRequested{};
        case InputEvent::Type::Key:
            result.key = ev->key;
            break;
        case InputEvent::Type::Click:
        case InputEvent::Type::Choose:
            // A click is left for the screen loop that follows, where it chooses
            // what was clicked; it still counts as input.
            m_pending = ev;
            result.key = KeyPress{Key::None, 0, 0xFF};
            result.mouse_button = true;
            result.mouse_x = ev->x;
            result.mouse_y = ev->y;
            result.by_name = ev->type == InputEvent::Type::Choose;
            break;
        case InputEvent::Type::Wheel:
            break;  // nothing here scrolls: the turn is let go
    }
    return result;
}

PollResult Display::peek_key() {
    PollResult result;
    // What the presenter shows is kept in the slot, so the next poll or wait gets it. Only a key
    // is reported; a click or a quit request gives an empty result here and stays for later.
    if (!m_pending)
        m_pending = m_presenter.peek_event();
    if (m_pending && m_pending->type == InputEvent::Type::Key)
        result.key = m_pending->key;
    return result;
}

bool Display::wait_for_input(int ms) {
    return m_pending.has_value() || m_presenter.wait_for_input(ms);
}

InputEvent Display::wait_event() {
    auto ev = next_pending(true);
    // No event from a waiting call is treated like a quit request, so callers get a real event or
    // the exception.
    if (!ev || ev->type == InputEvent::Type::Quit)
        throw QuitRequested{};
    return *ev;
}

}  // namespace notionex
