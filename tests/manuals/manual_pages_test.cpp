// The manual pages cannot drift from the programs: each page is read against
// what its program's --help says (for crdtool, every command's own --help as
// well), and a command, an option, a script line or an exit status that is in
// one and not in the other fails, named. The key names of notionex-headless's
// page are checked against those its script parser takes. Every page passes
// mandoc's lint and man's warnings. The pages checked are the ones the build
// makes from data/man/ (with the version filled in), the ones installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "manuals/help_text.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::first_words;
using testing::HelpSections;
using testing::Names;
using testing::options_in;
using testing::read_help;
using testing::RunResult;

const std::string kCrdtool = NOTIONEX_CRDTOOL;
const std::string kWindowProgram = std::string(NOTIONEX_BINARY_DIR) + "/notionex";
const std::string kPages = std::string(NOTIONEX_BINARY_DIR) + "/man/";

// --- A manual page ----------------------------------------------------------------
// Its sections (.SH), each with its plain text and its tagged paragraphs
// (.TP: the tag is the next line, the body what follows up to the next
// paragraph), in plain text: macros and font changes taken away, escapes
// written as the characters they stand for.
struct ManItem {
    std::string tag;
    std::string body;
};
struct ManSection {
    std::string text;
    std::vector<ManItem> items;
};
using ManPage = std::map<std::string, ManSection>;

std::string unescaped(std::string s) {
    static const std::pair<std::regex, std::string> kEscapes[] = {
        {std::regex(R"(\\f[BIRP])"), ""}, {std::regex(R"(\\-)"), "-"}, {std::regex(R"(\\\(dq)"), "\""},
        {std::regex(R"(\\\(mu)"), "x"},   {std::regex(R"(\\&)"), ""},  {std::regex(R"(\\e)"), "\\"},
    };
    for (const auto& [from, to] : kEscapes)
        s = std::regex_replace(s, from, to);
    return s;
}

// The text of one line: a font macro's arguments joined as they are shown
// (the alternating ones without blanks), any other line as it stands.
std::string line_text(const std::string& line) {
    if (!line.starts_with('.'))
        return unescaped(line);
    const size_t space = line.find(' ');
    const std::string macro = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
    static const Names kJoined = {"BI", "BR", "IB", "IR", "RB", "RI"};
    if (macro != "B" && macro != "I" && !kJoined.count(macro))
        return {};
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, in_arg = false;
    for (size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            in_arg = true;
        } else if (c == ' ' && !quoted) {
            if (in_arg)
                args.push_back(arg);
            arg.clear();
            in_arg = false;
        } else {
            arg += c;
            in_arg = true;
        }
    }
    if (in_arg)
        args.push_back(arg);
    std::string out;
    for (const std::string& a : args)
        out += (kJoined.count(macro) || out.empty() ? "" : " ") + a;
    return unescaped(out);
}

ManPage read_man(const std::string& roff) {
    ManPage page;
    ManSection* section = nullptr;
    ManItem* item = nullptr;
    bool tag_next = false;
    std::istringstream in(roff);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            section = &page[line_text(".B " + line.substr(4))];
            item = nullptr;
            continue;
        }
        if (!section)
            continue;
        if (line == ".TP") {
            tag_next = true;
            continue;
        }
        if (line == ".PP" || line == ".LP" || line == ".P") {
            item = nullptr;
            continue;
        }
        const std::string text = line_text(line);
        section->text += text + "\n";
        if (tag_next) {
            section->items.push_back({text, {}});
            item = &section->items.back();
            tag_next = false;
        } else if (item) {
            item->body += text + "\n";
        }
    }
    return page;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    static const std::regex kWord(R"([^\s,;:()\[\]|]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kWord); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// The options a text names: "--format", "-h".
Names options_named(const std::string& text) {
    Names out;
    static const std::regex kOption(R"((^|[\s\[(,|])(--?[a-z][a-z-]*|--)(?=$|[\s\]),|=]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption); it != std::sregex_iterator();
         ++it)
        out.insert((*it)[2].str());
    return out;
}

Names tag_first_words(const ManSection& section) {
    Names out;
    for (const ManItem& item : section.items)
        if (const auto words = words_of(item.tag); !words.empty())
            out.insert(words.front());
    return out;
}

Names tag_options(const ManSection& section) {
    Names out;
    for (const ManItem& item : section.items)
        out.merge(options_named(item.tag));
    return out;
}

// "in --help, not in crdtool.1: restore-file" for each name in one and not
// the other; empty when they agree.
std::vector<std::string> disagreements(const std::string& what, const Names& in_help, const Names& in_page,
                                       const std::string& page) {
    std::vector<std::string> out;
    for (const std::string& n : in_help)
        if (!in_page.count(n))
            out.push_back(what + " in --help, not in " + page + ": " + n);
    for (const std::string& n : in_page)
        if (!in_help.count(n))
            out.push_back(what + " in " + page + ", not in --help: " + n);
    return out;
}

std::string help_of(const std::vector<std::string>& argv) {
    const RunResult r = testing::run_program(argv);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return r.output;
}

ManPage page_of(const std::string& name) {
    const std::string roff = testing::read_file(kPages + name + ".1");
    EXPECT_FALSE(roff.empty()) << kPages + name + ".1";
    return read_man(roff);
}

// The section, failing the test when the page has none of that name.
const ManSection& section(const ManPage& page, const std::string& name) {
    static const ManSection kNone;
    const auto it = page.find(name);
    EXPECT_NE(it, page.end()) << "no section " << name;
    return it == page.end() ? kNone : it->second;
}

void expect_agreement(const std::vector<std::string>& found) {
    for (const std::string& f : found)
        ADD_FAILURE() << f;
}

// --- crdtool: what its page says and what it does --------------------------------
std::vector<std::string> crdtool_disagreements(const HelpSections& help,
                                               const std::map<std::string, HelpSections>& command_help,
                                               const ManPage& page) {
    const std::string name = "crdtool.1";
    std::vector<std::string> out;
    const auto add = [&](std::vector<std::string> more) { out.insert(out.end(), more.begin(), more.end()); };
    const ManSection& commands = section(page, "COMMANDS");
    add(disagreements("the command", first_words(help, "Commands"), tag_first_words(commands), name));
    for (const ManItem& item : commands.items) {
        const std::string command = words_of(item.tag).front();
        const auto it = command_help.find(command);
        if (it == command_help.end())
            continue;
        Names options = options_in(it->second, "Options");
        options.erase("-h");
        options.erase("--help");
        add(disagreements("the option of " + command, options, options_named(item.tag), name));
        const auto tag_words = words_of(item.tag);
        for (const std::string& positional : first_words(it->second, "Positionals"))
            if (std::find(tag_words.begin(), tag_words.end(), positional) == tag_words.end())
                out.push_back("the argument of " + command + " in --help, not in " + name + ": " +
                              positional);
    }
    add(disagreements("the option", options_in(help, "Options"), tag_options(section(page, "OPTIONS")),
                      name));
    add(disagreements("the exit status", first_words(help, "Exit status"),
                      tag_first_words(section(page, "EXIT STATUS")), name));
    return out;
}

TEST(ManualPages, CrdtoolsPageNamesEveryCommandOptionAndExitStatusOfItsHelpAndNoOther) {
    const HelpSections help = read_help(help_of({kCrdtool, "--help"}));
    const Names commands = first_words(help, "Commands");
    // Its commands as they were when this was written: the reading of the help finds them.
    for (const char* c :
         {"info", "list", "export", "import", "check", "repair", "find", "restore", "empty-trash"})
        EXPECT_TRUE(commands.count(c)) << c;
    std::map<std::string, HelpSections> command_help;
    for (const std::string& c : commands)
        command_help[c] = read_help(help_of({kCrdtool, c, "--help"}));
    EXPECT_TRUE(options_in(command_help["find"], "Options").count("--description"));
    expect_agreement(crdtool_disagreements(help, command_help, page_of("crdtool")));
}

// A page and a help that disagree: each difference is found and named.
TEST(ManualPages, ADisagreementIsFoundAndNamed) {
    const std::string help =
        "Usage: crdtool [OPTIONS] COMMAND\n\nOptions:\n  -h,--help   help\n  --version   version\n\n"
        "Commands:\n  info        header\n  merge       two files into one\n\nExit status:\n  0  done\n  2  wrong\n";
    const std::string merge_help =
        "Positionals:\n  FILE TEXT REQUIRED  a file\n  OTHER TEXT  the other\n\n"
        "Options:\n  -h,--help   help\n  --into TEXT   where\n";
    const std::string info_help =
        "Positionals:\n  FILE TEXT REQUIRED  a file\n\nOptions:\n  -h,--help   help\n";
    const std::string page =
        ".TH CRDTOOL 1\n.SH COMMANDS\n.TP\n.BI info \" FILE\"\nThe header.\n"
        ".TP\n.BI merge \" FILE \\fR[\\fP\\-\\-onto\" \" FILE\\fR]\\fP\"\nMerges.\n"
        ".SH OPTIONS\n.TP\n.BR \\-h \", \" \\-\\-help\nHelp.\n"
        ".SH EXIT STATUS\n.TP\n0\nDone.\n.TP\n1\nFailed.\n";
    const std::map<std::string, HelpSections> commands = {{"info", read_help(info_help)},
                                                          {"merge", read_help(merge_help)}};
    EXPECT_EQ(crdtool_disagreements(read_help(help), commands, read_man(page)),
              (std::vector<std::string>{
                  "the option of merge in --help, not in crdtool.1: --into",
                  "the option of merge in crdtool.1, not in --help: --onto",
                  "the argument of merge in --help, not in crdtool.1: OTHER",
                  "the option in --help, not in crdtool.1: --version",
                  "the exit status in --help, not in crdtool.1: 2",
                  "the exit status in crdtool.1, not in --help: 1",
              }));
    // A command in one and not the other.
    std::string without_merge = page;
    const size_t merge = without_merge.find(".TP\n.BI merge");
    without_merge.erase(merge, without_merge.find(".SH OPTIONS") - merge);
    const auto found = crdtool_disagreements(read_help(help), commands, read_man(without_merge));
    EXPECT_NE(std::find(found.begin(), found.end(), "the command in --help, not in crdtool.1: merge"),
              found.end());
}

// --- notionex-headless and notionex -------------------------------------------------
TEST(ManualPages, TheHeadlessRunnersPageNamesEveryOptionScriptLineKeyAndExitStatus) {
    const HelpSections help = read_help(help_of({testing::headless_binary(), "--help"}));
    const ManPage page = page_of("notionex-headless");
    const std::string name = "notionex-headless.1";
    EXPECT_TRUE(options_in(help, "Options").count("--printer"));
    expect_agreement(disagreements("the option", options_in(help, "Options"),
                                   tag_options(section(page, "OPTIONS")), name));
    Names lines = first_words(help, "Script lines");
    lines.erase("#");
    EXPECT_TRUE(lines.count("paste") && lines.count("wheel") && lines.count("wait"));
    expect_agreement(disagreements("the script line", lines, tag_first_words(section(page, "SCRIPT")), name));
    expect_agreement(disagreements("the exit status", first_words(help, "Exit status"),
                                   tag_first_words(section(page, "EXIT STATUS")), name));

    // The key names the script parser takes, as it lists them when a name is
    // unknown, each in the page's paragraph of `key`.
    testing::TempDir dir;
    testing::write_file(dir.file("s.txt"), "key NoSuchKey\n");
    const RunResult r =
        testing::run_program({testing::headless_binary(), "--dir", dir.file("d"), dir.file("s.txt")});
    const size_t list = r.output.find("the keys are ");
    ASSERT_NE(list, std::string::npos) << r.output;
    const std::string listed = r.output.substr(list, r.output.find('\n', list) - list);
    std::string key_paragraph;
    for (const ManItem& item : section(page, "SCRIPT").items)
        if (words_of(item.tag).front() == "key")
            key_paragraph = item.body;
    const auto in_page = words_of(key_paragraph);
    static const Names kNotNames = {"the", "keys", "are", "to", "or", "one", "printable", "character"};
    int names = 0;
    for (const std::string& key : words_of(listed)) {
        if (kNotNames.count(key))
            continue;
        ++names;
        EXPECT_NE(std::find(in_page.begin(), in_page.end(), key), in_page.end())
            << "the key in the script parser, not in " << name << ": " << key;
    }
    EXPECT_GE(names, 28) << listed;
}

TEST(ManualPages, TheWindowProgramsPageNamesEveryOptionAndExitStatusOfItsHelp) {
    const HelpSections help = read_help(help_of({kWindowProgram, "--help"}));
    const ManPage page = page_of("notionex");
    EXPECT_TRUE(options_in(help, "Options").count("--version"));
    expect_agreement(disagreements("the option", options_in(help, "Options"),
                                   tag_options(section(page, "OPTIONS")), "notionex.1"));
    expect_agreement(disagreements("the exit status", first_words(help, "Exit status"),
                                   tag_first_words(section(page, "EXIT STATUS")), "notionex.1"));
}

// --- Lint -------------------------------------------------------------------------------
TEST(ManualPages, EveryPagePassesMandocsLintAndMansWarnings) {
    for (const char* name : {"notionex", "notionex-headless", "crdtool"}) {
        SCOPED_TRACE(name);
        const std::string path = kPages + name + ".1";
        RunResult r = testing::run_program({NOTIONEX_MANDOC, "-Tlint", "-Wall", path});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(r.output, "");
        // man's own check, as a packager runs it: groff's warnings on
        // standard error, the page itself thrown away.
        r = testing::run_program(
            {"/bin/sh", "-c", "man --warnings -E UTF-8 -l -Tutf8 -Z \"$1\" >/dev/null", "sh", path},
            {"LC_ALL=C.UTF-8", "MANROFFSEQ=", "MANWIDTH=80"});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(r.output, "");
    }
}

}  // namespace
}  // namespace notionex
