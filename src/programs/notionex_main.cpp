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
// 1 when there is no home directory for the data directory (neither
// $NOTIONEX_HOME nor $HOME is set) or the settings cannot be written, 2 for a
// bad command line (or a setting that is not one).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/printer/printer_port.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/text/shown_text.h"
#include "shell/entry_points.h"

using namespace notionex;

namespace {

constexpr const char* kUsage =
    "usage: notionex [--no-last] [FILE]\n"
    "       notionex --set NAME=VALUE ...\n"
    "       notionex --help | --version\n"
    "\n"
    "Keeps ideas on cards in idea files (*.CRD) in a desktop window.\n"
    "FILE, an idea file, is the active file from the start; without one, the idea file last\n"
    "made active in the file manager is.\n"
    "\n"
    "Options:\n"
    "  --no-last         start with no active file instead of the last one\n"
    "  --set NAME=VALUE  set a setting (VALUE on or off), write the settings and exit:\n"
    "                      skip-clock        on: the main menu takes keys at once when it\n"
    "                                        comes back, without its clock\n"
    "                      quote-once-a-day  on: the quote of the day greets only the first\n"
    "                                        Add of each day\n"
    "  -h, --help        write this help to standard output and exit\n"
    "  --version         write the version to standard output and exit\n"
    "  --                the end of the options: the next argument is FILE even when it begins with -\n"
    "\n"
    "The data directory is $NOTIONEX_HOME, or ~/NOTIONEX when it is not set; the settings\n"
    "are kept in $XDG_CONFIG_HOME/notionex (~/.config/notionex), the drafts of what you\n"
    "type in $XDG_STATE_HOME/notionex (~/.local/state/notionex).\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended, also when the window cannot be opened; --set set the settings\n"
    "  1  there is no home directory for the data directory (neither HOME nor NOTIONEX_HOME is set),\n"
    "     or --set could not write the settings\n"
    "  2  a wrong command line, or a setting or value that is not one\n";

int bad_command_line(const char* why) {
    std::fprintf(stderr, "notionex: %s\nnotionex: see 'notionex --help'\n", why);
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
                return bad_command_line((std::string("unknown option ") + shown_text(arg)).c_str());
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
    std::string why;
    options.work_dir = default_data_directory(&why);
    if (options.work_dir.empty()) {
        // Without a home there is no place for the ideas: none is made in
        // whatever folder the program was started from.
        std::fprintf(stderr, "notionex: %s\n", why.c_str());
        return 1;
    }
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
        std::fprintf(stderr, "notionex: %s\n", shown_text(error).c_str());
    tell_start_problems(options, "notionex");
    (void)run_notionex(*window, fs, clock, options);
    return 0;
}
