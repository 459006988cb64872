// Restore on the view screen of an idea of the trash: the idea back at the end
// of its own file, and a panel that says how it went.
#include "ideas/restore_idea.h"

#include <cctype>

#include "cards/file_trash.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/trash_places.h"
#include "ideas/ideas_catalogue.h"
#include "platform/display/file_dialog.h"
#include "platform/display/name_fit.h"

namespace notionex {
namespace {

// Pixels relative to the panel.
constexpr CellRect kPanel{9, 12, 30, 66};
constexpr FontId kFont = FontId::HelvNarrow12;
constexpr int kTextX = 20, kTextY = 22;
// The width left for text: the panel's 54 columns in pixels, less a margin of kTextX (20 pixels)
// on the left and the same on the right. File names are cut and reasons are wrapped to this width.
constexpr int kTextRoom = (kPanel.right - kPanel.left) * kCellSize - 2 * kTextX;
constexpr PanelCell kButton{18, 23};

// These fixed texts carry their own line breaks, since only the reason of a failure is wrapped by
// code. A text ending in a colon is followed by the file's name on a line of its own.
constexpr std::string_view kBack = "The idea is back in the file it came from, at the\rend of its ideas:";
constexpr std::string_view kBackAfter = "It has left the trash.";
constexpr std::string_view kThereAlready =
    "The idea was in the file it came from already (a\rrestore or a delete was cut short):";
constexpr std::string_view kThereAlreadyAfter = "It has only been taken out of the trash.";
constexpr std::string_view kNotRestored = "Sorry!  The idea has NOT been restored.";
constexpr std::string_view kStillInTheTrash = "It is still in the trash, as it was.";
constexpr std::string_view kFileGone =
    "The file it came from is not there any more (it\rwas renamed or removed):";
// What brings the idea back all the same: its file from the trash folder, or
// a file under its name, or another file.
constexpr std::string_view kFileInTheTrashFolder =
    "It is still in the trash.  Its file was deleted and is\rkept in the folder TRASH: SELECT it there in the\r"
    "FILE MANAGER to bring it back, then Restore the idea.";
constexpr std::string_view kFileGoneAfter =
    "It is still in the trash.  Give a file that name\r(CREATE or RENAME in the FILE MANAGER), or put\r"
    "the idea in another file with crdtool restore.";
constexpr std::string_view kFileNotKnown =
    "The file it came from is not known.\r\rIt is still in the trash: crdtool restore can put\rit in a "
    "file you name (--to FILE).";
constexpr std::string_view kTrashChanged =
    "It is not in the trash any more: another program\rhas changed the trash since the idea was shown.";

// The panel's whole text for a restore that came to `r`.
std::string text_for(const TrashResult& r, std::string_view file, GoneFile gone) {
    // A path too long for the line keeps its end, so the file's own name stays readable. Only the
    // Success and TargetGone texts use this piece; for the other outcomes `file` may be empty.
    const std::string named =
        "\r\r" + std::string(end_that_fits(&font(kFont), without_filler_blanks(file), kTextRoom)) + "\r\r";
    switch (r.status) {
        case TrashStatus::Success:
            return r.already_there ? std::string(kThereAlready) + named + std::string(kThereAlreadyAfter)
                                   : std::string(kBack) + named + std::string(kBackAfter);
        // The advice depends on `gone`: a file that lies in the trash folder can be selected
        // there, while otherwise the user has to supply a file of that name.
        case TrashStatus::TargetGone:
            return std::string(kNotRestored) + "\r\r" + std::string(kFileGone) + named +
                   std::string(gone == GoneFile::InTheTrashFolder ? kFileInTheTrashFolder : kFileGoneAfter);
        case TrashStatus::NoTarget:
            return std::string(kNotRestored) + "\r\r" + std::string(kFileNotKnown);
        case TrashStatus::NoSuchCard:
            return std::string(kNotRestored) + "\r\r" + std::string(kTrashChanged);
        // Every other status is a failure explained by its reason, put together below the switch.
        default:
            break;
    }
    std::string reason = trash_problem_text(r);
    // The reason becomes a sentence of its own, so its first letter is raised. The emptiness test
    // guards front(), and the cast keeps a negative char out of toupper, which is undefined for
    // it.
    if (!reason.empty())
        reason.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(reason.front())));
    // The full stop is added before wrapping, so that it counts towards the width of the last
    // line.
    return std::string(kNotRestored) + "\r\r" + wrapped_to_fit(font(kFont), reason + ".", kTextRoom) +
           "\r\r" + std::string(kStillInTheTrash);
}

}  // namespace

// The panel refers to the text, rows and button face held in `texts`, so the caller must keep that
// object alive and in place for as long as the panel is used. The string is stored first because
// the row is then made from it.
MessagePanel restore_result_panel(const TrashResult& result, std::string_view file, RestoreTexts& texts,
                                  GoneFile gone) {
    texts.text = text_for(result, file, gone);
    texts.texts = {{{kFont, kTextX, kTextY, texts.text}}};
    texts.faces = {{{continue_face(kButton.row, kButton.col)}}};
    return {kPanel, PanelStyle::Message, texts.texts, texts.faces, kButton};
}

// Needs the trash open as the active file with the idea to restore as its current card; the file
// is closed on return, whatever the outcome.
void restore_shown_idea(Program& p) {
    CardStamp stamp;
    // The stamp and the position both come from the open file, so they are read before it is
    // closed. An unreadable stamp means no restore is tried, and the panel reports the idea as no
    // longer in the trash.
    const bool known = p.active_card.read_stamp(&stamp) == CardStatus::Success;
    const uint32_t number = p.active_card.count_and_position().position;
    close_active_file(p);
    TrashResult result;
    if (known)
        result = restore_from_trash(p.fs, p.clock, p.path(kTrashFileName), number, {}, &stamp);
    else
        result.status = TrashStatus::NoSuchCard;
    // A file deleted in the file manager can come back from the trash folder.
    const GoneFile gone = result.status == TrashStatus::TargetGone &&
                                  find_trashed_file(p.fs, file_trash_of(p), result.target).has_value()
                              ? GoneFile::InTheTrashFolder
                              : GoneFile::Elsewhere;
    // Declared here so that it outlives the panel built from it in the call below.
    RestoreTexts texts;
    const std::string file =
        result.target.empty() ? std::string() : shown_file_path(result.target, session_home());
    show_message_panel(p, restore_result_panel(result, file, texts, gone));
}

std::span<const NamedPanel> restore_idea_panels() {
    struct Outcome {
        TrashStatus status;
        bool already = false;
        FileProblem problem = FileProblem::None;
        GoneFile gone = GoneFile::Elsewhere;
    };
    // One row for each text the panel can show; the last three statuses take the default branch of
    // text_for, where the reason is wrapped.
    static constexpr Outcome kOutcomes[] = {
        {TrashStatus::Success},
        {TrashStatus::Success, true},
        {TrashStatus::TargetGone},
        {TrashStatus::TargetGone, false, FileProblem::None, GoneFile::InTheTrashFolder},
        {TrashStatus::NoTarget},
        {TrashStatus::NoSuchCard},
        {TrashStatus::CannotOpenTarget, false, FileProblem::CannotWriteFolder},
        {TrashStatus::CannotWriteOrigins, false, FileProblem::CannotWriteFolder},
        {TrashStatus::CannotOpenTrash, false, FileProblem::CannotWriteFolder},
    };
    constexpr size_t kCount = std::size(kOutcomes);
    // The three arrays are static because the rows point to the panels, the panels refer to the
    // texts, and the returned span refers to the rows.
    static std::array<RestoreTexts, kCount> texts;
    static std::array<MessagePanel, kCount> panels;
    static std::array<NamedPanel, kCount> rows;
    // The initialiser of a static local runs once, so later calls return the same rows without
    // building them again.
    static const bool built = [&] {
        for (size_t i = 0; i < kCount; ++i) {
            TrashResult r;
            r.status = kOutcomes[i].status;
            r.already_there = kOutcomes[i].already;
            r.problem = kOutcomes[i].problem;
            r.origins_name = "TRASH.NXT";
            // The long path makes the name line use the cut to kTextRoom in the outcomes that show
            // a name.
            panels[i] =
                restore_result_panel(r, "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES.CRD",
                                     texts[i], kOutcomes[i].gone);
            rows[i] = {"View: Restore from the trash", &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

}  // namespace notionex
