// Text that fits: every multi-line text the screens draw lies inside its panel
// and clear of the panel's buttons, a frame drawn round words rings them, and
// every word of a caption line lies under its field.
//
// A screen that draws a new panel exports it (as the flows below do) and adds it
// to kPanelSources; texts drawn among a screen's objects get a row of
// TextsAmongObjects; a new caption over fields gets a row in the caption table.
// The general help's pages (tests/help/help_pages_test.cpp, which holds their
// inked pixels against boxes, pictures and buttons) and the resource browser's
// synopses (tests/extras/resource_browser_test.cpp, every shipped card) are
// held by their own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cards/card_layout.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/device_error_panel.h"
#include "common/idea_form.h"
#include "common/message_panel.h"
#include "common/start_file.h"
#include "extras/resource_browser.h"
#include "files/file_flows.h"
#include "files/file_operations.h"
#include "files/file_test_support.h"
#include "finding/find_screens.h"
#include "finding/found_ideas_list.h"
#include "ideas/add_idea.h"
#include "ideas/edit_idea.h"
#include "ideas/view_idea.h"
#include "ideas/working_with_files_help.h"
#include "platform/display/file_dialog.h"
#include "platform/display/screen_loop.h"
#include "printing/printing_flows.h"
#include "shell/draft_offer.h"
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

bool inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

bool overlap(const PixelRect& a, const PixelRect& b) {
    return !a.intersect(b).empty();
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
    }
    return {};
}

// The buttons a panel runs, in pixels relative to the panel.
std::vector<PixelRect> buttons_of(const NamedPanel& row) {
    const ObjectList list = buttons_list(row.buttons);
    std::vector<PixelRect> rects;
    const PanelCell at = row.panel->buttons;
    for (const ScreenObject& o : list.objects) {
        rects.push_back(
            CellRect{at.row + o.y, at.col + o.x, at.row + o.y + o.height - 1, at.col + o.x + o.width - 1}
                .pixels());
    }
    return rects;
}

// The panels of every screen built so far. A DELETE question names a long path,
// as the picker hands it over with its filler.
std::array<PanelText, 2> g_delete_texts;
const MessagePanel g_delete_question =
    delete_question("/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD", g_delete_texts);
const NamedPanel kDeleteQuestion[] = {{"DELETE question", &g_delete_question, PanelButtons::YesNo}};
const NamedPanel kWorkingHelp[] = {{"WORKing with idea files", &kWorkingWithFilesHelp}};

// The Add screen's panel for an active file that cannot hold ideas, once for
// every status and problem behind it, naming a long path.
constexpr OpenStatus kFailedOpens[] = {
    OpenStatus::NotFound,       OpenStatus::WriteFailed,      OpenStatus::NotCardFile,
    OpenStatus::LayoutMismatch, OpenStatus::NoMemory,         OpenStatus::PasswordRefused,
    OpenStatus::CannotCreate,   OpenStatus::WorkIndexMissing, OpenStatus::InUse,
};
constexpr FileProblem kProblems[] = {
    FileProblem::None,     FileProblem::InUse,        FileProblem::CannotWriteFolder,
    FileProblem::DiskFull, FileProblem::ReadOnlyFile, FileProblem::NotRegularFile,
    FileProblem::Other};
constexpr size_t kCannotOpenRows = std::size(kFailedOpens) * std::size(kProblems);

std::span<const NamedPanel> cannot_open_panels() {
    static std::array<std::array<PanelText, 4>, kCannotOpenRows> texts;
    static std::array<MessagePanel, kCannotOpenRows> panels;
    static std::array<std::string, kCannotOpenRows> names;
    static std::array<NamedPanel, kCannotOpenRows> rows;
    static const bool built = [] {
        size_t i = 0;
        for (const OpenStatus status : kFailedOpens)
            for (const FileProblem problem : kProblems) {
                panels[i] =
                    cannot_open_panel("/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD",
                                      status, problem, texts[i]);
                names[i] = "Add: cannot open (" + std::string(to_string(status)) + ", " +
                           std::to_string(static_cast<int>(problem)) + ")";
                rows[i] = {names[i], &panels[i]};
                ++i;
            }
        return true;
    }();
    (void)built;
    return rows;
}

// The panel for a file named at start that was refused, for every verdict.
std::span<const NamedPanel> start_file_panels() {
    constexpr StartFileStatus kRefusals[] = {StartFileStatus::Missing, StartFileStatus::Folder,
                                             StartFileStatus::Unreadable, StartFileStatus::NotIdeaFile};
    static std::array<std::array<PanelText, 4>, std::size(kRefusals)> texts;
    static std::array<MessagePanel, std::size(kRefusals)> panels;
    static std::array<NamedPanel, std::size(kRefusals)> rows;
    static const bool built = [&] {
        for (size_t i = 0; i < std::size(kRefusals); ++i) {
            panels[i] = start_file_refused_panel(
                "/home/someone/Documents/a/very/deep/folder/of/idea/files/TRIP.CRD", kRefusals[i], texts[i]);
            rows[i] = {"Start: a refused file", &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

// The file manager's failure panels, with a name longer than the panel and the
// longest reason a failed CREATE gives.
constexpr std::string_view kLongName = "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES .CRD";
std::array<FileFailureTexts, 3> g_failure_texts;
const MessagePanel g_failures[] = {
    file_failure_panel(FileAction::Create, kLongName,
                       "No file can be made in that folder (it may\rbe read-only).", g_failure_texts[0]),
    file_failure_panel(FileAction::Rename, kLongName, "Permission denied.", g_failure_texts[1]),
    file_failure_panel(FileAction::Delete, kLongName, "Permission denied.", g_failure_texts[2]),
};
const NamedPanel kFailures[] = {
    {"CREATE failed", &g_failures[0]}, {"RENAME failed", &g_failures[1]}, {"DELETE failed", &g_failures[2]}};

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

const std::function<std::span<const NamedPanel>()> kPanelSources[] = {
    add_idea_panels,
    create_file_panels,
    rename_file_panels,
    select_file_panels,
    no_file_warning_panels,
    [] { return std::span<const NamedPanel>(kDeleteQuestion); },
    cannot_open_panels,
    start_file_panels,
    printing_panels,
    edit_idea_panels,
    view_idea_panels,
    finding_panels,
    [] { return std::span<const NamedPanel>(kWorkingHelp); },
    [] { return std::span<const NamedPanel>(kFailures); },
    filing_help_panels,
    [] { return std::span<const NamedPanel>(kFindingWindows); },
    device_error_panels,
    [] { return std::span<const NamedPanel>(kResourceEndOfFile); },
    draft_panels,
    start_problems_panels,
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

TEST(TextFit, EveryPanelTextLiesInsideItsPanelAndClearOfItsButtons) {
    const std::vector<NamedPanel> panels = every_panel();
    ASSERT_GE(panels.size(), 10u);
    for (const NamedPanel& row : panels) {
        SCOPED_TRACE(std::string(row.name));
        const PixelRect inner = inner_of(*row.panel);
        const std::vector<PixelRect> buttons = buttons_of(row);
        for (const PixelRect& b : buttons)
            EXPECT_TRUE(inside(b, inner)) << "button " << describe(b);
        for (const PanelText& t : row.panel->texts) {
            const std::vector<PixelRect> lines = line_extents(t);
            EXPECT_FALSE(lines.empty());
            for (const PixelRect& line : lines) {
                EXPECT_TRUE(inside(line, inner))
                    << "line " << describe(line) << " of \"" << t.text.substr(0, 30) << "\" leaves the panel "
                    << describe(inner);
                if (t.clip == TextClip::ToBox) {
                    EXPECT_TRUE(inside(line, t.box.pixels()))
                        << "line " << describe(line) << " is cut by its box " << describe(t.box.pixels());
                }
                for (const PixelRect& b : buttons) {
                    EXPECT_FALSE(overlap(line, b))
                        << "line " << describe(line) << " runs under the button " << describe(b);
                }
            }
        }
    }
}

// A frame drawn round words of a panel's text: the words' line and where they
// begin in it.
struct Ring {
    std::string_view panel;
    std::string_view words;
    PixelRect frame;
};

constexpr Ring kRings[] = {
    {"no-file warning", "File Icon", {104, 88, 175, 99}},
    {"View: item from the list", "REMEMBER,", {37, 245, 110, 257}},
    {"View: match from the search", "REMEMBER,", {37, 245, 110, 257}},
    {"view-only reminder", "Please keep in mind, SELECTing files", {32, 47, 384, 167}},
};

TEST(TextFit, FramesRingTheWordsTheyAreDrawnRound) {
    const std::vector<NamedPanel> panels = every_panel();
    for (const Ring& ring : kRings) {
        SCOPED_TRACE(std::string(ring.panel));
        const NamedPanel* found = nullptr;
        for (const NamedPanel& p : panels)
            found = p.name == ring.panel ? &p : found;
        ASSERT_NE(found, nullptr);
        bool seen = false;
        for (const PanelText& t : found->panel->texts) {
            const Font& f = font(t.font);
            int line = 0;
            size_t start = 0;
            while (start <= t.text.size()) {
                const size_t end = std::min(t.text.find('\r', start), t.text.size());
                const std::string_view text = t.text.substr(start, end - start);
                if (const size_t at = text.find(ring.words); at != std::string_view::npos) {
                    const int x = t.x + text_width(f, text.substr(0, at));
                    const int y = t.y + line * f.height;
                    const PixelRect words{x, y, x + text_width(f, ring.words) - 1, y + f.height - 1};
                    const PixelRect within{ring.frame.x1 + 1, ring.frame.y1 + 1, ring.frame.x2 - 1,
                                           ring.frame.y2 - 1};
                    EXPECT_TRUE(inside(words, within)) << describe(words) << " in " << describe(within);
                    seen = true;
                }
                ++line;
                start = end + 1;
            }
        }
        EXPECT_TRUE(seen) << "no line holds \"" << ring.words << "\"";
    }
}

// Texts drawn in a box among the objects of a screen's list: every line inside
// the box and clear of every object (the pictures under hot spots, buttons and
// fields).
struct AmongObjectsRow {
    std::string_view what;
    TextsAmongObjects texts;
    std::function<ObjectList()> objects;
};

// The file dialog's folder line and message line on their bands, for a short
// folder, a folder too long for its line, and a message too long for its line.
constexpr std::string_view kLongFolder =
    "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/and/folders/inside/them/still/deeper/down";
struct DialogLineRow {
    std::string_view what;
    FileDialogLine line;
};
const DialogLineRow kDialogLines[] = {
    {"file dialog: a short folder", file_dialog_folder_line("/home/someone")},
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
    std::vector<AmongObjectsRow> rows = {
        {"Query screen: the prompt", query_screen_prompt(), [&] { return make_idea_form(ideas); }},
    };
    // The lists' notes at their widest: a full list of a file with the most
    // cards a count can hold.
    ListField found_lines(8);
    const std::string match_note = left_out_note(kFoundListLines, 4294967295u, "matches");
    const std::string ideas_note = left_out_note(kFoundListLines, 4294967295u, "ideas");
    std::array<PanelText, 1> match_texts;
    std::array<PanelText, 2> ideas_texts;
    rows.push_back({"match list: the note", match_list_note(match_note, match_texts),
                    [&] { return make_found_ideas_list(found_lines); }});
    rows.push_back({"list of all ideas: the note", all_ideas_note(ideas_note, ideas_texts),
                    [&] { return make_found_ideas_list(found_lines); }});
    for (size_t i = 0; i < std::size(kDialogLines); ++i)
        rows.push_back({kDialogLines[i].what,
                        {std::span(dialog_texts).subspan(i, 1), kDialogLines[i].line.band, 0, 0},
                        [&] { return make_file_dialog_list(dialog_entries); }});
    for (const AmongObjectsRow& row : rows) {
        SCOPED_TRACE(std::string(row.what));
        const TextsAmongObjects& t = row.texts;
        const ObjectList objects = row.objects();
        ASSERT_FALSE(t.texts.empty());
        for (const PanelText& text : t.texts) {
            const std::vector<PixelRect> lines = line_extents(text);
            EXPECT_FALSE(lines.empty());
            for (const PixelRect& line : lines) {
                EXPECT_TRUE(inside(line, t.box))
                    << "line " << describe(line) << " of \"" << text.text.substr(0, 30) << "\" leaves "
                    << describe(t.box);
                for (const ScreenObject& o : objects.objects) {
                    const PixelRect at =
                        o.relative_pixels().offset(t.list_col * kCellSize, t.list_row * kCellSize);
                    EXPECT_FALSE(overlap(line, at))
                        << "line " << describe(line) << " runs under " << o.name << " " << describe(at);
                }
            }
        }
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
        const Font& f = font(c.font);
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
            const int x1 = c.x + text_width(f, c.text.substr(0, at));
            const int x2 = x1 + text_width(f, phrase) - 1;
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
            EXPECT_GT(c.y, under.y2) << phrase << " is not below " << field_name;
        }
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
                                                 "Start: draft set aside (not of an idea card)"};
    std::vector<std::string_view> seen;
    for (const NamedPanel& row : every_panel()) {
        if (std::find(shown.begin(), shown.end(), row.name) == shown.end())
            continue;
        seen.push_back(row.name);
        SCOPED_TRACE(std::string(row.name));
        QueuePresenter presenter;
        Display d(presenter);
        d.fill(kScreenRect, Colour::Blue);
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
                    const int x = t.x + dx, y = t.y + dy + line * f.height;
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
