// Opening the active file for a flow that works on its ideas, and the panel that
// says why when the file cannot hold ideas, instead of going on as if it were
// empty.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/held_elsewhere_question.h"
#include "common/message_panel.h"
#include "common/start_file.h"
#include "platform/display/name_fit.h"

namespace notionex {
namespace {

// The texts that name the file and the reason are filled in when the panel is
// shown (pixels relative to the panel).
constexpr CellRect kCannotOpenPanel{12, 16, 31, 60};
constexpr std::string_view kCannotOpenText = "Sorry!  The active file cannot be used for ideas:";
constexpr std::string_view kCannotOpenAdvice =
    "Please choose the File Icon from the main menu\rand select another idea file.";
constexpr int kCannotOpenX = 20, kCannotOpenY = 22;
constexpr int kCannotOpenNameRoom = 280;
constexpr PanelCell kCannotOpenButton{16, 17};
// A damaged file that repair can make whole: the reason says so in lines
// that fit the panel, which grows by the lines it takes beyond one.
constexpr int kCannotOpenTextRoom = 320;
constexpr int kCannotOpenAdviceGap = 28;  // from the reason's first line to the advice, beyond its lines
// The same panel for a file that can only be read.
constexpr std::string_view kReadOnlyText = "Note: the active file can only be read:";
constexpr std::string_view kReadOnlyAdvice =
    "Its ideas can be viewed, found and printed, but\rnot added, edited or deleted.";
// The same panel for a file named at start that could not be taken.
constexpr std::string_view kStartFileText = "Sorry!  The file you opened cannot be used:";
constexpr std::string_view kStartFileAdvice =
    "NOTIONEX starts with no active file: choose the\rFile Icon from the main menu to select one.";

std::string_view why_not_opened(OpenStatus status, FileProblem problem) {
    if (const std::string_view sentence = problem_sentence(problem); !sentence.empty())
        return sentence;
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
        case OpenStatus::HeldElsewhere:
            return "It is open on another machine.";
        case OpenStatus::NotFound:
        case OpenStatus::Success:
            break;
    }
    return "It cannot be opened.";
}

// A headline, the end of the file's name that fits, the reason and what to do,
// over a Continue button; `extra_rows` more rows for a reason of more lines.
MessagePanel file_refused_panel(std::string_view headline, std::string_view file, std::string_view reason,
                                std::string_view advice, std::array<PanelText, 4>& texts,
                                std::span<const PanelFace> faces, int extra_rows = 0) {
    const Font& name_font = font(FontId::HelvNarrow8pt);
    const int reason_lines = 1 + static_cast<int>(std::count(reason.begin(), reason.end(), '\r'));
    const int advice_y = kCannotOpenY + 36 + (reason_lines - 1) * font(FontId::HelvNarrow12).line_spacing +
                         kCannotOpenAdviceGap;
    texts = {{
        {FontId::HelvNarrow12, kCannotOpenX, kCannotOpenY, headline},
        {FontId::HelvNarrow8pt, kCannotOpenX, kCannotOpenY + 20,
         value_shown(end_that_fits(&name_font, without_filler_blanks(file), kCannotOpenNameRoom))},
        {FontId::HelvNarrow12, kCannotOpenX, kCannotOpenY + 36, reason},
        {FontId::HelvNarrow12, kCannotOpenX, advice_y, advice},
    }};
    // Downwards while the screen has room, then upwards.
    constexpr int kLastRow = kScreenHeight / kCellSize - 1;
    const int up = std::max(0, kCannotOpenPanel.bottom + extra_rows - kLastRow);
    const CellRect rect{kCannotOpenPanel.top - up, kCannotOpenPanel.left,
                        kCannotOpenPanel.bottom + extra_rows - up, kCannotOpenPanel.right};
    return {
        rect, PanelStyle::Message, texts, faces, {kCannotOpenButton.row + extra_rows, kCannotOpenButton.col}};
}

constexpr PanelFace kCannotOpenFaces[] = {{continue_face(kCannotOpenButton.row, kCannotOpenButton.col)}};

// A damaged file that repair can make whole: what is wrong, then on a line of
// its own what repair would do, in lines that fit, the panel grown by them.
MessagePanel damaged_file_panel(std::string_view headline, std::string_view file, std::string_view advice,
                                const RepairOutlookText& repair, CannotOpenTexts& texts) {
    const Font& f = font(FontId::HelvNarrow12);
    texts.reason = wrapped_to_fit(f, "It is damaged: " + repair.damage + ".", kCannotOpenTextRoom) + "\r" +
                   wrapped_to_fit(f, "\"crdtool repair\" " + repair.remedy + ". Nothing has been changed.",
                                  kCannotOpenTextRoom);
    const int more_lines = static_cast<int>(std::count(texts.reason.begin(), texts.reason.end(), '\r'));
    const int extra_rows = (more_lines * f.line_spacing + kCellSize - 1) / kCellSize;
    texts.faces =
        std::array{PanelFace{continue_face(kCannotOpenButton.row + extra_rows, kCannotOpenButton.col)}};
    return file_refused_panel(headline, file, texts.reason, advice, texts.texts, texts.faces, extra_rows);
}

}  // namespace

MessagePanel cannot_open_panel(std::string_view active_file, OpenStatus status, FileProblem problem,
                               CannotOpenTexts& texts, const RepairOutlook* outlook) {
    const RepairOutlookText repair = outlook != nullptr ? repair_outlook_text(*outlook) : RepairOutlookText{};
    if (repair.remedy.empty()) {
        return file_refused_panel(kCannotOpenText, active_file, why_not_opened(status, problem),
                                  kCannotOpenAdvice, texts.texts, kCannotOpenFaces);
    }
    return damaged_file_panel(kCannotOpenText, active_file, kCannotOpenAdvice, repair, texts);
}

MessagePanel start_file_refused_panel(std::string_view file, StartFileStatus status, CannotOpenTexts& texts,
                                      const RepairOutlookText& repair) {
    if (status == StartFileStatus::NotIdeaFile && !repair.remedy.empty())
        return damaged_file_panel(kStartFileText, file, kStartFileAdvice, repair, texts);
    std::string_view reason = "It is not an idea file, or it is damaged.";
    switch (status) {
        case StartFileStatus::Missing:
            reason = "There is no such file.";
            break;
        case StartFileStatus::Folder:
            reason = "It is a folder, not an idea file.";
            break;
        case StartFileStatus::Unreadable:
            reason = "It cannot be read.";
            break;
        case StartFileStatus::NotIdeaFile:
        case StartFileStatus::Accepted:
            break;
    }
    return file_refused_panel(kStartFileText, file, reason, kStartFileAdvice, texts.texts, kCannotOpenFaces);
}

MessagePanel read_only_panel(std::string_view active_file, FileProblem problem,
                             std::array<PanelText, 4>& texts) {
    std::string_view reason = problem_sentence(problem);
    if (reason.empty())
        reason = "It cannot be written.";
    return file_refused_panel(kReadOnlyText, active_file, reason, kReadOnlyAdvice, texts, kCannotOpenFaces);
}

namespace {

// A file that could be read if only it were not opened for writing.
bool only_writing_failed(OpenStatus status, FileProblem problem) {
    return (status == OpenStatus::CannotCreate || status == OpenStatus::NotCardFile) &&
           (problem == FileProblem::CannotWriteFolder || problem == FileProblem::ReadOnlyFile ||
            problem == FileProblem::DiskFull);
}

// What open_active_file does with a file that cannot be opened as `use` asks.
bool refuse_active_file(Program& p, const std::string& path, FileUse use, OpenStatus st,
                        FileProblem problem) {
    if (use == FileUse::Read && only_writing_failed(st, problem) &&
        p.active_card.open(CardOpenMode::ReadOnly, path, p.ideas) == OpenStatus::Success) {
        if (p.told_read_only != path) {
            p.told_read_only = path;
            std::array<PanelText, 4> texts;
            show_message_panel(p, read_only_panel(p.active_file, problem, texts));
        }
        return true;
    }
    // A file refused as damaged: what repair would make of it.
    std::optional<RepairOutlook> outlook;
    if (st == OpenStatus::NotCardFile && problem_sentence(problem).empty())
        outlook = repair_outlook(p.fs, path, &p.ideas);
    CannotOpenTexts texts;
    show_message_panel(p,
                       cannot_open_panel(p.active_file, st, problem, texts, outlook ? &*outlook : nullptr));
    return false;
}

}  // namespace

bool open_active_file(Program& p, FileUse use) {
    const std::string path = active_file_path(p);
    // A file open on another machine that the user chose to read only is
    // read so again, without asking at every flow.
    if (use == FileUse::Read && p.read_only_elsewhere == path) {
        if (p.active_card.open(CardOpenMode::ReadOnly, path, p.ideas) == OpenStatus::Success)
            return true;
        p.read_only_elsewhere.clear();
    }
    OpenStatus st = p.active_card.open(CardOpenMode::OpenOrCreate, path, p.ideas);
    if (st == OpenStatus::HeldElsewhere) {
        const WorkIndexHolder holder = *p.active_card.held_elsewhere();
        switch (ask_about_file_held_elsewhere(p, holder)) {
            case HeldElsewhereAnswer::ReadOnly:
                p.read_only_elsewhere = path;
                // A flow that is to change the file does not start.
                return use == FileUse::Read &&
                       p.active_card.open(CardOpenMode::ReadOnly, path, p.ideas) == OpenStatus::Success;
            case HeldElsewhereAnswer::TakeOver:
                p.read_only_elsewhere.clear();
                p.active_card.take_over_next_open();
                st = p.active_card.open(CardOpenMode::OpenOrCreate, path, p.ideas);
                break;
            case HeldElsewhereAnswer::Cancel:
                return false;
        }
    }
    // A flow that is to change the file has its work files made at once, so
    // that a file it could not change is refused before anything is typed; a
    // flow that only reads writes nothing.
    if (st == OpenStatus::Success && use == FileUse::Change && !p.active_card.prepare_changes().is_ok()) {
        const FileProblem cannot_write = p.active_card.last_problem();
        (void)p.active_card.close();
        return refuse_active_file(p, path, use, OpenStatus::NotCardFile, cannot_write);
    }
    if (st == OpenStatus::Success)
        return true;
    return refuse_active_file(p, path, use, st, p.active_card.last_problem());
}

}  // namespace notionex
