// notionex: the idea keeper in a desktop window.
//
//   notionex [FILE]      starts with the idea file FILE active
//   notionex --help      says how to call it
//   notionex --version   says which version it is
//
// A FILE that is missing or not an idea file is refused with the reason on
// standard error, and the program starts with no active file. Exit status 0,
// 1 when there is no home directory for the data directory (neither
// $NOTIONEX_HOME nor $HOME is set), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/printer/printer_port.h"
#include "platform/sdl_presenter.h"
#include "platform/shown_text.h"
#include "shell/entry_points.h"

using namespace notionex;

namespace {

constexpr const char* kUsage =
    "usage: notionex [FILE]\n"
    "       notionex --help | --version\n"
    "\n"
    "Keeps ideas on cards in idea files (*.CRD) in a desktop window.\n"
    "FILE, an idea file, is the active file from the start.\n"
    "\n"
    "Options:\n"
    "  -h, --help   write this help to standard output and exit\n"
    "  --version    write the version to standard output and exit\n"
    "  --           the end of the options: the next argument is FILE even when it begins with -\n"
    "\n"
    "The data directory is $NOTIONEX_HOME, or ~/NOTIONEX when it is not set.\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended, also when the window cannot be opened\n"
    "  1  there is no home directory for the data directory (neither HOME nor NOTIONEX_HOME is set)\n"
    "  2  a wrong command line\n";

int bad_command_line(const char* why) {
    std::fprintf(stderr, "notionex: %s\nnotionex: see 'notionex --help'\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file_arg;
    bool file_given = false;
    bool options_ended = false;  // after "--" every argument is a file name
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
    if (file_given)
        take_start_file(fs, file_arg, "notionex", &options);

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
