// The ignore file that keeps a sync engine from carrying the program's work
// files between machines.

#include "shell/sync_ignore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "files/file_test_support.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

std::string text_of(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(SyncIgnore, NamesEveryTransientFileOfTheProgram) {
    const std::string text(sync_ignore_text());
    for (const char* pattern :
         {"(?d)~LC~*\n", "(?d)*.~NX\n", "(?d)*.NEW\n", "(?d)DRAFT-*\n", "(?d)BACKUPS\n"})
        EXPECT_TRUE(testing::contains(text, pattern)) << pattern;
    // What the user's ideas are in is carried, and so are the work files of
    // an open file, which tell the other machines that it is open.
    EXPECT_FALSE(testing::contains(text, "*.CRD")) << text;
    EXPECT_FALSE(testing::contains(text, "TRASH"));
    EXPECT_FALSE(testing::contains(text, ")~LW~")) << text;
}

TEST(SyncIgnore, IsMadeOnceAndNeverOverwritten) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    ASSERT_TRUE(write_sync_ignore(fs, "/d").is_ok());
    EXPECT_EQ(text_of(fs.contents("/d/.stignore")), std::string(sync_ignore_text()));
    EXPECT_EQ(fs.file_names(), std::vector<std::string>{"/d/.stignore"}) << "no temporary file left";
    // The user's own stays as they wrote it.
    fs.set_contents("/d/.stignore", {'m', 'i', 'n', 'e'});
    ASSERT_TRUE(write_sync_ignore(fs, "/d").is_ok());
    EXPECT_EQ(text_of(fs.contents("/d/.stignore")), "mine");
}

TEST(SyncIgnore, ALinkAtItsNameIsTheUsersAndNothingIsWrittenThroughIt) {
    testing::TempDir dir;
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(::symlink(elsewhere.c_str(), dir.file(".stignore").c_str()), 0);
    ASSERT_TRUE(write_sync_ignore(FileSystem::real(), dir.path()).is_ok());
    EXPECT_FALSE(testing::exists(elsewhere)) << "written through the link";
    NameKind kind = NameKind::Missing;
    ASSERT_TRUE(FileSystem::real().name_kind(dir.file(".stignore"), &kind).is_ok());
    EXPECT_EQ(kind, NameKind::Link);
    // On a real folder it is made as a file, private to nobody but usual.
    ASSERT_EQ(::unlink(dir.file(".stignore").c_str()), 0);
    ASSERT_TRUE(write_sync_ignore(FileSystem::real(), dir.path()).is_ok());
    EXPECT_EQ(testing::read_file(dir.file(".stignore")), std::string(sync_ignore_text()));
}

}  // namespace
}  // namespace notionex
