// The question for an idea file that is open on another machine.
#include "common/held_elsewhere_question.h"

#include "cards/card_file.h"
#include "common/common_catalogue.h"
#include "platform/display/name_fit.h"
#include "platform/display/painter.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"

namespace notionex {
namespace {

// Cells of the screen; texts in pixels relative to the panel.
constexpr CellRect kPanel{11, 14, 32, 63};
// Both the drawn faces (through face_of()) and the list's place in the panel come from this cell,
// so moving it shifts them together.
constexpr PanelCell kButtons{18, 5};
// With the widths 11, 14 and 8, the buttons cover columns 0 to 10, 14 to 27 and 31 to 38, which
// leaves three free columns between neighbours.
constexpr int kTakeOverCol = 14, kCancelCol = 31;  // of the question list
constexpr int kTextX = 20;
constexpr int kTextRoom = (kPanel.right - kPanel.left + 1) * kCellSize - 2 * kTextX;
constexpr std::string_view kHeadline = "Note: the active file is open on another machine:";
constexpr std::string_view kAdvice =
    "Changes made here and there would not agree.\rRead it only, or take it over if that machine is\r"
    "off or no longer has the file open.";
constexpr int kHeadlineY = 18, kNameY = 38, kMachineY = 54, kAdviceY = 76;

constexpr PixelRect face_of(int col_in_list, int cols) {
    return question_button_face(kButtons, col_in_list, cols);
}
// The widths 11, 14 and 8 are repeated in make_held_elsewhere_list(); change both places together,
// or a face no longer matches its button.
constexpr PanelFace kFaces[] = {{face_of(0, 11), ColourNumber{11}},
                                {face_of(kTakeOverCol, 14), ColourNumber{13}},
                                {face_of(kCancelCol, 8), ColourNumber{11}}};

}  // namespace

ObjectList make_held_elsewhere_list() {
    ObjectList list;
    list.name = std::string(kHeldElsewhereList);
    list.objects.push_back(
        ScreenObject::button(std::string(kReadItOnly), 0, 0, 11, 2, std::string(kReadItOnly)));
    list.objects.push_back(
        ScreenObject::button(std::string(kTakeItOver), kTakeOverCol, 0, 14, 2, std::string(kTakeItOver)));
    list.objects.push_back(
        ScreenObject::button(std::string(kLeaveItAlone), kCancelCol, 0, 8, 2, std::string(kLeaveItAlone)));
    return list;
}

// The panel is made from `h`, which must stay alive and unchanged while the panel is in use. The
// machine line is stored first because the third text is cut from it. A path too long for the room
// keeps its end, where the file's name stands; a long machine line keeps its start.
MessagePanel held_elsewhere_panel(std::string_view active_file, const WorkIndexHolder& holder,
                                  HeldElsewhereTexts& h) {
    const Font* small = &font(FontId::HelvNarrow8pt);
    h.machine =
        "Machine " + dos_shown(holder.machine.host_name) + ", since " + holder_time_text(holder.since);
    h.texts = {{
        {FontId::HelvNarrow12, kTextX, kHeadlineY, kHeadline},
        {FontId::HelvNarrow8pt, kTextX, kNameY,
         value_shown(end_that_fits(small, without_filler_blanks(active_file), kTextRoom))},
        {FontId::HelvNarrow8pt, kTextX, kMachineY, start_that_fits(small, h.machine, kTextRoom)},
        {FontId::HelvNarrow12, kTextX, kAdviceY, kAdvice},
    }};
    return {kPanel, PanelStyle::Message, h.texts, kFaces, kButtons};
}

HeldElsewhereAnswer ask_about_file_held_elsewhere(Program& p, const WorkIndexHolder& holder) {
    HeldElsewhereTexts texts;
    ObjectList question = make_held_elsewhere_list();
    const Choice answer = ask_in_panel(p, held_elsewhere_panel(p.active_file, holder, texts), question);
    if (answer.is(question, kReadItOnly))
        return HeldElsewhereAnswer::ReadOnly;
    if (answer.is(question, kTakeItOver))
        return HeldElsewhereAnswer::TakeOver;
    // Esc lands here, as does any answer that matches neither button above, so taking over needs
    // an explicit choice.
    return HeldElsewhereAnswer::Cancel;
}

std::span<const NamedPanel> held_elsewhere_panels() {
    // These are static because the returned span covers `rows`, whose entry points to `panel`,
    // itself made from `texts`. The lambda fills them once, on the first call.
    static HeldElsewhereTexts texts;
    static MessagePanel panel;
    static NamedPanel rows[1];
    static const bool built = [] {
        WorkIndexHolder holder;
        // A host name of full length in wide letters, with a deep path below, tries the room for
        // the texts.
        holder.machine.host_name = std::string(kWorkIndexHostNameSize, 'W');
        holder.since = {2027, 12, 28, 2, 23, 59, 58, 0};
        panel = held_elsewhere_panel("/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD",
                                     holder, texts);
        rows[0] = {"Open: the file is open on another machine", &panel, PanelButtons::HeldElsewhere};
        return true;
    }();
    (void)built;
    return rows;
}

}  // namespace notionex
