#include "shell/startup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cards/card_file.h"
#include "cards/card_file_leftovers.h"
#include "common/active_file.h"
#include "common/common_lists.h"
#include "common/device_error_panel.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/base/atomic_replace.h"
#include "platform/base/file_problem.h"
#include "platform/display/display.h"
#include "platform/display/font.h"
#include "platform/display/name_fit.h"
#include "platform/display/screen_file.h"
#include "platform/text/dos_charset.h"
#include "shell/draft_offer.h"
#include "shell/main_menu.h"
#include "shell/merge_offer.h"
#include "shell/shell_catalogue.h"
#include "shell/sync_ignore.h"

namespace notionex {
namespace {

// The program's own files: restored from the shipped copies whenever they are
// missing or damaged.
constexpr const char* kScreenFiles[] = {"OVL0001.OVL", "OVL0002.OVL", "OVL0003.OVL"};
struct CardResource {
    const char* name;
    CardLayout (*layout)();
};
constexpr CardResource kCardResources[] = {{"OVL0004.OVL", CardLayout::quote},
                                           {"OVL0005.OVL", CardLayout::resource}};

// A quotation or resource file carries its working name only while its flow runs.
struct WorkingName {
    const char* working;
    const char* stored;
};
constexpr WorkingName kWorkingNames[] = {{"QUOTER.CRD", "OVL0004.OVL"}, {"RESOURCE.CRD", "OVL0005.OVL"}};

bool is_valid_screen_file(FileSystem& fs, const std::string& path) {
    std::vector<uint8_t> bytes;
    ScreenPicture picture;
    return fs.read_whole_file(path, &bytes).is_ok() && decode_screen_file(bytes, &picture);
}

// A quotation or resource file is usable when it opens as a card file of its
// layout and holds cards: an empty one (left by an earlier run whose flow found
// no file) is as good as missing.
bool is_valid_card_resource(FileSystem& fs, Clock& clock, const std::string& path, CardLayout layout) {
    if (!fs.file_exists(path))
        return false;
    // Only read: a data directory that cannot be written keeps its own good
    // copies, which are not told as missing.
    CardFile file(fs, clock);
    file.set_at_name(AtName::RefuseLink);
    if (file.open(CardOpenMode::ReadOnly, path, layout) != OpenStatus::Success)
        return false;
    const bool has_cards = file.count_and_position().count > 0;
    return file.close() == CloseStatus::Success && has_cards;
}

// Collects what start-up could not put in place, as sentences for the user.
class StartProblems {
  public:
    explicit StartProblems(std::vector<std::string>* out) : m_out(out) {}
    void add(const std::string& name, std::string what) {
        if (m_out)
            m_out->push_back(name + ": " + std::move(what));
    }

  private:
    std::vector<std::string>* m_out;
};

std::string reason_of(const FsStatus& s) {
    const std::string_view problem = to_string(problem_of(s, FileRequest::MakeFile));
    return problem.empty() ? s.message() : std::string(problem);
}

// Copies a shipped file into place: written beside the target as TARGET.~NX,
// synced, and renamed over it, so a crash never leaves half a file under the
// real name. The target is replaced as a name: a link there is replaced by the
// copy, and what it pointed to (a user's file, a device, anything outside the
// data directory) is never written. A copy that fails leaves the target as it
// was, to be tried again at the next start, and is told as a problem. A new
// file gets `new_file`'s permissions; one that is replaced keeps its own.
bool install_copy(FileSystem& fs, const std::string& from, const std::string& to, StartProblems& problems,
                  const FileAttributes& new_file) {
    std::vector<uint8_t> bytes;
    if (const FsStatus s = fs.read_whole_file(from, &bytes); !s.is_ok()) {
        problems.add(path_basename(to), "the shipped copy cannot be read (" + s.message() + ")");
        return false;
    }
    if (const ReplaceResult r = replace_with_copy(fs, to, bytes, AtLink::ReplaceLink, nullptr, new_file);
        !r.ok()) {
        problems.add(path_basename(to), "could not be written: " + reason_of(r.status));
        return false;
    }
    return true;
}

// --- The sample idea files ----------------------------------------------------
// They are offered once, at the first start. Those not put in place then (a
// full disk) are named in kSamplesPending, one a line, and tried again at each
// start until they are in place or something of the user's has their name.
constexpr const char* kSamplesPending = "SAMPLES.NXP";

// The sample idea files shipped.
std::vector<std::string> shipped_samples(FileSystem& fs, const std::string& share_dir) {
    std::vector<DirEntry> shipped;
    std::vector<std::string> names;
    if (fs.list_directory(share_dir, &shipped).is_ok())
        for (const auto& e : shipped)
            if (!e.is_directory && e.name.size() > 4 && e.name.ends_with(".CRD"))
                names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// The samples still owed, as the list beside them names them (only shipped
// names count). A link there is not the program's: it is removed, unread.
std::vector<std::string> pending_samples(FileSystem& fs, const std::string& dir,
                                         const std::vector<std::string>& shipped) {
    const std::string path = path_join(dir, kSamplesPending);
    std::unique_ptr<File> file;
    const FsStatus opened = fs.open_no_follow(path, OpenMode::OpenExisting, Access::ReadOnly, &file);
    if (opened.code() == FsCode::IsLink)
        (void)fs.remove(path);
    uint64_t size = 0;
    if (!opened.is_ok() || !file->size(&size).is_ok() || size > 64 * 1024)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t got = 0;
    if (!file->read_at(0, bytes, &got).is_ok())
        return {};
    std::vector<std::string> names;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), got);
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string name(text.substr(0, end));
        if (std::find(shipped.begin(), shipped.end(), name) != shipped.end())
            names.push_back(name);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return names;
}

// Writes the list of the samples still owed, or removes it when none is.
void note_pending_samples(FileSystem& fs, const std::string& dir, const std::vector<std::string>& names) {
    const std::string path = path_join(dir, kSamplesPending);
    if (names.empty()) {
        NameKind kind = NameKind::Missing;
        if (fs.name_kind(path, &kind).is_ok() && kind == NameKind::RegularFile && fs.remove(path).is_ok())
            (void)fs.sync_directory(dir);
        return;
    }
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    (void)replace_with_copy(fs, path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                            AtLink::ReplaceLink);
}

// What stands under the name of one of the program's own files, links not
// followed. A link is replaced by the shipped copy whatever it points to (the
// program would otherwise read and write through it); a folder, FIFO or device
// is left as it is and told.
enum class OwnFile : uint8_t { Check, Replace, LeaveAlone };

// The program's own files are copies of what is shipped for everyone to read
// (share/notionex is world-readable), so they are made the usual way; the
// sample idea files become the user's own idea files, which are private.
const FileAttributes kOwnFileAttributes{};

OwnFile own_file_state(FileSystem& fs, const std::string& path, StartProblems& problems) {
    NameKind kind = NameKind::Missing;
    if (!fs.name_kind(path, &kind).is_ok())
        return OwnFile::Check;
    switch (kind) {
        case NameKind::Missing:
        case NameKind::RegularFile:
            return OwnFile::Check;
        case NameKind::Link:
            return OwnFile::Replace;
        case NameKind::Directory:
        case NameKind::Other:
            break;
    }
    problems.add(path_basename(path),
                 "not a file but a folder, a device or a pipe; it was left as it is and is not used");
    return OwnFile::LeaveAlone;
}

// --- The panel of what could not be put in place (pixels relative to it) -----
constexpr CellRect kProblemsPanel{7, 8, 32, 72};
constexpr int kProblemsX = 20, kHeadlineY = 18, kFirstLineY = 44, kLinePitch = 14, kProblemsAdviceY = 130;
constexpr int kLineRoom = (kProblemsPanel.right - kProblemsPanel.left + 1) * kCellSize - 2 * kProblemsX;
constexpr size_t kShownProblems = 5;
constexpr std::string_view kProblemsHeadline =
    "Sorry!  NOTIONEX could not put all of its own files in place:";
constexpr std::string_view kProblemsAdvice =
    "It goes on without them and tries again at its next start.\rIf the disk is full, free some space first.";
constexpr PanelCell kProblemsButton{22, 27};

}  // namespace

MessagePanel start_problems_panel(const std::vector<std::string>& problems, StartProblemTexts& h) {
    const Font* small = &font(FontId::HelvNarrow8pt);
    size_t n = 0;
    h.texts[n++] = {FontId::HelvNarrow12, kProblemsX, kHeadlineY, kProblemsHeadline};
    // With more than fit, the last line says how many more there are.
    const size_t shown = problems.size() <= kShownProblems ? problems.size() : kShownProblems - 1;
    for (size_t i = 0; i < shown; ++i)
        h.lines[i] = std::string(start_that_fits(small, dos_shown(problems[i]), kLineRoom));
    if (shown < problems.size())
        h.lines[shown] = "... and " + std::to_string(problems.size() - shown) + " more.";
    for (size_t i = 0; i < std::min(problems.size(), kShownProblems); ++i)
        h.texts[n++] = {FontId::HelvNarrow8pt, kProblemsX, kFirstLineY + static_cast<int>(i) * kLinePitch,
                        h.lines[i]};
    h.texts[n++] = {FontId::HelvNarrow12, kProblemsX, kProblemsAdviceY, kProblemsAdvice};
    h.faces = {{{continue_face(kProblemsButton.row, kProblemsButton.col)}}};
    return {kProblemsPanel, PanelStyle::Message, std::span<const PanelText>(h.texts.data(), n), h.faces,
            kProblemsButton};
}

std::span<const NamedPanel> start_problems_panels() {
    static StartProblemTexts few, many;
    static MessagePanel panels[2];
    static NamedPanel rows[2];
    static const bool built = [] {
        const std::string wide =
            "OVL0003.OVL: could not be written: No space left on device (WWWWWWWWWWWWWWWWWWWW"
            "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW)";
        const std::vector<std::string> five(kShownProblems, wide);
        const std::vector<std::string> nine(9, wide);
        panels[0] = start_problems_panel(five, few);
        panels[1] = start_problems_panel(nine, many);
        rows[0] = {"Start: files not put in place", &panels[0]};
        rows[1] = {"Start: files not put in place, and more", &panels[1]};
        return true;
    }();
    (void)built;
    return rows;
}

bool prepare_data_directory(FileSystem& fs, Clock& clock, const StartOptions& options, std::string* error,
                            std::vector<std::string>* problem_list) {
    StartProblems problems(problem_list);
    const std::string& dir = options.work_dir;
    // A directory that is not there yet, or is there but holds nothing (made
    // for the program beforehand; hidden entries a desktop leaves do not
    // count), is a first start.
    const bool missing = !fs.directory_exists(dir);
    std::vector<DirEntry> present;
    const bool first_start = missing || (fs.list_directory(dir, &present).is_ok() &&
                                         std::all_of(present.begin(), present.end(), [](const DirEntry& e) {
                                             return e.name.starts_with('.');
                                         }));
    if (missing) {
        // The ideas in it are personal: a new data directory is its owner's
        // alone (one that is there keeps the permissions it has).
        const FsStatus s = fs.create_directories(dir, FolderAccess::OwnerOnly);
        if (!s.is_ok()) {
            *error = "cannot create the data directory " + dir + ": " + s.message();
            return false;
        }
    }
    // The samples owed are noted before anything else is written, so that a
    // disk that fills up on the way still has them tried again.
    const std::vector<std::string> samples = shipped_samples(fs, options.share_dir);
    const std::vector<std::string> owed = first_start ? samples : pending_samples(fs, dir, samples);
    if (first_start)
        note_pending_samples(fs, dir, owed);
    // Temporary files that a run which stopped left behind (a live program's
    // are locked and stay).
    (void)remove_leftovers(fs, dir);
    for (const auto& w : kWorkingNames) {
        const std::string working = path_join(dir, w.working);
        const std::string stored = path_join(dir, w.stored);
        // The working name is the program's own only while its flow runs: a
        // link there is no file it left, and would be opened and written
        // through by that flow, so the name is removed (what it points to
        // stays as it is). A folder, FIFO or device there is told.
        NameKind kind = NameKind::Missing;
        if (!fs.name_kind(working, &kind).is_ok())
            continue;
        if (kind == NameKind::Link)
            (void)fs.remove(working);
        else if (kind == NameKind::Directory || kind == NameKind::Other)
            problems.add(w.working, "not a file but a folder, a device or a pipe; it was left as it is");
        else if (kind == NameKind::RegularFile && !fs.file_exists(stored))
            (void)fs.rename(working, stored);
    }
    for (const char* name : kScreenFiles) {
        const std::string target = path_join(dir, name);
        const OwnFile state = own_file_state(fs, target, problems);
        if (state == OwnFile::Replace || (state == OwnFile::Check && !is_valid_screen_file(fs, target)))
            install_copy(fs, path_join(options.share_dir, name), target, problems, kOwnFileAttributes);
    }
    for (const auto& r : kCardResources) {
        const std::string target = path_join(dir, r.name);
        const std::string shipped = path_join(options.share_dir, r.name);
        if (!fs.file_exists(shipped))
            continue;
        const OwnFile state = own_file_state(fs, target, problems);
        if (state == OwnFile::Replace ||
            (state == OwnFile::Check && !is_valid_card_resource(fs, clock, target, r.layout())))
            install_copy(fs, shipped, target, problems, kOwnFileAttributes);
    }
    // The sample idea files owed: whatever stands under a name already (even
    // a link that points nowhere) is the user's and stays; a sample that could
    // not be written stays owed.
    std::vector<std::string> still_owed;
    for (const std::string& name : owed) {
        const std::string target = path_join(dir, name);
        NameKind kind = NameKind::Other;
        if (fs.name_kind(target, &kind).is_ok() && kind == NameKind::Missing &&
            !install_copy(fs, path_join(options.share_dir, name), target, problems,
                          private_file_attributes()))
            still_owed.push_back(name);
    }
    if (first_start || still_owed != owed)
        note_pending_samples(fs, dir, still_owed);
    // What a sync engine should leave where it is, last: without it the
    // program works all the same, so a failure is no start problem (it is
    // tried again at the next start).
    (void)write_sync_ignore(fs, dir);
    return true;
}

RunEnd run_notionex(Presenter& presenter, FileSystem& fs, Clock& clock, const StartOptions& options) {
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    // A full disk or a medium gone is put to the user, who may fix it and try
    // again. Made before the program, whose card files it must outlive.
    DeviceErrorPanel device_errors(display);
    Program program(display, fs, clock, options.work_dir);
    if (!options.drafts_dir.empty())
        program.drafts_dir = options.drafts_dir;
    program.config_dir = options.config_dir;
    program.settings = options.settings;
    program.printer = make_printer_port(fs, options.printer, options.work_dir);
    program.device_errors = &device_errors;
    program.active_card.set_device_error_handler(&device_errors);
    try {
        display.clear_screen();
        display.flush();
        // The top strip of the display is kept around each screen file.
        const PixelRect strip{0, 0, kScreenWidth - 1, 15};
        for (const auto& [name, mode] : {std::pair{"OVL0001.OVL", 1}, std::pair{"OVL0002.OVL", 0}}) {
            const auto saved = display.save_pixels(strip);
            (void)run_screen_file(display, fs, program.path(name), mode);
            display.restore_pixels(strip, saved);
        }
        // The panels of the start (a refused file, what could not be put in
        // place, conflict copies, a kept draft) stand on the last title
        // screen's ground alone: its colour takes the whole screen, so that no
        // dark band lies above them and no edge of the title's boxes shows
        // beside a panel of another size. The main menu draws its own screen.
        const auto ground = static_cast<Colour>(display.frame_buffer().at(0, strip.y2 + 1));
        display.fill(PixelRect{0, 0, kScreenWidth - 1, kScreenHeight - 1}, number_of_colour(ground));
        display.recolour_pair() = RecolourPair{14, 8, 0};
        set_active_file(program, options.active_file, options.active_host);
        if (!options.refused_file.empty()) {
            CannotOpenTexts texts;
            show_message_panel(program, start_file_refused_panel(options.refused_file, options.refused_status,
                                                                 texts, options.refused_repair));
        }
        if (!options.start_problems.empty()) {
            StartProblemTexts texts;
            (void)show_message_panel(program, start_problems_panel(options.start_problems, texts));
        }
        // Conflict copies a sync engine left beside the file it starts with.
        offer_conflict_merge(program);
        // A draft left by a run that did not end is offered before the main menu.
        offer_draft(program);
        run_main_menu(program);
        (void)run_screen_file(display, fs, program.path("OVL0003.OVL"), 1);
        return RunEnd::Exited;
    } catch (const QuitRequested&) {
        close_active_file(program);
        return RunEnd::QuitRequested;
    }
}

}  // namespace notionex
