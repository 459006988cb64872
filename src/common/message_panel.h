#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/program.h"
#include "platform/display/display.h"

namespace notionex {

// A message panel described by data: the pattern behind every warning and help
// panel. One routine draws them all and
// reports where their text was laid out, so that a test can hold a panel's text
// against the panel.

// How a panel's text is kept inside its place.
enum class TextClip : uint8_t {
    None,     // drawn as it lies
    ToPanel,  // cut at the panel's edge (a text that ran past it would leave marks behind)
    ToBox,    // laid out in a cell box and cut at the box's edge
};

// One text of a panel: its font and its top-left corner, in pixels relative to
// the panel (for ToBox, the top-left of `box`, in cells relative to the panel).
// A carriage return starts a new line the font's line spacing lower (its
// glyphs' height for LineSpacing::Tight, a text that would not fit its place
// so spaced); a line feed is ignored.
struct PanelText {
    FontId font = FontId::HelvNarrow12;
    int x = 0, y = 0;
    std::string_view text;
    TextClip clip = TextClip::None;
    CellRect box{};
    LineSpacing spacing = LineSpacing::Font;

    // A text in a cell box, one character a cell in the fixed 8 x 8 font.
    static constexpr PanelText in_cells(CellRect box, std::string_view text) {
        return {FontId::System8x8, box.left * kCellSize, box.top * kCellSize, text, TextClip::ToBox, box};
    }
};

// A coloured face under one of the panel's buttons (pixels relative to the panel).
struct PanelFace {
    PixelRect rect;
    ColourNumber colour = ColourNumber{11};
};

// A cell relative to the panel: where its button list stands.
struct PanelCell {
    int row = 0, col = 0;
};

// The coloured face under a button of `cols` cells that stands `col_in_list`
// cells into a question list at `list` (pixels relative to the panel).
constexpr PixelRect question_button_face(PanelCell list, int col_in_list, int cols) {
    const int col = list.col + col_in_list;
    return {col * kCellSize - 4, list.row * kCellSize - 1, (col + cols) * kCellSize + 3,
            list.row * kCellSize + 16};
}

// Drawing of its own, on the open panel (origin at the panel's top-left).
using PanelDrawing = void (*)(Display&);

struct MessagePanel {
    CellRect rect;  // absolute cells
    PanelStyle style = PanelStyle::Message;
    std::span<const PanelText> texts;
    std::span<const PanelFace> faces;
    PanelCell buttons;             // the `Continue Button` list (or the caller's own list)
    PanelDrawing under = nullptr;  // before the texts: a ground, frames
    PanelDrawing over = nullptr;   // after the texts, before the faces: frames, arrows, marks
    // A titled window instead of a panel: the title on its inverted title bar
    // (rows 0-1). Empty: a panel of `style`.
    std::string_view title = {};
};

// The buttons a panel runs at its button cell (DeviceError: " Try Again" over
// "   Cancel", common/device_error_panel.h; DraftQuestion: "Restore" and
// "Discard", common/common_lists.h).
enum class PanelButtons : uint8_t {
    None,
    Continue,
    YesNo,
    DeleteQuestion,
    DeviceError,
    DraftQuestion,
    LeaveQuestion,  // "Save this idea", "Leave without saving", "Go back" (common/common_lists.h)
    MergeQuestion,  // "Merge now", "Later" (common/common_lists.h)
    HeldElsewhere,  // "Read only", "Take it over", "Cancel" (common/held_elsewhere_question.h)
};

// A panel with a name to report it by, for the checks that hold every panel's
// texts against the panel and its buttons.
struct NamedPanel {
    std::string_view name;
    const MessagePanel* panel = nullptr;
    PanelButtons buttons = PanelButtons::Continue;
};

// A caption line of blanks and words under a row of fields: its font and
// top-left in pixels relative to the screen's window, and the cell of the window
// where the fields' object list stands.
struct FieldCaption {
    FontId font = FontId::HelvNarrow8pt;
    int x = 0, y = 0;
    std::string_view text;
    int list_row = 0, list_col = 0;
};

// Texts a screen draws in a box among the objects of its list (pictures,
// buttons, fields), which they must lie clear of: the box in pixels relative to
// the screen's window, and the cell of the window where the list stands.
struct TextsAmongObjects {
    std::span<const PanelText> texts;
    PixelRect box;
    int list_row = 0, list_col = 0;
    // Coloured faces in the box (under buttons) that the texts keep two blank
    // pixels from, and how many pixels of the box's edge they keep blank (the
    // frame drawn round it lies just outside).
    std::span<const PixelRect> faces = {};
    int edge = 0;
};

// The rectangle of each line of a text that has characters, in the panel's
// pixels: from the text's left to the line's advance, one line pitch high. A
// ToBox text's lines are given as laid out, before the box cuts them.
std::vector<PixelRect> line_extents(const PanelText& text);

// Where a panel was laid out, relative to the panel's top-left pixel.
struct PanelLayout {
    PixelRect panel;  // the whole panel
    PixelRect text;   // the extent of its texts' lines (empty when it has none)
};

// The extent of the laid-out texts: from the left of each text to the end of its
// widest line, from the top of its first line with characters to the bottom of
// its last (advances and font heights; a ToBox text counts as it is cut).
PanelLayout layout_of(const MessagePanel& panel);
// The extent of one text's lines, as layout_of counts them.
PixelRect text_extent(const PanelText& text);

// Draws one text as a message panel draws it, on the innermost open panel or
// window; `area` (pixels relative to it) is where TextClip::ToPanel cuts.
void draw_panel_text(Display& display, const PanelText& text, const PixelRect& area);

// Opens the panel (saving what it covers) and draws it: `under`, the texts,
// `over`, the faces, in that order. The caller then runs the panel's buttons
// and closes it with close_message_panel.
PanelLayout open_message_panel(Display& display, const MessagePanel& panel);
void close_message_panel(Display& display, const MessagePanel& panel);

// Opens and draws the panel, runs the `Continue Button` list at its button cell
// (Continue and Esc both close it) and closes it. Returns which closed it:
// Continue, or Esc (nothing).
Choice show_message_panel(Program& program, const MessagePanel& panel);

// Opens and draws a panel without buttons, leaves it standing for `pause_ms`
// and closes it.
void show_timed_panel(Display& display, const MessagePanel& panel, int pause_ms);

// Opens and draws the panel, runs the caller's `buttons` (a question) at its
// button cell, drawing them first (the focus on the first of them), and closes
// it. Returns the answer: a button, or nothing on Esc.
[[nodiscard]] Choice ask_in_panel(Program& program, const MessagePanel& panel, ObjectList& buttons);

// The window of the help behind the "?" over a column of the main screen, and
// its ground: yellow, with a framed white box for the text.
inline constexpr CellRect kColumnHelpWindow{4, 7, 41, 72};
void draw_column_help_ground(Display& display);

}  // namespace notionex
