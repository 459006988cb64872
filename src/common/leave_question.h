#pragma once

#include <functional>
#include <optional>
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

// Asks in a panel over the screen; Esc goes back.
LeaveAnswer ask_before_leaving(Program& program, LeaveReason why);

// True when Ctrl+S ended the card's screen loop: it saves as the Save picture does.
bool is_save_key(const Choice& choice);

// Runs the card's screen loop for one pass, the focus starting as `focus`
// says, and returns what ended it. When the window is closed during it while
// `unsaved()` holds, asks first: "Save this idea" calls `save` and the program
// ends if it saved, "Leave without saving" ends it (the draft is kept), "Go
// back" (or a save that failed) returns nothing: another pass then starts
// where the user was (Choice::resume).
std::optional<Choice> run_card_loop(Program& program, ObjectList& form, ScreenLoopWatcher& watcher,
                                    const Choice& focus, const std::function<bool()>& unsaved,
                                    const std::function<bool()>& save);

// Continue was chosen on unsaved typing: asks, and returns "Continue" of the
// form (the screen ends) after a save that worked or on "Leave without
// saving", else a Choice::resume of the form for another pass that starts
// where the user was.
[[nodiscard]] Choice ask_on_continue(Program& program, const ObjectList& form,
                                     const std::function<bool()>& save);

}  // namespace notionex
