// Text that fits, measured on the drawn pixels: every multi-line text the
// screens draw inks only inside its panel or box and nothing on or beside the
// panel's buttons or the screen's objects, a frame drawn round words rings
// their ink with a blank pixel on every side and touches no text, every word
// of a caption line lies under its field, and button captions show whole. It
// reads the screens of every subsystem, so it stands in tests/screens rather
// than under any one of them.
//
// A screen that draws a new panel exports it (as the flows below do) and adds it
// to kPanelSources; texts drawn among a screen's objects get a row of
// TextsAmongObjects; a new caption over fields gets a row in the caption table.
// The general help's pages (tests/help/help_pages_test.cpp, which holds their
// inked pixels against boxes, pictures and buttons; the ground of their second
// screens is a row here) and the resource browser's synopses
// (tests/extras/resource_browser_test.cpp, every shipped card) are held by
// their own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_layout.h"
#include "common/active_file.h"
#include "common/common_catalogue.h"
#include "common/common_lists.h"
#include "common/device_error_panel.h"
#include "common/held_elsewhere_question.h"
#include "common/idea_form.h"
#include "common/leave_question.h"
#include "common/message_panel.h"
#include "common/start_file.h"
#include "extras/extras_catalogue.h"
#include "extras/resource_browser.h"
#include "files/file_flows.h"
#include "files/file_operations.h"
#include "files/file_test_support.h"
#include "files/files_catalogue.h"
#include "finding/find_screens.h"
#include "finding/finding_catalogue.h"
#include "finding/found_ideas_list.h"
#include "help/help_pages.h"
#include "ideas/add_idea.h"
#include "ideas/edit_idea.h"
#include "ideas/ideas_catalogue.h"
#include "ideas/restore_idea.h"
#include "ideas/view_card.h"
#include "ideas/view_idea.h"
#include "ideas/working_with_files_help.h"
#include "platform/display/file_dialog.h"
#include "platform/display/screen_loop.h"
#include "printing/printing_catalogue.h"
#include "printing/printing_flows.h"
#include "shell/draft_offer.h"
#include "shell/main_screen.h"
#include "shell/merge_offer.h"
#include "shell/shell_catalogue.h"
#include "shell/startup.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::QueuePresenter;
using testing::text_mismatch;

std::string describe(const PixelRect& r) {
    std::string s = "(";
    s.append(std::to_string(r.x1)).append(",").append(std::to_string(r.y1)).append(")-(");
    s.append(std::to_string(r.x2)).append(",").append(std::to_string(r.y2)).append(")");
    return s;
}

// --- Measuring the drawn pixels -------------------------------------------------

// The pixels a drawing inks, drawn alone on a screen with no panel open (so the
// coordinates it is given are the pixels it inks): drawn once on black and once
// on white, a pixel counts where either drawing changed it, so ink of any
// colour shows, also an inversion.
class Ink {
  public:
    explicit Ink(const std::function<void(Display&)>& draw) : m_on(size_t{kScreenWidth} * kScreenHeight) {
        QueuePresenter on_black_presenter, on_white_presenter;
        Display on_black(on_black_presenter), on_white(on_white_presenter);
        on_black.fill(kScreenRect, ColourNumber{1});
        on_white.fill(kScreenRect, ColourNumber{16});
        draw(on_black);
        draw(on_white);
        static const std::vector<uint8_t> black_row(kScreenWidth, 0), white_row(kScreenWidth, 15);
        for (int y = 0; y < kScreenHeight; ++y) {
            const uint8_t* b = on_black.frame_buffer().row(y);
            const uint8_t* w = on_white.frame_buffer().row(y);
            // Most rows are untouched: compared whole first.
            if (std::memcmp(b, black_row.data(), kScreenWidth) == 0 &&
                std::memcmp(w, white_row.data(), kScreenWidth) == 0)
                continue;
            for (int x = 0; x < kScreenWidth; ++x)
                if (b[x] != 0 || w[x] != 15)
                    set(x, y);
        }
    }
    // A text as its screen draws it; one laid out in a cell box or cut at its
    // panel's edge drawn uncut, to show where it would reach.
    static Ink of_text(const PanelText& t) {
        PanelText uncut = t;
        if (t.clip == TextClip::ToBox)
            uncut.x = t.box.left * kCellSize, uncut.y = t.box.top * kCellSize;
        uncut.clip = TextClip::None;
        return Ink([&](Display& d) { draw_panel_text(d, uncut, kScreenRect); });
    }
    // The text `text` adds when drawn after `before` (both from the same point).
    static Ink of_part(FontId font, int x, int y, std::string_view before, std::string_view text,
                       LineSpacing spacing = LineSpacing::Font) {
        const auto draw = [=](std::string_view s) {
            return Ink([=](Display& d) {
                d.select_font(font);
                d.draw_text(x, y, s, spacing);
            });
        };
        Ink part = draw(std::string(before) + std::string(text));
        part.remove(draw(before));
        return part;
    }
    // The rectangles (the objects' areas) added to the ink.
    void add(const PixelRect& r) {
        const PixelRect c = r.intersect(kScreenRect);
        for (int y = c.y1; y <= c.y2 && !c.empty(); ++y)
            for (int x = c.x1; x <= c.x2; ++x)
                set(x, y);
    }

    bool empty() const { return m_pixels.empty(); }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight &&
               m_on[static_cast<size_t>(y) * kScreenWidth + x];
    }
    PixelRect bounds() const {
        PixelRect b{kScreenWidth, kScreenHeight, -1, -1};
        for (const auto& [x, y] : m_pixels)
            b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
        return b;
    }
    // The first inked pixel outside `r`; empty when there is none.
    std::string outside(const PixelRect& r) const {
        for (const auto& [x, y] : m_pixels)
            if (!r.contains(x, y))
                return "ink at " + std::to_string(x) + "," + std::to_string(y) + " outside " + describe(r);
        return {};
    }
    // The first inked pixel on `other` or within `gap` pixels of it; empty when there is none.
    std::string near(const Ink& other, int gap) const {
        for (const auto& [x, y] : m_pixels)
            for (int dy = -gap; dy <= gap; ++dy)
                for (int dx = -gap; dx <= gap; ++dx)
                    if (other.at(x + dx, y + dy))
                        return "ink at " + std::to_string(x) + "," + std::to_string(y) + " meets " +
                               std::to_string(x + dx) + "," + std::to_string(y + dy);
        return {};
    }

  private:
    void set(int x, int y) {
        const size_t i = static_cast<size_t>(y) * kScreenWidth + x;
        if (!m_on[i])
            m_pixels.emplace_back(x, y);
        m_on[i] = true;
    }
    void remove(const Ink& other) {
        std::vector<std::pair<int, int>> kept;
        for (const auto& [x, y] : m_pixels) {
            if (other.at(x, y))
                m_on[static_cast<size_t>(y) * kScreenWidth + x] = false;
            else
                kept.emplace_back(x, y);
        }
        m_pixels = std::move(kept);
    }

    std::vector<uint8_t> m_on;
    std::vector<std::pair<int, int>> m_pixels;
};

// What the objects of a list cover with their list at cell (row, col): the
// pixels they draw and their areas (a hot spot's picture is drawn by its screen).
Ink objects_ink(ObjectList list, int row, int col) {
    Ink ink([&](Display& d) {
        place_in_panel(d, list, row, col);
        draw_objects(d, list);
    });
    for (const ScreenObject& o : list.objects)
        ink.add(o.relative_pixels().offset(col * kCellSize, row * kCellSize));
    return ink;
}

// The list of buttons a panel runs.
ObjectList buttons_list(PanelButtons buttons) {
    switch (buttons) {
        case PanelButtons::None:
            return {};
        case PanelButtons::Continue:
            return make_continue_button_list();
        case PanelButtons::YesNo:
            return make_yes_no_list();
        case PanelButtons::DeleteQuestion:
            return make_delete_question_list();
        case PanelButtons::DeviceError:
            return make_device_error_buttons();
        case PanelButtons::DraftQuestion:
            return make_draft_question_list();
        case PanelButtons::LeaveQuestion:
            return make_leave_question_list();
        case PanelButtons::MergeQuestion:
            return make_merge_question_list();
        case PanelButtons::HeldElsewhere:
            return make_held_elsewhere_list();
    }
    return {};
}

// The panels of every screen built so far. A DELETE question names a long path,
// as the picker hands it over with its filler.
std::array<PanelText, 2> g_delete_texts;
const MessagePanel g_delete_question =
    delete_question("/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD", g_delete_texts);
std::array<PanelText, 2> g_trash_delete_texts;
const MessagePanel g_trash_delete_question = trash_delete_question(
    "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/TRASH    .CRD", g_trash_delete_texts);
std::array<PanelText, 2> g_trashed_delete_texts;
const MessagePanel g_trashed_delete_question = trashed_file_delete_question(
    "/home/someone/NOTIONEX/TRASH/RECIPES with a long name 2026-12-22 10.30.00 12.CRD",
    g_trashed_delete_texts);
// SELECT's question about a file of the trash folder: a long one deleted from
// a long path, and one whose origin is not known.
RestoreQuestionTexts g_restore_texts[2];
const MessagePanel g_restore_questions[] = {
    restore_file_question(
        "/home/someone/NOTIONEX/TRASH/RECIPES with a long name 2026-12-22 10.30.00 12.CRD",
        {"RECIPES 2026-12-22 10.30.00.CRD", "/home/someone/very/deep/folder/of/idea/files/RECIPES.CRD",
         "2026-12-22 10:30:00", 1},
        g_restore_texts[0]),
    restore_file_question("~/NOTIONEX/TRASH/RECIPES 2026-12-22 10.30.00.CRD", {}, g_restore_texts[1]),
};
const NamedPanel kDeleteQuestion[] = {
    {"DELETE question", &g_delete_question, PanelButtons::YesNo},
    {"DELETE question: the trash", &g_trash_delete_question, PanelButtons::YesNo},
    {"DELETE question: a file of the trash folder", &g_trashed_delete_question, PanelButtons::YesNo},
    {"SELECT: put back a file of the trash folder", &g_restore_questions[0], PanelButtons::YesNo},
    {"SELECT: put back a file of the trash folder, origin not known", &g_restore_questions[1],
     PanelButtons::YesNo}};
const NamedPanel kWorkingHelp[] = {{"WORKing with idea files", &kWorkingWithFilesHelp}};

// The Add screen's panel for an active file that cannot hold ideas, once for
// every status and problem behind it, naming a long path.
constexpr OpenStatus kFailedOpens[] = {
    OpenStatus::NotFound, OpenStatus::WriteFailed,     OpenStatus::NotCardFile,  OpenStatus::LayoutMismatch,
    OpenStatus::NoMemory, OpenStatus::PasswordRefused, OpenStatus::CannotCreate, OpenStatus::InUse,
};
constexpr FileProblem kProblems[] = {
    FileProblem::None,     FileProblem::InUse,        FileProblem::CannotWriteFolder,
    FileProblem::DiskFull, FileProblem::ReadOnlyFile, FileProblem::NotRegularFile,
    FileProblem::Other};
// A damaged file that repair can make whole, as the panel tells it: one card
// of each kind of damage, many cards of every kind at once with the largest
// numbers a file holds, and a damaged index.
RepairOutlook outlook_of(bool index, uint64_t bytes_after_end, std::vector<uint32_t> unreadable,
                         std::vector<uint32_t> cut, std::vector<uint32_t> recounted) {
    RepairOutlook o;
    o.repairable = true;
    o.cards = 65535;
    o.index_damaged = index;
    o.bytes_after_end = bytes_after_end;
    o.dead_space_miscounted = bytes_after_end != 0;
    o.to_mend.unreadable = std::move(unreadable);
    o.to_mend.cut = cut;
    o.to_mend.mended = cut;
    o.to_mend.mended.insert(o.to_mend.mended.end(), recounted.begin(), recounted.end());
    std::sort(o.to_mend.mended.begin(), o.to_mend.mended.end());
    return o;
}
const RepairOutlook kOutlooks[] = {
    outlook_of(false, 0, {65534}, {}, {}),
    outlook_of(false, 0, {}, {65534}, {}),
    outlook_of(false, 0, {}, {}, {65534}),
    outlook_of(true, 0, {}, {}, {}),
    outlook_of(true, 4294967295u, {65531, 65532}, {65533, 65534}, {65535, 65530}),
};
constexpr size_t kCannotOpenRows = std::size(kFailedOpens) * std::size(kProblems) + std::size(kOutlooks);

std::span<const NamedPanel> cannot_open_panels() {
    static std::array<CannotOpenTexts, kCannotOpenRows> texts;
    static std::array<MessagePanel, kCannotOpenRows> panels;
    static std::array<std::string, kCannotOpenRows> names;
    static std::array<NamedPanel, kCannotOpenRows> rows;
    static const bool built = [] {
        const std::string_view file = "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD";
        size_t i = 0;
        for (const OpenStatus status : kFailedOpens)
            for (const FileProblem problem : kProblems) {
                panels[i] = cannot_open_panel(file, status, problem, texts[i]);
                names[i] = "Add: cannot open (" + std::string(to_string(status)) + ", " +
                           std::to_string(static_cast<int>(problem)) + ")";
                rows[i] = {names[i], &panels[i]};
                ++i;
            }
        for (size_t k = 0; k < std::size(kOutlooks); ++k, ++i) {
            panels[i] =
                cannot_open_panel(file, OpenStatus::NotCardFile, FileProblem::None, texts[i], &kOutlooks[k]);
            // However long what it says, the panel stays on the screen.
            EXPECT_LE(panels[i].rect.bottom, kScreenHeight / kCellSize - 1) << k;
            names[i] = "Add: cannot open, damaged (" + std::to_string(k + 1) + ")";
            rows[i] = {names[i], &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

// The note for an active file that can only be read, for every problem behind it.
std::span<const NamedPanel> read_only_panels() {
    static std::array<std::array<PanelText, 4>, std::size(kProblems)> texts;
    static std::array<MessagePanel, std::size(kProblems)> panels;
    static std::array<NamedPanel, std::size(kProblems)> rows;
    static const bool built = [] {
        for (size_t i = 0; i < std::size(kProblems); ++i) {
            panels[i] = read_only_panel("/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD",
                                        kProblems[i], texts[i]);
            rows[i] = {"Find: the file can only be read", &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

// The panel for a file named at start that was refused, for every verdict, and
// for a damaged file with each outlook of what repair would do.
std::span<const NamedPanel> start_file_panels() {
    constexpr StartFileStatus kRefusals[] = {StartFileStatus::Missing, StartFileStatus::Folder,
                                             StartFileStatus::Unreadable, StartFileStatus::NotIdeaFile};
    constexpr size_t kRows = std::size(kRefusals) + std::size(kOutlooks);
    static std::array<CannotOpenTexts, kRows> texts;
    static std::array<MessagePanel, kRows> panels;
    static std::array<NamedPanel, kRows> rows;
    static const bool built = [&] {
        const std::string_view file = "/home/someone/Documents/a/very/deep/folder/of/idea/files/TRIP.CRD";
        for (size_t i = 0; i < kRows; ++i) {
            const bool damaged = i >= std::size(kRefusals);
            panels[i] = start_file_refused_panel(
                file, damaged ? StartFileStatus::NotIdeaFile : kRefusals[i], texts[i],
                damaged ? repair_outlook_text(kOutlooks[i - std::size(kRefusals)]) : RepairOutlookText{});
            rows[i] = {damaged ? "Start: a damaged file" : "Start: a refused file", &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

// The file manager's failure panels, with a name longer than the panel and the
// longest reason a failed CREATE gives.
constexpr std::string_view kLongName = "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD";
std::array<FileFailureTexts, 5> g_failure_texts;
FileTrashResult with_status(FileTrashStatus status, FsStatus fs = FsStatus::ok()) {
    FileTrashResult r;
    r.status = status;
    r.fs = std::move(fs);
    return r;
}
const MessagePanel g_failures[] = {
    file_failure_panel(FileAction::Create, kLongName,
                       "No file can be made in that folder (it may\rbe read-only).", g_failure_texts[0]),
    file_failure_panel(FileAction::Rename, kLongName, "Permission denied.", g_failure_texts[1]),
    file_failure_panel(FileAction::Delete, kLongName, "Permission denied.", g_failure_texts[2]),
    // The longest reasons of the trash folder, which the panel breaks into lines.
    file_failure_panel(FileAction::Delete, kLongName,
                       failure_reason(with_status(
                           FileTrashStatus::NoFolder,
                           FsStatus::from_errno(EACCES, "create directory " + std::string(kLongName)))),
                       g_failure_texts[3]),
    file_failure_panel(FileAction::Restore, kLongName,
                       failure_reason(with_status(FileTrashStatus::TargetTaken)), g_failure_texts[4]),
};
const NamedPanel kFailures[] = {{"CREATE failed", &g_failures[0]},
                                {"RENAME failed", &g_failures[1]},
                                {"DELETE failed", &g_failures[2]},
                                {"DELETE failed: the trash folder", &g_failures[3]},
                                {"SELECT: the file could not be put back", &g_failures[4]}};

const NamedPanel kResourceEndOfFile[] = {{"resource browser: end of file", &end_of_file_panel()}};

// The device-error panel over a long path: without a reason, and with every
// reason the system gives for a failed request.
std::span<const NamedPanel> device_error_panels() {
    constexpr int kErrnos = 134;  // 0 (no reason) to the last errno
    static std::array<std::string, kErrnos> prints, names;
    static std::array<std::array<PanelText, 2>, kErrnos> texts;
    static std::array<MessagePanel, kErrnos> panels;
    static std::array<NamedPanel, kErrnos> rows;
    static const bool built = [] {
        for (int e = 0; e < kErrnos; ++e) {
            const std::string reason = e == 0 ? "" : std::strerror(e);
            panels[e] = device_error_panel(reason, kLongName, prints[e], texts[e]);
            names[e] = "device error (" + reason + ")";
            rows[e] = {names[e], &panels[e], PanelButtons::DeviceError};
        }
        return true;
    }();
    (void)built;
    return rows;
}

// The finding windows: the search help and the no-match window, which runs
// buttons of its own.
const NamedPanel kFindingWindows[] = {{"search help", &kSearchHelpWindow},
                                      {"no match", &kNoMatchWindow, PanelButtons::None}};

// The screen loop's note over a field that left out characters: under the
// Add screen's title field, and over a field at the bottom of the screen; for
// characters it cannot hold, for one that did not fit, and for both, with
// more characters than a clipboard gives.
std::span<const NamedPanel> field_note_panels() {
    constexpr PixelRect kFields[] = {{104, 136, 487, 143}, {16, 334, 400, 341}};
    constexpr LeftOut kLeftOut[] = {{1, 0}, {0, 1}, {0, 2}, {12345, 123456789}};
    constexpr size_t kRows = std::size(kFields) * std::size(kLeftOut);
    static std::array<FieldNote, kRows> notes;
    static std::array<PanelText, kRows> texts;
    static std::array<MessagePanel, kRows> panels;
    static std::array<NamedPanel, kRows> rows;
    static const bool built = [&] {
        for (size_t i = 0; i < kRows; ++i) {
            notes[i] = field_note_for(kFields[i / std::size(kLeftOut)], kLeftOut[i % std::size(kLeftOut)]);
            texts[i] = {notes[i].font, notes[i].x, notes[i].y, notes[i].text};
            panels[i].rect = notes[i].cells;
            panels[i].texts = std::span(texts).subspan(i, 1);
            rows[i] = {"screen loop: the note of what a field left out", &panels[i], PanelButtons::None};
        }
        return true;
    }();
    (void)built;
    return rows;
}

const std::function<std::span<const NamedPanel>()> kPanelSources[] = {
    field_note_panels,
    add_idea_panels,
    create_file_panels,
    rename_file_panels,
    select_file_panels,
    no_file_warning_panels,
    [] { return std::span<const NamedPanel>(kDeleteQuestion); },
    cannot_open_panels,
    read_only_panels,
    start_file_panels,
    printing_panels,
    edit_idea_panels,
    [] {
        static EditFailurePanels failures;
        build_edit_failure_panels(failures);
        return std::span<const NamedPanel>(failures.named);
    },
    view_idea_panels,
    restore_idea_panels,
    finding_panels,
    [] { return std::span<const NamedPanel>(kWorkingHelp); },
    [] { return std::span<const NamedPanel>(kFailures); },
    filing_help_panels,
    [] { return std::span<const NamedPanel>(kFindingWindows); },
    device_error_panels,
    [] { return std::span<const NamedPanel>(kResourceEndOfFile); },
    draft_panels,
    start_problems_panels,
    leave_question_panels,
    merge_offer_panels,
    held_elsewhere_panels,
};

std::vector<NamedPanel> every_panel() {
    std::vector<NamedPanel> all;
    for (const auto& source : kPanelSources)
        for (const NamedPanel& p : source())
            all.push_back(p);
    return all;
}

// Inside the panel's two-pixel outline.
PixelRect inner_of(const MessagePanel& panel) {
    return {2, 2, panel.rect.cols() * kCellSize - 3, panel.rect.rows() * kCellSize - 3};
}

// Every panel's texts, drawn as the panel draws them (and uncut): all their ink
// inside the panel, a text laid out in a box inside that box, and none of it
// on or beside the panel's buttons.
TEST(TextFit, EveryPanelTextLiesInsideItsPanelAndClearOfItsButtons) {
    const std::vector<NamedPanel> panels = every_panel();
    ASSERT_GE(panels.size(), 10u);
    for (const NamedPanel& row : panels) {
        SCOPED_TRACE(std::string(row.name));
        const PixelRect inner = inner_of(*row.panel);
        const Ink buttons =
            objects_ink(buttons_list(row.buttons), row.panel->buttons.row, row.panel->buttons.col);
        EXPECT_EQ(buttons.outside(inner), "") << "a button leaves the panel";
        for (const PanelText& t : row.panel->texts) {
            SCOPED_TRACE(std::string(t.text.substr(0, 30)));
            const Ink ink = Ink::of_text(t);
            EXPECT_FALSE(ink.empty());
            EXPECT_EQ(ink.outside(inner), "");
            if (t.clip == TextClip::ToBox) {
                EXPECT_EQ(ink.outside(t.box.pixels()), "") << "cut by its box";
            }
            EXPECT_EQ(ink.near(buttons, 1), "") << "on a button";
        }
    }
}

// A frame drawn round words of a panel's text (none: round all of it): the
// frame is drawn by the panel, the words' ink lies inside it with a blank
// pixel or more on every side, and no ink of the panel's texts lies on the
// frame or beside it.
struct Ring {
    std::string_view panel;
    std::string_view words;
    PixelRect frame;
};

constexpr Ring kRings[] = {
    {"no-file warning", "File Icon", {104, 88, 162, 99}},
    {"View: item from the list", "REMEMBER,", {36, 245, 106, 257}},
    {"View: match from the search", "REMEMBER,", {36, 245, 106, 257}},
    {"View: item from the list", {}, {31, 240, 263, 295}},
    {"View: match from the search", {}, {31, 240, 263, 295}},
    {"view-only reminder", {}, {32, 47, 384, 167}},
};

TEST(TextFit, FramesRingTheWordsTheyAreDrawnRound) {
    const std::vector<NamedPanel> panels = every_panel();
    for (const Ring& ring : kRings) {
        SCOPED_TRACE(std::string(ring.panel) + ": " + std::string(ring.words));
        const NamedPanel* found = nullptr;
        for (const NamedPanel& p : panels)
            found = p.name == ring.panel ? &p : found;
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->panel->over, nullptr);
        const Ink marks(found->panel->over);
        const PixelRect& f = ring.frame;
        Ink frame([&](Display& d) { d.frame(f, FrameStyle::One); });
        for (int x = f.x1; x <= f.x2; ++x)
            ASSERT_TRUE(marks.at(x, f.y1) && marks.at(x, f.y2)) << describe(f) << " is not drawn";
        for (int y = f.y1; y <= f.y2; ++y)
            ASSERT_TRUE(marks.at(f.x1, y) && marks.at(f.x2, y)) << describe(f) << " is not drawn";
        bool seen = false;
        for (const PanelText& t : found->panel->texts) {
            EXPECT_EQ(Ink::of_text(t).near(frame, 1), "") << "a text on the frame or touching it";
            const size_t at = t.text.find(ring.words);
            if (at == std::string_view::npos)
                continue;
            seen = true;
            const std::string_view words = ring.words.empty() ? t.text : ring.words;
            const Ink ink = Ink::of_part(t.font, t.x, t.y, t.text.substr(0, at), words, t.spacing);
            EXPECT_FALSE(ink.empty());
            EXPECT_EQ(ink.outside({f.x1 + 2, f.y1 + 2, f.x2 - 2, f.y2 - 2}), "");
        }
        EXPECT_TRUE(seen) << "no text holds \"" << ring.words << "\"";
    }
}

// The arrows, frames and pictures a panel draws over its texts cross and touch
// no text: no ink of a text lies on them or beside them.
TEST(TextFit, MarksDrawnOverAPanelsTextsTouchNoText) {
    const std::string_view with_arrows[] = {"no-file warning", "printing help"};
    for (const NamedPanel& row : every_panel()) {
        if (std::find(std::begin(with_arrows), std::end(with_arrows), row.name) == std::end(with_arrows))
            continue;
        SCOPED_TRACE(std::string(row.name));
        ASSERT_NE(row.panel->over, nullptr);
        const Ink marks(row.panel->over);
        for (const PanelText& t : row.panel->texts)
            EXPECT_EQ(Ink::of_text(t).near(marks, 1), "") << t.text.substr(0, 30);
    }
}

// Texts drawn in a box among the objects of a screen's list: all their ink
// inside the box, and none on or beside an object (the pictures under hot
// spots, buttons and fields).
struct AmongObjectsRow {
    std::string what;
    TextsAmongObjects texts;
    std::function<ObjectList()> objects;
};

// The file dialog's folder line and message line on their bands, for a short
// folder, one shown from the home directory, a folder too long for its line,
// and a message too long for its line.
constexpr std::string_view kLongFolder =
    "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/and/folders/inside/them/still/deeper/down";
struct DialogLineRow {
    std::string_view what;
    FileDialogLine line;
};
const DialogLineRow kDialogLines[] = {
    {"file dialog: a short folder", file_dialog_folder_line("/home/someone")},
    {"file dialog: the data directory in the home directory", file_dialog_folder_line("~/NOTIONEX")},
    {"file dialog: a long folder", file_dialog_folder_line(std::string(kLongFolder))},
    {"file dialog: the root", file_dialog_folder_line("/")},
    {"file dialog: a long message",
     file_dialog_message_line("Cannot open " + std::string(kLongFolder) +
                              ": Invalid or incomplete multibyte or wide character")},
    {"file dialog: a missing file", file_dialog_message_line("RECIPES.CRD is no longer there.")},
};

TEST(TextFit, TextsAmongObjectsLieInsideTheirBoxAndClearOfEveryObject) {
    CardLayout ideas = CardLayout::ideas();
    ListField dialog_entries(8);
    std::vector<PanelText> dialog_texts;
    for (const DialogLineRow& row : kDialogLines)
        dialog_texts.push_back({kFileDialogFont, row.line.x, row.line.y, row.line.text});
    ListField found_lines(8);
    const auto found_list = [&] { return make_found_ideas_list(found_lines); };
    std::string widest_card_count;
    std::array<PanelText, 1> card_count;
    std::vector<AmongObjectsRow> rows = {
        {"Query screen: the prompt", query_screen_prompt(), [&] { return make_idea_form(ideas); }},
        {"match list: the question", match_list_question(), found_list},
        {"match list: the card count at its widest",
         match_list_card_count(65535, widest_card_count, card_count), found_list},
        {"list of all ideas: the question", all_ideas_question(), found_list},
    };
    // The lists' notes at their widest: a full list of a file with the most
    // cards a count can hold.
    const std::string match_note = left_out_note(kFoundListLines, 4294967295u, "matches");
    const std::string ideas_note = left_out_note(kFoundListLines, 4294967295u, "ideas");
    std::array<PanelText, 1> match_texts;
    std::array<PanelText, 2> ideas_texts;
    rows.push_back({"match list: the note", match_list_note(match_note, match_texts), found_list});
    rows.push_back({"list of all ideas: the note", all_ideas_note(ideas_note, ideas_texts), found_list});
    // The count under the title of the Add and Edit screens, from 9 left to none.
    std::array<std::string, kTitleRoomShownBelow> room_text;
    std::array<std::array<PanelText, 1>, kTitleRoomShownBelow> room_texts;
    for (int left = 0; left < kTitleRoomShownBelow; ++left)
        rows.push_back({"Add and Edit: the title's room left (" + std::to_string(left) + ")",
                        idea_title_room_left(left, room_text[left], room_texts[left]),
                        [&] { return make_idea_form(ideas); }});
    // The quick find's texts on their grounds, the count at its widest.
    const std::string widest_count = quick_find_count_text(4294967295u, 4294967295u, 4294967295u);
    std::array<PanelText, 1> count_texts;
    rows.push_back({"quick find: the label", quick_find_label(), [] { return ObjectList{}; }});
    rows.push_back({"quick find: the hint", quick_find_hint(), [] { return ObjectList{}; }});
    rows.push_back(
        {"quick find: the count", quick_find_count(widest_count, count_texts), [] { return ObjectList{}; }});
    for (size_t i = 0; i < std::size(kDialogLines); ++i)
        rows.push_back({std::string(kDialogLines[i].what),
                        {std::span(dialog_texts).subspan(i, 1), kDialogLines[i].line.band, 0, 0},
                        [&] { return make_file_dialog_list(dialog_entries); }});
    // The second screen of a help page stands on the white box that wiped the
    // first one.
    for (const HelpPage& page : help_pages())
        for (size_t s = 1; s < page.screens.size(); ++s)
            rows.push_back({"help page " + std::string(page.object) + ", screen " + std::to_string(s + 1),
                            {page.screens[s].texts, page.screens[s - 1].wipe, 0, 0},
                            [] { return ObjectList{}; }});
    for (const AmongObjectsRow& row : rows) {
        SCOPED_TRACE(row.what);
        const TextsAmongObjects& t = row.texts;
        const Ink objects = objects_ink(row.objects(), t.list_row, t.list_col);
        ASSERT_FALSE(t.texts.empty());
        for (const PanelText& text : t.texts) {
            SCOPED_TRACE(std::string(text.text.substr(0, 30)));
            const Ink ink = Ink::of_text(text);
            EXPECT_FALSE(ink.empty());
            EXPECT_EQ(
                ink.outside({t.box.x1 + t.edge, t.box.y1 + t.edge, t.box.x2 - t.edge, t.box.y2 - t.edge}),
                "");
            EXPECT_EQ(ink.near(objects, 1), "") << "on an object";
            for (const PixelRect& face : t.faces)
                EXPECT_EQ(ink.near(Ink([&](Display& d) { d.fill(face, ColourNumber{11}); }), 2), "")
                    << "on a face or beside it";
        }
    }
}

// The focus outline of a hot spot (two pixels just inside it) crosses and
// touches no text drawn under or beside it.
TEST(TextFit, FocusOutlinesOfHotSpotsTouchNoText) {
    struct Row {
        std::string_view what;
        std::vector<PanelText> texts;  // absolute pixels
        ObjectList objects;            // with its origin set
    };
    ObjectList map = make_map_list();
    std::vector<Row> rows;
    rows.push_back({"main screen: the labels", main_screen_labels(), map});
    // The view screens' note over the pictures of the card's hot spots (the
    // window at kViewWindow).
    CardLayout ideas = CardLayout::ideas();
    for (const NamedPanel& note : view_idea_panels()) {
        std::vector<PanelText> texts;
        for (PanelText t : note.panel->texts) {
            t.x += kViewWindow.left * kCellSize, t.y += kViewWindow.top * kCellSize;
            texts.push_back(t);
        }
        ObjectList form = make_view_card_form(ideas);
        form.set_origin(kViewWindow.top + kViewFormCell.row, kViewWindow.left + kViewFormCell.col);
        rows.push_back({note.name, texts, form});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what));
        const Ink outlines([&](Display& d) {
            for (const ScreenObject& o : row.objects.objects) {
                if (o.kind != ObjectKind::HotSpot || !o.takes_keyboard_focus)
                    continue;
                const PixelRect r = row.objects.absolute_pixels(o);
                d.frame(r, FrameStyle::One);
                d.frame({r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1}, FrameStyle::One);
            }
        });
        for (const PanelText& t : row.texts)
            EXPECT_EQ(Ink::of_text(t).near(outlines, 1), "") << t.text.substr(0, 30);
    }
}

// A caption line under fields: each phrase, in order, under the named field.
struct CaptionRow {
    std::string_view what;
    FieldCaption caption;
    std::function<ObjectList()> fields;
    std::vector<std::pair<std::string_view, std::string_view>> phrases;  // phrase, field name
};

TEST(TextFit, EveryCaptionWordLiesUnderItsField) {
    CardLayout ideas = CardLayout::ideas();
    const CaptionRow rows[] = {
        {"Add: the date caption",
         add_idea_date_caption(),
         [&] { return make_idea_form(ideas); },
         {{"day of week", idea_form::kDayName},
          {"month", idea_form::kMonthName},
          {"day", idea_form::kDayNo},
          {"year", idea_form::kYear}}},
        {"Query screen: the date caption",
         query_screen_date_caption(),
         [&] { return make_idea_form(ideas); },
         {{"day of the week", idea_form::kDayName},
          {"month", idea_form::kMonthName},
          {"date", idea_form::kDayNo},
          {"year", idea_form::kYear}}},
        {"Edit: the date caption",
         edit_idea_date_caption(),
         [&] { return make_idea_form(ideas); },
         {{"day of week", idea_form::kDayName},
          {"month", idea_form::kMonthName},
          {"day", idea_form::kDayNo},
          {"year", idea_form::kYear}}},
    };
    for (const CaptionRow& row : rows) {
        SCOPED_TRACE(std::string(row.what));
        const FieldCaption& c = row.caption;
        const ObjectList fields = row.fields();
        auto field_area = [&](std::string_view name) {
            for (const ScreenObject& o : fields.objects) {
                if (o.name == name)
                    return CellRect{c.list_row + o.y, c.list_col + o.x, c.list_row + o.y + o.height - 1,
                                    c.list_col + o.x + o.width - 1}
                        .pixels();
            }
            ADD_FAILURE() << "no field " << name;
            return PixelRect{};
        };
        size_t from = 0;
        for (const auto& [phrase, field_name] : row.phrases) {
            const size_t at = c.text.find(phrase, from);
            ASSERT_NE(at, std::string_view::npos) << phrase;
            from = at + phrase.size();
            const Ink ink = Ink::of_part(c.font, c.x, c.y, c.text.substr(0, at), phrase);
            ASSERT_FALSE(ink.empty()) << phrase;
            const PixelRect drawn = ink.bounds();
            const int x1 = drawn.x1, x2 = drawn.x2;
            const PixelRect under = field_area(field_name);
            // Under its field as the eye sees it: centred within the middle half
            // of the field (a phrase wider than its field overhangs both ends
            // alike) and reaching no other field of the caption.
            const int centre2 = x1 + x2, quarter = (under.x2 - under.x1 + 1) / 4;
            EXPECT_GE(centre2, 2 * (under.x1 + quarter))
                << phrase << " " << x1 << "-" << x2 << " sits left of " << field_name << " "
                << describe(under);
            EXPECT_LE(centre2, 2 * (under.x2 - quarter))
                << phrase << " " << x1 << "-" << x2 << " sits right of " << field_name << " "
                << describe(under);
            for (const auto& [other_phrase, other_name] : row.phrases) {
                if (other_name == field_name)
                    continue;
                const PixelRect other = field_area(other_name);
                EXPECT_TRUE(x2 < other.x1 || x1 > other.x2) << phrase << " " << x1 << "-" << x2 << " reaches "
                                                            << other_name << " " << describe(other);
            }
            EXPECT_GT(drawn.y1, under.y2) << phrase << " is not below " << field_name;
            // Clear of the focus outline the field shows (to 3 pixels under
            // it) by a blank pixel.
            EXPECT_GE(drawn.y1, under.y2 + 5) << phrase << " touches the focus outline of " << field_name;
        }
    }
}

// The captions of the file dialog's buttons show whole: each inside its button,
// and the arrows of "Change Drive" with both barbs of their heads (mirror
// images about their stems, the head wider than the stem).
TEST(TextFit, FileDialogButtonCaptionsShowWhole) {
    ListField entries(8);
    const ObjectList list = make_file_dialog_list(entries);
    for (const ScreenObject& o : list.objects) {
        if (o.kind != ObjectKind::TextButton)
            continue;
        SCOPED_TRACE(o.caption);
        const PixelRect button = o.relative_pixels();
        const Ink caption([&](Display& d) {
            d.select_font(kCaptionFont);
            d.draw_text(0, 0, o.caption);
        });
        const PixelRect drawn = caption.bounds();
        EXPECT_LE(drawn.x2 - drawn.x1 + 1, button.width() - 4);
        EXPECT_LE(drawn.y2 - drawn.y1 + 1, button.height() - 2);
        if (o.caption.find("Change Drive ") != 0)
            continue;
        const std::string_view words = "Change Drive ";
        const Ink arrow =
            Ink::of_part(kCaptionFont, 0, 0, words, std::string_view(o.caption).substr(words.size()));
        ASSERT_FALSE(arrow.empty());
        const PixelRect a = arrow.bounds();
        for (int y = a.y1; y <= a.y2; ++y)
            for (int x = a.x1; x <= a.x2; ++x)
                EXPECT_EQ(arrow.at(x, y), arrow.at(a.x1 + a.x2 - x, y))
                    << "not its mirror image at " << x << "," << y;
        EXPECT_GE(a.x2 - a.x1 + 1, 3) << "no head";
    }
}

// On the screen: every line of these panels shows in full, word for word, where
// the layout puts it, with the panel's ground, faces and buttons drawn (the
// marks drawn over the text, frames and arrows, are left out here; the rings
// above hold the frames to their words).
TEST(TextFit, PanelsShowEveryLineInFull) {
    const std::vector<std::string_view> shown = {"Add: Erase",
                                                 "Add: Help",
                                                 "no-file warning",
                                                 "DELETE question",
                                                 "Edit: no title",
                                                 "Edit: DELETE? question",
                                                 "Edit: deleted",
                                                 "Edit: Help",
                                                 "Edit: More Edits?",
                                                 "Edit: revision not saved",
                                                 "Edit: deleted, not packed",
                                                 "Search Help",
                                                 "view-only reminder",
                                                 "VIEWing idea files",
                                                 "WORKing with idea files",
                                                 "CREATE failed",
                                                 "device error (No space left on device)",
                                                 "resource browser: end of file",
                                                 "Start: a kept draft",
                                                 "Add or Edit: Continue with unsaved typing",
                                                 "Add or Edit: the window closing on unsaved typing",
                                                 "Start: draft set aside (not of an idea card)",
                                                 "Add: cannot open, damaged (1)",
                                                 "Add: cannot open, damaged (5)",
                                                 "Merge: five conflict copies",
                                                 "Merge: what it came to"};
    std::vector<std::string_view> seen;
    for (const NamedPanel& row : every_panel()) {
        if (std::find(shown.begin(), shown.end(), row.name) == shown.end())
            continue;
        seen.push_back(row.name);
        SCOPED_TRACE(std::string(row.name));
        QueuePresenter presenter;
        Display d(presenter);
        d.fill(kScreenRect, ColourNumber{2});
        MessagePanel without_marks = *row.panel;
        without_marks.over = nullptr;
        (void)open_message_panel(d, without_marks);
        ObjectList buttons =
            buttons_list(row.buttons == PanelButtons::None ? PanelButtons::Continue : row.buttons);
        place_in_panel(d, buttons, row.panel->buttons.row, row.panel->buttons.col);
        draw_objects(d, buttons);
        const int dx = row.panel->rect.left * kCellSize, dy = row.panel->rect.top * kCellSize;
        for (const PanelText& t : row.panel->texts) {
            int line = 0;
            size_t start = 0;
            const Font& f = font(t.font);
            while (start <= t.text.size()) {
                const size_t end = std::min(t.text.find('\r', start), t.text.size());
                const std::string_view text = t.text.substr(start, end - start);
                if (!text.empty()) {
                    const int x = t.x + dx, y = t.y + dy + line * line_pitch(f, t.spacing);
                    const ExpectedText expected{
                        {x, y, x + text_width(f, text) - 1, y + f.height - 1}, 15, t.font, x, y, text};
                    EXPECT_EQ(text_mismatch(d.frame_buffer(), expected), "");
                }
                ++line;
                start = end + 1;
            }
        }
        close_message_panel(d, *row.panel);
    }
    for (const std::string_view name : shown)
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << "no panel " << name;
}

}  // namespace
}  // namespace notionex
