#pragma once

#include <string>

#include "platform/display/display.h"
#include "platform/display/screen_objects.h"

namespace notionex {

enum class DrawFirst : uint8_t { No, Yes };

// The font the screen loop shows field values in: 8 x 8 pixels a character, so a
// field of N columns holds N characters.
inline constexpr FontId kFieldFont = FontId::System8x8;
// The font of button captions.
inline constexpr FontId kCaptionFont = FontId::HelvNarrow12;

// What a field did not take of what was pasted or typed into it: characters
// it cannot hold (no DOS form, or refused by the field's rule), and characters
// past its room.
struct LeftOut {
    size_t cannot_hold = 0;
    size_t did_not_fit = 0;
    bool any() const { return cannot_hold > 0 || did_not_fit > 0; }
};

// The note the screen loop shows over a screen, until the next key, when a
// field left out characters pasted or typed into it: a message panel of
// `cells` (absolute), its text at (x, y) of the panel.
struct FieldNote {
    CellRect cells{};
    FontId font = FontId::HelvNarrow12;
    int x = 8, y = 6;
    std::string text;
};
// The note's text: how many characters did not fit, and that characters the
// field cannot hold were left out, a line each.
std::string field_note_text(const LeftOut& left_out);
// The note for a field at `field` (absolute pixels): under it, or over it when
// the screen has no room below.
FieldNote field_note_for(const PixelRect& field, const LeftOut& left_out);

// The count a nearly full text field shows under its right end while it has
// the focus ("7 characters left"): in `font` at (x, y), absolute pixels, over
// `area`, which the loop saves and puts back.
struct RoomLeft {
    FontId font = FontId::HelvNarrow8pt;
    int x = 0, y = 0;
    std::string text;
    PixelRect area;
};
RoomLeft room_left_for(const PixelRect& field, int left);

// Draws every object of the list with its current value, without waiting.
void draw_objects(Display& display, const ObjectList& list);

// Runs the screen loop on `list`: draws the objects first when asked, shows the
// focus, lets the user move it and edit fields in place, and returns when an
// object is chosen (Enter or a click), Esc is pressed (nothing) or another key
// ends the loop (that key), and returns what ended it. The focus starts on the
// object `focus` names when it belongs to `list` (at the cursor it had, for a
// Choice::resume of `list`), else on the top-most, left-most object. Field
// edits go straight into their bindings. Throws QuitRequested when the user
// quits.
[[nodiscard]] Choice run_screen_loop(Display& display, ObjectList& list, const Choice& focus,
                                     DrawFirst draw_first);

// Told what a screen loop does, for a screen that keeps what is typed
// somewhere else as well.
class ScreenLoopWatcher {
  public:
    virtual ~ScreenLoopWatcher() = default;
    // After each key or click the loop has handled (a field may have changed).
    virtual void after_input() = 0;
    // How long the loop may wait for input before it calls idle(); negative:
    // as long as it takes.
    virtual int idle_after_ms() = 0;
    // No input came within idle_after_ms().
    virtual void idle() = 0;
};

// The screen loop with a watcher told about every input and every pause.
[[nodiscard]] Choice run_screen_loop(Display& display, ObjectList& list, const Choice& focus,
                                     DrawFirst draw_first, ScreenLoopWatcher& watcher);

}  // namespace notionex
