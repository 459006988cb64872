// card_data_builder: writes the shipped card files from readable sources.
//
//   card_data_builder quotations SOURCE OUTPUT   the quotation file (`QUOTE ` layout)
//   card_data_builder resources SOURCE OUTPUT    the resource file (`RESOURCE ` layout)
//   card_data_builder ideas SOURCE OUTPUT        a sample idea file (`IDEAS` layout)
//
// Sources are UTF-8 text; lines starting with '#' are comments.
//
// Quotations: one quotation a block, blocks separated by blank lines. A block's
// lines are the card's lines as shown: at most 7 of at most 61 characters, the
// last one naming the author and starting (after any blanks) with "--".
//
// Resources: one synopsis a block, blocks separated by a line "===". A block's
// lines are the card's lines as shown: at most 15 of at most 63 characters,
// blank lines inside a block kept.
//
// Ideas: one idea a block, blocks separated by a line "===". A block starts with
// the lines "date: YYYY-MM-DD", "category: ..." and "title: ..." (any order),
// then a blank line and the description: at most 35 lines of at most 48
// characters. Title (37) and category (25) must fit their fields and start with
// a character other than a blank, as the Add screen requires.
//
// Every source is checked whole before anything is written; any fault stops
// the build with the file and line, and no output is left behind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "common/date_box.h"
#include "platform/base/atomic_replace.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/text/dos_charset.h"
#include "platform/text/multi_line_text.h"

using namespace notionex;

namespace {

constexpr size_t kQuoteLines = 7;
constexpr size_t kQuoteWidth = 61;
constexpr size_t kResourceLines = 15;
constexpr size_t kResourceWidth = 63;

struct SourceLine {
    int number = 0;
    std::string text;  // DOS text
};

struct Source {
    std::string path;
    std::vector<SourceLine> lines;  // comments dropped
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    std::fprintf(stderr, "%s: error: %s\n", where.c_str(), why.c_str());
    std::exit(1);
}

std::string where(const Source& s, int line) {
    return s.path + ":" + std::to_string(line);
}

Source read_source(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path, "cannot read the file");
    Source src{path, {}};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        std::string dos;
        size_t bad = 0;
        if (!utf8_to_dos(line, &dos, &bad))
            fail(where(src, number), "column " + std::to_string(bad + 1) +
                                         ": not UTF-8, or a character the DOS character set lacks");
        for (unsigned char c : dos)
            if (!is_typeable_dos(c))
                fail(where(src, number), "a control character");
        while (!dos.empty() && dos.back() == ' ')
            dos.pop_back();
        src.lines.push_back({number, dos});
    }
    return src;
}

// Splits the lines into blocks at separator lines; a separator is a blank line
// (`separator` empty) or a line of exactly that text.
std::vector<std::vector<SourceLine>> blocks_of(const Source& src, const std::string& separator) {
    std::vector<std::vector<SourceLine>> blocks(1);
    for (const auto& l : src.lines) {
        if (l.text == separator) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        if (blocks.back().empty() && l.text.empty())
            continue;  // blank lines before a block
        blocks.back().push_back(l);
    }
    if (blocks.back().empty())
        blocks.pop_back();
    for (auto& b : blocks)
        while (!b.empty() && b.back().text.empty())
            b.pop_back();
    return blocks;
}

// The lines of a block as a card shows them: at most `max_lines` lines of at
// most `width` characters, else the build stops at the block or the line.
std::vector<std::string> card_lines(const Source& src, const std::vector<SourceLine>& block, const char* what,
                                    size_t max_lines, size_t width) {
    if (block.size() > max_lines)
        fail(where(src, block.front().number), std::string("the ") + what + " has " +
                                                   std::to_string(block.size()) + " lines; at most " +
                                                   std::to_string(max_lines) + " fit a card");
    std::vector<std::string> lines;
    for (const auto& l : block) {
        if (l.text.size() > width)
            fail(where(src, l.number), "the line has " + std::to_string(l.text.size()) +
                                           " characters; at most " + std::to_string(width) + " fit");
        lines.push_back(l.text);
    }
    return lines;
}

// --- Quotations ------------------------------------------------------------------

std::vector<std::vector<std::string>> parse_quotations(const Source& src) {
    std::vector<std::vector<std::string>> quotes;
    for (const auto& block : blocks_of(src, "")) {
        if (block.size() < 2)
            fail(where(src, block.front().number), "a quotation needs its text and an author line");
        std::vector<std::string> lines = card_lines(src, block, "quotation", kQuoteLines, kQuoteWidth);
        const std::string& last = block.back().text;
        const std::string author = last.substr(std::min(last.find_first_not_of(' '), last.size()));
        if (author.rfind("--", 0) != 0 || author.size() < 4)
            fail(where(src, block.back().number),
                 "the last line of a quotation names its author: \"-- Name\"");
        quotes.push_back(std::move(lines));
    }
    if (quotes.empty())
        fail(src.path, "no quotations");
    return quotes;
}

// --- Resources ------------------------------------------------------------------

std::vector<std::vector<std::string>> parse_resources(const Source& src) {
    std::vector<std::vector<std::string>> cards;
    for (const auto& block : blocks_of(src, "==="))
        cards.push_back(card_lines(src, block, "synopsis", kResourceLines, kResourceWidth));
    if (cards.empty())
        fail(src.path, "no synopses");
    return cards;
}

// --- Ideas -----------------------------------------------------------------------

struct Idea {
    int line = 0;
    DateTime date;
    std::string category;
    std::string title;
    std::vector<std::string> description;
};

DateTime parse_date(const Source& src, const SourceLine& l, const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        fail(where(src, l.number), "the date is written YYYY-MM-DD");
    if (y < 1980 || y > 2099 || !is_calendar_date(y, m, d))
        fail(where(src, l.number), "no such date");
    DateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    t.weekday = weekday_of(y, m, d);
    return t;
}

void check_heading(const Source& src, const SourceLine& l, const std::string& what, const std::string& text,
                   size_t width) {
    if (text.empty() || text[0] == ' ')
        fail(where(src, l.number), "the " + what + " must start with a character other than a blank");
    if (text.size() > width)
        fail(where(src, l.number), "the " + what + " has " + std::to_string(text.size()) +
                                       " characters; at most " + std::to_string(width) + " fit");
}

std::vector<Idea> parse_ideas(const Source& src) {
    std::vector<Idea> ideas;
    for (const auto& block : blocks_of(src, "===")) {
        Idea idea;
        idea.line = block.front().number;
        std::map<std::string, bool> seen;
        size_t i = 0;
        for (; i < block.size() && !block[i].text.empty(); ++i) {
            const SourceLine& l = block[i];
            const size_t colon = l.text.find(": ");
            if (colon == std::string::npos)
                fail(where(src, l.number), "expected \"date: \", \"category: \" or \"title: \"");
            const std::string key = l.text.substr(0, colon);
            const std::string value = l.text.substr(colon + 2);
            if (seen[key])
                fail(where(src, l.number), "a second \"" + key + "\"");
            seen[key] = true;
            if (key == "date") {
                idea.date = parse_date(src, l, value);
            } else if (key == "category") {
                check_heading(src, l, "category", value, IdeaCard::kCategorySize - 1);
                idea.category = value;
            } else if (key == "title") {
                check_heading(src, l, "title", value, IdeaCard::kTitleSize - 1);
                idea.title = value;
            } else {
                fail(where(src, l.number), "unknown key \"" + key + "\"");
            }
        }
        for (const char* key : {"date", "category", "title"})
            if (!seen[key])
                fail(where(src, idea.line), std::string("the idea has no \"") + key + "\"");
        for (++i; i < block.size(); ++i) {
            const SourceLine& l = block[i];
            if (l.text.size() > IdeaCard::kDescriptionLineWidth)
                fail(where(src, l.number), "the description line has " + std::to_string(l.text.size()) +
                                               " characters; at most " +
                                               std::to_string(IdeaCard::kDescriptionLineWidth) + " fit");
            if (idea.description.size() == IdeaCard::kDescriptionMaxLines)
                fail(where(src, l.number), "the description has more than " +
                                               std::to_string(IdeaCard::kDescriptionMaxLines) + " lines");
            idea.description.push_back(l.text);
        }
        ideas.push_back(std::move(idea));
    }
    if (ideas.empty())
        fail(src.path, "no ideas");
    return ideas;
}

// --- Writing ---------------------------------------------------------------------

// Writes the cards that `fill(i, layout)` puts into the layout's buffer, one after
// another; `fill` returns false when a card does not fit.
//
// The file is made in a directory of its own beside the output and then moved
// into place: the card-file layer creates its temporary files under fixed
// names in the target's directory, and the build writes several card files
// into one directory at the same time. It is made there under a name without
// a directory (the tool works in that directory meanwhile), since each card's
// stamp is taken from the state of the handle, which holds the name of the
// work index: so the bytes do not depend on where the build is.
template <class Fill>
void write_card_file(const std::string& output_name, CardLayout layout, size_t count, Fill fill) {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    const std::string output = stdfs::absolute(output_name, ec).string();
    const stdfs::path private_dir = output + ".building";
    stdfs::remove_all(private_dir, ec);
    if (!stdfs::create_directories(private_dir, ec))
        fail(output, "cannot make the directory " + private_dir.string());
    const stdfs::path started_in = stdfs::current_path(ec);
    stdfs::current_path(private_dir, ec);
    if (ec)
        fail(output, "cannot work in the directory " + private_dir.string());
    const std::string path = stdfs::path(output).filename().string();
    auto give_up = [&](const std::string& why) {
        std::error_code ignored;
        stdfs::current_path(started_in, ignored);
        stdfs::remove_all(private_dir, ignored);
        fail(output, why);
    };
    FileSystem& fs = FileSystem::real();
    // A fixed moment: the same sources give the same bytes.
    VirtualClock clock(DateTime{1992, 1, 1, weekday_of(1992, 1, 1), 12, 0, 0, 0});
    CardFile file(fs, clock);
    const OpenStatus opened = file.open(CardOpenMode::Create, path, layout);
    if (opened != OpenStatus::Success)
        give_up("cannot create the card file: " + std::string(to_string(opened)));
    for (size_t i = 0; i < count; ++i) {
        layout.clear_buffer();
        const bool fits = fill(i, layout);
        (void)file.move(MoveMode::End);
        if (!fits || file.append() != CardStatus::Success) {
            (void)file.close();
            give_up("card " + std::to_string(i + 1) + (fits ? ": writing failed" : ": does not fit"));
        }
    }
    if (file.close() != CloseStatus::Success)
        give_up("closing the card file failed");
    // The finished file is put in place as a copy renamed over the output, so
    // an interrupted build never leaves half a file under its real name.
    std::vector<uint8_t> bytes;
    if (const FsStatus read = fs.read_whole_file(path, &bytes); !read.is_ok())
        give_up("cannot read the card file back: " + read.message());
    if (const ReplaceResult put = replace_with_copy(fs, output, bytes); !put.ok())
        give_up("cannot put the card file in place: " + put.status.message());
    stdfs::current_path(started_in, ec);
    stdfs::remove_all(private_dir, ec);
}

void build_quotations(const Source& src, const std::string& out) {
    const auto quotes = parse_quotations(src);
    write_card_file(out, CardLayout::quote(), quotes.size(), [&](size_t i, CardLayout& layout) {
        const FieldDef* field = layout.find_field("QUOTE");
        return field &&
               MultiLineText::set_lines(layout.field_data(*field), quotes[i], kQuoteLines, kQuoteWidth);
    });
    std::printf("%s: %zu quotations\n", out.c_str(), quotes.size());
}

void build_resources(const Source& src, const std::string& out) {
    const auto cards = parse_resources(src);
    write_card_file(out, CardLayout::resource(), cards.size(), [&](size_t i, CardLayout& layout) {
        const FieldDef* field = layout.find_field("RESRCE");
        return field &&
               MultiLineText::set_lines(layout.field_data(*field), cards[i], kResourceLines, kResourceWidth);
    });
    std::printf("%s: %zu synopses\n", out.c_str(), cards.size());
}

void build_ideas(const Source& src, const std::string& out) {
    const auto ideas = parse_ideas(src);
    write_card_file(out, CardLayout::ideas(), ideas.size(), [&](size_t i, CardLayout& layout) {
        const Idea& idea = ideas[i];
        const CapturedDate date = convert_date(idea.date, idea.date);
        IdeaCard card(layout);
        card.set_day_no(date.day);
        card.set_year(date.year);
        return card.set_day_name(date.weekday_name) && card.set_month_name(date.month_name) &&
               card.set_title(idea.title) && card.set_category(idea.category) &&
               card.set_description_lines(idea.description);
    });
    std::printf("%s: %zu ideas\n", out.c_str(), ideas.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: card_data_builder quotations|resources|ideas SOURCE OUTPUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    const Source src = read_source(argv[2]);
    if (kind == "quotations")
        build_quotations(src, argv[3]);
    else if (kind == "resources")
        build_resources(src, argv[3]);
    else if (kind == "ideas")
        build_ideas(src, argv[3]);
    else {
        std::fprintf(stderr, "card_data_builder: unknown kind \"%s\"\n", kind.c_str());
        return 2;
    }
    return 0;
}
