// The offer to merge conflict copies, headless: at start with the file named,
// and after SELECT in the file manager; Later (and Esc) leave everything as it
// was, Merge now merges and moves the copy to the trash folder, and the offer
// is not made again once no copy is left.
#include <gtest/gtest.h>

#include "cards/card_test_support.h"
#include "cards/file_trash.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::read_file;
using testing::run_headless;
using testing::TempDir;
using testing::write_file;

constexpr const char* kCopyName = "IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD";

// A data directory (the runner's own files are made by its first start) with
// IDEAS.CRD of two ideas, and its conflict copy that has a third.
struct Sides {
    Sides() {
        EXPECT_EQ(run_headless("key Enter\nchoose \"EXIT  \"\n", dir.path()).exit_code, 0);
        VirtualClock clock(testing::test_moment());
        CardLayout layout = CardLayout::ideas();
        {
            CardFile f(FileSystem::real(), clock);
            EXPECT_EQ(f.open(CardOpenMode::CreateNew, file, layout), OpenStatus::Success);
            testing::append_titles(f, layout, {"one", "two"});
            EXPECT_EQ(f.close(), CloseStatus::Success);
        }
        write_file(copy, read_file(file));
        clock.sleep_ms(5000);
        CardFile c(FileSystem::real(), clock);
        EXPECT_EQ(c.open(CardOpenMode::OpenExisting, copy, layout), OpenStatus::Success);
        testing::append_titles(c, layout, {"three, from the other machine"});
        EXPECT_EQ(c.close(), CloseStatus::Success);
        copy_bytes = read_file(copy);
        file_bytes = read_file(file);
    }
    std::vector<std::string> titles() { return testing::titles_in(FileSystem::real(), file); }

    TempDir dir;
    std::string file = dir.file("IDEAS.CRD"), copy = dir.file(kCopyName);
    std::string copy_bytes, file_bytes;
};

const std::vector<std::string> kMerged = {"one", "two", "three, from the other machine"};

TEST(MergeOffer, LaterOrEscAtStartLeavesBothFilesAsTheyWere) {
    for (const char* answer : {"choose Later\n", "key Esc\n"}) {
        SCOPED_TRACE(answer);
        Sides s;
        // The keys that pass the title screens do not answer the offer.
        const auto r =
            run_headless(std::string("key Space\nkey q\n") + answer + "key Enter\nchoose \"EXIT  \"\n",
                         s.dir.path(), "2026-12-22 10:30:00", {"--open", s.file});
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(read_file(s.file), s.file_bytes);
        EXPECT_EQ(read_file(s.copy), s.copy_bytes);
    }
}

TEST(MergeOffer, MergeNowAtStartMergesAndMovesTheCopyToTheTrashFolder) {
    Sides s;
    auto r = run_headless("choose Merge now\nchoose Continue\nkey Enter\nchoose \"EXIT  \"\n", s.dir.path(),
                          "2026-12-22 10:30:00", {"--open", s.file});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(s.titles(), kMerged);
    EXPECT_FALSE(FileSystem::real().file_exists(s.copy));
    const std::vector<TrashedFile> trashed = trashed_files(FileSystem::real(), s.dir.file("TRASH"));
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(read_file(s.dir.file("TRASH/" + trashed[0].entry)), s.copy_bytes);
    // No copy is left: the next start goes straight to the main menu.
    r = run_headless("key Enter\nchoose \"EXIT  \"\n", s.dir.path(), "2026-12-22 10:30:00",
                     {"--open", s.file});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(MergeOffer, SelectInTheFileManagerOffersItAgainAfterLater) {
    Sides s;
    // Later at start; then SELECT of the same file, and Merge now.
    const auto r = run_headless(
        "choose Later\nkey Enter\nchoose FILEr\nchoose Defaultfile\nkey Enter\nchoose Merge now\n"
        "choose Continue\nkey Enter\nchoose \"EXIT  \"\n",
        s.dir.path(), "2026-12-22 10:30:00", {"--open", s.file});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(s.titles(), kMerged);
    EXPECT_FALSE(FileSystem::real().file_exists(s.copy));
}

}  // namespace
}  // namespace notionex
