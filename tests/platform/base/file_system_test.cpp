/*
 * Pins down what callers may expect of a file system, on the host and in memory, and of the tools
 * that simulate its failures. The contract tests run the same steps twice, through a fixture that
 * hides which file system is behind it. Others cover links, locking of new files, error codes and
 * path helpers. The last groups check the simulations themselves: what a power loss undoes, and
 * which calls an injected fault hits. There the wrapper takes the calls while the memory file
 * system beneath is looked at directly.
 */
#include "platform/base/file_system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

using Bytes = std::vector<uint8_t>;

// The same behaviour is asked of the host's file system and the in-memory one.
class FileSystemContract : public ::testing::TestWithParam<bool> {
  protected:
    // The parameter picks the file system: true takes the host's with a temporary folder as root,
    // false a new one in memory. Tests reach both through fs() and at(), so they need no case of
    // their own for either.
    FileSystemContract() {
        if (GetParam()) {
            m_temp = std::make_unique<testing::TempDir>();
            m_root = m_temp->path();
            m_fs = &FileSystem::real();
        } else {
            m_memory = std::make_unique<MemoryFileSystem>();
            m_root = "/memory/root";  // a folder of the in-memory file system alone
            (void)m_memory->create_directories(m_root);
            m_fs = m_memory.get();
        }
    }
    std::string at(const std::string& name) const { return path_join(m_root, name); }
    FileSystem& fs() { return *m_fs; }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // then fails at its own checks.
    void write(const std::string& name, const Bytes& bytes) {
        std::unique_ptr<File> f;
        ASSERT_TRUE(fs().open(at(name), OpenMode::CreateOrTruncate, Access::ReadWrite, &f).is_ok());
        ASSERT_TRUE(f->write_at(0, bytes).is_ok());
    }
    // A file that cannot be opened reads as empty. An empty result alone therefore does not tell a
    // missing file from one of size 0.
    Bytes read(const std::string& name) {
        std::unique_ptr<File> f;
        if (!fs().open(at(name), OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok()) {
            return {};
        }
        uint64_t size = 0;
        EXPECT_TRUE(f->size(&size).is_ok());
        // The buffer is exactly as large as the reported size, so a size that is too large shows
        // up as a short read.
        Bytes out(size);
        size_t got = 0;
        EXPECT_TRUE(f->read_at(0, out, &got).is_ok());
        EXPECT_EQ(got, size);
        return out;
    }

    std::unique_ptr<testing::TempDir> m_temp;
    std::unique_ptr<MemoryFileSystem> m_memory;
    std::string m_root;
    // Not owned: it points to the host's shared file system or into m_memory, which lives as long
    // as the fixture.
    FileSystem* m_fs = nullptr;
};

TEST_P(FileSystemContract, OpenModes) {
    std::unique_ptr<File> f;
    EXPECT_EQ(fs().open(at("a"), OpenMode::OpenExisting, Access::ReadWrite, &f).code(), FsCode::NotFound);
    ASSERT_TRUE(fs().open(at("a"), OpenMode::CreateNew, Access::ReadWrite, &f).is_ok());
    ASSERT_TRUE(f->write_at(0, Bytes{1, 2, 3}).is_ok());
    f.reset();
    // CreateNew refuses a name that is taken, and the three bytes written before must still be
    // there for the read below.
    EXPECT_EQ(fs().open(at("a"), OpenMode::CreateNew, Access::ReadWrite, &f).code(), FsCode::Exists);
    ASSERT_TRUE(fs().open(at("a"), OpenMode::OpenOrCreate, Access::ReadWrite, &f).is_ok());
    f.reset();
    EXPECT_EQ(read("a"), (Bytes{1, 2, 3})) << "OpenOrCreate keeps what is there";
    ASSERT_TRUE(fs().open(at("a"), OpenMode::CreateOrTruncate, Access::ReadWrite, &f).is_ok());
    f.reset();
    EXPECT_TRUE(read("a").empty());
    // OpenOrCreate makes a missing file but not the folders that lead to it.
    EXPECT_EQ(fs().open(at("no/such/dir"), OpenMode::OpenOrCreate, Access::ReadWrite, &f).code(),
              FsCode::NotFound);
    ASSERT_TRUE(fs().create_directories(at("d/e")).is_ok());
    EXPECT_EQ(fs().open(at("d"), OpenMode::OpenExisting, Access::ReadOnly, &f).code(), FsCode::IsDirectory);
}

TEST_P(FileSystemContract, ReadsAndWritesAtOffsets) {
    write("f", {});
    std::unique_ptr<File> f;
    ASSERT_TRUE(fs().open(at("f"), OpenMode::OpenExisting, Access::ReadWrite, &f).is_ok());
    // Two bytes at offset 4 of an empty file give size 6; bytes 0 to 3 are the gap and read as
    // zero.
    ASSERT_TRUE(f->write_at(4, Bytes{9, 9}).is_ok());
    uint64_t size = 0;
    ASSERT_TRUE(f->size(&size).is_ok());
    EXPECT_EQ(size, 6u) << "writing past the end fills the gap";
    Bytes buf(10, 0xEE);
    size_t got = 0;
    // Ten bytes are asked for at offset 3 and three are left, at offsets 3, 4 and 5: the last gap
    // byte and the two nines.
    ASSERT_TRUE(f->read_at(3, buf, &got).is_ok());
    EXPECT_EQ(got, 3u) << "a read at the end is short";
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 3), (Bytes{0, 9, 9}));
    // Reading wholly past the end is a success with a count of 0, not an error, so callers must
    // look at the count.
    ASSERT_TRUE(f->read_at(100, buf, &got).is_ok());
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(f->truncate(2).is_ok());
    ASSERT_TRUE(f->sync().is_ok());
    ASSERT_TRUE(f->size(&size).is_ok());
    EXPECT_EQ(size, 2u);
}

TEST_P(FileSystemContract, RenameNeverReplacesButReplaceDoes) {
    write("a", {1});
    write("b", {2});
    // A refused rename must leave both files as they were, which the next two reads check.
    EXPECT_EQ(fs().rename(at("a"), at("b")).code(), FsCode::Exists);
    EXPECT_EQ(read("a"), Bytes{1});
    EXPECT_EQ(read("b"), Bytes{2});
    ASSERT_TRUE(fs().rename(at("a"), at("c")).is_ok());
    EXPECT_FALSE(fs().file_exists(at("a")));
    EXPECT_EQ(read("c"), Bytes{1});
    // The file at the target name gives way, and the old name is gone afterwards: b now holds the
    // 1 that began in a.
    ASSERT_TRUE(fs().replace(at("c"), at("b")).is_ok());
    EXPECT_EQ(read("b"), Bytes{1});
    EXPECT_FALSE(fs().file_exists(at("c")));
    EXPECT_EQ(fs().rename(at("missing"), at("x")).code(), FsCode::NotFound);
    ASSERT_TRUE(fs().sync_directory(m_root).is_ok());
}

TEST_P(FileSystemContract, DirectoriesAndRemoval) {
    ASSERT_TRUE(fs().create_directories(at("x/y/z")).is_ok());
    ASSERT_TRUE(fs().create_directories(at("x/y")).is_ok()) << "existing directories are fine";
    write("x/f1", {1});
    EXPECT_TRUE(fs().directory_exists(at("x/y")));
    // A folder does not count as a file, though something exists at the name.
    EXPECT_FALSE(fs().file_exists(at("x/y")));
    EXPECT_TRUE(fs().file_exists(at("x/f1")));
    std::vector<DirEntry> entries;
    ASSERT_TRUE(fs().list_directory(at("x"), &entries).is_ok());
    // The order of a listing is not part of the contract, so the entries are sorted before they
    // are compared by index.
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "f1");
    EXPECT_FALSE(entries[0].is_directory);
    EXPECT_EQ(entries[1].name, "y");
    EXPECT_TRUE(entries[1].is_directory);
    ASSERT_TRUE(fs().remove(at("x/f1")).is_ok());
    EXPECT_EQ(fs().remove(at("x/f1")).code(), FsCode::NotFound);
    // A missing folder is an error and not an empty listing.
    EXPECT_EQ(fs().list_directory(at("nope"), &entries).code(), FsCode::NotFound);
}

// The last argument names the two runs, so a failure says whether the host or the memory file
// system broke the contract.
INSTANTIATE_TEST_SUITE_P(Both, FileSystemContract, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Posix" : "Memory"; });

// The program's own files are opened without following a link at their name:
// whatever mode is asked, a link (to a file, or dangling) is refused and what it
// points to is neither opened, nor made, nor changed.
TEST(PosixFileSystemTest, OpenNoFollowRefusesEveryLinkAtTheName) {
    testing::TempDir dir;
    FileSystem& fs = FileSystem::real();
    const std::string target = path_join(dir.path(), "target");
    const std::string link = path_join(dir.path(), "link");
    const std::string dangling = path_join(dir.path(), "dangling");
    const std::string missing = path_join(dir.path(), "missing");
    {
        std::unique_ptr<File> f;
        ASSERT_TRUE(fs.open(target, OpenMode::CreateNew, Access::ReadWrite, &f).is_ok());
        ASSERT_TRUE(f->write_at(0, Bytes{'o', 'k'}).is_ok());
    }
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    // This link leads to a name that does not exist. A mode that creates files would make that
    // file if it followed the link.
    ASSERT_EQ(::symlink(missing.c_str(), dangling.c_str()), 0);
    for (OpenMode mode :
         {OpenMode::OpenExisting, OpenMode::CreateNew, OpenMode::CreateOrTruncate, OpenMode::OpenOrCreate}) {
        for (const std::string& at : {link, dangling}) {
            std::unique_ptr<File> f;
            EXPECT_EQ(fs.open_no_follow(at, mode, Access::ReadWrite, &f).code(), FsCode::IsLink)
                << at << " mode " << static_cast<int>(mode);
            // A refusal hands out no file, so a caller that overlooks the status does not hold the
            // link's target.
            EXPECT_EQ(f, nullptr);
            std::unique_ptr<File> locked;
            // Opening with a lock follows links unless told otherwise here, so RefuseLink has to
            // bring the same refusal in all four modes.
            EXPECT_EQ(
                fs.open_locked(at, mode, Access::ReadWrite, LockKind::Exclusive, &locked, AtName::RefuseLink)
                    .code(),
                FsCode::IsLink);
        }
    }
    // Three of the modes tried above can create a file; none may have done so through the dangling
    // link.
    EXPECT_FALSE(fs.file_exists(missing));
    std::vector<uint8_t> held;
    for (const std::string& at : {link, dangling})
        EXPECT_EQ(fs.read_whole_file(at, &held, FileSystem::kWholeFileLimit, AtName::RefuseLink).code(),
                  FsCode::IsLink);
    // The target still holds its two bytes, although CreateOrTruncate was among the modes tried on
    // the link to it.
    ASSERT_TRUE(fs.read_whole_file(target, &held).is_ok());
    EXPECT_EQ(held, (Bytes{'o', 'k'}));
    // A plain file is opened as open would.
    std::unique_ptr<File> f;
    EXPECT_TRUE(fs.open_no_follow(target, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok());
    // The dangling link points to this name, but the name itself is no link, so it may be created.
    EXPECT_TRUE(fs.open_no_follow(missing, OpenMode::OpenOrCreate, Access::ReadWrite, &f).is_ok());
    EXPECT_TRUE(fs.file_exists(missing));
}

// A file that open_locked has just made is taken up by a program sweeping
// leftovers before its maker could lock it, and removed: it is made again,
// and its maker holds it.
TEST(FileSystemTest, ANewFileSweptBeforeItIsLockedIsMadeAgain) {
    // Plays the other program from inside the maker's own calls, which fixes the order of events
    // without threads. The first CreateNew is followed at once by the sweeper's lock on the new
    // file; the maker's next look at the name then finds it removed.
    class Sweeper : public FaultInjectingFileSystem {
      public:
        explicit Sweeper(MemoryFileSystem& base) : FaultInjectingFileSystem(base), m_base(base) {}
        FsStatus open(const std::string& path, OpenMode mode, Access access,
                      std::unique_ptr<File>* out) override {
            const FsStatus st = FaultInjectingFileSystem::open(path, mode, access, out);
            // Only the first new file is swept. Otherwise each new attempt would lose its file
            // too, and the maker could not succeed.
            if (st.is_ok() && mode == OpenMode::CreateNew && sweeps == 0) {
                ++sweeps;
                // The lock is taken on the base file system, so the sweeper's own open does not
                // come back into this override.
                EXPECT_TRUE(m_base
                                .open_locked(path, OpenMode::OpenExisting, Access::ReadOnly,
                                             LockKind::Exclusive, &m_held)
                                .is_ok());
            }
            return st;
        }
        // The sweeper removes the name as its maker looks at it.
        FsStatus name_kind(const std::string& path, NameKind* out) override {
            // The name is removed while the lock is still held, and the lock is let go after that.
            // The maker can then get a lock on its first file only when the name no longer leads
            // there.
            if (m_held) {
                EXPECT_TRUE(m_base.remove(path).is_ok());
                m_held.reset();
            }
            return FaultInjectingFileSystem::name_kind(path, out);
        }
        int sweeps = 0;

      private:
        MemoryFileSystem& m_base;
        std::unique_ptr<File> m_held;
    };
    MemoryFileSystem mem;
    ASSERT_TRUE(mem.create_directories("/d").is_ok());
    Sweeper fs(mem);
    std::unique_ptr<File> made;
    ASSERT_TRUE(fs.open_locked("/d/T.NEW", OpenMode::CreateNew, Access::ReadWrite, LockKind::Exclusive, &made)
                    .is_ok());
    // Shows that the sweep did happen; without it the test would pass on a plain open.
    EXPECT_EQ(fs.sweeps, 1);
    EXPECT_TRUE(mem.file_exists("/d/T.NEW"));
    std::unique_ptr<File> other;
    // The second lock is refused, so made holds the file that now stands at the name and not the
    // removed one.
    EXPECT_EQ(
        mem.open_locked("/d/T.NEW", OpenMode::OpenExisting, Access::ReadOnly, LockKind::Exclusive, &other)
            .code(),
        FsCode::InUse);
}

TEST(FsStatusTest, ErrnoCodes) {
    struct Case {
        int err;
        FsCode code;
        // Whether the error speaks of the disk as a whole, such as a full or read-only one, and
        // not of one name or its permissions.
        bool device;
    };
    const Case cases[] = {
        {ENOENT, FsCode::NotFound, false},     {EEXIST, FsCode::Exists, false},
        {EACCES, FsCode::AccessDenied, false}, {EPERM, FsCode::AccessDenied, false},
        {ENOSPC, FsCode::NoSpace, true},       {EDQUOT, FsCode::NoSpace, true},
        {EROFS, FsCode::ReadOnlyFs, true},     {EIO, FsCode::IoError, true},
        {ENXIO, FsCode::IoError, true},        {ENODEV, FsCode::IoError, true},
        {ENOMEDIUM, FsCode::IoError, true},    {ENOTDIR, FsCode::NotDirectory, false},
        {EISDIR, FsCode::IsDirectory, false},  {EINVAL, FsCode::Other, false},
    };
    for (const auto& c : cases) {
        FsStatus st = FsStatus::from_errno(c.err, "write X");
        EXPECT_EQ(st.code(), c.code) << c.err;
        EXPECT_EQ(st.is_device_error(), c.device) << c.err;
        EXPECT_EQ(st.sys_errno(), c.err);
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the action and a colon.
        EXPECT_EQ(st.message().rfind("write X: ", 0), 0u) << st.message();
    }
    EXPECT_TRUE(FsStatus::from_errno(0, "x").is_ok());
    // With no action given the colon is left out as well, and the system's text stands alone.
    EXPECT_EQ(FsStatus::from_errno(ENOSPC, "").message(), "No space left on device");
}

TEST(PathTest, Helpers) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
    };
    // A name without a slash lies in ".", a file directly under the root keeps "/" as its folder,
    // and doubled or trailing slashes are dropped: "a/b/" gives "a" and "b".
    const Case cases[] = {
        {"IDEAS.CRD", ".", "IDEAS.CRD"}, {"/a/b.CRD", "/a", "b.CRD"}, {"/b.CRD", "/", "b.CRD"},
        {"a/b/c", "a/b", "c"},           {"a//b", "a", "b"},          {"a/b/", "a", "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_dirname(c.path), c.dir) << c.path;
        EXPECT_EQ(path_basename(c.path), c.base) << c.path;
    }
    EXPECT_EQ(path_join("/a", "b"), "/a/b");
    EXPECT_EQ(path_join("/a/", "b"), "/a/b");
    EXPECT_EQ(path_join("", "b"), "b");
    // An absolute second part wins and the first is dropped.
    EXPECT_EQ(path_join("/a", "/abs"), "/abs");
}

TEST(MemoryFileSystemTest, PowerLossKeepsOnlyWhatWasSynced) {
    MemoryFileSystem fs;
    std::unique_ptr<File> f;
    ASSERT_TRUE(fs.open("/f", OpenMode::CreateNew, Access::ReadWrite, &f).is_ok());
    ASSERT_TRUE(f->write_at(0, Bytes{1, 2}).is_ok());
    ASSERT_TRUE(f->sync().is_ok());
    // Syncing the file makes its bytes last, but its name lasts only once the folder is synced
    // too. Without this line the power loss would take the whole file.
    ASSERT_TRUE(fs.sync_directory("/").is_ok());
    ASSERT_TRUE(f->write_at(2, Bytes{3}).is_ok());
    ASSERT_TRUE(f->write_at(0, Bytes{9}).is_ok());
    // Before this the file reads 9, 2, 3. Both the byte added and the byte overwritten since the
    // sync are undone.
    fs.drop_unsynced_data();
    EXPECT_EQ(fs.contents("/f"), (Bytes{1, 2}));
    auto copy = fs.snapshot();
    // The open file stays usable after the power loss. It now reads 7, 2, while the snapshot keeps
    // 1, 2.
    ASSERT_TRUE(f->write_at(0, Bytes{7}).is_ok());
    EXPECT_EQ(copy->contents("/f"), (Bytes{1, 2})) << "a snapshot does not share files";
    // A file that grew and shrank again since its last sync: the size it
    // has at the next sync, with what was written.
    ASSERT_TRUE(f->truncate(5).is_ok());
    ASSERT_TRUE(f->truncate(1).is_ok());
    // The contents go from 7, 2 over 7, 2, 0, 0, 0 and then 7 to 7, 0, 0. The 2 was cut off and
    // must not come back when the file grows again.
    ASSERT_TRUE(f->truncate(3).is_ok());
    ASSERT_TRUE(f->sync().is_ok());
    fs.drop_unsynced_data();
    EXPECT_EQ(fs.contents("/f"), (Bytes{7, 0, 0}));
}

// A folder's names last from its last sync: what was made, renamed or removed
// in it since is undone by a power loss; another folder's sync does not count.
TEST(MemoryFileSystemTest, PowerLossTakesAFolderBackToItsLastSync) {
    using Names = std::vector<std::string>;  // "NAME:first byte"
    struct Case {
        const char* what;
        std::function<void(MemoryFileSystem&)> change;
        Names unsynced;  // what a power loss leaves
        Names synced;    // ... once the folder was synced after the change
    };
    // The new file's bytes are synced here, so a power loss can only take its name. That leaves
    // the folder's sync as the one thing the cases differ in.
    const auto make = [](MemoryFileSystem& fs, const std::string& path) {
        std::unique_ptr<File> f;
        ASSERT_TRUE(fs.open(path, OpenMode::CreateNew, Access::ReadWrite, &f).is_ok());
        ASSERT_TRUE(f->write_at(0, Bytes{5}).is_ok());
        ASSERT_TRUE(f->sync().is_ok());
    };
    const Case cases[] = {
        {"a file made",
         [&](MemoryFileSystem& fs) { make(fs, "/d/new"); },
         {"/d/old:1"},
         {"/d/new:5", "/d/old:1"}},
        {"a file renamed",
         [](MemoryFileSystem& fs) { ASSERT_TRUE(fs.rename("/d/old", "/d/moved").is_ok()); },
         {"/d/old:1"},
         {"/d/moved:1"}},
        {"a file replaced by another",
         [&](MemoryFileSystem& fs) {
             make(fs, "/d/new");
             ASSERT_TRUE(fs.replace("/d/new", "/d/old").is_ok());
         },
         {"/d/old:1"},
         {"/d/old:5"}},
        {"a file removed",
         [](MemoryFileSystem& fs) { ASSERT_TRUE(fs.remove("/d/old").is_ok()); },
         {"/d/old:1"},
         {}},
        {"a file made in another folder",
         [&](MemoryFileSystem& fs) { make(fs, "/e/new"); },
         {"/d/old:1"},
         {"/d/old:1"}},
    };
    for (const Case& c : cases) {
        // Each change is played twice on a new file system, since a power loss cannot be taken
        // back for the second run.
        for (const bool sync : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sync ? ", folder synced" : ""));
            MemoryFileSystem fs;
            // A file set this way counts as already durable: the unsynced runs expect it back
            // though nothing here synced it.
            fs.set_contents("/d/old", Bytes{1});
            ASSERT_TRUE(fs.create_directories("/e").is_ok());
            c.change(fs);
            if (sync) {
                ASSERT_TRUE(fs.sync_directory("/d").is_ok());
            }
            fs.drop_unsynced_data();
            Names left;
            // The number after the colon tells which file stands at the name. After the replace,
            // "/d/old:5" is the new file and "/d/old:1" the old one.
            for (const std::string& name : fs.file_names())
                left.push_back(name + ":" + std::to_string(fs.contents(name).at(0)));
            EXPECT_EQ(left, sync ? c.synced : c.unsynced);
        }
    }
}

class FaultInjectionTest : public ::testing::Test {
  protected:
    FaultInjectionTest() : fs(mem) {
        // Opened through the wrapper, so the later calls on this file are counted and can be made
        // to fail.
        EXPECT_TRUE(fs.open("/f", OpenMode::CreateNew, Access::ReadWrite, &file).is_ok());
    }
    // The order matters: fs refers to mem and file was opened through fs, so members are destroyed
    // from the file down to mem.
    MemoryFileSystem mem;
    FaultInjectingFileSystem fs;
    std::unique_ptr<File> file;
};

TEST_F(FaultInjectionTest, FailsTheChosenCallsUntilCleared) {
    // The numbers are calls to let through and then calls to fail. Of the four syncs here the
    // first passes, the second and third fail, and the fourth passes.
    fs.fail(FsOp::Sync, FsCode::IoError, 1, 2);
    EXPECT_TRUE(file->sync().is_ok()) << "one call passes first";
    EXPECT_EQ(file->sync().code(), FsCode::IoError);
    EXPECT_EQ(file->sync().code(), FsCode::IoError);
    EXPECT_TRUE(file->sync().is_ok()) << "two calls failed, then it passes";
    // Without numbers the very first call fails.
    fs.fail(FsOp::Rename, FsCode::ReadOnlyFs);
    EXPECT_TRUE(fs.rename("/f", "/g").is_device_error());
    // The failed rename did not reach the memory file system, so the old name is still there.
    EXPECT_TRUE(mem.file_exists("/f"));
    fs.clear();
    EXPECT_TRUE(fs.rename("/f", "/g").is_ok());
    // Failed calls are counted as well, and clear() keeps the counts: four syncs in all, and three
    // failures made of two syncs and one rename.
    EXPECT_EQ(fs.calls(FsOp::Sync), 4u);
    EXPECT_EQ(fs.injected_failures(), 3u);
}

// A failed sync loses what was written since the last one, as a host does
// that counts the pages it could not write as clean: a later sync makes only
// what is written again durable.
TEST_F(FaultInjectionTest, AFailedSyncLosesWhatItWasToMakeDurable) {
    // The name has to last first. Otherwise the power loss below would remove the file and there
    // would be no contents to compare.
    ASSERT_TRUE(mem.sync_directory("/").is_ok());
    ASSERT_TRUE(file->write_at(0, Bytes{1, 2, 3}).is_ok());
    ASSERT_TRUE(file->sync().is_ok());
    ASSERT_TRUE(file->write_at(0, Bytes{4, 5}).is_ok());
    // No call is let through and one fails, so the sync right after this fails and the one after
    // that succeeds.
    fs.fail(FsOp::Sync, FsCode::IoError, 0, 1);
    EXPECT_EQ(file->sync().code(), FsCode::IoError);
    EXPECT_TRUE(file->sync().is_ok()) << "the second sync reports success";
    EXPECT_EQ(mem.contents("/f"), (Bytes{4, 5, 3})) << "what is read is what was written";
    mem.drop_unsynced_data();
    EXPECT_EQ(mem.contents("/f"), (Bytes{1, 2, 3})) << "but it never reached the disk";
    // The same bytes are written once more although they already read back before. Only a new
    // write makes them pending, so that the next sync can store them.
    ASSERT_TRUE(file->write_at(0, Bytes{4, 5}).is_ok());
    ASSERT_TRUE(file->sync().is_ok());
    mem.drop_unsynced_data();
    EXPECT_EQ(mem.contents("/f"), (Bytes{4, 5, 3})) << "written again, it did";
}

TEST_F(FaultInjectionTest, DiskFullAfterSomeBytes) {
    // The limit runs over all writes together. The first takes three of the five bytes, so the
    // next stores two of its four and fails.
    fs.fail_writes_after(5);
    EXPECT_TRUE(file->write_at(0, Bytes{1, 2, 3}).is_ok());
    FsStatus st = file->write_at(3, Bytes{4, 5, 6, 7});
    EXPECT_EQ(st.code(), FsCode::NoSpace);
    EXPECT_EQ(mem.contents("/f"), (Bytes{1, 2, 3, 4, 5})) << "the crossing write stores its first part";
    // One byte over an existing one fails as well: bytes written are counted, not the growth of
    // the file.
    EXPECT_EQ(file->write_at(0, Bytes{9}).code(), FsCode::NoSpace) << "the disk stays full";
    fs.clear();
    EXPECT_TRUE(file->write_at(5, Bytes{6, 7}).is_ok());
}

TEST_F(FaultInjectionTest, StopsTheWorldAfterNCallsOnChosenPaths) {
    // Only calls on this path are counted and made to fail, which is why the open of another file
    // passes at the end.
    fs.set_path_filter([](const std::string& p) { return p == "/f"; });
    // One more call is let through, whatever its kind. The first sync uses it up, so the second
    // sync and the remove both fail.
    fs.fail_all_after(1);
    EXPECT_TRUE(file->sync().is_ok());
    EXPECT_FALSE(file->sync().is_ok());
    EXPECT_FALSE(fs.remove("/f").is_ok());
    std::unique_ptr<File> other;
    EXPECT_TRUE(fs.open("/other", OpenMode::CreateNew, Access::ReadWrite, &other).is_ok())
        << "other paths pass";
}

}  // namespace
}  // namespace notionex
