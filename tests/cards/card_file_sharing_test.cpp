// Card files among other programs and what they leave behind, on the host's
// file system: special files at a card file's names, crashes at each point
// where a temporary file is on disk, and a second program on a file that one
// has open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <utility>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_leftovers.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::contains;
using testing::fill_idea;
using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::test_moment;
using testing::titles_in;
using Titles = std::vector<std::string>;

constexpr auto kAtOnce = std::chrono::seconds(1);

RunResult crdtool(const std::vector<std::string>& args) {
    return testing::run_crdtool(args);
}

// The names in a folder, sorted.
Titles names_in(const std::string& dir) {
    std::vector<DirEntry> entries;
    EXPECT_TRUE(FileSystem::real().list_directory(dir, &entries).is_ok());
    Titles names;
    for (const auto& e : entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// A card file with `titles`, closed.
void make_file(const std::string& path, const Titles& titles) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success);
    append_titles(file, layout, titles);
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

// A file system that stops the process (as a crash or a kill would) at one
// chosen point: right after a temporary file has been made, or right before
// it is renamed over its target.
class StoppingFileSystem : public FaultInjectingFileSystem {
  public:
    enum class At { Creation, Rename };
    StoppingFileSystem(At at, std::function<bool(const std::string&)> which)
        : FaultInjectingFileSystem(FileSystem::real()), m_at(at), m_which(std::move(which)) {}

    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        FsStatus st = FaultInjectingFileSystem::open(path, mode, access, out);
        if (m_at == At::Creation && mode == OpenMode::CreateNew && st.is_ok() && m_which(path_basename(path)))
            ::_exit(0);
        return st;
    }
    FsStatus replace(const std::string& from, const std::string& to) override {
        if (m_at == At::Rename && m_which(path_basename(from)))
            ::_exit(0);
        return FaultInjectingFileSystem::replace(from, to);
    }
    FsStatus rename(const std::string& from, const std::string& to) override {
        if (m_at == At::Rename && m_which(path_basename(from)))
            ::_exit(0);
        return FaultInjectingFileSystem::rename(from, to);
    }

  private:
    At m_at;
    std::function<bool(const std::string&)> m_which;
};

// Runs `work` in a child process, which ends there or, at the latest, when
// `work` returns (without closing anything: the end of a process that was
// killed). The exit code is 0 unless `work` failed.
int in_child(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Opens a card file, appends `titles` and stops without closing it: after a
// change the file is left open.
int open_and_stop(const std::string& path, const Titles& titles = {}) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    if (file.open(CardOpenMode::OpenOrCreate, path, layout) != OpenStatus::Success)
        return 1;
    for (const auto& title : titles) {
        fill_idea(layout, title);
        file.move(MoveMode::End);
        if (file.append() != CardStatus::Success)
            return 2;
    }
    ::_exit(0);
}

// --- Special files -------------------------------------------------------------

// A FIFO, a folder or a device at a card file's name, or at the work index
// name of a file left open, is refused at once with the reason; nothing waits
// on it, in the program or in crdtool.
TEST(CardFileSharing, SpecialFilesAreRefusedAtOnceWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> plant;  // at dir/IDEAS.CRD or its work index
        bool card_file_refused;  // false: the left-open file is recovered from its records
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& dir) { ASSERT_EQ(::mkfifo((dir + "/IDEAS.CRD").c_str(), 0600), 0); },
         true},
        {"folder", [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "/IDEAS.CRD").c_str(), 0700), 0); },
         true},
        {"device",
         [](const std::string& dir) { ASSERT_EQ(::symlink("/dev/null", (dir + "/IDEAS.CRD").c_str()), 0); },
         true},
        {"FIFO as the work index of a left-open file",
         [](const std::string& dir) {
             const std::string path = dir + "/IDEAS.CRD";
             make_file(path, {"kept"});
             ASSERT_EQ(in_child([&] { return open_and_stop(path, {"added"}); }), 0);
             ASSERT_EQ(::unlink((dir + "/~LW~1").c_str()), 0);
             ASSERT_EQ(::mkfifo((dir + "/~LW~1").c_str(), 0600), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.plant(dir.path());
        const std::string path = dir.file("IDEAS.CRD");
        {
            const auto start = std::chrono::steady_clock::now();
            VirtualClock clock(test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(FileSystem::real(), clock);
            const OpenStatus st = file.open(CardOpenMode::OpenOrCreate, path, layout);
            EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
            if (c.card_file_refused) {
                EXPECT_EQ(st, OpenStatus::NotCardFile);
                EXPECT_EQ(file.last_problem(), FileProblem::NotRegularFile);
            } else {
                ASSERT_EQ(st, OpenStatus::Success);
                EXPECT_EQ(file.last_recovery().source, IndexSource::Records);
                EXPECT_EQ(testing::titles_of(file, layout), (Titles{"kept", "added"}));
            }
        }
        for (const char* command : {"check", "info", "list", "export", "repair"}) {
            SCOPED_TRACE(command);
            const auto start = std::chrono::steady_clock::now();
            const RunResult r = crdtool({command, path});
            EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
            if (c.card_file_refused) {
                EXPECT_EQ(r.exit_code, 1) << r.output;
                EXPECT_TRUE(contains(r.output, "not a file but a folder, a device or a pipe")) << r.output;
            }
        }
        if (!c.card_file_refused) {
            // The FIFO at the work index's name is a leftover like any other:
            // its name is removed (it is never opened).
            struct stat st {};
            EXPECT_NE(::lstat(dir.file("~LW~1").c_str(), &st), 0)
                << "the FIFO stayed, or a file under its name";
            continue;
        }
        // A resource is read the same way.
        std::vector<uint8_t> bytes;
        const auto start = std::chrono::steady_clock::now();
        const FsStatus st = FileSystem::real().read_whole_file(dir.file("IDEAS.CRD"), &bytes);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kAtOnce);
        EXPECT_TRUE(st.code() == FsCode::NotRegularFile || st.code() == FsCode::IsDirectory) << st.message();
    }
}

// --- Leftovers -----------------------------------------------------------------

bool is_card_copy(const std::string& name) {
    return is_temporary_card_file_name(name);
}
bool is_journal(const std::string& name) {
    return name.size() > kWorkJournalSuffix.size() && name.ends_with(kWorkJournalSuffix);
}

// In a child: opens `path` through `fs` and does `change` (which is where the
// file system stops the child).
int change_and_stop(FileSystem& fs, const std::string& path,
                    const std::function<void(CardFile&, CardLayout&)>& change) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    if (file.open(CardOpenMode::OpenOrCreate, path, layout) != OpenStatus::Success)
        return 1;
    change(file, layout);
    ::_exit(0);
}

// A program that stopped at each point where it has a temporary file on disk
// leaves nothing that outlasts the next open: the file opens with every
// confirmed card, the folder holds no leftovers and files can still be made.
TEST(CardFileSharing, LeftoversOfAStopAtEachPointAreGoneAfterTheNextOpen) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& path)> stop;
        Titles expected;
        const char* maybe = nullptr;  // a card whose change was under way
    };
    const auto stopping = [](StoppingFileSystem::At at, bool (*which)(const std::string&),
                             const std::string& path,
                             const std::function<void(CardFile&, CardLayout&)>& change) {
        StoppingFileSystem fs(at, which);
        ASSERT_EQ(in_child([&] { return change_and_stop(fs, path, change); }), 0);
    };
    const auto delete_first_and_pack = [](CardFile& file, CardLayout&) {
        file.move(MoveMode::First);
        if (file.remove() != CardStatus::Success)
            ::_exit(3);
        (void)file.pack();
    };
    const Case cases[] = {
        {"made ready for changes, none made",
         [](const std::string&, const std::string& path) {
             ASSERT_EQ(in_child([&] {
                           return change_and_stop(FileSystem::real(), path, [](CardFile& file, CardLayout&) {
                               if (!file.prepare_changes().is_ok())
                                   ::_exit(3);
                           });
                       }),
                       0);
         },
         {"one", "two"}},
        {"a confirmed change, then the stop",
         [](const std::string&, const std::string& path) {
             ASSERT_EQ(in_child([&] { return open_and_stop(path, {"three"}); }), 0);
         },
         {"one", "two", "three"}},
        {"pack: its copy made, nothing in it yet",
         [&](const std::string&, const std::string& path) {
             stopping(StoppingFileSystem::At::Creation, is_card_copy, path, delete_first_and_pack);
         },
         {"two"}},
        {"pack: its copy whole, not yet renamed",
         [&](const std::string&, const std::string& path) {
             stopping(StoppingFileSystem::At::Rename, is_card_copy, path, delete_first_and_pack);
         },
         {"two"}},
        {"recovery: its copy whole, not yet renamed",
         [&](const std::string&, const std::string& path) {
             ASSERT_EQ(in_child([&] { return open_and_stop(path, {"three"}); }), 0);
             stopping(StoppingFileSystem::At::Rename, is_card_copy, path,
                      [](CardFile&, CardLayout&) { ::_exit(4); });
         },
         {"one", "two", "three"}},
        {"a first change: its work index made, its journal made empty",
         [&](const std::string&, const std::string& path) {
             stopping(StoppingFileSystem::At::Creation, is_journal, path,
                      [](CardFile& file, CardLayout& layout) {
                          fill_idea(layout, "three");
                          file.move(MoveMode::End);
                          (void)file.append();
                      });
         },
         {"one", "two"},
         "three"},
        {"a new file: its copy whole, not yet renamed",
         [&](const std::string& dir, const std::string&) {
             StoppingFileSystem fs(StoppingFileSystem::At::Rename, is_card_copy);
             ASSERT_EQ(in_child([&] {
                           VirtualClock clock(test_moment());
                           CardLayout layout = CardLayout::ideas();
                           CardFile file(fs, clock);
                           (void)file.open(CardOpenMode::CreateNew, dir + "/NEW.CRD", layout);
                           return 5;
                       }),
                       0);
         },
         {"one", "two"}},
        {"every name used by earlier stops",
         [](const std::string& dir, const std::string&) {
             for (unsigned n = 1; n <= 255; ++n)
                 testing::write_file(dir + "/" + work_index_name(n), "left");
             for (unsigned n = 0; n < 40; ++n)
                 testing::write_file(dir + "/" + temporary_card_file_name(n), "left");
             testing::write_file(dir + "/" + work_index_name(7) + ".NEW", "left");
             testing::write_file(dir + "/QUOTER.CRD.~NX", "left");
         },
         {"one", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("IDEAS.CRD");
        make_file(path, {"one", "two"});
        c.stop(dir.path(), path);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_NE(names_in(dir.path()), Titles{"IDEAS.CRD"}) << "the stop left something behind";

        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        Titles titles = testing::titles_of(file, layout);
        if (c.maybe != nullptr && titles.size() == c.expected.size() + 1 && titles.back() == c.maybe)
            titles.pop_back();
        EXPECT_EQ(titles, c.expected);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(names_in(dir.path()), Titles{"IDEAS.CRD"});

        make_file(dir.file("NEW.CRD"), {"made"});
        EXPECT_EQ(titles_in(FileSystem::real(), dir.file("NEW.CRD")), Titles{"made"});
        EXPECT_EQ(names_in(dir.path()), (Titles{"IDEAS.CRD", "NEW.CRD"}));
    }
}

// --- Two programs on one file -------------------------------------------------

// A helper process holds the program's handle on a file and changes it, while
// crdtool and a second handle try to import into it, repair it and open it:
// each is refused as in use, and every change the first one confirmed stays.
TEST(CardFileSharing, ASecondProgramIsRefusedAndNothingConfirmedIsLost) {
    TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    make_file(path, {"one", "two"});
    testing::write_file(dir.file("in.json"), R"([{"title": "imported", "category": "c"}])");
    int to_parent[2], to_child[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    ASSERT_EQ(::pipe(to_child), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
            ::_exit(1);
        char go = 0;
        for (const char* title : {"confirmed 1", "confirmed 2"}) {
            fill_idea(layout, title);
            file.move(MoveMode::End);
            if (file.append() != CardStatus::Success)
                ::_exit(2);
            if (::write(to_parent[1], "s", 1) != 1 || ::read(to_child[0], &go, 1) != 1)
                ::_exit(3);
        }
        ::_exit(file.close() == CloseStatus::Success ? 0 : 4);
    }
    char saved = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(::read(to_parent[0], &saved, 1), 1);
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"import", path, "--from", dir.file("in.json")}, {"repair", path}, {"check", path}}) {
            SCOPED_TRACE(command[0]);
            const RunResult r = crdtool(command);
            EXPECT_EQ(r.exit_code, 1) << r.output;
            EXPECT_TRUE(contains(r.output, "in use by another program")) << r.output;
        }
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile second(FileSystem::real(), clock);
        EXPECT_EQ(second.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::InUse);
        EXPECT_EQ(second.last_problem(), FileProblem::InUse);
        EXPECT_EQ(second.open(CardOpenMode::Create, path, layout), OpenStatus::InUse);
        ASSERT_EQ(::write(to_child[1], "g", 1), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]})
        ::close(fd);
    EXPECT_EQ(titles_in(FileSystem::real(), path), (Titles{"one", "two", "confirmed 1", "confirmed 2"}));
    // Once the first program has closed it, the file is free.
    const RunResult r = crdtool({"import", path, "--from", dir.file("in.json")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(titles_in(FileSystem::real(), path),
              (Titles{"one", "two", "confirmed 1", "confirmed 2", "imported"}));
    EXPECT_EQ(names_in(dir.path()), (Titles{"IDEAS.CRD", "in.json"}));
}

// --- Links and modes -------------------------------------------------------------

// A folder of cards, IDEAS.CRD with "one" and "two" in it, and beside the
// folder a file of the user's that links are made to point at.
struct VictimScene {
    VictimScene() {
        EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0);
        testing::write_file(victim, "the user's own file");
        make_file(path, {"one", "two"});
    }
    // The user's file as it was, the cards `expected`, no work file left.
    void expect_left_alone(const Titles& expected) const {
        EXPECT_EQ(read_file(victim), "the user's own file");
        EXPECT_EQ(titles_in(FileSystem::real(), path), expected);
        EXPECT_EQ(names_in(dir), Titles{"IDEAS.CRD"});
    }
    TempDir top;
    const std::string dir = top.file("cards");
    const std::string victim = top.file("victim");
    const std::string path = dir + "/IDEAS.CRD";
};

// A link planted at a work file's name, pointing at a file of the user's, is
// never followed, whether it is there before the open or planted between two
// changes (in place of the work file, if there is one by then): the file stays
// as it was, the changes are made all the same, and nothing is left behind.
TEST(CardFileSharing, LinksPlantedAtWorkFileNamesLeaveTheirTargetsAlone) {
    enum class Planted { BeforeOpen, BetweenChanges };
    // Two changes, the link planted between them by `plant`.
    using Session = std::function<void(CardFile&, CardLayout&, const std::function<void()>& plant)>;
    struct Case {
        const char* what;
        std::string name;
        Planted planted;
        Session session;
        Titles expected;
    };
    const auto append = [](CardFile& file, CardLayout& layout, const std::string& title) {
        fill_idea(layout, title);
        file.move(MoveMode::End);
        ASSERT_EQ(file.append(), CardStatus::Success) << title;
    };
    const Session append_two = [&](CardFile& file, CardLayout& layout, const std::function<void()>& plant) {
        append(file, layout, "three");
        plant();
        append(file, layout, "four");
    };
    const Session delete_and_pack = [&](CardFile& file, CardLayout& layout,
                                        const std::function<void()>& plant) {
        append(file, layout, "three");
        plant();
        file.move(MoveMode::First);
        ASSERT_EQ(file.remove(), CardStatus::Success);
        ASSERT_EQ(file.pack(), PackStatus::Success);
    };
    const std::string journal = work_index_name(1) + std::string(kWorkJournalSuffix);
    const std::string journal_next = journal + std::string(kWorkIndexUpdateSuffix);
    const Titles four = {"one", "two", "three", "four"}, packed = {"two", "three"};
    const Case cases[] = {
        {"the work index", work_index_name(1), Planted::BeforeOpen, append_two, four},
        {"the work index", work_index_name(1), Planted::BetweenChanges, append_two, four},
        {"the journal", journal, Planted::BeforeOpen, append_two, four},
        {"the journal", journal, Planted::BetweenChanges, append_two, four},
        {"the journal's next version", journal_next, Planted::BeforeOpen, append_two, four},
        {"the journal's next version", journal_next, Planted::BetweenChanges, append_two, four},
        {"an old work index's next version", work_index_name(1) + std::string(kWorkIndexUpdateSuffix),
         Planted::BeforeOpen, append_two, four},
        {"the packed copy", temporary_card_file_name(0), Planted::BeforeOpen, delete_and_pack, packed},
        {"the packed copy", temporary_card_file_name(0), Planted::BetweenChanges, delete_and_pack, packed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) +
                     (c.planted == Planted::BeforeOpen ? ", before the open" : ", between two changes"));
        const VictimScene scene;
        const std::string &dir = scene.dir, &path = scene.path;
        const std::string name = dir + "/" + c.name;
        const std::function<void()> plant = [&] {
            // In place of what stands there, as `ln -sf` puts it.
            (void)::unlink(name.c_str());
            ASSERT_EQ(::symlink("../victim", name.c_str()), 0);
        };
        if (c.planted == Planted::BeforeOpen)
            plant();
        {
            VirtualClock clock(test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(FileSystem::real(), clock);
            ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
            c.session(
                file, layout, c.planted == Planted::BetweenChanges ? plant : [] {});
            ASSERT_EQ(file.close(), CloseStatus::Success);
        }
        scene.expect_left_alone(c.expected);
    }
}

// The same for the copies that crdtool writes: a link at the temporary name
// of a repair's or an import's new file.
TEST(CardFileSharing, LinksPlantedAtTheToolsTemporaryNamesLeaveTheirTargetsAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& path)> change;
    };
    const Case cases[] = {
        {"the recovered copy",
         [&](const std::string& dir, const std::string& path) {
             ASSERT_EQ(::unlink((dir + "/" + temporary_card_file_name(0)).c_str()), 0);
             ASSERT_EQ(in_child([&] { return open_and_stop(path, {"three"}); }), 0);
             ASSERT_EQ(::symlink("../victim", (dir + "/" + temporary_card_file_name(0)).c_str()), 0);
             EXPECT_EQ(crdtool({"repair", path}).exit_code, 0);
         }},
        {"the imported copy",
         [&](const std::string& dir, const std::string& path) {
             testing::write_file(dir + "/in.json", R"([{"title": "three", "category": "c"}])");
             const RunResult r = crdtool({"import", path, "--from", dir + "/in.json"});
             EXPECT_EQ(r.exit_code, 0) << r.output;
             ASSERT_EQ(::unlink((dir + "/in.json").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VictimScene scene;
        ASSERT_EQ(::symlink("../victim", (scene.dir + "/" + temporary_card_file_name(0)).c_str()), 0);
        c.change(scene.dir, scene.path);
        scene.expect_left_alone({"one", "two", "three"});
    }
}

// A folder or a FIFO at a work file's name is left alone and never stops a
// save: there before the open, or put there between two changes (in place of
// the work file), the work files take the next number. The name of a
// journal's next version, which earlier versions wrote, is in nobody's way.
// (A FIFO there is taken away as a leftover's name by the next open.)
TEST(CardFileSharing, AFolderOrFifoAtAWorkFileNameIsSkippedForTheNextNumber) {
    const std::string journal = work_index_name(1) + std::string(kWorkJournalSuffix);
    const std::string journal_next = journal + std::string(kWorkIndexUpdateSuffix);
    struct Case {
        std::string name;
        bool between_changes;
        bool fifo;
        std::string work_index_after;  // the work index's name after the second change
    };
    const Case cases[] = {
        {work_index_name(1), false, false, work_index_name(2)},
        {journal, false, false, work_index_name(2)},
        {journal_next, false, false, work_index_name(1)},
        // The work index is held open: its name is only taken away at close.
        {work_index_name(1), true, false, work_index_name(1)},
        {journal, true, false, work_index_name(2)},
        {journal_next, true, false, work_index_name(1)},
        {journal, true, true, work_index_name(2)},
        {journal_next, true, true, work_index_name(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.fifo ? ": a FIFO" : ": a folder") +
                     (c.between_changes ? ", between two changes" : ", before the open"));
        TempDir dir;
        const std::string path = dir.file("IDEAS.CRD");
        make_file(path, {"one", "two"});
        const auto plant = [&] {
            (void)::unlink(dir.file(c.name).c_str());
            ASSERT_EQ(
                c.fifo ? ::mkfifo(dir.file(c.name).c_str(), 0600) : ::mkdir(dir.file(c.name).c_str(), 0700),
                0);
        };
        if (!c.between_changes)
            plant();
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        append_titles(file, layout, {"three"});
        if (c.between_changes)
            plant();
        append_titles(file, layout, {"four"});
        EXPECT_EQ(file.work_index_path(), dir.file(c.work_index_after));
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(names_in(dir.path()), (Titles{"IDEAS.CRD", c.name}));
        EXPECT_EQ(titles_in(FileSystem::real(), path), (Titles{"one", "two", "three", "four"}));
    }
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A card file reached through a link, with permissions for its owner only:
// each way of writing it anew replaces the file the link points to, which
// keeps its permissions; the link stays a link.
TEST(CardFileSharing, RewritingALinkedPrivateFileKeepsTheLinkAndTheMode) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& link)> rewrite;
        Titles expected;
    };
    const Case cases[] = {
        {"repair of a file left open",
         [](const std::string&, const std::string& link) {
             ASSERT_EQ(in_child([&] { return open_and_stop(link, {"three"}); }), 0);
             const RunResult r = crdtool({"repair", link});
             EXPECT_EQ(r.exit_code, 0) << r.output;
         },
         {"one", "two", "three"}},
        {"recovery on open",
         [](const std::string&, const std::string& link) {
             ASSERT_EQ(in_child([&] { return open_and_stop(link, {"three"}); }), 0);
             EXPECT_EQ(titles_in(FileSystem::real(), link), (Titles{"one", "two", "three"}));
         },
         {"one", "two", "three"}},
        {"pack",
         [](const std::string&, const std::string& link) {
             VirtualClock clock(test_moment());
             CardLayout layout = CardLayout::ideas();
             CardFile file(FileSystem::real(), clock);
             ASSERT_EQ(file.open(CardOpenMode::OpenExisting, link, layout), OpenStatus::Success);
             ASSERT_EQ(file.remove(), CardStatus::Success);
             ASSERT_EQ(file.pack(), PackStatus::Success);
             ASSERT_EQ(file.close(), CloseStatus::Success);
         },
         {"two"}},
        {"import",
         [](const std::string& dir, const std::string& link) {
             testing::write_file(dir + "/in.json", R"([{"title": "three", "category": "c"}])");
             const RunResult r = crdtool({"import", link, "--from", dir + "/in.json"});
             EXPECT_EQ(r.exit_code, 0) << r.output;
         },
         {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0700), 0);
        const std::string real = dir.file("real/IDEAS.CRD"), link = dir.file("IDEAS.CRD");
        make_file(real, {"one", "two"});
        ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
        ASSERT_EQ(::symlink("real/IDEAS.CRD", link.c_str()), 0);
        c.rewrite(dir.path(), link);
        EXPECT_TRUE(is_link(link));
        EXPECT_EQ(mode_of(real), 0600u);
        EXPECT_EQ(titles_in(FileSystem::real(), link), c.expected);
        EXPECT_EQ(names_in(dir.file("real")), Titles{"IDEAS.CRD"});
    }
}

// Puts a link in place of a card file, as someone who moves it away and links
// the name to another file would, at the moment the first temporary card file
// is made (after every look that came before the write).
class SwappingFileSystem : public FaultInjectingFileSystem {
  public:
    explicit SwappingFileSystem(std::function<void()> swap)
        : FaultInjectingFileSystem(FileSystem::real()), m_swap(std::move(swap)) {}
    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        if (mode == OpenMode::CreateNew && is_temporary_card_file_name(path_basename(path)) && m_swap) {
            std::exchange(m_swap, nullptr)();
        }
        return FaultInjectingFileSystem::open(path, mode, access, out);
    }

  private:
    std::function<void()> m_swap;
};

// A link swapped in for an idea file after it was opened (another card file
// of the user's, the file itself moved away): a rewrite of the open file (a
// pack, the pack at close, a recovery) never writes what the link points to.
// The rewrite is refused, and the open file keeps its cards where it now is
// (written back through the handle at close), so nothing is lost.
TEST(CardFileSharing, ALinkSwappedInForAnOpenFileIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        // Works on `path`; `swap` puts the link in place.
        std::function<void(FileSystem& fs, const std::string& path, const std::function<void()>& swap)> work;
        Titles kept;              // what the moved file holds afterwards
        bool swap_while_writing;  // the link comes in once the new file is being made
    };
    // Opens `path`, does `body` and closes it again (the close succeeds).
    const auto session = [](FileSystem& fs, const std::string& path,
                            const std::function<void(CardFile&, CardLayout&)>& body) {
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        body(file, layout);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    };
    const Case cases[] = {
        {"a delete's pack",
         [&](FileSystem& fs, const std::string& path, const std::function<void()>& swap) {
             session(fs, path, [&](CardFile& file, CardLayout&) {
                 ASSERT_EQ(file.remove(), CardStatus::Success);
                 swap();
                 EXPECT_EQ(file.pack(), PackStatus::Failed);
                 EXPECT_EQ(file.count_and_position().count, 1u);
             });
         },
         {"two"},
         false},
        {"a pack, the link swapped in while the new file is written",
         [&](FileSystem& fs, const std::string& path, const std::function<void()>&) {
             session(fs, path, [&](CardFile& file, CardLayout&) {
                 ASSERT_EQ(file.remove(), CardStatus::Success);
                 EXPECT_EQ(file.pack(), PackStatus::Failed);
             });
         },
         {"two"},
         true},
        {"the pack at close",
         [&](FileSystem& fs, const std::string& path, const std::function<void()>& swap) {
             session(fs, path, [&](CardFile& file, CardLayout& layout) {
                 for (const char* title : {"one a", "one b", "one c"}) {
                     file.move(MoveMode::First);
                     fill_idea(layout, title);
                     ASSERT_EQ(file.replace(), CardStatus::Success);
                 }
                 swap();
             });
         },
         {"one c", "two"},
         false},
        {"a recovery, the link swapped in while the new file is written",
         [&](FileSystem& fs, const std::string& path, const std::function<void()>&) {
             ASSERT_EQ(in_child([&] { return open_and_stop(path, {"three"}); }), 0);
             VirtualClock clock(test_moment());
             RecoveryReport report;
             const CardLayout layout = CardLayout::ideas();
             EXPECT_EQ(recover_card_file(fs, clock, nullptr, path, &layout, DamagedIndex::Refuse, &report),
                       OpenStatus::WriteFailed);
         },
         {"one", "two", "three"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("IDEAS.CRD"), moved = dir.file("MOVED.CRD"),
                          other = dir.file("OTHER.CRD");
        make_file(path, {"one", "two"});
        make_file(other, {"the other file"});
        const std::string other_bytes = read_file(other);
        const std::function<void()> swap = [&] {
            ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
            ASSERT_EQ(::symlink("OTHER.CRD", path.c_str()), 0);
        };
        SwappingFileSystem fs(c.swap_while_writing ? swap : std::function<void()>());
        c.work(fs, path, swap);
        EXPECT_EQ(read_file(other), other_bytes) << "the link's target is byte for byte as it was";
        EXPECT_TRUE(is_link(path));
        EXPECT_EQ(titles_in(FileSystem::real(), moved), c.kept);
        // (The work files of a file that was moved while left open are
        // nobody's: the next open in the folder takes them away.)
        (void)remove_leftovers(FileSystem::real(), dir.path());
        EXPECT_EQ(names_in(dir.path()), (Titles{"IDEAS.CRD", "MOVED.CRD", "OTHER.CRD"}));
    }
}

}  // namespace
}  // namespace notionex
