// Kills a process that changes a card file with SIGKILL at random moments and
// checks that the file opens (recovering it when it was left open), passes
// `crdtool check`, holds every card whose change had been reported as done
// (and the change under way either done or not), and that no temporary file
// is left in the folder. After some kills the file is not looked at, so that
// the next helper recovers it and may be killed while it does.
//
// The number of kills and the time allowed come from NOTIONEX_KILLS and
// NOTIONEX_KILL_SECONDS (300 kills, 240 seconds when unset): ctest runs the
// short run, the card_kill_long target at least 1,000 kills. The run ends when
// its kills are made; the time is only a bound, far above the minute that 300
// kills take on a machine loaded with three busy processes a core, so a slow
// machine makes the same run, not a shorter one.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "cards/card_file.h"
#include "cards/card_file_format.h"
#include "cards/idea_card.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "test_support.h"

extern char** environ;

namespace notionex {
namespace {

int from_environment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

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

// Reads what the helper reports until it has confirmed `changes` steps after
// its first open (or stopped, or ten seconds went by): how long that takes
// depends on the machine's load, the kill that follows does not.
std::string wait_for_changes(Helper& h, int changes) {
    std::string out;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto confirmed = [&] {
        const size_t opened = out.find("O\n");
        if (opened == std::string::npos) {
            return false;
        }
        int n = 0;
        for (size_t i = opened + 2; i < out.size(); ++i) {
            n += (i == 0 || out[i - 1] == '\n') && std::isupper(static_cast<unsigned char>(out[i]));
        }
        return n >= changes;
    };
    char buf[4096];
    while (!confirmed() && std::chrono::steady_clock::now() < give_up) {
        pollfd p{h.out, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            const ssize_t n = read(h.out, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }
    return out;
}

// Kills the helper and returns everything it reported after `early`.
std::string kill_and_collect(Helper& h, int* status, std::string early = {}) {
    kill(h.pid, SIGKILL);
    std::string out = std::move(early);
    char buf[4096];
    ssize_t n;
    while ((n = read(h.out, buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(h.out);
    waitpid(h.pid, status, 0);
    return out;
}

using Cards = std::map<unsigned, unsigned>;  // card id -> version
using Version = std::optional<unsigned>;     // none: the card is not there

// Card id -> version, as the file holds them; the file is closed again.
Cards cards_in(const std::string& path, bool* recovered) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    Cards cards;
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

// True when the file's header names a work index file: it was left open.
bool is_left_open(const std::string& path) {
    const std::string bytes = testing::read_file(path);
    if (bytes.size() < kCardHeaderSize) {
        return false;
    }
    std::array<uint8_t, kCardHeaderSize> header{};
    std::copy_n(bytes.begin(), kCardHeaderSize, header.begin());
    return CardFileHeader::decode(header).work_file_number() != 0;
}

// What the file must hold: the cards of the changes reported as done, and for
// each change that was under way at a kill, either card state.
struct Expected {
    Cards sure;
    std::map<unsigned, std::set<Version>> either;  // takes the place of `sure` for these ids

    Version now(unsigned id) const {
        auto it = sure.find(id);
        return it == sure.end() ? Version{} : Version{it->second};
    }
    void set(unsigned id, Version v) {
        either.erase(id);
        if (v) {
            sure[id] = *v;
        } else {
            sure.erase(id);
        }
    }
};

// The kinds of step a kill can come in, by the helper's start markers.
const char* step_name(const std::string& marker, bool left_open) {
    if (marker == "o") {
        return left_open ? "recovery" : "open";
    }
    static const std::map<std::string, const char*> names = {
        {"a", "append"}, {"r", "replace"}, {"d", "delete"}, {"p", "pack"}, {"c", "reopen"}};
    auto it = names.find(marker);
    return it == names.end() ? "between steps" : it->second;
}

TEST(CardKillTest, AcknowledgedCardsSurviveSigkillAndNothingIsLeftBehind) {
    const int max_kills = from_environment("NOTIONEX_KILLS", 300);
    const auto time_budget = std::chrono::seconds(from_environment("NOTIONEX_KILL_SECONDS", 240));
    testing::TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    Expected expected;
    unsigned next_id = 1;
    std::mt19937 rng(20240601);
    int kills = 0, recoveries = 0, acknowledged = 0;
    bool left_open = false;  // the last kill was not looked at: the next helper recovers the file
    std::map<std::string, int> kills_in;
    const auto start = std::chrono::steady_clock::now();

    while (kills < max_kills && std::chrono::steady_clock::now() - start < time_budget) {
        Helper h = start_helper(path, rng(), next_id);
        // Half of the kills come at any moment from the start (in the first
        // open and the recovery it makes), half after a few confirmed changes
        // or, one in four of those, after many: a long session's journal
        // outgrows its work index, and a fresh one is made.
        std::string early;
        if (rng() % 2 == 0) {
            const int changes =
                rng() % 4 == 0 ? 30 + static_cast<int>(rng() % 40) : 1 + static_cast<int>(rng() % 8);
            early = wait_for_changes(h, changes);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20'000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60'000));
        }
        int status = 0;
        const std::string output = kill_and_collect(h, &status, std::move(early));
        std::istringstream lines(output);
        ++kills;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper stopped by itself with " << WEXITSTATUS(status);

        std::string kind, started;
        unsigned started_id = 0, started_version = 0;
        while (lines >> kind) {
            unsigned id = 0, version = 0;
            if (kind == "a" || kind == "d") {
                lines >> started_id;
            } else if (kind == "r") {
                lines >> started_id >> started_version;
            }
            if (kind.size() == 1 && std::islower(static_cast<unsigned char>(kind[0]))) {
                started = kind;
                continue;
            }
            started.clear();
            if (kind == "O") {
                left_open = false;
                continue;
            }
            ++acknowledged;
            if (kind == "A") {
                lines >> id;
                ASSERT_FALSE(expected.now(id).has_value() || expected.either.count(id)) << "card " << id;
                expected.set(id, 1);
                next_id = id + 1;
            } else if (kind == "R") {
                lines >> id >> version;
                ASSERT_TRUE(expected.now(id) || expected.either.count(id)) << "replaced card " << id;
                expected.set(id, version);
            } else if (kind == "D") {
                lines >> id;
                ASSERT_TRUE(expected.now(id) || expected.either.count(id)) << "deleted card " << id;
                expected.set(id, std::nullopt);
            }
        }
        ++kills_in[output.empty() ? "start-up" : step_name(started, left_open)];
        // The change under way may or may not have happened.
        if (started == "a") {
            expected.either[started_id] = {std::nullopt, 1u};
            next_id = std::max(next_id, started_id + 1);
        } else if (started == "r" || started == "d") {
            const Version before =
                expected.either.count(started_id) ? std::nullopt : expected.now(started_id);
            auto& allowed = expected.either[started_id];
            if (allowed.empty()) {
                allowed.insert(before);
            }
            allowed.insert(started == "r" ? Version{started_version} : std::nullopt);
        }
        if (!FileSystem::real().file_exists(path)) {
            ASSERT_TRUE(expected.sure.empty());
            continue;
        }
        // Now and then the file is left as the kill left it, for the next
        // helper to recover.
        if (rng() % 3 == 0) {
            left_open = is_left_open(path);
            continue;
        }
        left_open = false;

        bool recovered = false;
        const Cards found = cards_in(path, &recovered);
        recoveries += recovered;
        std::set<unsigned> ids;
        for (const Cards* cards : {static_cast<const Cards*>(&expected.sure), &found}) {
            for (const auto& [id, version] : *cards) {
                ids.insert(id);
            }
        }
        for (const auto& [id, allowed] : expected.either) {
            ids.insert(id);
        }
        for (unsigned id : ids) {
            auto it = found.find(id);
            const Version there = it == found.end() ? Version{} : Version{it->second};
            auto either = expected.either.find(id);
            if (either != expected.either.end()) {
                EXPECT_TRUE(either->second.count(there)) << "card " << id << " after kill " << kills;
            } else {
                EXPECT_EQ(there, expected.now(id)) << "card " << id << " after kill " << kills;
            }
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "after kill " << kills;

        testing::RunResult check = testing::run_program({NOTIONEX_CRDTOOL, "check", path});
        ASSERT_EQ(check.exit_code, 0) << check.output;
        std::vector<DirEntry> entries;
        ASSERT_TRUE(FileSystem::real().list_directory(dir.path(), &entries).is_ok());
        ASSERT_EQ(entries.size(), 1u) << entries.back().name << " is left after kill " << kills;

        expected = Expected{found, {}};
        if (!found.empty()) {
            next_id = std::max(next_id, found.rbegin()->first + 1);
        }
    }
    std::string where;
    for (const auto& [step, n] : kills_in) {
        where += " " + step + " " + std::to_string(n);
    }
    std::printf(
        "%d kills (%s), %d acknowledged changes, %d recoveries by the checker, %zu cards at the end\n", kills,
        where.c_str() + 1, acknowledged, recoveries, expected.sure.size());
    EXPECT_EQ(kills, max_kills) << "the time allowed ran out first";
    EXPECT_GT(recoveries, 10) << "the kills should often leave the file open";
    EXPECT_GT(acknowledged, kills * 5 / 3);
    if (max_kills >= 1000) {
        for (const char* step : {"append", "replace", "delete", "pack", "recovery"}) {
            EXPECT_GE(kills_in[step], 10) << "kills during " << step;
        }
    }
}

}  // namespace
}  // namespace notionex
