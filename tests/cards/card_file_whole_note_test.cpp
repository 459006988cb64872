// A card file that open found whole is noted so, with the version of the
// file that was checked: opened again unchanged, its cards are not read
// again; changed in any way since, even at once and in place, they are.

#include <gtest/gtest.h>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "platform/base/little_endian.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::test_moment;

// Where the line count of card 1's description lies, and a count above the
// layout's 35: what open refuses as inconsistent.
constexpr uint64_t kCard1LineCount = 26 + 3748 + 89 + 6;
constexpr std::array<uint8_t, 2> kTooManyLines = {36, 0};
constexpr const char* kFault =
    "inconsistent: card 1 has a field with more lines than it can hold (IDEA_DESCRIPTION: 36, at most 35)";

void make_file(FileSystem& fs, const std::string& path) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success);
    append_titles(file, layout, {"one", "two"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

OpenStatus open_and_close(FileSystem& fs, const std::string& path, std::string* reason = nullptr) {
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    const OpenStatus st = file.open(CardOpenMode::OpenExisting, path, layout);
    if (reason != nullptr) {
        *reason = file.last_reason();
    }
    if (st == OpenStatus::Success) {
        EXPECT_EQ(file.close(), CloseStatus::Success);
    }
    return st;
}

// The note is what spares the reading: a damage the file's time does not
// show goes unseen (so the cards were not read), one made by an ordinary
// write right after is found.
TEST(CardFileWholeNoteTest, AnUnchangedFileIsNotReadAgainAChangedOneIs) {
    MemoryFileSystem fs;
    make_file(fs, "IDEAS.CRD");
    fs.overwrite_unseen("IDEAS.CRD", kCard1LineCount, kTooManyLines);
    EXPECT_EQ(open_and_close(fs, "IDEAS.CRD"), OpenStatus::Success);

    std::unique_ptr<File> f;
    ASSERT_TRUE(fs.open("IDEAS.CRD", OpenMode::OpenExisting, Access::ReadWrite, &f).is_ok());
    ASSERT_TRUE(f->write_at(kCard1LineCount, kTooManyLines).is_ok());
    f.reset();
    std::string reason;
    EXPECT_EQ(open_and_close(fs, "IDEAS.CRD", &reason), OpenStatus::NotCardFile);
    EXPECT_EQ(reason, kFault);
}

// A card buffer that is not whole, stored by the handle, leaves the file
// un-noted: the next open reads the cards and finds it.
TEST(CardFileWholeNoteTest, AFileGivenACardThatIsNotWholeIsCheckedAgain) {
    MemoryFileSystem fs;
    make_file(fs, "IDEAS.CRD");
    {
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "IDEAS.CRD", layout), OpenStatus::Success);
        file.move(MoveMode::First);
        ASSERT_EQ(file.read(), CardStatus::Success);
        store_u16(layout.buffer(), 89 + 6, 36);
        ASSERT_EQ(file.replace(), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    std::string reason;
    EXPECT_EQ(open_and_close(fs, "IDEAS.CRD", &reason), OpenStatus::NotCardFile);
    EXPECT_EQ(reason, kFault);
}

// On the host: a file damaged in place, at the same size, at once after the
// program closed it (within one tick of a coarse clock) is still found; so
// is one damaged after a read-only session noted it.
TEST(CardFileWholeNoteTest, OnTheHostADamageMadeAtOnceAfterCloseIsFound) {
    testing::TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    make_file(FileSystem::real(), path);
    {
        std::unique_ptr<File> f;
        ASSERT_TRUE(FileSystem::real().open(path, OpenMode::OpenExisting, Access::ReadWrite, &f).is_ok());
        std::vector<uint8_t> note;
        if (!f->read_note("notionex.checked", &note).is_ok() || note.empty()) {
            GTEST_SKIP() << "this file system keeps no notes";
        }
        ASSERT_TRUE(f->write_at(kCard1LineCount, kTooManyLines).is_ok());
    }
    std::string reason;
    EXPECT_EQ(open_and_close(FileSystem::real(), path, &reason), OpenStatus::NotCardFile);
    EXPECT_EQ(reason, kFault);
}

}  // namespace
}  // namespace notionex
