// Kills a process that changes a card file with SIGKILL at random moments, a
// few hundred times, and checks after each kill that the file opens
// (recovering it when it was left open), passes `crdtool check`, and holds
// every card whose change had been reported as done.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "test_support.h"

extern char** environ;

namespace notionex {
namespace {

constexpr int kMaxKills = 300;
constexpr auto kTimeBudget = std::chrono::seconds(50);

struct Helper {
    pid_t pid = 0;
    int out = -1;
};

Helper start_helper(const std::string& path, unsigned seed, unsigned first_id) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string seed_text = std::to_string(seed), id_text = std::to_string(first_id);
    std::string program = NOTIONEX_CARD_KILL_HELPER;
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), seed_text.data(), id_text.data(),
                    nullptr};
    Helper h;
    EXPECT_EQ(posix_spawn(&h.pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    h.out = fds[0];
    return h;
}

// Kills the helper and returns everything it reported.
std::string kill_and_collect(Helper& h, int* status) {
    kill(h.pid, SIGKILL);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(h.out, buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(h.out);
    waitpid(h.pid, status, 0);
    return out;
}

// Card id -> version, as the file holds them.
std::map<unsigned, unsigned> cards_in(const std::string& path, bool* recovered) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    std::map<unsigned, unsigned> cards;
    OpenStatus st = file.open(CardOpenMode::OpenExisting, path, layout);
    EXPECT_EQ(st, OpenStatus::Success);
    if (st != OpenStatus::Success) {
        return cards;
    }
    *recovered = file.last_recovery().rewritten;
    for (uint32_t n = 1; n <= file.count_and_position().count; ++n) {
        file.move(MoveMode::ToNumber, n);
        EXPECT_EQ(file.read(), CardStatus::Success);
        unsigned id = 0, version = 0;
        std::string title = IdeaCard(layout).title();
        EXPECT_EQ(std::sscanf(title.c_str(), "c%u v%u", &id, &version), 2) << title;
        EXPECT_TRUE(cards.emplace(id, version).second) << "card " << id << " twice";
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return cards;
}

TEST(CardKillTest, AcknowledgedCardsSurviveSigkill) {
    testing::TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    std::map<unsigned, unsigned> model;  // what the file must hold
    unsigned next_id = 1;
    std::mt19937 rng(20240601);
    int kills = 0, recoveries = 0, acknowledged = 0;
    const auto start = std::chrono::steady_clock::now();

    while (kills < kMaxKills && std::chrono::steady_clock::now() - start < kTimeBudget) {
        Helper h = start_helper(path, rng(), next_id);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60'000));
        int status = 0;
        std::istringstream lines(kill_and_collect(h, &status));
        ++kills;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper stopped by itself with " << WEXITSTATUS(status);

        std::string kind;
        while (lines >> kind) {
            unsigned id = 0, version = 0;
            ++acknowledged;
            if (kind == "A") {
                lines >> id;
                model[id] = 1;
                next_id = id + 1;
            } else if (kind == "R") {
                lines >> id >> version;
                ASSERT_EQ(model.count(id), 1u) << "replaced a card that is not there";
                model[id] = version;
            } else if (kind == "D") {
                lines >> id;
                ASSERT_EQ(model.erase(id), 1u) << "deleted a card that is not there";
            }
        }
        if (!FileSystem::real().file_exists(path)) {
            ASSERT_TRUE(model.empty());
            continue;
        }

        bool recovered = false;
        std::map<unsigned, unsigned> found = cards_in(path, &recovered);
        recoveries += recovered;
        // The change under way when the kill came may or may not have happened:
        // at most one card differs from what was acknowledged, and only as that
        // change would have made it differ.
        int differences = 0;
        for (const auto& [id, version] : model) {
            auto it = found.find(id);
            if (it == found.end() || it->second != version) {
                ++differences;
                EXPECT_TRUE(it == found.end() || it->second == version + 1)
                    << "card " << id << " is at version " << it->second << ", acknowledged " << version;
            }
        }
        for (const auto& [id, version] : found) {
            if (model.count(id) == 0) {
                ++differences;
                EXPECT_EQ(id, next_id) << "card " << id << " was never appended";
                EXPECT_EQ(version, 1u);
            }
        }
        ASSERT_LE(differences, 1) << "after kill " << kills;

        testing::RunResult check = testing::run_program({NOTIONEX_CRDTOOL, "check", path});
        ASSERT_EQ(check.exit_code, 0) << check.output;

        model = found;
        if (!found.empty()) {
            next_id = std::max(next_id, found.rbegin()->first + 1);
        }
    }
    std::printf("%d kills, %d acknowledged changes, %d recoveries, %zu cards at the end\n", kills,
                acknowledged, recoveries, model.size());
    EXPECT_GE(kills, 100);
    EXPECT_GT(recoveries, 10) << "the kills should often leave the file open";
    EXPECT_GT(acknowledged, 500);
}

}  // namespace
}  // namespace notionex
