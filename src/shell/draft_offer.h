#pragma once

#include <array>
#include <span>
#include <string>

#include "common/draft.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// At start-up: a draft that an earlier version kept in the data directory is
// moved to the drafts folder (move_old_draft); then each draft kept there by
// an Add or Edit screen of a program that did not end (killed, the power
// gone), and whose program no longer runs, is named in turn in a panel that offers
// "Restore" and "Discard". Restore opens the same screen on the same file with
// every field as typed (an edit on the card of the same stamp; when that card
// is gone, as a new idea on the Add screen); Discard removes the draft; Esc
// leaves it for the next start. A draft that cannot be read is set aside and
// reported. A draft whose card is in its file already, byte for byte (the
// program stopped between a save and the draft's removal), is not offered: it
// is removed.
void offer_draft(Program& program);

// The question about `draft` and the panel about a draft set aside for
// `why`, as drawn; the texts are kept in the holders.
struct DraftPanelTexts {
    std::array<std::string, 4> values;
    std::array<PanelText, 10> texts;
    std::array<PanelFace, 2> faces;
};
MessagePanel draft_question(const Draft& draft, DraftPanelTexts& holder);
MessagePanel draft_set_aside(std::string_view why, const std::string& set_aside_as, DraftPanelTexts& holder);

}  // namespace notionex
