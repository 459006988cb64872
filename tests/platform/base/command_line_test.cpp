// The command lines of the three programs, run for real: --version and --help
// answer on standard output; every message about a wrong command line (the
// parser's own too) is in lines that begin with the program's name, with the
// control characters of what was typed escaped; the headless runner takes its
// options as `--dir D` or `--dir=D`, and `--` before a script whose name
// begins with a dash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "files/file_test_support.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::write_file;

// The path comes from a macro that must be defined when this test is compiled, as must the folder
// used for the window program below.
const std::string kCrdtool = NOTIONEX_CRDTOOL;
const std::string kWindowProgram = std::string(NOTIONEX_BINARY_DIR) + "/notionex";

// The name is what messages must begin with, and the path is what gets run; the two are kept apart
// because the path carries folders.
struct Program {
    std::string name;
    std::string path;
};

// Every line of `output` begins with "NAME: ": empty when so, else the first
// line that does not.
std::string line_without_prefix(const std::string& output, const std::string& name) {
    // getline drops the newline, so one at the very end adds no empty line. Empty output has no
    // lines and passes, so a caller that needs a message must also check that there is one.
    std::istringstream in(output);
    // An empty line is returned as a description, since an empty string would mean that every line
    // was right.
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with(name + ": "))
            return line.empty() ? "(an empty line)" : line;
    return {};
}

TEST(CommandLine, EachProgramAnswersVersionAndHelpOnStandardOutput) {
    for (const Program& p :
         {Program{"crdtool", kCrdtool}, Program{"notionex-headless", testing::headless_binary()},
          Program{"notionex", kWindowProgram}}) {
        SCOPED_TRACE(p.name);
        RunResult r = testing::run_program({p.path, "--version"});
        EXPECT_EQ(r.exit_code, 0);
        // The whole output is compared, so nothing may be printed before or after the version
        // line.
        EXPECT_EQ(r.output, p.name + " 2.0.0\n");
        for (const char* help : {"--help", "-h"}) {
            r = testing::run_program({p.path, help});
            EXPECT_EQ(r.exit_code, 0) << help;
            // Help is only searched for one option it must mention, which leaves its wording and
            // layout free to change.
            EXPECT_TRUE(testing::contains(r.output, "--version")) << help << ": " << r.output;
        }
    }
}

TEST(CommandLine, EveryMistakeIsToldInLinesThatBeginWithTheProgramsName) {
    TempDir dir;
    const std::string script = dir.file("exit.txt");
    // This script is sound and ends the program by itself, so in the cases that use it only the
    // options around it can be the mistake.
    write_file(script, "key Enter\nchoose \"EXIT  \"\n");
    write_file(dir.file("bad.txt"), "key Return\n");
    write_file(dir.file("in.json"), "[]");
    struct Case {
        Program program;
        std::vector<std::string> args;
        int exit_code;
        // Only the beginning is compared, so a case may stop early, as the one for an unknown key
        // does after the first key name.
        std::string first_line;  // what the first line of what it writes begins with
    };
    const Program crdtool{"crdtool", kCrdtool};
    const Program headless{"notionex-headless", testing::headless_binary()};
    const Program window{"notionex", kWindowProgram};
    // The list is compared in full and in order: a command added to crdtool has to be added here
    // too.
    const std::string commands =
        "(the commands are info, list, export, import, check, repair, find, restore, "
        "empty-trash, restore-file, merge)";
    // Exit code 2 means that the command line, or the script given to the headless runner, was
    // refused; 1 means that crdtool understood the command but could not use a file it names. A
    // typed escape byte must come back as the four characters \x1B, and a newline as a backslash
    // and an n. Unescaped, the newline in the first file name would start a second line with
    // "b.CRD", without the program's name. 30 February has the right shape for --clock and is
    // still refused, because the date must exist.
    const Case cases[] = {
        {crdtool, {}, 2, "crdtool: no command given " + commands},
        {crdtool, {"frobnicate", "x"}, 2, "crdtool: unknown command \"frobnicate\" " + commands},
        {crdtool, {"--frobnicate"}, 2, "crdtool: the following argument was not expected: --frobnicate"},
        {crdtool, {"list"}, 2, "crdtool: FILE is required"},
        {crdtool, {"list", "A.CRD", "--x"}, 2, "crdtool: the following argument was not expected: --x"},
        {crdtool, {"export", "A.CRD", "--format", "xml"}, 2, "crdtool: --format: xml not in {json,csv,md}"},
        {crdtool, {"find", "A.CRD", "--day", "abc"}, 2, "crdtool: could not convert: --day = abc"},
        {crdtool, {"list", "--\x1b[2J"}, 2, "crdtool: the following argument was not expected: --\\x1B[2J"},
        {crdtool,
         {"list", dir.file("a\x1b]0;title\x07\nb.CRD")},
         1,
         "crdtool: " + dir.file("a\\x1B]0;title\\x07\\nb.CRD") + ": no such file"},
        {crdtool,
         {"import", dir.file("NEW.CRD"), "--from", dir.file("in\t.json")},
         1,
         "crdtool: " + dir.file("in\\t.json") + ": cannot be read"},
        {headless, {}, 2, "notionex-headless: SCRIPT is required"},
        {headless,
         {"--bogus", script},
         2,
         "notionex-headless: the following argument was not expected: --bogus"},
        {headless,
         {script, script},
         2,
         "notionex-headless: the following argument was not expected: " + script},
        {headless, {"--dir"}, 2, "notionex-headless: --dir: 1 required DIR missing"},
        {headless, {"--dir", "", script}, 2, "notionex-headless: --dir: an empty name names nothing"},
        {headless,
         {"--clock", "2026-02-30 10:00:00", script},
         2,
         "notionex-headless: --clock: \"2026-02-30 10:00:00\" is not a time \"YYYY-MM-DD HH:MM:SS\" of the years "
         "1980 to 2099"},
        {headless,
         {"--dir", dir.file("d"), dir.file("none\x1b.txt")},
         2,
         "notionex-headless: cannot read the script " + dir.file("none\\x1B.txt")},
        {headless,
         {"--dir", dir.file("d"), dir.file("bad.txt")},
         2,
         "notionex-headless: " + dir.file("bad.txt") + ": line 1: unknown key 'Return'; the keys are Enter"},
        {window, {"--bogus\x1b"}, 2, "notionex: unknown option --bogus\\x1B"},
        {window, {"A.CRD", "B.CRD"}, 2, "notionex: only one FILE may be given"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {c.program.path};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const std::string& a : c.args)
            shown += " " + a;
        SCOPED_TRACE(c.program.name + shown);
        const RunResult r = testing::run_program(argv);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(r.output.starts_with(c.first_line)) << r.output;
        // This covers the lines after the first, while the check above it covers output that is
        // empty, which would pass here.
        EXPECT_EQ(line_without_prefix(r.output, c.program.name), "") << r.output;
    }
}

TEST(CommandLine, TheHeadlessRunnersOptionsMeanTheSameInEitherForm) {
    TempDir dir;
    // A script whose name begins with a dash, after "--".
    write_file(dir.file("-s.txt"), "key Enter\nshot main\nchoose \"EXIT  \"\n");
    struct Case {
        const char* what;
        // Each case has folders of its own, so a file found there can only come from that case's
        // run.
        std::string data, shots;  // the folders it names
        std::vector<std::string> options;
    };
    const std::string d1 = dir.file("d1"), s1 = dir.file("s1"), d2 = dir.file("d2"), s2 = dir.file("s2");
    const std::string d3 = dir.file("d3"), s3 = dir.file("s3"), unused = dir.file("unused");
    // In the last case the first --dir and --clock differ from the later ones, so taking the
    // earlier value would put the data in the wrong folder and set the clock to 2001.
    const Case cases[] = {
        {"--dir D --shots S", d1, s1, {"--dir", d1, "--shots", s1, "--clock", "2026-12-22 10:30:00"}},
        {"--dir=D --shots=S", d2, s2, {"--dir=" + d2, "--shots=" + s2, "--clock=2026-12-22 10:30:00"}},
        // Given twice, an option takes the later value.
        {"--dir twice",
         d3,
         s3,
         {"--dir", unused, "--clock", "2001-01-01 00:00:00", "--dir", d3, "--shots", s3, "--clock",
          "2026-12-22 10:30:00"}},
    };
    // Holds one picture per case, in the order of the cases; the comparisons after the loop index
    // it by that order.
    std::vector<std::string> shots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the folder for pictures is made here. The data folder is left to the program, and
        // the file looked for in it below shows that it was made.
        ASSERT_EQ(::mkdir(c.shots.c_str(), 0700), 0);
        // The script is named relative to the folder the runner starts in.
        std::vector<std::string> argv = {"/usr/bin/env", "-C", dir.path(), testing::headless_binary()};
        // The options must come before the "--", because what follows it is taken as a plain
        // argument even when it begins with a dash. Naming the script by its full path would not
        // test this, as that begins with the folder.
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.insert(argv.end(), {"--", "-s.txt"});
        const RunResult r = testing::run_program(argv);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_FALSE(testing::read_file(c.data + "/OVL0001.OVL").empty());
        // The name main.png comes from the script's line "shot main".
        shots.push_back(testing::read_file(c.shots + "/main.png"));
        EXPECT_FALSE(shots.back().empty());
    }
    // The pictures are compared byte for byte, so the runs must draw the same screen although
    // their folders differ. Anything on it that varied from run to run, such as a folder's name,
    // would fail this.
    EXPECT_EQ(shots[0], shots[1]) << "the same clock, the same main screen";
    EXPECT_EQ(shots[0], shots[2]) << "the later --clock";
    // The test never makes this folder, so finding it would mean that a run had acted on the --dir
    // that was overridden.
    EXPECT_FALSE(testing::exists(unused)) << "the earlier --dir";
}

}  // namespace
}  // namespace notionex
