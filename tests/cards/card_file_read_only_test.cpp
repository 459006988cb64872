// A card file opened only to be read: on a medium that cannot be written it
// opens, its cards read, every change is refused and nothing on the medium
// changes; other readers may have it open at once, a writer may not.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "cards/card_test_support.h"
#include "read_only_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::titles_of;

// An idea file of three cards at /d/IDEAS.CRD, left open after a fourth card
// was appended when `left_open` (the program stopped before closing it).
std::unique_ptr<MemoryFileSystem> disk_with_ideas(bool left_open) {
    // The disk is declared before the CardFile that refers to it, so it outlives it on both ways
    // out.
    auto mem = std::make_unique<MemoryFileSystem>();
    (void)mem->create_directories("/d");
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(*mem, clock);
    EXPECT_EQ(file.open(CardOpenMode::Create, "/d/IDEAS.CRD", layout), OpenStatus::Success);
    testing::append_titles(file, layout, {"One", "Two", "Three"});
    EXPECT_EQ(file.close(), CloseStatus::Success);
    if (!left_open)
        return mem;
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, "/d/IDEAS.CRD", layout), OpenStatus::Success);
    testing::append_titles(file, layout, {"Four"});
    // The snapshot is made before `file` is destroyed, so whatever the destructor writes goes to
    // `mem` and not to the copy returned: "Four" is on it, in a file that was not closed.
    return mem->snapshot();  // as the disk is at that moment; no lock held
}

TEST(CardFileReadOnly, AFileOnAMediumThatCannotBeWrittenIsReadAndNothingChanges) {
    for (const bool left_open : {false, true}) {
        SCOPED_TRACE(left_open ? "left open by a program that stopped" : "closed");
        const std::unique_ptr<MemoryFileSystem> mem = disk_with_ideas(left_open);
        // Names and bytes are taken from `mem` itself, under the read-only wrapper, so that the
        // comparison at the end sees the medium.
        std::vector<std::string> names_before;
        std::vector<DirEntry> entries;
        ASSERT_TRUE(mem->list_directory("/d", &entries).is_ok());
        for (const DirEntry& e : entries)
            names_before.push_back(e.name);
        const std::vector<uint8_t> bytes_before = mem->contents("/d/IDEAS.CRD");

        testing::ReadOnlyFileSystem fs(*mem);
        VirtualClock clock(testing::test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        // OpenOrCreate needs write access even though the file exists. The same CardFile is then
        // opened again, so a refused open must leave it fit for another.
        EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/d/IDEAS.CRD", layout), OpenStatus::CannotCreate)
            << "it cannot be opened for writing";
        ASSERT_EQ(file.open(CardOpenMode::ReadOnly, "/d/IDEAS.CRD", layout), OpenStatus::Success);
        EXPECT_TRUE(file.is_read_only());
        // The file left open must show "Four" as well, without a recovered file being written for
        // it.
        const std::vector<std::string> expected =
            left_open ? std::vector<std::string>{"One", "Two", "Three", "Four"}
                      : std::vector<std::string>{"One", "Two", "Three"};
        EXPECT_EQ(titles_of(file, layout), expected);

        (void)file.move(MoveMode::First);
        // The move to the first card gives replace and remove a card to act on, so being read-only
        // is what refuses them.
        EXPECT_EQ(file.append(), CardStatus::ChangeNotAllowed);
        EXPECT_EQ(file.replace(), CardStatus::ChangeNotAllowed);
        EXPECT_EQ(file.remove(), CardStatus::ChangeNotAllowed);
        EXPECT_EQ(file.append_all(layout.buffer()), CardStatus::ChangeNotAllowed);
        EXPECT_EQ(file.pack(), PackStatus::ChangeNotAllowed);
        EXPECT_EQ(file.count_and_position().count, expected.size());
        EXPECT_EQ(file.close(), CloseStatus::Success);

        // Compared after close, so a header or index written while closing would show too.
        EXPECT_EQ(mem->contents("/d/IDEAS.CRD"), bytes_before);
        entries.clear();
        ASSERT_TRUE(mem->list_directory("/d", &entries).is_ok());
        EXPECT_EQ(entries.size(), names_before.size()) << "no work file made, none removed";
    }
}

TEST(CardFileReadOnly, ReadersShareTheFileAndAWriterHasItAlone) {
    const std::unique_ptr<MemoryFileSystem> mem = disk_with_ideas(false);
    VirtualClock clock(testing::test_moment());
    // Each CardFile has a layout of its own, since append and replace take the card from the
    // layout given to open.
    CardLayout a_layout = CardLayout::ideas(), b_layout = CardLayout::ideas(), w_layout = CardLayout::ideas();
    CardFile a(*mem, clock), b(*mem, clock), writer(*mem, clock);
    ASSERT_EQ(a.open(CardOpenMode::ReadOnly, "/d/IDEAS.CRD", a_layout), OpenStatus::Success);
    EXPECT_EQ(b.open(CardOpenMode::ReadOnly, "/d/IDEAS.CRD", b_layout), OpenStatus::Success);
    // Refused while both readers hold the file; the same `writer` gets it once the two are closed.
    EXPECT_EQ(writer.open(CardOpenMode::OpenExisting, "/d/IDEAS.CRD", w_layout), OpenStatus::InUse);
    EXPECT_EQ(a.close(), CloseStatus::Success);
    EXPECT_EQ(b.close(), CloseStatus::Success);
    ASSERT_EQ(writer.open(CardOpenMode::OpenExisting, "/d/IDEAS.CRD", w_layout), OpenStatus::Success);
    EXPECT_EQ(a.open(CardOpenMode::ReadOnly, "/d/IDEAS.CRD", a_layout), OpenStatus::InUse);
    EXPECT_EQ(writer.close(), CloseStatus::Success);
}

// The program's own files are opened without following a link at their name:
// what the link names (here a user's idea file) is not opened at all.
TEST(CardFileReadOnly, ALinkAtTheNameIsRefusedWhereLinksAreNotFollowed) {
    testing::TempDir dir;
    const std::string ideas = dir.file("IDEAS.CRD"), link = dir.file("QUOTER.CRD");
    {
        // The block closes and destroys this CardFile before `before` is taken, so nothing it does
        // can move the file's times later.
        VirtualClock clock(testing::test_moment());
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, ideas, layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"One"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    // The link names a whole card file, so a refusal below comes from the link and not from the
    // contents.
    ASSERT_EQ(::symlink(ideas.c_str(), link.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(ideas.c_str(), &before), 0);
    VirtualClock clock(testing::test_moment());
    // OpenOrCreate must neither follow the link nor take the name as free and create a file there.
    for (const CardOpenMode mode :
         {CardOpenMode::ReadOnly, CardOpenMode::OpenExisting, CardOpenMode::OpenOrCreate}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        file.set_at_name(AtName::RefuseLink);
        // The status alone does not tell a link from a file with a damaged index; last_problem
        // does.
        EXPECT_EQ(file.open(mode, link, layout), OpenStatus::NotCardFile);
        EXPECT_EQ(file.last_problem(), FileProblem::NotRegularFile);
    }
    struct stat after {};
    ASSERT_EQ(::stat(ideas.c_str(), &after), 0);
    // The change time moves with a write to the contents or the metadata, extended attributes
    // included, and reading leaves it alone, so it shows more than an equal size could.
    EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "not even a note was written to it";
    EXPECT_EQ(testing::read_file(ideas).size(), static_cast<size_t>(before.st_size));
}

}  // namespace
}  // namespace notionex
