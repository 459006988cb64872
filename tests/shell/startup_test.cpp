// Start-up's care of the data directory: the program's own files are put in
// place from the shipped copies, never written through a link that stands in
// their place, and what cannot be put in place is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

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
    bool operator==(const Node&) const = default;
};

Node node_at(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    Node n{true, static_cast<mode_t>(st.st_mode & S_IFMT), st.st_rdev, {}};
    if (S_ISREG(st.st_mode))
        n.bytes = read_file(path);
    return n;
}

mode_t name_type(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<mode_t>(st.st_mode & S_IFMT) : 0;
}

// A link in place of each of the program's own files, to each kind of thing a
// link can name: the program runs (the quotation is shown), the link is
// replaced by the shipped copy, and what it named is as it was.
TEST(Startup, ALinkInPlaceOfAnOwnFileIsReplacedAndWhatItNamesIsLeftAlone) {
    struct Target {
        const char* what;
        std::function<std::string(const std::string& top)> make;  // the link's target
    };
    const Target targets[] = {
        {"a file of the user's",
         [](const std::string& top) {
             write_file(top + "/notes.txt", "the user's own notes\n");
             return top + "/notes.txt";
         }},
        {"a device node", [](const std::string&) { return std::string("/dev/null"); }},
        {"nothing (dangling)", [](const std::string& top) { return top + "/nowhere/none"; }},
        {"a folder",
         [](const std::string& top) {
             EXPECT_EQ(::mkdir((top + "/folder").c_str(), 0700), 0);
             return top + "/folder";
         }},
    };
    for (const char* own : {"OVL0001.OVL", "OVL0003.OVL", "OVL0004.OVL", "OVL0005.OVL"}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(own) + " -> " + t.what);
            TempDir top;
            const std::string data = top.file("data");
            ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
            const std::string target = t.make(top.path());
            const Node before = node_at(target);
            ASSERT_EQ(::symlink(target.c_str(), (data + "/" + own).c_str()), 0);

            const auto r = run_headless("key Enter\nchoose INSPIRATIONS\nkey Right\nkey Enter\n", data);
            EXPECT_EQ(r.exit_code, 3) << r.output;
            EXPECT_EQ(node_at(target), before);
            EXPECT_EQ(name_type(data + "/" + own), S_IFREG);
            EXPECT_EQ(read_file(data + "/" + own), read_file(kShare + "/" + own));
            EXPECT_EQ(name_type(top.file("nowhere")), 0u);
        }
    }
}

// A folder or a FIFO under an own file's name is not a file the program can
// replace without harm: it stays, the user is told, and the program runs.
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

}  // namespace
}  // namespace notionex
