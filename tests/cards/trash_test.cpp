// The trash: what goes in comes back out as it was, it keeps the newest
// ideas only, and a process killed between the trash and the delete never
// loses the idea.
#include "cards/trash.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "../../bench/idea_file.h"
#include "cards/card_test_support.h"
#include "platform/testing/fault_injecting_file_system.h"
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

CardStamp stamp_of_hex_text(const std::string& hex) {
    CardStamp s;
    for (size_t i = 0; i < s.bytes.size(); ++i)
        s.bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(i * 2, 2), nullptr, 16));
    return s;
}

void write_titles(FileSystem& fs, const std::string& path, const std::vector<std::string>& titles) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, Clock::system());
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success) << path;
    testing::append_titles(file, layout, titles);
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

std::vector<CardStamp> stamps_in(FileSystem& fs, const std::string& path) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, Clock::system());
    std::vector<CardStamp> stamps;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next))
        EXPECT_EQ(file.read_stamp(&stamps.emplace_back()), CardStatus::Success);
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return stamps;
}

// In a child process: deletes every card of `path` into the trash the way the
// edit screen does (the card in the trash first, then out of its file).
// Returns the child's exit status: 0 when every card went. A trash that
// another program holds (or is making) is tried again for a few seconds.
int delete_every_card(const std::string& path, const std::string& trash) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
        return 3;
    while (file.count_and_position().count > 0) {
        (void)file.move(MoveMode::First);
        CardStamp stamp;
        if (file.read() != CardStatus::Success || file.read_stamp(&stamp) != CardStatus::Success)
            return 4;
        for (int tries = 0;; ++tries) {
            const TrashResult r = put_in_trash(FileSystem::real(), Clock::system(), trash, layout.buffer(),
                                               stamp, path, nullptr);
            if (r.ok())
                break;
            const bool held = r.open_status == OpenStatus::InUse || r.open_status == OpenStatus::CannotCreate;
            if (!held || tries == 50000) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), trash_problem_text(r).c_str());
                return 5;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (file.remove() != CardStatus::Success)
            return 6;
    }
    return file.close() == CloseStatus::Success ? 0 : 7;
}

TEST(Trash, RestoreGivesBackTheCardAtTheEndOfItsFileOrOfAnother) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    write_titles(fs, "/d/FOOD.CRD", {"Bread"});
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Roses"), stamp_of(7), "/d/GARDEN.CRD").ok());
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Soup"), stamp_of(8), "/d/FOOD.CRD").ok());
    EXPECT_EQ(titles_in(fs, kTrash), (std::vector<std::string>{"Roses", "Soup"}));
    // One line a card, each ended.
    const std::vector<uint8_t> origins = fs.contents(trash_origins_path(kTrash));
    EXPECT_EQ(std::count(origins.begin(), origins.end(), '\n'), 2);
    EXPECT_EQ(origins.back(), '\n');

    // Card 2 to its own file, with the stamp it had there; card 1's file is
    // not there: it is not made anew, the user is asked for one.
    const TrashResult own = restore_from_trash(fs, Clock::system(), kTrash, 2, "");
    ASSERT_TRUE(own.ok()) << trash_problem_text(own);
    EXPECT_EQ(own.target, "/d/FOOD.CRD");
    EXPECT_FALSE(own.already_there);
    EXPECT_EQ(titles_in(fs, "/d/FOOD.CRD"), (std::vector<std::string>{"Bread", "Soup"}));
    EXPECT_EQ(stamps_in(fs, "/d/FOOD.CRD").back(), stamp_of(8));
    // Another card with that stamp goes in beside it with a stamp of its own.
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Soup 2"), stamp_of(8), "/d/FOOD.CRD").ok());
    ASSERT_TRUE(restore_from_trash(fs, Clock::system(), kTrash, 2, "").ok());
    EXPECT_EQ(titles_in(fs, "/d/FOOD.CRD"), (std::vector<std::string>{"Bread", "Soup", "Soup 2"}));
    std::set<std::array<uint8_t, 8>> food;
    for (const CardStamp& s : stamps_in(fs, "/d/FOOD.CRD"))
        food.insert(s.bytes);
    EXPECT_EQ(food.size(), 3u);
    const TrashResult gone = restore_from_trash(fs, Clock::system(), kTrash, 1, "");
    EXPECT_EQ(gone.status, TrashStatus::TargetGone);
    EXPECT_EQ(gone.target, "/d/GARDEN.CRD");
    EXPECT_FALSE(fs.file_exists("/d/GARDEN.CRD"));
    EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"Roses"});
    ASSERT_TRUE(restore_from_trash(fs, Clock::system(), kTrash, 1, "/d/OTHER.CRD").ok());
    EXPECT_EQ(titles_in(fs, "/d/OTHER.CRD"), std::vector<std::string>{"Roses"});
    EXPECT_TRUE(titles_in(fs, kTrash).empty());
    EXPECT_TRUE(read_trash_origins(fs, kTrash).empty());

    // What cannot be done says so and changes nothing.
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), kTrash, 1, "").status, TrashStatus::NoSuchCard);
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), "/d/NONE.CRD", 1, "").status,
              TrashStatus::CannotOpenTrash);
    // A card whose origin line was never written needs a file named.
    ASSERT_TRUE(
        put_in_trash(fs, Clock::system(), kTrash, card_bytes("Lisbon"), stamp_of(9), "/d/T.CRD").ok());
    ASSERT_TRUE(fs.remove(trash_origins_path(kTrash)).is_ok());
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), kTrash, 1, "").status, TrashStatus::NoTarget);
    EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"Lisbon"});

    ASSERT_TRUE(empty_trash(fs, Clock::system(), kTrash).ok());
    EXPECT_TRUE(titles_in(fs, kTrash).empty());
}

// A restore by the stamp a card had in the trash when it was shown takes that
// card wherever it stands now (another program took one before it out
// meanwhile), and none when it has left the trash.
TEST(Trash, ARestoreByTheStampShownTakesThatCardWhereverItNowStands) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    write_titles(fs, "/d/IDEAS.CRD", {"kept"});
    for (uint16_t i = 0; i < 3; ++i)
        ASSERT_TRUE(put_in_trash(fs, Clock::system(), kTrash, card_bytes("card " + std::to_string(i)),
                                 stamp_of(i), "/d/IDEAS.CRD")
                        .ok());
    const CardStamp shown = stamps_in(fs, kTrash).at(1);  // card 2, "card 1"
    ASSERT_TRUE(restore_from_trash(fs, Clock::system(), kTrash, 1, "").ok());
    ASSERT_EQ(titles_in(fs, kTrash), (std::vector<std::string>{"card 1", "card 2"}))
        << "card 2 is another now";
    const TrashResult r = restore_from_trash(fs, Clock::system(), kTrash, 2, "", &shown);
    ASSERT_TRUE(r.ok()) << trash_problem_text(r);
    EXPECT_EQ(titles_in(fs, "/d/IDEAS.CRD"), (std::vector<std::string>{"kept", "card 0", "card 1"}));
    EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"card 2"});
    EXPECT_EQ(restore_from_trash(fs, Clock::system(), kTrash, 1, "", &shown).status, TrashStatus::NoSuchCard);
    EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"card 2"});
}

// A restore that cannot put the card in its file (the file renamed or
// removed, its folder read-only, the disk full) says why, and the card stays
// in the trash as it was.
TEST(Trash, ARestoreThatCannotWriteItsFileKeepsTheCardInTheTrash) {
    struct Case {
        const char* what;
        std::function<void(MemoryFileSystem& fs, FaultInjectingFileSystem& faults)> harm;
        TrashStatus status;
        std::string says;
    };
    // The idea file's folder (not the trash's): its work files cannot be made
    // there, or nothing more can be written there.
    const auto work_files = [](const std::string& p) { return p.starts_with("/f/") && p != "/f/IDEAS.CRD"; };
    const auto in_f = [](const std::string& p) { return p.starts_with("/f/"); };
    const Case cases[] = {
        {"its file renamed",
         [](MemoryFileSystem& fs, FaultInjectingFileSystem&) {
             ASSERT_TRUE(fs.rename("/f/IDEAS.CRD", "/f/RENAMED.CRD").is_ok());
         },
         TrashStatus::TargetGone, "is not there any more (renamed or removed): name one with --to FILE"},
        {"its file removed",
         [](MemoryFileSystem& fs, FaultInjectingFileSystem&) {
             ASSERT_TRUE(fs.remove("/f/IDEAS.CRD").is_ok());
         },
         TrashStatus::TargetGone, "is not there any more"},
        {"its folder read-only",
         [&](MemoryFileSystem&, FaultInjectingFileSystem& faults) {
             faults.set_path_filter(work_files);
             faults.fail(FsOp::Open, FsCode::AccessDenied);
         },
         TrashStatus::CannotOpenTarget, "cannot be opened"},
        {"the disk full",
         [&](MemoryFileSystem&, FaultInjectingFileSystem& faults) {
             faults.set_path_filter(in_f);
             faults.fail_writes_after(0);
         },
         TrashStatus::CannotOpenTarget, "cannot be opened (the disk is full)"},
        {"the disk full once the file is open",
         [&](MemoryFileSystem&, FaultInjectingFileSystem& faults) {
             faults.set_path_filter([](const std::string& p) { return p == "/f/IDEAS.CRD"; });
             faults.fail(FsOp::Write, FsCode::NoSpace);
         },
         TrashStatus::CannotWrite, "could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem fs;
        ASSERT_TRUE(fs.create_directories("/d").is_ok());
        ASSERT_TRUE(fs.create_directories("/f").is_ok());
        write_titles(fs, "/f/IDEAS.CRD", {"kept"});
        ASSERT_TRUE(
            put_in_trash(fs, Clock::system(), kTrash, card_bytes("back"), stamp_of(3), "/f/IDEAS.CRD").ok());
        const std::vector<uint8_t> trash_before = fs.contents(kTrash);
        FaultInjectingFileSystem faults(fs);
        c.harm(fs, faults);
        const TrashResult r = restore_from_trash(faults, Clock::system(), kTrash, 1, "");
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(testing::contains(trash_problem_text(r), c.says)) << trash_problem_text(r);
        faults.clear();
        EXPECT_EQ(titles_in(fs, kTrash), std::vector<std::string>{"back"});
        EXPECT_EQ(read_trash_origins(fs, kTrash).size(), 1u);
        if (fs.file_exists("/f/IDEAS.CRD")) {
            EXPECT_EQ(titles_in(fs, "/f/IDEAS.CRD"), std::vector<std::string>{"kept"});
        }
        EXPECT_EQ(fs.contents(kTrash), trash_before);
    }
}

// Every step of a restore failing in turn, as if the machine stopped there:
// the card is in its file or in the trash (or both) afterwards, and a restore
// that runs to the end then gives it exactly once in its file.
TEST(Trash, ARestoreThatFailsAtAnyStepLosesNothing) {
    MemoryFileSystem base;
    ASSERT_TRUE(base.create_directories("/d").is_ok());
    write_titles(base, "/d/IDEAS.CRD", {"one", "two"});
    ASSERT_TRUE(
        put_in_trash(base, Clock::system(), kTrash, card_bytes("back"), stamp_of(3), "/d/IDEAS.CRD").ok());
    const std::vector<std::string> restored{"one", "two", "back"};
    for (uint64_t calls = 0;; ++calls) {
        SCOPED_TRACE("calls before the stop: " + std::to_string(calls));
        const std::unique_ptr<MemoryFileSystem> fs = base.snapshot();
        FaultInjectingFileSystem faults(*fs);
        faults.fail_all_after(calls);
        const TrashResult r = restore_from_trash(faults, Clock::system(), kTrash, 1, "");
        const bool stopped = faults.injected_failures() > 0;
        faults.clear();
        const std::vector<std::string> in_file = titles_in(*fs, "/d/IDEAS.CRD");
        const std::vector<std::string> in_trash = titles_in(*fs, kTrash);
        EXPECT_TRUE(in_file == restored || in_file == std::vector<std::string>({"one", "two"}));
        EXPECT_TRUE(in_file == restored || in_trash == std::vector<std::string>{"back"}) << "lost";
        if (!in_trash.empty()) {
            const TrashResult again = restore_from_trash(*fs, Clock::system(), kTrash, 1, "");
            ASSERT_TRUE(again.ok()) << trash_problem_text(again);
            EXPECT_EQ(again.already_there, in_file == restored);
        }
        EXPECT_EQ(titles_in(*fs, "/d/IDEAS.CRD"), restored);
        EXPECT_TRUE(titles_in(*fs, kTrash).empty());
        if (!stopped) {
            EXPECT_TRUE(r.ok()) << trash_problem_text(r);
            break;
        }
        ASSERT_LT(calls, 2000u) << "the restore never ran to its end";
    }
}

// A child restores a card and is killed at a random moment; a restore run
// afterwards (when the card is still in the trash) never gives it twice.
TEST(Trash, AKillDuringARestoreThenARestoreAgainGivesTheCardOnce) {
    constexpr int kTrials = 40;
    const auto set_up = [](const testing::TempDir& dir) {
        write_titles(FileSystem::real(), dir.file("IDEAS.CRD"), {"one", "two"});
        ASSERT_TRUE(put_in_trash(FileSystem::real(), Clock::system(), dir.file("TRASH.CRD"),
                                 card_bytes("back"), stamp_of(3), dir.file("IDEAS.CRD"))
                        .ok());
    };
    // How long a restore takes here: the kills fall anywhere within it.
    int64_t restore_us = 0;
    {
        testing::TempDir dir;
        set_up(dir);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(
            restore_from_trash(FileSystem::real(), Clock::system(), dir.file("TRASH.CRD"), 1, "").ok());
        restore_us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
    }
    std::mt19937 random(20270103);
    int cut_short = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        testing::TempDir dir;
        set_up(dir);
        const std::string trash = dir.file("TRASH.CRD");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(restore_from_trash(FileSystem::real(), Clock::system(), trash, 1, "").ok() ? 0 : 5);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (restore_us * 3 / 2 + 1)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
        }
        if (!titles_in(FileSystem::real(), trash).empty()) {
            const TrashResult again = restore_from_trash(FileSystem::real(), Clock::system(), trash, 1, "");
            ASSERT_TRUE(again.ok()) << trash_problem_text(again);
            cut_short += again.already_there ? 1 : 0;
        }
        EXPECT_EQ(titles_in(FileSystem::real(), dir.file("IDEAS.CRD")),
                  (std::vector<std::string>{"one", "two", "back"}));
        EXPECT_TRUE(titles_in(FileSystem::real(), trash).empty());
    }
    std::printf("restore: %lld us; %d of %d kills left the card in both places\n",
                static_cast<long long>(restore_us), cut_short, kTrials);
}

// Two programs delete into one trash at the same moment, each card of its own
// file the way the edit screen does: every card in the trash keeps the line
// that names its file.
TEST(Trash, TwoProgramsDeletingAtOnceKeepEveryOriginLine) {
    constexpr int kMostTrials = 40, kCards = 12;
    const auto budget = std::chrono::seconds(15);
    const auto began = std::chrono::steady_clock::now();
    int trial = 0;
    for (; trial < kMostTrials && std::chrono::steady_clock::now() - began < budget; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        testing::TempDir dir;
        const std::string trash = dir.file("TRASH.CRD");
        for (const char* name : {"A", "B"}) {
            std::vector<std::string> titles;
            for (int i = 0; i < kCards; ++i)
                titles.push_back(std::string(name) + " " + std::to_string(i));
            write_titles(FileSystem::real(), dir.file(std::string(name) + ".CRD"), titles);
        }
        // Both children wait for the pipe to close, then start at once.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (const char* name : {"A", "B"}) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                char c;
                (void)!read(go[0], &c, 1);
                _exit(delete_every_card(dir.file(std::string(name) + ".CRD"), trash));
            }
            children.push_back(child);
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a deleter failed: " << status;
        }
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), Clock::system());
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, trash, layout), OpenStatus::Success);
        const std::vector<TrashOrigin> origins = read_trash_origins(FileSystem::real(), trash);
        ASSERT_EQ(file.count_and_position().count, 2u * kCards);
        for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
             pos = file.move(MoveMode::Next)) {
            CardStamp stamp;
            ASSERT_EQ(file.read(), CardStatus::Success);
            ASSERT_EQ(file.read_stamp(&stamp), CardStatus::Success);
            const std::string title = IdeaCard(layout).title();
            const auto origin = std::find_if(origins.begin(), origins.end(),
                                             [&](const TrashOrigin& o) { return o.trash_stamp == stamp; });
            ASSERT_NE(origin, origins.end()) << "no origin line for " << title;
            EXPECT_EQ(origin->file, dir.file(title.substr(0, 1) + ".CRD")) << title;
        }
        EXPECT_EQ(origins.size(), 2u * kCards);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    std::printf("%d trials of two deleters\n", trial);
}

// Any path comes back whole from the origins file: line breaks, quotes,
// backslashes, control codes, letters beyond ASCII, blanks at the end. Lines
// written before paths were quoted read as they always did.
TEST(Trash, AnOriginPathComesBackWholeWhateverItHolds) {
    const std::string paths[] = {
        "/d/two\nlines.CRD",       "/d/carriage\rreturn.CRD",
        "\"/d/quoted\".CRD",       "\"",
        "/d/back\\slash\\n.CRD",   "/d/na\xc3\xafve.CRD",
        "/d/blanks at the end  ",  "/d/\x1b\x7f.CRD",
        "/d/\"inner\" quotes.CRD", "/d/x.CRD\n",
    };
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    for (size_t i = 0; i < std::size(paths); ++i)
        ASSERT_TRUE(put_in_trash(fs, Clock::system(), kTrash, card_bytes("card " + std::to_string(i)),
                                 stamp_of(static_cast<uint16_t>(i)), paths[i])
                        .ok());
    const std::vector<TrashOrigin> origins = read_trash_origins(fs, kTrash);
    ASSERT_EQ(origins.size(), std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i)
        EXPECT_EQ(origins[i].file, paths[i]);
    const std::vector<uint8_t> text = fs.contents(trash_origins_path(kTrash));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(std::size(paths)));

    // A restore goes to the file the whole path names, not to the part
    // before its line break.
    write_titles(fs, paths[0], {"kept"});
    ASSERT_TRUE(restore_from_trash(fs, Clock::system(), kTrash, 1, "").ok());
    EXPECT_EQ(titles_in(fs, paths[0]), (std::vector<std::string>{"kept", "card 0"}));
    EXPECT_FALSE(fs.file_exists("/d/two"));

    // An origins file as it was written before: each path as it stands.
    const std::string old =
        "0000000000000001 0000000000000002 /d/back\\slash \"x\".CRD\n"
        "0000000000000003 0000000000000004 /d/plain.CRD\n";
    fs.set_contents(trash_origins_path(kTrash), std::vector<uint8_t>(old.begin(), old.end()));
    const std::vector<TrashOrigin> read_back = read_trash_origins(fs, kTrash);
    ASSERT_EQ(read_back.size(), 2u);
    EXPECT_EQ(read_back[0].file, "/d/back\\slash \"x\".CRD");
    EXPECT_EQ(read_back[1].file, "/d/plain.CRD");
    EXPECT_EQ(read_back[1].stamp, stamp_of_hex_text("0000000000000004"));
}

// A trash past its limit and a batch drops its oldest cards together, down to
// the limit, and is packed; every delete before that keeps every card.
TEST(Trash, KeepsTheNewestThousandIdeasAndTheirOrigins) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    const uint32_t start = kTrashLimit + kTrashDropBatch - 1;
    ASSERT_TRUE(bench::write_idea_file(fs, kTrash, start, [](uint32_t i, IdeaCard& card) {
        EXPECT_TRUE(card.set_title("Idea " + std::to_string(i + 1)));
        EXPECT_TRUE(card.set_category("Work"));
    }));
    const auto idea = [](uint32_t i) { return "Idea " + std::to_string(i); };
    const auto put = [&](uint32_t i) {
        ASSERT_TRUE(put_in_trash(fs, Clock::system(), kTrash, card_bytes(idea(i)),
                                 stamp_of(static_cast<uint16_t>(i)), "/d/F" + std::to_string(i) + ".CRD")
                        .ok())
            << i;
    };
    struct Step {
        uint32_t cards, first;  // after the delete: how many, and the oldest
    };
    const Step steps[] = {
        {kTrashLimit + kTrashDropBatch, 1},  // full, nothing dropped
        {kTrashLimit, kTrashDropBatch + 2},  // the oldest batch and one go
        {kTrashLimit + 1, kTrashDropBatch + 2},
    };
    for (uint32_t n = 0; n < std::size(steps); ++n) {
        const uint32_t deleted = start + 1 + n;
        SCOPED_TRACE(idea(deleted));
        put(deleted);
        const std::vector<std::string> titles = titles_in(fs, kTrash);
        ASSERT_EQ(titles.size(), steps[n].cards);
        EXPECT_EQ(titles.front(), idea(steps[n].first));
        EXPECT_EQ(titles.back(), idea(deleted));
        // Packed: the records of the cards dropped are gone from the file.
        EXPECT_EQ(fs.contents(kTrash).size(), 3846u + titles.size() * (1820 + 12));
    }
    const std::vector<TrashOrigin> origins = read_trash_origins(fs, kTrash);
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins.front().file, "/d/F" + std::to_string(start + 1) + ".CRD");
    EXPECT_EQ(origins.front().stamp, stamp_of(static_cast<uint16_t>(start + 1)));
}

// A child deletes every card of a file into the trash, the way the edit
// screen does (the card in the trash first, then out of its file), and is
// killed at a random moment: each card is then in its file, in the trash or
// in both, never in neither.
TEST(Trash, AKillBetweenTheTrashAndTheDeleteNeverLosesTheIdea) {
    constexpr int kTrials = 12, kCards = 6;
    std::mt19937 random(20261225);
    for (int trial = 0; trial < kTrials; ++trial) {
        testing::TempDir dir;
        const std::string path = dir.file("IDEAS.CRD"), trash = dir.file("TRASH.CRD");
        std::set<std::string> all;
        {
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
        if (child == 0)
            _exit(delete_every_card(path, trash));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed on its own";
        }
        std::set<std::string> found;
        for (const std::string& t : titles_in(FileSystem::real(), path))
            found.insert(t);
        for (const std::string& t : titles_in(FileSystem::real(), trash))
            found.insert(t);
        EXPECT_EQ(found, all) << "trial " << trial;
    }
}

// A link at the trash's names when a card is restored or the trash emptied:
// at TRASH.CRD it is refused as a link, at TRASH.NXT it is replaced as a name;
// what it names stays as it was, and nothing is made where it points.
TEST(Trash, RestoreAndEmptyNeverFollowALinkAtTheTrashsNames) {
    using Op = std::function<TrashResult(const std::string& trash, const std::string& to)>;
    const struct {
        const char* what;
        Op op;
    } ops[] = {
        {"restore",
         [](const std::string& trash, const std::string& to) {
             return restore_from_trash(FileSystem::real(), Clock::system(), trash, 1, to);
         }},
        {"empty", [](const std::string& trash,
                     const std::string&) { return empty_trash(FileSystem::real(), Clock::system(), trash); }},
    };
    for (const char* own : {"TRASH.CRD", "TRASH.NXT"}) {
        for (const bool dangling : {false, true}) {
            for (const auto& op : ops) {
                SCOPED_TRACE(std::string(op.what) + " with a link at " + own +
                             (dangling ? ", dangling" : ""));
                testing::TempDir top;
                const std::string data = top.file("data"), trash = data + "/TRASH.CRD";
                ASSERT_TRUE(FileSystem::real().create_directories(data).is_ok());
                ASSERT_TRUE(put_in_trash(FileSystem::real(), Clock::system(), trash, card_bytes("back"),
                                         stamp_of(3), data + "/IDEAS.CRD")
                                .ok());
                const std::string victim = top.file(dangling ? "none" : "notes.txt");
                if (!dangling) {
                    testing::write_file(victim, "the user's own notes\n");
                }
                ASSERT_EQ(::unlink((data + "/" + own).c_str()), 0);
                ASSERT_EQ(::symlink(victim.c_str(), (data + "/" + own).c_str()), 0);

                const TrashResult r = op.op(trash, data + "/OTHER.CRD");
                if (std::string_view(own) == "TRASH.CRD") {
                    EXPECT_EQ(r.status, TrashStatus::CannotOpenTrash);
                    EXPECT_EQ(trash_problem_text(r), "the trash is a link, which is never followed");
                } else {
                    EXPECT_TRUE(r.ok()) << trash_problem_text(r);
                    NameKind kind = NameKind::Missing;
                    ASSERT_TRUE(FileSystem::real().name_kind(data + "/" + own, &kind).is_ok());
                    EXPECT_EQ(kind, NameKind::RegularFile);
                    EXPECT_TRUE(titles_in(FileSystem::real(), trash).empty());
                }
                if (dangling) {
                    EXPECT_FALSE(FileSystem::real().file_exists(victim)) << "made through the link";
                } else {
                    EXPECT_EQ(testing::read_file(victim), "the user's own notes\n");
                }
            }
        }
    }
}

}  // namespace
}  // namespace notionex
