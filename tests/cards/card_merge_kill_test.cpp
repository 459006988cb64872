// `crdtool merge` killed with SIGKILL at random moments: the file is whole
// after every kill, holds each idea at most once, and the copy stays where it
// was until the merge is committed; merging again then gives the whole result.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <thread>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/file_trash.h"
#include "cards/trash.h"
#include "test_support.h"

extern char** environ;

namespace notionex {
namespace {

using testing::fill_idea;

constexpr const char* kCopyName = "IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD";
constexpr int kMostTrials = 100;
constexpr auto kBudget = std::chrono::seconds(40);

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::real().read_whole_file(path, &bytes).is_ok()) << path;
    return bytes;
}

void put(const std::string& path, const std::vector<uint8_t>& bytes) {
    testing::write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The two sides: 40 ideas in both; then here 10 added, 5 edited; there 30
// added, 5 others of the first edited and 6 deleted into the trash.
void make_sides(const testing::TempDir& dir) {
    FileSystem& fs = FileSystem::real();
    VirtualClock clock(testing::test_moment());
    const std::string file = dir.file("IDEAS.CRD"), copy = dir.file(kCopyName);
    CardLayout layout = CardLayout::ideas();
    {
        CardFile f(fs, clock);
        ASSERT_EQ(f.open(CardOpenMode::OpenOrCreate, file, layout), OpenStatus::Success);
        for (int i = 0; i < 40; ++i) {
            clock.sleep_ms(20);
            (void)f.move(MoveMode::End);
            fill_idea(layout, "Idea " + std::to_string(i));
            ASSERT_EQ(f.append(), CardStatus::Success);
        }
        ASSERT_EQ(f.close(), CloseStatus::Success);
    }
    put(copy, bytes_of(file));
    const auto change = [&](const std::string& path, const std::string& side, int added, int edit_from,
                            int deleted) {
        CardFile f(fs, clock);
        ASSERT_EQ(f.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        for (int i = 0; i < added; ++i) {
            clock.sleep_ms(20);
            (void)f.move(MoveMode::End);
            fill_idea(layout, side + " new " + std::to_string(i));
            ASSERT_EQ(f.append(), CardStatus::Success);
        }
        for (int i = edit_from; i < edit_from + 5; ++i) {
            (void)f.move(MoveMode::ToNumber, static_cast<uint32_t>(i + 1));
            fill_idea(layout, "Idea " + std::to_string(i) + " " + side);
            ASSERT_EQ(f.replace(), CardStatus::Success);
        }
        for (int i = 0; i < deleted; ++i) {
            (void)f.move(MoveMode::ToNumber, 30);
            ASSERT_EQ(f.read(), CardStatus::Success);
            CardStamp stamp;
            ASSERT_EQ(f.read_stamp(&stamp), CardStatus::Success);
            ASSERT_TRUE(
                put_in_trash(fs, clock, dir.file("TRASH.CRD"), layout.buffer(), stamp, "/elsewhere/IDEAS.CRD")
                    .ok());
            ASSERT_EQ(f.remove(), CardStatus::Success);
        }
        ASSERT_EQ(f.close(), CloseStatus::Success);
    };
    change(file, "here", 10, 0, 0);
    change(copy, "there", 30, 10, 6);
}

pid_t start_merge(const testing::TempDir& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = NOTIONEX_CRDTOOL, command = "merge", file = dir.file("IDEAS.CRD"),
                dir_option = "--dir=" + dir.path();
    char* argv[] = {program.data(), command.data(), file.data(), dir_option.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

TEST(MergeKill, AKillAtAnyMomentLeavesTheFileWholeEachIdeaOnceAndTheCopyUntilCommitted) {
    // The sides are made once and copied into each trial's folder.
    testing::TempDir made;
    make_sides(made);
    const char* kFiles[] = {"IDEAS.CRD", kCopyName, "TRASH.CRD", "TRASH.NXT"};
    std::vector<std::vector<uint8_t>> sides;
    for (const char* name : kFiles)
        sides.push_back(bytes_of(made.file(name)));
    const auto set_up = [&](const testing::TempDir& dir) {
        for (size_t i = 0; i < std::size(kFiles); ++i)
            put(dir.file(kFiles[i]), sides[i]);
    };
    // The whole result, and how long a merge takes here: the kills fall
    // anywhere within it, and a little after.
    std::vector<std::string> whole;
    int64_t merge_us = 0;
    {
        testing::TempDir dir;
        set_up(dir);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(wait_for(start_merge(dir)), 0);
        merge_us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        whole = testing::titles_in(FileSystem::real(), dir.file("IDEAS.CRD"));
        // Both sides' ideas, the ten edited on one side in both versions (no
        // earlier version tells which side changed them), less the six
        // deleted there.
        ASSERT_EQ(whole.size(), 40u + 10 + 30 + 10 - 6);
    }
    const std::set<std::string> expected(whole.begin(), whole.end());
    ASSERT_EQ(expected.size(), whole.size());

    std::mt19937 random(20270104);
    const auto began = std::chrono::steady_clock::now();
    int trial = 0, committed = 0;
    for (; trial < kMostTrials && std::chrono::steady_clock::now() - began < kBudget; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        testing::TempDir dir;
        set_up(dir);
        const pid_t child = start_merge(dir);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (merge_us * 5 / 4 + 1)));
        kill(child, SIGKILL);
        const int status = wait_for(child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the merge failed on its own";
        }
        // Whole (recovered when it was left open), each idea at most once,
        // and nothing in it that the merge does not give (or the cards it
        // takes out, while it had not yet).
        const std::vector<std::string> titles = testing::titles_in(FileSystem::real(), dir.file("IDEAS.CRD"));
        ASSERT_FALSE(titles.empty());
        const std::set<std::string> distinct(titles.begin(), titles.end());
        EXPECT_EQ(distinct.size(), titles.size()) << "an idea is in the file twice";
        const std::vector<TrashedFile> trashed = trashed_files(FileSystem::real(), dir.file("TRASH"));
        if (FileSystem::real().file_exists(dir.file(kCopyName))) {
            // Not committed yet: the copy is where it was, whole.
            EXPECT_EQ(bytes_of(dir.file(kCopyName)), sides[1]);
            EXPECT_TRUE(trashed.empty());
            ASSERT_EQ(wait_for(start_merge(dir)), 0);
        } else {
            ++committed;
            ASSERT_EQ(trashed.size(), 1u) << "the copy is neither where it was nor in the trash folder";
            EXPECT_EQ(bytes_of(path_join(dir.file("TRASH"), trashed[0].entry)), sides[1]);
        }
        EXPECT_EQ(testing::titles_in(FileSystem::real(), dir.file("IDEAS.CRD")), whole);
        EXPECT_FALSE(FileSystem::real().file_exists(dir.file(kCopyName)));
    }
    EXPECT_GE(trial, 10) << "too few kills in the time";
    std::printf("merge: %lld us; %d kills, %d after the merge was committed\n",
                static_cast<long long>(merge_us), trial, committed);
}

}  // namespace
}  // namespace notionex
