// The question about a draft kept from a run that did not end, and what its
// answers do.
#include "shell/draft_offer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cards/idea_card.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/date_box.h"
#include "common/idea_form.h"
#include "ideas/add_idea.h"
#include "ideas/edit_idea.h"
#include "platform/display/file_dialog.h"
#include "platform/display/font.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"
#include "shell/shell_catalogue.h"

namespace notionex {
namespace {

// --- The panels (pixels relative to the panel) ------------------------------
constexpr CellRect kPanel{9, 13, 32, 67};
constexpr FontId kFont = FontId::HelvNarrow12;
constexpr int kTextX = 20, kValueX = 90;
constexpr int kHeadlineY = 18, kFirstValueY = 44, kValuePitch = 20, kAdviceY = 128;
constexpr int kValueRoom = (kPanel.right - kPanel.left + 1) * kCellSize - kValueX - 12;
constexpr std::string_view kHeadline = "What you typed and did not save was kept:";
constexpr std::string_view kLabels[] = {"Screen:", "File:", "Title:", "When:"};
constexpr std::string_view kAdvice =
    "Restore puts it back on its screen as you typed it;\rDiscard throws it away.";
constexpr PanelCell kButtons{19, 17};
constexpr int kDiscardCol = 12;  // of the question list
constexpr int kButtonCols = 9;

constexpr std::string_view kAddScreen = "Add a New Idea";
constexpr std::string_view kEditScreen = "Edit an Idea";

constexpr std::string_view kSetAsideHeadline = "A kept draft could not be read: it is";
constexpr std::string_view kSetAsideAdvice = "It has been set aside as";
constexpr std::string_view kNothingChanged = "No idea file was changed.";
constexpr PanelCell kSetAsideButton{17, 22};
constexpr int kSetAsideRoom = (kPanel.right - kPanel.left + 1) * kCellSize - 2 * kTextX;

constexpr PixelRect face_of(PanelCell at, int col_in_list) {
    return button_face(at.row, at.col + col_in_list, kButtonCols);
}

std::string when_text(const DateTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d  %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::string title_of(const Draft& d) {
    CardLayout layout = CardLayout::ideas();
    std::copy(d.card.begin(), d.card.end(), layout.buffer().begin());
    return IdeaCard(layout).title();
}

// --- Restoring ----------------------------------------------------------------

// The position of the card with `stamp` in the open active file; 0 when none has it.
uint32_t position_of(Program& p, const CardStamp& stamp) {
    const uint32_t count = p.active_card.count_and_position().count;
    for (uint32_t pos = 1; pos <= count; ++pos) {
        (void)p.active_card.move(MoveMode::ToNumber, pos);
        CardStamp s;
        if (p.active_card.read_stamp(&s) == CardStatus::Success && s == stamp)
            return pos;
    }
    return 0;
}

// The card a save of the draft stores: the typed one with the weekday of its
// date, when that is a real date ("Funday" or "tuesday" becomes "Tuesday").
std::vector<uint8_t> as_saved(const Draft& d) {
    CardLayout layout = CardLayout::ideas();
    std::copy(d.card.begin(), d.card.end(), layout.buffer().begin());
    IdeaCard card(layout);
    follow_weekday(card);
    return {layout.buffer().begin(), layout.buffer().end()};
}

// True when the card the draft holds, as a save stores it (or as it was
// typed), is in its file already, byte for byte: the program stopped after the idea was saved and
// before the draft went. Restoring it would store the idea twice. The file
// itself is the only sure record of a save (a mark written beside it could be
// lost between the two writes), and a draft is rewritten before every save, so
// a saved idea's draft is identical to its card. An Edit's draft is looked for
// on the card of its stamp; an Add's on any card, from the last one back (a
// new card is appended at the end). A card typed identically to one that
// exists loses nothing by not being offered.
bool already_in_file(Program& p, const Draft& d) {
    CardLayout layout = CardLayout::ideas();
    if (d.card.size() != layout.buffer().size())
        return false;
    const std::vector<uint8_t> saved = as_saved(d);
    const std::string path = d.host.empty() ? host_file_name(d.file, p.work_dir) : d.host;
    CardFile file(p.fs, p.clock);
    if (file.open(CardOpenMode::ReadOnly, path, layout) != OpenStatus::Success)
        return false;
    const auto holds_draft = [&](uint32_t pos) {
        (void)file.move(MoveMode::ToNumber, pos);
        const auto buffer = layout.buffer();
        return file.read() == CardStatus::Success &&
               (std::ranges::equal(buffer, saved) || std::ranges::equal(buffer, d.card));
    };
    const uint32_t count = file.count_and_position().count;
    bool found = false;
    for (uint32_t pos = count; pos >= 1 && !found; --pos) {
        if (d.screen == DraftScreen::Edit && d.stamp) {
            (void)file.move(MoveMode::ToNumber, pos);
            CardStamp stamp;
            if (file.read_stamp(&stamp) != CardStatus::Success || stamp != *d.stamp)
                continue;
        }
        found = holds_draft(pos);
    }
    (void)file.close();
    return found;
}

// The Add and Edit screens are drawn over the main screen's ground, which
// shows round their windows; at start what lies there is what the screen files
// left, with the dark strip kept round them at the top.
constexpr ColourNumber kMainGround{2};

void restore(Program& p, const Draft& d) {
    p.display.fill(kScreenRect, kMainGround);
    p.display.flush();
    set_active_file(p, d.file, d.host);
    if (d.screen == DraftScreen::Edit && d.stamp) {
        // A file that cannot be opened has said why in its panel; the draft
        // stays for the next start.
        if (!open_active_file(p))
            return;
        if (const uint32_t pos = position_of(p, *d.stamp); pos != 0) {
            (void)p.active_card.move(MoveMode::ToNumber, pos);
            if (p.active_card.read() == CardStatus::Success) {
                std::copy(d.card.begin(), d.card.end(), p.ideas.buffer().begin());
                (void)run_edit_restored_idea(p);
                return;
            }
        }
        // The card is gone: what was typed becomes a new idea.
        close_active_file(p);
    }
    run_add_idea_typed(p, d.card);
}

}  // namespace

MessagePanel draft_question(const Draft& d, DraftPanelTexts& h) {
    const Font* f = &font(kFont);
    h.values = {std::string(d.screen == DraftScreen::Edit ? kEditScreen : kAddScreen),
                std::string(end_that_fits(f, without_filler_blanks(d.file), kValueRoom)),
                std::string(start_that_fits(f, title_of(d), kValueRoom)), when_text(d.when)};
    size_t n = 0;
    h.texts[n++] = {kFont, kTextX, kHeadlineY, kHeadline};
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        const int y = kFirstValueY + static_cast<int>(i) * kValuePitch;
        h.texts[n++] = {kFont, kTextX, y, kLabels[i]};
        h.texts[n++] = {kFont, kValueX, y, h.values[i]};
    }
    h.texts[n++] = {kFont, kTextX, kAdviceY, kAdvice};
    h.faces = {
        {{face_of(kButtons, 0), ColourNumber{11}}, {face_of(kButtons, kDiscardCol), ColourNumber{13}}}};
    return {kPanel, PanelStyle::Message, std::span<const PanelText>(h.texts.data(), n), h.faces, kButtons};
}

MessagePanel draft_set_aside(std::string_view why, const std::string& aside, DraftPanelTexts& h) {
    h.values[0] = std::string(why) + ".";
    // The folder from "~" inside the home directory; a long one shows its end.
    h.values[1] = std::string(
        end_that_fits(&font(kFont), dos_shown(home_relative_path(aside, session_home())), kSetAsideRoom));
    h.texts[0] = {kFont, kTextX, kHeadlineY, kSetAsideHeadline};
    h.texts[1] = {kFont, kTextX, kHeadlineY + 20, h.values[0]};
    h.texts[2] = {kFont, kTextX, kHeadlineY + 48, kSetAsideAdvice};
    h.texts[3] = {kFont, kTextX, kHeadlineY + 68, h.values[1]};
    h.texts[4] = {kFont, kTextX, kHeadlineY + 88, kNothingChanged};
    h.faces[0] = {continue_face(kSetAsideButton.row, kSetAsideButton.col)};
    return {kPanel, PanelStyle::Message, std::span<const PanelText>(h.texts.data(), 5),
            std::span<const PanelFace>(h.faces.data(), 1), kSetAsideButton};
}

std::span<const NamedPanel> draft_panels() {
    static constexpr DraftDecode kReasons[] = {DraftDecode::TooShort,   DraftDecode::BadSignature,
                                               DraftDecode::BadVersion, DraftDecode::BadChecksum,
                                               DraftDecode::BadLength,  DraftDecode::BadCard};
    constexpr size_t kRows = 1 + std::size(kReasons) + 1;
    static std::array<DraftPanelTexts, kRows> holders;
    static std::array<MessagePanel, kRows> panels;
    static std::array<std::string, kRows> names;
    static std::array<NamedPanel, kRows> rows;
    static const bool built = [] {
        CardLayout layout = CardLayout::ideas();
        IdeaCard card(layout);
        const FieldDef* title = layout.find_field(idea_form::kTitle);
        (void)card.set_title(std::string(title->data_size - 1u, 'W'));
        Draft widest{DraftScreen::Edit,
                     "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD",
                     {},
                     CardStamp{},
                     {2026, 12, 22, 2, 23, 59, 59, 0},
                     {layout.buffer().begin(), layout.buffer().end()}};
        panels[0] = draft_question(widest, holders[0]);
        names[0] = "Start: a kept draft";
        rows[0] = {names[0], &panels[0], PanelButtons::DraftQuestion};
        for (size_t i = 1; i < kRows; ++i) {
            const std::string_view why =
                i <= std::size(kReasons) ? to_string(kReasons[i - 1]) : kUnreadableDraft;
            panels[i] = draft_set_aside(
                why, "/home/someone/.local/state/notionex/a/very/deep/folder/of/drafts/DRAFT-999.BAD",
                holders[i]);
            names[i] = "Start: draft set aside (" + std::string(why) + ")";
            rows[i] = {names[i], &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

namespace {

// Offers the draft of the slot just taken: as the panel that says it was set
// aside, by removing it when its card is in its file already, or by the
// question. Restore makes the slot the program's own, so that the restored
// screen keeps its draft where it lay.
void offer_slot(Program& p, DraftSlot slot) {
    const std::string path = slot.draft_path();
    Draft draft;
    std::string why;
    DraftPanelTexts holder;
    switch (find_draft(p.fs, path, &draft, &why)) {
        case DraftFound::None:
            return;
        case DraftFound::SetAside:
            (void)show_message_panel(p, draft_set_aside(why, set_aside_path_of(path), holder));
            return;
        case DraftFound::Found:
            break;
    }
    if (already_in_file(p, draft)) {
        (void)remove_draft(p.fs, path);
        return;
    }
    // Only Restore, Discard or Esc answer: other keys (such as those that
    // passed the title screens) leave the question standing, and what was
    // typed before it showed is let go.
    ObjectList question = make_draft_question_list();
    const MessagePanel panel = draft_question(draft, holder);
    (void)open_message_panel(p.display, panel);
    place_in_panel(p.display, question, panel.buttons.row, panel.buttons.col);
    p.display.flush();
    p.display.discard_typed_ahead();
    Choice answer;
    do {
        answer = run_screen_loop(p.display, question, answer, DrawFirst::Yes);
    } while (answer.is_key());
    close_message_panel(p.display, panel);
    p.display.flush();
    if (answer.is(question, kRestore)) {
        p.draft_slot = std::move(slot);
        restore(p, draft);
    } else if (answer.is(question, kDiscard)) {
        (void)remove_draft(p.fs, path);
    }
}

}  // namespace

void offer_draft(Program& p) {
    (void)move_old_draft(p.fs, p.work_dir, p.drafts_dir);
    // One slot after another; a slot whose program still runs (its lock is
    // held) is not this program's to offer.
    for (const unsigned number : kept_draft_numbers(p.fs, p.drafts_dir)) {
        DraftSlot slot;
        if (take_draft_slot(p.fs, p.drafts_dir, number, &slot).is_ok())
            offer_slot(p, std::move(slot));
    }
}

}  // namespace notionex
