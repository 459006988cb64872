// Files left open by a program that stopped without closing them.

#include <gtest/gtest.h>

#include <algorithm>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::fill_idea;
using testing::test_moment;
using testing::titles_in;
using testing::work_files;

constexpr const char* kPath = "/r/IDEAS.CRD";
constexpr const char* kWork = "/r/~LW~1";
constexpr const char* kJournal = "/r/~LW~1.J";
using Titles = std::vector<std::string>;

// A session that replaced, deleted and appended in a file of four cards and
// was then cut off: the returned file system is what the disk held at that
// moment, the work index file (the four cards) and its journal (the changes).
class RecoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(live.create_directories("/r").is_ok());
        CardLayout layout = CardLayout::ideas();
        CardFile file(live, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, {"one", "two", "three", "four"});
        // Closing and opening again makes the four cards the starting index of the second session,
        // so that the journal holds just the three changes below.
        ASSERT_EQ(file.close(), CloseStatus::Success);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        file.move(MoveMode::ToNumber, 2);
        fill_idea(layout, "two, revised");
        ASSERT_EQ(file.replace(), CardStatus::Success);
        file.move(MoveMode::ToNumber, 3);
        ASSERT_EQ(file.remove(), CardStatus::Success);
        // From the first card, the append puts "zero" ahead of "one" in the index, while its
        // record goes last in the file: index order and physical order now differ.
        file.move(MoveMode::First);
        fill_idea(layout, "zero");
        ASSERT_EQ(file.append(), CardStatus::Success);
        for (uint32_t n = 1; n <= 4; ++n) {
            file.move(MoveMode::ToNumber, n);
            ASSERT_EQ(file.read_stamp(&stamps.emplace_back()), CardStatus::Success);
        }
        // Taken while `file` is still open; its destructor runs after this and reaches `live`, not
        // the snapshot.
        disk = live.snapshot();
    }

    // Call it once the session under test has closed the file, since it opens for writing and a
    // writer needs the file to itself.
    std::vector<CardStamp> stamps_in(FileSystem& fs) {
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        EXPECT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
        std::vector<CardStamp> out;
        for (uint32_t n = 1; n <= file.count_and_position().count; ++n) {
            file.move(MoveMode::ToNumber, n);
            EXPECT_EQ(file.read_stamp(&out.emplace_back()), CardStatus::Success);
        }
        return out;
    }

    const Titles kLive = {"zero", "one", "two, revised", "four"};
    VirtualClock clock{test_moment()};
    MemoryFileSystem live;
    std::unique_ptr<MemoryFileSystem> disk;
    std::vector<CardStamp> stamps;
};

TEST_F(RecoveryTest, LeftOpenFileIsRestoredFromItsWorkIndex) {
    ASSERT_EQ(load_u16(disk->contents(kPath), 24), 1) << "the header names ~LW~1";
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_TRUE(file.last_recovery().rewritten);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    EXPECT_EQ(file.dead_space(), 0u) << "the recovered file is written afresh";
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(*disk, kPath), kLive);
    EXPECT_EQ(stamps_in(*disk), stamps) << "stamps are kept";
    EXPECT_TRUE(work_files(*disk).empty());
}

TEST_F(RecoveryTest, LostWorkIndexIsRebuiltFromTheRecords) {
    // The journal stays on the disk, but it holds changes to an index that is gone, so the records
    // themselves have to be read.
    ASSERT_TRUE(disk->remove(kWork).is_ok());
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(file.last_recovery().source, IndexSource::Records);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // Physical order; the deleted card and the old version come back.
    EXPECT_EQ(titles_in(*disk, kPath), (Titles{"one", "two", "three", "four", "two, revised", "zero"}));
    auto rebuilt = stamps_in(*disk);
    std::sort(rebuilt.begin(), rebuilt.end(), [](auto& a, auto& b) { return a.bytes < b.bytes; });
    EXPECT_EQ(std::adjacent_find(rebuilt.begin(), rebuilt.end()), rebuilt.end()) << "new stamps differ";
}

// Sets byte `at` of a journal's header and gives the header the check value
// that goes with it: a whole header, of another journal.
void rewrite_journal_header(std::vector<uint8_t>& journal, size_t at, uint8_t value) {
    // The check value covers the first kWorkJournalNamedSize bytes and is stored right behind
    // them, so the byte must be set first and `at` must lie below that size.
    journal[at] = value;
    store_u32(journal, kWorkJournalNamedSize, journal_check(std::span(journal).first(kWorkJournalNamedSize)));
}

TEST_F(RecoveryTest, DamagedOrForeignWorkIndexIsNotTrusted) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* file = kWork;
    };
    // The work index has 12 bytes an entry, so four entries take bytes 0 to 47 and the end marker
    // is at 48. Offset 12 is the position in the second entry: 7 points into the header, and a
    // copy of the first entry's 4 bytes makes two cards share a record. The owner's name starts 64
    // bytes from the end, so 'X' turns IDEAS.CRD into XDEAS.CRD. The two rewritten journal headers
    // have a fitting check value, so what they name is what gives them away.
    const Case cases[] = {
        {"cut short", [](auto& b) { b.resize(b.size() - 5); }},
        {"no end marker", [](auto& b) { b[4 * 12] = 0; }},
        {"entry out of the records", [](auto& b) { store_u32(b, 12, 7); }},
        {"two entries alike", [](auto& b) { std::copy_n(b.begin(), 4, b.begin() + 12); }},
        {"counts far apart (another file's)", [](auto& b) { b.erase(b.begin(), b.begin() + 24); }},
        {"records far past the header", [](auto& b) { store_u32(b, 0, 26 + 3748 + 40 * 1820); }},
        {"another file's, same number", [](auto& b) { b[b.size() - 64] = 'X'; }},
        {"journal of another file", [](auto& b) { rewrite_journal_header(b, 8, 'X'); }, kJournal},
        {"journal of another work index", [](auto& b) { rewrite_journal_header(b, 4, 9); }, kJournal},
        {"journal of another kind", [](auto& b) { b[0] = 'Y'; }, kJournal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fs = disk->snapshot();
        auto bytes = disk->contents(c.file);
        c.damage(bytes);
        fs->set_contents(c.file, bytes);
        CardLayout layout = CardLayout::ideas();
        CardFile file(*fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        EXPECT_EQ(file.last_recovery().source, IndexSource::Records);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_TRUE(fs->contents(c.file) == bytes) << "a work index that is not ours is left alone";
        Titles titles = titles_in(*fs, kPath);
        // Rebuilding from records also brings back "three" and the old "two", in physical order,
        // so the live titles are looked for one by one and not compared as a list.
        for (const auto& t : kLive) {
            EXPECT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t << " was lost";
        }
    }
}

bool is_remove(const std::vector<uint8_t>& journal, size_t change) {
    return journal[change] == static_cast<uint8_t>(JournalChange::Remove);
}

// Where each change of the fixture's journal ends, the header's end first (a
// remove has no entries behind its header).
std::vector<size_t> change_ends(const std::vector<uint8_t>& journal) {
    // The journal must be whole, as each change's entry count leads to the next one. A change is
    // its header, with the count at offset 8, then 12 bytes an entry and 4 closing bytes: two
    // entries make the header plus 28 bytes. For a remove the number at offset 8 is not used as a
    // count.
    std::vector<size_t> ends = {kWorkJournalHeaderSize};
    while (ends.back() < journal.size()) {
        const size_t entries = is_remove(journal, ends.back()) ? 0 : load_u32(journal, ends.back() + 8);
        ends.push_back(ends.back() + kJournalChangeHeaderSize + 12 * entries + 4);
    }
    return ends;
}

// A journal cut short at any byte, as a crash leaves one whose last change
// was being appended, or with any byte changed: it ends before the change that
// is not whole, and the file comes back as the changes before it left it. (A
// journal whose first bytes are not a journal's is not trusted at all.)
TEST_F(RecoveryTest, AJournalEndsAtTheFirstChangeThatIsNotWhole) {
    const std::vector<Titles> after = {{"one", "two", "three", "four"},
                                       {"one", "two, revised", "three", "four"},
                                       {"one", "two, revised", "four"},
                                       kLive};
    const std::vector<uint8_t> journal = disk->contents(kJournal);
    const std::vector<size_t> ends = change_ends(journal);
    ASSERT_EQ(ends.size(), after.size());
    ASSERT_EQ(ends.back(), journal.size());
    // The changes whole in the first `length` bytes.
    const auto whole_in = [&](size_t length) {
        // Counts the ends at or below `length`, the header's left out. With `length` equal to
        // ends[1] the first greater end is ends[2], giving 2 - 1 = 1 change; one byte less gives
        // 0.
        return static_cast<size_t>(std::upper_bound(ends.begin() + 1, ends.end(), length) - ends.begin() - 1);
    };
    const auto recovered = [&](const std::vector<uint8_t>& bytes, IndexSource* source) {
        auto fs = disk->snapshot();
        fs->set_contents(kJournal, bytes);
        CardLayout layout = CardLayout::ideas();
        CardFile file(*fs, clock);
        EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        *source = file.last_recovery().source;
        Titles titles = testing::titles_of(file, layout);
        EXPECT_EQ(file.close(), CloseStatus::Success);
        return titles;
    };
    // Length 0 is an empty journal and the full size an uncut one. Even a cut inside the first
    // bytes keeps the work index in use, with no changes applied.
    for (size_t length = 0; length <= journal.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        IndexSource source = IndexSource::Records;
        EXPECT_EQ(recovered(std::vector<uint8_t>(journal.begin(), journal.begin() + length), &source),
                  after[whole_in(length)]);
        EXPECT_EQ(source, IndexSource::WorkIndex);
    }
    for (size_t at = 0; at < journal.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at) + " changed");
        std::vector<uint8_t> bytes = journal;
        bytes[at] ^= 0x21;
        IndexSource source = IndexSource::WorkIndex;
        const Titles titles = recovered(bytes, &source);
        // A changed magic makes the journal a foreign one, and the work index goes unused with it.
        // A byte changed later in the header no longer fits the check value: the index is then
        // used with no change applied.
        if (at < kWorkJournalMagic.size()) {
            EXPECT_EQ(source, IndexSource::Records);
            continue;
        }
        EXPECT_EQ(source, IndexSource::WorkIndex);
        // `at` is also the number of bytes before the damaged one, so whole_in counts the changes
        // that end before it. Damage at ends[1], the second change's first byte, leaves the first
        // change in force.
        EXPECT_EQ(titles, after[whole_in(at)]);
    }
}

// A journal of an earlier version of the program, replaced whole at each
// change and checked as a whole (a remove counting no entries), is still
// replayed.
TEST_F(RecoveryTest, AJournalOfAnEarlierVersionIsStillReplayed) {
    // Builds the older form out of the present journal: the named part of the header without its
    // check value, the changes without their closing 4 bytes, and one check value at the end for
    // the whole.
    const std::vector<uint8_t> journal = disk->contents(kJournal);
    std::vector<uint8_t> whole(journal.begin(), journal.begin() + kWorkJournalNamedSize);
    std::copy(kWholeWorkJournalMagic.begin(), kWholeWorkJournalMagic.end(), whole.begin());
    const std::vector<size_t> ends = change_ends(journal);
    for (size_t i = 0; i + 1 < ends.size(); ++i) {
        const size_t at = whole.size();
        whole.insert(whole.end(), journal.begin() + static_cast<ptrdiff_t>(ends[i]),
                     journal.begin() + static_cast<ptrdiff_t>(ends[i + 1] - 4));
        if (is_remove(whole, at))
            store_u32(whole, at + 8, 0);
    }
    whole.resize(whole.size() + 4);
    // Computed last, as it covers the magic, the copied changes and the zeroed counts; its own 4
    // bytes are left out.
    store_u32(whole, whole.size() - 4, journal_check(std::span(whole).first(whole.size() - 4)));
    disk->set_contents(kJournal, whole);
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(*disk, kPath), kLive);
    EXPECT_EQ(stamps_in(*disk), stamps);
}

// Another program's work index holds the whole index and has no journal.
TEST_F(RecoveryTest, WorkIndexWithoutItsOwnerNameIsJudgedByItsContents) {
    auto bytes = disk->contents(kWork);
    // The last 68 bytes start with NXWI and the file's name, 4 + 9 = 13 characters; the cut below
    // must take off just that block.
    ASSERT_EQ(std::string(bytes.end() - 68, bytes.end() - 68 + 13), std::string("NXWIIDEAS.CRD", 13));
    bytes.resize(bytes.size() - 68);
    disk->set_contents(kWork, bytes);
    ASSERT_TRUE(disk->remove(kJournal).is_ok());
    CardLayout layout = CardLayout::ideas();
    CardFile file(*disk, clock);
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(file.last_recovery().source, IndexSource::WorkIndex);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // The old "two" and "three" are listed and "zero" is not, though its record is in the file:
    // the index was used and not the records.
    EXPECT_EQ(titles_in(*disk, kPath), (Titles{"one", "two", "three", "four"}));
}

TEST_F(RecoveryTest, FailedRecoveryLeavesEverythingAsItWas) {
    const auto data = disk->contents(kPath);
    const auto work = disk->contents(kWork);
    for (FsOp op : {FsOp::Replace, FsOp::Sync, FsOp::Write}) {
        auto mem = disk->snapshot();
        FaultInjectingFileSystem fs(*mem);
        fs.fail(op, FsCode::NoSpace);
        CardLayout layout = CardLayout::ideas();
        CardFile file(fs, clock);
        EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::WriteFailed) << int(op);
        EXPECT_TRUE(mem->contents(kPath) == data);
        EXPECT_TRUE(mem->contents(kWork) == work);
        EXPECT_EQ(work_files(*mem), (std::vector<std::string>{kWork, kJournal}))
            << "no temporary file is left";
        // The same CardFile is used for the retry, so a failed open must not keep the file locked.
        fs.clear();
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success)
            << "a retry works";
    }
}

TEST_F(RecoveryTest, RepairOfAClosedFileWithADamagedIndex) {
    CardLayout layout = CardLayout::ideas();
    {
        // This open recovers the file and writes it afresh; leaving the block closes it, so what
        // is damaged next is a closed file with no work index.
        CardFile file(*disk, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    }
    auto bytes = disk->contents(kPath);
    // The header holds the index's position at offset 4; the cut leaves 10 bytes of the index and
    // the records before it.
    const uint32_t index = load_u32(bytes, 4);
    bytes.resize(index + 10);
    disk->set_contents(kPath, bytes);
    CardFile file(*disk, clock);
    // An ordinary open refuses the file; rebuilding a damaged index has to be asked for, as the
    // call below does.
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::NotCardFile);
    RecoveryReport report;
    ASSERT_EQ(
        recover_card_file(*disk, clock, nullptr, kPath, nullptr, DamagedIndex::RebuildFromRecords, &report),
        OpenStatus::Success);
    EXPECT_TRUE(report.rewritten);
    // Four and not six: the recovery above had already dropped the dead records and written the
    // live ones, and their physical order is now that of kLive.
    EXPECT_EQ(report.cards, 4u);
    EXPECT_EQ(titles_in(*disk, kPath), kLive);
}

}  // namespace
}  // namespace notionex
