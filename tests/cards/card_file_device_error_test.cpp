// Device errors (disk full, read-only medium) are put to the handler: Try Again
// repeats the request, Cancel fails the operation and loses nothing.

#include <gtest/gtest.h>

#include <set>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::fill_idea;
using testing::test_moment;
using testing::titles_in;
using testing::titles_of;
using testing::work_files;

constexpr const char* kPath = "/e/IDEAS.CRD";

// Answers as told; with `free_space`, clears the faults first, as a user would
// who makes room on the disk before choosing Try Again.
class ScriptedHandler : public DeviceErrorHandler {
  public:
    explicit ScriptedHandler(FaultInjectingFileSystem& fs) : m_fs(fs) {}
    // Notes the request first, then clears the faults while the caller still waits, so that the
    // repeat after TryAgain meets a working device. TryAgain without `free_space` would leave a
    // lasting fault in place, and the same request could come back without end. The file name is
    // copied because a string_view does not own its text.
    DeviceErrorAnswer on_device_error(const FsStatus& status, std::string_view file) override {
        seen.push_back(status.code());
        files.insert(std::string(file));
        if (free_space) {
            m_fs.clear();
        }
        return answer;
    }
    // Cancel by default, so a test that sets nothing sees the operation fail instead of being
    // repeated.
    DeviceErrorAnswer answer = DeviceErrorAnswer::Cancel;
    bool free_space = false;
    // Keeps order and repeats, so a test can tell one question from two; the set below folds
    // repeated names into one.
    std::vector<FsCode> seen;
    std::set<std::string> files;  // the user's files named

  private:
    FaultInjectingFileSystem& m_fs;
};

class DeviceErrorTest : public ::testing::Test {
  protected:
    // Leaves the file open with two cards and no fault set, which is where the tests of this
    // fixture begin. EXPECT is used because the ASSERT macros return from the function and cannot
    // be used in a constructor.
    DeviceErrorTest() : fs(mem), handler(fs), file(fs, clock, &handler) {
        (void)mem.create_directories("/e");
        EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, {"one", "two"});
    }
    // The order of these members matters: `fs` is built on `mem`, `handler` on `fs`, and `file` on
    // `fs`, `clock` and `handler`. Destruction runs the other way, so `file` goes while the things
    // it was given still exist.
    MemoryFileSystem mem;
    FaultInjectingFileSystem fs;
    ScriptedHandler handler;
    VirtualClock clock{test_moment()};
    CardLayout layout = CardLayout::ideas();
    CardFile file;
};

TEST_F(DeviceErrorTest, TryAgainAfterFreeingSpaceSavesTheCard) {
    // 100 bytes are fewer than one card record takes, so the space runs out during the append.
    fs.fail_writes_after(100);
    handler.answer = DeviceErrorAnswer::TryAgain;
    handler.free_space = true;
    file.move(MoveMode::End);
    fill_idea(layout, "three");
    ASSERT_EQ(file.append(), CardStatus::Success);
    // Exactly one question: the repeated request went through.
    EXPECT_EQ(handler.seen, (std::vector<FsCode>{FsCode::NoSpace}));
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(mem, kPath), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(DeviceErrorTest, CancelFailsEachChangeAndLosesNothing) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        bool pack_fails = true;
    };
    const Case cases[] = {
        {"disk full at once", [&] { fs.fail_writes_after(0); }},
        {"disk full within the record", [&] { fs.fail_writes_after(1000); }},
        {"write-protected", [&] { fs.fail(FsOp::Write, FsCode::ReadOnlyFs); }},
        {"sync fails", [&] { fs.fail(FsOp::Sync, FsCode::IoError); }},
        {"the journal cannot be written",
         [&] {
             fs.set_path_filter([](const std::string& path) { return path.ends_with(kWorkJournalSuffix); });
             fs.fail(FsOp::Write, FsCode::IoError);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler.seen.clear();
        handler.files.clear();
        c.fault();
        file.move(MoveMode::ToNumber, 1);
        fill_idea(layout, "changed");
        EXPECT_EQ(file.append(), CardStatus::WriteIncomplete);
        EXPECT_EQ(file.replace(), CardStatus::WriteIncomplete);
        EXPECT_EQ(file.remove(), CardStatus::WriteIncomplete);
        if (c.pack_fails) {
            EXPECT_EQ(file.pack(), PackStatus::Failed);
        }
        EXPECT_FALSE(handler.seen.empty());
        // The card file is named, not the work file a request was on.
        EXPECT_EQ(handler.files, std::set<std::string>{kPath});
        fs.clear();
        EXPECT_EQ(file.count_and_position().count, 2u);
        EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"one", "two"}));
    }
    EXPECT_EQ(work_files(mem).size(), 2u) << "only the work index file and its journal";
    // The file still takes changes once the device is back.
    file.move(MoveMode::End);
    fill_idea(layout, "three");
    ASSERT_EQ(file.append(), CardStatus::Success);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(mem, kPath), (std::vector<std::string>{"one", "two", "three"}));
}

// The journal's sync fails (and the user cancels): each change is reported as
// failed, though its entry may stand in the journal for a program that stops
// now. Once the device is back, the next change is written over it, so that
// neither a stop (no power lost: what was written stays) nor the close brings
// a failed change back, and the bytes of a longer failed entry left behind a
// shorter one never read as a change.
TEST_F(DeviceErrorTest, AFailedChangeInTheJournalIsWrittenOverByTheNextOne) {
    // A work index of both cards, and a change in its journal before the
    // ones that fail (the journal stays smaller than the index, so no fresh
    // work index is started on the way).
    ASSERT_EQ(file.close(), CloseStatus::Success);
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
    file.move(MoveMode::ToNumber, 2);
    fill_idea(layout, "two, revised");
    ASSERT_EQ(file.replace(), CardStatus::Success);
    const std::string work_index = file.work_index_path();
    fs.set_path_filter([](const std::string& path) { return path.ends_with(kWorkJournalSuffix); });
    fs.fail(FsOp::Sync, FsCode::IoError);
    file.move(MoveMode::ToNumber, 1);
    fill_idea(layout, "changed");
    EXPECT_EQ(file.append(), CardStatus::WriteIncomplete);
    EXPECT_EQ(file.replace(), CardStatus::WriteIncomplete);
    EXPECT_EQ(file.remove(), CardStatus::WriteIncomplete);
    std::vector<uint8_t> records;
    for (const char* title : {"x", "y", "z"}) {
        fill_idea(layout, title);
        records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
    }
    EXPECT_EQ(file.append_all(records), CardStatus::WriteIncomplete);
    EXPECT_EQ(handler.seen, std::vector<FsCode>(4, FsCode::IoError));
    fs.clear();
    EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"one", "two, revised"}));
    file.move(MoveMode::First);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    ASSERT_EQ(file.work_index_path(), work_index);
    EXPECT_EQ(titles_in(*mem.snapshot(), kPath), (std::vector<std::string>{"two, revised"}))
        << "after a stop";
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(mem, kPath), (std::vector<std::string>{"two, revised"}));
}

// Cards appended for close to commit are written without a sync; when the
// sync that is to make them durable fails, they are not at hand to be written
// again, so no Try Again can make them good: the handle makes no more changes
// and close leaves the file as its last durable change made it.
TEST_F(DeviceErrorTest, AFailedSyncOfCardsLeftToCloseStopsTheChanges) {
    handler.answer = DeviceErrorAnswer::TryAgain;
    fill_idea(layout, "batch");
    const std::vector<uint8_t> record(layout.buffer().begin(), layout.buffer().end());
    ASSERT_EQ(file.append_all(record, CardFile::Commit::AtClose), CardStatus::Success);
    fs.fail(FsOp::Sync, FsCode::IoError, 0, 1);
    fill_idea(layout, "three");
    file.move(MoveMode::End);
    EXPECT_EQ(file.append(), CardStatus::WriteIncomplete);
    EXPECT_EQ(fs.injected_failures(), 1u);
    EXPECT_TRUE(handler.seen.empty()) << "no Try Again is offered that could not make it good";
    // The device is back, but the handle stays stopped.
    file.move(MoveMode::ToNumber, 1);
    EXPECT_EQ(file.append(), CardStatus::WriteIncomplete);
    EXPECT_EQ(file.replace(), CardStatus::WriteIncomplete);
    EXPECT_EQ(file.remove(), CardStatus::WriteIncomplete);
    EXPECT_EQ(file.pack(), PackStatus::Failed);
    EXPECT_EQ(file.close(), CloseStatus::IndexNotWritten);
    mem.drop_unsynced_data();
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"one", "two"}));
}

// AccessDenied fails the append without a question, unlike NoSpace, ReadOnlyFs and IoError in the
// tests above, which do reach the handler.
TEST_F(DeviceErrorTest, OtherErrorsAreNotOffered) {
    fs.fail(FsOp::Write, FsCode::AccessDenied);
    fill_idea(layout, "x");
    EXPECT_EQ(file.append(), CardStatus::WriteIncomplete);
    EXPECT_TRUE(handler.seen.empty());
}

TEST_F(DeviceErrorTest, CloseThatCannotWriteBackKeepsTheWorkIndex) {
    fs.fail(FsOp::Truncate, FsCode::IoError);
    // Although the index could not be written back, the object counts as closed afterwards. The
    // work files have to stay, as the next open restores the index from them.
    EXPECT_EQ(file.close(), CloseStatus::IndexNotWritten);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(work_files(mem).size(), 2u) << "the work index file and its journal";
    fs.clear();
    // The next open finds the file left open and restores it from the work index.
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    // Tells a restore from the work index apart from a rebuild out of the records, which could
    // give the same titles.
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

// No handler is passed here, so the errors go straight to the result. The limit of 1000 bytes
// falls inside the 3748-byte layout block, so creation breaks off with the file only begun.
TEST(CardFileCreationTest, ANewFileThatCannotBeWrittenLeavesNothingBehind) {
    MemoryFileSystem mem;
    (void)mem.create_directories("/c");
    FaultInjectingFileSystem fs(mem);
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    fs.fail_writes_after(1000);
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/NEW.CRD", layout), OpenStatus::WriteFailed);
    EXPECT_TRUE(mem.file_names().empty());

    // Create over an existing file: the old file stays whole until the new one is.
    fs.clear();
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/OLD.CRD", layout), OpenStatus::Success);
    testing::append_titles(file, layout, {"keep me"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
    const auto before = mem.contents("/c/OLD.CRD");
    // Fails the sync, not the write: until the new file is known to be on the device, it must not
    // take the place of the old one.
    fs.fail(FsOp::Sync, FsCode::NoSpace);
    EXPECT_EQ(file.open(CardOpenMode::Create, "/c/OLD.CRD", layout), OpenStatus::WriteFailed);
    EXPECT_TRUE(mem.contents("/c/OLD.CRD") == before);
    // The full list of names, so a half-made new file left beside the old one would be noticed.
    EXPECT_EQ(mem.file_names(), (std::vector<std::string>{"/c/OLD.CRD"}));
}

}  // namespace
}  // namespace notionex
