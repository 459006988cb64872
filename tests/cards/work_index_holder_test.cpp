// A file left open whose work files a sync engine carried over from another
// machine: never recovered here unless taken over.

#include <gtest/gtest.h>

#include <algorithm>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/base/little_endian.h"
#include "platform/base/machine.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::fill_idea;
using testing::test_moment;
using testing::titles_in;
using testing::work_files;

constexpr const char* kPath = "/s/IDEAS.CRD";
constexpr const char* kWork = "/s/~LW~1";
using Titles = std::vector<std::string>;

// Both offsets count back from the end, so the block is found whatever the number of entries. The
// file must be at least as long as the block and the owner trailer together, because the size_t
// subtractions would wrap round on a shorter one. The callers get a copy of exactly
// kPasswordBlockSize bytes, the length their fixed-size spans need.
std::vector<uint8_t> holder_block_of(const std::vector<uint8_t>& work_index) {
    // The password block: behind the entries and the two end markers, before
    // the 68-byte owner trailer.
    const size_t end = work_index.size() - kWorkIndexOwnerSize;
    return {work_index.begin() + static_cast<ptrdiff_t>(end - kPasswordBlockSize),
            work_index.begin() + static_cast<ptrdiff_t>(end)};
}

TEST(WorkIndexHolder, IsKeptInThePasswordBlockAndReadBack) {
    WorkIndexHolder holder;
    holder.machine = FakeMachine("a-host-name-longer-than-twenty-eight-bytes", 0x5A).id();
    // The pid needs more than 16 bits and the start time has eight different bytes, so a field
    // stored too narrow or in mixed byte order would not come back equal.
    holder.process = {123456, 0x1122334455667788ull};
    holder.since = test_moment();
    const auto block = encode_work_index_holder(holder);
    const auto back = decode_work_index_holder(block);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->machine.host_name, "a-host-name-longer-than-twen") << "cut to 28 bytes";
    EXPECT_EQ(back->machine.boot_id, holder.machine.boot_id);
    EXPECT_EQ(back->process, holder.process);
    // The text stops at the minute, so the seconds are checked on their own below.
    EXPECT_EQ(holder_time_text(back->since), "1992-03-14 09:26");
    EXPECT_EQ(back->since.second, 52) << "to the even second";
    // A work index written before holders were recorded holds zeros there.
    const std::array<uint8_t, kPasswordBlockSize> zeros{};
    // No holder at all is the answer here, not a holder with an empty host name, which would be
    // judged as another machine. AWorkIndexWithoutItsMachineIsJudgedAsBefore depends on this.
    EXPECT_FALSE(decode_work_index_holder(zeros));
}

TEST(WorkIndexHolder, IsJudgedByMachineBootAndProcess) {
    // Two programs run on this machine: the one that asks, pid 77 started at 5000, and pid 80
    // started at 6000.
    FakeMachine here("desk", 0x11, {77, 5000});
    here.run({80, 6000});
    WorkIndexHolder holder;
    struct Case {
        const char* what;
        std::string host;
        uint8_t boot;
        ProcessId process;
        HolderIs expected;
    };
    // The host name decides first, then the boot id, then pid and start time together. The last
    // row shows why the name comes first: its boot id and its process both match a program running
    // here, yet the name "laptop" alone makes it another machine's.
    const Case cases[] = {
        {"another program of this machine, running", "desk", 0x11, {80, 6000}, HolderIs::ThisProgramLive},
        {"this very program (its close failed)", "desk", 0x11, {77, 5000}, HolderIs::ThisProgramGone},
        {"a program of this machine that stopped", "desk", 0x11, {81, 6000}, HolderIs::ThisProgramGone},
        {"a reused pid: another start time", "desk", 0x11, {80, 5999}, HolderIs::ThisProgramGone},
        {"this machine before a restart", "desk", 0x22, {80, 6000}, HolderIs::ThisProgramGone},
        {"another machine", "laptop", 0x22, {80, 6000}, HolderIs::OtherMachine},
        {"another machine, the same boot id", "laptop", 0x11, {80, 6000}, HolderIs::OtherMachine},
    };
    // One holder serves all rows, so the three fields that are judged are set anew on each pass.
    // Its time stays at the default and plays no part in the expected answers.
    for (const Case& c : cases) {
        holder.machine.host_name = c.host;
        holder.machine.boot_id.fill(c.boot);
        holder.process = c.process;
        EXPECT_EQ(judge_work_index_holder(holder, here), c.expected) << c.what;
    }
}

// A session on the machine "far-away" that changed a file of three cards and
// then had its work files carried here by a sync engine: `disk` is what came.
class OtherMachineTest : public ::testing::Test {
  protected:
    // Two sessions are needed: the first closes properly and leaves a file of three cards, the
    // second changes it and is still open when the disk is copied.
    void SetUp() override {
        ASSERT_TRUE(live.create_directories("/s").is_ok());
        CardLayout layout = CardLayout::ideas();
        CardFile file(live, clock);
        // Set before the open, so that the work index made by this session names far-away and not
        // the machine the test runs on.
        file.set_machine(far);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, {"one", "two", "three"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        file.move(MoveMode::ToNumber, 2);
        fill_idea(layout, "two, on the laptop");
        ASSERT_EQ(file.replace(), CardStatus::Success);
        append_titles(file, layout, {"four"});
        // Copied while the file is still open, so the work files are in it. The copy stands apart
        // from `live`, and nothing that happens when `file` goes out of scope can reach it.
        disk = live.snapshot();
    }

    // Every file of the folder, bytes and all.
    std::map<std::string, std::vector<uint8_t>> everything(const MemoryFileSystem& fs) {
        // Keyed by name, so a comparison of two of these maps notices a file added or removed as
        // well as a changed byte.
        std::map<std::string, std::vector<uint8_t>> out;
        for (const std::string& name : fs.file_names())
            out[name] = fs.contents(name);
        return out;
    }

    // The closed file held "one", "two", "three". Reading the second and fourth titles given here
    // therefore proves that the changes of the unclosed session were found.
    const Titles kThere = {"one", "two, on the laptop", "three", "four"};
    VirtualClock clock{test_moment()};
    FakeMachine far{"far-away", 0xAA};
    FakeMachine desk{"desk", 0xBB};
    MemoryFileSystem live;
    std::unique_ptr<MemoryFileSystem> disk;
};

TEST_F(OtherMachineTest, TheWorkIndexRecordsItsMachineWhereOlderProgramsDoNotLook) {
    const std::vector<uint8_t> work = disk->contents(kWork);
    // Its size and its trailer are as before: the 3 entries it was made with
    // (the journal holds the changes since), the markers, the password block,
    // the owner trailer, so earlier versions read it as they always did.
    ASSERT_EQ(work.size(), 3 * kIndexEntrySize + kIndexTrailerSize + kWorkIndexOwnerSize);
    EXPECT_EQ(load_u32(work, 3 * kIndexEntrySize), kIndexMarker);
    EXPECT_EQ(load_u32(work, 3 * kIndexEntrySize + 4), kIndexMarker);
    const auto owner = work_index_owner("IDEAS.CRD");
    EXPECT_TRUE(std::equal(owner.begin(), owner.end(), work.end() - kWorkIndexOwnerSize));
    const std::vector<uint8_t> block = holder_block_of(work);
    // The span has a fixed length, which must match the vector's; holder_block_of sees to that.
    const auto holder = decode_work_index_holder(std::span<const uint8_t, kPasswordBlockSize>(block));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->machine, far.id());
    EXPECT_EQ(holder->process, far.this_process());
}

TEST_F(OtherMachineTest, IsRefusedWithTheMachineNamedAndNothingWritten) {
    // Taken before the first open, so that the comparison at the end covers both attempts.
    const auto before = everything(*disk);
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    file.set_machine(desk);
    // The same CardFile is tried twice: a refusal leaves it closed and ready for another open, and
    // the second attempt is refused like the first.
    for (CardOpenMode mode : {CardOpenMode::OpenOrCreate, CardOpenMode::OpenExisting}) {
        ASSERT_EQ(file.open(mode, kPath, layout), OpenStatus::HeldElsewhere);
        ASSERT_TRUE(file.held_elsewhere());
        EXPECT_EQ(file.held_elsewhere()->machine.host_name, "far-away");
        EXPECT_EQ(file.last_reason(), "open on the machine far-away since 1992-03-14 09:26");
        EXPECT_FALSE(file.is_open());
    }
    EXPECT_EQ(everything(*disk), before) << "never recovered, not a byte written";
}

TEST_F(OtherMachineTest, OpensReadOnlyAsItStandsThere) {
    const auto before = everything(*disk);
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    file.set_machine(desk);
    ASSERT_EQ(file.open(CardOpenMode::ReadOnly, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(testing::titles_of(file, layout), kThere);
    EXPECT_EQ(file.close(), CloseStatus::Success);
    // Compared after the close, so a write made while closing would be noticed too.
    EXPECT_EQ(everything(*disk), before);
}

TEST_F(OtherMachineTest, TakingItOverRecoversItOnce) {
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    file.set_machine(desk);
    // Has to come before the open it is meant for. Without it this same open gives HeldElsewhere,
    // as the refusal test shows.
    file.take_over_next_open();
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_TRUE(file.last_recovery().rewritten);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    EXPECT_EQ(testing::titles_of(file, layout), kThere);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // With the work files gone no trace of far-away is left, which is why the next open succeeds
    // without another takeover.
    EXPECT_TRUE(work_files(*disk).empty());
    // A later work index is this machine's.
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    // No card is changed here; this call is enough to have a work index on the disk whose holder
    // can be read.
    ASSERT_TRUE(file.prepare_changes().is_ok());
    const std::vector<uint8_t> block = holder_block_of(disk->contents(kWork));
    EXPECT_EQ(decode_work_index_holder(std::span<const uint8_t, kPasswordBlockSize>(block))->machine,
              desk.id());
    ASSERT_EQ(file.close(), CloseStatus::Success);
}

TEST_F(OtherMachineTest, ThisMachinesOwnLeftOpenFileIsRecoveredAsBefore) {
    struct Case {
        const char* what;
        FakeMachine here;
        OpenStatus expected;
    };
    // Another program of the same machine, in which the one that wrote the
    // work files runs or has stopped.
    FakeMachine stopped("far-away", 0xAA, {9, 9});
    // A copy, so that adding the writer's process on the next line leaves `stopped` without it.
    // The two then differ in that one process.
    FakeMachine running = stopped;
    running.run(far.this_process());
    // Host name and process are the writer's own in the third row, and a holder that is the asking
    // program itself counts as gone, so it may recover its file. In the second row the boot id is
    // 0xCC where the work index has 0xAA, so no process from before the restart can still be
    // running.
    const Case cases[] = {
        {"the program stopped", stopped, OpenStatus::Success},
        {"the machine restarted since", FakeMachine("far-away", 0xCC, {9, 9}), OpenStatus::Success},
        {"the program that wrote them, reopening it", far, OpenStatus::Success},
        {"the program still runs", running, OpenStatus::InUse},
    };
    for (const Case& c : cases) {
        // Recovery rewrites the files, so each case starts from a fresh copy of what was left
        // open.
        auto fs = disk->snapshot();
        FakeMachine here = c.here;
        CardLayout layout = CardLayout::ideas();
        CardFile file(*fs, clock);
        file.set_machine(here);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), c.expected) << c.what;
        // After InUse there is no open file to read or close.
        if (c.expected == OpenStatus::Success) {
            EXPECT_TRUE(file.last_recovery().rewritten) << c.what;
            EXPECT_EQ(testing::titles_of(file, layout), kThere) << c.what;
            EXPECT_EQ(file.close(), CloseStatus::Success);
        }
    }
}

TEST_F(OtherMachineTest, AWorkIndexWithoutItsMachineIsJudgedAsBefore) {
    // As an earlier version wrote it: zeros in the password block.
    std::vector<uint8_t> work = disk->contents(kWork);
    const size_t block_at = work.size() - kWorkIndexOwnerSize - kPasswordBlockSize;
    // The entries, markers and owner trailer stay as they were; the holder alone is lost. With no
    // machine named, desk recovers the file without being told to take it over.
    std::fill_n(work.begin() + static_cast<ptrdiff_t>(block_at), kPasswordBlockSize, uint8_t{0});
    disk->set_contents(kWork, work);
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    file.set_machine(desk);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_TRUE(file.last_recovery().rewritten);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // Read from the disk after the close, which shows that the recovered changes reached the card
    // file itself.
    EXPECT_EQ(titles_in(*disk, kPath), kThere);
}

}  // namespace
}  // namespace notionex
