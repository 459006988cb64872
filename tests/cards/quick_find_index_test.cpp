// The quick find's index: what each query finds, and where.
#include "cards/quick_find_index.h"

#include <gtest/gtest.h>

#include <functional>

#include "card_test_support.h"
#include "cards/side_by_side.h"
#include "finding/idea_files.h"
#include "platform/base/clock.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::IdeaText;

// Bytes of 0x80 and up are DOS letters: \x8B is i with diaeresis and \x82 is e acute. The position
// in this list, counted from 1, is the card number the tests expect.
const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes on na\x8Bve art", "March", {"a list of ROSES"}},
    {"Garden", "Roses", "May"},
    {"Business plans", "Repair caf\x82", "June"},
    {"Travel", "Lisbon", "July", {"Tram 28 at dawn", "the castle"}},
    {"Cooking", "Soup", "June"},
};

// One expected hit: the card number from 1, the field, and the byte offset of the match in that
// field's text.
struct Found {
    uint32_t card;
    QuickField field;
    uint32_t offset;
};

struct Case {
    const char* query;
    std::vector<Found> found;
};

class QuickFindIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::write_ideas(fs, "/IDEAS.CRD", kIdeas);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", layout), OpenStatus::Success);
        ASSERT_EQ(index.load(file), CardStatus::Success);
    }
    MemoryFileSystem fs;
    CardLayout layout = CardLayout::ideas();
    CardFile file{fs, Clock::system()};
    QuickFindIndex index;
};

TEST_F(QuickFindIndexTest, FindsTheTextInAnyFieldInAnyCaseAndWithoutAccents) {
    // A card gives one hit, in the first field that fits. For "r", card 1 has the date "Monday
    // March 3, 1992", where the r of March is at 9, so its other fields do not count. For
    // "castle", the first line takes 15 bytes and its line end one, so the second line starts at
    // 16 and the word at 20.
    const Case cases[] = {
        // The date as the lists show it, then category, title, description.
        {"r",
         {{1, QuickField::Date, 9},
          {2, QuickField::Category, 2},
          {3, QuickField::Title, 0},
          {4, QuickField::Category, 1}}},
        {"ro", {{1, QuickField::Description, 10}, {2, QuickField::Title, 0}}},
        {"ROSES", {{1, QuickField::Description, 10}, {2, QuickField::Title, 0}}},
        {"naive", {{1, QuickField::Title, 9}}},
        {"NA\x8B", {{1, QuickField::Title, 9}}},
        {"cafe", {{3, QuickField::Title, 7}}},
        {"CAF\x90", {{3, QuickField::Title, 7}}},
        {"june", {{3, QuickField::Date, 7}, {5, QuickField::Date, 7}}},
        {"3, 1992",
         {{1, QuickField::Date, 13},
          {2, QuickField::Date, 11},
          {3, QuickField::Date, 12},
          {4, QuickField::Date, 12},
          {5, QuickField::Date, 12}}},
        {"castle", {{4, QuickField::Description, 20}}},
        // Never across two lines of a description or two fields.
        {"dawnthe", {}},
        {"Gardenroses", {}},
        {"zebra", {}},
    };
    for (const Case& c : cases) {
        const std::vector<QuickFindHit> hits = index.search(c.query);
        // The sizes must agree before the loop, which indexes the hits and the expected list side
        // by side.
        ASSERT_EQ(hits.size(), c.found.size()) << c.query;
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].card, c.found[i].card) << c.query;
            EXPECT_EQ(hits[i].field, c.found[i].field) << c.query << " card " << hits[i].card;
            EXPECT_EQ(hits[i].offset, c.found[i].offset) << c.query << " card " << hits[i].card;
        }
    }
}

TEST_F(QuickFindIndexTest, AnEmptyQueryListsEveryIdeaAndANarrowerOneLooksOnlyAmongTheHits) {
    EXPECT_EQ(index.search("").size(), kIdeas.size());
    const std::vector<QuickFindHit> r = index.search("r");
    const std::vector<QuickFindHit> narrowed = index.search("ro", &r);
    const std::vector<QuickFindHit> whole = index.search("ro");
    ASSERT_EQ(narrowed.size(), whole.size());
    // Looked for from where "r" was found, "ro" is found where a search of
    // the whole text finds it first.
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(narrowed[i].card, whole[i].card);
        EXPECT_EQ(narrowed[i].field, whole[i].field);
        EXPECT_EQ(narrowed[i].offset, whole[i].offset);
    }
    // Among an empty list nothing is found, however the file reads.
    const std::vector<QuickFindHit> none;
    EXPECT_TRUE(index.search("ro", &none).empty());
}

TEST_F(QuickFindIndexTest, AShownLineTakesTheTextsOfItsCardAsTheCardHoldsThem) {
    EXPECT_EQ(index.card_count(), 5u);
    // Reading fills the layout the file was opened with, so the card must be made current and read
    // before its texts are taken.
    ASSERT_EQ(file.move(MoveMode::ToNumber, 4), 4u);
    ASSERT_EQ(file.read(), CardStatus::Success);
    const std::array<std::string, 4> texts = quick_find_texts(IdeaCard(layout));
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Date)], "Monday July 3, 1992");
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Category)], "Travel");
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Title)], "Lisbon");
    // Description lines are joined by a carriage return, so offsets into this text count one byte
    // for a line end.
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Description)], "Tram 28 at dawn\rthe castle");
}

// The description as the quick find searches and shows it: its lines as the
// card reads them (the line count says how many, never more than 35 or than
// the text can separate) joined by CR, empty lines before the first one with
// text leaving none, and the index finds what a line shows.
TEST_F(QuickFindIndexTest, TheDescriptionIsItsLinesJoinedAsTheCardReadsThem) {
    struct Case {
        const char* what;
        std::string stored;  // the text after the field's header, up to its NUL
        uint16_t lines;      // the line count in the header
        std::string text;
    };
    std::string many;
    for (int i = 1; i <= 36; ++i) {
        if (i > 1)
            many += '\r';
        many += std::to_string(i);
    }
    const Case cases[] = {
        {"two lines", "Tram\rcastle", 2, "Tram\rcastle"},
        {"a count of 0", "Tram\rcastle", 0, ""},
        {"fewer lines counted than stored", "Tram\rcastle", 1, "Tram"},
        {"more lines counted than stored", "Tram", 3, "Tram\r\r"},
        {"empty lines first", "\r\rTram", 3, "Tram"},
        {"an empty line between", "Tram\r\rcastle", 3, "Tram\r\rcastle"},
        {"36 lines: 35 of them", many, 36, many.substr(0, many.rfind('\r'))},
        {"no NUL in the field", std::string(IdeaCard::kDescriptionSize - MultiLineText::kHeaderSize, 'x'), 1,
         std::string(IdeaCard::kDescriptionSize - MultiLineText::kHeaderSize, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layout.clear_buffer();
        IdeaCard card(layout);
        const std::span<uint8_t> field = card.description_field();
        std::copy(c.stored.begin(), c.stored.end(), field.begin() + MultiLineText::kHeaderSize);
        store_u16(field, MultiLineText::kLineCountOffset, c.lines);
        EXPECT_EQ(quick_find_texts(card)[static_cast<size_t>(QuickField::Description)], c.text);
    }
    // Paragraphs that the wrap broke into lines are whole again; a hard
    // break between them stays a CR, and so does an empty paragraph.
    const std::string long_one =
        "Caramelise the sugar with a blowtorch, then sprinkle flakes of smoked sea salt.";
    const std::string longer = long_one + " " + long_one;
    layout.clear_buffer();
    IdeaCard card(layout);
    ASSERT_TRUE(card.set_description_paragraphs({"", long_one, "", "short", longer}));
    ASSERT_GT(card.description_line_count(), 5u);
    ASSERT_NE(MultiLineText::soft_breaks(card.description_field()), 0u);
    EXPECT_EQ(quick_find_texts(card)[static_cast<size_t>(QuickField::Description)],
              long_one + "\r\rshort\r" + longer);
}

// A big file is read in parts side by side: every card is found at its
// number whichever part holds it, and a card that cannot be read ends the
// index there, the cards before it kept, as one walk would.
TEST(QuickFindIndexParts, ABigFileIsReadInPartsAndEndsAtACardThatCannotBeRead) {
    constexpr uint32_t kCards = 2 * kCardsPerPart + 3000;
    MemoryFileSystem mem;
    testing::write_ideas(mem, "/BIG.CRD", kCards, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_category("Work"));
        EXPECT_TRUE(card.set_title((i + 1) % 1000 == 0 ? "needle " + std::to_string(i + 1) : "hay"));
    });
    const auto needles = [](const QuickFindIndex& index) {
        std::vector<uint32_t> cards;
        for (const QuickFindHit& hit : index.search("NEEDLE")) {
            EXPECT_EQ(hit.field, QuickField::Title);
            EXPECT_EQ(hit.offset, 0u);
            cards.push_back(hit.card);
        }
        return cards;
    };
    const auto thousands = [](uint32_t up_to) {
        std::vector<uint32_t> cards;
        for (uint32_t n = 1000; n <= up_to; n += 1000)
            cards.push_back(n);
        return cards;
    };
    FaultInjectingFileSystem fs(mem);
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, Clock::system());
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/BIG.CRD", layout), OpenStatus::Success);
    QuickFindIndex index;
    ASSERT_EQ(index.load(file), CardStatus::Success);
    EXPECT_EQ(index.card_count(), kCards);
    EXPECT_EQ(needles(index), thousands(kCards));
    const std::vector<QuickFindHit> one = index.search("needle 17000");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].card, 17000u);

    // Card 18,500 (in the last part) cannot be read.
    fs.fail_reads_of_byte(26 + 3748 + uint64_t{18'499} * IdeaCard::kSize + 100);
    EXPECT_EQ(index.load(file), CardStatus::WriteIncomplete);
    EXPECT_EQ(index.card_count(), 18'499u);
    EXPECT_EQ(needles(index), thousands(18'499));
    EXPECT_FALSE(index.holds(file));
}

// The index is kept from one quick find to the next only while the file is
// as it was loaded: unchanged on disk and in the handle's index. After any
// change it does not hold the file, and loaded again it finds the change.
TEST(QuickFindIndexKept, HoldsTheFileOnlyWhileNothingHasChanged) {
    struct Case {
        const char* what;
        // Done to the file after the load, which the handle has open; it may
        // close and open it again.
        std::function<void(MemoryFileSystem&, CardFile&, CardLayout&)> change;
        bool holds;
        // What a load afterwards finds for "zebra" (card and title) and how
        // many cards it holds.
        const char* finds;
        uint32_t cards;
    };
    const auto reopen = [](CardFile& file, CardLayout& layout) {
        ASSERT_EQ(file.close(), CloseStatus::Success);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", layout), OpenStatus::Success);
    };
    const auto set_title = [](CardFile& file, CardLayout& layout, uint32_t card, const char* title) {
        ASSERT_EQ(file.move(MoveMode::ToNumber, card), card);
        ASSERT_EQ(file.read(), CardStatus::Success);
        ASSERT_TRUE(IdeaCard(layout).set_title(title));
        ASSERT_EQ(file.replace(), CardStatus::Success);
    };
    const Case cases[] = {
        {"nothing", [](MemoryFileSystem&, CardFile&, CardLayout&) {}, true, "", 5},
        {"closed and opened again", [&](MemoryFileSystem&, CardFile& f, CardLayout& l) { reopen(f, l); },
         true, "", 5},
        {"a card edited in the open handle",
         [&](MemoryFileSystem&, CardFile& f, CardLayout& l) { set_title(f, l, 2, "Zebras"); }, false,
         "2 Zebras", 5},
        {"a card deleted in the open handle",
         [&](MemoryFileSystem&, CardFile& f, CardLayout&) {
             ASSERT_EQ(f.move(MoveMode::ToNumber, 2), 2u);
             ASSERT_EQ(f.remove(), CardStatus::Success);
         },
         false, "", 4},
        {"a card appended, then closed and opened again",
         [&](MemoryFileSystem&, CardFile& f, CardLayout& l) {
             (void)f.move(MoveMode::End);
             testing::fill_idea(l, "Zebra crossing");
             ASSERT_EQ(f.append(), CardStatus::Success);
             reopen(f, l);
         },
         false, "6 Zebra crossing", 6},
        {"changed by another handle while it was closed",
         [&](MemoryFileSystem& fs, CardFile& f, CardLayout& l) {
             ASSERT_EQ(f.close(), CloseStatus::Success);
             {
                 CardLayout other_layout = CardLayout::ideas();
                 CardFile other(fs, Clock::system());
                 ASSERT_EQ(other.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", other_layout),
                           OpenStatus::Success);
                 set_title(other, other_layout, 1, "Zebras");
                 ASSERT_EQ(other.close(), CloseStatus::Success);
             }
             ASSERT_EQ(f.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", l), OpenStatus::Success);
         },
         false, "1 Zebras", 5},
        {"another file of the same cards",
         [&](MemoryFileSystem& fs, CardFile& f, CardLayout& l) {
             ASSERT_EQ(f.close(), CloseStatus::Success);
             testing::write_ideas(fs, "/OTHER.CRD", kIdeas);
             ASSERT_EQ(f.open(CardOpenMode::OpenExisting, "/OTHER.CRD", l), OpenStatus::Success);
         },
         false, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem fs;
        testing::write_ideas(fs, "/IDEAS.CRD", kIdeas);
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, Clock::system());
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/IDEAS.CRD", layout), OpenStatus::Success);
        QuickFindIndex index;
        EXPECT_FALSE(index.holds(file)) << "before the load";
        ASSERT_EQ(index.load(file), CardStatus::Success);
        EXPECT_TRUE(index.holds(file));
        c.change(fs, file, layout);
        EXPECT_EQ(index.holds(file), c.holds);
        ASSERT_EQ(index.load(file), CardStatus::Success);
        EXPECT_TRUE(index.holds(file));
        std::string titles;
        for (const QuickFindHit& hit : index.search("zebra")) {
            ASSERT_EQ(file.move(MoveMode::ToNumber, hit.card), hit.card);
            ASSERT_EQ(file.read(), CardStatus::Success);
            titles += std::to_string(hit.card) + " " + IdeaCard(layout).title();
        }
        EXPECT_EQ(titles, c.finds);
        EXPECT_EQ(index.card_count(), c.cards);
    }
}

}  // namespace
}  // namespace notionex
