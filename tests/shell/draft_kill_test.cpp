// An Add stopped at any moment, and the next start's offer of its draft: the
// idea is in the file at most once, and never lost once a draft of it was
// kept. A stop between the save and the draft's removal must not let Restore
// store the idea a second time.
//
// Two forms: every file call of an Add in turn made the last one (in memory,
// each stop point exactly once), and the headless program killed with SIGKILL
// at random moments on a real disk. NOTIONEX_DRAFT_KILLS sets the number of
// kills (the long run: cmake --build build --target draft_kill_long).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "cards/card_test_support.h"
#include "common/active_file.h"
#include "common/draft.h"
#include "finding/idea_files.h"
#include "ideas/add_idea.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "shell/draft_offer.h"
#include "test_support.h"

namespace notionex {
namespace {

const std::vector<testing::IdeaText> kIdeas = {{"Books", "Notes", "June"}, {"Garden", "Roses", "May"}};
constexpr const char* kTitle = "Kill test";

// What an Add screen is given: a category, a title, Tab, Save, Continue; with a
// weekday typed over the date's own first, when one is given.
void queue_add(testing::QueuePresenter& presenter, std::string_view weekday = {}) {
    if (!weekday.empty()) {
        presenter.push_choose("DAYVARIABLE");
        presenter.push(Key::Control, 'X');
        presenter.push_text(std::string(weekday));
    }
    presenter.push_choose("Category");
    presenter.push_text("Business");
    presenter.push_choose("IDEA_TITLE");
    presenter.push_text(kTitle);
    // A move of the focus writes the draft as typed, before the save.
    presenter.push(Key::Tab);
    presenter.push_choose("ADD IDEA");
    presenter.push_choose("Continue");
}

// The next start on `fs`: a draft offered is restored and saved.
void restart_and_restore(FileSystem& fs, const std::string& dir, const std::string& drafts) {
    testing::QueuePresenter presenter;
    presenter.push_choose("Restore");
    presenter.push_choose("ADD IDEA");
    presenter.push_choose("Continue");
    VirtualClock clock(testing::test_moment());
    Display display(presenter);
    Program program(display, fs, clock, dir);
    program.drafts_dir = drafts;
    try {
        offer_draft(program);
    } catch (const QuitRequested&) {
    }
    close_active_file(program);
}

// True when the one draft in the drafts folder `drafts` holds an idea that can
// be saved (a title and a category typed, in part at least).
bool saveable_draft_in(FileSystem& fs, const std::string& drafts) {
    const std::vector<unsigned> kept = kept_draft_numbers(fs, drafts);
    EXPECT_LE(kept.size(), 1u) << "one program, one draft";
    Draft d;
    std::string why;
    if (kept.empty() || find_draft(fs, draft_path_in(drafts, kept[0]), &d, &why) != DraftFound::Found)
        return false;
    CardLayout layout = CardLayout::ideas();
    std::copy(d.card.begin(), d.card.end(), layout.buffer().begin());
    return IdeaCard(layout).has_title_and_category();
}

// Why the outcome is a loss; empty when it is not. `draft_kept`: a draft that
// can be saved was on disk when the program stopped. The idea is stored as
// typed so far (a title cut short, when the stop came while typing it).
std::string loss_in(FileSystem& fs, const std::string& path, bool draft_kept) {
    const std::vector<std::string> titles = testing::titles_in(fs, path);
    if (titles.size() < kIdeas.size() || titles[0] != "Notes" || titles[1] != "Roses")
        return "the cards that were there are damaged";
    const std::string_view whole = kTitle;
    for (size_t i = kIdeas.size(); i < titles.size(); ++i)
        if (titles[i].empty() || !whole.starts_with(titles[i]))
            return "another card appeared: \"" + titles[i] + "\"";
    const size_t copies = titles.size() - kIdeas.size();
    if (copies > 1)
        return "the idea is stored " + std::to_string(copies) + " times";
    if (copies == 0 && draft_kept)
        return "the kept draft was lost";
    return {};
}

// With a weekday typed that is not the date's own ("Funday", or its name in
// small letters), Save stores the date's weekday: a stop between the save and
// the draft's removal must not have the draft offered (and stored) again.
// The weekday of the last card of an idea file.
std::string last_weekday_in(FileSystem& fs, const std::string& path) {
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
        return "(not opened)";
    (void)file.move(MoveMode::ToNumber, file.count_and_position().count);
    const std::string weekday =
        file.read() == CardStatus::Success ? IdeaCard(layout).day_name() : "(not read)";
    (void)file.close();
    return weekday;
}

TEST(DraftKill, AnAddStoppedAtAnyFileCallLeavesTheIdeaOnceAtMost) {
    for (const std::string_view weekday : {"", "Funday", "saturday"}) {
        SCOPED_TRACE("weekday typed: \"" + std::string(weekday) + "\"");
        int losses = 0;
        for (uint64_t n = 0;; ++n) {
            MemoryFileSystem mem;
            (void)mem.create_directories("/d");
            testing::write_ideas(mem, "/d/QUILL.CRD", kIdeas);
            FaultInjectingFileSystem fs(mem);
            {
                testing::QueuePresenter presenter;
                queue_add(presenter, weekday);
                VirtualClock clock(testing::test_moment());
                Display display(presenter);
                Program program(display, fs, clock, "/d");
                program.active_file = "QUILL   .CRD";
                fs.fail_all_after(n);
                try {
                    run_add_idea(program);
                } catch (const QuitRequested&) {
                }
                close_active_file(program);
            }
            const bool stopped = fs.injected_failures() > 0;
            // What a restart finds: everything written before the stop, no locks.
            const std::unique_ptr<MemoryFileSystem> after = mem.snapshot();
            const bool draft_kept = saveable_draft_in(*after, "/d");
            restart_and_restore(*after, "/d", "/d");
            const std::string loss = loss_in(*after, "/d/QUILL.CRD", draft_kept);
            if (!loss.empty()) {
                ++losses;
                ADD_FAILURE() << "stopped before file call " << n << ": " << loss;
            }
            if (!stopped) {
                // Run to its end, the Add stored the date's own weekday.
                EXPECT_EQ(last_weekday_in(*after, "/d/QUILL.CRD"), "Saturday");
                break;
            }
            ASSERT_LT(n, 5000u) << "the Add never ends";
        }
        EXPECT_EQ(losses, 0);
    }
}

// Which drafts the next start offers: one whose card is in its file already,
// byte for byte (an Add's on any card, an Edit's on the card of its stamp), is
// removed without a question; any other is offered.
TEST(DraftKill, ADraftWhoseCardIsInTheFileAlreadyIsNotOffered) {
    struct Case {
        const char* what;
        DraftScreen screen;
        uint32_t bytes_of;                 // the card (1-based) whose bytes the draft holds
        std::optional<uint32_t> stamp_of;  // the card whose stamp it names
        bool changed;                      // a byte of the title changed
        bool offered;
    };
    const Case cases[] = {
        {"an Add of the last card", DraftScreen::Add, 2, std::nullopt, false, false},
        {"an Add of an earlier card", DraftScreen::Add, 1, std::nullopt, false, false},
        {"an Add typed on", DraftScreen::Add, 2, std::nullopt, true, true},
        {"an Edit saved", DraftScreen::Edit, 2, 2, false, false},
        {"an Edit of another card's bytes", DraftScreen::Edit, 2, 1, false, true},
        {"an Edit typed on", DraftScreen::Edit, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem fs;
        (void)fs.create_directories("/d");
        testing::write_ideas(fs, "/d/QUILL.CRD", kIdeas);
        Draft d;
        d.screen = c.screen;
        d.file = "QUILL   .CRD";
        d.when = testing::test_moment();
        {
            VirtualClock clock(testing::test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(fs, clock);
            ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/d/QUILL.CRD", layout), OpenStatus::Success);
            (void)file.move(MoveMode::ToNumber, c.bytes_of);
            ASSERT_EQ(file.read(), CardStatus::Success);
            d.card.assign(layout.buffer().begin(), layout.buffer().end());
            if (c.stamp_of) {
                (void)file.move(MoveMode::ToNumber, *c.stamp_of);
                CardStamp stamp;
                ASSERT_EQ(file.read_stamp(&stamp), CardStatus::Success);
                d.stamp = stamp;
            }
            ASSERT_EQ(file.close(), CloseStatus::Success);
        }
        if (c.changed)
            d.card[26] ^= 1;  // the title's second letter
        ASSERT_TRUE(write_draft(fs, "/d/DRAFT-1.NXD", d).is_ok());

        testing::QueuePresenter presenter;  // no answer: a question shown ends in a quit
        VirtualClock clock(testing::test_moment());
        Display display(presenter);
        Program program(display, fs, clock, "/d");
        bool asked = false;
        try {
            offer_draft(program);
        } catch (const QuitRequested&) {
            asked = true;
        }
        close_active_file(program);
        EXPECT_EQ(asked, c.offered);
        EXPECT_EQ(fs.file_exists("/d/DRAFT-1.NXD"), c.offered) << "a draft not offered is removed";
        EXPECT_EQ(testing::titles_in(fs, "/d/QUILL.CRD"), (std::vector<std::string>{"Notes", "Roses"}));
    }
}

int kills_wanted() {
    const char* n = std::getenv("NOTIONEX_DRAFT_KILLS");
    return n && *n ? std::atoi(n) : 12;
}

// Starts the headless program on the data directory `data`, with its own
// drafts folder; its output goes to /dev/null.
pid_t spawn(const std::string& data, const std::vector<std::string>& argv) {
    const std::vector<std::string> environment = testing::headless_environment(data);
    std::vector<char*> env = testing::environment_with(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TEST(DraftKill, TheProgramKilledAtRandomDuringAnAddLeavesTheIdeaOnceAtMost) {
    const std::string script =
        "key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\nchoose Category\ntype Business\n"
        "choose IDEA_TITLE\ntype Kill test\nchoose ADD IDEA\nchoose Continue\n";
    testing::TempDir top;
    testing::write_file(top.file("script.txt"), script);
    const auto trial = [&](const std::string& data, std::optional<std::chrono::microseconds> kill_after) {
        EXPECT_TRUE(FileSystem::real().create_directories(data).is_ok());
        const std::string path = data + "/QUILL.CRD";
        testing::write_ideas(FileSystem::real(), path, kIdeas);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = spawn(data, {testing::headless_binary(), "--dir", data, "--clock",
                                       "2026-12-22 10:30:00", "--open", path, top.file("script.txt")});
        EXPECT_GT(pid, 0);
        if (kill_after) {
            std::this_thread::sleep_for(*kill_after);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    };
    // One run to its end tells how long an Add takes.
    const auto whole = trial(top.file("whole"), std::nullopt);
    EXPECT_EQ(testing::titles_in(FileSystem::real(), top.file("whole") + "/QUILL.CRD").size(), 3u);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> when(0, whole.count());
    int losses = 0;
    const int kills = kills_wanted();
    for (int i = 0; i < kills; ++i) {
        const std::string data = top.file("run" + std::to_string(i));
        const std::chrono::microseconds after(when(random));
        (void)trial(data, after);
        const std::string drafts = testing::headless_drafts_dir(data);
        const bool draft_kept = saveable_draft_in(FileSystem::real(), drafts);
        restart_and_restore(FileSystem::real(), data, drafts);
        const std::string loss = loss_in(FileSystem::real(), data + "/QUILL.CRD", draft_kept);
        if (!loss.empty()) {
            ++losses;
            ADD_FAILURE() << "killed after " << after.count() << " us (seed " << seed << "): " << loss;
        }
    }
    EXPECT_EQ(losses, 0) << "of " << kills << " kills";
}

}  // namespace
}  // namespace notionex
