// The bash completion of crdtool offers what crdtool's --help names, and no
// other: every command, each command's options, the values an option takes
// (in either form, --format csv and --format=csv), and file names where a file
// goes. It is run in bash as the shell runs it at a Tab (COMP_WORDS,
// COMP_CWORD), sourced on its own, without bash-completion.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "manuals/help_text.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::HelpSections;
using testing::Names;

const std::string kCompletion = std::string(NOTIONEX_SOURCE_DIR) + "/data/completion/crdtool.bash";

// How the completion is loaded: sourced on its own, or after bash-completion
// (whose helpers it then uses), as an installed one is.
enum class Loaded : uint8_t { Alone, WithBashCompletion };
constexpr Loaded kBothWays[] = {Loaded::Alone, Loaded::WithBashCompletion};
const std::string kBashCompletion = "/usr/share/bash-completion/bash_completion";

// What a Tab after `words` offers (the last word is the one being completed),
// the words split as bash splits a command line (an = is a word of its own).
Names completed(Loaded loaded, const std::vector<std::string>& words) {
    std::string line = "crdtool";
    for (const std::string& w : words)
        line += (w == "=" || line.ends_with('=') ? "" : " ") + w;
    std::vector<std::string> argv = {
        "/bin/bash",
        "--norc",
        "--noprofile",
        "-c",
        "if [ -n \"$1\" ]; then source \"$1\"; fi; source \"$2\"; COMP_LINE=$3; COMP_POINT=${#COMP_LINE}; "
        "shift 3; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _crdtool; printf '%s\\n' \"${COMPREPLY[@]}\"",
        "bash",
        loaded == Loaded::WithBashCompletion ? kBashCompletion : "",
        kCompletion,
        line,
        "crdtool"};
    argv.insert(argv.end(), words.begin(), words.end());
    const testing::RunResult r = testing::run_program(argv);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    Names out;
    std::istringstream in(r.output);
    for (std::string line_out; std::getline(in, line_out);)
        if (!line_out.empty())
            out.insert(line_out);
    return out;
}

HelpSections help_of(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NOTIONEX_CRDTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::read_help(testing::run_program(argv).output);
}

TEST(BashCompletion, OffersEveryCommandOptionAndValueOfCrdtoolsHelp) {
    ASSERT_FALSE(testing::read_file(kBashCompletion).empty()) << "bash-completion is not installed";
    const HelpSections help = help_of({"--help"});
    Names commands = testing::first_words(help, "Commands");
    ASSERT_GE(commands.size(), 9u);
    Names expected = commands;
    expected.insert({"--help", "--version"});
    for (const Loaded loaded : kBothWays) {
        SCOPED_TRACE(loaded == Loaded::Alone ? "alone" : "with bash-completion");
        EXPECT_EQ(completed(loaded, {""}), expected);
        EXPECT_EQ(completed(loaded, {"e"}), (Names{"empty-trash", "export"}));
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            const HelpSections own = help_of({command, "--help"});
            Names options = testing::options_in(own, "Options");
            options.erase("-h");
            EXPECT_EQ(completed(loaded, {command, "--"}), options);
            for (const std::string& option : options) {
                const Names values = testing::values_of(own, "Options", option);
                if (values.empty())
                    continue;
                SCOPED_TRACE(option);
                EXPECT_EQ(completed(loaded, {command, "FILE", option, ""}), values);
                // --option=VALUE: what follows the = is completed.
                EXPECT_EQ(completed(loaded, {command, option, "=", ""}), values);
                const std::string first = *values.begin();
                EXPECT_EQ(completed(loaded, {command, option, "=", first.substr(0, 1)}).count(first), 1u);
            }
        }
    }
}

TEST(BashCompletion, OffersFileNamesWhereAFileGoes) {
    testing::TempDir dir;
    testing::write_file(dir.file("IDEAS.CRD"), "");
    testing::write_file(dir.file("in.json"), "");
    for (const Loaded loaded : kBothWays) {
        SCOPED_TRACE(loaded == Loaded::Alone ? "alone" : "with bash-completion");
        EXPECT_EQ(completed(loaded, {"list", dir.file("ID")}), Names{dir.file("IDEAS.CRD")});
        EXPECT_EQ(completed(loaded, {"import", "--from", dir.file("in")}), Names{dir.file("in.json")});
        EXPECT_EQ(completed(loaded, {"restore", "T", "1", "--to", dir.file("I")}),
                  Names{dir.file("IDEAS.CRD")});
        // A text to look for is no file name.
        EXPECT_EQ(completed(loaded, {"find", dir.file("IDEAS.CRD"), "--title", dir.file("I")}), Names{});
    }
}

}  // namespace
}  // namespace notionex
