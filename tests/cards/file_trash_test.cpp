// The trash folder: a deleted file goes in under a name of its own and comes
// back where it was, byte for byte; the folder keeps the newest 20; it never
// replaces a file, never follows a link at its own names, and a move or a
// restore stopped at any step leaves the file in one place.
#include "cards/file_trash.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/forwarding_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

constexpr const char* kFolder = "/d/TRASH";
const DateTime kMoment{2026, 12, 22, 2, 10, 30, 0, 0};

// True when something stands at the name (a link is not followed).
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> entries(FileSystem& fs, const std::string& folder = kFolder) {
    std::vector<std::string> names;
    for (const TrashedFile& f : trashed_files(fs, folder))
        names.push_back(f.entry);
    return names;
}

struct MemoryTrash {
    MemoryTrash() { EXPECT_TRUE(fs.create_directories("/d").is_ok()); }
    FileTrashResult trash(const std::string& path, std::string_view content) {
        fs.set_contents(path, bytes_of(content));
        return move_to_file_trash(fs, clock, kFolder, path);
    }
    MemoryFileSystem fs;
    VirtualClock clock{kMoment};
};

TEST(FileTrash, ADeletedFileGoesInUnderANameOfItsOwnAndComesBackByteForByte) {
    MemoryTrash t;
    FileTrashResult r = t.trash("/d/IDEAS.CRD", "first");
    ASSERT_TRUE(r.ok()) << file_trash_problem_text(r);
    EXPECT_EQ(r.file.entry, "IDEAS 2026-12-22 10.30.00.CRD");
    EXPECT_FALSE(t.fs.file_exists("/d/IDEAS.CRD"));
    EXPECT_EQ(t.fs.contents("/d/TRASH/IDEAS 2026-12-22 10.30.00.CRD"), bytes_of("first"));
    // A file of the same name in the same second takes the next name.
    ASSERT_TRUE(t.trash("/d/IDEAS.CRD", "second").ok());
    const std::vector<TrashedFile> files = trashed_files(t.fs, kFolder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].entry, "IDEAS 2026-12-22 10.30.00 2.CRD") << "the newest first";
    EXPECT_EQ(files[0].from, "/d/IDEAS.CRD");
    EXPECT_EQ(files[0].deleted, "2026-12-22 10:30:00");
    EXPECT_GT(files[0].sequence, files[1].sequence);
    EXPECT_EQ(entries(t.fs),
              (std::vector<std::string>{"IDEAS 2026-12-22 10.30.00 2.CRD", "IDEAS 2026-12-22 10.30.00.CRD"}));

    // By the name it had, the newest comes back; the older one never replaces it.
    r = restore_trashed_file(t.fs, t.clock, kFolder, "IDEAS.CRD");
    ASSERT_TRUE(r.ok()) << file_trash_problem_text(r);
    EXPECT_EQ(r.target, "/d/IDEAS.CRD");
    EXPECT_EQ(t.fs.contents("/d/IDEAS.CRD"), bytes_of("second"));
    r = restore_trashed_file(t.fs, t.clock, kFolder, "/d/IDEAS.CRD");
    EXPECT_EQ(r.status, FileTrashStatus::TargetTaken);
    EXPECT_EQ(t.fs.contents("/d/IDEAS.CRD"), bytes_of("second"));
    EXPECT_EQ(entries(t.fs), std::vector<std::string>{"IDEAS 2026-12-22 10.30.00.CRD"});
    // By its name in the trash, to another file.
    r = restore_trashed_file(t.fs, t.clock, kFolder, "IDEAS 2026-12-22 10.30.00.CRD", "/d/OLD.CRD");
    ASSERT_TRUE(r.ok()) << file_trash_problem_text(r);
    EXPECT_EQ(t.fs.contents("/d/OLD.CRD"), bytes_of("first"));
    EXPECT_TRUE(entries(t.fs).empty());
    EXPECT_EQ(restore_trashed_file(t.fs, t.clock, kFolder, "IDEAS.CRD").status, FileTrashStatus::NoSuchFile);
    // No note is left behind: the folder holds nothing of the files any more.
    std::vector<DirEntry> notes;
    ASSERT_TRUE(t.fs.list_directory("/d/TRASH/.NOTES", &notes).is_ok());
    EXPECT_TRUE(notes.empty());
}

TEST(FileTrash, ANameInTheTrashKeepsTheNameItsExtensionAndTheTime) {
    const std::string long_stem = std::string(200, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    struct Case {
        std::string name;
        std::string entry;
    };
    const Case cases[] = {
        {"NOTES", "NOTES 2026-12-22 10.30.00"},
        {".hidden", ".hidden 2026-12-22 10.30.00"},
        {"two.dots.CRD", "two.dots 2026-12-22 10.30.00.CRD"},
        {"caf\xC3\xA9 \xE2\x98\x95.CRD", "caf\xC3\xA9 \xE2\x98\x95 2026-12-22 10.30.00.CRD"},
        // Cut to fit a folder entry, never inside a character.
        {long_stem + ".CRD", long_stem.substr(0, 215) + " 2026-12-22 10.30.00.CRD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTrash t;
        const FileTrashResult r = t.trash("/d/" + c.name, "x");
        ASSERT_TRUE(r.ok()) << file_trash_problem_text(r);
        EXPECT_EQ(r.file.entry, c.entry);
        EXPECT_LE(r.file.entry.size(), 240u);
        EXPECT_EQ(trashed_files(t.fs, kFolder).at(0).from, "/d/" + c.name);
        ASSERT_TRUE(restore_trashed_file(t.fs, t.clock, kFolder, c.name).ok());
        EXPECT_EQ(t.fs.contents("/d/" + c.name), bytes_of("x"));
    }
}

TEST(FileTrash, KeepsTheNewestTwentyFiles) {
    MemoryTrash t;
    for (int i = 1; i <= 23; ++i) {
        ASSERT_TRUE(t.trash("/d/F" + std::to_string(i) + ".CRD", std::to_string(i)).ok());
        t.clock.sleep_ms(1000);
    }
    const std::vector<TrashedFile> files = trashed_files(t.fs, kFolder);
    ASSERT_EQ(files.size(), kFileTrashLimit);
    EXPECT_EQ(files.front().from, "/d/F23.CRD");
    EXPECT_EQ(files.back().from, "/d/F4.CRD");
    std::vector<DirEntry> notes;
    ASSERT_TRUE(t.fs.list_directory("/d/TRASH/.NOTES", &notes).is_ok());
    EXPECT_EQ(notes.size(), kFileTrashLimit) << "the notes of the files let go went with them";
    EXPECT_FALSE(find_trashed_file(t.fs, kFolder, "F3.CRD"));
    EXPECT_EQ(t.fs.contents("/d/TRASH/" + find_trashed_file(t.fs, kFolder, "F4.CRD")->entry), bytes_of("4"));
}

// A file that another program has open (holds its lock) stays where it is,
// on the way in and on the way out.
TEST(FileTrash, AFileAnotherProgramHasOpenIsRefused) {
    MemoryTrash t;
    t.fs.set_contents("/d/IDEAS.CRD", bytes_of("ideas"));
    {
        std::unique_ptr<File> held;
        ASSERT_TRUE(t.fs.open_locked("/d/IDEAS.CRD", OpenMode::OpenExisting, Access::ReadOnly,
                                     LockKind::Shared, &held)
                        .is_ok());
        const FileTrashResult r = move_to_file_trash(t.fs, t.clock, kFolder, "/d/IDEAS.CRD");
        EXPECT_EQ(r.status, FileTrashStatus::CannotMove);
        EXPECT_EQ(r.fs.code(), FsCode::InUse);
        EXPECT_EQ(file_trash_problem_text(r), "it is in use by another program");
        EXPECT_EQ(t.fs.contents("/d/IDEAS.CRD"), bytes_of("ideas"));
        EXPECT_TRUE(entries(t.fs).empty());
    }
    const FileTrashResult in = move_to_file_trash(t.fs, t.clock, kFolder, "/d/IDEAS.CRD");
    ASSERT_TRUE(in.ok());
    std::unique_ptr<File> held;
    ASSERT_TRUE(t.fs.open_locked("/d/TRASH/" + in.file.entry, OpenMode::OpenExisting, Access::ReadOnly,
                                 LockKind::Shared, &held)
                    .is_ok());
    const FileTrashResult out = restore_trashed_file(t.fs, t.clock, kFolder, "IDEAS.CRD");
    EXPECT_EQ(out.status, FileTrashStatus::CannotRestore);
    EXPECT_EQ(out.fs.code(), FsCode::InUse);
    EXPECT_FALSE(t.fs.file_exists("/d/IDEAS.CRD"));
    EXPECT_EQ(entries(t.fs), std::vector<std::string>{in.file.entry});
}

// Links at the folder's own names are refused and never followed; a link at
// the name a file would go back to (even one that names nothing) is never
// replaced; a file whose folder is gone stays in the trash.
TEST(FileTrash, NeverFollowsALinkAndNeverReplacesWhatStandsAtTheTarget) {
    struct Case {
        const char* what;
        const char* link;  // made to point at the folder "elsewhere"
    };
    const Case cases[] = {
        {"the folder", "TRASH"},
        {"its notes", "TRASH/.NOTES"},
        {"its lock", "TRASH/.LOCK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        FileSystem& fs = FileSystem::real();
        VirtualClock clock(kMoment);
        testing::write_file(dir.file("IDEAS.CRD"), "ideas");
        ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0700), 0);
        if (std::string(c.link) != "TRASH") {
            ASSERT_EQ(::mkdir(dir.file("TRASH").c_str(), 0700), 0);
        }
        ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file(c.link).c_str()), 0);
        const FileTrashResult r = move_to_file_trash(fs, clock, dir.file("TRASH"), dir.file("IDEAS.CRD"));
        EXPECT_EQ(r.status, FileTrashStatus::NoFolder);
        EXPECT_TRUE(r.folder_kind == NameKind::Link || r.fs.code() == FsCode::IsLink)
            << file_trash_problem_text(r);
        EXPECT_EQ(testing::read_file(dir.file("IDEAS.CRD")), "ideas");
        std::vector<DirEntry> there;
        ASSERT_TRUE(fs.list_directory(dir.file("elsewhere"), &there).is_ok());
        EXPECT_TRUE(there.empty()) << "nothing was made through the link";
    }
    testing::TempDir dir;
    FileSystem& fs = FileSystem::real();
    VirtualClock clock(kMoment);
    testing::write_file(dir.file("IDEAS.CRD"), "ideas");
    ASSERT_TRUE(move_to_file_trash(fs, clock, dir.file("TRASH"), dir.file("IDEAS.CRD")).ok());
    ASSERT_EQ(::symlink(dir.file("nowhere").c_str(), dir.file("IDEAS.CRD").c_str()), 0);
    EXPECT_EQ(restore_trashed_file(fs, clock, dir.file("TRASH"), "IDEAS.CRD").status,
              FileTrashStatus::TargetTaken);
    ASSERT_EQ(::unlink(dir.file("IDEAS.CRD").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("nowhere")));
    const FileTrashResult gone =
        restore_trashed_file(fs, clock, dir.file("TRASH"), "IDEAS.CRD", dir.file("no folder/IDEAS.CRD"));
    EXPECT_EQ(gone.status, FileTrashStatus::CannotRestore);
    EXPECT_EQ(file_trash_problem_text(gone), "the folder it came from is not there any more");
    ASSERT_TRUE(restore_trashed_file(fs, clock, dir.file("TRASH"), "IDEAS.CRD").ok());
    EXPECT_EQ(testing::read_file(dir.file("IDEAS.CRD")), "ideas");
}

// A file system on which a file cannot be renamed into another folder, as
// between two devices.
class TwoDevices : public ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;
    FsStatus rename(const std::string& from, const std::string& to) override {
        if (path_dirname(from) != path_dirname(to))
            return FsStatus::from_errno(EXDEV, "rename " + from);
        return ForwardingFileSystem::rename(from, to);
    }
};

TEST(FileTrash, FromAnotherDeviceTheFileIsCopiedWithItsModeThenRemoved) {
    testing::TempDir dir;
    TwoDevices fs(FileSystem::real());
    VirtualClock clock(kMoment);
    const std::string path = dir.file("IDEAS.CRD"), folder = dir.file("data/TRASH");
    const std::string big(3 << 20, 'i');  // more than one piece of the copy
    testing::write_file(path, big);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const FileTrashResult r = move_to_file_trash(fs, clock, folder, path);
    ASSERT_TRUE(r.ok()) << file_trash_problem_text(r);
    EXPECT_FALSE(exists(path));
    const std::string in_trash = folder + "/" + r.file.entry;
    EXPECT_EQ(testing::read_file(in_trash), big);
    struct stat st {};
    ASSERT_EQ(::stat(in_trash.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(restore_trashed_file(fs, clock, folder, "IDEAS.CRD").ok());
    EXPECT_EQ(testing::read_file(path), big);
    EXPECT_FALSE(exists(in_trash));
}

// Every file request of a move, and then of a restore, failing in turn as if
// the machine stopped there: the file is in one place, whole, and the next
// request without faults runs to its end.
TEST(FileTrash, AMoveOrARestoreStoppedAtAnyStepLeavesTheFileInOnePlace) {
    const auto places = [](MemoryFileSystem& fs) {
        std::vector<std::string> found;
        for (const std::string& name : fs.file_names())
            if (fs.contents(name) == bytes_of("ideas"))
                found.push_back(name);
        return found;
    };
    for (const bool restoring : {false, true}) {
        MemoryTrash base;
        base.fs.set_contents("/d/IDEAS.CRD", bytes_of("ideas"));
        if (restoring) {
            ASSERT_TRUE(move_to_file_trash(base.fs, base.clock, kFolder, "/d/IDEAS.CRD").ok());
        }
        for (uint64_t calls = 0;; ++calls) {
            SCOPED_TRACE(std::string(restoring ? "restore" : "move") +
                         ", calls before the stop: " + std::to_string(calls));
            const std::unique_ptr<MemoryFileSystem> fs = base.fs.snapshot();
            FaultInjectingFileSystem faults(*fs);
            faults.fail_all_after(calls);
            const FileTrashResult r = restoring
                                          ? restore_trashed_file(faults, base.clock, kFolder, "IDEAS.CRD")
                                          : move_to_file_trash(faults, base.clock, kFolder, "/d/IDEAS.CRD");
            const bool stopped = faults.injected_failures() > 0;
            faults.clear();
            const std::vector<std::string> at = places(*fs);
            ASSERT_EQ(at.size(), 1u) << "the file is in one place";
            const bool in_trash = at[0] != "/d/IDEAS.CRD";
            EXPECT_EQ(in_trash, r.ok() != restoring);
            EXPECT_EQ(entries(*fs).size(), in_trash ? 1u : 0u);
            if (in_trash) {
                EXPECT_EQ(trashed_files(*fs, kFolder).at(0).from, "/d/IDEAS.CRD") << "its origin is noted";
            }
            const FileTrashResult again = in_trash
                                              ? restore_trashed_file(*fs, base.clock, kFolder, "IDEAS.CRD")
                                              : move_to_file_trash(*fs, base.clock, kFolder, "/d/IDEAS.CRD");
            EXPECT_TRUE(again.ok()) << file_trash_problem_text(again);
            if (!stopped)
                break;
            ASSERT_LT(calls, 500u) << "the request never ran to its end";
        }
    }
}

// Two programs delete files of the same name into one trash folder at the
// same moment: every file gets a name of its own and the note of its origin.
TEST(FileTrash, TwoProgramsDeletingAtOnceKeepEveryFileAndItsOrigin) {
    constexpr int kFiles = 8;
    testing::TempDir dir;
    const std::string folder = dir.file("TRASH");
    std::vector<pid_t> children;
    for (const std::string side : {"a", "b"}) {
        ASSERT_EQ(::mkdir(dir.file(side).c_str(), 0700), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string path = dir.file(side + "/IDEAS.CRD");
            for (int i = 0; i < kFiles; ++i) {
                testing::write_file(path, side + std::to_string(i));
                if (!move_to_file_trash(FileSystem::real(), Clock::system(), folder, path).ok())
                    _exit(3);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::vector<TrashedFile> files = trashed_files(FileSystem::real(), folder);
    ASSERT_EQ(files.size(), 2u * kFiles);
    std::set<std::string> contents;
    for (const TrashedFile& f : files) {
        const std::string content = testing::read_file(folder + "/" + f.entry);
        contents.insert(content);
        // Each file is one its note says it came from.
        EXPECT_EQ(f.from, dir.file(content.substr(0, 1) + "/IDEAS.CRD")) << f.entry;
    }
    EXPECT_EQ(contents.size(), 2u * kFiles) << "no file was put over another";
}

}  // namespace
}  // namespace notionex
