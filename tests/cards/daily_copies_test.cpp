// The copy of every day that is kept of an idea file before its first change
// of the day.

#include "cards/daily_copies.h"

#include <gtest/gtest.h>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::fill_idea;
using testing::test_moment;
using testing::titles_in;

constexpr const char* kPath = "/d/IDEAS.CRD";
constexpr const char* kBackups = "/d/BACKUPS";
constexpr int kDayMs = 24 * 60 * 60 * 1000;
using Titles = std::vector<std::string>;

// A file of one card whose changes get the daily copies, as the program's
// active file has them.
class DailyCopiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs.create_directories("/d").is_ok());
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, {"first"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }

    // Opens the file, appends a card titled `title` and closes it again.
    void add(const std::string& title) {
        CardFile file(fs, clock);
        file.set_before_first_change(
            [&](const std::string& path, File& data) { ASSERT_TRUE(copies.keep(path, data).is_ok()); });
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, {title});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }

    std::vector<std::string> copy_names() { return copies.copies_of("IDEAS.CRD"); }

    VirtualClock clock{test_moment()};
    MemoryFileSystem fs;
    CardLayout layout = CardLayout::ideas();
    DailyCopies copies{fs, clock, kBackups};
};

TEST(DailyCopyName, CarriesTheDateBeforeTheExtension) {
    DateTime day = test_moment();
    EXPECT_EQ(daily_copy_name("IDEAS.CRD", day), "IDEAS-1992-03-14.CRD");
    EXPECT_EQ(daily_copy_name("MY.OLD.IDEAS.CRD", day), "MY.OLD.IDEAS-1992-03-14.CRD");
    EXPECT_EQ(daily_copy_name("NOTES", day), "NOTES-1992-03-14");
}

TEST_F(DailyCopiesTest, TheFirstChangeOfADayCopiesTheFileAsItWas) {
    const std::vector<uint8_t> before = fs.contents(kPath);
    add("second");
    ASSERT_EQ(copy_names(), (std::vector<std::string>{"IDEAS-1992-03-14.CRD"}));
    EXPECT_TRUE(fs.contents("/d/BACKUPS/IDEAS-1992-03-14.CRD") == before) << "byte for byte";
    EXPECT_EQ(titles_in(fs, "/d/BACKUPS/IDEAS-1992-03-14.CRD"), Titles{"first"});
    // Later changes of the same day leave it as it is.
    add("third");
    ASSERT_EQ(copy_names().size(), 1u);
    EXPECT_TRUE(fs.contents("/d/BACKUPS/IDEAS-1992-03-14.CRD") == before);
    // The next day's first change copies the file as the day before left it.
    const std::vector<uint8_t> yesterday = fs.contents(kPath);
    clock.sleep_ms(kDayMs);
    add("fourth");
    EXPECT_TRUE(fs.contents("/d/BACKUPS/IDEAS-1992-03-15.CRD") == yesterday);
    EXPECT_EQ(titles_in(fs, kPath), (Titles{"first", "second", "third", "fourth"}));
}

TEST_F(DailyCopiesTest, AFileOnlyReadOrEmptyIsNotCopied) {
    CardFile file(fs, clock);
    file.set_before_first_change([&](const std::string& path, File& data) { (void)copies.keep(path, data); });
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    ASSERT_TRUE(file.prepare_changes().is_ok());
    EXPECT_EQ(file.read(), CardStatus::Success);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // A new file's first idea: nothing was there to keep.
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/d/NEW.CRD", layout), OpenStatus::Success);
    append_titles(file, layout, {"new"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_FALSE(fs.directory_exists(kBackups));
}

TEST_F(DailyCopiesTest, TheFifteenthDayDropsTheOldest) {
    for (int day = 0; day < 15; ++day) {
        add("day " + std::to_string(day));
        clock.sleep_ms(kDayMs);
    }
    const std::vector<std::string> names = copy_names();
    ASSERT_EQ(names.size(), kDailyCopiesKept);
    EXPECT_EQ(names.front(), "IDEAS-1992-03-15.CRD");
    EXPECT_EQ(names.back(), "IDEAS-1992-03-28.CRD");
    // The copies of another file, and what else the folder holds, stay.
    fs.set_contents("/d/BACKUPS/IDEAS-OLD-1992-01-01.CRD", {1});
    fs.set_contents("/d/BACKUPS/notes.txt", {2});
    add("day 15");
    EXPECT_EQ(copy_names().size(), kDailyCopiesKept);
    EXPECT_TRUE(fs.file_exists("/d/BACKUPS/IDEAS-OLD-1992-01-01.CRD"));
    EXPECT_TRUE(fs.file_exists("/d/BACKUPS/notes.txt"));
}

TEST_F(DailyCopiesTest, ANameTakenForTodayIsLeftAlone) {
    ASSERT_TRUE(fs.create_directories("/d/BACKUPS/IDEAS-1992-03-14.CRD").is_ok());
    add("second");
    EXPECT_TRUE(fs.directory_exists("/d/BACKUPS/IDEAS-1992-03-14.CRD"));
    EXPECT_EQ(titles_in(fs, kPath), (Titles{"first", "second"}));
}

// A stop at every request of the copy, the power lost or not: the file and
// the older copies are whole, and today's copy is either not there or whole.
TEST_F(DailyCopiesTest, AStopDuringTheCopyLeavesTheFileAndTheOlderCopiesWhole) {
    add("second");
    clock.sleep_ms(kDayMs);
    add("third");
    clock.sleep_ms(kDayMs);
    const std::vector<uint8_t> file = fs.contents(kPath);
    const auto older = [&](MemoryFileSystem& m) {
        return std::vector{m.contents("/d/BACKUPS/IDEAS-1992-03-14.CRD"),
                           m.contents("/d/BACKUPS/IDEAS-1992-03-15.CRD")};
    };
    const auto older_before = older(fs);
    bool finished = false;
    for (uint64_t calls = 0; !finished; ++calls) {
        for (bool power_lost : {false, true}) {
            auto mem = fs.snapshot();
            FaultInjectingFileSystem faulty(*mem);
            std::unique_ptr<File> data;
            ASSERT_TRUE(
                faulty
                    .open_locked(kPath, OpenMode::OpenExisting, Access::ReadWrite, LockKind::Exclusive, &data)
                    .is_ok());
            faulty.fail_all_after(calls);
            DailyCopies stopping(faulty, clock, kBackups);
            finished = stopping.keep(kPath, *data).is_ok();
            data.reset();
            if (power_lost)
                mem->drop_unsynced_data();
            const std::string at =
                "stopped after " + std::to_string(calls) + (power_lost ? ", power lost" : "");
            EXPECT_TRUE(mem->contents(kPath) == file) << at;
            EXPECT_TRUE(older(*mem) == older_before) << at;
            const std::string today = "/d/BACKUPS/IDEAS-1992-03-16.CRD";
            if (mem->file_exists(today)) {
                EXPECT_TRUE(mem->contents(today) == file) << at;
            } else {
                EXPECT_FALSE(finished) << at << ": reported made, not there";
            }
            for (const std::string& name : mem->file_names()) {
                if (name.starts_with("/d/BACKUPS/")) {
                    EXPECT_TRUE(name.starts_with("/d/BACKUPS/IDEAS-1992-03-1") || name.ends_with(".~NX"))
                        << at << ": " << name;
                }
            }
            // What a stopped copy left is gone at the next.
            DailyCopies next(*mem, clock, kBackups);
            std::unique_ptr<File> again;
            ASSERT_TRUE(mem->open(kPath, OpenMode::OpenExisting, Access::ReadOnly, &again).is_ok());
            ASSERT_TRUE(next.keep(kPath, *again).is_ok()) << at;
            EXPECT_TRUE(mem->contents(today) == file) << at;
            for (const std::string& name : mem->file_names())
                EXPECT_FALSE(name.ends_with(".~NX")) << at << ": " << name;
        }
        ASSERT_LT(calls, 200u) << "the copy never finished";
    }
}

}  // namespace
}  // namespace notionex
