// The trash: what goes in comes back out as it was, it keeps the newest
// ideas only, and a process killed between the trash and the delete never
// loses the idea.
#include "cards/trash.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "../../bench/idea_file.h"
#include "cards/card_test_support.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::fill_idea;

// The tests on the memory file system share this path, each with a file system of its own. The
// kill test needs a real disk that two processes can see, so it builds its own path.
constexpr const char* kTrash = "/d/TRASH.CRD";

// Reads the titles in file order. A file that cannot be opened gives an empty list, just as a file
// with no cards does, so an empty result alone does not prove that the file exists.
std::vector<std::string> titles_in(FileSystem& fs, const std::string& path) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, Clock::system());
    std::vector<std::string> titles;
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
        return titles;
    // The count is taken once, before the loop, and decides where the loop stops. With two cards
    // the loop reads at n = 1 and n = 2, and the result of the move after the second card is
    // ignored.
    const uint32_t count = file.count_and_position().count;
    (void)file.move(MoveMode::First);
    for (uint32_t n = 1; n <= count; ++n, (void)file.move(MoveMode::Next)) {
        EXPECT_EQ(file.read(), CardStatus::Success);
        // The file was opened with this layout, so read() has just put the current card in it and
        // the title must be taken before the next read.
        titles.push_back(IdeaCard(layout).title());
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return titles;
}

// Returns a copy of the buffer, because the layout is local and is gone when the function returns.
std::vector<uint8_t> card_bytes(const std::string& title) {
    CardLayout layout = CardLayout::ideas();
    fill_idea(layout, title);
    return {layout.buffer().begin(), layout.buffer().end()};
}

// Sets one word of the stamp, so that different numbers give stamps a test can tell apart.
CardStamp stamp_of(uint16_t n) {
    CardStamp s;
    s.set_word(1, n);
    return s;
}

TEST(Trash, RestoreGivesBackTheCardAtTheEndOfItsFileOrOfAnother) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Roses"), stamp_of(7), "/d/GARDEN.CRD").ok());
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Soup"), stamp_of(8), "/d/FOOD.CRD").ok());
    // Cards are added at the end, so Roses is card 1 and Soup is card 2. The restores below count
    // on these numbers.
    EXPECT_EQ(titles_in(fs, kTrash), (std::vector<std::string>{"Roses", "Soup"}));

    // Card 2 to its own file, which is made; card 1 where the user says.
    const TrashResult own = restore_from_trash(fs, Clock::system(), kTrash, 2, "");
    ASSERT_TRUE(own.ok()) << trash_problem_text(own);
    EXPECT_EQ(own.target, "/d/FOOD.CRD");
    EXPECT_EQ(titles_in(fs, "/d/FOOD.CRD"), std::vector<std::string>{"Soup"});
    // Roses came from GARDEN.CRD, but a file named by the caller wins over the recorded origin.
    ASSERT_TRUE(restore_from_trash(fs, Clock::system(), kTrash, 1, "/d/OTHER.CRD").ok());
    EXPECT_EQ(titles_in(fs, "/d/OTHER.CRD"), std::vector<std::string>{"Roses"});
    EXPECT_TRUE(titles_in(fs, kTrash).empty());
    // The origin lines must go with their cards, or a later card could be matched with an old
    // origin.
    EXPECT_TRUE(read_trash_origins(fs, kTrash).empty());

    // What cannot be done says so and changes nothing.
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), kTrash, 1, "").status, TrashStatus::NoSuchCard);
    // The trash was emptied by the two restores, so card 1 is out of range there. A trash file
    // that does not exist gets a different status.
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), "/d/NONE.CRD", 1, "").status,
              TrashStatus::CannotOpenTrash);
    // A card whose origin line was never written needs a file named.
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Lisbon"), stamp_of(9), "/d/T.CRD").ok());
    // Removing the origins file leaves the card in the trash with nothing to say where it came
    // from. An empty target then cannot be resolved, and the card has to stay where it is.
    ASSERT_TRUE(fs.remove(trash_origins_path(kTrash)).is_ok());
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), kTrash, 1, "").status, TrashStatus::NoTarget);
    EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"Lisbon"});

    ASSERT_TRUE(empty_trash(fs, Clock::system(), kTrash).ok());
    EXPECT_TRUE(titles_in(fs, kTrash).empty());
}

TEST(Trash, KeepsTheNewestThousandIdeasAndTheirOrigins) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    // A full trash, then two more deleted ideas: the two oldest go.
    ASSERT_TRUE(bench::write_idea_file(fs, kTrash, kTrashLimit, [](uint32_t i, IdeaCard& card) {
        // The index starts at 0, so the titles run from "Idea 1" up to the limit.
        EXPECT_TRUE(card.set_title("Idea " + std::to_string(i + 1)));
        EXPECT_TRUE(card.set_category("Work"));
    }));
    // These two go through put_in_trash, unlike the cards above, which were written straight into
    // the file. Each one finds the trash full and pushes out the oldest card, first Idea 1 and
    // then Idea 2.
    for (uint32_t i = kTrashLimit + 1; i <= kTrashLimit + 2; ++i)
        ASSERT_TRUE(put_in_trash(fs, Clock::system(), kTrash, card_bytes("Idea " + std::to_string(i)),
                                 stamp_of(static_cast<uint16_t>(i)), "/d/F" + std::to_string(i) + ".CRD")
                        .ok())
            << i;
    const std::vector<std::string> titles = titles_in(fs, kTrash);
    ASSERT_EQ(titles.size(), kTrashLimit);
    EXPECT_EQ(titles.front(), "Idea 3");
    EXPECT_EQ(titles.back(), "Idea " + std::to_string(kTrashLimit + 2));
    const std::vector<TrashOrigin> origins = read_trash_origins(fs, kTrash);
    // Just the two cards put in by put_in_trash have an origin line, so the list starts with card
    // 1001 although the trash itself starts with Idea 3.
    ASSERT_EQ(origins.size(), 2u);
    EXPECT_EQ(origins.front().file, "/d/F1001.CRD");
    EXPECT_EQ(origins.front().stamp, stamp_of(1001));
}

// A child deletes every card of a file into the trash, the way the edit
// screen does (the card in the trash first, then out of its file), and is
// killed at a random moment: each card is then in its file, in the trash or
// in both, never in neither.
TEST(Trash, AKillBetweenTheTrashAndTheDeleteNeverLosesTheIdea) {
    constexpr int kTrials = 12, kCards = 6;
    // The fixed seed repeats the same delays on each run, but the step at which the child dies
    // still depends on scheduling.
    std::mt19937 random(20261225);
    for (int trial = 0; trial < kTrials; ++trial) {
        testing::TempDir dir;
        const std::string path = dir.file("IDEAS.CRD"), trash = dir.file("TRASH.CRD");
        std::set<std::string> all;
        {
            // The file is filled and closed in its own block before the fork, so the child shares
            // no open card file with the parent.
            CardLayout layout = CardLayout::ideas();
            CardFile file(FileSystem::real(), Clock::system());
            ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success);
            for (int i = 0; i < kCards; ++i) {
                const std::string title = "Idea " + std::to_string(i);
                all.insert(title);
                fill_idea(layout, title);
                (void)file.move(MoveMode::End);
                ASSERT_EQ(file.append(), CardStatus::Success);
            }
            ASSERT_EQ(file.close(), CloseStatus::Success);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child reports through exit codes and leaves with _exit, which skips the test
        // framework's and the parent's exit handlers. A code from 3 to 6 tells which step failed.
        if (child == 0) {
            CardLayout layout = CardLayout::ideas();
            CardFile file(FileSystem::real(), Clock::system());
            if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
                _exit(3);
            while (file.count_and_position().count > 0) {
                (void)file.move(MoveMode::First);
                CardStamp stamp;
                if (file.read() != CardStatus::Success || file.read_stamp(&stamp) != CardStatus::Success)
                    _exit(4);
                // The order matters: the card is in the trash before remove() takes it out of its
                // file. The other way round, a kill between the two calls would leave it in
                // neither.
                if (!put_in_trash(FileSystem::real(), Clock::system(), trash, layout.buffer(), stamp, path,
                                  nullptr)
                         .ok())
                    _exit(5);
                if (file.remove() != CardStatus::Success)
                    _exit(6);
            }
            (void)file.close();
            _exit(0);
        }
        // The wait is between 0 and 59,999 microseconds, so the child may be killed before its
        // first card or may already have finished.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child to end means that nothing is still writing when the two files are
        // read. Until then its process number stays taken, so the kill above cannot hit another
        // process.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A killed child has no exit code. One that finished before the signal must have ended
        // with 0.
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
        }
        // A set counts a card found in both files once. A trash that was not made yet adds
        // nothing, since titles_in returns an empty list for it.
        std::set<std::string> found;
        for (const std::string& t : titles_in(FileSystem::real(), path))
            found.insert(t);
        for (const std::string& t : titles_in(FileSystem::real(), trash))
            found.insert(t);
        EXPECT_EQ(found, all) << "trial " << trial;
    }
}

}  // namespace
}  // namespace notionex
