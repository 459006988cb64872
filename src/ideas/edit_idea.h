#pragma once

#include <array>
#include <span>

#include "common/draft.h"
#include "common/find_session.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// The edit screen on the idea a find chose: the current card of the open active
// file, already read into the `IDEAS` card buffer; the header counts the cards
// the find counted. The user changes it and saves the
// revision in its place, deletes the idea, or leaves with Continue. Found from
// the list of all ideas, "More Edits?" follows: MoreEdits on YES (the list is
// built again); every other end is Done, with the query snapshots released.
// The active file is closed on return in every case.
EditEnd run_edit_chosen_idea(Program& program, const FindSession& find);
// The same on a card buffer that holds a restored draft (already on disk as the
// draft, which stays until the revision is saved, the idea deleted or the
// screen left by Continue).
EditEnd run_edit_restored_idea(Program& program);

// "More Edits?": true when it was answered YES (not NO, or Esc).
bool ask_more_edits(Program& program);
extern const NamedPanel kMoreEditsPanel;

}  // namespace notionex
