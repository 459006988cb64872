#pragma once

#include <string>
#include <string_view>

#include "common/message_panel.h"
#include "common/program.h"
#include "extras/extras_state.h"

namespace notionex {

// The resource browser: the cards of RESOURCE.CRD in the data directory (the
// caller gives the resource file that name while it runs), one at a time and
// numbered, with Next, Previous and Return to Main Menu. Every call starts at
// card 1; the icon blinks only the first time in a run (`extras` counts it).
void run_resource_browser(Program& program, ExtrasState& extras);
// The same on the resource file `file`, which is only read: a symbolic link
// there is not followed, and nothing is made or written.
void run_resource_browser(Program& program, ExtrasState& extras, const std::string& file);

}  // namespace notionex
