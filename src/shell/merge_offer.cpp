// The offer to merge the conflict copies a sync engine left beside the active
// file, and the panel of what the merge came to.
#include "shell/merge_offer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "cards/conflict_copies.h"
#include "cards/trash.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/trash_places.h"
#include "platform/display/file_dialog.h"
#include "platform/display/font.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"
#include "shell/shell_catalogue.h"

namespace notionex {
namespace {

// --- The panels (pixels relative to the panel) ------------------------------
// As wide as this, as high as their lines need, in the middle of the screen.
constexpr int kPanelLeft = 8, kPanelRight = 71;
constexpr FontId kFont = FontId::HelvNarrow12;
constexpr int kTextX = 20, kTextY = 16, kPitch = 13, kGap = 6;
// The panel spans columns 8 to 71 inclusive, so 64 columns, and the text keeps kTextX pixels free
// at each side.
constexpr int kRoom = (kPanelRight - kPanelLeft + 1) * kCellSize - 2 * kTextX;
constexpr std::string_view kIndent = "      ";
constexpr int kQuestionCol = 20, kReportCol = 27;
constexpr int kLaterCol = 14;  // of the question list
constexpr int kMergeNowCols = 11, kLaterCols = 7;
// Names shown one a line; with more, the last line says how many more.
constexpr size_t kShownNames = 3;

constexpr std::string_view kMadeThem = "A sync program made them when the file was changed on two";
constexpr std::string_view kApart = "machines while they were apart:";
constexpr std::string_view kAdvice[] = {
    "Merge now puts the ideas of every copy into the file, each idea",
    "once, and moves the copies to the trash folder. Later leaves",
    "them as they are until the file is made active again.",
};
constexpr std::string_view kNothingChanged = "Nothing has been changed: the copies stay where they are.";
constexpr std::string_view kMergeAgain = "The copies stay where they are: merge again to finish.";

// The text is cut at 255 characters by vsnprintf. The result owns its characters, so it outlives
// the buffer.
std::string formatted(const char* format, va_list args) {
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    return line;
}

// Only 1 takes the singular: 0 gives "0 ideas". The largest 32-bit number needs 10 digits, so the
// buffer of 24 has room for either form.
std::string ideas_text(uint32_t n) {
    char text[24];
    std::snprintf(text, sizeof text, n == 1 ? "%u idea" : "%u ideas", n);
    return text;
}

// The lines of a panel, each cut to the room; an empty line is a gap.
class Lines {
  public:
    explicit Lines(MergePanelTexts& h) : m_h(h) {}
    void add(std::string_view line) {
        // Lines past the holder's last slot (kMostLines) are dropped without a sign, so a new line
        // in a panel must be counted against it. The longest report takes 16 slots, gaps included:
        // 3 for the heading, 1 added, 1 left out, 4 for changed ideas, 5 for copies that stay, a
        // gap and the total.
        if (m_count < m_h.lines.size())
            m_h.lines[m_count++] = start_that_fits(&font(kFont), line, kRoom);
    }
    // A name or path indented on a line of its own; a long one shows its end.
    void add_name(std::string_view name) {
        const Font* f = &font(kFont);
        // The name gets the room left after the indent, so the joined line already fits and the
        // cut in add() does not take off the end that was kept here.
        add(std::string(kIndent) + std::string(end_that_fits(f, name, kRoom - text_width(*f, kIndent))));
    }
    // A line made from a printf format: its words stay whole in the program
    // (a short text copied into a string may be cut into the immediates of
    // the code, where the package's check reads the pieces as misspelt).
    [[gnu::format(printf, 2, 3)]] void addf(const char* format, ...) {
        va_list args;
        va_start(args, format);
        add(formatted(format, args));
        va_end(args);
    }
    [[gnu::format(printf, 2, 3)]] void add_namef(const char* format, ...) {
        va_list args;
        va_start(args, format);
        add_name(formatted(format, args));
        va_end(args);
    }
    // A gap uses up a slot of the holder like any other line, but panel() makes no text of it.
    void gap() { add(""); }
    // The panel of these lines with its buttons at column `col`.
    MessagePanel panel(int col, size_t faces) {
        // Text lines move y down by kPitch and gaps by kGap. n counts the texts alone, so the span
        // below covers just the entries filled here and not older ones left in the holder.
        int y = kTextY;
        size_t n = 0;
        for (size_t i = 0; i < m_count; ++i) {
            if (m_h.lines[i].empty()) {
                y += kGap;
                continue;
            }
            m_h.texts[n++] = {kFont, kTextX, y, m_h.lines[i]};
            y += kPitch;
        }
        // The buttons start on the first whole cell row at least kGap below the text, rounded up.
        // The question for one copy has 8 text lines and 2 gaps: y = 16 + 8 * 13 + 2 * 6 = 132,
        // and with 8-pixel cells 138 / 8 rounds up to row 18.
        const int button_row = (y + kGap + kCellSize - 1) / kCellSize;
        const int rows = button_row + 4;
        const int top = (kScreenHeight / kCellSize - rows) / 2;
        // The panel holds spans into the holder, so the holder must outlive it and must not be
        // filled again while the panel is in use. The faces are in the span before they have their
        // values: the callers need the button row worked out here to fill them.
        return {{top, kPanelLeft, top + rows - 1, kPanelRight},
                PanelStyle::Message,
                std::span<const PanelText>(m_h.texts.data(), n),
                std::span<const PanelFace>(m_h.faces.data(), faces),
                {button_row, col}};
    }

  private:
    // Borrowed, not owned. A new Lines starts again at slot 0, so it overwrites what an earlier
    // panel left in the same holder.
    MergePanelTexts& m_h;
    size_t m_count = 0;
};

std::string copy_name(const std::string& copy) {
    return dos_shown(path_basename(copy));
}

// Runs the panel's buttons on a choice of its own until one of them, or Esc,
// answers: keys typed before it showed (to pass the title screens) never do.
Choice ask(Display& d, const MessagePanel& panel, ObjectList& buttons) {
    (void)open_message_panel(d, panel);
    // The list is placed at the row and column the panel was laid out with, so the buttons land on
    // the faces drawn for them.
    place_in_panel(d, buttons, panel.buttons.row, panel.buttons.col);
    d.flush();
    d.discard_typed_ahead();
    Choice choice;
    do {
        choice = run_screen_loop(d, buttons, choice, DrawFirst::Yes);
    } while (choice.is_key());
    // The panel is closed before the answer goes back, so the question is gone before the merge
    // starts and before the report opens.
    close_message_panel(d, panel);
    d.flush();
    return choice;
}

}  // namespace

// Builds the lines first and the button faces last, as the button row depends on how many lines
// there are. Expects at least one copy; offer_conflict_merge returns earlier when there is none.
MessagePanel merge_question(std::string_view shown_file, const std::vector<std::string>& copies,
                            MergePanelTexts& h) {
    Lines lines(h);
    const size_t n = copies.size();
    if (n == 1)
        lines.add("This idea file has a conflict copy beside it:");
    else
        lines.addf("This idea file has %zu conflict copies beside it:", n);
    lines.add_name(without_filler_blanks(shown_file));
    lines.gap();
    lines.add(kMadeThem);
    lines.add(kApart);
    // Up to three copies are all named. With more, two are named and the third line counts the
    // rest, so the panel grows no higher: 5 copies give two names and "... and 3 more", and the
    // count is never less than 2.
    const size_t shown = n <= kShownNames ? n : kShownNames - 1;
    for (size_t i = 0; i < shown; ++i)
        lines.add_name(copy_name(copies[i]));
    if (shown < n)
        lines.add_namef("... and %zu more", n - shown);
    lines.gap();
    for (const std::string_view line : kAdvice)
        lines.add(line);
    const MessagePanel panel = lines.panel(kQuestionCol, 2);
    const int row = panel.buttons.row;
    // These go into the array the panel's span already points to, so the returned panel sees them.
    // Merge now starts at column 20 and is 11 wide; Later starts at 20 + 14 = 34. The columns must
    // agree with those of the question's button list, which is placed from the same corner.
    h.faces = {{{button_face(row, kQuestionCol, kMergeNowCols), ColourNumber{11}},
                {button_face(row, kQuestionCol + kLaterCol, kLaterCols), ColourNumber{13}}}};
    return panel;
}

// Builds either the failure text or the tally of the merge, then the single Continue button under
// it. The lines are copied into the holder, so the report itself need not outlive the call.
MessagePanel merge_report_panel(std::string_view shown_file, const MergeReport& r, MergePanelTexts& h) {
    Lines lines(h);
    const std::string file(without_filler_blanks(shown_file));
    if (!r.ok()) {
        lines.add("The copies could not be merged into");
        lines.add_name(file);
        lines.gap();
        lines.addf("%s.", dos_shown(merge_problem_text(r)).c_str());
        // Only a file that could not be opened is reported as unchanged. Any other failure asks
        // for the merge to be run again.
        lines.add(r.status == MergeStatus::CannotOpenFile ? kNothingChanged : kMergeAgain);
    } else {
        // Ideas left out come from two places: those taken out of the merge as a whole, and those
        // each copy had that were not brought back. With 1000 taken out and three copies of 1000
        // each, the line says 4000.
        uint32_t added = 0, left_out = r.taken_out;
        for (const CopyMerge& c : r.copies) {
            added += c.added;
            left_out += c.not_brought_back;
        }
        lines.add("The copies were merged into");
        lines.add_name(file);
        lines.gap();
        lines.addf("Added: %s.", ideas_text(added).c_str());
        if (left_out != 0)
            lines.addf("Deleted on another machine, left out: %s (the trash keeps them).",
                       ideas_text(left_out).c_str());
        const size_t n = r.changed_on_both.size();
        if (n != 0) {
            lines.addf("Changed on both machines, both versions kept: %s,",
                       ideas_text(static_cast<uint32_t>(n)).c_str());
            // The same rule as for the copies' names: 4 changed ideas show two and "... and 2
            // more".
            const size_t shown = n <= kShownNames ? n : kShownNames - 1;
            for (size_t i = 0; i < shown; ++i) {
                const ChangedOnBoth& c = r.changed_on_both[i];
                lines.add_namef("numbers %u and %u: %s", c.kept, c.other, c.title.c_str());
            }
            if (shown < n)
                lines.add_namef("... and %zu more", n - shown);
        }
        // The copies that stay, named up to a few.
        size_t stayed = 0;
        for (const CopyMerge& c : r.copies) {
            // The order of the test matters: a copy that was merged and moved is not counted,
            // while each copy that stays is counted even when it is no longer named. With 5 that
            // stay, two are named, stayed ends at 5 and the last line says 3 more.
            if (c.outcome == CopyOutcome::Merged || ++stayed > 2)
                continue;
            // Fully merged copies were skipped above, so merged() here picks out a copy whose
            // ideas went in but which was not moved away. Both formats take one string, so the
            // reason fits either.
            lines.addf(c.merged() ? "Merged, but it stays where it is (%s):" : "Not merged (%s):",
                       dos_shown(c.reason).c_str());
            lines.add_name(copy_name(c.copy));
        }
        if (stayed > 2)
            lines.addf("... and %zu more copies that stay where they are.", stayed - 2);
        lines.gap();
        lines.addf("The file now holds %s.", ideas_text(r.cards).c_str());
    }
    const MessagePanel panel = lines.panel(kReportCol, 1);
    // The panel was made with one face, so the holder's second face is not part of it.
    h.faces[0] = {continue_face(panel.buttons.row, kReportCol)};
    return panel;
}

// Runs the whole offer in order: find the copies, ask, close the file, merge, report. Each early
// return leaves both the file and the copies untouched.
void offer_conflict_merge(Program& program) {
    const std::string host = active_file_path(program);
    if (host.empty() || is_the_trash(program, host))
        return;
    // The list is taken once, before the question. The merge works on these same copies, so it
    // takes in just what the user was told about.
    const std::vector<std::string> copies = conflict_copies_of(program.fs, host);
    if (copies.empty())
        return;
    // One holder serves both panels in turn. This works because the question is closed before the
    // report's lines overwrite it.
    MergePanelTexts holder;
    ObjectList question = make_merge_question_list();
    // Anything but Merge now, Esc included, ends the offer here.
    if (!ask(program.display, merge_question(program.active_file, copies, holder), question)
             .is(question, kMergeNow))
        return;
    // The file is closed before the merge works on it by path. host is a string of its own, taken
    // earlier, so the path stays usable after the close.
    close_active_file(program);
    const MergeReport report = merge_copies(
        program.fs, program.clock, {host, copies, program.path(kTrashFileName), file_trash_of(program)},
        program.device_errors);
    // The report is shown for success and failure alike. Its answer is ignored, since either way
    // of leaving it only closes the panel.
    ObjectList button = make_continue_button_list();
    (void)ask(program.display, merge_report_panel(program.active_file, report, holder), button);
}

// Gives sample panels built from made-up data, without a display or any file. Everything is
// static, so the returned span and the spans inside the panels stay valid. Each panel needs its
// own holder, because all five exist at once.
std::span<const NamedPanel> merge_offer_panels() {
    static MergePanelTexts holders[5];
    static MessagePanel panels[5];
    static NamedPanel rows[5];
    // The initialiser of a static local runs once, so later calls return the same rows without
    // building them again.
    static const bool built = [] {
        const std::string file = "~/NOTIONEX/very/deep/folder/of/idea/files/RECIPES.CRD";
        const std::string wide_copy =
            "/d/RECIPES.sync-conflict-20270103-211223-32BBNQQ WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW.CRD";
        panels[0] =
            merge_question(file, {"/d/RECIPES.sync-conflict-20270103-211223-32BBNQQ.CRD"}, holders[0]);
        // Five copies take the path that shortens the list of names, with names wide enough to
        // need cutting.
        panels[1] = merge_question(file, std::vector<std::string>(5, wide_copy), holders[1]);
        MergeReport merged;
        merged.copies.resize(3);
        for (CopyMerge& c : merged.copies) {
            c.outcome = CopyOutcome::Merged;
            c.added = 12000;
            c.not_brought_back = 1000;
            c.copy = wide_copy;
        }
        // One copy refused and one merged but not moved bring out both wordings for a copy that
        // stays.
        merged.copies[1].outcome = CopyOutcome::Refused;
        merged.copies[1].reason = "not a card file: the signature is missing";
        merged.copies[2].outcome = CopyOutcome::MergedNotMoved;
        merged.copies[2].reason = "the disk is full";
        merged.taken_out = 1000;
        merged.cards = 65535;
        for (uint32_t i = 0; i < 4; ++i)
            merged.changed_on_both.push_back({std::string(37, 'W'), 65530 + i, 65531 + i, wide_copy});
        panels[2] = merge_report_panel(file, merged, holders[2]);
        MergeReport refused;
        refused.status = MergeStatus::CannotOpenFile;
        refused.reason = std::string(to_string(FileProblem::InUse));
        panels[3] = merge_report_panel(file, refused, holders[3]);
        // This status is not CannotOpenFile, so the panel ends with the advice to merge again,
        // unlike the refused one above.
        MergeReport unwritten;
        unwritten.status = MergeStatus::CannotWrite;
        unwritten.problem = FileProblem::CannotWriteFolder;
        panels[4] = merge_report_panel(file, unwritten, holders[4]);
        rows[0] = {"Merge: a conflict copy", &panels[0], PanelButtons::MergeQuestion};
        rows[1] = {"Merge: five conflict copies", &panels[1], PanelButtons::MergeQuestion};
        rows[2] = {"Merge: what it came to", &panels[2]};
        rows[3] = {"Merge: the file refused", &panels[3]};
        rows[4] = {"Merge: the file not written", &panels[4]};
        return true;
    }();
    (void)built;
    return rows;
}

}  // namespace notionex
