// notionex-headless: the program on an in-memory display, driven by a key script.
//
//   notionex-headless [--dir DIR] [--clock "YYYY-MM-DD HH:MM:SS"] [--printer FILE|QUEUE|DEVICE|offline]
//                     [--shots DIR] [--open FILE] [--no-last] [--] SCRIPT
//
// The command line is read by the parser crdtool uses (platform/base/command_line.h):
// --dir=DIR as well as --dir DIR; an option given twice takes the later value.
//
// --open FILE starts with the idea file FILE active, as `notionex FILE` does: a
// FILE that is missing or not an idea file is refused with the reason on
// standard error and the run starts with no active file. Without it the run
// starts with the file last made active in the file manager, as notionex
// does, unless --no-last is given; the settings and drafts are notionex's own.
//
// Exit status: 0 when the script reaches the exit icon, 3 when the script is
// used up while the program waits for input, 2 for a bad command line, no data
// directory (no --dir, and neither HOME nor NOTIONEX_HOME set) or a
// malformed script (reported before anything runs) and for a `choose` line that
// names no object of the screen then running (the program ends there, closing
// its files), 70 for a `crash` line, 4 when a `shot` could not be written (the
// run goes on to its end; the first reason is on standard error).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/command_line.h"
#include "platform/base/file_system.h"
#include "platform/display/headless_presenter.h"
#include "platform/display/input.h"
#include "platform/text/shown_text.h"
#include "shell/entry_points.h"

using namespace notionex;

namespace {

constexpr const char* kAbout =
    "Runs NOTIONEX on an in-memory screen driven by the key script SCRIPT, one step a line.";

// What the script's lines are and how the run ends, after the options. The
// key names are those the script parser takes.
std::string script_and_exit() {
    constexpr size_t kIndent = 20, kWidth = 100;
    std::string keys = "  key NAME [COUNT]  a key, COUNT times (once by default):";
    size_t line_start = 0;
    std::istringstream names(key_names());
    for (std::string word; names >> word;) {
        if (keys.size() - line_start + 1 + word.size() > kWidth) {
            line_start = keys.size() + 1;
            keys += "\n" + std::string(kIndent - 1, ' ');
        }
        keys += " " + word;
    }
    return "Script lines:\n" + keys +
           "\n"
           "  type TEXT         types TEXT\n"
           "  paste TEXT        puts TEXT on the clipboard and presses Ctrl+V (\\n in it is a line break)\n"
           "  wheel N           turns the mouse wheel N lines (negative: up)\n"
           "  click X Y         a mouse click at pixel X, Y of the 640 x 350 screen\n"
           "  choose NAME       a click on the object NAME of the screen then running\n"
           "  shot NAME         writes the screen to NAME.png in the shots directory\n"
           "  wait MS           lets MS milliseconds pass with no input\n"
           "  crash             ends the process at once\n"
           "  # ...             a comment\n"
           "\n"
           "Exit status:\n"
           "  0   the script reached the exit icon\n"
           "  2   a wrong command line, no data directory, a malformed script, or a choose line naming\n"
           "      no object of the screen\n"
           "  3   the script ran out while the program waited for input\n"
           "  4   a shot could not be written\n"
           "  70  a crash line";
}

int usage(const std::string& why) {
    std::fprintf(stderr, "notionex-headless: %s\n", shown_text(why).c_str());
    return 2;
}

bool parse_clock(const std::string& s, DateTime* out) {
    int y, mo, d, h, mi, se;
    char tail;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &se, &tail) != 6)
        return false;
    if (y < 1980 || y > 2099 || !is_calendar_date(y, mo, d) || h > 23 || mi > 59 || se > 59 || h < 0 ||
        mi < 0 || se < 0)
        return false;
    *out = DateTime{y, mo, d, weekday_of(y, mo, d), h, mi, se, 0};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, clock_text, printer = "offline", shots, script_path, open_file;
    CLI::App app{kAbout};
    set_up_command_line(app, "notionex-headless", NOTIONEX_VERSION);
    app.footer(script_and_exit());
    app.add_option("--dir", dir, "the data directory (else $NOTIONEX_HOME, or ~/NOTIONEX)")
        ->type_name("DIR")
        ->check(not_empty());
    app.add_option("--clock", clock_text, "the time the program's clock starts at (else now)")
        ->type_name("\"YYYY-MM-DD HH:MM:SS\"")
        ->check(CLI::Validator(
            [](const std::string& text) {
                DateTime ignored;
                return parse_clock(text, &ignored)
                           ? std::string()
                           : "\"" + text +
                                 "\" is not a time \"YYYY-MM-DD HH:MM:SS\" of the years 1980 to 2099";
            },
            "", "time"));
    app.add_option("--printer", printer,
                   "where printing goes: a file, a print queue, a device, or offline (the default)")
        ->type_name("FILE|QUEUE|DEVICE|offline")
        ->check(not_empty());
    app.add_option("--shots", shots, "where screenshots go (else the data directory)")
        ->type_name("DIR")
        ->check(not_empty());
    CLI::Option* open_option = app.add_option("--open", open_file, "start with the idea file FILE active")
                                   ->type_name("FILE")
                                   ->check(not_empty());
    bool no_last = false;
    app.add_flag("--no-last", no_last, "without --open, start with no active file instead of the last one");
    // An option given again takes the later value, as it always has here
    // (a test's own --dir after the one its helper gives).
    for (CLI::Option* option : app.get_options([](const CLI::Option* o) { return o->nonpositional(); }))
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_option("SCRIPT", script_path, "the key script")->required()->type_name("");
    if (const auto end = read_command_line(app, argc, argv)) {
        std::fputs(end->out.c_str(), stdout);
        std::fputs(end->err.c_str(), stderr);
        return end->status;
    }
    DateTime start = Clock::system().now();
    if (!clock_text.empty())
        (void)parse_clock(clock_text, &start);  // checked while reading the command line
    const bool open_given = open_option->count() > 0;

    std::ifstream in(script_path, std::ios::binary);
    if (!in)
        return usage("cannot read the script " + script_path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(text.str(), &steps, &error))
        return usage(script_path + ": " + error);

    StartOptions options;
    options.work_dir = dir.empty() ? default_data_directory(&error) : dir;
    if (options.work_dir.empty())
        return usage(error + "; or give one with --dir");
    FileSystem& fs = FileSystem::real();
    options.share_dir = this_programs_shipped_files(fs);
    options.printer = printer;
    if (shots.empty())
        shots = options.work_dir;
    take_own_folders(fs, "notionex-headless", &options);
    if (open_given)
        take_start_file(fs, open_file, "notionex-headless", &options);
    take_last_file(fs, no_last ? LastFile::No : LastFile::Yes, "notionex-headless", &options);

    VirtualClock clock(start);
    if (!prepare_data_directory(fs, clock, options, &error, &options.start_problems))
        return usage(error);
    tell_start_problems(options, "notionex-headless");

    HeadlessPresenter presenter(std::move(steps), clock, shots);
    const RunEnd end = run_notionex(presenter, fs, clock, options);
    if (!presenter.script_error().empty())
        return usage(script_path + ": " + presenter.script_error());
    if (!presenter.shot_error().empty()) {
        std::fprintf(stderr, "notionex-headless: screenshot failed: %s\n",
                     shown_text(presenter.shot_error()).c_str());
        return 4;
    }
    return end == RunEnd::Exited ? 0 : 3;
}
