#include "shell/startup.h"

#include <cstdlib>
#include <cstring>

#include "cards/card_file.h"
#include "cards/card_file_leftovers.h"
#include "common/active_file.h"
#include "common/device_error_panel.h"
#include "common/message_panel.h"
#include "common/program.h"
#include "platform/atomic_replace.h"
#include "platform/display/display.h"
#include "platform/display/screen_file.h"
#include "shell/draft_offer.h"
#include "shell/main_menu.h"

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
    CardFile file(fs, clock);
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
        return false;
    const bool has_cards = file.count_and_position().count > 0;
    return file.close() == CloseStatus::Success && has_cards;
}

// Copies a shipped file into place: written beside the target as TARGET.~NX,
// synced, and renamed over it, so a crash never leaves half a file under the
// real name. A copy that fails leaves the target as it was, to be tried again
// at the next start.
void install_copy(FileSystem& fs, const std::string& from, const std::string& to) {
    std::vector<uint8_t> bytes;
    if (!fs.read_whole_file(from, &bytes).is_ok())
        return;
    (void)replace_with_copy(fs, to, bytes);
}

}  // namespace

std::string default_data_directory() {
    if (const char* home = std::getenv("NOTIONEX_HOME"); home && *home)
        return home;
    const char* user_home = std::getenv("HOME");
    return path_join(user_home && *user_home ? user_home : ".", "NOTIONEX");
}

bool prepare_data_directory(FileSystem& fs, Clock& clock, const StartOptions& options, std::string* error) {
    const std::string& dir = options.work_dir;
    const bool first_start = !fs.directory_exists(dir);
    if (first_start) {
        const FsStatus s = fs.create_directories(dir);
        if (!s.is_ok()) {
            *error = "cannot create the data directory " + dir + ": " + s.message();
            return false;
        }
    }
    // Temporary files that a run which stopped left behind (a live program's
    // are locked and stay).
    (void)remove_leftovers(fs, dir);
    for (const auto& w : kWorkingNames) {
        const std::string working = path_join(dir, w.working);
        const std::string stored = path_join(dir, w.stored);
        if (fs.file_exists(working) && !fs.file_exists(stored))
            (void)fs.rename(working, stored);
    }
    for (const char* name : kScreenFiles) {
        const std::string target = path_join(dir, name);
        if (!is_valid_screen_file(fs, target))
            install_copy(fs, path_join(options.share_dir, name), target);
    }
    for (const auto& r : kCardResources) {
        const std::string target = path_join(dir, r.name);
        const std::string shipped = path_join(options.share_dir, r.name);
        if (fs.file_exists(shipped) && !is_valid_card_resource(fs, clock, target, r.layout()))
            install_copy(fs, shipped, target);
    }
    if (first_start) {
        // The sample idea files are offered once, when the directory is new.
        std::vector<DirEntry> shipped;
        if (fs.list_directory(options.share_dir, &shipped).is_ok()) {
            for (const auto& e : shipped) {
                if (e.is_directory || e.name.size() < 4 || e.name.substr(e.name.size() - 4) != ".CRD")
                    continue;
                const std::string target = path_join(dir, e.name);
                if (!fs.file_exists(target))
                    install_copy(fs, path_join(options.share_dir, e.name), target);
            }
        }
    }
    return true;
}

RunEnd run_notionex(Presenter& presenter, FileSystem& fs, Clock& clock, const StartOptions& options) {
    Display display(presenter);
    presenter.attach(&display.frame_buffer());
    // A full disk or a medium gone is put to the user, who may fix it and try
    // again. Made before the program, whose card files it must outlive.
    DeviceErrorPanel device_errors(display);
    Program program(display, fs, clock, options.work_dir);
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
        display.recolour_pair() = RecolourPair{14, 8, 0};
        program.active_file = options.active_file;
        if (!options.refused_file.empty()) {
            std::array<PanelText, 4> texts;
            (void)show_message_panel(
                program, start_file_refused_panel(options.refused_file, options.refused_status, texts));
        }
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
