/*
 * Checks that a file copy carries the bytes over and reports which way it took. A known byte
 * pattern is written to one file, copied, and read back whole from the target, on the host's
 * files, in memory and through a wrapper. A last case lets the disk run full during the copy.
 */
#include "platform/base/file_copy.h"

#include <gtest/gtest.h>

#include "platform/testing/fault_injecting_file_system.h"
#include "platform/testing/memory_file_system.h"
#include "test_support.h"

namespace notionex {
namespace {

std::vector<uint8_t> some_bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    // The second term keeps the pattern from repeating every 256 bytes, so a piece copied to the
    // wrong offset shows: byte 0 is 0, byte 256 is 1 and byte 1 << 20 is 81.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Copies `bytes` from one new file of `fs` into another.
std::vector<uint8_t> copied(FileSystem& fs, const std::string& dir, const std::vector<uint8_t>& bytes,
                            CopyBy* by, FsStatus* status) {
    std::unique_ptr<File> from, to;
    EXPECT_TRUE(fs.open(dir + "/from", OpenMode::CreateOrTruncate, Access::ReadWrite, &from).is_ok());
    EXPECT_TRUE(from->write_at(0, bytes).is_ok());
    EXPECT_TRUE(fs.open(dir + "/to", OpenMode::CreateOrTruncate, Access::ReadWrite, &to).is_ok());
    *status = copy_file_contents(*from, *to, bytes.size(), by);
    // The target is closed first, so the bytes are read back through a new open of its name.
    to.reset();
    std::vector<uint8_t> out;
    EXPECT_TRUE(fs.read_whole_file(dir + "/to", &out).is_ok());
    return out;
}

TEST(FileCopy, HostFilesAreCopiedByTheKernelOthersReadAndWritten) {
    // Around the piece size of the plain copy, and nothing at all.
    for (size_t n : {size_t{0}, size_t{1}, size_t{(1u << 20) - 1}, size_t{(1u << 20) + 3}}) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> bytes = some_bytes(n);
        testing::TempDir dir;
        CopyBy by = CopyBy::Nothing;
        FsStatus st;
        EXPECT_TRUE(copied(FileSystem::real(), dir.path(), bytes, &by, &st) == bytes);
        EXPECT_TRUE(st.is_ok()) << st.message();
        // Which of the two kernel ways is taken depends on the file system under the temporary
        // folder, so both pass.
        EXPECT_TRUE(n == 0 ? by == CopyBy::Nothing : by == CopyBy::Reflink || by == CopyBy::KernelCopy);
        MemoryFileSystem mem;
        ASSERT_TRUE(mem.create_directories("/m").is_ok());
        EXPECT_TRUE(copied(mem, "/m", bytes, &by, &st) == bytes);
        EXPECT_EQ(by, n == 0 ? CopyBy::Nothing : CopyBy::ReadAndWrite);
        // A file whose requests a wrapper sees is never copied behind its back.
        FaultInjectingFileSystem seen(FileSystem::real());
        testing::TempDir other;
        EXPECT_TRUE(copied(seen, other.path(), bytes, &by, &st) == bytes);
        EXPECT_EQ(by, n == 0 ? CopyBy::Nothing : CopyBy::ReadAndWrite);
    }
}

TEST(FileCopy, AFailedWriteIsReported) {
    MemoryFileSystem mem;
    mem.set_contents("/m/from", some_bytes(100000));
    FaultInjectingFileSystem full(mem);
    // The source was put into mem directly, so it uses up none of the 4096 bytes the wrapper lets
    // through.
    full.fail_writes_after(4096);
    std::unique_ptr<File> from, to;
    ASSERT_TRUE(full.open("/m/from", OpenMode::OpenExisting, Access::ReadOnly, &from).is_ok());
    ASSERT_TRUE(full.open("/m/to", OpenMode::CreateNew, Access::ReadWrite, &to).is_ok());
    EXPECT_EQ(copy_file_contents(*from, *to, 100000).code(), FsCode::NoSpace);
}

}  // namespace
}  // namespace notionex
