// notionex-headless: the program on an in-memory display, driven by a key script.
//
//   notionex-headless [--dir DIR] [--clock "YYYY-MM-DD HH:MM:SS"] [--printer FILE|QUEUE|DEVICE|offline]
//                     [--shots DIR] [--open FILE] [--no-last] SCRIPT
//
// --open FILE starts with the idea file FILE active, as `notionex FILE` does: a
// FILE that is missing or not an idea file is refused with the reason on
// standard error and the run starts with no active file. Without it the run
// starts with the file last made active in the file manager, as notionex
// does, unless --no-last is given; the settings and drafts are notionex's own.
//
// Exit status: 0 when the script reaches the exit icon, 3 when the script is
// used up while the program waits for input, 2 for a bad command line or a
// malformed script (reported before anything runs) and for a `choose` line that
// names no object of the screen then running (the program ends there, closing
// its files), 70 for a `crash` line, 4 when a `shot` could not be written (the
// run goes on to its end; the first reason is on standard error).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/headless_presenter.h"
#include "shell/entry_points.h"

using namespace notionex;

namespace {

constexpr const char* kUsage =
    "usage: notionex-headless [--dir DIR] [--clock \"YYYY-MM-DD HH:MM:SS\"] "
    "[--printer FILE|QUEUE|DEVICE|offline] [--shots DIR] [--open FILE] [--no-last] SCRIPT\n"
    "       notionex-headless --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Runs NOTIONEX on an in-memory screen driven by the key script SCRIPT, whose lines are\n"
    "key NAME [COUNT], type TEXT, paste TEXT (puts TEXT on the clipboard and presses Ctrl+V;\n"
    "\\n in it is a line break), wheel N (turns the mouse wheel N lines, negative up), click X Y,\n"
    "choose NAME, shot NAME, wait MS (lets MS milliseconds pass with no input), crash and\n"
    "# comments. Key names: Enter, Esc, Tab, the arrows, F1-F10 ..., Ctrl+A to Ctrl+Z, or one\n"
    "printable character.\n"
    "Exit status: 0 at the exit icon, 3 when the script runs out, 2 for a bad command line\n"
    "or script, 4 when a shot could not be written, 70 for a crash line.\n";

int usage(const char* why) {
    std::fprintf(stderr, "notionex-headless: %s\n%s", why, kUsage);
    return 2;
}

bool parse_clock(const std::string& s, DateTime* out) {
    int y, mo, d, h, mi, se;
    char tail;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 ||
        se > 59 || h < 0 || mi < 0 || se < 0)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (mo == 2 && d == 29 && !leap)
        return false;
    *out = DateTime{y, mo, d, weekday_of(y, mo, d), h, mi, se, 0};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, clock_text, printer = "offline", shots, script_path, open_file;
    bool open_given = false;
    LastFile last = LastFile::Yes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        } else if (arg == "--version") {
            std::printf("notionex-headless %s\n", NOTIONEX_VERSION);
            return 0;
        } else if (arg == "--dir") {
            if (!value(&dir))
                return usage("--dir needs a directory");
        } else if (arg == "--clock") {
            if (!value(&clock_text))
                return usage("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
        } else if (arg == "--printer") {
            if (!value(&printer))
                return usage("--printer needs FILE, QUEUE, DEVICE or offline");
        } else if (arg == "--shots") {
            if (!value(&shots))
                return usage("--shots needs a directory");
        } else if (arg == "--open") {
            if (!value(&open_file))
                return usage("--open needs a file");
            open_given = true;
        } else if (arg == "--no-last") {
            last = LastFile::No;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage("only one script may be given");
        }
    }
    if (script_path.empty())
        return usage("no script given");

    DateTime start = Clock::system().now();
    if (!clock_text.empty() && !parse_clock(clock_text, &start))
        return usage(("bad --clock value \"" + clock_text + "\"").c_str());

    std::ifstream in(script_path, std::ios::binary);
    if (!in)
        return usage(("cannot read the script " + script_path).c_str());
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(text.str(), &steps, &error)) {
        std::fprintf(stderr, "notionex-headless: %s: %s\n", script_path.c_str(), error.c_str());
        return 2;
    }

    StartOptions options;
    options.work_dir = dir.empty() ? default_data_directory() : dir;
    FileSystem& fs = FileSystem::real();
    options.share_dir = this_programs_shipped_files(fs);
    options.printer = printer;
    if (shots.empty())
        shots = options.work_dir;
    take_own_folders(fs, "notionex-headless", &options);
    if (open_given)
        take_start_file(fs, open_file, "notionex-headless", &options);
    take_last_file(fs, last, "notionex-headless", &options);

    VirtualClock clock(start);
    if (!prepare_data_directory(fs, clock, options, &error, &options.start_problems)) {
        std::fprintf(stderr, "notionex-headless: %s\n", error.c_str());
        return 2;
    }
    tell_start_problems(options, "notionex-headless");

    HeadlessPresenter presenter(std::move(steps), clock, shots);
    const RunEnd end = run_notionex(presenter, fs, clock, options);
    if (!presenter.script_error().empty()) {
        std::fprintf(stderr, "notionex-headless: %s: %s\n", script_path.c_str(),
                     presenter.script_error().c_str());
        return 2;
    }
    if (!presenter.shot_error().empty()) {
        std::fprintf(stderr, "notionex-headless: screenshot failed: %s\n", presenter.shot_error().c_str());
        return 4;
    }
    return end == RunEnd::Exited ? 0 : 3;
}
