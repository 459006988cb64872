// The Add screen: the idea card in a window over the main screen, saved to the
// end of the active file one idea after another until the user chooses Continue.
#include "ideas/add_idea.h"

#include <span>
#include <string>
#include <string_view>

#include "cards/idea_card.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/date_box.h"
#include "ideas/idea_form.h"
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
constexpr int kBackgroundColour = 12;

constexpr PixelRect kHeaderFrame{15, 23, 552, 48};
constexpr PixelRect kHeaderBox{16, 24, 551, 47};
constexpr std::string_view kCountLabel = "Total ideas in file: ";
constexpr int kCountLabelX = 78, kCountLabelY = 32;
constexpr int kFileNameX = 228, kFileNameY = 32;
constexpr PixelRect kCountFrame{18, 27, 76, 43};
constexpr int kCountRow = 4, kCountCol = 3;

constexpr PixelRect kCardFrames[] = {{84, 58, 536, 325}, {85, 59, 536, 325}, {86, 60, 536, 325}};
constexpr PixelRect kCardBox{87, 61, 535, 324};
constexpr PixelRect kButtonRowFrames[] = {{97, 256, 525, 319}, {94, 254, 522, 317}};
constexpr std::string_view kDateCaption = " day of week             month           day    year";
constexpr int kDateCaptionX = 206, kDateCaptionY = 90;
constexpr PixelRect kContinueFace{412, 279, 515, 296};
constexpr int kFormRow = 5, kFormCol = 10;

// --- Panels (pixels relative to the panel) ----------------------------------
constexpr CellRect kWarningPanel{19, 22, 42, 71};
constexpr std::string_view kWarningText =
    "You  must  give  me  a  TITLE and CATEGORY \r\rfor  this  idea, otherwise I won't  be  able  \r\rto "
    "find  it!  Type in   a  TITLE and CATEGORY  \r\rthen  try saving again.  Also,  the first \r\rcharacter "
    "cannot be a blank or space.  \r\r       \r Thanks!";
constexpr int kWarningX = 42, kWarningY = 46;
constexpr PixelRect kWarningFace{268, 151, 355, 168};
constexpr int kWarningButtonRow = 19, kWarningButtonCol = 34;

constexpr CellRect kSavedPanel{6, 12, 29, 50};
constexpr std::string_view kSavedText = "As you requested, your\r\rnew idea has been saved !";
constexpr int kSavedX = 51, kSavedY = 50;
constexpr int kSavedPause = 1300;

constexpr CellRect kErasePanel{10, 38, 39, 72};
constexpr std::string_view kEraseText =
    "The lines you typed will\rbe erased.\r\rPlease note, if you wish to\rdelete an idea that you\rhave "
    "Saved, "
    "you must first\rselect EDIT from the \rMain Menu, retrieve the\ridea to be deleted, \rthen select the "
    "Delete\rbutton.";
constexpr int kEraseX = 28, kEraseY = 50;
constexpr PixelRect kEraseFace{156, 207, 243, 224};
constexpr int kEraseButtonRow = 26, kEraseButtonCol = 20;

constexpr CellRect kHelpPanel{6, 24, 41, 75};
constexpr PixelRect kHelpGround{4, 2, 411, 285};
constexpr PixelRect kHelpFrame{23, 15, 390, 256};
constexpr PixelRect kHelpBox{24, 16, 389, 255};
constexpr std::string_view kHelpText =
    "A few tips for moving around on \rthis screen:\r  \r  1.  Use the TAB, Arrow and Enter\r      (Return) "
    "keys "
    "to move between \r       areas on the screen.\r  \r  2.  Use the Esc key to return to\r      the 1st "
    "line "
    "(date).\r\r  3.  Pressing the Return (Enter) key\r      while on an object, (Save button,\r      Help "
    "button...) performs the \r      function indicated by that \r      button.";
constexpr int kHelpX = 34, kHelpY = 23;
constexpr int kHelpButtonRow = 33, kHelpButtonCol = 40;

// When the active file cannot take ideas, or a save fails, a panel says so
// instead of pretending all is well.
constexpr CellRect kCannotOpenPanel{12, 16, 31, 56};
constexpr std::string_view kCannotOpenText = "Sorry!  The active file cannot be used for ideas:";
constexpr std::string_view kCannotOpenAdvice =
    "Please choose the File Icon from the main menu\rand select another idea file.";
constexpr int kCannotOpenX = 20, kCannotOpenY = 22;
constexpr int kCannotOpenButtonRow = 16, kCannotOpenButtonCol = 15;

constexpr CellRect kNotSavedPanel{6, 12, 29, 50};
constexpr std::string_view kNotSavedText = "Sorry!  Your new idea has NOT been saved.";
constexpr std::string_view kNotSavedAdvice =
    "What you typed is still there.  Make room on\rthe disk or check it, then choose Save again.";
constexpr int kNotSavedX = 20, kNotSavedY = 30;
constexpr int kNotSavedButtonRow = 17, kNotSavedButtonCol = 14;

std::string_view why_not_opened(OpenStatus status, FileProblem problem) {
    switch (problem) {
        case FileProblem::InUse:
            return "It is in use by another program.";
        case FileProblem::CannotWriteFolder:
            return "NOTIONEX cannot write in this folder.";
        case FileProblem::DiskFull:
            return "It cannot be opened: the disk is full.";
        case FileProblem::NotRegularFile:
            return "It is a folder, a device or a pipe, not a file.";
        default:
            break;
    }
    switch (status) {
        case OpenStatus::NotCardFile:
            return "It is not an idea file, or it is damaged.";
        case OpenStatus::LayoutMismatch:
            return "It is a card file of another kind, not an idea file.";
        case OpenStatus::PasswordRefused:
            return "It is protected by a password.";
        case OpenStatus::CannotCreate:
            return "It cannot be created, or not opened for writing.";
        case OpenStatus::WriteFailed:
            return "It could not be written: the disk may be full.";
        case OpenStatus::NoMemory:
            return "There is not enough memory to open it.";
        case OpenStatus::InUse:
            return "It is in use by another program.";
        case OpenStatus::NotFound:
        case OpenStatus::WorkIndexMissing:
        case OpenStatus::Success:
            break;
    }
    return "It cannot be opened.";
}

std::string_view why_not_saved(CardStatus status) {
    switch (status) {
        case CardStatus::WriteIncomplete:
            return "The card could not be written: the disk may be\rfull, write-protected or gone.";
        case CardStatus::NoMemory:
            return "There was not enough memory.";
        case CardStatus::ChangeNotAllowed:
            return "The file's password does not allow changes.";
        case CardStatus::NotOpen:
        case CardStatus::NoCurrentCard:
        case CardStatus::Success:
            break;
    }
    return "The idea file is not open.";
}

// The face behind a panel's Continue button at (row, column) of the panel.
PixelRect continue_face(int row, int col) {
    return {col * kCellSize - 4, row * kCellSize - 1, col * kCellSize + 83, row * kCellSize + 16};
}

// The end of a name that fits `room` pixels in the current font: a long path
// shows the file's own name.
std::string_view fitting_tail(const Display& d, std::string_view name, int room) {
    return end_that_fits(d.font(), without_filler_blanks(name), room);
}

// Draws a panel's text clipped to the panel: a text that runs past the panel's
// edge would leave marks on the screen that the panel puts back when it closes.
void draw_panel_text(Display& d, const CellRect& panel, int x, int y, std::string_view text) {
    const auto saved = d.clip();
    d.set_clip({0, 0, panel.cols() * kCellSize - 1, panel.rows() * kCellSize - 1});
    d.draw_text(x, y, text);
    d.restore_clip(saved);
}

// --- Start ------------------------------------------------------------------

// Opens the active file; when it cannot hold ideas, says why and returns false.
bool open_active_file(Program& p) {
    const OpenStatus st = p.active_card.open(CardOpenMode::OpenOrCreate, active_file_path(p), p.ideas);
    if (st == OpenStatus::Success)
        return true;
    Display& d = p.display;
    d.open_panel(kCannotOpenPanel, PanelStyle::Message);
    d.select_font("Helv Narrow 12");
    d.draw_text(kCannotOpenX, kCannotOpenY, kCannotOpenText);
    d.select_font("Helv Narrow 8pt");
    d.draw_value(kCannotOpenX, kCannotOpenY + 20, fitting_tail(d, p.active_file, 280));
    d.select_font("Helv Narrow 12");
    d.draw_text(kCannotOpenX, kCannotOpenY + 36, why_not_opened(st, p.active_card.last_problem()));
    d.draw_text(kCannotOpenX, kCannotOpenY + 64, kCannotOpenAdvice);
    d.fill(continue_face(kCannotOpenButtonRow, kCannotOpenButtonCol), 11);
    run_continue_button(p, kCannotOpenButtonRow, kCannotOpenButtonCol);
    d.close_panel(kCannotOpenPanel);
    return false;
}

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
    d.select_font("Helv Narrow 12");
    d.draw_text(kCountLabelX, kCountLabelY, kCountLabel);
    d.select_font("Helv Narrow 8pt");
    const auto saved_clip = d.clip();
    d.set_clip(kHeaderBox);
    d.draw_value(kFileNameX, kFileNameY, fitting_tail(d, p.active_file, kHeaderBox.x2 - kFileNameX));
    d.restore_clip(saved_clip);
    d.frame(kCountFrame, FrameStyle::One);
    d.draw_number(kCountCol * kCellSize, kCountRow * kCellSize, count, NumberFormat::Plain);
    d.flush();
}

void draw_card_area(Display& d) {
    for (const auto& r : kCardFrames)
        d.frame(r, FrameStyle::One);
    d.solid_box(kCardBox);
    for (const auto& r : kButtonRowFrames)
        d.frame(r, FrameStyle::Two);
    d.select_font("Helv Narrow 8pt");
    d.draw_text(kDateCaptionX, kDateCaptionY, kDateCaption);
    d.fill(kContinueFace, 11);
    d.flush();
}

// --- The choices --------------------------------------------------------------

void show_missing_title_warning(Program& p) {
    Display& d = p.display;
    d.open_panel(kWarningPanel, PanelStyle::Message);
    d.select_font("Helv Narrow 12");
    draw_panel_text(d, kWarningPanel, kWarningX, kWarningY, kWarningText);
    d.fill(kWarningFace, 11);
    run_continue_button(p, kWarningButtonRow, kWarningButtonCol);
    d.close_panel(kWarningPanel);
}

void show_saved(Program& p) {
    Display& d = p.display;
    d.open_panel(kSavedPanel, PanelStyle::Message);
    d.select_font("Helv Narrow 18");
    draw_panel_text(d, kSavedPanel, kSavedX, kSavedY, kSavedText);
    d.flush();
    d.pause(kSavedPause);
    d.close_panel(kSavedPanel);
    d.flush();
}

void show_not_saved(Program& p, CardStatus why) {
    Display& d = p.display;
    d.open_panel(kNotSavedPanel, PanelStyle::Message);
    d.select_font("Helv Narrow 12");
    d.draw_text(kNotSavedX, kNotSavedY, kNotSavedText);
    d.draw_text(kNotSavedX, kNotSavedY + 24, why_not_saved(why));
    d.draw_text(kNotSavedX, kNotSavedY + 64, kNotSavedAdvice);
    d.fill(continue_face(kNotSavedButtonRow, kNotSavedButtonCol), 11);
    run_continue_button(p, kNotSavedButtonRow, kNotSavedButtonCol);
    d.close_panel(kNotSavedPanel);
}

void save(Program& p) {
    IdeaCard card(p.ideas);
    if (!card.has_title_and_category()) {
        // Nothing is written; the typed idea stays for correcting.
        show_missing_title_warning(p);
        return;
    }
    // The pass moved to the end position, so the new card lands after the last
    // one and is then current; the replace writes the same card once more.
    // Append reports success only once the card is on disk. A failed replace
    // leaves the appended card, which holds the same bytes, so the idea is saved.
    const CardStatus appended = p.active_card.append();
    if (appended != CardStatus::Success) {
        show_not_saved(p, appended);
        return;
    }
    (void)p.active_card.replace();
    p.ideas.clear_buffer();
    show_saved(p);
    p.choice = Choice::key(KeyPress{});
}

void erase(Program& p) {
    p.ideas.clear_buffer();
    Display& d = p.display;
    d.open_panel(kErasePanel, PanelStyle::Message);
    d.select_font("Helv Narrow 18");
    draw_panel_text(d, kErasePanel, kEraseX, kEraseY, kEraseText);
    d.fill(kEraseFace, 11);
    run_continue_button(p, kEraseButtonRow, kEraseButtonCol);
    d.close_panel(kErasePanel);
    p.choice = Choice::key(KeyPress{});
}

void help(Program& p) {
    Display& d = p.display;
    d.open_panel(kHelpPanel, PanelStyle::Plain);
    d.fill(kHelpGround, 15);
    d.frame(kHelpFrame, FrameStyle::One);
    d.solid_box(kHelpBox);
    d.select_font("Helv Narrow 18");
    draw_panel_text(d, kHelpPanel, kHelpX, kHelpY, kHelpText);
    run_continue_button(p, kHelpButtonRow, kHelpButtonCol);
    d.close_panel(kHelpPanel);
}

}  // namespace

void run_add_idea(Program& p) {
    Display& d = p.display;
    const CapturedDate date = capture_date(p.clock);
    p.ideas.clear_buffer();
    if (!open_active_file(p))
        return;

    d.open_window(kWindow, kWindowTitle);
    d.invert_cells(kTitleBar);
    d.fill(kBackground, kBackgroundColour);
    d.flush();

    ObjectList form = make_idea_form(p.ideas);
    while (!p.choice.is(form, idea_form::kContinue)) {
        write_date(p, date);
        const uint32_t count = p.active_card.count_and_position().count;
        (void)p.active_card.move(MoveMode::End);
        draw_header(p, count);
        draw_card_area(d);
        place_in_panel(d, form, kFormRow, kFormCol);
        draw_idea_form_labels(d, form);
        run_screen_loop(d, form, p.choice, DrawFirst::Yes);

        if (p.choice.is(form, idea_form::kSave))
            save(p);
        else if (p.choice.is(form, idea_form::kDelete))
            erase(p);
        else if (p.choice.is(form, idea_form::kHelp))
            help(p);
    }

    d.close_window(kWindow);
    d.flush();
    (void)p.active_card.close();
}

}  // namespace notionex
