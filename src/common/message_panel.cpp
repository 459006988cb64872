/*
 * Draws panels from their MessagePanel data and measures where their texts fall. Opening a panel
 * draws its parts in a fixed order and returns the layout, which is computed from the same data
 * and not read back from the display. The show and ask routines wrap this in open, run or wait,
 * then close, and the close must be given the same panel as the open.
 */
#include "common/message_panel.h"

#include <algorithm>

#include "common/common_lists.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// Corners are inclusive, hence the - 1: a panel 10 cells wide, at 8 pixels a cell, runs from x 0
// to 79.
PixelRect panel_pixels(const MessagePanel& panel) {
    return {0, 0, panel.rect.cols() * kCellSize - 1, panel.rect.rows() * kCellSize - 1};
}

// An empty rectangle adds nothing. Without these tests its corners would stretch the result, and
// text_extent and layout_of both start from an empty one.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

}  // namespace

std::vector<PixelRect> line_extents(const PanelText& t) {
    const Font& f = font(t.font);
    std::vector<PixelRect> lines;
    int line = 0;
    size_t start = 0;
    // Runs one step past the last character, so that the final line is closed without needing a
    // carriage return after it.
    for (size_t i = 0; i <= t.text.size(); ++i) {
        if (i < t.text.size() && t.text[i] != '\r')
            continue;
        std::string line_text;
        for (char c : t.text.substr(start, i - start))
            if (c != '\n')
                line_text.push_back(c);
        if (!line_text.empty()) {
            const int y = t.y + line * line_pitch(f, t.spacing);
            lines.push_back({t.x, y, t.x + text_width(f, line_text) - 1, y + f.height - 1});
        }
        // A blank line gets no rectangle but still counts: "A\r\rB" gives two rectangles, the
        // second two line pitches below the first.
        ++line;
        start = i + 1;
    }
    return lines;
}

PixelRect text_extent(const PanelText& t) {
    PixelRect r;
    for (const PixelRect& line : line_extents(t))
        r = unite(r, line);
    // An empty extent is left alone, as there is nothing to cut.
    if (t.clip == TextClip::ToBox && !r.empty())
        r = r.intersect(t.box.pixels());
    return r;
}

void draw_panel_text(Display& d, const PanelText& t, const PixelRect& area) {
    d.select_font(t.font);
    switch (t.clip) {
        case TextClip::None:
            d.draw_text(t.x, t.y, t.text, t.spacing);
            break;
        case TextClip::ToPanel: {
            // Lives until the end of this case, which confines the clip to this one text.
            const KeepDrawingState keep(d);
            d.set_clip(area);
            d.draw_text(t.x, t.y, t.text, t.spacing);
            break;
        }
        case TextClip::ToBox:
            // Only the box places the text here, while line_extents measures from x and y. The two
            // must name the same corner, as PanelText::in_cells sets them.
            d.draw_text_in_cells(t.box, t.text);
            break;
    }
}

PanelLayout layout_of(const MessagePanel& panel) {
    PanelLayout layout{panel_pixels(panel), {}};
    for (const PanelText& t : panel.texts)
        layout.text = unite(layout.text, text_extent(t));
    return layout;
}

PanelLayout open_message_panel(Display& d, const MessagePanel& panel) {
    // close_message_panel makes the same test on the title, so a window is closed as a window and
    // a panel as a panel.
    if (panel.title.empty()) {
        d.open_panel(panel.rect, panel.style);
    } else {
        d.open_window(panel.rect, panel.title);
        d.invert_cells({0, 0, 1, panel.rect.cols() - 1});
    }
    if (panel.under)
        panel.under(d);
    for (const PanelText& t : panel.texts)
        draw_panel_text(d, t, panel_pixels(panel));
    if (panel.over)
        panel.over(d);
    for (const PanelFace& face : panel.faces)
        d.fill(face.rect, face.colour);
    return layout_of(panel);
}

void close_message_panel(Display& d, const MessagePanel& panel) {
    if (panel.title.empty())
        d.close_panel(panel.rect);
    else
        d.close_window(panel.rect);
}

Choice show_message_panel(Program& program, const MessagePanel& panel) {
    (void)open_message_panel(program.display, panel);
    const Choice closed_by = run_continue_button(program.display, panel.buttons.row, panel.buttons.col);
    close_message_panel(program.display, panel);
    return closed_by;
}

void show_timed_panel(Display& display, const MessagePanel& panel, int pause_ms) {
    (void)open_message_panel(display, panel);
    // Brings the panel to the screen before the wait; the second flush does the same for its
    // removal.
    display.flush();
    display.pause(pause_ms);
    close_message_panel(display, panel);
    display.flush();
}

Choice ask_in_panel(Program& program, const MessagePanel& panel, ObjectList& buttons) {
    Display& d = program.display;
    (void)open_message_panel(d, panel);
    // Works on the caller's own list, which the caller then compares with the returned choice.
    place_in_panel(d, buttons, panel.buttons.row, panel.buttons.col);
    d.flush();
    // A key typed before the question showed was not meant as its answer.
    d.discard_typed_ahead();
    const Choice answer = run_screen_loop(d, buttons, Choice::nothing(), DrawFirst::Yes);
    close_message_panel(d, panel);
    d.flush();
    return answer;
}

void draw_column_help_ground(Display& d) {
    d.fill({2, 16, 525, 302}, ColourNumber{15});
    // The frame lies one pixel outside the white box on each side (40 against 41, 487 against
    // 486), so the box does not paint over it.
    d.frame({40, 31, 487, 277}, FrameStyle::One);
    d.solid_box({41, 32, 486, 276});
}

}  // namespace notionex
