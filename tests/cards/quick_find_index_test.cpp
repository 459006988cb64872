// The quick find's index: what each query finds, and where.
#include "cards/quick_find_index.h"

#include <gtest/gtest.h>

#include "finding/idea_files.h"
#include "platform/clock.h"
#include "platform/memory_file_system.h"

namespace notionex {
namespace {

using testing::IdeaText;

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes on na\x8Bve art", "March", {"a list of ROSES"}},
    {"Garden", "Roses", "May"},
    {"Business plans", "Repair caf\x82", "June"},
    {"Travel", "Lisbon", "July", {"Tram 28 at dawn", "the castle"}},
    {"Cooking", "Soup", "June"},
};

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
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(narrowed[i].card, whole[i].card);
    // Among an empty list nothing is found, however the file reads.
    const std::vector<QuickFindHit> none;
    EXPECT_TRUE(index.search("ro", &none).empty());
}

TEST_F(QuickFindIndexTest, AShownLineTakesTheTextsOfItsCardAsTheCardHoldsThem) {
    EXPECT_EQ(index.card_count(), 5u);
    ASSERT_EQ(file.move(MoveMode::ToNumber, 4), 4u);
    ASSERT_EQ(file.read(), CardStatus::Success);
    const std::array<std::string, 4> texts = quick_find_texts(IdeaCard(layout));
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Date)], "Monday July 3, 1992");
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Category)], "Travel");
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Title)], "Lisbon");
    EXPECT_EQ(texts[static_cast<size_t>(QuickField::Description)], "Tram 28 at dawn\rthe castle");
}

}  // namespace
}  // namespace notionex
