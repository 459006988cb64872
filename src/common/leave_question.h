#pragma once

#include <functional>
#include <span>

#include "common/message_panel.h"
#include "common/program.h"
#include "platform/display/screen_loop.h"

namespace notionex {

// The question the Add and Edit screens ask before typing that was not saved
// is left: by Continue, or by the window closing (the draft is kept then, and
// the question says so).
enum class LeaveReason : uint8_t { Continue, Closing };
enum class LeaveAnswer : uint8_t { Save, Leave, GoBack };

// Asks in a panel over the screen; Esc goes back. Leaves the program's choice
// as the question's list left it.
LeaveAnswer ask_before_leaving(Program& program, LeaveReason why);

// True when Ctrl+S ended the card's screen loop: it saves as the Save picture does.
bool is_save_key(const Choice& choice);

// Runs the card's screen loop for one pass. When the window is closed during
// it while `unsaved()` holds, asks first: "Save this idea" calls `save` and
// the program ends if it saved, "Leave without saving" ends it (the draft is
// kept), "Go back" (or a save that failed) returns false with the choice set
// for another pass that starts where the user was (Choice::resume). True when
// the loop ended as usual.
bool run_card_loop(Program& program, ObjectList& form, ScreenLoopWatcher& watcher,
                   const std::function<bool()>& unsaved, const std::function<bool()>& save);

// Continue was chosen on unsaved typing: asks, and leaves the choice so that
// the screen ends ("Continue" of the form) after a save that worked or on
// "Leave without saving", else has another pass that starts where the user
// was.
void ask_on_continue(Program& program, const ObjectList& form, const std::function<bool()>& save);

// The two panels, for the checks that hold texts against their panels.
std::span<const NamedPanel> leave_question_panels();

}  // namespace notionex
