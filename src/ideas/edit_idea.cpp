// The edit screen: the chosen idea in the card layout of the Add screen, saved
// back in its place, deleted, or left unchanged with Continue.
#include "ideas/edit_idea.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "cards/card_text.h"
#include "cards/idea_card.h"
#include "cards/trash.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/date_box.h"
#include "common/draft.h"
#include "common/idea_form.h"
#include "common/message_panel.h"
#include "ideas/ideas_catalogue.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// --- The window and its card ------------------------------------------------
// Pixels are relative to the window's top-left cell.
constexpr CellRect kWindow{1, 3, 42, 76};
constexpr std::string_view kWindowTitle = "  This title matched your query ";
constexpr CellRect kTitleBar{0, 0, 1, 73};
constexpr PixelRect kBackground{2, 16, 589, 334};
constexpr ColourNumber kBackgroundColour{12};

constexpr PixelRect kHeaderFrame{15, 23, 278, 48};
constexpr PixelRect kHeaderBox{16, 24, 277, 47};
constexpr std::string_view kCountLabel = "Total ideas in active file:";
constexpr int kCountLabelX = 17, kCountLabelY = 32;
constexpr int kCountRow = 4, kCountCol = 28;
// The header's cells, recoloured with the display's current colour pair.
constexpr CellRect kRecoloured{3, 2, 5, 26};

// --- Panels (pixels relative to the panel) ----------------------------------
constexpr PanelText kNoTitleText[] = {
    {FontId::HelvNarrow12,
     42,
     63,
     "You  must  give  me  a  TITLE\r\rfor  this  idea,  otherwise  I\r\rwon't  be  able  to  find  "
     "it!\r\rType   in   a  title,  then  try\r\rsaving  again.        Thanks.",
     TextClip::None,
     {},
     LineSpacing::Tight}};
constexpr PanelFace kNoTitleFace[] = {{{92, 151, 179, 168}, ColourNumber{11}}};
constexpr MessagePanel kNoTitle{{11, 22, 33, 57}, PanelStyle::Message, kNoTitleText, kNoTitleFace, {19, 12}};

constexpr PanelText kSavedText[] = {
    {FontId::HelvNarrow18, 51, 50, "As you requested, your\r\rrevision has been saved !"}};
// No button: it closes by itself after a pause.
constexpr MessagePanel kSaved{{6, 12, 29, 50}, PanelStyle::Message, kSavedText, {}, {}};
constexpr int kSavedPause = 1300;

constexpr PanelText kDeleteText[] = {
    {FontId::HelvNarrow18, 76, 42, "You have selected DELETE.\rAre you sure this is what\ryou want to do?"}};
constexpr PanelFace kDeleteFaces[] = {{{36, 103, 147, 120}, ColourNumber{11}},
                                      {{156, 103, 315, 120}, ColourNumber{13}}};
constexpr MessagePanel kDeleteQuestion{
    {11, 20, 27, 62}, PanelStyle::Message, kDeleteText, kDeleteFaces, {13, 5}};

// A deleted idea goes to the trash first, from which its view screen's
// Restore brings it back (the panel stands long enough to read how); an idea
// deleted from the trash itself is gone.
constexpr PanelText kDeletedText[] = {
    {FontId::HelvNarrow18, 41, 29,
     "As you requested, the\r\ridea has been deleted.\r\rIt is in the trash: to bring\rit back, SELECT "
     "TRASH.CRD,\rfind it and choose Restore."}};
constexpr MessagePanel kDeleted{{10, 21, 33, 56}, PanelStyle::Plain, kDeletedText, {}, {}};
constexpr int kDeletedToTrashPause = 3000;
constexpr PanelText kGoneText[] = {
    {FontId::HelvNarrow18, 41, 29, "As you requested, the\r\ridea has been deleted.\r\rIt is gone forever."}};
constexpr MessagePanel kGone{{10, 21, 33, 56}, PanelStyle::Plain, kGoneText, {}, {}};
constexpr int kDeletedPause = 1000;

constexpr PanelText kHelpText[] = {
    {FontId::HelvNarrow18,
     34,
     23,
     "A few tips for moving around on \rthis screen:\r  \r  1.  Use the TAB and Arrow keys\r      to move "
     "between objects.  \r  \r  2.  Use the Esc key to return to\r      the 1st line (date).\r\r  3.  Pressing "
     "the Return (Enter) key\r      while on an object, performs\r      the indicated function, or \r      "
     "saves the data on the line you\r      have typed.",
     TextClip::None,
     {},
     LineSpacing::Tight}};
constexpr PanelFace kHelpFace[] = {{{276, 231, 363, 248}, ColourNumber{11}}};
constexpr MessagePanel kHelp{{8, 25, 40, 73}, PanelStyle::Plain, kHelpText, kHelpFace, {29, 35}};

// A save, a delete or a pack that failed says so instead of its confirmation;
// the text naming the reason is filled in when the panel is shown.
constexpr CellRect kFailurePanel{10, 14, 28, 64};
constexpr int kFailureX = 20, kFailureY = 22;
constexpr PanelCell kFailureButton{15, 20};

struct Failure {
    std::string_view name;
    std::string_view headline;
    std::string_view advice;
};
constexpr Failure kNotSaved{"Edit: revision not saved", "Sorry!  Your revision has NOT been saved.",
                            "The file still holds the idea as it was, and what\ryou typed is still on "
                            "the card.  Choose Save again."};
constexpr Failure kNotDeleted{"Edit: not deleted", "Sorry!  The idea has NOT been deleted.",
                              "It is still in the file, as it was."};
constexpr Failure kNotTrashed{
    "Edit: not deleted, no trash", "Sorry!  The idea has NOT been deleted.",
    "It could not be put in TRASH.CRD first, so it is\rstill in the file, as it was."};
constexpr Failure kNotPacked{"Edit: deleted, not packed", "The idea has been deleted, but the file could",
                             "not be packed.  The other ideas are all there; the\rroom the deleted idea "
                             "took is given back by the\rnext delete."};

constexpr PanelText kNothingText[] = {
    {FontId::HelvNarrow12, kFailureX, kFailureY,
     "There is no idea to delete: this card has not\rbeen saved in the file.\r\rNothing has been "
     "deleted."}};
constexpr PanelFace kNothingFace[] = {{continue_face(kFailureButton.row, kFailureButton.col)}};
constexpr MessagePanel kNothingToDelete{kFailurePanel, PanelStyle::Message, kNothingText, kNothingFace,
                                        kFailureButton};

// The failure panel: the headline, the reason (none for a pack, whose
// advice goes on from the headline) and the advice.
MessagePanel failure_panel(const Failure& f, std::string_view reason, std::array<PanelText, 3>& texts,
                           std::array<PanelFace, 1>& face) {
    size_t n = 0;
    texts[n++] = {FontId::HelvNarrow12, kFailureX, kFailureY, f.headline};
    if (!reason.empty())
        texts[n++] = {FontId::HelvNarrow12, kFailureX, kFailureY + 24, reason};
    texts[n++] = {FontId::HelvNarrow12, kFailureX, kFailureY + (reason.empty() ? 14 : 56), f.advice};
    face = {{{continue_face(kFailureButton.row, kFailureButton.col)}}};
    return {kFailurePanel, PanelStyle::Message, std::span<const PanelText>(texts.data(), n), face,
            kFailureButton};
}

void show_failure(Program& p, const Failure& f, std::string_view reason) {
    std::array<PanelText, 3> texts;
    std::array<PanelFace, 1> face;
    show_message_panel(p, failure_panel(f, reason, texts, face));
}

// --- One pass -----------------------------------------------------------------

void draw_header(Program& p, const FindSession& f) {
    Display& d = p.display;
    d.frame(kHeaderFrame, FrameStyle::One);
    d.solid_box(kHeaderBox);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kCountLabelX, kCountLabelY, kCountLabel);
    d.draw_number(kCountCol * kCellSize, kCountRow * kCellSize, f.card_count, NumberFormat::Plain);
    d.recolour_cells(d.origin_row() + kRecoloured.top, d.origin_col() + kRecoloured.left, kRecoloured.cols(),
                     kRecoloured.rows());
    d.flush();
}

// --- The choices --------------------------------------------------------------

// True when the revision was saved.
bool save(Program& p, DraftKeeper& draft) {
    // Only an empty title is refused: the revision is found again by it.
    if (char_at(IdeaCard(p.ideas).title_field(), 1).value_or(0) == 0) {
        show_message_panel(p, kNoTitle);
        return false;
    }
    IdeaCard card(p.ideas);
    follow_weekday(card);
    draft.before_save();
    // The card keeps its place and stamp; at the end position it is appended.
    const CardStatus st = p.active_card.replace();
    if (st != CardStatus::Success) {
        show_failure(p, kNotSaved, why_card_not_written(st));
        return false;
    }
    draft.drop();
    show_timed_panel(p.display, kSaved, kSavedPause);
    return true;
}

// Puts the current card, as the file holds it (not as it was typed over on
// the screen), in the trash; the card buffer keeps what was typed.
TrashResult trash_current_card(Program& p) {
    const std::vector<uint8_t> typed(p.ideas.buffer().begin(), p.ideas.buffer().end());
    CardStamp stamp;
    TrashResult result;
    if (p.active_card.read_stamp(&stamp) != CardStatus::Success ||
        p.active_card.read() != CardStatus::Success)
        result.status = TrashStatus::CannotWrite;
    else
        result = put_in_trash(p.fs, p.clock, p.path(kTrashFileName), p.ideas.buffer(), stamp,
                              active_file_path(p), p.device_errors);
    std::copy(typed.begin(), typed.end(), p.ideas.buffer().begin());
    return result;
}

// The screen ends once the card is gone.
AfterAction delete_card(Program& p, DraftKeeper& draft) {
    ObjectList question = make_delete_question_list();
    // "No - Don't Delete" or Esc: the card stays as it was typed.
    if (!ask_in_panel(p, kDeleteQuestion, question).is(question, kYesDelete))
        return AfterAction::NextPass;

    const CardCountAndPosition at = p.active_card.count_and_position();
    if (at.position == 0 || at.position > at.count) {
        // No card of the file is on the screen (the end position): there is
        // nothing to delete, and the file is left alone.
        show_message_panel(p, kNothingToDelete);
        return AfterAction::NextPass;
    }
    const bool from_trash = active_file_path(p) == p.path(kTrashFileName);
    if (!from_trash) {
        const TrashResult trashed = trash_current_card(p);
        if (!trashed.ok()) {
            show_failure(p, kNotTrashed, trash_problem_text(trashed));
            return AfterAction::NextPass;
        }
    }
    if (const CardStatus st = p.active_card.remove(); st != CardStatus::Success) {
        show_failure(p, kNotDeleted, why_card_not_written(st));
        return AfterAction::NextPass;
    }
    // The card is gone from the index; packing gives back the room its record
    // took. A pack that fails leaves a correct file with that room unused.
    draft.drop();
    const PackStatus packed = p.active_card.pack();
    p.ideas.clear_buffer();
    if (packed == PackStatus::Success)
        show_timed_panel(p.display, from_trash ? kGone : kDeleted,
                         from_trash ? kDeletedPause : kDeletedToTrashPause);
    else
        show_failure(p, kNotPacked, {});
    // The idea is gone: the pass loop ends.
    return AfterAction::ScreenEnds;
}

}  // namespace

void build_edit_failure_panels(EditFailurePanels& out) {
    // The longest reason a trash gives for a delete it refused.
    TrashResult origins_not_written;
    origins_not_written.status = TrashStatus::CannotWriteOrigins;
    origins_not_written.problem = FileProblem::CannotWriteFolder;
    origins_not_written.origins_name = path_basename(trash_origins_path(kTrashFileName));
    static const std::string trash_reason = trash_problem_text(origins_not_written);
    const struct {
        const Failure& failure;
        std::string_view reason;
    } longest[] = {
        {kNotSaved, why_card_not_written(CardStatus::WriteIncomplete)},
        {kNotDeleted, why_card_not_written(CardStatus::WriteIncomplete)},
        {kNotTrashed, trash_reason},
        {kNotPacked, {}},
    };
    static_assert(std::size(longest) == std::tuple_size_v<decltype(out.panels)>);
    for (size_t i = 0; i < std::size(longest); ++i) {
        out.panels[i] = failure_panel(longest[i].failure, longest[i].reason, out.texts[i], out.faces[i]);
        out.named[i] = {longest[i].failure.name, &out.panels[i]};
    }
}

std::span<const NamedPanel> edit_idea_panels() {
    static const NamedPanel panels[] = {
        {"Edit: no title", &kNoTitle},
        {"Edit: saved", &kSaved, PanelButtons::None},
        {"Edit: DELETE? question", &kDeleteQuestion, PanelButtons::DeleteQuestion},
        {"Edit: deleted", &kDeleted, PanelButtons::None},
        {"Edit: deleted from the trash", &kGone, PanelButtons::None},
        {"Edit: Help", &kHelp},
        {"Edit: nothing to delete", &kNothingToDelete},
        kMoreEditsPanel,
    };
    return panels;
}

FieldCaption edit_idea_date_caption() {
    return idea_card_date_caption(kIdeaFormRow, kIdeaFormCol);
}

namespace {

EditEnd run_edit(Program& p, const FindSession& f, DraftOnDisk on_disk) {
    Display& d = p.display;
    d.open_window(kWindow, kWindowTitle);
    d.invert_cells(kTitleBar);
    d.fill(kBackground, kBackgroundColour);
    d.flush();

    ObjectList form = make_idea_form(p.ideas);
    DraftKeeper draft(p, DraftScreen::Edit, on_disk);
    // The card as it was chosen; a restored draft is unsaved typing whatever it holds.
    const std::vector<uint8_t> untouched =
        on_disk == DraftOnDisk::Yes ? std::vector<uint8_t>{}
                                    : std::vector<uint8_t>(p.ideas.buffer().begin(), p.ideas.buffer().end());
    run_idea_form_passes(
        p, form, draft,
        {[&] { draw_header(p, f); }, [&] { return save(p, draft); }, [&] { return delete_card(p, draft); },
         [&] { (void)show_message_panel(p, kHelp); },
         [&] { return !std::ranges::equal(p.ideas.buffer(), untouched); }, AfterAction::ScreenEnds});
    // Left by Continue (or after a save or a delete): no draft stays.
    draft.drop();
    d.close_window(kWindow);
    d.flush();

    if (f.found_via != FoundVia::List || !ask_more_edits(p)) {
        f.lists.snapshots.release(p.ideas);
        f.lists.snapshots.release(f.lists.ideas_temp);
        close_active_file(p);
        d.clear_screen();
        d.flush();
        return EditEnd::Done;
    }
    // The list of all ideas opens the file again and lists its cards anew.
    close_active_file(p);
    return EditEnd::MoreEdits;
}

}  // namespace

EditEnd run_edit_chosen_idea(Program& p, const FindSession& find) {
    return run_edit(p, find, DraftOnDisk::No);
}

EditEnd run_edit_restored_idea(Program& p) {
    // No find led here: the header counts the file's cards and no list waits.
    FindLists no_lists;
    FindSession find(FindPurpose::Edit, no_lists);
    find.card_count = p.active_card.count_and_position().count;
    return run_edit(p, find, DraftOnDisk::Yes);
}

}  // namespace notionex
