// Drafts: what the Add and Edit screens keep of what was typed, and what the
// next start makes of it, end to end on a real data directory.
#include <gtest/gtest.h>

#include "common/draft.h"

#include <map>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/idea_card.h"
#include "common/active_file.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "ideas/add_idea.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::IdeaText;
using testing::write_ideas;

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes", "June"},   {"Garden", "Roses", "May"},  {"Business plans", "Repair cafe", "June"},
    {"Travel", "Lisbon", "July"}, {"Cooking", "Soup", "June"},
};

// The main menu's clock, File Mgr, Select, the file starting with Q.
constexpr const char* kSelectQuill =
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n";
constexpr const char* kExit = "key Enter\nchoose \"EXIT  \"\n";
// A pause after the typing, then a power cut: while one types, the draft is
// written at most every kDraftWriteMs, so what the last moment typed is kept
// once the pause has passed.
constexpr const char* kPauseAndCrash = "wait 150\ncrash\n";
// Add New, NO to the quotation, a title, a category and two lines of description.
constexpr const char* kTypeOnAdd =
    "choose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Business\n"
    "choose IDEA_TITLE\ntype Bicycle repair\nchoose IDEA_DESCRIPTION\ntype Tyres and chains\nkey Enter\n"
    "type Saturdays only\n";
// The list of all ideas, the third card, its title typed anew and a line added.
std::string edit_third_card() {
    std::string keys =
        "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nkey Down\nchoose CONTINUE\n"
        "choose IDEA_TITLE\nkey End\n";
    for (int i = 0; i < 30; ++i)
        keys += "key Backspace\n";
    return keys +
           "type Repair cafe on Fridays\nchoose IDEA_DESCRIPTION\ntype Lamps\nkey Enter\ntype Toasters\n";
}

bool exists(const std::string& path) {
    return FileSystem::real().file_exists(path);
}

struct StoredCard {
    std::vector<uint8_t> bytes;
    CardStamp stamp;
};

std::vector<StoredCard> cards_in(const std::string& path) {
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    std::vector<StoredCard> out;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        StoredCard c;
        EXPECT_EQ(file.read(), CardStatus::Success);
        EXPECT_EQ(file.read_stamp(&c.stamp), CardStatus::Success);
        c.bytes.assign(layout.buffer().begin(), layout.buffer().end());
        out.push_back(c);
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

// The drafts the runs on the data directory `dir` keep, in their folder.
std::vector<unsigned> drafts_of(const std::string& dir) {
    return kept_draft_numbers(FileSystem::real(), testing::headless_drafts_dir(dir));
}

bool has_draft(const std::string& dir) {
    return !drafts_of(dir).empty();
}

// The one draft the runs on `dir` keep.
Draft draft_in(const std::string& dir) {
    Draft d;
    std::string why;
    const std::vector<unsigned> kept = drafts_of(dir);
    EXPECT_EQ(kept.size(), 1u);
    if (kept.empty())
        return d;
    EXPECT_EQ(
        find_draft(FileSystem::real(), draft_path_in(testing::headless_drafts_dir(dir), kept[0]), &d, &why),
        DraftFound::Found)
        << why;
    return d;
}

IdeaCard card_of(CardLayout& layout, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), layout.buffer().begin());
    return IdeaCard(layout);
}

// A typed card as Save stores it: the weekday follows the date (the cards of
// these files are dated Monday, June 3, 1992, a Wednesday).
std::vector<uint8_t> as_saved(const std::vector<uint8_t>& typed) {
    CardLayout layout = CardLayout::ideas();
    IdeaCard card = card_of(layout, typed);
    EXPECT_EQ(card.month_name(), "June");
    EXPECT_TRUE(card.set_day_name("Wednesday"));
    return {layout.buffer().begin(), layout.buffer().end()};
}

TEST(Drafts, WhatWasTypedOnAddSurvivesACrashAndRestoreSavesItAsTyped) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    auto r = testing::run_headless(std::string(kSelectQuill) + kTypeOnAdd + kPauseAndCrash, dir.path());
    ASSERT_EQ(r.exit_code, 70) << r.output;
    EXPECT_EQ(cards_in(path).size(), 5u) << "a draft never changes the idea file";

    const Draft draft = draft_in(dir.path());
    EXPECT_EQ(draft.screen, DraftScreen::Add);
    EXPECT_NE(draft.file.find("QUILL.CRD"), std::string::npos) << draft.file;
    CardLayout layout = CardLayout::ideas();
    const IdeaCard typed = card_of(layout, draft.card);
    EXPECT_EQ(typed.title(), "Bicycle repair");
    EXPECT_EQ(typed.category(), "Business");
    EXPECT_EQ(typed.description_lines(), (std::vector<std::string>{"Tyres and chains", "Saturdays only"}));

    // The panel offers the draft; Restore and Save put exactly the typed card
    // in the file, and the draft goes.
    r = testing::run_headless(
        std::string("choose Restore\nshot restored\nchoose ADD IDEA\nchoose Continue\n") + kExit, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The Add window (from row 1) stands on the main screen's blue ground, not on
    // the dark strip the start-up screens keep at the top.
    const testing::Shot restored = testing::load_shot(dir.file("restored.png"));
    ASSERT_EQ(restored.width, kScreenWidth);
    for (int y = 0; y < kCellSize; ++y)
        for (int x = 0; x < kScreenWidth; x += 7)
            ASSERT_EQ(restored.entry(x, y), 1) << x << "," << y;
    const auto cards = cards_in(path);
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards[5].bytes, draft.card);
    EXPECT_FALSE(has_draft(dir.path()));
}

// Keys that are not the question's buttons (such as those that passed the
// title screens) leave it standing: only Restore, Discard or Esc answer.
TEST(Drafts, TheDraftQuestionTakesOnlyItsButtonsAndEsc) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    auto r = testing::run_headless(std::string(kSelectQuill) + kTypeOnAdd + kPauseAndCrash, dir.path());
    ASSERT_EQ(r.exit_code, 70) << r.output;
    const Draft draft = draft_in(dir.path());
    r = testing::run_headless(
        std::string("key Space\nkey q\nkey F3\nkey Ctrl+V\nwheel 2\nchoose Restore\nchoose ADD IDEA\nchoose "
                    "Continue\n") +
            kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto cards = cards_in(path);
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_EQ(cards[5].bytes, draft.card);
}

TEST(Drafts, AnEditOfTheThirdCardIsRestoredOnThatCardAndSavedWithItsStamp) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    const auto before = cards_in(path);
    auto r =
        testing::run_headless(std::string(kSelectQuill) + edit_third_card() + kPauseAndCrash, dir.path());
    ASSERT_EQ(r.exit_code, 70) << r.output;

    const Draft draft = draft_in(dir.path());
    EXPECT_EQ(draft.screen, DraftScreen::Edit);
    ASSERT_TRUE(draft.stamp.has_value());
    EXPECT_EQ(*draft.stamp, before[2].stamp);
    CardLayout layout = CardLayout::ideas();
    const IdeaCard typed = card_of(layout, draft.card);
    EXPECT_EQ(typed.title(), "Repair cafe on Fridays");
    EXPECT_EQ(typed.description_lines(), (std::vector<std::string>{"Lamps", "Toasters"}));

    r = testing::run_headless(std::string("choose Restore\nchoose ADD IDEA\n") + kExit, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto after = cards_in(path);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[2].bytes, as_saved(draft.card));
    EXPECT_EQ(after[2].stamp, before[2].stamp);
    for (const size_t other : {0u, 1u, 3u, 4u})
        EXPECT_EQ(after[other].bytes, before[other].bytes) << other;
    EXPECT_FALSE(has_draft(dir.path()));
}

TEST(Drafts, ADraftOfAGoneCardComesBackOnTheAddScreen) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    auto r =
        testing::run_headless(std::string(kSelectQuill) + edit_third_card() + kPauseAndCrash, dir.path());
    ASSERT_EQ(r.exit_code, 70) << r.output;
    const Draft draft = draft_in(dir.path());
    // The file now holds two cards: the third, and its stamp, are gone.
    write_ideas(FileSystem::real(), path, {kIdeas[0], kIdeas[1]});

    r = testing::run_headless(std::string("choose Restore\nchoose ADD IDEA\nchoose Continue\n") + kExit,
                              dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const auto after = cards_in(path);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].bytes, as_saved(draft.card));
}

TEST(Drafts, DiscardAndLeavingByContinueLeaveNoDraft) {
    const std::string cases[] = {
        std::string(kSelectQuill) + kTypeOnAdd + kPauseAndCrash,
        // Continue, then "Leave without saving": what was typed goes with the screen.
        std::string(kSelectQuill) + kTypeOnAdd + "choose Continue\nchoose Leave without saving\ncrash\n",
    };
    for (const std::string& first : cases) {
        SCOPED_TRACE(first);
        testing::TempDir dir;
        const std::string path = dir.file("QUILL.CRD");
        write_ideas(FileSystem::real(), path, kIdeas);
        auto r = testing::run_headless(first, dir.path());
        ASSERT_EQ(r.exit_code, 70) << r.output;
        if (has_draft(dir.path())) {
            r = testing::run_headless(std::string("choose Discard\n") + kExit, dir.path());
            ASSERT_EQ(r.exit_code, 0) << r.output;
        }
        EXPECT_FALSE(has_draft(dir.path()));
        EXPECT_EQ(cards_in(path).size(), 5u);
        // The next start offers nothing: the main menu takes the keys at once.
        r = testing::run_headless(kExit, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.output;
    }
}

// A draft an earlier version kept in the data directory is moved to the
// drafts folder at the next start and offered from there, and one of random
// bytes is set aside there.
TEST(Drafts, AnOldDraftOfTheDataDirectoryIsOfferedFromTheDraftsFolder) {
    testing::TempDir dir;
    const std::string path = dir.file("QUILL.CRD");
    write_ideas(FileSystem::real(), path, kIdeas);
    auto r = testing::run_headless(std::string(kSelectQuill) + kTypeOnAdd + kPauseAndCrash, dir.path());
    ASSERT_EQ(r.exit_code, 70) << r.output;
    const std::string kept =
        draft_path_in(testing::headless_drafts_dir(dir.path()), drafts_of(dir.path())[0]);
    const std::string bytes = testing::read_file(kept);
    // Where an earlier version kept it.
    ASSERT_EQ(std::rename(kept.c_str(), dir.file("DRAFT.NXD").c_str()), 0);

    r = testing::run_headless(std::string("choose Restore\nchoose ADD IDEA\nchoose Continue\n") + kExit,
                              dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(exists(dir.file("DRAFT.NXD")));
    EXPECT_FALSE(has_draft(dir.path()));
    const auto cards = cards_in(path);
    ASSERT_EQ(cards.size(), 6u);
    CardLayout layout = CardLayout::ideas();
    EXPECT_EQ(card_of(layout, cards[5].bytes).title(), "Bicycle repair");

    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(x >> 24));
    }
    testing::write_file(dir.file("DRAFT.NXD"), noise);
    // Continue closes the panel that reports it; then the main menu.
    r = testing::run_headless(std::string("choose Continue\n") + kExit, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(exists(dir.file("DRAFT.NXD")));
    EXPECT_FALSE(has_draft(dir.path()));
    EXPECT_EQ(testing::read_file(testing::headless_drafts_dir(dir.path()) + "/DRAFT-1.BAD"), noise);
}

// The title of the draft in slot `number` of the runs on `dir`.
std::string title_of_draft(const std::string& dir, unsigned number) {
    Draft d;
    std::string why;
    if (find_draft(FileSystem::real(), draft_path_in(testing::headless_drafts_dir(dir), number), &d, &why) !=
        DraftFound::Found)
        return "(" + why + ")";
    CardLayout layout = CardLayout::ideas();
    return card_of(layout, d.card).title();
}

// Two programs typing at once, each on an idea file of its own: the one
// started second is not offered the first one's live typing and keeps a
// draft of its own beside it; once both have stopped (the second killed, the
// first ended with its typing unsaved), the next start offers both, and
// Restore puts each in its own file.
TEST(Drafts, TwoProgramsTypingAtOnceKeepADraftEachAndBothAreOfferedOnceBothHaveStopped) {
    testing::TempDir dir;
    write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    write_ideas(FileSystem::real(), dir.file("ROSES.CRD"), {kIdeas[1]});
    {
        // The first program, here in the test's process, types on Add.
        testing::ScriptedPresenter presenter;
        Display display(presenter);
        presenter.attach(&display.frame_buffer());
        VirtualClock clock(testing::test_moment());
        Program first(display, FileSystem::real(), clock, dir.path());
        first.drafts_dir = testing::headless_drafts_dir(dir.path());
        first.active_file = "QUILL   .CRD";
        presenter.choose("Category");
        presenter.text("Business");
        presenter.choose("IDEA_TITLE");
        presenter.text("Window one");
        // A move of the focus writes what was typed.
        presenter.choose("IDEA_DESCRIPTION");
        presenter.then([&] {
            ASSERT_EQ(drafts_of(dir.path()), std::vector<unsigned>{1});
            // The second program starts while the first types: its first keys
            // go to the main menu (a question would take only its buttons, and
            // the choose of Add New would fail with 2), and it is killed while
            // it types on Add.
            const auto r = testing::run_headless(
                "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Garden\n"
                "choose IDEA_TITLE\ntype Window two\nwait 150\ncrash\n",
                dir.path(), "2026-12-22 10:30:00", {"--open", dir.file("ROSES.CRD")});
            EXPECT_EQ(r.exit_code, 70) << r.output;
            EXPECT_EQ(drafts_of(dir.path()), (std::vector<unsigned>{1, 2}));
            EXPECT_EQ(title_of_draft(dir.path(), 1), "Window one")
                << "the first program's draft is untouched";
            EXPECT_EQ(title_of_draft(dir.path(), 2), "Window two");
        });
        presenter.text("Lamps");
        // The script runs out: the program ends with the typing unsaved.
        try {
            run_add_idea(first);
        } catch (const QuitRequested&) {
        }
        close_active_file(first);
    }
    EXPECT_EQ(drafts_of(dir.path()), (std::vector<unsigned>{1, 2}));
    const auto r = testing::run_headless(
        std::string("choose Restore\nchoose ADD IDEA\nchoose Continue\nchoose Restore\nchoose ADD IDEA\n"
                    "choose Continue\n") +
            kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(has_draft(dir.path()));
    EXPECT_EQ(testing::titles_in(FileSystem::real(), dir.file("QUILL.CRD")),
              (std::vector<std::string>{"Notes", "Roses", "Repair cafe", "Lisbon", "Soup", "Window one"}));
    EXPECT_EQ(testing::titles_in(FileSystem::real(), dir.file("ROSES.CRD")),
              (std::vector<std::string>{"Roses", "Window two"}));
}

}  // namespace
}  // namespace notionex
