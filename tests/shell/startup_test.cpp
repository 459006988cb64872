// Start-up's care of the data directory: the program's own files are put in
// place from the shipped copies, never written through a link that stands in
// their place, and what cannot be put in place is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "cards/card_test_support.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "headless_planting.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "shell/startup.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::read_file;
using testing::run_headless;
using testing::TempDir;
using testing::write_file;

const std::string kShare = NOTIONEX_SHARE_DIR;

struct Node {
    bool exists = false;
    mode_t type = 0;
    dev_t rdev = 0;
    std::string bytes;  // a regular file's
    std::string notes;  // a regular file's extended attributes: their names
    bool operator==(const Node&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Node& n) {
        if (!n.exists)
            return out << "nothing";
        return out << "type " << std::oct << n.type << std::dec << ", " << n.bytes.size()
                   << " bytes, notes \"" << n.notes << "\"";
    }
};

Node node_at(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    Node n{true, static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev, {}, {}};
    if (S_ISREG(st.st_mode)) {
        n.bytes = read_file(path);
        char names[4096];
        const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
        n.notes.assign(names, size > 0 ? static_cast<size_t>(size) : 0);
    }
    return n;
}

// What a link can name: each kind of thing, made under `top` (outside the data
// directory) when it is to be there; returns the link's target.
struct LinkTarget {
    const char* what;
    std::function<std::string(const std::string& top)> make;
};
const LinkTarget kLinkTargets[] = {
    {"a file of the user's",
     [](const std::string& top) {
         write_file(top + "/notes.txt", "the user's own notes\n");
         return top + "/notes.txt";
     }},
    {"an idea file of the user's",
     [](const std::string& top) {
         testing::write_ideas(FileSystem::real(), top + "/IDEAS.CRD", {{"Books", "Notes"}});
         return top + "/IDEAS.CRD";
     }},
    {"a device node", [](const std::string&) { return std::string("/dev/null"); }},
    {"nothing (dangling)", [](const std::string& top) { return top + "/none"; }},
    {"a folder",
     [](const std::string& top) {
         EXPECT_EQ(::mkdir((top + "/folder").c_str(), 0700), 0);
         return top + "/folder";
     }},
};

// The quote of the day (NO ends it) and the resource browser (Return to Main
// Menu), from the main menu.
constexpr const char* kQuotesAndResources =
    "choose INSPIRATIONS\nkey Right\nkey Enter\nchoose RESOURCES\nchoose Return to Main Menu\n";

mode_t name_type(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<mode_t>(st.st_mode & S_IFMT) : 0;
}

// A link in place of each of the program's own files (and at the working
// names of the quotations and the resources), to each kind of thing a link
// can name: the program runs (the quotation and the resources are shown), the
// link is replaced by the shipped copy (a working name's link is removed), and
// what it named is as it was, byte for byte and without a note added.
TEST(Startup, ALinkInPlaceOfAnOwnFileIsReplacedAndWhatItNamesIsLeftAlone) {
    for (const char* own :
         {"OVL0001.OVL", "OVL0003.OVL", "OVL0004.OVL", "OVL0005.OVL", "QUOTER.CRD", "RESOURCE.CRD"}) {
        for (const LinkTarget& t : kLinkTargets) {
            SCOPED_TRACE(std::string(own) + " -> " + t.what);
            TempDir top;
            const std::string data = top.file("data");
            ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
            const std::string target = t.make(top.path());
            const Node before = node_at(target);
            ASSERT_EQ(::symlink(target.c_str(), (data + "/" + own).c_str()), 0);

            const auto r = run_headless(std::string("key Enter\n") + kQuotesAndResources, data);
            EXPECT_EQ(r.exit_code, 3) << r.output;
            EXPECT_EQ(node_at(target), before);
            if (std::string_view(own).ends_with(".CRD")) {
                // A working name the quotation carries only while it is shown.
                EXPECT_EQ(name_type(data + "/" + own), 0u);
            } else {
                EXPECT_EQ(name_type(data + "/" + own), S_IFREG);
                EXPECT_EQ(read_file(data + "/" + own), read_file(kShare + "/" + own));
            }
        }
    }
}

// The same links, and a FIFO or a folder, planted at the working names of the
// quotations and the resources while the program runs (on the main menu,
// between two keys): what a link names is never opened, made or changed (it
// is as it was, byte for byte and without a note added), the link is gone,
// a FIFO or a folder stays where it was put, and the stored files are whole.
TEST(Startup, WhatIsPlantedAtAWorkingNameWhileTheProgramRunsIsNeverOpened) {
    struct Plant {
        std::string what;
        std::function<std::string(const std::string& top)> target;  // empty: not a link
        std::function<int(const std::string& at)> make;             // for the others
        mode_t stays;                                               // what is at the name after
    };
    std::vector<Plant> plants;
    for (const LinkTarget& t : kLinkTargets)
        plants.push_back({std::string("a link to ") + t.what, t.make, nullptr, 0});
    plants.push_back(
        {"a FIFO", nullptr, [](const std::string& at) { return ::mkfifo(at.c_str(), 0600); }, S_IFIFO});
    plants.push_back(
        {"a folder", nullptr, [](const std::string& at) { return ::mkdir(at.c_str(), 0700); }, S_IFDIR});
    for (const char* working : {"QUOTER.CRD", "RESOURCE.CRD"}) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(working) + ": " + plant.what);
            TempDir top;
            const std::string data = top.file("data");
            const std::string at = data + "/" + working;
            const std::string target = plant.target ? plant.target(top.path()) : std::string();
            const Node before = node_at(target);
            // Planted at the shot, on the main menu: after the key that ends
            // its clock, before the Quotes icon is chosen.
            const auto r = testing::run_headless_planting(
                std::string("key Enter\nshot plant\n") + kQuotesAndResources, data, "plant", [&] {
                    const int made = plant.target ? ::symlink(target.c_str(), at.c_str()) : plant.make(at);
                    ASSERT_EQ(made, 0);
                });
            EXPECT_EQ(r.exit_code, 3) << r.output;

            if (plant.target) {
                EXPECT_EQ(node_at(target), before);
            }
            EXPECT_EQ(name_type(at), plant.stays);
            for (const char* stored : {"OVL0004.OVL", "OVL0005.OVL"})
                EXPECT_TRUE(read_file(data + "/" + stored) == read_file(kShare + "/" + stored)) << stored;
        }
    }
}

// A folder or a FIFO under an own file's name is not a file the program can
// replace without harm: it stays, the user is told, and the program runs.
// The sample idea files come with a first start: into a data directory that is
// made, or one made empty beforehand; never into one that holds anything.
TEST(Startup, AnEmptyDataDirectoryGetsTheSamplesAndAUsedOneDoesNot) {
    const struct {
        const char* what;
        bool user_file;
        bool samples;
    } cases[] = {{"empty", false, true}, {"holding a file of the user's", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.user_file)
            write_file(dir.file("notes.txt"), "mine\n");
        const auto r = run_headless("key Enter\n", dir.path());
        EXPECT_EQ(r.exit_code, 3) << r.output;
        EXPECT_EQ(::access(dir.file("SAMPLE01.CRD").c_str(), F_OK) == 0, c.samples);
        EXPECT_EQ(::access(dir.file("OVL0004.OVL").c_str(), F_OK), 0);
    }
}

TEST(Startup, AFolderOrFifoUnderAnOwnFileNameStaysAndIsTold) {
    struct Case {
        const char* what;
        std::function<int(const std::string& path)> make;
        mode_t type;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700); }, S_IFDIR},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600); }, S_IFIFO},
    };
    for (const char* own : {"OVL0002.OVL", "OVL0004.OVL"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(own) + ": " + c.what);
            TempDir top;
            const std::string data = top.file("data");
            ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
            ASSERT_EQ(c.make(data + "/" + own), 0);
            const auto r = run_headless("key Enter\nchoose INSPIRATIONS\nkey Right\nkey Enter\n", data);
            EXPECT_EQ(r.exit_code, 3) << r.output;
            EXPECT_NE(r.output.find(std::string(own) + ": not a file but a folder, a device or a pipe"),
                      std::string::npos)
                << r.output;
            EXPECT_EQ(name_type(data + "/" + own), c.type);
            EXPECT_EQ(read_file(data + "/OVL0001.OVL"), read_file(kShare + "/OVL0001.OVL"));
        }
    }
}

// A first start on a disk that fills up part way (or has no room at all):
// what was put in place is whole, and every file that was not is named with
// the reason; the next start with room puts the rest in place, the sample
// idea files among them, but never over a file the user has put under a
// sample's name meanwhile.
TEST(Startup, AFirstStartOnAFullDiskNamesEveryFileItCouldNotWriteAndTheNextPutsItInPlace) {
    const std::vector<std::string> own = {"OVL0001.OVL", "OVL0002.OVL", "OVL0003.OVL", "OVL0004.OVL",
                                          "OVL0005.OVL"};
    const std::vector<std::string> samples = {"SAMPLE01.CRD", "SAMPLE02.CRD", "SAMPLE03.CRD"};
    size_t own_bytes = 0;
    for (const std::string& name : own)
        own_bytes += read_file(kShare + "/" + name).size();
    // With no room at all, not even the note of the samples owed is written:
    // the directory then holds nothing of the user's, and is started anew.
    const struct {
        const char* what;
        uint64_t room;
        bool user_file_meanwhile;
    } cases[] = {
        {"no room at all", 0, false},
        {"room for the first screen file", read_file(kShare + "/OVL0001.OVL").size() + 100, true},
        {"room for the program's own files and part of a sample", own_bytes + 200 + 5000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const std::string data = top.file("data");
        StartOptions options;
        options.work_dir = data;
        options.share_dir = kShare;
        VirtualClock clock(testing::test_moment());
        FaultInjectingFileSystem fs(FileSystem::real());
        fs.fail_writes_after(c.room);
        std::vector<std::string> problems;
        std::string error;
        ASSERT_TRUE(prepare_data_directory(fs, clock, options, &error, &problems)) << error;
        ASSERT_FALSE(problems.empty());
        for (const std::string& p : problems)
            EXPECT_TRUE(p.ends_with(": could not be written: the disk is full")) << p;
        for (const std::string& name : own) {
            const std::string told = name + ": could not be written: the disk is full";
            const bool told_missing = std::find(problems.begin(), problems.end(), told) != problems.end();
            if (FileSystem::real().file_exists(data + "/" + name)) {
                EXPECT_TRUE(read_file(data + "/" + name) == read_file(kShare + "/" + name))
                    << name << ": whole";
                EXPECT_FALSE(told_missing) << name;
            } else {
                EXPECT_TRUE(told_missing) << name;
            }
        }
        // Meanwhile the user puts a file of their own under the last sample's name.
        const bool users_file =
            c.user_file_meanwhile && !FileSystem::real().file_exists(data + "/" + samples.back());
        if (users_file)
            write_file(data + "/" + samples.back(), "the user's own");

        fs.clear();
        problems.clear();
        ASSERT_TRUE(prepare_data_directory(fs, clock, options, &error, &problems)) << error;
        EXPECT_TRUE(problems.empty()) << problems.front();
        for (const std::string& name : own)
            EXPECT_TRUE(read_file(data + "/" + name) == read_file(kShare + "/" + name)) << name;
        for (const std::string& name : samples) {
            if (name == samples.back() && users_file) {
                EXPECT_EQ(read_file(data + "/" + name), "the user's own");
            } else {
                EXPECT_TRUE(read_file(data + "/" + name) == read_file(kShare + "/" + name)) << name;
            }
        }
        EXPECT_FALSE(FileSystem::real().file_exists(data + "/SAMPLES.NXP")) << "nothing is owed any more";
    }
}

// What could not be put in place is told on standard error and in a panel
// after the screen files, whose Continue leads to the main menu.
TEST(Startup, WhatCouldNotBePutInPlaceIsToldInAPanel) {
    TempDir top;
    const std::string data = top.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((data + "/OVL0003.OVL").c_str(), 0700), 0);
    const auto r = run_headless("shot told\nkey Enter\nkey Enter\nshot main\n", data);
    EXPECT_EQ(r.exit_code, 3) << r.output;
    EXPECT_NE(r.output.find("OVL0003.OVL: not a file but a folder"), std::string::npos) << r.output;
    const testing::Shot told = testing::load_shot(data + "/told.png");
    EXPECT_EQ(testing::text_mismatch(told, {{70, 70, 575, 92},
                                            15,
                                            FontId::HelvNarrow12,
                                            84,
                                            74,
                                            "Sorry!  NOTIONEX could not put all of its own files in place:"}),
              "");
    EXPECT_EQ(testing::text_mismatch(told, {{70, 98, 575, 112},
                                            15,
                                            FontId::HelvNarrow8pt,
                                            84,
                                            100,
                                            "OVL0003.OVL: not a file but a folder, a device or a pipe; it "
                                            "was left as it is and is not used"}),
              "");
    EXPECT_FALSE(testing::load_shot(data + "/main.png").pixels.empty());
}

// A screenshot that cannot be written ends the run with status 4 and the reason.
TEST(Startup, AScreenshotThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* what;
        std::function<void(const std::string& shots)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"no such folder", [](const std::string&) {}, "No such file or directory"},
        {"a folder at the picture's name",
         [](const std::string& shots) {
             ASSERT_EQ(::mkdir(shots.c_str(), 0700), 0);
             ASSERT_EQ(::mkdir((shots + "/main.png").c_str(), 0700), 0);
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        const std::string shots = top.file("shots");
        c.make(shots);
        const auto r = run_headless("key Enter\nshot main\nchoose \"EXIT  \"\n", top.path(),
                                    "2026-12-22 10:30:00", {"--shots", shots});
        EXPECT_EQ(r.exit_code, 4) << r.output;
        EXPECT_NE(r.output.find("screenshot failed: cannot write " + shots + "/main.png"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace notionex
