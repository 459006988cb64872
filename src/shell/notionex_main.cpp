// notionex: the idea keeper in a desktop window.
//
//   notionex [--no-last] [FILE]    starts with the idea file FILE active (else
//                                  with the one last made active, unless --no-last)
//   notionex --set NAME=VALUE ...  changes settings and ends
//   notionex --help                says how to call it
//   notionex --version             says which version it is
//
// A FILE that is missing or not an idea file is refused with the reason on
// standard error, and the program starts with no active file. Exit status 0,
// 2 for a bad command line (or a setting that is not one), 1 when the
// settings cannot be written.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/printer/printer_port.h"
#include "platform/sdl_presenter.h"
#include "shell/entry_points.h"

using namespace notionex;

namespace {

constexpr const char* kUsage =
    "usage: notionex [--no-last] [FILE]\n"
    "       notionex --set NAME=VALUE ...\n"
    "       notionex --help | --version\n"
    "\n"
    "Keeps ideas on cards in idea files (*.CRD) in a desktop window.\n"
    "FILE, an idea file, is the active file from the start; without one, the file last\n"
    "made active in the file manager is, unless --no-last is given.\n"
    "--set NAME=VALUE changes a setting (VALUE on or off) and ends:\n"
    "  skip-clock        on: the main menu takes keys at once when it comes back\n"
    "  quote-once-a-day  on: the quote of the day greets only the first Add of a day\n"
    "The data directory is $NOTIONEX_HOME, or ~/NOTIONEX when it is not set; the settings\n"
    "are kept in $XDG_CONFIG_HOME/notionex (~/.config/notionex), the drafts of what you\n"
    "type in $XDG_STATE_HOME/notionex (~/.local/state/notionex).\n";

int bad_command_line(const char* why) {
    std::fprintf(stderr, "notionex: %s\n%s", why, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file_arg;
    bool file_given = false;
    LastFile last = LastFile::Yes;
    std::vector<std::string> settings;  // NAME=VALUE of each --set
    bool options_ended = false;         // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                options_ended = true;
            } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (std::strcmp(arg, "--version") == 0) {
                std::printf("notionex %s\n", NOTIONEX_VERSION);
                return 0;
            } else if (std::strcmp(arg, "--no-last") == 0) {
                last = LastFile::No;
            } else if (std::strcmp(arg, "--set") == 0) {
                if (i + 1 >= argc)
                    return bad_command_line("--set needs NAME=VALUE");
                settings.emplace_back(argv[++i]);
            } else if (std::strncmp(arg, "--set=", 6) == 0) {
                settings.emplace_back(arg + 6);
            } else {
                return bad_command_line((std::string("unknown option ") + arg).c_str());
            }
        } else if (file_given) {
            return bad_command_line("only one FILE may be given");
        } else {
            file_arg = arg;
            file_given = true;
        }
    }

    FileSystem& fs = FileSystem::real();
    if (!settings.empty()) {
        if (file_given || last == LastFile::No)
            return bad_command_line("--set takes no FILE and no --no-last");
        return set_settings(fs, settings, "notionex");
    }
    StartOptions options;
    options.work_dir = default_data_directory();
    options.share_dir = this_programs_shipped_files(fs);
    take_own_folders(fs, "notionex", &options);
    if (file_given)
        take_start_file(fs, file_arg, "notionex", &options);
    take_last_file(fs, last, "notionex", &options);

    std::string error;
    std::unique_ptr<SdlPresenter> window = SdlPresenter::create(&error);
    if (!window) {
        std::printf("THE SCREEN DRIVER IS NOT PRESENT.\n");
        std::printf("THIS PROGRAM CANNOT CONTINUE.\n");
        return 0;
    }
    // $NOTIONEX_PRINTER names the printer; unset, the system's default queue.
    options.printer = printer_named_by_environment();
    Clock& clock = Clock::system();
    if (!prepare_data_directory(fs, clock, options, &error, &options.start_problems))
        std::fprintf(stderr, "notionex: %s\n", error.c_str());
    tell_start_problems(options, "notionex");
    (void)run_notionex(*window, fs, clock, options);
    return 0;
}
