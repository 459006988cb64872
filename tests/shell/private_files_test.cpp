// What the programs make is private by default: a new data directory is its
// owner's alone (0700), and so is every new idea file however it is made, the
// trash with its origins and the printout (0600), while the program's own
// files, copies of what is shipped for everyone, are made the usual way. A
// data directory or a file that is there keeps its permissions whenever it is
// written anew. Without a home directory the programs stop instead of making
// a data directory in whatever folder they were started from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/trash.h"
#include "platform/base/clock.h"
#include "platform/printer/printer_port.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::write_file;

// The modes here are those of a user whose umask is the usual 022, whatever
// the test runner's is (the programs it starts inherit it).
class PrivateFiles : public ::testing::Test {
  protected:
    void SetUp() override { m_umask = ::umask(022); }
    void TearDown() override { ::umask(m_umask); }

  private:
    mode_t m_umask = 022;
};

// The permission bits of `path` (links not followed); 0 when it is not there.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Passes the title screens, leaves by the exit icon.
constexpr const char* kStartAndExit = "key Enter\nchoose \"EXIT  \"\n";

RunResult headless(const std::string& script_dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {}) {
    const std::string script = script_dir + "/start-and-exit.txt";
    write_file(script, kStartAndExit);
    std::vector<std::string> argv = {testing::headless_binary(), "--clock", "2026-12-22 10:30:00"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(script);
    return testing::run_program(argv, environment);
}

// Every file of a data directory by its mode: the sample idea files private,
// the screen, quotation and resource files as shipped.
void expect_seeded_modes(const std::string& data) {
    EXPECT_EQ(mode_of(data + "/SAMPLE01.CRD"), 0600u);
    EXPECT_EQ(mode_of(data + "/SAMPLE02.CRD"), 0600u);
    for (const char* own : {"OVL0001.OVL", "OVL0003.OVL", "OVL0004.OVL", "OVL0005.OVL"})
        EXPECT_EQ(mode_of(data + "/" + own), 0644u) << own;
}

TEST_F(PrivateFiles, ANewDataDirectoryIsTheOwnersAloneWhereverItIsNamed) {
    struct Case {
        const char* what;
        std::function<RunResult(const std::string& root)> run;
        const char* data;    // the data directory made, under the root
        const char* parent;  // a folder made on the way to it, the usual way; null: none
    };
    const Case cases[] = {
        {"--dir, with a folder on the way",
         [](const std::string& root) { return headless(root, {"--dir=" + root + "/on/the/way"}); },
         "on/the/way", "on/the"},
        {"$NOTIONEX_HOME",
         [](const std::string& root) { return headless(root, {}, {"NOTIONEX_HOME=" + root + "/ideas"}); },
         "ideas", nullptr},
        {"~/NOTIONEX",
         [](const std::string& root) {
             EXPECT_EQ(::mkdir((root + "/home").c_str(), 0755), 0);
             return headless(root, {}, {"HOME=" + root + "/home", "NOTIONEX_HOME="});
         },
         "home/NOTIONEX", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const RunResult r = c.run(root.path());
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const std::string data = root.file(c.data);
        EXPECT_EQ(mode_of(data), 0700u);
        if (c.parent) {
            EXPECT_EQ(mode_of(root.file(c.parent)), 0755u);
        }
        expect_seeded_modes(data);
    }
}

TEST_F(PrivateFiles, ADataDirectoryThatIsThereKeepsItsModeAndSoDoTheFilesInIt) {
    TempDir root;
    // Made beforehand, empty: a first start, which seeds it.
    const std::string empty = root.file("empty");
    ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);
    RunResult r = headless(root.path(), {"--dir", empty});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(mode_of(empty), 0755u);
    expect_seeded_modes(empty);

    // In use: an idea file the user shares and a damaged screen file with a
    // mode of the user's choosing, which the start writes anew.
    const std::string used = root.file("used");
    ASSERT_EQ(::mkdir(used.c_str(), 0750), 0);
    write_file(used + "/MINE.CRD", testing::read_file(std::string(NOTIONEX_SHARE_DIR) + "/SAMPLE01.CRD"));
    write_file(used + "/OVL0001.OVL", "damaged");
    ASSERT_EQ(::chmod((used + "/MINE.CRD").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((used + "/OVL0001.OVL").c_str(), 0640), 0);
    r = headless(root.path(), {"--dir", used});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(mode_of(used), 0750u);
    EXPECT_EQ(mode_of(used + "/MINE.CRD"), 0644u);
    EXPECT_GT(testing::read_file(used + "/OVL0001.OVL").size(), 100u) << "restored";
    EXPECT_EQ(mode_of(used + "/OVL0001.OVL"), 0640u);
}

// An idea card of the idea layout, titled `title`.
std::vector<uint8_t> idea_card(const std::string& title) {
    CardLayout layout = CardLayout::ideas();
    testing::fill_idea(layout, title);
    return std::vector<uint8_t>(layout.buffer().begin(), layout.buffer().end());
}

TEST_F(PrivateFiles, EveryNewIdeaFileIsTheOwnersAloneHoweverItIsMade) {
    struct Case {
        const char* what;
        // Makes the files in `dir` and returns their names.
        std::function<std::vector<std::string>(const std::string& dir)> make;
    };
    const Case cases[] = {
        {"CREATE in the file manager",
         [](const std::string& dir) {
             const RunResult r = testing::run_headless(
                 "key Enter\nchoose FILEr\nchoose NewFile\ntype ideas\nkey Enter\nkey Enter\n"
                 "choose \"DONE  \"\nkey Enter\nchoose \"EXIT  \"\n",
                 dir);
             EXPECT_EQ(r.exit_code, 0) << r.output;
             return std::vector<std::string>{"IDEAS.CRD"};
         }},
        {"crdtool import into a new file",
         [](const std::string& dir) {
             write_file(dir + "/in.json", R"([{"title": "t", "category": "c"}])");
             const RunResult r =
                 testing::run_crdtool({"import", dir + "/NEW.CRD", "--from", dir + "/in.json"});
             EXPECT_EQ(r.exit_code, 0) << r.output;
             return std::vector<std::string>{"NEW.CRD"};
         }},
        {"a card file made by the program",
         [](const std::string& dir) {
             VirtualClock clock(testing::test_moment());
             CardLayout layout = CardLayout::ideas();
             CardFile file(FileSystem::real(), clock);
             EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, dir + "/MADE.CRD", layout), OpenStatus::Success);
             EXPECT_EQ(file.close(), CloseStatus::Success);
             return std::vector<std::string>{"MADE.CRD"};
         }},
        {"the trash, its origins, and crdtool restore into a new file",
         [](const std::string& dir) {
             VirtualClock clock(testing::test_moment());
             const auto card = idea_card("gone");
             EXPECT_TRUE(put_in_trash(FileSystem::real(), clock, dir + "/TRASH.CRD", card, CardStamp{},
                                      dir + "/FROM.CRD")
                             .ok());
             const RunResult r =
                 testing::run_crdtool({"restore", dir + "/TRASH.CRD", "1", "--to", dir + "/BACK.CRD"});
             EXPECT_EQ(r.exit_code, 0) << r.output;
             return std::vector<std::string>{"TRASH.CRD", "TRASH.NXT", "BACK.CRD"};
         }},
        {"the printout",
         [](const std::string& dir) {
             const auto port = make_printout_port(FileSystem::real(), dir);
             (void)port->send('x');
             (void)port->end_job();
             return std::vector<std::string>{"PRINTOUT.TXT"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const std::string& name : c.make(dir.path()))
            EXPECT_EQ(mode_of(dir.file(name)), 0600u) << name;
    }
}

TEST_F(PrivateFiles, AnIdeaFileWrittenAnewKeepsItsMode) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir, const std::string& file)> rewrite;
    };
    const Case cases[] = {
        {"crdtool import",
         [](const std::string& dir, const std::string& file) {
             write_file(dir + "/in.json", R"([{"title": "t", "category": "c"}])");
             const RunResult r = testing::run_crdtool({"import", file, "--from", dir + "/in.json"});
             EXPECT_EQ(r.exit_code, 0) << r.output;
         }},
        {"a pack",
         [](const std::string&, const std::string& file) {
             VirtualClock clock(testing::test_moment());
             CardLayout layout = CardLayout::ideas();
             CardFile cards(FileSystem::real(), clock);
             ASSERT_EQ(cards.open(CardOpenMode::OpenExisting, file, layout), OpenStatus::Success);
             ASSERT_EQ(cards.remove(), CardStatus::Success);
             ASSERT_EQ(cards.pack(), PackStatus::Success);
             ASSERT_EQ(cards.close(), CloseStatus::Success);
         }},
        {"the trash taking a card",
         [](const std::string& dir, const std::string& file) {
             VirtualClock clock(testing::test_moment());
             ASSERT_TRUE(FileSystem::real().rename(file, dir + "/TRASH.CRD").is_ok());
             EXPECT_TRUE(put_in_trash(FileSystem::real(), clock, dir + "/TRASH.CRD", idea_card("gone"),
                                      CardStamp{}, dir + "/FROM.CRD")
                             .ok());
             ASSERT_TRUE(FileSystem::real().rename(dir + "/TRASH.CRD", file).is_ok());
         }},
    };
    for (const Case& c : cases) {
        for (const unsigned mode : {0644u, 0640u}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            TempDir dir;
            const std::string file = dir.file("SHARED.CRD");
            write_file(file, testing::read_file(std::string(NOTIONEX_SHARE_DIR) + "/SAMPLE01.CRD"));
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            c.rewrite(dir.path(), file);
            EXPECT_EQ(mode_of(file), mode);
        }
    }
}

// Without HOME (or with one that is not an absolute path) and without
// $NOTIONEX_HOME there is nowhere for the ideas: each program says so and
// stops, and nothing is made in the folder it was started from.
TEST_F(PrivateFiles, WithoutAHomeTheProgramsSaySoAndStop) {
    struct Case {
        const char* what;
        std::vector<std::string> home;  // how HOME is set (env's arguments)
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    };
    const std::string script = "start-and-exit.txt";
    const Case cases[] = {
        {"the window program",
         {"-u", "HOME"},
         {std::string(NOTIONEX_BINARY_DIR) + "/notionex"},
         1,
         "notionex: HOME is not set, so there is no home directory for the data directory ~/NOTIONEX; set "
         "HOME, or NOTIONEX_HOME to the folder for your idea files\n"},
        {"the headless runner",
         {"-u", "HOME"},
         {testing::headless_binary(), script},
         2,
         "notionex-headless: HOME is not set, so there is no home directory for the data directory "
         "~/NOTIONEX; set HOME, or NOTIONEX_HOME to the folder for your idea files; or give one with --dir\n"},
        {"the headless runner, HOME not absolute",
         {"HOME=here"},
         {testing::headless_binary(), script},
         2,
         "notionex-headless: HOME is not an absolute path, so there is no home directory"},
        {"crdtool empty-trash",
         {"HOME="},
         {std::string(NOTIONEX_CRDTOOL), "empty-trash"},
         1,
         "crdtool: HOME is not set, so there is no home directory for the data directory ~/NOTIONEX; set "
         "HOME, or NOTIONEX_HOME to the folder for your idea files; or name the trash: crdtool empty-trash "
         "TRASH\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir cwd;
        write_file(cwd.file(script), kStartAndExit);
        std::vector<std::string> argv = {"/usr/bin/env", "-u", "NOTIONEX_HOME", "-C", cwd.path()};
        argv.insert(argv.end(), c.home.begin(), c.home.end());
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult r = testing::run_program(argv);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_TRUE(r.output.starts_with(c.message)) << r.output;
        EXPECT_EQ(mode_of(cwd.file("NOTIONEX")), 0u) << "a data directory was made where it was started";
    }
    // $NOTIONEX_HOME alone is enough.
    TempDir cwd;
    write_file(cwd.file(script), kStartAndExit);
    const RunResult r =
        testing::run_program({"/usr/bin/env", "-u", "HOME", "NOTIONEX_HOME=" + cwd.file("mine"),
                              testing::headless_binary(), cwd.file(script)});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(mode_of(cwd.file("mine")), 0700u);
}

}  // namespace
}  // namespace notionex
