#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "cards/card_merge.h"
#include "common/message_panel.h"
#include "common/program.h"

namespace notionex {

// When an idea file becomes the active file (SELECT in the file manager, or a
// file named or remembered at start) and a sync engine has left conflict
// copies of it beside it (cards/conflict_copies.h), a panel says how many
// there are and offers "Merge now" or "Later". Merge now merges them into the
// file (cards/card_merge.h: the data directory's trash records the deletions
// and its trash folder takes the copies) and a second panel says what came of
// it: the ideas added, those changed on both machines (both versions kept, by
// their numbers), those deleted on another machine, and any copy that stays
// where it is and why. Later, or Esc, leaves the copies as they are: the offer
// comes again the next time the file is made active. The trash (TRASH.CRD) is
// not offered: its copies are read as records of deletions. Nothing happens
// when no file is active or it has no copies.
void offer_conflict_merge(Program& program);

// What the two panels are drawn from, kept while they are shown.
struct MergePanelTexts {
    static constexpr size_t kMostLines = 18;
    std::array<std::string, kMostLines> lines;
    std::array<PanelText, kMostLines> texts;
    std::array<PanelFace, 2> faces;
};

// The offer for `copies` of the active file `shown_file` (as the screens show
// it), and the panel of what the merge came to.
MessagePanel merge_question(std::string_view shown_file, const std::vector<std::string>& copies,
                            MergePanelTexts& holder);
MessagePanel merge_report_panel(std::string_view shown_file, const MergeReport& report,
                                MergePanelTexts& holder);

}  // namespace notionex
