// crdtool end to end: the real program on files in a temporary directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "../cards/card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_text.h"
#include "cards/file_trash.h"
#include "cards/trash.h"
#include "platform/base/little_endian.h"
#include "platform/base/machine.h"
#include "platform/display/screen_loop.h"
#include "platform/text/dos_charset.h"
#include "platform/text/multi_line_text.h"
#include "test_support.h"
#include "tools/crdtool/export_writer.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::contains;
using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::test_moment;
using testing::write_file;

// Runs the program once and waits for its result. Notices, errors and printed text come back in
// the one `output`: the find test on a file left open sees both the notice and the card number
// there. Tests can therefore print `r.output` as the reason whenever an exit code is not the
// expected one.
RunResult crdtool(const std::vector<std::string>& args) {
    return testing::run_crdtool(args);
}

// GoogleTest builds a new fixture object for every TEST_F, so each test has its own `dir` and no
// card file carries over from one test to the next. Within a test the files do persist, and
// several tests depend on that, importing into the same file more than once.
class CrdtoolTest : public ::testing::Test {
  protected:
    // Full path of `name` inside this test's directory. Nothing is created, so it serves equally
    // for files that a test expects to be absent.
    std::string at(const std::string& name) const { return dir.file(name); }
    // Imports `json` into `name`, expecting success.
    void import(const std::string& name, const std::string& json) {
        // The source is always in.json, overwritten by each call, so a test that keeps its own
        // import file must give it another name. The ASSERT below returns only from this helper;
        // the calling test goes on, with the failure recorded.
        write_file(at("in.json"), json);
        RunResult r = crdtool({"import", at(name), "--from", at("in.json")});
        ASSERT_EQ(r.exit_code, 0) << r.output;
    }
    // Writes the card file `name` holding `records` of `layout`, in one batch.
    void write_cards(const std::string& name, CardLayout& layout, std::span<const uint8_t> records) {
        // The records skip the JSON import and its checks, so a test can store a description
        // exactly as the field's editor left it. They are concatenated buffers of `layout`, one
        // after the other, and an empty span makes a card file without cards.
        VirtualClock clock(test_moment());
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, at(name), layout), OpenStatus::Success);
        // Cards are numbered in the order given here, which the big-file tests need: they expect
        // record i to be card i + 1. Adding them one by one with `append()` files them by title
        // instead, as the list of the odd cards shows, where "card 10" would come before "card 2".
        ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    // A file left open by a session that was cut off: the data file and its
    // work index as they were on disk at that moment, copied elsewhere.
    // With `machine`, the session ran there.
    void make_left_open(const std::string& name, bool keep_work_index, Machine* machine = nullptr) {
        // `live` is declared first and so destroyed last, after the CardFile that works inside it.
        // The session runs there and not in `dir`, so that only the copies made below are seen by
        // the program under test.
        TempDir live;
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        // The machine has to be set before the file is opened, because the test with another
        // machine expects its name to be found in the files that the open session leaves on disk.
        if (machine != nullptr)
            file.set_machine(*machine);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, live.file("IDEAS.CRD"), layout), OpenStatus::Success);
        append_titles(file, layout, {"kept one", "kept two"});
        // The copy is taken while `file` is still open; closing it first would give a whole file
        // and nothing to repair. The two titles appended above are why the tests expect "2 cards"
        // and find "kept two" as card 2.
        write_file(at(name), read_file(live.file("IDEAS.CRD")));
        if (keep_work_index) {
            // The work index is stored under the fixed name ~LW~1 whatever the live one was
            // called, since that is the name the tests look for in messages and on disk. Its
            // companion ending in .J is copied with it. Without this step the tests get the case
            // of a missing work index.
            write_file(at("~LW~1"), read_file(file.work_index_path()));
            write_file(at("~LW~1.J"), read_file(file.work_index_path() + ".J"));
        }
    }

    TempDir dir;
};

// Two cards that many tests count on by position. Card 1 fills every field and holds a comma,
// quotes, a line break and codes outside ASCII; card 2 leaves out the date and the description, so
// it shows what an absent field becomes. Changing a title or the number of cards also changes the
// byte offsets and counts expected further down.
const char* kCards = R"([
  {"weekday": "Monday", "month": "January", "day": 6, "year": 1992, "title": "Café au lait, \"strong\"",
   "category": "Food", "description": "first line\nsecond, with ½"},
  {"title": "Only a title", "category": "Misc"}
])";

TEST_F(CrdtoolTest, ImportThenExportRoundTrips) {
    import("IDEAS.CRD", kCards);
    // Each card costs 1820 bytes of record and 12 bytes of index entry, and a file without cards
    // takes 3846 bytes. For two cards that is 3846 + 2 * 1832 = 7510.
    EXPECT_EQ(read_file(at("IDEAS.CRD")).size(), 3846u + 2 * (1820 + 12));
    RunResult r = crdtool({"export", at("IDEAS.CRD")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    auto json = nlohmann::json::parse(r.output);
    ASSERT_EQ(json.size(), 2u);
    // Parsed objects are compared, so the order of the fields and the white space do not matter
    // here; the exact text is checked in ListAndExportTextsAreExact.
    EXPECT_EQ(json[0],
              nlohmann::json::parse(R"({"weekday": "Monday", "month": "January", "day": 6, "year": 1992,
        "title": "Café au lait, \"strong\"", "category": "Food", "description": "first line\nsecond, with ½"})"));
    EXPECT_EQ(json[1]["title"], "Only a title");
    // A field that the import leaves out is stored as zero or as an empty text and is still
    // exported, so every exported card has the same set of fields.
    EXPECT_EQ(json[1]["day"], 0);
    EXPECT_EQ(json[1]["description"], "");
    // The file holds DOS text: é is 0x82, ½ is 0xAB.
    const std::string bytes = read_file(at("IDEAS.CRD"));
    // Records begin at 26 + 3748 = 3774 and the title lies 25 bytes into a record. The é is the
    // fourth letter of "Café", index 3, which gives byte 3802. The cast is needed because a plain
    // char may be signed, and 0x82 would then compare as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(bytes[26 + 3748 + 25 + 3]), 0x82);

    import("IDEAS.CRD", R"([{"title": "Third", "category": "Misc"}])");
    // The import just before went into a file that already held two cards. It adds to them, so
    // "Third" appears as card 3 and the first two keep their numbers.
    r = crdtool({"list", at("IDEAS.CRD")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "    1  Monday, January 6, 1992")) << r.output;
    EXPECT_TRUE(contains(r.output, "Food                       Café au lait")) << r.output;
    EXPECT_TRUE(contains(r.output, "    3  ")) << r.output;

    r = crdtool({"export", at("IDEAS.CRD"), "--format", "csv"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Rows end in CR LF while a line break inside a cell is a bare LF, so the first CR LF is
    // certain to be the end of the header row.
    EXPECT_EQ(r.output.substr(0, r.output.find("\r\n")), "weekday,month,day,year,title,category,description");
    // The title is quoted for its comma and its quotes, which are doubled; the description is
    // quoted for its line break. "Food" needs no quotes and has none.
    EXPECT_TRUE(contains(
        r.output,
        "Monday,January,6,1992,\"Café au lait, \"\"strong\"\"\",Food,\"first line\nsecond, with ½\""))
        << r.output;

    r = crdtool({"export", at("IDEAS.CRD"), "--format", "md"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The two blanks before the line feed are Markdown's hard line break; a single line feed would
    // let a reader join the two description lines into one.
    EXPECT_TRUE(contains(r.output,
                         "## 1. Café au lait, \"strong\"\n\n*Monday, January 6, 1992* · Category: Food\n\n"
                         "first line  \nsecond, with ½\n"))
        << r.output;
}

// The codes a format escapes or converts, at every place of long lines (the
// plain codes around them are copied many at a time): each is written as it
// would be alone.
TEST_F(CrdtoolTest, ExportEscapesCodesAtEveryPlaceOfALongLine) {
    // The codes Markdown escapes, the quote JSON escapes, and é (one DOS code).
    const std::vector<std::string> codes = {"\\", "`", "*", "_", "[", "]",  "<",       ">",
                                            "#",  "|", "~", "&", ":", "\"", "\xC3\xA9"};
    std::vector<std::string> lines;  // 35 lines of 48 codes, each with one at another place
    for (size_t at = 0; at < 35; ++at) {
        lines.push_back(std::string(47, 'a').insert(at + 5, codes[at % codes.size()]));
    }
    std::string json_text, md_text;
    for (const std::string& line : lines) {
        std::string json_line, md_line;
        for (const char c : line) {
            // The expected texts are built one char at a time, independently of the program's
            // copying of whole stretches. The two bytes of é match neither set and pass through
            // one after the other, which leaves the character intact.
            json_line += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
            md_line += std::string_view("\\`*_[]<>#|~&:").find(c) != std::string_view::npos
                           ? std::string("\\") + c
                           : std::string(1, c);
        }
        // In JSON the break is the two characters backslash and n, in Markdown two blanks and a
        // real line feed. The `empty()` test puts the separator between lines only. It would
        // misjudge an empty first line, but no line here is empty.
        json_text += (json_text.empty() ? "" : "\\n") + json_line;
        md_text += (md_text.empty() ? "" : "  \n") + md_line;
    }
    import("IDEAS.CRD", "[{\"title\": \"t\", \"category\": \"c\", \"description\": \"" + json_text + "\"}]");
    RunResult r = crdtool({"export", at("IDEAS.CRD")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The same escaped text serves as import source and as expected export, so this also shows
    // that the program chooses the same escapes. The description is the last field of a card,
    // hence the closing quote followed by a line feed and no comma.
    EXPECT_TRUE(contains(r.output, "\"description\": \"" + json_text + "\"\n")) << r.output;
    r = crdtool({"export", at("IDEAS.CRD"), "--format", "md"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Category: c\n\n" + md_text + "\n")) << r.output;
}

TEST_F(CrdtoolTest, ImportRefusesWhatDoesNotFitAndWritesNothing) {
    // One line "ok" and a paragraph of 35 * 48 = 1680 letters without a blank. Wrapped at 48 the
    // paragraph alone takes 35 lines, so the field would need 36, one more than it has. In the raw
    // string \n stays two characters, the JSON escape.
    const std::string long_paragraph = R"({"description": "ok\n)" + std::string(35 * 48, 'x') + "\"}";
    struct Case {
        const char* card;
        const char* message;
    };
    // Positions in the messages count characters from 1, not bytes: in "Price in €" the sign is
    // character 10. The limits tried are 37 characters for a title, 9 for a weekday, 65535 for a
    // day and 35 lines for a description. Each case goes past a limit, has a wrong type or names
    // an unknown field.
    const Case cases[] = {
        {R"({"title": "0123456789012345678901234567890123456789", "category": "c"})",
         "card 2: field title: 40 characters, at most 37"},
        {R"({"title": "t", "category": "Price in €"})",
         "card 2: field category: character 10, \"€\" (U+20AC EURO SIGN), has no DOS form"},
        {R"({"title": "“Quoted”", "category": "c"})",
         "card 2: field title: character 1, \"“\" (U+201C LEFT DOUBLE QUOTATION MARK), has no DOS form"},
        {R"({"weekday": "Wednesdays"})", "card 2: field weekday: 10 characters, at most 9"},
        {R"({"day": 65536})", "card 2: field day: must be a whole number from 0 to 65535"},
        {R"({"year": "1992"})", "card 2: field year: must be a whole number"},
        {R"({"title": 7})", "card 2: field title: must be a text"},
        {R"({"titel": "x"})", "card 2: has no field \"titel\""},
        // NUL ends a stored text, CR a stored line.
        {R"({"title": "a\u0000b", "category": "c"})",
         "card 2: field title: character 2, U+0000 NULL, ends a text and cannot be stored inside one"},
        {R"({"title": "t", "category": "c", "description": "ok\nx\ry"})",
         "card 2: field description, line 2: character 2, U+000D CARRIAGE RETURN, ends a line"},
        {R"({"description": "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n25\n26\n27\n28\n29\n30\n31\n32\n33\n34\n35\n36"})",
         "card 2: field description: 36 lines, at most 35 fit"},
        // A paragraph longer than a line is wrapped, as typing wraps it, into
        // lines that must fit too.
        {long_paragraph.c_str(),
         "card 2: field description: 36 lines once wrapped at 48 characters, at most 35 fit"},
        {R"("just text")", "card 2: is not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // A good card is put in front of each bad one. The messages must therefore name card 2,
        // and the good card shows that an import is all or nothing: NEW.CRD must not come into
        // being although its first card would fit.
        write_file(at("bad.json"), std::string(R"([{"title": "fine", "category": "ok"}, )") + c.card + "]");
        RunResult r = crdtool({"import", at("NEW.CRD"), "--from", at("bad.json")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(contains(r.output, c.message)) << r.output;
        EXPECT_TRUE(contains(r.output, "nothing imported")) << r.output;
        EXPECT_FALSE(FileSystem::real().file_exists(at("NEW.CRD")));
    }
    import("IDEAS.CRD", kCards);
    const std::string before = read_file(at("IDEAS.CRD"));
    // bad.json still holds the last case of the loop, a text where a card should be. The file now
    // exists with cards in it, and the comparison of its bytes shows that a refused import leaves
    // an existing file alone as well.
    RunResult r = crdtool({"import", at("IDEAS.CRD"), "--from", at("bad.json")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(read_file(at("IDEAS.CRD")), before);
}

// Cards that the program stores and export writes, beside the ordinary ones:
// texts that begin with a blank or are empty, control codes, a line feed
// inside a description line, texts a spreadsheet would take for a formula,
// numbers beyond a date's, a full description.
void write_odd_cards(const std::string& path) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    ASSERT_EQ(file.open(CardOpenMode::Create, path, layout), OpenStatus::Success);
    struct Odd {
        const char* weekday;
        const char* month;
        uint16_t day, year;
        const char* title;
        const char* category;
        std::vector<std::string> description;
    };
    // 35 of these lines of 48 codes fill the description to its last cell, and the code is one of
    // the upper half, so its UTF-8 form in the export is longer than what is stored.
    const std::string full_line(48, '\xDB');
    // The title after \x01 is split into two literals because a hex escape takes every hex digit
    // that follows it, and the letter b would be read as part of the number. The same split
    // appears in the expected CSV rows before "feed".
    const Odd cards[] = {
        {"", "", 0, 0, " Blank first", "", {}},
        {"Monday",
         "May",
         40,
         65535,
         "a\x01"
         "b\tc\nd\re\x1B[1m\x7F",
         "=HYPERLINK(\"x\")",
         {"one"}},
        {"-minus", "+plus", 1, 1, "@at", "'=apostrophe", {"", "a line\nfeed inside", "'quoted,", ""}},
        {"\t", "\r", 31, 9999, "'", "\"", {"=1+2", "-", "@", "\t"}},
        {"", "", 0, 0, "", "", {}},
        {"", "", 0, 0, "full", "c", std::vector<std::string>(35, full_line)},
    };
    for (const auto& c : cards) {
        // All cards are built in the one buffer of `layout`. Without clearing it, a field that the
        // next card leaves short or empty could keep bytes of the card before.
        layout.clear_buffer();
        // An ASSERT in this lambda leaves only the lambda, so the card would still be appended
        // after a failed field; the failure is recorded and the test fails all the same.
        const auto text = [&](const char* field, const std::string& value) {
            ASSERT_TRUE(set_field_text(layout.field_data(*layout.find_field(field)), value)) << field;
        };
        text("DAYVARIABLE", c.weekday);
        text("MONTHVARIABLE", c.month);
        text("IDEA_TITLE", c.title);
        text("Category", c.category);
        // The numbers are written straight into the record as 16-bit values, which lets day 40 and
        // year 65535 through; no calendar check stands in the way.
        store_u16(layout.field_data(*layout.find_field("DAY_NO")), 0, c.day);
        store_u16(layout.field_data(*layout.find_field("YEARNO")), 0, c.year);
        const FieldDef& d = *layout.find_field("IDEA_DESCRIPTION");
        ASSERT_TRUE(
            MultiLineText::set_lines(layout.field_data(d), c.description, d.max_lines, d.cell_width()));
        ASSERT_EQ(file.append(), CardStatus::Success);
    }
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

// Export then import gives back every card, for the shipped samples and the
// odd cards, through every format that import reads.
TEST_F(CrdtoolTest, ImportTakesBackEveryCardExportWrites) {
    write_odd_cards(at("ODD.CRD"));
    const std::string share = NOTIONEX_SHARE_DIR;
    for (const std::string& file :
         {share + "/SAMPLE01.CRD", share + "/SAMPLE02.CRD", share + "/SAMPLE03.CRD", at("ODD.CRD")}) {
        SCOPED_TRACE(file);
        RunResult original = crdtool({"export", file});
        ASSERT_EQ(original.exit_code, 0) << original.output;
        // The streaming writer writes what the JSON serialiser would.
        EXPECT_EQ(nlohmann::ordered_json::parse(original.output).dump(2) + "\n", original.output);
        ASSERT_EQ(crdtool({"check", file}).exit_code, 0);
        for (const std::string format : {"json", "csv"}) {
            SCOPED_TRACE(format);
            RunResult exported = crdtool({"export", file, "--format", format});
            ASSERT_EQ(exported.exit_code, 0) << exported.output;
            write_file(at("cards." + format), exported.output);
            const std::string back = at("BACK_" + format + ".CRD");
            RunResult imported = crdtool({"import", back, "--from", at("cards." + format)});
            ASSERT_EQ(imported.exit_code, 0) << imported.output;
            // The texts of the exports are compared, not the files. That keeps the test to the
            // content and order of the cards; the byte comparison of records is made in
            // ParagraphsExportAndImportBackByteForByte.
            EXPECT_EQ(crdtool({"export", back}).output, original.output);
            EXPECT_EQ(crdtool({"check", back}).exit_code, 0);
            // The name BACK_json.CRD or BACK_csv.CRD is used again for the next source file. An
            // import adds to a file that exists, so one left behind would mix the cards of two
            // sources.
            std::remove(back.c_str());
        }
    }
}

// The description field as typing `typed` into it leaves it (a CR is Enter),
// through the screen loop's editor, on a cleared card.
std::vector<uint8_t> typed_description(const std::string& typed) {
    CardLayout layout = CardLayout::ideas();
    IdeaCard card(layout);
    card.clear();
    ObjectList l;
    l.name = "F";
    // The field shows 11 rows of 48 cells and scrolls over the 35 lines it can hold. The binding
    // points into `card`'s layout, so the editor writes straight into the buffer that is read at
    // the end.
    l.objects.push_back(
        ScreenObject::multi_line("M", 0, 0, 48, 11, MultiLineBinding{card.description_field(), 35, 48}));
    testing::QueuePresenter p;
    // The whole text is queued before the loop starts, with Esc behind it. Without the Esc the
    // loop would not be told to end after the last character.
    for (const char c : typed) {
        if (c == '\r') {
            p.push(Key::Enter);
        } else {
            p.push(Key::Character, static_cast<uint8_t>(c));
        }
    }
    p.push(Key::Esc);
    Display d(p);
    Choice choice = Choice::nothing();
    choice = run_screen_loop(d, l, choice, DrawFirst::Yes);
    const auto field = card.description_field();
    // The field is a view into the local layout, which is gone when the function returns, so its
    // bytes are copied out.
    return {field.begin(), field.end()};
}

// Export writes a description as the paragraphs typed (the breaks the wrap
// made joined, those typed with Enter kept), import wraps them again as the
// field does, and the cards come back byte for byte; --lines writes the lines
// as stored, which import takes back as those lines.
TEST_F(CrdtoolTest, ParagraphsExportAndImportBackByteForByte) {
    const std::string word48(48, 'w'), line47(47, 'e');
    std::string words;  // more words than 35 lines hold: the field takes what fits
    // Each word with its blank takes 6 characters and the loop stops at the first size of 1780 or
    // more: 297 words, 1782 characters. The field holds 35 * 48 = 1680 at the very most, so the
    // editor has to refuse the rest.
    for (int i = 0; words.size() < 35 * 48 + 100; ++i) {
        words += "word" + std::to_string(i % 10) + " ";
    }
    struct Case {
        const char* what;
        std::string typed;     // a CR is Enter
        std::string exported;  // the description of the JSON export, in JSON
    };
    // The cases sit around column 48, where a break made by the wrap and one typed with Enter look
    // alike on the screen. Enter after 47 letters and a blank must come out as a line break, while
    // 48 letters followed by " more" must come out as one paragraph. Enters at the very end of the
    // text leave nothing in the export. The last case has no expected text, because what the field
    // accepts is not spelled out.
    const Case cases[] = {
        {"a phrase the wrap broke",
         "Caramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt.",
         "Caramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt."},
        {"words longer than a line", std::string(100, 'x') + " and " + std::string(60, 'y'),
         std::string(100, 'x') + " and " + std::string(60, 'y')},
        {"blanks at the break", std::string(45, 'a') + "     bbb   ccc",
         std::string(45, 'a') + "     bbb   ccc"},
        {"Enter at the edge after a blank", line47 + " \rnext", line47 + " \\nnext"},
        {"Enter at the edge after a word", word48 + "\rnext", word48 + "\\nnext"},
        {"a word exactly the line's width", word48 + " more", word48 + " more"},
        {"a wrapped full word, then Enter", "a " + word48 + "\rb", "a " + word48 + "\\nb"},
        {"empty paragraphs", "\rfirst\r\r\rsecond " + word48 + "\r\r", "\\nfirst\\n\\n\\nsecond " + word48},
        {"35 full lines", std::string(35 * 48, 'z'), std::string(35 * 48, 'z')},
        {"35 lines of words, the rest refused", words, ""},
    };
    CardLayout layout = CardLayout::ideas();
    std::vector<uint8_t> records;
    std::vector<std::string> stored_lines;  // the --lines form of each description
    for (const Case& c : cases) {
        layout.clear_buffer();
        IdeaCard card(layout);
        ASSERT_TRUE(card.set_title(c.what));
        ASSERT_TRUE(card.set_category("Paragraphs"));
        const std::vector<uint8_t> typed = typed_description(c.typed);
        // The whole field is copied, not only its lines, so that whatever the editor stored to
        // tell wrapped breaks from typed ones comes along. Setting the lines by text would not
        // carry that over.
        std::copy(typed.begin(), typed.end(), card.description_field().begin());
        std::string joined;
        const std::vector<std::string> stored = card.description_lines();
        for (size_t i = 0; i < stored.size(); ++i) {
            // The separator is the JSON escape, backslash and n, since `joined` is searched for in
            // the raw JSON text. None of the typed texts holds a quote or a backslash, so nothing
            // else needs escaping.
            joined += (i > 0 ? "\\n" : "") + stored[i];
        }
        stored_lines.push_back(joined);
        records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
    }
    write_cards("TYPED.CRD", layout, records);
    const std::string original = read_file(at("TYPED.CRD"));
    // Where the first record begins, 3774. Record i starts 1820 * i later, so the second one is at
    // 5594.
    const size_t start = 26 + 3748;

    RunResult exported = crdtool({"export", at("TYPED.CRD")});
    ASSERT_EQ(exported.exit_code, 0);
    // The condition `i + 1 < size` stops before the last case, whose expected text is left empty;
    // that case is checked by the byte comparison and by the --lines export.
    for (size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(contains(exported.output, "\"description\": \"" + cases[i].exported + "\"\n"));
    }
    // CSV and Markdown write the same paragraphs: a CSV cell's line breaks and
    // Markdown's hard line breaks are the Enter typed, nothing else.
    const std::string csv = crdtool({"export", at("TYPED.CRD"), "--format", "csv"}).output;
    // The cell is quoted because of the line feed, and the blank typed before Enter is kept in
    // front of it. The row for the long words below holds no comma, quote or break, so it stands
    // without quotes although the field wrapped it.
    EXPECT_TRUE(contains(csv, ",Paragraphs,\"" + line47 + " \nnext\"\r\n")) << csv;
    EXPECT_TRUE(
        contains(csv, ",Paragraphs," + std::string(100, 'x') + " and " + std::string(60, 'y') + "\r\n"))
        << csv;
    const std::string md = crdtool({"export", at("TYPED.CRD"), "--format", "md"}).output;
    EXPECT_TRUE(
        contains(md, "\n\nCaramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt.\n"))
        << md;
    // The blank typed at the edge is written as &#32;, since a plain one would merge with the two
    // blanks of the hard line break and be lost to a reader.
    EXPECT_TRUE(contains(md, "\n\n" + line47 + "&#32;  \nnext\n")) << md;
    // An empty line inside the text is written as a lone backslash, which is a hard line break
    // too. Truly empty lines would end the Markdown paragraph and fall out of the text. The two
    // Enters typed at the end are not written.
    EXPECT_TRUE(contains(md, "\n\n\\\nfirst  \n\\\n\\\nsecond " + word48 + "\n")) << md;
    for (const std::string format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        RunResult out = crdtool({"export", at("TYPED.CRD"), "--format", format});
        ASSERT_EQ(out.exit_code, 0);
        write_file(at("typed." + format), out.output);
        const std::string back = at("BACK_" + format + ".CRD");
        RunResult in = crdtool({"import", back, "--from", at("typed." + format)});
        ASSERT_EQ(in.exit_code, 0) << in.output;
        const std::string got = read_file(back);
        for (size_t i = 0; i < std::size(cases); ++i) {
            // Each record is compared by itself, so a failure names the kind of paragraph that
            // changed. A lost wrap mark or a typed break taken for a wrap would show here even
            // where the exported texts look the same.
            EXPECT_EQ(original.compare(start + i * 1820, 1820, got, start + i * 1820, 1820), 0)
                << cases[i].what << " differs";
        }
    }

    // --lines: every stored line, and read back as those lines.
    RunResult lines = crdtool({"export", at("TYPED.CRD"), "--lines"});
    ASSERT_EQ(lines.exit_code, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Here the wrapped lines appear one by one, including the last case that the paragraph
        // check leaves out.
        EXPECT_TRUE(contains(lines.output, "\"description\": \"" + stored_lines[i] + "\"\n"));
    }
    write_file(at("lines.json"), lines.output);
    ASSERT_EQ(crdtool({"import", at("LINES.CRD"), "--from", at("lines.json")}).exit_code, 0);
    // After an import of lines the comparison is again with --lines, because that is what this
    // form promises: the same lines, not the same paragraphs.
    EXPECT_EQ(crdtool({"export", at("LINES.CRD"), "--lines"}).output, lines.output);
}

// A cell that a spreadsheet would run as a formula is written so that it
// shows as text: quoted, behind an apostrophe that import takes off again.
TEST_F(CrdtoolTest, CsvExportGuardsCellsThatLookLikeFormulas) {
    write_odd_cards(at("ODD.CRD"));
    RunResult r = crdtool({"export", at("ODD.CRD"), "--format", "csv"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The rows follow the titles' order. A cell counts by its first character alone: the
    // description "=1+2" gets one apostrophe in front, and its later lines "-" and "@" none. A
    // text that is already an apostrophe and a formula gets a second, ''=apostrophe, so that
    // import, taking one off, gives back the stored text. A lone apostrophe stays as it is. The
    // control codes come out as the DOS characters for them, such as the smiling face for 0x01.
    const char* rows[] = {
        "\"'\t\",\"'\r\",31,9999,',\"\"\"\",\"'=1+2\n-\n@\n\t\"\r\n",
        "\"'-minus\",\"'+plus\",1,1,\"'@at\",\"''=apostrophe\",\"\na line\xE2\x97\x99"
        "feed inside\n'quoted,\n\"\r\n",
        "Monday,May,40,65535,\"a\xE2\x98\xBA"
        "b\tc\nd\re\xE2\x86\x90[1m\xE2\x8C\x82\",\"'=HYPERLINK(\"\"x\"\")\",one\r\n",
    };
    for (const char* row : rows) {
        // Rows are looked for as parts of the output, each with its CR LF, so the test does not
        // depend on the three cards it leaves out.
        EXPECT_TRUE(contains(r.output, row)) << row;
    }
    EXPECT_TRUE(contains(crdtool({"--help"}).output,
                         "written quoted behind an apostrophe, '=..., so that "
                         "spreadsheets show it as text"));
}

TEST_F(CrdtoolTest, ImportRefusesMalformedCsvAndWritesNothing) {
    struct Case {
        const char* csv;
        const char* message;
    };
    const Case cases[] = {
        {"", "no header row"},
        {"title,title\r\n", "the header names the field \"title\" twice"},
        {"title,category\r\n\"open,c\r\n", "line 2: a quoted cell has no closing quote"},
        {"title,category\r\n\"a\"b,c\r\n", "line 2: a quoted cell must be followed by a comma"},
        {"title,category\r\nx,c\r\ny\r\n", "card 2: has 1 cells, the header 2"},
        {"title,day\r\nx,6th\r\n", "card 1: field day: must be a whole number from 0 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        write_file(at("bad.csv"), c.csv);
        RunResult r = crdtool({"import", at("NEW.CRD"), "--from", at("bad.csv")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(contains(r.output, c.message)) << r.output;
        EXPECT_TRUE(contains(r.output, "nothing imported")) << r.output;
        EXPECT_FALSE(FileSystem::real().file_exists(at("NEW.CRD")));
    }
}

TEST_F(CrdtoolTest, CheckInfoAndRepairOfALeftOpenFile) {
    // The sequence matters: check, info and list must work on the file as it was left and change
    // nothing, since repair afterwards still has to find the work index to restore from.
    make_left_open("IDEAS.CRD", true);
    RunResult r = crdtool({"check", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, "left open; its work index file ~LW~1 is intact (2 cards)")) << r.output;
    r = crdtool({"info", at("IDEAS.CRD")});
    // Exit codes differ by purpose. Check fails because the file is not whole, while info and list
    // succeed, since they can read the cards through the work index; list adds a notice that the
    // file was left open.
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "cards:         2\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "state:         left open (work index file ~LW~1, intact)")) << r.output;
    r = crdtool({"list", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "kept two")) << r.output;
    EXPECT_TRUE(contains(r.output, "was left open")) << r.output;

    r = crdtool({"repair", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "restored the index of 2 cards from the work index file")) << r.output;
    // Once the index is back in the card file the work index must be gone, or the next command
    // would take the file for one still open. The second repair further down confirms this by
    // finding nothing to do.
    EXPECT_FALSE(FileSystem::real().file_exists(at("~LW~1")));
    r = crdtool({"check", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "whole: 2 cards, 0 bytes of dead space")) << r.output;
    r = crdtool({"repair", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "nothing to repair")) << r.output;
}

// The work files came from another machine, where the file may still be
// open: only repair takes it over.
TEST_F(CrdtoolTest, AFileOpenOnAnotherMachineIsRefusedUntilRepairTakesItOver) {
    // The machine is handed to `make_left_open`, which opens the file with a clock standing at
    // `test_moment()`. That is the moment the messages give as 1992-03-14 09:26, so it does not
    // depend on when the test runs.
    FakeMachine far("far-away", 0xAA);
    make_left_open("IDEAS.CRD", true, &far);
    const std::string before = read_file(at("IDEAS.CRD"));
    RunResult r = crdtool({"check", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, "IDEAS.CRD: open on the machine far-away since 1992-03-14 09:26"))
        << r.output;
    EXPECT_TRUE(contains(r.output, "crdtool repair takes it over")) << r.output;
    write_file(at("in.json"), kCards);
    r = crdtool({"import", at("IDEAS.CRD"), "--from", at("in.json")});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(contains(r.output, "open on the machine far-away since 1992-03-14 09:26")) << r.output;
    EXPECT_TRUE(contains(r.output, "nothing imported; crdtool repair takes it over")) << r.output;
    // A refused import must touch neither the card file nor the work index: the session on the
    // other machine may still depend on both.
    EXPECT_EQ(read_file(at("IDEAS.CRD")), before);
    EXPECT_TRUE(FileSystem::real().file_exists(at("~LW~1")));

    r = crdtool({"repair", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(
        contains(r.output, "taken over from the machine far-away, which had it open since 1992-03-14 09:26"))
        << r.output;
    EXPECT_FALSE(FileSystem::real().file_exists(at("~LW~1")));
    // The same in.json that was refused is now accepted. The two cards of the session and the two
    // imported make the 4 that check reports.
    r = crdtool({"import", at("IDEAS.CRD"), "--from", at("in.json")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(crdtool({"check", at("IDEAS.CRD")}).output, "whole: 4 cards"));
}

TEST_F(CrdtoolTest, RepairWithoutTheWorkIndexRebuildsFromTheRecords) {
    // With `false` only the card file is copied, so nothing tells where its records are and repair
    // has to find them by going through the data. It still finds both cards, and says that it
    // rebuilt the index and did not restore it.
    make_left_open("IDEAS.CRD", false);
    RunResult r = crdtool({"check", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, "the work index file is missing")) << r.output;
    r = crdtool({"repair", at("IDEAS.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "rebuilt the index from the records")) << r.output;
    EXPECT_TRUE(contains(r.output, "2 cards found")) << r.output;
    EXPECT_EQ(crdtool({"check", at("IDEAS.CRD")}).exit_code, 0);
}

// Takes one whole file and damages copies of it in single places, then holds check, list, import
// and repair to the same view of each. D.CRD is rewritten before almost every step; where it is
// not, the step relies on what the one before left there.
TEST_F(CrdtoolTest, DamagedAndForeignFiles) {
    import("IDEAS.CRD", kCards);
    std::string bytes = read_file(at("IDEAS.CRD"));
    struct Case {
        const char* what;
        std::string content;
        const char* check_says;
    };
    std::string no_signature = bytes;
    // Byte 20 lies within the 26-byte header, ahead of the layout block, so only the signature is
    // hurt and all cards are still there.
    no_signature[20] = 'X';
    std::string no_marker = bytes;
    // The index follows the two records at 3774 + 2 * 1820 = 7414. Its two entries take 2 * 12 =
    // 24 bytes, so the byte cleared, 7438, is the first one of the end markers.
    no_marker[26 + 3748 + 2 * 1820 + 24] = 0;
    std::string bad_text = bytes;
    // The title field is 38 bytes, 37 characters and a closing NUL. Filling all 38 takes away the
    // NUL, and a reader that trusted it would run on into the next field.
    std::fill_n(bad_text.begin() + 26 + 3748 + 25, 38, 'x');
    std::string many_lines = bytes;
    // The description begins 89 bytes into the record and its line count 6 bytes further on. 36 is
    // the smallest count that is too large for a field of 35 lines.
    many_lines[26 + 3748 + 89 + 6] = 36;
    const Case cases[] = {
        {"signature", no_signature, "damaged: no card file signature"},
        {"index", no_marker, "damaged: the index has no end markers"},
        {"text without NUL", bad_text,
         "inconsistent: card 1 has a field without its end (IDEA_TITLE has no NUL)"},
        {"too many lines", many_lines,
         "inconsistent: card 1 has a field with more lines than it can hold (IDEA_DESCRIPTION: 36, at most "
         "35)"},
        {"not a card file", "hello", "damaged: shorter than a card file header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(at("D.CRD"), c.content);
        RunResult r = crdtool({"check", at("D.CRD")});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_TRUE(contains(r.output, c.check_says)) << r.output;
        EXPECT_EQ(read_file(at("D.CRD")), c.content) << "check never writes";
    }
    // What repair would make of a damaged file is said where the file is
    // refused, and only where repair can make it whole; nothing is changed.
    write_file(at("D.CRD"), no_marker);
    // The hint carries a warning because a rebuilt index is made from the records found in the
    // file, and a record can still be there after its idea was deleted.
    const std::string repairable = "crdtool repair can make it whole; ideas deleted before may come back";
    RunResult refused = crdtool({"list", at("D.CRD")});
    EXPECT_EQ(refused.exit_code, 1);
    // Compared in full, so that a refusal is one message and no cards are printed before it.
    EXPECT_EQ(refused.output, "crdtool: " + at("D.CRD") +
                                  ": the index has no end markers (not a card file); " + repairable +
                                  " (nothing has been changed)\n");
    EXPECT_TRUE(contains(crdtool({"check", at("D.CRD")}).output, at("D.CRD") + ": " + repairable + "\n"));
    write_file(at("one.json"), R"([{"title":"T","category":"C"}])");
    RunResult import_refused = crdtool({"import", at("D.CRD"), "--from", at("one.json")});
    EXPECT_EQ(import_refused.exit_code, 1);
    EXPECT_TRUE(contains(import_refused.output, "nothing imported; " + repairable)) << import_refused.output;
    EXPECT_EQ(read_file(at("D.CRD")), no_marker);
    write_file(at("D.CRD"), no_signature);
    // A file without the signature may not be a card file at all, so neither command may suggest
    // repair for it; the end of this test shows that repair refuses it.
    EXPECT_FALSE(contains(crdtool({"check", at("D.CRD")}).output, "crdtool repair"));
    EXPECT_FALSE(contains(crdtool({"list", at("D.CRD")}).output, "crdtool repair"));
    // Check and repair agree on what is whole: repair makes whole what check
    // calls inconsistent, with as little change as it can.
    std::string too_many_lines = bytes;
    // Both bytes of the 16-bit line count are set, which makes it 65535, far beyond the field. The
    // text itself is untouched, so the right count can be found again from the lines stored.
    too_many_lines[26 + 3748 + 89 + 6] = static_cast<char>(0xFF);
    too_many_lines[26 + 3748 + 89 + 7] = static_cast<char>(0xFF);
    for (const std::string& damaged : {bad_text, too_many_lines}) {
        write_file(at("D.CRD"), damaged);
        RunResult r = crdtool({"repair", at("D.CRD")});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(contains(r.output, "made 1 card whole")) << r.output;
        r = crdtool({"check", at("D.CRD")});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        r = crdtool({"export", at("D.CRD")});
        auto json = nlohmann::json::parse(r.output);
        EXPECT_EQ(json[1]["title"], "Only a title") << "the other card is untouched";
    }
    // D.CRD still holds the last file of the loop, the one whose count was 65535. The count has to
    // come back as 2 for the text to read like this; cutting it to 35 would add empty lines.
    EXPECT_EQ(nlohmann::json::parse(crdtool({"export", at("D.CRD")}).output)[0]["description"],
              "first line\nsecond, with ½")
        << "the line count is cut to the lines the text holds";
    // Repair rebuilds a damaged index from the records but refuses a foreign file.
    write_file(at("D.CRD"), no_marker);
    RunResult r = crdtool({"repair", at("D.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(crdtool({"check", at("D.CRD")}).exit_code, 0);
    write_file(at("D.CRD"), no_signature);
    // Repair is held to refusing: it exits with 1, says so, and the bytes are the same as before.
    r = crdtool({"repair", at("D.CRD")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, "the file is unchanged")) << r.output;
    EXPECT_EQ(read_file(at("D.CRD")), no_signature);
    EXPECT_EQ(crdtool({"list", at("missing.CRD")}).exit_code, 1);
}

// Every offset in a card file is 32-bit: a file past 4 GB (here a sparse one,
// a whole card file followed by a hole) is refused rather than read with
// offsets that wrap, and repair leaves it as it is.
TEST_F(CrdtoolTest, FilesPastFourGigabytesAreRefusedAndLeftAlone) {
    import("BIG.CRD", kCards);
    // 2 to the power of 32 is 4294967296, one more than the largest 32-bit offset. `truncate`
    // lengthens the file with a hole, which takes no room for data on file systems that support
    // sparse files.
    const off_t huge = off_t{1} << 32;
    ASSERT_EQ(::truncate(at("BIG.CRD").c_str(), huge), 0);
    for (const char* command : {"check", "repair", "list"}) {
        SCOPED_TRACE(command);
        RunResult r = crdtool({command, at("BIG.CRD")});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(contains(r.output, "larger than 4 GB")) << r.output;
        struct stat st {};
        ASSERT_EQ(::stat(at("BIG.CRD").c_str(), &st), 0);
        // The size is checked after every command, as a repair that shortened the file would cut
        // away whatever the hole stood for.
        EXPECT_EQ(st.st_size, huge);
    }
}

TEST_F(CrdtoolTest, OtherLayoutsUseTheirFieldNames) {
    write_file(at("q.json"), R"([{"QUOTE": "To be,\nor not to be."}])");
    // The layout is named only when the file is made. Export and info are run without it and must
    // take the field name QUOTE from the layout stored in the file itself.
    RunResult r = crdtool({"import", at("QUOTER.CRD"), "--from", at("q.json"), "--layout", "quote"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    r = crdtool({"export", at("QUOTER.CRD")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(nlohmann::json::parse(r.output),
              nlohmann::json::parse(R"([{"QUOTE": "To be,\nor not to be."}])"));
    r = crdtool({"info", at("QUOTER.CRD")});
    EXPECT_TRUE(contains(r.output, "layout:        \"QUOTE \" (450-byte cards")) << r.output;
}

// Walks the text one character at a time. `next_utf8` moves `pos` forward and gives 0xFFFFFFFF for
// bytes that form no character, which ends the walk. An empty text passes.
bool is_utf8(const std::string& s) {
    for (size_t pos = 0; pos < s.size();) {
        if (next_utf8(s, &pos) == 0xFFFFFFFF) {
            return false;
        }
    }
    return true;
}

// A card file of a layout of its own whose field names are DOS text with
// bytes of 0x80 and more, a control code, none at all, and one name twice.
TEST_F(CrdtoolTest, OddFieldNamesExportAsUtf8InEveryFormat) {
    const CardLayout ideas = CardLayout::ideas();
    std::vector<uint8_t> block(ideas.block().begin(), ideas.block().end());
    // Two more buffer bytes: no longer the idea layout, so the names count.
    store_u16(block, 4, static_cast<uint16_t>(load_u16(block, 4) + 2));
    // Writes a name into the stored layout block, where each field has an entry of 48 bytes after
    // the header and its name takes 22 bytes from offset 18. For field 5 that is kHeaderSize +
    // 258. The old name is zeroed first, so a shorter one leaves no tail behind; a name longer
    // than 22 bytes would run into what follows.
    const auto rename = [&](int field, const std::string& name) {
        const size_t at = CardLayout::kHeaderSize + size_t(field) * 48 + 18;
        std::fill_n(block.begin() + static_cast<ptrdiff_t>(at), 22, 0);
        std::copy(name.begin(), name.end(), block.begin() + static_cast<ptrdiff_t>(at));
    };
    rename(1, "T\x88te");          // DAYVARIABLE: "Tête"
    rename(2, "");                 // MONTHVARIABLE
    rename(3, "T\x88te");          // DAY_NO, the same name again
    rename(5, "a,\"b\"\x01\xAB");  // IDEA_TITLE: a comma, quotes, a control code, ½
    CardLayout layout;
    std::string why;
    // The changed block goes through the same reading as one from a file, so the odd names must be
    // acceptable to it and not merely to the export.
    ASSERT_TRUE(CardLayout::from_block(block, &layout, &why)) << why;
    {
        VirtualClock clock(test_moment());
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, at("ODD.CRD"), layout), OpenStatus::Success);
        layout.clear_buffer();
        const std::string title = "Caf\x82 \xE1";  // "Café ß"
        // Only names and the buffer size were changed, so the title is still 25 bytes into the
        // record. The bytes are put there directly as DOS codes, since the field can no longer be
        // found by its usual name.
        std::copy(title.begin(), title.end(), layout.buffer().begin() + 25);
        ASSERT_EQ(file.append(), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    // The keys in the order of the fields. A name that is empty becomes "field 2", after its place
    // in the table, and a repeated one gets a number, "Tête (2)"; in JSON two equal keys would
    // leave a reader with only one of the values. Codes of DOS text are turned into UTF-8 as in
    // card texts.
    const char* keys[] = {"Tête",      "field 2",          "Tête (2)", "YEARNO",
                          "a,\"b\"☺½", "IDEA_DESCRIPTION", "Category"};
    for (const char* format : {"json", "csv", "md"}) {
        SCOPED_TRACE(format);
        RunResult r = crdtool({"export", at("ODD.CRD"), "--format", format});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(is_utf8(r.output)) << r.output;
        EXPECT_TRUE(contains(r.output, "Café ß")) << r.output;
        if (std::string(format) == "json") {
            // `ordered_json` keeps the keys as they stand in the text, whereas the plain `json`
            // type would sort them and hide a wrong order.
            auto json = nlohmann::ordered_json::parse(r.output);
            std::vector<std::string> found;
            for (const auto& [key, value] : json.at(0).items()) {
                found.push_back(key);
            }
            EXPECT_EQ(found, std::vector<std::string>(std::begin(keys), std::end(keys)));
            EXPECT_EQ(json[0]["a,\"b\"☺½"], "Café ß");
        } else if (std::string(format) == "csv") {
            EXPECT_EQ(r.output.substr(0, r.output.find("\r\n")),
                      "Tête,field 2,Tête (2),YEARNO,\"a,\"\"b\"\"☺½\",IDEA_DESCRIPTION,Category");
            EXPECT_TRUE(contains(r.output, "\r\n,,0,0,Café ß,,\r\n")) << r.output;
        }
    }
}

// Control codes in stored texts and names reach the terminal only as escapes.
TEST_F(CrdtoolTest, StoredControlCodesArePrintedEscaped) {
    write_odd_cards(at("ODD.CRD"));
    RunResult r = crdtool({"list", at("ODD.CRD")});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The file keeps its cards in order of title.
    EXPECT_TRUE(contains(r.output,
                         "    3  \\t, \\r 31, 9999                \"                          '\n"
                         "    4  -minus, +plus 1, 1             '=apostrophe               @at\n"
                         "    5  Monday, May 40, 65535          =HYPERLINK(\"x\")            "
                         "a\\x01b\\tc\\nd\\re\\x1B[1m\\x7F\n"))
        << r.output;
    // One line feed per card: six cards give six. A title with a line feed printed raw would make
    // a seventh and break the list's rule of one card to a line.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 6) << r.output;

    // A field named with control codes, holding more lines than it may.
    CardLayout layout = CardLayout::ideas();
    std::vector<uint8_t> block(layout.block().begin(), layout.block().end());
    const size_t name_at = CardLayout::kHeaderSize + 6 * 48 + 18;
    // ESC ] 0 ; text BEL is the sequence by which common terminals let a program set the window
    // title. If the name were printed as stored, a mere check of the file would change the user's
    // terminal.
    const std::string name = "D\x1B]0;x\x07";
    std::fill_n(block.begin() + static_cast<ptrdiff_t>(name_at), 22, 0);
    std::copy(name.begin(), name.end(), block.begin() + static_cast<ptrdiff_t>(name_at));
    std::string why;
    ASSERT_TRUE(CardLayout::from_block(block, &layout, &why)) << why;
    {
        VirtualClock clock(test_moment());
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, at("NAMED.CRD"), layout), OpenStatus::Success);
        layout.clear_buffer();
        ASSERT_EQ(file.append(), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    std::string bytes = read_file(at("NAMED.CRD"));
    const FieldDef& d = *layout.find_field(name);
    // The damage serves only to make check print the field's name. 40 is more than the 35 lines
    // the field has, and the offset is taken from the layout, so it points at the low byte of the
    // count in the first record.
    bytes[26 + 3748 + d.data_offset + MultiLineText::kLineCountOffset] = 40;
    write_file(at("NAMED.CRD"), bytes);
    r = crdtool({"check", at("NAMED.CRD")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, "D\\x1B]0;x\\x07: 40, at most 35")) << r.output;
    EXPECT_EQ(r.output.find('\x1B'), std::string::npos) << r.output;
}

// Where a run's standard output goes when it cannot take what is printed.
enum class LostOutput { FullDevice, ClosedDescriptor, BrokenPipe };

// Runs crdtool with its standard output lost that way (a broken pipe with
// SIGPIPE ignored, as a shell or a program that starts it may leave it), and
// returns its exit code and standard error.
RunResult crdtool_losing_output(LostOutput lost, const std::vector<std::string>& args) {
    RunResult result;
    // The -1 marks an `out` pipe that was not made, so that the parent closes it only in the
    // broken-pipe case.
    int err[2], out[2] = {-1, -1};
    if (::pipe(err) != 0 || (lost == LostOutput::BrokenPipe && ::pipe(out) != 0)) {
        return result;
    }
    // With the only reading end closed, every write to the pipe fails at once; were it left open,
    // a short output would fit in the pipe's buffer and seem to succeed.
    if (lost == LostOutput::BrokenPipe) {
        ::close(out[0]);  // nobody reads it
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added. Standard input is given to
    // /dev/null so that descriptor 0 is taken, and in the closed case 1 is then the lowest free
    // number, the one the next file opened would get.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    switch (lost) {
        case LostOutput::FullDevice:
            // Linux's /dev/full accepts being opened but answers every write with "no space left
            // on device", like a full disk.
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
            break;
        case LostOutput::ClosedDescriptor:
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        case LostOutput::BrokenPipe:
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            posix_spawn_file_actions_addclose(&actions, out[1]);
            break;
    }
    // Standard error stays connected in every case, because the complaint about the lost output
    // has to be readable somewhere. The pipe's own descriptors are closed in the child once 2
    // refers to it.
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    std::vector<std::string> argv = {NOTIONEX_CRDTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers lead into the strings of `argv`, so nothing may be added to or changed in
    // `argv` from here until the program is started. The list must end in a null pointer.
    std::vector<char*> pointers;
    for (auto& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    // An ignored signal stays ignored in the program started.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    ::sigaction(SIGPIPE, &before, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (out[1] >= 0) {
        ::close(out[1]);
    }
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        // The loop ends when `read` returns 0, which happens only when no process holds the
        // writing end any longer. The parent's own copy was closed for this reason; with it open
        // the loop would wait for ever.
        while ((n = ::read(err[0], buf, sizeof buf)) > 0) {
            result.output.append(buf, static_cast<size_t>(n));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A program ended by a signal is given as 128 plus the signal's number, as shells do, so a
        // death by SIGPIPE cannot be taken for an ordinary exit code of 1.
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(err[0]);
    return result;
}

// Every command that prints fails, saying why, when what it prints cannot be
// written; and a closed standard output never becomes a file the command
// opens, which would then take what it prints.
TEST_F(CrdtoolTest, EveryCommandFailsWhenItsOutputCannotBeWritten) {
    import("IDEAS.CRD", kCards);
    write_file(at("more.json"), R"([{"title": "More", "category": "Misc"}])");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
    };
    // Each command here prints something, even empty-trash on a trash that does not exist, so each
    // has output to lose. Find answers 2 and not 1, because its 1 already means that no card
    // matches, and a script could not tell the two apart.
    const Case cases[] = {
        {{"info", at("IDEAS.CRD")}, 1},
        {{"list", at("IDEAS.CRD")}, 1},
        {{"check", at("IDEAS.CRD")}, 1},
        {{"repair", at("IDEAS.CRD")}, 1},
        {{"find", at("IDEAS.CRD"), "--category", "o"}, 2},
        {{"export", at("IDEAS.CRD")}, 1},
        {{"export", at("IDEAS.CRD"), "--format", "csv"}, 1},
        {{"export", at("IDEAS.CRD"), "--format", "md"}, 1},
        {{"import", at("IDEAS.CRD"), "--from", at("more.json")}, 1},
        {{"empty-trash", at("TRASH.CRD")}, 1},
        {{"--help"}, 1},
    };
    const std::pair<LostOutput, const char*> ways[] = {
        {LostOutput::FullDevice, "No space left on device"},
        {LostOutput::ClosedDescriptor, "Bad file descriptor"},
        {LostOutput::BrokenPipe, "Broken pipe"},
    };
    for (const auto& [way, why] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + c.args.back() + ", " + why);
            const RunResult r = crdtool_losing_output(way, c.args);
            EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
            EXPECT_TRUE(
                contains(r.output, std::string("crdtool: standard output could not be written (") + why))
                << r.output;
        }
    }
    // The file stayed whole through every run, and took three imports of one
    // card and nothing else.
    const RunResult checked = crdtool({"check", at("IDEAS.CRD")});
    // Two cards at the start and one import for each of the three ways give 2 + 3 = 5. The cards
    // of an import are therefore stored even though the command reports failure for want of its
    // output.
    EXPECT_EQ(checked.output, at("IDEAS.CRD") + ": whole: 5 cards, 0 bytes of dead space\n");
}

// Wherever crdtool counts cards it says "1 card" for one and "N cards" for
// any other number.
TEST_F(CrdtoolTest, OneCardIsOneCard) {
    write_file(at("one.json"), R"([{"title": "One", "category": "Misc"}])");
    write_file(at("two.json"),
               R"([{"title": "Two", "category": "Misc"}, {"title": "Three", "category": "Misc"}])");
    const std::string file = at("IDEAS.CRD");
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // The cases run in order on one file and build on each other: one card, checked, then two more
    // to make three. Each number appears once as the cards imported and once as the cards held.
    const Case cases[] = {
        {{"import", file, "--from", at("one.json")}, "imported 1 card into " + file + " (1 card now)\n"},
        {{"check", file}, file + ": whole: 1 card, 0 bytes of dead space\n"},
        {{"import", file, "--from", at("two.json")}, "imported 2 cards into " + file + " (3 cards now)\n"},
        {{"check", file}, file + ": whole: 3 cards, 0 bytes of dead space\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const RunResult r = crdtool(c.args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, c.output);
    }
}

TEST_F(CrdtoolTest, CommandLineMistakes) {
    // Mistakes in the command line give 2 and so stay apart from 1, which commands use for files
    // that are refused or not whole. The file x is never made; the form of the command alone
    // decides.
    EXPECT_EQ(crdtool({}).exit_code, 2);
    EXPECT_EQ(crdtool({"frobnicate", "x"}).exit_code, 2);
    EXPECT_EQ(crdtool({"export", at("x"), "--format", "xml"}).exit_code, 2);
    EXPECT_EQ(crdtool({"import", at("x")}).exit_code, 2);
    RunResult r = crdtool({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(contains(r.output,
                         "Exit status:\n  0  done (check: the file is whole; find: at least one card "
                         "matches)\n  1  "))
        << r.output;
}

// The output of list and export, byte for byte, as it has always been.
TEST_F(CrdtoolTest, ListAndExportTextsAreExact) {
    import("IDEAS.CRD", R"([
      {"weekday": "Monday", "month": "January", "day": 6, "year": 1992, "title": "Café au lait, \"strong\"",
       "category": "Food", "description": "first line\nsecond, with ½"},
      {"title": "Only a title", "category": "Misc"},
      {"month": "May", "year": 2001, "title": "*stars* and [links] #1", "category": "Art",
       "description": "\nafter an empty line"}
    ])");
    struct Case {
        std::vector<std::string> args;
        std::string output;
    };
    // Whole outputs are compared, so any change in spacing, column width or order shows. Parts of
    // a date that are zero or empty are left out: month May with day 0 and year 2001 becomes "May,
    // 2001", and a card without any date has a blank column in the list and no date line in
    // Markdown.
    const Case cases[] = {
        {{"list"},
         "    1  Monday, January 6, 1992        Food                       Café au lait, \"strong\"\n"
         "    2                                 Misc                       Only a title\n"
         "    3  May, 2001                      Art                        *stars* and [links] #1\n"},
        {{"export"},
         "[\n  {\n    \"weekday\": \"Monday\",\n    \"month\": \"January\",\n    \"day\": 6,\n    \"year\": "
         "1992,\n"
         "    \"title\": \"Café au lait, \\\"strong\\\"\",\n    \"category\": \"Food\",\n"
         "    \"description\": \"first line\\nsecond, with ½\"\n  },\n"
         "  {\n    \"weekday\": \"\",\n    \"month\": \"\",\n    \"day\": 0,\n    \"year\": 0,\n"
         "    \"title\": \"Only a title\",\n    \"category\": \"Misc\",\n    \"description\": \"\"\n  },\n"
         "  {\n    \"weekday\": \"\",\n    \"month\": \"May\",\n    \"day\": 0,\n    \"year\": 2001,\n"
         "    \"title\": \"*stars* and [links] #1\",\n    \"category\": \"Art\",\n"
         "    \"description\": \"\\nafter an empty line\"\n  }\n]\n"},
        {{"export", "--format", "csv"},
         "weekday,month,day,year,title,category,description\r\n"
         "Monday,January,6,1992,\"Café au lait, \"\"strong\"\"\",Food,\"first line\nsecond, with ½\"\r\n"
         ",,0,0,Only a title,Misc,\r\n"
         ",May,0,2001,*stars* and [links] #1,Art,\"\nafter an empty line\"\r\n"},
        {{"export", "--format", "md"},
         "# IDEAS.CRD\n\n## 1. Café au lait, \"strong\"\n\n*Monday, January 6, 1992* · Category: Food\n\n"
         "first line  \nsecond, with ½\n\n## 2. Only a title\n\nCategory: Misc\n\n"
         "## 3. \\*stars\\* and \\[links\\] \\#1\n\n*May, 2001* · Category: Art\n\n\\\nafter an empty line\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args.back() : ""));
        std::vector<std::string> args = c.args;
        // The tables give only the command and its options, so the path is put in behind the
        // command, at place 1.
        args.insert(args.begin() + 1, at("IDEAS.CRD"));
        RunResult r = crdtool(args);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, c.output);
    }
    CardLayout empty = CardLayout::ideas();
    // A file without cards is still a valid export: JSON gives an empty array, while the list
    // prints nothing at all.
    write_cards("EMPTY.CRD", empty, {});
    EXPECT_EQ(crdtool({"export", at("EMPTY.CRD")}).output, "[]\n");
    EXPECT_EQ(crdtool({"list", at("EMPTY.CRD")}).output, "");
}

TEST_F(CrdtoolTest, FindPrintsTheMatchingCardNumbers) {
    import("IDEAS.CRD", kCards);
    import(
        "IDEAS.CRD",
        R"([{"month": "May", "year": 1990, "title": "third", "category": "Art", "description": "one\nsome YES"}])");
    write_file(at("q.json"), R"([{"QUOTE": "To be"}])");
    ASSERT_EQ(crdtool({"import", at("QUOTER.CRD"), "--from", at("q.json"), "--layout", "quote"}).exit_code,
              0);
    const std::string before = read_file(at("IDEAS.CRD"));
    struct Case {
        std::vector<std::string> criteria;
        int exit_code;
        std::string output;  // exactly, or a part of it for exit code 2
    };
    // Text criteria match any part of a field whatever the case of its ASCII letters, yet "CAFÉ"
    // does not find "Café", as É and é count as different. Several criteria are joined by "or":
    // category misc gives card 2 and year 1990 card 3. Day 0 matches nothing although two cards
    // store 0, since it stands for no day.
    const Case cases[] = {
        {{"--month", "jan"}, 0, "1\n"},
        {{"--title", "ONLY"}, 0, "2\n"},
        {{"--category", "misc", "--year", "1990"}, 0, "2\n3\n"},
        {{"--description", "yes"}, 0, "3\n"},
        {{"--title", "café"}, 0, "1\n"},
        {{"--title", "CAFÉ"}, 1, ""},
        {{"--weekday", "day", "--day", "6"}, 0, "1\n"},
        {{"--title", "zzz"}, 1, ""},
        {{}, 2, "find needs at least one criterion, such as --title TEXT"},
        {{"--day", "0"}, 1, ""},
        {{"--day", "1000"}, 2, "field day: must be a whole number from 0 to 999"},
        {{"--year", "65536"}, 2, "field year: must be a whole number from 0 to 65535"},
        {{"--year", "abc"}, 2, "--year"},
        {{"--title", "Price in €"},
         2,
         "field title: character 10, \"€\" (U+20AC EURO SIGN), has no DOS form"},
        {{"--title", std::string(38, 'x')}, 2, "field title: 38 characters, at most 37 fit"},
        {{"--colour", "red"}, 2, "--colour"},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& a : c.criteria) {
            what += a + " ";
        }
        SCOPED_TRACE(what);
        std::vector<std::string> args = {"find", at("IDEAS.CRD")};
        args.insert(args.end(), c.criteria.begin(), c.criteria.end());
        RunResult r = crdtool(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        // Exit code 2 comes with a message, of which only the telling part is checked. For 0 and 1
        // the output has to be exact: numbers alone, or nothing.
        if (c.exit_code == 2) {
            EXPECT_TRUE(contains(r.output, c.output)) << r.output;
        } else {
            EXPECT_EQ(r.output, c.output);
        }
    }
    RunResult r = crdtool({"find", at("missing.CRD"), "--title", "x"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contains(r.output, "no such file")) << r.output;
    r = crdtool({"find", at("QUOTER.CRD"), "--title", "x"});
    // A quote file can be opened but has none of the fields that find knows, so this is an error
    // (2) and not a search without matches (1).
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contains(r.output, "not an idea file")) << r.output;
    // Finding never writes: the file is unchanged and no work file is left.
    EXPECT_EQ(read_file(at("IDEAS.CRD")), before);
    EXPECT_FALSE(FileSystem::real().file_exists(at("~LW~1")));
}

TEST_F(CrdtoolTest, FindSearchesTheCardsOfAFileLeftOpen) {
    // Both passes must find the same card, first through the copied work index and then from the
    // records alone. The work index is removed at the end of a pass, so the second one really runs
    // without it.
    for (bool keep_work_index : {true, false}) {
        SCOPED_TRACE(keep_work_index ? "with its work index" : "without its work index");
        make_left_open("OPEN.CRD", keep_work_index);
        const std::string before = read_file(at("OPEN.CRD"));
        RunResult r = crdtool({"find", at("OPEN.CRD"), "--title", "TWO"});
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(contains(r.output, "was left open")) << r.output;
        // The notice comes first and the number stands on a line of its own after it, which is why
        // the end of the output is checked and not the whole.
        EXPECT_TRUE(r.output.ends_with("\n2\n")) << r.output;
        EXPECT_EQ(read_file(at("OPEN.CRD")), before);
        (void)FileSystem::real().remove(at("~LW~1"));
    }
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// A file big enough to be searched in parts side by side: every match is
// printed, once and in card order, whichever part it lies in, at the parts'
// edges as well as inside them.
TEST_F(CrdtoolTest, FindInABigFilePrintsEveryMatchInOrder) {
    constexpr uint32_t kCount = 20'001;
    // The fixed places lie on both sides of the quarters of 20,001 cards and at the two ends;
    // every 997th is added to fill the space between. As a set it holds 0 once although both
    // sources give it, and it runs in rising order, which is the order the output must have. In
    // all 28 cards match.
    std::set<uint32_t> wanted = {0, 4'999, 5'000, 9'999, 10'000, 14'999, 15'000, kCount - 1};
    for (uint32_t i = 0; i < kCount; i += 997) {
        wanted.insert(i);
    }
    CardLayout layout = CardLayout::ideas();
    std::vector<uint8_t> records;
    for (uint32_t i = 0; i < kCount; ++i) {
        testing::fill_idea(layout, "card " + std::to_string(i + 1));
        if (wanted.count(i) != 0) {
            ASSERT_TRUE(IdeaCard(layout).set_description_lines({"a line", "the NEEDLE is here"}));
        }
        records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
    }
    // The wrapper stops the test if the helper fails. An ASSERT inside a helper returns from the
    // helper only, and the search would then run on a file that is missing or incomplete.
    ASSERT_NO_FATAL_FAILURE(write_cards("BIG.CRD", layout, records));
    std::string expected;
    for (const uint32_t i : wanted) {
        // `wanted` counts from 0 and the program from 1, so index 4999 is printed as 5000. The
        // search word is in small letters while the cards hold "NEEDLE" on their second line.
        expected += std::to_string(i + 1) + "\n";
    }
    const RunResult r = crdtool({"find", at("BIG.CRD"), "--description", "needle"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, expected);
}

// A file standing for another whose byte at `bad` cannot be read, as on a
// damaged disk.
class UnreadableByte : public File {
  public:
    UnreadableByte(std::unique_ptr<File> inner, uint64_t bad) : m_inner(std::move(inner)), m_bad(bad) {}
    FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
        // True when `m_bad` lies in the range from `offset` up to but not including its end. With
        // the bad byte at 100, a read of 40 bytes at 60 ends at 99 and succeeds, one of 50 bytes
        // fails. A failing read delivers nothing, not even the bytes before the bad one, and an
        // empty read never fails.
        if (offset <= m_bad && m_bad < offset + buf.size()) {
            return FsStatus(FsCode::IoError, EIO, "a damaged sector");
        }
        return m_inner->read_at(offset, buf, got);
    }
    FsStatus write_at(uint64_t offset, std::span<const uint8_t> data) override {
        return m_inner->write_at(offset, data);
    }
    FsStatus size(uint64_t* out) override { return m_inner->size(out); }
    FsStatus truncate(uint64_t length) override { return m_inner->truncate(length); }
    FsStatus sync() override { return m_inner->sync(); }
    FsStatus lock(LockKind kind) override { return m_inner->lock(kind); }
    FsStatus identity(FileIdentity* out) override { return m_inner->identity(out); }
    FsStatus set_attributes(const FileAttributes& a) override { return m_inner->set_attributes(a); }
    FsStatus version(FileVersion* out) override { return m_inner->version(out); }
    FsStatus set_changed_now() override { return m_inner->set_changed_now(); }
    FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
        return m_inner->read_note(name, out);
    }
    FsStatus write_note(const std::string& name, std::span<const uint8_t> bytes) override {
        return m_inner->write_note(name, bytes);
    }

  private:
    std::unique_ptr<File> m_inner;
    uint64_t m_bad;
};

// A big file is exported and listed by several walkers side by side: in
// every format the export is the same, byte for byte, as one walker's, the
// list has every card once and in order, and where a card cannot be read
// both stop behind the cards before it, for the same reason.
TEST_F(CrdtoolTest, ExportAndListBySeveralWalkersGiveWhatOneGives) {
    constexpr uint32_t kCount = 20'001;
    // A card number, counted from 1, so its place in the index is 12344. It lies well inside the
    // file, with cards before it that must be written and cards after it that must not.
    constexpr uint32_t kUnreadable = 12'345;
    CardLayout layout = CardLayout::ideas();
    std::vector<uint8_t> records;
    for (uint32_t i = 0; i < kCount; ++i) {
        // Texts that each format writes in its own way: quotes, commas, line
        // starts Markdown escapes, a cell a spreadsheet would run.
        const std::string kinds[] = {"plain", "with \"quotes\", and a comma", "# a heading", "=1+2"};
        testing::fill_idea(layout, "card " + std::to_string(i + 1));
        IdeaCard card(layout);
        // The title's kind changes with every card and the first line's with every fourth, so 16
        // cards in a row have all pairs of the four kinds. Card 7, with i = 6, has "# a heading"
        // in its title and the quotes in its description.
        ASSERT_TRUE(card.set_title("card " + std::to_string(i + 1) + " " + kinds[i % 4]));
        ASSERT_TRUE(card.set_description_lines({kinds[(i / 4) % 4], "line " + std::to_string(i)}));
        records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
    }
    ASSERT_NO_FATAL_FAILURE(write_cards("BIG.CRD", layout, records));
    std::string error;
    // The export is called in this process and not through the program, because only here can the
    // number of writers be chosen and the file be exchanged for a failing one.
    const auto cards = crdtool::open_cards(at("BIG.CRD"), &error);
    ASSERT_NE(cards, nullptr) << error;
    // Exports to a file that is emptied first and returns its bytes, so one run leaves nothing for
    // the next. It uses EXPECT, as ASSERT cannot be used in a function that returns a value.
    const auto exported = [&](crdtool::ExportFormat format, unsigned writers, crdtool::ExportResult* result) {
        const std::string out = at("out.txt");
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        *result = crdtool::export_cards(*cards, format, "BIG.CRD", fd, writers);
        ::close(fd);
        return read_file(out);
    };
    const crdtool::ExportFormat formats[] = {crdtool::ExportFormat::Json, crdtool::ExportFormat::Csv,
                                             crdtool::ExportFormat::Markdown};
    for (const auto format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        crdtool::ExportResult one, four;
        const std::string by_one = exported(format, 1, &one);
        const std::string by_four = exported(format, 4, &four);
        EXPECT_TRUE(one.read_all && one.written && four.read_all && four.written);
        // Guards against two empty or cut-off outputs agreeing with each other: at 40 bytes a card
        // the export must be longer than 800,040 bytes.
        EXPECT_GT(by_one.size(), size_t{kCount} * 40);
        // Compared as a plain truth value, so that a failure prints the two sizes and not
        // megabytes of text.
        EXPECT_TRUE(by_one == by_four) << by_one.size() << " and " << by_four.size() << " bytes";
    }
    const RunResult listed = crdtool({"list", at("BIG.CRD")});
    ASSERT_EQ(listed.exit_code, 0);
    std::vector<std::string> lines;
    // Cuts the output at each line feed; text behind the last one would be dropped, and the count
    // of lines checked next would then be too small.
    for (size_t at = 0, end; (end = listed.output.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(listed.output.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), kCount);
    for (uint32_t i = 0; i < kCount; i += 1'111) {
        const std::string number = std::to_string(i + 1);
        // The number is set to the right in five columns, so card 1 has four blanks in front and
        // card 20001 none.
        EXPECT_EQ(lines[i].substr(0, 5), std::string(5 - std::min<size_t>(5, number.size()), ' ') + number);
        EXPECT_TRUE(contains(lines[i], "  card " + number + " ")) << lines[i];
    }
    // The wrapper takes over the opened file and stands in its place for all the exports below.
    // The bad byte is 100 bytes into the record, so the index is still readable and only that
    // card's content fails.
    cards->opened.file = std::make_unique<UnreadableByte>(
        std::move(cards->opened.file), cards->opened.image.index[kUnreadable - 1].record_offset + 100);
    for (const auto format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        crdtool::ExportResult one, four;
        const std::string by_one = exported(format, 1, &one);
        const std::string by_four = exported(format, 4, &four);
        // With four writers, some may already have gone past the bad card when it is met. What
        // they made of later cards must not reach the output, or it would differ from the single
        // writer's, which ends at card 12344.
        EXPECT_FALSE(one.read_all);
        EXPECT_FALSE(four.read_all);
        EXPECT_EQ(one.error, "card 12345 cannot be read");
        EXPECT_EQ(four.error, one.error);
        EXPECT_TRUE(contains(by_one, "card 12344 ")) << "the cards before it are written";
        EXPECT_FALSE(contains(by_one, "card 12345 "));
        EXPECT_TRUE(by_one == by_four) << by_one.size() << " and " << by_four.size() << " bytes";
    }
}

// --- The trash: restore and empty-trash ------------------------------------------

// Puts a card titled `title` in the trash `trash` as deleted from `from`.
void trash_a_card(const std::string& trash, const std::string& title, const std::string& from) {
    CardLayout layout = CardLayout::ideas();
    testing::fill_idea(layout, title);
    CardStamp stamp;
    stamp.set_word(1, 77);
    ASSERT_TRUE(put_in_trash(FileSystem::real(), Clock::system(), trash, layout.buffer(), stamp, from).ok());
}

// A restore says where the card went; one whose file is gone names that file
// and asks for another (nothing is made under the old name); a card its file
// holds already is only taken out of the trash. Every path is printed with its
// control codes escaped.
TEST_F(CrdtoolTest, RestoreSaysWhereTheCardWentOrWhyItCannot) {
    // The third path holds a line feed in its name. It is a valid file name on POSIX systems, and
    // it has to be printed as \n so that a message stays on one line.
    const std::string trash = at("TRASH.CRD"), ideas = at("IDEAS.CRD"), odd = at("two\nlines.CRD");
    import("IDEAS.CRD", R"([{"title": "kept", "category": "c"}])");
    trash_a_card(trash, "back", ideas);
    trash_a_card(trash, "lost", at("GONE.CRD"));
    trash_a_card(trash, "odd", odd);
    import("two\nlines.CRD", R"([{"title": "kept", "category": "c"}])");

    // The trash holds "back", "lost" and "odd" as cards 1 to 3. Card 2 came from a file that was
    // never made, and the check below makes sure that restore does not create one under that name.
    RunResult r = crdtool({"restore", trash, "2"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.output, trash + ": card 2: it came from " + at("GONE.CRD") +
                                       ", which is not there any more (renamed or removed): name a file "
                                       "with --to FILE"))
        << r.output;
    EXPECT_FALSE(FileSystem::real().file_exists(at("GONE.CRD")));
    r = crdtool({"restore", trash, "2", "--to", at("FOUND.CRD")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "card 2 of " + trash + " restored to the end of " + at("FOUND.CRD") + "\n");
    EXPECT_EQ(testing::titles_in(FileSystem::real(), at("FOUND.CRD")), std::vector<std::string>{"lost"});

    // Number 2 again, but another card: with "lost" gone from the trash "odd" has moved up from 3
    // to 2. Its own file exists, so no --to is needed.
    r = crdtool({"restore", trash, "2"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output,
              "card 2 of " + trash + " restored to the end of " + dir.path() + "/two\\nlines.CRD\n");
    EXPECT_EQ(testing::titles_in(FileSystem::real(), odd), (std::vector<std::string>{"kept", "odd"}));

    // Card 1 back in its own file; then a card put in the trash that never
    // left its file (the delete was cut short): it is not added a second time.
    r = crdtool({"restore", trash, "1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(testing::titles_in(FileSystem::real(), ideas), (std::vector<std::string>{"kept", "back"}));
    {
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), Clock::system());
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, ideas, layout), OpenStatus::Success);
        CardStamp stamp;
        ASSERT_EQ(file.read(), CardStatus::Success);
        // The card's own stamp is put in the trash along with its content, and the card is not
        // removed from its file. The stamp is what ties the two together, so restore can tell that
        // this is the same card and not one that merely looks like it.
        ASSERT_EQ(file.read_stamp(&stamp), CardStatus::Success);
        ASSERT_TRUE(
            put_in_trash(FileSystem::real(), Clock::system(), trash, layout.buffer(), stamp, ideas).ok());
        // The file has to be closed before the program is run on it, since a file that is open
        // elsewhere is refused as in use.
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    r = crdtool({"restore", trash, "1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "card 1 of " + trash + " was in " + ideas +
                            " already (a restore or a delete was cut short): it is now out of the trash\n");
    EXPECT_EQ(testing::titles_in(FileSystem::real(), ideas), (std::vector<std::string>{"kept", "back"}));
    // The card counts as restored and so leaves the trash, even though nothing was added to its
    // file.
    EXPECT_TRUE(testing::titles_in(FileSystem::real(), trash).empty());
}

// An idea file deleted in the file manager (into the trash folder) comes back
// with restore-file by the name it had, byte for byte; never over a file that
// took its name since (--to names another); --list says what the folder holds.
TEST_F(CrdtoolTest, RestoreFileBringsBackADeletedIdeaFileNeverOverAnother) {
    const std::string ideas = at("IDEAS.CRD"), folder = at("TRASH");
    // Deletes IDEAS.CRD in the file manager; its name in the trash folder.
    const auto delete_ideas = [&](const std::string& clock) {
        const RunResult r = testing::run_headless(
            "key Enter\nchoose FILEr\nchoose DeleteFile\nkey I\nkey Enter\nkey Enter\nchoose \"DONE  \"\n"
            "key Enter\nchoose \"EXIT  \"\n",
            dir.path(), clock);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_FALSE(FileSystem::real().file_exists(ideas));
        const std::vector<TrashedFile> files = trashed_files(FileSystem::real(), folder);
        return files.empty() ? std::string() : files.front().entry;
    };
    import("IDEAS.CRD", R"([{"title": "first", "category": "c"}])");
    const std::string first = read_file(ideas);
    const std::string entry = delete_ideas("2026-12-22 10:30:00");
    // The entry is the file's name followed by date and time, with dots in place of the colons.
    // The seconds are left open, as the program's clock may have moved on while the script ran.
    ASSERT_TRUE(entry.starts_with("IDEAS 2026-12-22 10.30.")) << entry;
    EXPECT_TRUE(read_file(folder + "/" + entry) == first);

    // Three ways of naming a file are used in this test: the bare name here, the full path it had,
    // and the name of the entry in the trash folder.
    RunResult r = crdtool({"restore-file", "IDEAS.CRD", "--trash", folder});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, folder + "/" + entry + " restored to " + ideas + "\n");
    EXPECT_TRUE(read_file(ideas) == first) << "byte for byte";
    r = crdtool({"restore-file", "IDEAS.CRD", "--trash", folder});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "crdtool: " + folder +
                            " holds no file IDEAS.CRD (crdtool restore-file --list shows what it holds)\n");

    // Deleted again, and a new IDEAS.CRD made in its place.
    const std::string again = delete_ideas("2026-12-23 09:00:00");
    import("IDEAS.CRD", R"([{"title": "second", "category": "c"}])");
    const std::string second = read_file(ideas);
    r = crdtool({"restore-file", "--list", "--trash", folder});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // The entry, the moment and the old path are separated by tabs. The seconds are taken from the
    // entry's name: "IDEAS " is 6 characters, the date and a blank 11, "09.00." 6, so they begin
    // at index 23.
    EXPECT_EQ(r.output, again + "\t2026-12-23 09:00:" + again.substr(23, 2) + "\t" + ideas + "\n");
    r = crdtool({"restore-file", ideas, "--trash", folder});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "crdtool: " + folder + "/" + again + ": " + ideas +
                            " is there already and is never replaced: name another file with --to FILE\n");
    // The new file and the trashed one share a name but not their content. The refusal must leave
    // both as they are, and the restore under another name that follows shows that the trashed one
    // was still there.
    EXPECT_TRUE(read_file(ideas) == second);
    r = crdtool({"restore-file", again, "--to", at("OLD.CRD"), "--trash", folder});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(read_file(at("OLD.CRD")) == first);
    EXPECT_TRUE(read_file(ideas) == second);

    r = crdtool({"restore-file", "--trash", folder});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contains(r.output, "restore-file: name the file to bring back")) << r.output;
}

// empty-trash says what stands at the trash's name when it is not a trash
// file, fails and leaves it; no trash at all is nothing to empty.
TEST_F(CrdtoolTest, EmptyTrashSaysWhatIsThereWhenItIsNoTrash) {
    const std::string trash = at("TRASH.CRD");
    struct Case {
        const char* what;
        std::function<void()> make;
        int exit_code;
        std::string says;
    };
    // Each `make` puts another kind of thing at the trash's name. Whatever is not a card file
    // there must be named for what it is and left alone. Nothing at all, in contrast, is a
    // success, because a trash that was never needed is as good as empty.
    const Case cases[] = {
        {"nothing", [] {}, 0,
         trash + " is not there: no idea has been deleted, so there is nothing to empty\n"},
        {"a folder", [&] { ASSERT_EQ(::mkdir(trash.c_str(), 0700), 0); }, 1,
         trash + ": the trash is a folder, not a file: nothing was emptied"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(trash.c_str(), 0600), 0); }, 1,
         trash + ": the trash is a FIFO, a device or a socket, not a file: nothing was emptied"},
        {"a link to a trash",
         [&] {
             trash_a_card(at("REAL.CRD"), "kept", at("IDEAS.CRD"));
             ASSERT_EQ(::symlink(at("REAL.CRD").c_str(), trash.c_str()), 0);
         },
         1, trash + ": the trash is a link, which is never followed: nothing was emptied"},
        {"a file that is no idea file", [&] { write_file(trash, "the user's notes\n"); }, 1,
         trash + ": the trash is not an idea file, or it is damaged: nothing was emptied"},
        {"a trash", [&] { trash_a_card(trash, "gone", at("IDEAS.CRD")); }, 0, trash + " is empty\n"},
    };
    for (const Case& c : cases) {
        // The thing made by the case before is cleared away first. `unlink` removes a file, a FIFO
        // or the link itself, not what it points to, and `rmdir` removes the folder; the call that
        // does not apply fails, which is ignored.
        SCOPED_TRACE(c.what);
        ::unlink(trash.c_str());
        ::rmdir(trash.c_str());
        c.make();
        struct stat before {};
        // `lstat` looks at the name itself, so for the link case it describes the link and not the
        // trash behind it.
        const bool was_there = ::lstat(trash.c_str(), &before) == 0;
        const RunResult r = crdtool({"empty-trash", trash});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(contains(r.output, c.says)) << r.output;
        if (c.exit_code != 0) {
            struct stat after {};
            ASSERT_EQ(::lstat(trash.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
            // The same kind and the same inode mean that the very object is still there; a
            // replacement made under the same name would normally have another inode.
            EXPECT_EQ(after.st_ino, before.st_ino);
        } else if (was_there) {
            EXPECT_TRUE(testing::titles_in(FileSystem::real(), trash).empty());
        }
    }
    // REAL.CRD still holds its card, so the refusal protected the file behind the link too and not
    // only the link.
    EXPECT_EQ(testing::titles_in(FileSystem::real(), at("REAL.CRD")), std::vector<std::string>{"kept"});
}

// --- Merging conflict copies ---------------------------------------------------

// Gives card `number` of the idea file `path` the title `title` (an edit: the
// card keeps its stamp).
void retitle(const std::string& path, uint32_t number, const std::string& title) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    (void)file.move(MoveMode::ToNumber, number);
    // The card is read into the buffer before its title is changed, since `replace` writes the
    // whole record back. Without the read the other fields would be overwritten with whatever the
    // buffer held.
    ASSERT_EQ(file.read(), CardStatus::Success);
    ASSERT_TRUE(IdeaCard(layout).set_title(title));
    ASSERT_EQ(file.replace(), CardStatus::Success);
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

// Without a copy named, merge takes the conflict copies beside the file, says
// what each brought and which cards were changed on both sides, and moves the
// copy to the trash folder; then there is nothing left to merge. A copy that
// is no card file is refused and stays; a file in use is not touched.
TEST_F(CrdtoolTest, MergeTakesTheConflictCopiesBesideAFileAndSaysWhatItDid) {
    const std::string ideas = at("IDEAS.CRD"), copy = at("IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD");
    import("IDEAS.CRD", R"([{"title": "first", "category": "c"}, {"title": "second", "category": "c"}])");
    // The copy starts as the same bytes, so its cards carry the same stamps as the originals and
    // merge can pair them up. Only then do the sides drift apart: the copy gains "third", and card
    // 1 gets another title on each side.
    write_file(copy, read_file(ideas));
    import("IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD", R"([{"title": "third", "category": "c"}])");
    retitle(ideas, 1, "first here");
    retitle(copy, 1, "first there");

    RunResult r = crdtool({"merge", ideas, "--dir", dir.path()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::vector<TrashedFile> trashed = trashed_files(FileSystem::real(), at("TRASH"));
    ASSERT_EQ(trashed.size(), 1u);
    // The copy's 3 cards are "third", which is added, "second", which is the same, and the
    // retitled one, which was changed on both sides. The file's 2 cards, the one added and the
    // copy's variant of card 1 make 4. That variant is placed directly behind its counterpart, as
    // card 2.
    EXPECT_EQ(r.output,
              copy +
                  ": 3 cards: 1 added, 1 the same, 1 changed on both sides (both versions kept), 0 "
                  "deleted on the other side and not brought back; moved to the trash folder as " +
                  trashed[0].entry +
                  "\ncard 1 \"first here\" was changed on both sides: both versions kept, the version "
                  "of IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD is card 2\n" +
                  ideas + " now holds 4 cards\n");
    EXPECT_TRUE(contains(crdtool({"list", ideas}).output, "first there"));
    // The first merge moved the copy to the trash folder, so the same command now finds nothing,
    // and that counts as success.
    r = crdtool({"merge", ideas, "--dir", dir.path()});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, ideas + ": no conflict copy stands beside it: nothing to merge\n");

    // The name is free again after the move, and a file that is no card file is put there. It has
    // to be left in its place: moving it away would hide from the user something that was not
    // merged.
    write_file(copy, "not cards");
    r = crdtool({"merge", ideas, copy, "--dir", dir.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.output.starts_with(copy + ": not merged: ")) << r.output;
    EXPECT_TRUE(contains(r.output, ideas + " is unchanged: it holds 4 cards\n")) << r.output;
    EXPECT_EQ(read_file(copy), "not cards");

    // The file named as its own copy, by its name or another path to it.
    for (const std::string& self : {ideas, dir.path() + "/./IDEAS.CRD"}) {
        r = crdtool({"merge", ideas, self, "--dir", dir.path()});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, self + ": not merged: it is the file itself\n" + ideas +
                                " is unchanged: it holds 4 cards\n");
    }

    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    // `holder` keeps the file open in this process while the program runs, and is closed only
    // after the answer has been checked. The copy named is still the one that is no card file, but
    // being in use comes first and is the only thing reported.
    CardFile holder(FileSystem::real(), clock);
    ASSERT_EQ(holder.open(CardOpenMode::OpenExisting, ideas, layout), OpenStatus::Success);
    r = crdtool({"merge", ideas, copy, "--dir", dir.path()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, "crdtool: " + ideas + ": in use by another program (nothing has been merged)\n");
    ASSERT_EQ(holder.close(), CloseStatus::Success);
}

}  // namespace
}  // namespace notionex
