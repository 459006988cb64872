#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "cards/trash.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// Restore on the view screen of an idea of the trash (TRASH.CRD): the idea goes
// back to the end of the file it came from, with the stamp it had there, as
// `crdtool restore` puts it back (cards/trash.h), and leaves the trash.

// The button the view screen adds left of Continue on an idea of the trash.
inline constexpr std::string_view kRestoreIdea = "Restore";

// Puts the idea on the screen, the current card of the active file (which is
// the trash), back where it came from, and says in a panel how it went. The
// trash is changed under its own lock, so the active file is closed first and
// stays closed, whatever came of it. The card is found in the trash by its
// stamp, so that a trash another program changed meanwhile never gives back
// another idea.
void restore_shown_idea(Program& program);

// The panel that tells how a restore went, naming `file` (the file it went
// to, as the screens show it) where that says something; for a file that is
// not there any more, whether the trash folder holds it (deleted in the file
// manager), from which it can come back first. `texts` holds what it draws
// and must outlive it.
struct RestoreTexts {
    std::string text;
    std::array<PanelText, 1> texts;
    std::array<PanelFace, 1> faces;
};
enum class GoneFile : uint8_t { Elsewhere, InTheTrashFolder };
MessagePanel restore_result_panel(const TrashResult& result, std::string_view file, RestoreTexts& texts,
                                  GoneFile gone = GoneFile::Elsewhere);

}  // namespace notionex
