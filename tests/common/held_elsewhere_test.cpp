// The active file when a sync engine brought the work files of another
// machine that has it open, and the daily copy the program keeps of it.

#include <gtest/gtest.h>

#include "../cards/card_test_support.h"
#include "common/active_file.h"
#include "common/held_elsewhere_question.h"
#include "common/program.h"
#include "files/file_test_support.h"
#include "platform/base/machine.h"
#include "platform/display/file_dialog.h"

namespace notionex {
namespace {

using Titles = std::vector<std::string>;
constexpr const char* kPath = "/d/IDEAS.CRD";

// The disk of this machine ("desk") after the sync engine brought IDEAS.CRD,
// which "far-away" has open with a card added and a card changed.
class HeldElsewhereTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MemoryFileSystem there;
        ASSERT_TRUE(there.create_directories("/d").is_ok());
        FakeMachine far("far-away", 0xAA);
        CardLayout layout = CardLayout::ideas();
        CardFile file(there, clock);
        file.set_machine(far);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"one", "two"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"three"});
        disk = there.snapshot();
        made = std::make_unique<Program>(display, *disk, clock, "/d");
        made->active_file = "IDEAS   .CRD";
        made->active_card.set_machine(desk);
        presenter.attach(&display.frame_buffer());
    }

    bool work_files_there() { return !testing::work_files(*disk).empty(); }

    VirtualClock clock{testing::test_moment()};
    std::unique_ptr<MemoryFileSystem> disk;
    FakeMachine desk{"desk", 0xBB};
    testing::ScriptedPresenter presenter;
    Display display{presenter};
    std::unique_ptr<Program> made;
};

TEST_F(HeldElsewhereTest, APanelNamesTheMachineAndReadOnlyReadsItAsItIsThere) {
    const std::vector<uint8_t> before = disk->contents(kPath);
    std::string shown;
    presenter.then([&] {
        // The panel's third line, 20 pixels in and 54 down from its corner.
        const int x = 14 * kCellSize + 20, y = 11 * kCellSize + 54;
        shown = testing::text_mismatch(display.frame_buffer(),
                                       {{x - 4, y, x + 300, y + font(FontId::HelvNarrow8pt).height - 1},
                                        15,
                                        FontId::HelvNarrow8pt,
                                        x,
                                        y,
                                        "Machine far-away, since 1992-03-14 09:26"});
    });
    presenter.choose(std::string(kReadItOnly));
    ASSERT_TRUE(open_active_file(*made, FileUse::Read));
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(made->active_card.is_read_only());
    EXPECT_EQ(testing::titles_of(made->active_card, made->ideas), (Titles{"one", "two", "three"}));
    close_active_file(*made);
    // The next flow that reads it does not ask again (the presenter has no
    // answer left: a question would end the program).
    ASSERT_TRUE(open_active_file(*made, FileUse::Read));
    EXPECT_TRUE(made->active_card.is_read_only());
    close_active_file(*made);
    EXPECT_TRUE(disk->contents(kPath) == before);
    EXPECT_TRUE(work_files_there());
}

TEST_F(HeldElsewhereTest, CancelLeavesItAndTakingItOverRecoversIt) {
    const std::vector<uint8_t> before = disk->contents(kPath);
    presenter.choose(std::string(kLeaveItAlone));
    EXPECT_FALSE(open_active_file(*made, FileUse::Change));
    EXPECT_FALSE(made->active_card.is_open());
    EXPECT_TRUE(disk->contents(kPath) == before);
    // A flow that changes the file asks again; read only does not start it.
    presenter.choose(std::string(kReadItOnly));
    EXPECT_FALSE(open_active_file(*made, FileUse::Change));
    EXPECT_TRUE(disk->contents(kPath) == before);
    presenter.choose(std::string(kTakeItOver));
    ASSERT_TRUE(open_active_file(*made, FileUse::Change));
    EXPECT_FALSE(made->active_card.is_read_only());
    EXPECT_TRUE(made->active_card.last_recovery().rewritten);
    EXPECT_EQ(testing::titles_of(made->active_card, made->ideas), (Titles{"one", "two", "three"}));
    close_active_file(*made);
    // It is this machine's now: opened without a question.
    ASSERT_TRUE(open_active_file(*made, FileUse::Change));
    EXPECT_FALSE(made->active_card.is_read_only());
    close_active_file(*made);
}

// The program's active file gets its copy of the day before its first
// change, and the picker reaches the copies as idea files.
TEST(DailyCopy, TheActiveFileIsCopiedBeforeItsFirstChangeAndThePickerReachesTheCopy) {
    MemoryFileSystem fs;
    VirtualClock clock{testing::test_moment()};
    {
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        ASSERT_TRUE(fs.create_directories("/d").is_ok());
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        testing::append_titles(file, layout, {"kept"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    const std::vector<uint8_t> before = fs.contents(kPath);
    testing::ScriptedPresenter presenter;
    Display display(presenter);
    Program program(display, fs, clock, "/d");
    program.active_file = "IDEAS   .CRD";
    ASSERT_TRUE(open_active_file(program, FileUse::Change));
    EXPECT_FALSE(fs.directory_exists("/d/BACKUPS")) << "made at the first change, not at the open";
    testing::fill_idea(program.ideas, "typed today");
    program.active_card.move(MoveMode::End);
    ASSERT_EQ(program.active_card.append(), CardStatus::Success);
    close_active_file(program);
    const std::string copy = "/d/BACKUPS/IDEAS-1992-03-14.CRD";
    EXPECT_TRUE(fs.contents(copy) == before);

    const DialogListing data = list_dialog_entries(fs, "/d", "*.CRD");
    const auto has = [](const DialogListing& l, const std::string& name, DialogEntryKind kind) {
        return std::any_of(l.entries.begin(), l.entries.end(),
                           [&](const DialogEntry& e) { return e.name == name && e.kind == kind; });
    };
    EXPECT_TRUE(has(data, "BACKUPS", DialogEntryKind::Folder));
    EXPECT_TRUE(
        has(list_dialog_entries(fs, "/d/BACKUPS", "*.CRD"), "IDEAS-1992-03-14.CRD", DialogEntryKind::File));
    // Picked, the copy is an idea file like any other.
    set_active_file(program, "/d/BACKUPS/IDEAS-1992-03-14.CRD", copy);
    ASSERT_TRUE(open_active_file(program, FileUse::Read));
    EXPECT_EQ(testing::titles_of(program.active_card, program.ideas), Titles{"kept"});
    close_active_file(program);
}

}  // namespace
}  // namespace notionex
