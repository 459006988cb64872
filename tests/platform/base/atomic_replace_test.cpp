// Writing beside, syncing, renaming and syncing the directory: the one way the
// program replaces a file, and what it leaves behind at each step that fails.
#include "platform/base/atomic_replace.h"

#include <gtest/gtest.h>

#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace notionex {
namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', '!'};

// Answers every device error with Try Again, counting them.
struct TryAgainAnswers : DeviceErrorHandler {
    int asked = 0;
    DeviceErrorAnswer on_device_error(const FsStatus&, std::string_view) override {
        ++asked;
        return DeviceErrorAnswer::TryAgain;
    }
};

struct Disk {
    Disk() {
        (void)mem.create_directories("/d");
        mem.set_contents("/d/T", kOld);
    }
    AtomicReplace request() const {
        AtomicReplace r;
        r.target = "/d/T";
        r.temporary = [](unsigned n) { return "T.tmp" + std::to_string(n); };
        r.tries = 3;
        return r;
    }
    MemoryFileSystem mem;
    FaultInjectingFileSystem fs{mem};
};

TEST(AtomicReplace, WritesBesideSyncsRenamesAndSyncsTheDirectory) {
    Disk disk;
    const ReplaceResult r = replace_atomically(disk.fs, disk.request(), kNew);
    ASSERT_TRUE(r.ok()) << r.status.message();
    EXPECT_EQ(r.step, ReplaceStep::None);
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
    EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
    EXPECT_EQ(disk.fs.calls(FsOp::Sync), 1u);
    EXPECT_EQ(disk.fs.calls(FsOp::Replace), 1u);
    EXPECT_EQ(disk.fs.calls(FsOp::SyncDirectory), 1u);
    // What was written is durable: a power cut now keeps it.
    disk.mem.drop_unsynced_data();
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
}

TEST(AtomicReplace, AFailedStepLeavesTheTargetAndNoTemporaryFile) {
    struct Case {
        const char* what;
        FsOp op;
        ReplaceStep step;
    };
    const Case cases[] = {
        {"create", FsOp::Open, ReplaceStep::Create},
        {"write", FsOp::Write, ReplaceStep::Write},
        {"sync", FsOp::Sync, ReplaceStep::Write},
        {"move", FsOp::Replace, ReplaceStep::Move},
    };
    for (const Case& c : cases) {
        Disk disk;
        disk.fs.fail(c.op, FsCode::AccessDenied);
        const ReplaceResult r = replace_atomically(disk.fs, disk.request(), kNew);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_EQ(disk.mem.contents("/d/T"), kOld) << c.what;
        EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"}) << c.what;
    }
}

// A folder that cannot be synced after the rename fails the replace: a power
// loss may still undo the rename. The new file is whole under the name (and
// after a power loss the old one is, whole); a name that was free is freed
// again.
TEST(AtomicReplace, AFolderThatCannotBeSyncedFailsTheReplace) {
    for (const ReplaceExisting replace : {ReplaceExisting::Yes, ReplaceExisting::No}) {
        SCOPED_TRACE(replace == ReplaceExisting::Yes ? "over a file" : "under a free name");
        Disk disk;
        AtomicReplace request = disk.request();
        request.replace = replace;
        if (replace == ReplaceExisting::No) {
            request.target = "/d/U";
        }
        disk.fs.fail(FsOp::SyncDirectory, FsCode::IoError);
        const ReplaceResult r = replace_atomically(disk.fs, request, kNew);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.step, ReplaceStep::SyncFolder);
        if (replace == ReplaceExisting::Yes) {
            EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
            EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
        } else {
            EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
        }
        disk.mem.drop_unsynced_data();
        EXPECT_EQ(disk.mem.contents("/d/T"), kOld);
    }
}

// Try Again after a failed sync never takes a second sync alone for one that
// worked: the file's bytes are written again before it (its failed sync lost
// them), and after a failed folder sync the whole replace is made again.
TEST(AtomicReplace, TryAgainAfterAFailedSyncWritesAgainBeforeSyncingAgain) {
    for (const FsOp op : {FsOp::Sync, FsOp::SyncDirectory}) {
        for (const KeepOpen keep : {KeepOpen::No, KeepOpen::Yes}) {
            SCOPED_TRACE(std::string(op == FsOp::Sync ? "file sync" : "folder sync") +
                         (keep == KeepOpen::Yes ? ", kept open" : ""));
            Disk disk;
            TryAgainAnswers answers;
            AtomicReplace request = disk.request();
            request.errors = &answers;
            request.keep_open = keep;
            disk.fs.fail(op, FsCode::IoError, 0, 1);
            const ReplaceResult r = replace_atomically(disk.fs, request, kNew);
            ASSERT_TRUE(r.ok()) << r.status.message();
            EXPECT_EQ(answers.asked, 1);
            EXPECT_EQ(r.file != nullptr, keep == KeepOpen::Yes);
            EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
            disk.mem.drop_unsynced_data();
            EXPECT_EQ(disk.mem.contents("/d/T"), kNew) << "what was reported as put in place is durable";
        }
    }
}

TEST(AtomicReplace, HeldNamesAreSkippedNeverTruncatedAndLeftoversReused) {
    Disk disk;
    // A file that another open file is writing keeps its name and content.
    disk.mem.set_contents("/d/T.tmp0", {'b', 'u', 's', 'y'});
    std::unique_ptr<File> writer;
    ASSERT_TRUE(
        disk.mem
            .open_locked("/d/T.tmp0", OpenMode::OpenExisting, Access::ReadWrite, LockKind::Exclusive, &writer)
            .is_ok());
    const ReplaceResult r = replace_atomically(disk.fs, disk.request(), kNew);
    ASSERT_TRUE(r.ok()) << r.status.message();
    EXPECT_EQ(disk.mem.contents("/d/T.tmp0"), (std::vector<uint8_t>{'b', 'u', 's', 'y'}));
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
    // A file left under a name by a program that stopped is removed and the
    // name used: the names never run out.
    disk.mem.set_contents("/d/T.tmp1", {'o', 'l', 'd'});
    ASSERT_TRUE(replace_atomically(disk.fs, disk.request(), kOld).ok());
    EXPECT_EQ(disk.mem.file_names(), (std::vector<std::string>{"/d/T", "/d/T.tmp0"}));
    EXPECT_EQ(disk.mem.contents("/d/T"), kOld);
    // With every name held, nothing is made.
    std::vector<std::unique_ptr<File>> holders;
    for (const char* name : {"/d/T.tmp1", "/d/T.tmp2"}) {
        disk.mem.set_contents(name, {'x'});
        ASSERT_TRUE(disk.mem
                        .open_locked(name, OpenMode::OpenExisting, Access::ReadWrite, LockKind::Exclusive,
                                     &holders.emplace_back())
                        .is_ok());
    }
    const ReplaceResult taken = replace_atomically(disk.fs, disk.request(), kNew);
    EXPECT_EQ(taken.step, ReplaceStep::Create);
    EXPECT_EQ(taken.status.code(), FsCode::Exists);
    EXPECT_EQ(disk.mem.contents("/d/T"), kOld);
}

// Another program removing leftovers at the moment of the rename finds the
// finished temporary file still locked, and leaves it: the rename is made.
TEST(AtomicReplace, TheTemporaryFileIsHeldUntilItIsRenamed) {
    class SweepAtRename : public FaultInjectingFileSystem {
      public:
        using FaultInjectingFileSystem::FaultInjectingFileSystem;
        FsStatus replace(const std::string& from, const std::string& to) override {
            swept = remove_unheld(from).code();
            return FaultInjectingFileSystem::replace(from, to);
        }
        FsCode swept = FsCode::Ok;
    };
    Disk disk;
    SweepAtRename fs(disk.mem);
    const ReplaceResult r = replace_atomically(fs, disk.request(), kNew);
    EXPECT_EQ(fs.swept, FsCode::InUse);
    ASSERT_TRUE(r.ok()) << r.status.message();
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
}

// A copy's temporary name taken by something that is not a leftover file (a
// folder) is skipped for the next one; the folder stays as it was.
TEST(AtomicReplace, ACopyTakesTheNextTemporaryNameWhenOneIsTaken) {
    Disk disk;
    ASSERT_TRUE(disk.mem.create_directories("/d/T.~NX").is_ok());
    ASSERT_TRUE(disk.mem.create_directories("/d/T.1.~NX").is_ok());
    const ReplaceResult r = replace_with_copy(disk.fs, "/d/T", kNew);
    ASSERT_TRUE(r.ok()) << r.status.message();
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
    EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
    EXPECT_TRUE(disk.mem.directory_exists("/d/T.~NX"));
    EXPECT_EQ(copy_temporary_name("T", 0), "T.~NX");
    EXPECT_EQ(copy_temporary_name("T", 2), "T.2.~NX");
}

TEST(AtomicReplace, WithoutReplaceTheMoveRefusesAnExistingTarget) {
    Disk disk;
    AtomicReplace request = disk.request();
    request.replace = ReplaceExisting::No;
    const ReplaceResult r = replace_atomically(disk.fs, request, kNew);
    EXPECT_EQ(r.step, ReplaceStep::Move);
    EXPECT_EQ(disk.mem.contents("/d/T"), kOld);
    EXPECT_EQ(disk.mem.file_names(), std::vector<std::string>{"/d/T"});
}

TEST(AtomicReplace, DeviceErrorsAreAskedAboutAndRetried) {
    TryAgainAnswers answers;
    Disk disk;
    disk.fs.fail(FsOp::Write, FsCode::NoSpace, 0, 2);  // the disk is full twice, then freed
    AtomicReplace request = disk.request();
    request.errors = &answers;
    EXPECT_TRUE(replace_atomically(disk.fs, request, kNew).ok());
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(disk.mem.contents("/d/T"), kNew);
}

// On the host's disk: whatever stands at the target, only a regular file is
// ever replaced. A link is followed to its file (a user's file reached through
// a link) or replaced as a name (the program's own files); a folder, FIFO or
// device at the target, or at the end of the link, refuses the request before
// anything is made, and nothing is left beside it.
TEST(AtomicReplace, OnlyARegularFileIsEverReplaced) {
    using testing::read_file;
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> make;  // makes dir/T
        AtLink at_link;
        bool ok;
        const char* link_target_after;  // what the file U, a link's file, holds after
    };
    const auto link_to = [](const char* to) {
        return [to](const std::string& dir) { ASSERT_EQ(::symlink(to, (dir + "/T").c_str()), 0); };
    };
    const auto fifo = [](const std::string& dir) { ASSERT_EQ(::mkfifo((dir + "/T").c_str(), 0600), 0); };
    const auto folder = [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "/T").c_str(), 0700), 0); };
    const Case cases[] = {
        {"a link followed to a file", link_to("U"), AtLink::Follow, true, "new!"},
        {"a link replaced as a name", link_to("U"), AtLink::ReplaceLink, true, "old"},
        {"a link followed to a device", link_to("/dev/null"), AtLink::Follow, false, "old"},
        {"a link to a device replaced as a name", link_to("/dev/null"), AtLink::ReplaceLink, true, "old"},
        {"a FIFO", fifo, AtLink::Follow, false, "old"},
        {"a FIFO, as a name", fifo, AtLink::ReplaceLink, false, "old"},
        {"a folder", folder, AtLink::ReplaceLink, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        testing::write_file(dir.file("U"), "old");
        c.make(dir.path());
        struct stat before {};
        ASSERT_EQ(::stat("/dev/null", &before), 0);
        AtomicReplace request;
        request.target = dir.file("T");
        request.temporary = [](unsigned) { return std::string("T.tmp"); };
        request.at_link = c.at_link;
        const ReplaceResult r = replace_atomically(FileSystem::real(), request, kNew);
        EXPECT_EQ(r.ok(), c.ok) << r.status.message();
        EXPECT_EQ(read_file(dir.file("U")), c.link_target_after);
        struct stat after {};
        ASSERT_EQ(::stat("/dev/null", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_NE(::access(dir.file("T.tmp").c_str(), F_OK), 0);
        if (c.ok && c.at_link == AtLink::ReplaceLink) {
            struct stat t {};
            ASSERT_EQ(::lstat(dir.file("T").c_str(), &t), 0);
            EXPECT_TRUE(S_ISREG(t.st_mode));
            EXPECT_EQ(read_file(dir.file("T")), "new!");
        }
    }
}

// The host's replace itself never renames over a folder, a FIFO or a device.
TEST(AtomicReplace, TheHostsReplaceRefusesATargetThatIsNotAFile) {
    testing::TempDir dir;
    testing::write_file(dir.file("from"), "x");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    EXPECT_EQ(FileSystem::real().replace(dir.file("from"), dir.file("fifo")).code(), FsCode::NotRegularFile);
    EXPECT_EQ(FileSystem::real().replace(dir.file("from"), dir.file("folder")).code(), FsCode::IsDirectory);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(testing::read_file(dir.file("from")), "x");
}

}  // namespace
}  // namespace notionex
