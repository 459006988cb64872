// The Add screen: the idea card in a window over the main screen, saved to the
// end of the active file one idea after another until the user chooses Continue.
#include "ideas/add_idea.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/idea_card.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/date_box.h"
#include "common/draft.h"
#include "common/idea_form.h"
#include "common/message_panel.h"
#include "ideas/ideas_catalogue.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"

namespace notionex {
namespace {

// --- The window and its card ------------------------------------------------
// Pixels are relative to the window's top-left cell.
constexpr CellRect kWindow{1, 3, 42, 77};
constexpr std::string_view kWindowTitle = " Add a New Idea! ";
constexpr CellRect kTitleBar{0, 0, 1, 74};
constexpr PixelRect kBackground{2, 16, 597, 334};
constexpr ColourNumber kBackgroundColour{12};

constexpr PixelRect kHeaderFrame{15, 23, 552, 48};
constexpr PixelRect kHeaderBox{16, 24, 551, 47};
constexpr std::string_view kCountLabel = "Total ideas in file: ";
constexpr int kCountLabelX = 78, kCountLabelY = 32;
constexpr int kFileNameX = 228, kFileNameY = 32;
constexpr PixelRect kCountFrame{18, 27, 76, 43};
constexpr int kCountRow = 4, kCountCol = 3;

// --- Panels (pixels relative to the panel) ----------------------------------
// Texts that would run past their panel's edge are cut there.
constexpr PanelText kWarningText[] = {
    {FontId::HelvNarrow12, 42, 46,
     "You  must  give  me  a  TITLE and CATEGORY \r\rfor  this  idea, "
     "otherwise I won't  be  able  \r\rto find  it!  Type in   a  TITLE and "
     "CATEGORY  \r\rthen  try saving again.  Also,  the first \r\rcharacter "
     "cannot be a blank or space.  \r\r       \r Thanks!",
     TextClip::ToPanel}};
constexpr PanelFace kWarningFace[] = {{continue_face(19, 34)}};
constexpr MessagePanel kWarning{{19, 22, 42, 71}, PanelStyle::Message, kWarningText, kWarningFace, {19, 34}};

constexpr PanelText kSavedText[] = {
    {FontId::HelvNarrow18, 51, 50, "As you requested, your\r\rnew idea has been saved !", TextClip::ToPanel}};
// No button: it closes by itself after a pause.
constexpr MessagePanel kSaved{{6, 12, 29, 50}, PanelStyle::Message, kSavedText, {}, {}};
constexpr int kSavedPause = 1300;

constexpr PanelText kEraseText[] = {
    {FontId::HelvNarrow18,
     28,
     50,
     "The lines you typed will\rbe erased.\r\rPlease note, if you wish to\rdelete "
     "an idea that you\rhave Saved, you must first\rselect EDIT from the \rMain "
     "Menu, retrieve the\ridea to be deleted, \rthen select the Delete\rbutton.",
     TextClip::ToPanel,
     {},
     LineSpacing::Tight}};
constexpr PanelFace kEraseFace[] = {{continue_face(26, 20)}};
constexpr MessagePanel kErase{{10, 38, 39, 72}, PanelStyle::Message, kEraseText, kEraseFace, {26, 20}};

// The help panel: a plain panel with a framed white box on a yellow ground.
void draw_help_ground(Display& d) {
    d.fill({4, 2, 411, 285}, ColourNumber{15});
    d.frame({23, 15, 390, 256}, FrameStyle::One);
    d.solid_box({24, 16, 389, 255});
}
constexpr PanelText kHelpText[] = {
    {FontId::HelvNarrow18,
     34,
     23,
     "A few tips for moving around on \rthis screen:\r  \r  1.  Use the TAB, Arrow "
     "and Enter\r      (Return) keys to move between \r       areas on the "
     "screen.\r  \r  2.  Use the Esc key to return to\r      the 1st line "
     "(date).\r\r  3.  Pressing the Return (Enter) key\r      while on an object, "
     "(Save button,\r      Help button...) performs the \r      function "
     "indicated by that \r      button.",
     TextClip::ToPanel,
     {},
     LineSpacing::Tight}};
constexpr MessagePanel kHelp{{6, 24, 41, 75}, PanelStyle::Plain, kHelpText, {}, {33, 40}, draw_help_ground};

// When a save fails, a panel says so instead of pretending all is well. The
// text that names the reason is filled in when the panel is shown.
constexpr CellRect kNotSavedPanel{6, 12, 29, 50};
constexpr std::string_view kNotSavedText = "Sorry!  Your new idea has NOT been saved.";
constexpr std::string_view kNotSavedAdvice =
    "What you typed is still there.  Make room on\rthe disk or check it, then choose Save again.";
constexpr int kNotSavedX = 20, kNotSavedY = 30;
constexpr PanelCell kNotSavedButton{17, 14};

// --- One pass -----------------------------------------------------------------

void write_date(Program& p, const CapturedDate& date) {
    IdeaCard card(p.ideas);
    (void)card.set_day_name(std::string_view(date.weekday_name).substr(0, 9));
    (void)card.set_month_name(std::string_view(date.month_name).substr(0, 10));
    card.set_day_no(date.day);
    card.set_year(date.year);
}

void draw_header(Program& p, uint32_t count) {
    Display& d = p.display;
    d.frame(kHeaderFrame, FrameStyle::One);
    d.solid_box(kHeaderBox);
    d.select_font(FontId::HelvNarrow12);
    d.draw_text(kCountLabelX, kCountLabelY, kCountLabel);
    d.select_font(FontId::HelvNarrow8pt);
    {
        const KeepDrawingState keep(d);
        d.set_clip(kHeaderBox);
        // A long path shows its end, the file's own name.
        d.draw_value(
            kFileNameX, kFileNameY,
            end_that_fits(d.font(), without_filler_blanks(p.active_file), kHeaderBox.x2 - kFileNameX));
    }
    d.frame(kCountFrame, FrameStyle::One);
    d.draw_number(kCountCol * kCellSize, kCountRow * kCellSize, count, NumberFormat::Plain);
    d.flush();
}

// --- The choices --------------------------------------------------------------

void show_not_saved(Program& p, CardStatus why) {
    const PanelText texts[] = {
        {FontId::HelvNarrow12, kNotSavedX, kNotSavedY, kNotSavedText},
        {FontId::HelvNarrow12, kNotSavedX, kNotSavedY + 24, why_card_not_written(why)},
        {FontId::HelvNarrow12, kNotSavedX, kNotSavedY + 64, kNotSavedAdvice},
    };
    const PanelFace faces[] = {{continue_face(kNotSavedButton.row, kNotSavedButton.col)}};
    show_message_panel(p, {kNotSavedPanel, PanelStyle::Message, texts, faces, kNotSavedButton});
}

// True when the idea was saved.
bool save(Program& p, DraftKeeper& draft) {
    IdeaCard card(p.ideas);
    if (!card.has_title_and_category()) {
        // Nothing is written; the typed idea stays for correcting.
        show_message_panel(p, kWarning);
        return false;
    }
    follow_weekday(card);
    draft.before_save();
    // The pass moved to the end position, so the new card lands after the last
    // one and is then current; the replace writes the same card once more.
    // Append reports success only once the card is on disk. A failed replace
    // leaves the appended card, which holds the same bytes, so the idea is saved.
    const CardStatus appended = p.active_card.append();
    if (appended != CardStatus::Success) {
        show_not_saved(p, appended);
        return false;
    }
    (void)p.active_card.replace();
    draft.drop();
    p.ideas.clear_buffer();
    show_timed_panel(p.display, kSaved, kSavedPause);
    return true;
}

AfterAction erase(Program& p, ObjectList& form, DraftKeeper& draft) {
    draft.drop();
    p.ideas.clear_buffer();
    // What was typed is gone on purpose: undo has nothing to give back.
    form.forget_edits();
    (void)show_message_panel(p, kErase);
    return AfterAction::NextPass;
}

void help(Program& p) {
    show_message_panel(p, kHelp);
}

constexpr NamedPanel kPanels[] = {
    {"Add: no title or category", &kWarning},
    {"Add: saved", &kSaved, PanelButtons::None},
    {"Add: Erase", &kErase},
    {"Add: Help", &kHelp},
};

}  // namespace

std::span<const NamedPanel> add_idea_panels() {
    return kPanels;
}

FieldCaption add_idea_date_caption() {
    return idea_card_date_caption(kIdeaFormRow, kIdeaFormCol);
}

namespace {

// The Add screen, on an empty card or on one typed before (a restored draft,
// shown as it was typed, its date fields included, until the first save).
void run_add(Program& p, std::span<const uint8_t> typed) {
    Display& d = p.display;
    const CapturedDate date = capture_date(p.clock);
    p.ideas.clear_buffer();
    if (!open_active_file(p))
        return;
    // The card as the screen shows it with nothing typed: what Continue
    // compares with before it leaves.
    write_date(p, date);
    const std::vector<uint8_t> untouched(p.ideas.buffer().begin(), p.ideas.buffer().end());
    bool keep_typed_date = !typed.empty();
    if (keep_typed_date)
        std::copy(typed.begin(), typed.end(), p.ideas.buffer().begin());
    DraftKeeper draft(p, DraftScreen::Add, keep_typed_date ? DraftOnDisk::Yes : DraftOnDisk::No);

    d.open_window(kWindow, kWindowTitle);
    d.invert_cells(kTitleBar);
    d.fill(kBackground, kBackgroundColour);
    d.flush();

    ObjectList form = make_idea_form(p.ideas);
    run_idea_form_passes(
        p, form, draft,
        {[&] {
             if (!keep_typed_date)
                 write_date(p, date);
             keep_typed_date = false;
             draft.start_pass();
             const uint32_t count = p.active_card.count_and_position().count;
             (void)p.active_card.move(MoveMode::End);
             draw_header(p, count);
         },
         [&] { return save(p, draft); }, [&] { return erase(p, form, draft); }, [&] { help(p); },
         [&] { return !std::ranges::equal(p.ideas.buffer(), untouched); }});

    // Left by Continue: nothing typed, or the user chose to leave it.
    draft.drop();
    d.close_window(kWindow);
    d.flush();
    (void)p.active_card.close();
}

}  // namespace

void run_add_idea(Program& p) {
    run_add(p, {});
}

void run_add_idea_typed(Program& p, std::span<const uint8_t> typed) {
    run_add(p, typed);
}

}  // namespace notionex
