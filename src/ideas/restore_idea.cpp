// Restore on the view screen of an idea of the trash: the idea back at the end
// of its own file, and a panel that says how it went.
#include "ideas/restore_idea.h"

#include <cctype>

#include "common/active_file.h"
#include "common/common_lists.h"
#include "platform/display/file_dialog.h"
#include "platform/display/name_fit.h"

namespace notionex {
namespace {

// Pixels relative to the panel.
constexpr CellRect kPanel{9, 12, 30, 66};
constexpr FontId kFont = FontId::HelvNarrow12;
constexpr int kTextX = 20, kTextY = 22;
constexpr int kTextRoom = (kPanel.right - kPanel.left) * kCellSize - 2 * kTextX;
constexpr PanelCell kButton{18, 23};

constexpr std::string_view kBack = "The idea is back in the file it came from, at the\rend of its ideas:";
constexpr std::string_view kBackAfter = "It has left the trash.";
constexpr std::string_view kThereAlready =
    "The idea was in the file it came from already (a\rrestore or a delete was cut short):";
constexpr std::string_view kThereAlreadyAfter = "It has only been taken out of the trash.";
constexpr std::string_view kNotRestored = "Sorry!  The idea has NOT been restored.";
constexpr std::string_view kStillInTheTrash = "It is still in the trash, as it was.";
constexpr std::string_view kFileGone =
    "The file it came from is not there any more (it\rwas renamed or removed):";
constexpr std::string_view kFileGoneAfter =
    "It is still in the trash.  Give a file that name\r(CREATE or RENAME in the FILE MANAGER), or put\r"
    "the idea in another file with crdtool restore.";
constexpr std::string_view kFileNotKnown =
    "The file it came from is not known.\r\rIt is still in the trash: crdtool restore can put\rit in a "
    "file you name (--to FILE).";
constexpr std::string_view kTrashChanged =
    "It is not in the trash any more: another program\rhas changed the trash since the idea was shown.";

// The panel's whole text for a restore that came to `r`.
std::string text_for(const TrashResult& r, std::string_view file) {
    const std::string named =
        "\r\r" + std::string(end_that_fits(&font(kFont), without_filler_blanks(file), kTextRoom)) + "\r\r";
    switch (r.status) {
        case TrashStatus::Success:
            return r.already_there ? std::string(kThereAlready) + named + std::string(kThereAlreadyAfter)
                                   : std::string(kBack) + named + std::string(kBackAfter);
        case TrashStatus::TargetGone:
            return std::string(kNotRestored) + "\r\r" + std::string(kFileGone) + named +
                   std::string(kFileGoneAfter);
        case TrashStatus::NoTarget:
            return std::string(kNotRestored) + "\r\r" + std::string(kFileNotKnown);
        case TrashStatus::NoSuchCard:
            return std::string(kNotRestored) + "\r\r" + std::string(kTrashChanged);
        default:
            break;
    }
    std::string reason = trash_problem_text(r);
    if (!reason.empty())
        reason.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(reason.front())));
    return std::string(kNotRestored) + "\r\r" + wrapped_to_fit(font(kFont), reason + ".", kTextRoom) +
           "\r\r" + std::string(kStillInTheTrash);
}

}  // namespace

MessagePanel restore_result_panel(const TrashResult& result, std::string_view file, RestoreTexts& texts) {
    texts.text = text_for(result, file);
    texts.texts = {{{kFont, kTextX, kTextY, texts.text}}};
    texts.faces = {{{continue_face(kButton.row, kButton.col)}}};
    return {kPanel, PanelStyle::Message, texts.texts, texts.faces, kButton};
}

void restore_shown_idea(Program& p) {
    CardStamp stamp;
    const bool known = p.active_card.read_stamp(&stamp) == CardStatus::Success;
    const uint32_t number = p.active_card.count_and_position().position;
    close_active_file(p);
    TrashResult result;
    if (known)
        result = restore_from_trash(p.fs, p.clock, p.path(kTrashFileName), number, {}, &stamp);
    else
        result.status = TrashStatus::NoSuchCard;
    RestoreTexts texts;
    const std::string file =
        result.target.empty() ? std::string() : shown_file_path(result.target, session_home());
    show_message_panel(p, restore_result_panel(result, file, texts));
}

std::span<const NamedPanel> restore_idea_panels() {
    const auto with = [](TrashStatus status, bool already = false, FileProblem problem = FileProblem::None) {
        TrashResult r;
        r.status = status;
        r.already_there = already;
        r.problem = problem;
        r.origins_name = "TRASH.NXT";
        return r;
    };
    static const TrashResult kOutcomes[] = {
        with(TrashStatus::Success),
        with(TrashStatus::Success, true),
        with(TrashStatus::TargetGone),
        with(TrashStatus::NoTarget),
        with(TrashStatus::NoSuchCard),
        with(TrashStatus::CannotOpenTarget, false, FileProblem::CannotWriteFolder),
        with(TrashStatus::CannotWriteOrigins, false, FileProblem::CannotWriteFolder),
        with(TrashStatus::CannotOpenTrash, false, FileProblem::CannotWriteFolder),
    };
    constexpr size_t kCount = std::size(kOutcomes);
    static std::array<RestoreTexts, kCount> texts;
    static std::array<MessagePanel, kCount> panels;
    static std::array<NamedPanel, kCount> rows;
    static const bool built = [&] {
        for (size_t i = 0; i < kCount; ++i) {
            panels[i] = restore_result_panel(
                kOutcomes[i], "/home/someone/NOTIONEX/very/deep/folder/of/idea/files/RECIPES.CRD", texts[i]);
            rows[i] = {"View: Restore from the trash", &panels[i]};
        }
        return true;
    }();
    (void)built;
    return rows;
}

}  // namespace notionex
