#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "common/message_panel.h"
#include "common/settings.h"
#include "common/start_file.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/base/program_location.h"
#include "platform/display/presenter.h"

namespace notionex {

struct StartOptions {
    std::string work_dir;  // the data directory
    // The program's own folders (platform/base/base_directories.h): where its
    // drafts are kept (empty: in the data directory) and its settings file
    // (empty: no settings are kept), and the settings it starts with.
    std::string drafts_dir;
    std::string config_dir;
    Settings settings;
    std::string share_dir;            // where the shipped files are
    std::string printer = "offline";  // the printer, as make_printer_port names it
    // The active file to start with, once the screen files have been shown
    // (an active file name as check_start_file gives it); empty: none.
    std::string active_file;
    std::string active_host;  // the host file it is (check_start_file's host_path)
    // A file named at start that was refused, shown in a panel after the screen
    // files (its name as given, and its check's verdict); empty: none.
    std::string refused_file;  // in the DOS character set, as the screens show it
    StartFileStatus refused_status = StartFileStatus::Missing;
    RepairOutlookText refused_repair;  // a damaged file: what repair would do
    // What preparing the data directory could not put in place (host text, one
    // sentence each), shown in a panel after the screen files; empty: nothing.
    std::vector<std::string> start_problems;
};

enum class RunEnd : uint8_t {
    Exited,         // the user chose the exit icon
    QuitRequested,  // the window was closed (or a script ran out)
};

// Prepares the data directory: creates it on first start (its owner's alone,
// 0700; one that is there keeps its permissions) and seeds it with the
// shipped files (the sample idea files private, 0600, as every new idea file
// is), restores the program's own files when missing or damaged,
// and renames a quotation or resource file left under its working name by a
// crash back to its stored name. Never overwrites a user's idea file, never
// writes through a link in place of its own files (the link is replaced) and
// leaves a folder, FIFO or device under their names alone. Returns false with
// a reason when the directory cannot be made; what could not be put in place
// (a full disk, a folder under a file's name) is added to `problems`, one
// sentence each, and the rest of the directory is prepared all the same.
[[nodiscard]] bool prepare_data_directory(FileSystem& fs, Clock& clock, const StartOptions& options,
                                          std::string* error, std::vector<std::string>* problems = nullptr);

// The panel that tells, after the screen files, what start-up could not put in
// place (`problems` as prepare_data_directory gives them): the first few, and
// how many more there are. The texts are kept in the holder.
struct StartProblemTexts {
    std::array<std::string, 6> lines;
    std::array<PanelText, 8> texts;
    std::array<PanelFace, 1> faces;
};
MessagePanel start_problems_panel(const std::vector<std::string>& problems, StartProblemTexts& holder);
// Runs the program on a presenter: the screen files, the main menu (with
// options.active_file active) until the exit icon, the closing screen. Every open card file is closed on
// every way out.
RunEnd run_notionex(Presenter& presenter, FileSystem& fs, Clock& clock, const StartOptions& options);

}  // namespace notionex
