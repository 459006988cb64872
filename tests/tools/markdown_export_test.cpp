// crdtool's Markdown export read back by a real CommonMark parser with
// GitHub's extensions (cmark-gfm): whatever a card holds, the document has
// one heading per card and every text of the card comes back as its own
// text, with no block or inline element the card did not ask for.

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "test_support.h"
#include "tools/crdtool/preamble.h"

namespace notionex {
namespace {

using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;

// The parser as the tests find it on the PATH (Debian's cmark-gfm).
std::string cmark_gfm() {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        const std::string program = dir + "/cmark-gfm";
        if (::access(program.c_str(), X_OK) == 0) {
            return program;
        }
    }
    return {};
}

// One block of the document as the parser read it: its kind ("heading 1",
// "paragraph", "code_block" ...) and its text, where a hard line break is a
// line feed and every other element inside it shows as <name>...</name>,
// but for a link: an address of mail in the text is made a link of by
// GitHub's extension, which keeps its text as it is (a web address would
// take the text after it as it stands, and so shows as other text).
struct Block {
    std::string kind;
    std::string text;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Block& b) {
    return os << b.kind << ": \"" << b.text << "\"";
}

std::string unescaped_xml(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t end = text.find(';', i);
        const std::string_view name = text.substr(i + 1, end - i - 1);
        out += name == "amp" ? "&" : name == "lt" ? "<" : name == "gt" ? ">" : name == "quot" ? "\"" : "?";
        i = end;
    }
    return out;
}

// The blocks of cmark's XML form of a document, in order.
std::vector<Block> blocks_of(const std::string& xml) {
    std::vector<Block> blocks;
    std::vector<std::string> open;  // the elements from <document> in
    bool keep_text = false;         // inside an element whose content is text
    for (size_t i = 0; i < xml.size();) {
        if (xml[i] != '<') {
            const size_t next = xml.find('<', i);
            if (keep_text && !blocks.empty()) {
                blocks.back().text += unescaped_xml(std::string_view(xml).substr(i, next - i));
            }
            i = next;
            continue;
        }
        const size_t end = xml.find('>', i);
        const std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.starts_with('?') || tag.starts_with('!')) {
            continue;
        }
        if (tag.starts_with('/')) {
            const std::string name = tag.substr(1);
            open.pop_back();
            keep_text = false;
            if (open.size() >= 2 && name != "text" && name != "link") {
                blocks.back().text += "</" + name + ">";
            }
            continue;
        }
        const bool empty = tag.ends_with('/');
        const std::string name = tag.substr(0, tag.find_first_of(" /"));
        if (open.size() == 1) {
            std::string kind = name;
            if (const size_t level = tag.find("level=\""); level != std::string::npos) {
                kind += " " + tag.substr(level + 7, 1);
            }
            blocks.push_back({kind, {}});
        } else if (open.size() >= 2 && name != "link") {
            Block& block = blocks.back();
            block.text += name == "linebreak" ? "\n"
                          : name == "text"    ? ""
                                              : "<" + name + (empty ? "/>" : ">");
        }
        if (!empty) {
            open.push_back(name);
            keep_text = tag.find("xml:space=\"preserve\"") != std::string::npos;
        }
    }
    return blocks;
}

// The blocks an idea file's export must read back as: the file's name, and
// for each card its heading, its date and category, and its description's
// lines up to the last that has text, all as the JSON export gives them.
std::vector<Block> expected_blocks(const std::string& name, const nlohmann::json& cards) {
    std::vector<Block> blocks = {{"heading 1", name}};
    for (size_t i = 0; i < cards.size(); ++i) {
        const auto& c = cards[i];
        const std::string title = c["title"];
        blocks.push_back({"heading 2", std::to_string(i + 1) + "." + (title.empty() ? "" : " " + title)});
        const std::string date = crdtool::date_text(c["weekday"], c["month"], c["day"], c["year"]);
        // (The blank of the label before an empty category ends the line.)
        const std::string category = c["category"];
        blocks.push_back({"paragraph", (date.empty() ? "" : "<emph>" + date + "</emph> · ") +
                                           "Category:" + (category.empty() ? "" : " " + category)});
        std::string description = c["description"];
        while (description.ends_with('\n')) {
            description.pop_back();
        }
        if (!description.empty()) {
            blocks.push_back({"paragraph", description});
        }
    }
    return blocks;
}

// Texts that each begin a block, end a paragraph, or bring in an inline
// element of CommonMark or of GitHub's extensions, in every field; with one
// card after another, a fence or a block that swallowed what follows would
// lose every later card.
const char* const kHostileLines[] = {
    "```",
    "``` c",
    "~~~",
    "~~~ tildes",
    "    four blanks: code",
    "  two blanks",
    "\ta tab",
    "***",
    "* * *",
    "___",
    "---",
    "- a list",
    "+ a list",
    "* a list",
    "1. one",
    "2) two",
    "123456789. many",
    "- [ ] a task",
    "# a heading",
    "###### six",
    "=",
    "===",
    "> a quote",
    "| a | b |",
    "|---|---|",
    ":-:",
    ":--",
    "a | b",
    "<div>a block of HTML</div>",
    "<!-- a comment -->",
    "<script>alert(1)</script>",
    "<http://example.com>",
    "&amp; &copy; &#65; &#x42;",
    "~~struck~~ ~single~",
    "*em* _em_ **strong** __strong__",
    "`code` ``more``",
    "[a link](http://example.com) ![an image](x.png)",
    "http://example.com/a_b and more",
    "see www.example.com/a_b (and) more",
    "(www.example.com/*x*)",
    "mail to a_b@example.com.",
    "ftp://example.com/\\_",
    "xmpp:a_b@example.com mailto:a@b.c",
    "Note: 10:30 a.m.",
    "[^1] and [^1]: a note",
    "[ref]: /url",
    "\\ a backslash \\",
    "ends in a backslash\\",
    "two blanks at the end  ",
    "a blank at the end ",
    " ",
    "  ",
    "x\ty",
    "\xC2\xA0no-break spaces\xC2\xA0",
};

TEST(MarkdownExport, ReadsBackAsEveryCardsOwnText) {
    const std::string parser = cmark_gfm();
    ASSERT_FALSE(parser.empty()) << "cmark-gfm is not installed (scripts/install-deps.sh --test installs it)";
    TempDir dir;
    nlohmann::json cards = nlohmann::json::array();
    for (const std::string line : kHostileLines) {
        // As much as a title and a category hold.
        cards.push_back(
            {{"title", line.substr(0, 37)}, {"category", line.substr(0, 25)}, {"description", line}});
    }
    // The hostile lines in descriptions of many lines, with empty lines
    // before, between and after them; texts with line breaks of their own in
    // fields of one line; odd dates.
    for (size_t first = 0; first < std::size(kHostileLines); first += 11) {
        std::string lines = "\n";
        for (size_t i = first; i < std::min(first + 11, std::size(kHostileLines)); ++i) {
            lines += std::string(kHostileLines[i]) + "\n\n";
        }
        cards.push_back({{"title", "lines from " + std::to_string(first + 1)},
                         {"category", "x"},
                         {"description", lines}});
    }
    cards.push_back({{"weekday", " Mon"},
                     {"month", "May "},
                     {"day", 0},
                     {"year", 0},
                     {"title", "a\nb\rc"},
                     {"category", "line\nbreak\r"},
                     {"description", "\n\nafter two empty lines\n\n\n"}});
    cards.push_back(
        {{"weekday", "*"}, {"month", "_"}, {"day", 3}, {"year", 2026}, {"title", ""}, {"category", ""}});
    cards.push_back({{"weekday", "\xC2\xA0"},
                     {"title", "# the last card"},
                     {"category", "- end"},
                     {"description", "nothing after it"}});
    write_file(dir.file("in.json"), cards.dump());
    const std::string name = " #1 ~~IDEAS~~ & <b>. ";
    const std::string file = dir.file(name + ".CRD");
    RunResult r = testing::run_crdtool({"import", file, "--from", dir.file("in.json")});
    ASSERT_EQ(r.exit_code, 0) << r.output;

    r = testing::run_crdtool({"export", file});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const nlohmann::json stored = nlohmann::json::parse(r.output);
    ASSERT_EQ(stored.size(), cards.size());
    r = testing::run_crdtool({"export", file, "--format", "md"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    write_file(dir.file("out.md"), r.output);
    const RunResult parsed = testing::run_program({parser, "-e", "table", "-e", "strikethrough", "-e",
                                                   "autolink", "-e", "tagfilter", "-e", "tasklist", "-e",
                                                   "footnotes", "-t", "xml", dir.file("out.md")});
    ASSERT_EQ(parsed.exit_code, 0) << parsed.output;
    const std::vector<Block> blocks = blocks_of(parsed.output);
    const std::vector<Block> expected = expected_blocks(name + ".CRD", stored);
    for (size_t i = 0; i < std::max(blocks.size(), expected.size()); ++i) {
        ASSERT_LT(i, blocks.size()) << "missing from " << expected[i];
        ASSERT_LT(i, expected.size()) << "one block too many: " << blocks[i];
        EXPECT_EQ(blocks[i], expected[i]) << "block " << i;
    }
}

// A file of another layout: each field a paragraph of its own, whose lines
// stand at the start of a line.
TEST(MarkdownExport, FieldsOfOtherLayoutsReadBackAsTheirOwnText) {
    const std::string parser = cmark_gfm();
    ASSERT_FALSE(parser.empty()) << "cmark-gfm is not installed (scripts/install-deps.sh --test installs it)";
    TempDir dir;
    nlohmann::json quotes = nlohmann::json::array();
    for (size_t i = 0; i + 1 < std::size(kHostileLines); i += 2) {
        quotes.push_back({{"QUOTE", std::string(kHostileLines[i]) + "\n" + kHostileLines[i + 1]}});
    }
    write_file(dir.file("q.json"), quotes.dump());
    const std::string file = dir.file("QUOTER.CRD");
    RunResult r = testing::run_crdtool({"import", file, "--from", dir.file("q.json"), "--layout", "quote"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = testing::run_crdtool({"export", file, "--format", "md"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    write_file(dir.file("out.md"), r.output);
    const RunResult parsed =
        testing::run_program({parser, "-e", "table", "-e", "strikethrough", "-e", "autolink", "-e",
                              "tagfilter", "-t", "xml", dir.file("out.md")});
    ASSERT_EQ(parsed.exit_code, 0) << parsed.output;
    std::vector<Block> expected = {{"heading 1", "QUOTER.CRD"}};
    for (size_t i = 0; i < quotes.size(); ++i) {
        expected.push_back({"heading 2", std::to_string(i + 1) + "."});
        expected.push_back({"paragraph", quotes[i]["QUOTE"]});
    }
    EXPECT_EQ(blocks_of(parsed.output), expected);
}

}  // namespace
}  // namespace notionex
