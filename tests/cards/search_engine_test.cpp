/*
 * Pins down which cards a text search finds and what a search leaves untouched, at three levels.
 * First, one query is matched against one card buffer in memory, with no file involved. Then
 * find_next_match runs on an open card file, where the current card is both the starting point and
 * the result, so each test sets the position before it searches. Last, search_cards and SearchWalk
 * run over a CardSource that the tests build themselves, with various read limits. find_next_match
 * numbers cards from 1, while search_cards and SearchWalk number them from 0.
 */
#include "cards/search_engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/query_snapshot.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::test_moment;

// Puts raw bytes into a field, the rest of it zero.
void put(std::span<uint8_t> field, std::string_view bytes) {
    // Clearing first means that a shorter text leaves no tail of an earlier one behind it. The
    // copy has no bounds check, so `bytes` must not be longer than `field`; at exactly its length
    // the field holds no NUL at all.
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::copy(bytes.begin(), bytes.end(), field.begin());
}

// A description whose text is `text` and whose line count word says `lines`.
void put_description(IdeaCard& card, std::string_view text, uint16_t lines) {
    // Writes past the setters so that the line count can disagree with the text, or the text can
    // fill the field without a NUL. Only the text area is zeroed: of the header just the line
    // count is set, and its other bytes stay as the card had them.
    auto field = card.description_field();
    put(field.subspan(MultiLineText::kHeaderSize), text);
    store_u16(field, MultiLineText::kLineCountOffset, lines);
}

// Fills two fields of one query. The three cases that use it show that the fields are
// alternatives: either one fitting is enough.
void title_abc_or_month_may(IdeaCard& q) {
    (void)q.set_title("abc");
    (void)q.set_month_name("May");
}

// One query and one card, each filled by its own function from a fresh ideas layout. The functions
// are plain pointers, so the lambdas in the table cannot capture anything.
struct RuleCase {
    const char* what;
    void (*criteria)(IdeaCard&);
    void (*card)(IdeaCard&);
    bool matches;
};

// A case that expects no match is built so that one particular mistake would turn it into a match.
// With "a day and year of 0 are ignored", for instance, query and card both have day 0 and year 0
// and their titles differ, so comparing the zeros would wrongly find the card.
const RuleCase kRuleCases[] = {
    {"'jun' finds June", [](IdeaCard& q) { (void)q.set_month_name("jun"); },
     [](IdeaCard& c) { (void)c.set_month_name("June"); }, true},
    {"'jun' does not find July", [](IdeaCard& q) { (void)q.set_month_name("jun"); },
     [](IdeaCard& c) { (void)c.set_month_name("July"); }, false},
    // The letters at both ends of A-Z, each way round.
    {"'az' finds AZ", [](IdeaCard& q) { (void)q.set_title("az"); },
     [](IdeaCard& c) { (void)c.set_title("BAZAAR"); }, true},
    {"'AZ' finds az", [](IdeaCard& q) { (void)q.set_title("AZ"); },
     [](IdeaCard& c) { (void)c.set_title("bazaar"); }, true},
    {"title 'abc' or month 'May': the title decides", title_abc_or_month_may,
     [](IdeaCard& c) {
         (void)c.set_title("xabcx");
         (void)c.set_month_name("March");
     },
     true},
    {"title 'abc' or month 'May': the month decides", title_abc_or_month_may,
     [](IdeaCard& c) {
         (void)c.set_title("zzz");
         (void)c.set_month_name("May");
     },
     true},
    {"title 'abc' or month 'May': neither fits", title_abc_or_month_may,
     [](IdeaCard& c) {
         (void)c.set_title("zzz");
         (void)c.set_month_name("March");
     },
     false},
    {"'yes' on the second line after a first line ending in 'ye'",
     [](IdeaCard& q) { (void)q.set_description_lines({"yes"}); },
     [](IdeaCard& c) {
         (void)c.set_description_lines({"it ends with ye", "yes it does"});
     },
     true},
    {"a criterion never spans a line end", [](IdeaCard& q) { (void)q.set_description_lines({"yes"}); },
     [](IdeaCard& c) {
         (void)c.set_description_lines({"it ends with ye", "s and more"});
     },
     false},
    {"a leading space is part of the criterion", [](IdeaCard& q) { (void)q.set_title(" cat"); },
     [](IdeaCard& c) { (void)c.set_title("a cat nap"); }, true},
    {"a leading space is not found at the field's start", [](IdeaCard& q) { (void)q.set_title(" cat"); },
     [](IdeaCard& c) { (void)c.set_title("cat nap"); }, false},
    {"a title without its NUL is searched to its last byte", [](IdeaCard& q) { (void)q.set_title(" cat"); },
     [](IdeaCard& c) { put(c.title_field(), std::string(34, 'x') + " cat"); }, true},
    {"the search stops at the field's end, never in the next field",
     [](IdeaCard& q) { (void)q.set_title(" cat"); },
     [](IdeaCard& c) {
         // 35 + 3 bytes fill the title to its last byte, the same 38 as 34 + 4 in the case before.
         // The title then ends in " ca" and the category begins with "t", so a search running on
         // past the field would piece " cat" together.
         put(c.title_field(), std::string(35, 'x') + " ca");
         (void)c.set_category("t");
     },
     false},
    {"a multi-line criterion: only its first line is looked for",
     [](IdeaCard& q) {
         (void)q.set_description_lines({"red", "blue"});
     },
     [](IdeaCard& c) { (void)c.set_description_lines({"a blue sky"}); }, false},
    {"a multi-line criterion: its first line is found",
     [](IdeaCard& q) {
         (void)q.set_description_lines({"red", "blue"});
     },
     [](IdeaCard& c) { (void)c.set_description_lines({"reddish"}); }, true},
    {"a day and year of 0 are ignored", [](IdeaCard& q) { (void)q.set_title("zzz"); },
     [](IdeaCard& c) { (void)c.set_title("abc"); }, false},
    {"year 1990 matches 1990", [](IdeaCard& q) { q.set_year(1990); }, [](IdeaCard& c) { c.set_year(1990); },
     true},
    {"year 1990 does not match 1991", [](IdeaCard& q) { q.set_year(1990); },
     [](IdeaCard& c) { c.set_year(1991); }, false},
    {"year 1990 does not match 199", [](IdeaCard& q) { q.set_year(1990); },
     [](IdeaCard& c) { c.set_year(199); }, false},
    {"day 14 matches 14", [](IdeaCard& q) { q.set_day_no(14); }, [](IdeaCard& c) { c.set_day_no(14); }, true},
    {"all criteria empty", [](IdeaCard&) {}, [](IdeaCard&) {}, false},
    {"letters A-Z in any case", [](IdeaCard& q) { (void)q.set_category("WoRK"); },
     [](IdeaCard& c) { (void)c.set_category("homework"); }, true},
    {"DOS letters are not case-folded (E acute 0x90 vs e acute 0x82)",
     [](IdeaCard& q) { (void)q.set_title("caf\x90"); }, [](IdeaCard& c) { (void)c.set_title("caf\x82"); },
     false},
    {"DOS letters compare exactly", [](IdeaCard& q) { (void)q.set_title("CAF\x82"); },
     [](IdeaCard& c) { (void)c.set_title("caf\x82 noir"); }, true},
    {"bytes 0x80 and up are not folded like ASCII (0xC1 vs 0xE1)",
     [](IdeaCard& q) { (void)q.set_title("\xC1"); }, [](IdeaCard& c) { (void)c.set_title("\xE1"); }, false},
    {"a description whose line count is 0 never matches",
     [](IdeaCard& q) { (void)q.set_description_lines({"hello"}); },
     [](IdeaCard& c) { put_description(c, "hello", 0); }, false},
    {"the same text with a line count of 1 matches",
     [](IdeaCard& q) { (void)q.set_description_lines({"hello"}); },
     [](IdeaCard& c) { put_description(c, "hello", 1); }, true},
    {"a criterion ends at its first control character up to 13",
     [](IdeaCard& q) { put(q.title_field(), "ab\rzz"); }, [](IdeaCard& c) { (void)c.set_title("xaby"); },
     true},
    {"a criterion that starts with a control character is empty",
     [](IdeaCard& q) { put(q.title_field(), "\tabc"); }, [](IdeaCard& c) { (void)c.set_title("abc"); },
     false},
    {"control characters above 13 are ordinary characters",
     [](IdeaCard& q) { put(q.title_field(), "a\x1B"); }, [](IdeaCard& c) { (void)c.set_title("xay"); },
     false},
    // A description is read as its paragraphs: the lines of a break the wrap
    // made are one line of the text; one typed with Enter (or a card stored
    // before the wrap's breaks were recorded) keeps its line end.
    {"a phrase the wrap broke after its blank is found",
     [](IdeaCard& q) { (void)q.set_description_lines({"then sprinkle"}); },
     [](IdeaCard& c) {
         (void)c.set_description_paragraphs(
             {"Caramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt."});
     },
     true},
    {"a word the wrap broke at the edge is found whole",
     [](IdeaCard& q) { (void)q.set_description_lines({"xyzzy"}); },
     [](IdeaCard& c) { (void)c.set_description_paragraphs({std::string(46, 'a') + "xyzzy"}); }, true},
    {"a phrase across a break typed with Enter is not found",
     [](IdeaCard& q) { (void)q.set_description_lines({"then sprinkle"}); },
     [](IdeaCard& c) {
         (void)c.set_description_paragraphs(
             {"Caramelise the sugar with a blowtorch, then ", "sprinkle flakes."});
     },
     false},
    {"nor across the same lines stored as lines",
     [](IdeaCard& q) { (void)q.set_description_lines({"then sprinkle"}); },
     [](IdeaCard& c) {
         (void)c.set_description_lines({"Caramelise the sugar with a blowtorch, then ", "sprinkle flakes."});
     },
     false},
    {"a criterion the wrap broke is looked for whole",
     [](IdeaCard& q) {
         (void)q.set_description_paragraphs({std::string(50, 'b') + " red", "blue"});
     },
     [](IdeaCard& c) { (void)c.set_description_paragraphs({"a " + std::string(50, 'b') + " red sky"}); },
     true},
    {"a criterion the wrap broke is not found by its first line alone",
     [](IdeaCard& q) {
         (void)q.set_description_paragraphs({std::string(50, 'b') + " red", "blue"});
     },
     [](IdeaCard& c) { (void)c.set_description_lines({std::string(48, 'b')}); }, false},
    {"the description text ends at its NUL, whatever lies behind it",
     [](IdeaCard& q) { (void)q.set_description_lines({"quokka"}); },
     [](IdeaCard& c) { put_description(c, std::string("one quokk\0a quokka", 18), 1); }, false},
};

TEST(MatchingRule, Cases) {
    for (const auto& c : kRuleCases) {
        SCOPED_TRACE(c.what);
        // Both layouts are made anew for each case, because criteria or card text left from the
        // previous case could produce a match of their own.
        CardLayout query = CardLayout::ideas();
        CardLayout card = CardLayout::ideas();
        IdeaCard q(query);
        IdeaCard k(card);
        c.criteria(q);
        c.card(k);
        // The query is built after its criteria are typed in, and the card is handed over as its
        // raw record bytes.
        EXPECT_EQ(SearchQuery(query).matches(card.buffer()), c.matches);
    }
}

// The criterion found at every place of a long description, in either case,
// and not found when the text ends one character short of it: in a text of
// a few lines, and at the end of one that fills the whole field (no NUL), so
// that every place of the blocks the matching takes at once is tried, and
// the bytes after them.
TEST(MatchingRule, EveryPlaceInALongText) {
    CardLayout query = CardLayout::ideas();
    (void)IdeaCard(query).set_description_lines({"QuoKKa"});
    // Built once and used for every text below, so this also shows that matching leaves the
    // criteria as they were.
    const SearchQuery criteria(query);
    CardLayout card = CardLayout::ideas();
    IdeaCard k(card);
    // The room for text once the header is taken off. A text of this length leaves no byte for a
    // NUL.
    const size_t full = k.description_field().size() - MultiLineText::kHeaderSize;
    for (const size_t length : {size_t{48 * 3}, full}) {
        // Only the last 200 places of the long text are tried. The min keeps the unsigned
        // subtraction from wrapping for the short one: 144 - 144 starts at place 0 and runs to
        // 138, the last place where six letters still fit.
        for (size_t at = length - std::min<size_t>(length, 200); at + 6 <= length; ++at) {
            SCOPED_TRACE(std::to_string(at) + " of " + std::to_string(length));
            std::string text(length, '-');
            text.replace(at, 6, "quokka");
            put_description(k, text, 1);
            EXPECT_TRUE(criteria.matches(card.buffer()));
            // Puts a NUL between "quokk" and "a", so the letters are there but the text ends one
            // short of the criterion. The inserted byte makes the string one longer, and the
            // resize takes that off again; at the last place it is the "a" itself that goes,
            // leaving "quokk" and a NUL at the very end.
            std::string cut = text.substr(0, at + 5) + std::string(1, '\0') + "a" + text.substr(at + 6);
            cut.resize(length);
            put_description(k, cut, 1);
            EXPECT_FALSE(criteria.matches(card.buffer()));
        }
    }
}

// Four cards in an open file, with cards 1 and 3 both containing "apple", and a separate layout
// for the criteria. The members are public because the table of arrangements below reaches them
// through a reference to this class, which protected access would not allow from a derived test.
class FindNextMatchTest : public ::testing::Test {
  public:
    // Appending uses `layout` as its buffer and moves the position, so the set-up ends by going
    // back to card 1, where the tests expect to begin.
    void SetUp() override {
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/IDEAS.CRD", layout), OpenStatus::Success);
        append_titles(file, layout, {"apple", "banana", "apple pie", "cherry"});
        (void)file.move(MoveMode::First);
    }
    // Counted from 1. After a move to the end it is one past the last card, which is 5 for these
    // four cards.
    uint32_t position() const { return file.count_and_position().position; }
    // Criteria typed into a layout of their own.
    void look_for_title(const std::string& title) {
        // Any filled field can make a card match, so criteria left in another field would widen
        // the search.
        query.clear_buffer();
        (void)IdeaCard(query).set_title(title);
    }

    MemoryFileSystem mem;
    // The card file talks to this layer rather than to `mem`, which lets a test count calls or
    // make chosen ones fail.
    FaultInjectingFileSystem fs{mem};
    VirtualClock clock{test_moment()};
    CardLayout layout = CardLayout::ideas();
    // Declared after the file system and the clock it is built on and the layout it is opened
    // with, so it is constructed after them and destroyed before them.
    CardFile file{fs, clock};
    CardLayout query = CardLayout::ideas();
};

TEST_F(FindNextMatchTest, FindsInCardOrderAndMovesOnlyOnSuccess) {
    look_for_title("APPLE");
    layout.clear_buffer();
    // The buffer is blank at this point and a copy of it is kept. If a search read a card into it,
    // the comparison further down would show the difference.
    const std::vector<uint8_t> buffer(layout.buffer().begin(), layout.buffer().end());
    uint32_t card = 0;
    ASSERT_EQ(find_next_match(file, query, SearchStart::AtCurrent, &card), SearchStatus::Found);
    EXPECT_EQ(card, 1u);
    EXPECT_EQ(position(), 1u);
    // Starting after card 1 skips the match the position is on, passes "banana" and stops at card
    // 3.
    ASSERT_EQ(find_next_match(file, query, SearchStart::AfterCurrent, &card), SearchStatus::Found);
    EXPECT_EQ(card, 3u);
    EXPECT_EQ(position(), 3u);
    // AtCurrent includes the current card, so it finds card 3 again. A loop using it has to move
    // on by itself between two searches.
    ASSERT_EQ(find_next_match(file, query, SearchStart::AtCurrent, &card), SearchStatus::Found);
    EXPECT_EQ(card, 3u);
    // A value no search here could give, to show that the result is not written when nothing
    // matches.
    card = 99;
    EXPECT_EQ(find_next_match(file, query, SearchStart::AfterCurrent, &card), SearchStatus::NoMatch);
    EXPECT_EQ(card, 99u);
    EXPECT_EQ(position(), 3u);
    // The match is made current, not read.
    EXPECT_EQ(std::vector<uint8_t>(layout.buffer().begin(), layout.buffer().end()), buffer);
    // Reading now fetches card 3, which proves that the file really stands on the match and did
    // not just report its number.
    EXPECT_EQ(file.read(), CardStatus::Success);
    EXPECT_EQ(IdeaCard(layout).title(), "apple pie");
}

TEST_F(FindNextMatchTest, StartAtOrAfterTheEndReadsNothing) {
    look_for_title("cherry");
    uint32_t card = 0;
    (void)file.move(MoveMode::ToNumber, 4);
    // Counted after the first move. Card 4 holds "cherry" itself, so a search that wrongly
    // included the current card would find it. The move to the end lies inside the counted stretch
    // and must not touch the file system either.
    const uint64_t calls = fs.total_calls();
    EXPECT_EQ(find_next_match(file, query, SearchStart::AfterCurrent, &card), SearchStatus::NoMatch);
    (void)file.move(MoveMode::End);
    EXPECT_EQ(find_next_match(file, query, SearchStart::AtCurrent, &card), SearchStatus::NoMatch);
    EXPECT_EQ(fs.total_calls(), calls);
    EXPECT_EQ(position(), 5u);
}

// Each case looks for "banana" from behind card 2, the one card that has it. Left alone, the
// search therefore goes through cards 3 and 4 and ends in NoMatch, and an arrangement shows its
// effect by changing that status or failing to.
TEST_F(FindNextMatchTest, EveryOtherStatusLeavesThePositionAlone) {
    CardLayout no_copy = CardLayout::ideas_temp();
    CardLayout quote = CardLayout::quote();
    struct Case {
        const char* what;
        SearchStatus expected;
        std::function<void(FindNextMatchTest&)> arrange;
        const CardLayout* query;  // null: the fixture's query
    };
    const Case cases[] = {
        {"all criteria empty", SearchStatus::NoMatch, [](FindNextMatchTest& t) { t.query.clear_buffer(); },
         nullptr},
        {"no card after the start matches", SearchStatus::NoMatch, [](FindNextMatchTest&) {}, nullptr},
        {"a placeholder without a copy", SearchStatus::Failed, [](FindNextMatchTest&) {}, &no_copy},
        {"a query of another layout", SearchStatus::Failed, [](FindNextMatchTest&) {}, &quote},
        {"a record cannot be read", SearchStatus::Failed,
         [](FindNextMatchTest& t) {
             // Every file but the work index: a handle that made the file reads it
             // under the name it was written beside.
             t.fs.set_path_filter([](const std::string& p) { return p.find("~LW~") == std::string::npos; });
             // The filter picks the paths the fault applies to. It excludes the work index, so the
             // failure comes from reading the records of cards 3 and 4.
             t.fs.fail(FsOp::Read, FsCode::IoError);
         },
         nullptr},
        // The search walks the open file's index in memory: the work index
        // file is never read, nor is any file opened.
        {"the work index cannot be read", SearchStatus::NoMatch,
         [](FindNextMatchTest& t) {
             t.fs.set_path_filter([](const std::string& p) { return p.find("~LW~") != std::string::npos; });
             t.fs.fail(FsOp::Read, FsCode::IoError);
         },
         nullptr},
        {"no file can be opened", SearchStatus::NoMatch,
         [](FindNextMatchTest& t) { t.fs.fail(FsOp::Open, FsCode::IoError); }, nullptr},
        {"the file is closed", SearchStatus::NotOpen, [](FindNextMatchTest& t) { (void)t.file.close(); },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults are lifted before a closed file is opened again, since an Open fault left from an
        // earlier case would make that opening fail too.
        fs.clear();
        fs.set_path_filter(nullptr);
        if (!file.is_open()) {
            ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", layout), OpenStatus::Success);
        }
        look_for_title("banana");
        (void)file.move(MoveMode::ToNumber, 2);
        // Arranged after the position is set, so that faults hit the search and not its
        // preparation. The position to compare with is taken afterwards, because closing the file
        // can change what it reports.
        c.arrange(*this);
        const uint32_t before = position();
        uint32_t card = 77;
        EXPECT_EQ(find_next_match(file, c.query ? *c.query : query, SearchStart::AfterCurrent, &card),
                  c.expected);
        EXPECT_EQ(card, 77u);
        EXPECT_EQ(position(), before);
    }
    // A placeholder without a copy is refused before the file is looked at.
    uint32_t card = 0;
    // The last case in the table has closed the file, so Failed instead of NotOpen shows which
    // check comes first. This depends on the closing case staying at the end of the table.
    EXPECT_EQ(find_next_match(file, no_copy, SearchStart::AtCurrent, &card), SearchStatus::Failed);
}

// The search run of the text search: the criteria typed into IDEAS are
// frozen in the snapshot, and reading each match into IDEAS does not
// disturb them.
TEST_F(FindNextMatchTest, CriteriaSurviveReadingCardsIntoTheIdeasBuffer) {
    // The criteria are typed into `layout`, the same buffer that file.read() fills, so they must
    // be attached to the placeholder before the first card is read.
    QuerySnapshots snapshots;
    CardLayout ideas_temp = CardLayout::ideas_temp();
    layout.clear_buffer();
    (void)IdeaCard(layout).set_title("apple");
    ASSERT_EQ(snapshots.attach(ideas_temp, layout), AttachStatus::Attached);
    std::vector<std::pair<uint32_t, std::string>> found;
    (void)file.move(MoveMode::First);
    uint32_t card = 0;
    // Finding, reading and moving on have to go in this order. The search starts at card 1 and
    // finds it, the move leads to card 2, the next search stops at card 3, and from card 4 nothing
    // matches. Without the move, card 1 would be found for ever.
    while (find_next_match(file, ideas_temp, SearchStart::AtCurrent, &card) == SearchStatus::Found) {
        ASSERT_EQ(file.read(), CardStatus::Success);
        found.emplace_back(card, IdeaCard(layout).title());
        (void)file.move(MoveMode::Next);
    }
    EXPECT_EQ(found, (std::vector<std::pair<uint32_t, std::string>>{{1, "apple"}, {3, "apple pie"}}));
    snapshots.release(ideas_temp);
    (void)file.move(MoveMode::First);
    // Once released, the placeholder has no criteria to search with. Card 1 would have matched
    // them, so the failure comes from the missing copy.
    EXPECT_EQ(find_next_match(file, ideas_temp, SearchStart::AtCurrent, &card), SearchStatus::Failed);
}

// A file of 700 cards titled "#0#" .. "#699#" (every tenth "~9~", "~19~" ...),
// some of them replaced (their category "changed") so that their records lie
// out of order at the end.
struct OutOfOrderFile {
    static constexpr uint32_t kCards = 700;
    // Numbers from 0, like the titles. They cover two neighbours, a single card in the middle and
    // the last card of the file.
    static constexpr uint32_t kReplaced[] = {5, 6, 300, 699};
    // The mark on both sides makes a title findable on its own: "#5#" is not part of "#15#" or
    // "#55#", whereas a bare "5" would be. Numbers ending in 9 get the other mark, so a search for
    // "#" leaves out one card in ten.
    static std::string title_of(uint32_t i) {
        const char mark = i % 10 == 9 ? '~' : '#';
        std::string title(1, mark);
        title += std::to_string(i);
        title += mark;
        return title;
    }

    OutOfOrderFile() {
        std::vector<std::string> titles;
        for (uint32_t i = 0; i < kCards; ++i) {
            titles.push_back(title_of(i));
        }
        EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/BIG.CRD", layout), OpenStatus::Success);
        append_titles(file, layout, titles);
        for (uint32_t i : kReplaced) {
            (void)file.move(MoveMode::ToNumber, i + 1);
            // The whole card is read before its category changes, so that the replacement keeps
            // the title the tests search for.
            EXPECT_EQ(file.read(), CardStatus::Success);
            (void)IdeaCard(layout).set_category("changed");
            EXPECT_EQ(file.replace(), CardStatus::Success);
        }
    }
    // Refers to the data file and index of the open handle, so the file must stay open and
    // unchanged while the source is in use.
    CardSource source() {
        const CardFileReadAccess access = file.read_access();
        return {*access.data, 0, *access.data, kCards, access.record_size, nullptr, access.index};
    }

    MemoryFileSystem mem;
    FaultInjectingFileSystem fs{mem};
    CardLayout layout = CardLayout::ideas();
    VirtualClock clock{test_moment()};
    CardFile file{fs, clock};
};

// search_cards finds every card where it is, with tiny reads and with the
// ordinary ones (more than one read of each kind).
TEST(SearchCards, FindsEveryCardAcrossReadsAndOutOfOrderRecords) {
    OutOfOrderFile big;
    const CardSource source = big.source();
    // The first limits allow three index entries and the bytes of two records at a time; the empty
    // braces take the defaults.
    const SearchLimits limits[] = {{3, 2 * 1820}, {}};
    // 5, 6, 300 and 699 are the replaced cards, whose records lie away from their neighbours; 4, 7
    // and 698 stand right beside them.
    const uint32_t targets[] = {0, 1, 2, 3, 4, 5, 6, 7, 255, 256, 300, 575, 576, 577, 698, 699};
    for (const auto& limit : limits) {
        for (uint32_t target : targets) {
            SCOPED_TRACE(std::to_string(limit.index_entries) + " entries a read, card " +
                         std::to_string(target));
            CardLayout query = CardLayout::ideas();
            (void)IdeaCard(query).set_title(OutOfOrderFile::title_of(target));
            const SearchQuery criteria(query);
            uint32_t found = 0;
            ASSERT_EQ(search_cards(source, criteria, 0, &found, limit), SearchStatus::Found);
            EXPECT_EQ(found, target);
            // The title is unique, so nothing may follow it. For target 699 the search starts at
            // 700, the number of cards, and must answer NoMatch there as well.
            EXPECT_EQ(search_cards(source, criteria, target + 1, &found, limit), SearchStatus::NoMatch);
        }
    }
}

// A walk over a file where most cards match gives the cards that a search
// from each match on finds, one by one, and reads each record once: one read
// a run of neighbouring records, not one a match.
TEST(SearchWalk, ADenseFileGivesEveryMatchReadingEachRecordOnce) {
    OutOfOrderFile big;
    const CardSource source = big.source();
    // Nine cards in ten.
    CardLayout query = CardLayout::ideas();
    (void)IdeaCard(query).set_title("#");
    const SearchQuery criteria(query);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < OutOfOrderFile::kCards; ++i) {
        if (i % 10 != 9) {
            expected.push_back(i);
        }
    }
    struct Case {
        const char* what;
        SearchLimits limits;
        uint32_t first;
    };
    const Case cases[] = {
        {"tiny reads", {3, 2 * 1820}, 0},
        {"ordinary reads", {}, 0},
        {"the whole file's reads", SearchLimits::whole_file(), 0},
        {"from card 300", SearchLimits::whole_file(), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The yardstick for the walk: a new search from behind each match, under the same limits.
        std::vector<uint32_t> one_by_one;
        uint32_t found = 0;
        for (uint32_t from = c.first;
             search_cards(source, criteria, from, &found, c.limits) == SearchStatus::Found;
             from = found + 1) {
            one_by_one.push_back(found);
        }
        EXPECT_EQ(one_by_one,
                  std::vector<uint32_t>(std::lower_bound(expected.begin(), expected.end(), c.first),
                                        expected.end()));

        // Taken after the one-by-one searches, so that their reads are not charged to the walk.
        const uint64_t reads_before = big.fs.calls(FsOp::Read);
        SearchWalk walk(source, criteria, c.first, c.limits);
        std::vector<uint32_t> walked;
        SearchStatus status;
        while ((status = walk.next(&found)) == SearchStatus::Found) {
            walked.push_back(found);
            // The record handed out is the card found.
            ASSERT_EQ(walk.record().size(), IdeaCard::kSize);
            // The card is laid over a writable span of fixed size, so the record is copied first.
            // The size check above has to come before it, as a fixed-size span needs exactly that
            // many bytes.
            std::vector<uint8_t> bytes(walk.record().begin(), walk.record().end());
            EXPECT_EQ(IdeaCard(std::span<uint8_t, IdeaCard::kSize>(bytes)).title(),
                      OutOfOrderFile::title_of(found));
        }
        EXPECT_EQ(status, SearchStatus::NoMatch);
        EXPECT_EQ(walk.next(&found), SearchStatus::NoMatch) << "the end stays the end";
        EXPECT_EQ(walked, one_by_one);
        if (c.limits.first_records == UINT32_MAX) {
            // Runs of 72 records, and each replaced card read alone, between
            // two runs of the others.
            const uint64_t cards = OutOfOrderFile::kCards - c.first;
            // The division rounds up. For all 700 cards this allows 10 runs plus 2 * 4 for the
            // replaced ones, 18 reads for 630 matches; from card 300 it is 6 + 8 = 14 for 360. It
            // is an upper bound, as neighbouring replaced cards need fewer.
            const uint64_t runs = (cards + 71) / 72 + 2 * std::size(OutOfOrderFile::kReplaced);
            EXPECT_LE(big.fs.calls(FsOp::Read) - reads_before, runs);
        }
    }
}

// Records read together: a card file that ends in the middle of card 3 still
// gives the matches before it, as card-by-card reading would, and fails at
// card 3.
TEST(SearchCards, AShortFileFailsOnlyAtTheCardItCuts) {
    MemoryFileSystem fs;
    constexpr uint32_t r = 1820;
    std::vector<uint8_t> records;
    std::vector<uint8_t> index;
    CardLayout layout = CardLayout::ideas();
    for (uint32_t i = 0; i < 5; ++i) {
        layout.clear_buffer();
        (void)IdeaCard(layout).set_title("card " + std::to_string(i));
        records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
        std::vector<uint8_t> entry(kIndexEntrySize, 0);
        // An index entry begins with the offset of its record, here simply i * 1820, and the rest
        // of it stays zero.
        store_u32(entry, 0, i * r);
        index.insert(index.end(), entry.begin(), entry.end());
    }
    // Keeps 4,550 bytes: the records titled "card 0" and "card 1" whole and half of "card 2", the
    // third. The index still lists all five.
    records.resize(2 * r + r / 2);
    fs.set_contents("/records", records);
    fs.set_contents("/index", index);
    std::unique_ptr<File> records_file, index_file;
    ASSERT_TRUE(fs.open("/records", OpenMode::OpenExisting, Access::ReadOnly, &records_file).is_ok());
    ASSERT_TRUE(fs.open("/index", OpenMode::OpenExisting, Access::ReadOnly, &index_file).is_ok());
    const CardSource source{*index_file, 0, *records_file, 5, r};
    struct Case {
        const char* title;
        SearchStatus status;
    };
    // "card 1" lies before the cut and is found. "card 3" lies behind it and "card 9" does not
    // exist, but both searches have to pass the cut record, so they report Failed: NoMatch would
    // claim that every card had been looked at.
    for (const Case& c : {Case{"card 1", SearchStatus::Found}, Case{"card 3", SearchStatus::Failed},
                          Case{"card 9", SearchStatus::Failed}}) {
        SCOPED_TRACE(c.title);
        CardLayout query = CardLayout::ideas();
        (void)IdeaCard(query).set_title(c.title);
        uint32_t found = 0;
        EXPECT_EQ(search_cards(source, SearchQuery(query), 0, &found), c.status);
        if (c.status == SearchStatus::Found) {
            EXPECT_EQ(found, 1u);
        }
    }
}

}  // namespace
}  // namespace notionex
