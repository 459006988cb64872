// Merging the conflict copies a sync engine leaves: the names it gives them,
// and the rules by card stamp, each case merged twice (the second merge of
// the same copy must change nothing).
#include "cards/card_merge.h"

#include <gtest/gtest.h>

#include <array>

#include "../../bench/idea_file.h"
#include "cards/card_test_support.h"
#include "cards/conflict_copies.h"
#include "cards/file_trash.h"
#include "cards/trash.h"
#include "platform/base/atomic_replace.h"

namespace notionex {
namespace {

using testing::fill_idea;

constexpr const char* kFile = "/d/IDEAS.CRD";
constexpr const char* kCopy = "/d/IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD";
constexpr const char* kTrash = "/d/TRASH.CRD";
constexpr const char* kFolder = "/d/TRASH";
// The other machine's data directory has another path: the trash names the
// file it deleted from by that path.
constexpr const char* kOtherMachinesFile = "/home/other/NOTIONEX/IDEAS.CRD";

void put(FileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(replace_with_copy(fs, path, bytes).ok()) << path;
}

TEST(ConflictCopies, AreToldByTheNamesEachEngineGives) {
    struct Case {
        const char* copy;
        const char* file;
        bool is_copy;
        SyncEngine engine;
    };
    const Case cases[] = {
        {"IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD", "IDEAS.CRD", true, SyncEngine::Syncthing},
        {"my.ideas.sync-conflict-20270103-211223-ABC1234.CRD", "my.ideas.CRD", true, SyncEngine::Syncthing},
        {"TRASH.sync-conflict-20270103-211223-32BBNQQ.NXT", "TRASH.NXT", true, SyncEngine::Syncthing},
        {"IDEAS (conflicted copy 2027-01-03 211223).CRD", "IDEAS.CRD", true, SyncEngine::Nextcloud},
        {"IDEAS (conflicted copy alice 2027-01-03 211223).CRD", "IDEAS.CRD", true, SyncEngine::Nextcloud},
        {"IDEAS (laptop's conflicted copy 2027-01-03).CRD", "IDEAS.CRD", true, SyncEngine::Dropbox},
        {"IDEAS (Bob's Mac's conflicted copy 2027-01-03).CRD", "IDEAS.CRD", true, SyncEngine::Dropbox},
        // Not copies of this file, or not conflict copies at all.
        {"IDEAS.CRD", "IDEAS.CRD", false, {}},
        {"OTHER.sync-conflict-20270103-211223-32BBNQQ.CRD", "IDEAS.CRD", false, {}},
        {"IDEAS.sync-conflict-20270103-211223-32BBNQQ.TXT", "IDEAS.CRD", false, {}},
        {"IDEAS.sync-conflict-2027013-211223-32BBNQQ.CRD", "IDEAS.CRD", false, {}},
        {"IDEAS.sync-conflict-20270103-211223-.CRD", "IDEAS.CRD", false, {}},
        {"IDEAS.sync-conflict-20270103-211223-32BB/Q.CRD", "IDEAS.CRD", false, {}},
        {"IDEAS (conflicted copy 2027-01-03).CRD", "IDEAS.CRD", false, {}},
        {"IDEAS (laptop's conflicted copy 2027-01-03 211223).CRD", "IDEAS.CRD", false, {}},
        {"IDEAS (copy).CRD", "IDEAS.CRD", false, {}},
        {"IDEAS2.sync-conflict-20270103-211223-32BBNQQ.CRD", "IDEAS.CRD", false, {}},
    };
    for (const Case& c : cases) {
        SyncEngine engine{};
        EXPECT_EQ(is_conflict_copy_of(c.copy, c.file, &engine), c.is_copy) << c.copy;
        if (c.is_copy) {
            EXPECT_EQ(engine, c.engine) << c.copy;
        }
    }
}

TEST(ConflictCopies, StandBesideTheFileSortedAndOnlyFiles) {
    MemoryFileSystem fs;
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    for (const char* name : {"IDEAS.CRD", "IDEAS (conflicted copy 2027-01-03 211223).CRD",
                             "IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD", "OTHER.CRD"})
        put(fs, path_join("/d", name), {});
    ASSERT_TRUE(fs.create_directories("/d/IDEAS.sync-conflict-20270104-000000-AAAAAAA.CRD").is_ok());
    EXPECT_EQ(conflict_copies_of(fs, kFile),
              (std::vector<std::string>{"/d/IDEAS (conflicted copy 2027-01-03 211223).CRD",
                                        "/d/IDEAS.sync-conflict-20270103-211223-32BBNQQ.CRD"}));
}

// Two machines' sides of one idea file: both start from the same three cards
// (A, B, C); then each side is changed by steps, as the user would change it:
//   "+T"      adds an idea titled T
//   "~T=U"    edits the idea titled T to the title U (its stamp is kept)
//   "-T"      deletes the idea titled T into the trash (which the engine
//             carries, so both sides share it), from the file of that side
//   "!T"      removes the idea titled T without the trash knowing
//   "pack"    packs the file
class TwoSides {
  public:
    TwoSides() {
        EXPECT_TRUE(fs.create_directories("/d").is_ok());
        write(kFile, {"A", "B", "C"});
        copy_file(kFile, kCopy);
    }

    void write(const std::string& path, const std::vector<std::string>& titles) {
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success);
        testing::append_titles(file, layout, titles);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }

    void copy_file(const std::string& from, const std::string& to) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(fs.read_whole_file(from, &bytes).is_ok());
        put(fs, to, bytes);
    }

    std::vector<uint8_t> bytes_of(const std::string& path) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(fs.read_whole_file(path, &bytes).is_ok()) << path;
        return bytes;
    }

    uint32_t position_of(CardFile& file, CardLayout& layout, const std::string& title) {
        const std::vector<std::string> titles = testing::titles_of(file, layout);
        const auto it = std::find(titles.begin(), titles.end(), title);
        EXPECT_NE(it, titles.end()) << title;
        return static_cast<uint32_t>(it - titles.begin()) + 1;
    }

    // Applies the steps to the file at `path`; `origin` is where the trash
    // `trash` says a deleted card came from.
    void change(const std::string& path, const std::vector<std::string>& steps, const std::string& origin,
                const std::string& trash = kTrash) {
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        for (const std::string& step : steps) {
            clock.sleep_ms(1000);  // each change at a moment of its own, as on two machines
            const std::string what = step.substr(1);
            if (step == "pack") {
                ASSERT_EQ(file.pack(), PackStatus::Success);
            } else if (step[0] == '+') {
                (void)file.move(MoveMode::End);
                fill_idea(layout, what);
                ASSERT_EQ(file.append(), CardStatus::Success);
            } else if (step[0] == '~') {
                const size_t eq = what.find('=');
                (void)file.move(MoveMode::ToNumber, position_of(file, layout, what.substr(0, eq)));
                fill_idea(layout, what.substr(eq + 1));
                ASSERT_EQ(file.replace(), CardStatus::Success);
            } else {
                (void)file.move(MoveMode::ToNumber, position_of(file, layout, what));
                ASSERT_EQ(file.read(), CardStatus::Success);
                if (step[0] == '-') {
                    CardStamp stamp;
                    ASSERT_EQ(file.read_stamp(&stamp), CardStatus::Success);
                    ASSERT_TRUE(put_in_trash(fs, clock, trash, layout.buffer(), stamp, origin).ok());
                }
                ASSERT_EQ(file.remove(), CardStatus::Success);
            }
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }

    MergeReport merge(const std::vector<std::string>& copies) {
        return merge_copies(fs, clock, {kFile, copies, kTrash, kFolder});
    }

    MemoryFileSystem fs;
    VirtualClock clock{testing::test_moment()};
};

struct MergeCase {
    const char* name;
    std::vector<std::string> file_steps, copy_steps;
    std::vector<std::string> result;
    // The copy's counts: added, the same, changed on both, not brought back;
    // and the file's cards taken out.
    uint32_t added, same, changed_on_both, not_brought_back, taken_out;
};

std::array<uint32_t, 5> counts(const MergeReport& r) {
    const CopyMerge& c = r.copies.at(0);
    return {c.added, c.same, c.changed_on_both, c.not_brought_back, r.taken_out};
}

TEST(Merge, TheRulesByStampInATable) {
    const MergeCase cases[] = {
        {"only in one side each", {"+F"}, {"+K"}, {"A", "B", "C", "F", "K"}, 1, 3, 0, 0, 0},
        {"the same in both", {}, {}, {"A", "B", "C"}, 0, 3, 0, 0, 0},
        {"the same change on both, packed on one (the stamp is kept)",
         {"~B=B2", "pack"},
         {"~B=B2"},
         {"A", "B2", "C"},
         0,
         3,
         0,
         0,
         0},
        {"edited on both: both versions side by side",
         {"~A=A on this machine"},
         {"~A=A on the other"},
         {"A on this machine", "A on the other", "B", "C"},
         0,
         2,
         1,
         0,
         0},
        {"deleted on the other, the trash records it", {}, {"-B"}, {"A", "C"}, 0, 2, 0, 0, 1},
        {"deleted on the other, the trash does not know", {}, {"!B"}, {"A", "B", "C"}, 0, 2, 0, 0, 0},
        {"deleted here, the trash records it", {"-B"}, {}, {"A", "C"}, 0, 2, 0, 1, 0},
        {"deleted here, the trash does not know", {"!B"}, {}, {"A", "C", "B"}, 1, 2, 0, 0, 0},
        {"deleted here and edited on the other: the edit comes back",
         {"-B"},
         {"~B=B edited"},
         {"A", "C", "B edited"},
         1,
         2,
         0,
         0,
         0},
        {"deleted on both", {"-B"}, {"-B"}, {"A", "C"}, 0, 2, 0, 0, 0},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TwoSides t;
        MemoryFileSystem& fs = t.fs;
        t.change(kFile, c.file_steps, kFile);
        t.change(kCopy, c.copy_steps, kOtherMachinesFile);
        const std::vector<uint8_t> copy = t.bytes_of(kCopy);

        const MergeReport first = t.merge({kCopy});
        ASSERT_TRUE(first.ok()) << merge_problem_text(first);
        ASSERT_EQ(first.copies.size(), 1u);
        EXPECT_EQ(first.copies[0].outcome, CopyOutcome::Merged) << first.copies[0].reason;
        EXPECT_EQ(counts(first), (std::array<uint32_t, 5>{c.added, c.same, c.changed_on_both,
                                                          c.not_brought_back, c.taken_out}));
        EXPECT_EQ(testing::titles_in(fs, kFile), c.result);
        EXPECT_EQ(first.cards, c.result.size());
        // The copy went to the trash folder, whole.
        EXPECT_FALSE(fs.file_exists(kCopy));
        const std::vector<TrashedFile> trashed = trashed_files(fs, kFolder);
        ASSERT_EQ(trashed.size(), 1u);
        EXPECT_EQ(t.bytes_of(path_join(kFolder, trashed[0].entry)), copy);
        EXPECT_EQ(trashed[0].from, kCopy);

        // The same copy again: nothing changes, not a byte.
        const std::vector<uint8_t> merged = t.bytes_of(kFile);
        put(fs, kCopy, copy);
        const MergeReport second = t.merge({kCopy});
        ASSERT_TRUE(second.ok());
        EXPECT_FALSE(second.changed);
        EXPECT_EQ(second.copies[0].added + second.copies[0].changed_on_both + second.taken_out, 0u);
        EXPECT_EQ(t.bytes_of(kFile), merged);
    }
}

// Both machines deleted while apart, so the engine left a conflict copy of the
// trash and of its origins too: the deletions of both count.
TEST(Merge, DeletionsInAConflictCopyOfTheTrashCountToo) {
    TwoSides t;
    t.change(kFile, {"-B"}, kFile);
    t.change(kCopy, {"-C"}, kOtherMachinesFile, "/d/TRASH.sync-conflict-20270103-211230-32BBNQQ.CRD");
    ASSERT_TRUE(t.fs.file_exists("/d/TRASH.sync-conflict-20270103-211230-32BBNQQ.NXT"));
    const MergeReport r = t.merge({kCopy});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.copies[0].not_brought_back, 1u);
    EXPECT_EQ(r.taken_out, 1u);
    EXPECT_EQ(testing::titles_in(t.fs, kFile), (std::vector<std::string>{"A"}));
}

TEST(Merge, TheReportNamesBothVersionsOfACardEditedOnBothSides) {
    TwoSides t;
    t.change(kFile, {"~B=B here"}, kFile);
    t.change(kCopy, {"~B=B there"}, kOtherMachinesFile);
    const MergeReport r = t.merge({kCopy});
    ASSERT_EQ(r.changed_on_both.size(), 1u);
    EXPECT_EQ(r.changed_on_both[0].title, "B here");
    EXPECT_EQ(r.changed_on_both[0].kept, 2u);
    EXPECT_EQ(r.changed_on_both[0].other, 3u);
    EXPECT_EQ(r.changed_on_both[0].copy, kCopy);
    EXPECT_EQ(testing::titles_in(t.fs, kFile), (std::vector<std::string>{"A", "B here", "B there", "C"}));
}

TEST(Merge, SeveralCopiesAtOnceOneAfterAnotherAndARefusedOneStays) {
    TwoSides t;
    MemoryFileSystem& fs = t.fs;
    const std::string second = "/d/IDEAS (conflicted copy 2027-01-03 211223).CRD";
    const std::string third = "/d/IDEAS (laptop's conflicted copy 2027-01-03).CRD";
    const std::string not_cards = "/d/IDEAS.sync-conflict-20270103-211224-32BBNQQ.CRD";
    t.copy_file(kFile, second);
    t.copy_file(kFile, third);
    put(fs, not_cards, {'n', 'o'});
    t.change(kFile, {"+F"}, kFile);
    t.change(kCopy, {"+K1", "~A=A1"}, kOtherMachinesFile);
    t.change(second, {"+K2", "~A=A2", "-C"}, kOtherMachinesFile);
    t.change(third, {"+K1 too", "~A=A1"}, kOtherMachinesFile);

    const MergeReport r = t.merge({kCopy, second, not_cards, third});
    ASSERT_TRUE(r.ok());
    // Each version right after the card, in the order of the copies; new
    // cards at the end in the same order; C deleted on the second's machine.
    EXPECT_EQ(testing::titles_in(fs, kFile),
              (std::vector<std::string>{"A", "A1", "A2", "B", "F", "K1", "K2", "K1 too"}));
    EXPECT_EQ(r.taken_out, 1u);
    ASSERT_EQ(r.copies.size(), 4u);
    EXPECT_EQ(r.copies[2].outcome, CopyOutcome::Refused);
    EXPECT_FALSE(r.copies[2].reason.empty());
    EXPECT_TRUE(fs.file_exists(not_cards));
    for (const size_t k : {0u, 1u, 3u}) {
        EXPECT_EQ(r.copies[k].outcome, CopyOutcome::Merged) << k;
        EXPECT_FALSE(fs.file_exists(r.copies[k].copy)) << k;
    }
    // The third's A1 is the first's: already there, not a third version.
    EXPECT_EQ(r.copies[3].changed_on_both, 0u);
    EXPECT_EQ(trashed_files(fs, kFolder).size(), 3u);
}

// The builders stamp a file's cards 0, 1, 2 ...: the first card's stamp is
// all zero bytes, and it is an identity like any other.
TEST(Merge, ACardWhoseStampIsAllZeroIsMatchedAndKeptLikeAnyOther) {
    MemoryFileSystem fs;
    VirtualClock clock(testing::test_moment());
    ASSERT_TRUE(fs.create_directories("/d").is_ok());
    const auto write = [&](const std::string& path, uint32_t count) {
        ASSERT_TRUE(bench::write_idea_file(fs, path, count, [](uint32_t i, IdeaCard& card) {
            EXPECT_TRUE(card.set_title("Idea " + std::to_string(i)));
            EXPECT_TRUE(card.set_category("c"));
        }));
    };
    write(kFile, 1);
    write(kCopy, 2);
    ASSERT_TRUE(merge_copies(fs, clock, {kFile, {kCopy}, kTrash, kFolder}).ok());
    EXPECT_EQ(testing::titles_in(fs, kFile), (std::vector<std::string>{"Idea 0", "Idea 1"}));
    // The copy again: the zero stamp was kept, so nothing is added twice.
    write(kCopy, 2);
    const MergeReport again = merge_copies(fs, clock, {kFile, {kCopy}, kTrash, kFolder});
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(testing::titles_in(fs, kFile), (std::vector<std::string>{"Idea 0", "Idea 1"}));
}

TEST(Merge, AFileAnotherProgramHasOpenIsLeftAloneAndSoIsTheCopy) {
    TwoSides t;
    t.change(kCopy, {"+K"}, kOtherMachinesFile);
    CardLayout layout = CardLayout::ideas();
    CardFile holder(t.fs, t.clock);
    ASSERT_EQ(holder.open(CardOpenMode::OpenExisting, kFile, layout), OpenStatus::Success);
    const MergeReport r = t.merge({kCopy});
    EXPECT_EQ(r.status, MergeStatus::CannotOpenFile);
    EXPECT_EQ(r.open_status, OpenStatus::InUse);
    EXPECT_TRUE(t.fs.file_exists(kCopy));
    ASSERT_EQ(holder.close(), CloseStatus::Success);
    EXPECT_EQ(testing::titles_in(t.fs, kFile), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace notionex
