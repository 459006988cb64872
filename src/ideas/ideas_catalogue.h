#pragma once

#include <array>
#include <span>

#include "common/message_panel.h"

namespace notionex {

// What the idea screens draw, as data, for the checks that hold each text
// inside its window and for the other tests; the program itself never asks for
// it.

// The Add screen's fixed panels and the caption under its date fields, as drawn.
std::span<const NamedPanel> add_idea_panels();
FieldCaption add_idea_date_caption();

// The view screens' windows with their notes, for the checks that hold the
// notes inside them.
std::span<const NamedPanel> view_idea_panels();

// The edit screen's panels and the caption under its date fields, as drawn.
std::span<const NamedPanel> edit_idea_panels();

// The panels that name a failure, each with its longest reason, for the checks
// that hold their texts inside them; the caller keeps their texts here.
struct EditFailurePanels {
    std::array<std::array<PanelText, 3>, 4> texts;
    std::array<std::array<PanelFace, 1>, 4> faces;
    std::array<MessagePanel, 4> panels;
    std::array<NamedPanel, 4> named;
};
void build_edit_failure_panels(EditFailurePanels& out);
FieldCaption edit_idea_date_caption();

// The panel that tells how a restore went, for every outcome, naming a long
// file, for the checks that hold the texts inside it.
std::span<const NamedPanel> restore_idea_panels();

}  // namespace notionex
