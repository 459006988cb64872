/*
 * Drives the card file through real open, edit, pack and close calls on an in-memory file system,
 * then checks both what the handle reports and the bytes left behind. Most tests share a fixture
 * holding the file system, a clock, a layout and one closed handle. Data passes through the
 * layout's buffer: a test fills it with a card, append or replace stores it, and read brings a
 * card back into it. Expected offsets and sizes are worked out from the header, layout block,
 * records and index. Two further suites build their own file systems to measure write costs and
 * index piece edges.
 */
#include "cards/card_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "card_test_support.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::fill_idea;
using testing::test_moment;
using testing::titles_in;
using testing::titles_of;
using testing::work_files;

constexpr const char* kPath = "/cards/IDEAS1.CRD";
// Records begin at 3774, behind a 26-byte header and the 3748-byte layout block. Size and offset
// checks below build on this sum.
constexpr uint32_t kRecordStart = 26 + 3748;

// Members are built in the order they are declared, so the file system and the clock must stand
// before the handle that is given them. They are also destroyed after it.
class CardFileTest : public ::testing::Test {
  protected:
    CardFileTest() { (void)fs.create_directories("/cards"); }

    // Returns void because ASSERT_EQ leaves the enclosing function with a plain return. With
    // OpenOrCreate a file already at kPath is opened and keeps its cards, so a test wanting an
    // empty one must remove it first. Afterwards the layout buffer still holds the last title
    // added.
    void open_new(const std::vector<std::string>& titles = {}) {
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        append_titles(file, layout, titles);
    }
    // Reading overwrites the layout buffer, so a card prepared there but not yet stored is lost.
    // EXPECT_EQ is used because the function returns a value, which ASSERT_EQ does not allow.
    std::string current_title() {
        EXPECT_EQ(file.read(), CardStatus::Success);
        return IdeaCard(layout).title();
    }
    // Positions count from 1. The value count + 1 is the end position, behind the last card, and a
    // closed handle gives 0.
    uint32_t position() const { return file.count_and_position().position; }
    uint32_t count() const { return file.count_and_position().count; }

    MemoryFileSystem fs;
    VirtualClock clock{test_moment()};
    // Handed to open and used as the exchange buffer for cards from then on. OpenWithFileLayout
    // replaces its fields and size with those of the file.
    CardLayout layout = CardLayout::ideas();
    CardFile file{fs, clock};
};

TEST_F(CardFileTest, NewIdeaFileByteForByte) {
    open_new();
    EXPECT_EQ(count(), 0u);
    // With no cards the first position is also the end position, so both this and the move to the
    // end give 1.
    EXPECT_EQ(position(), 1u);
    EXPECT_EQ(file.move(MoveMode::End), 1u);
    ASSERT_EQ(file.close(), CloseStatus::Success);

    std::vector<uint8_t> bytes = fs.contents(kPath);
    // 3846 is 26 for the header, 3748 for the layout block, 8 for the two index markers and 64 for
    // the block behind them.
    ASSERT_EQ(bytes.size(), 3846u);
    EXPECT_EQ(load_u32(bytes, 0), 0u);
    // Offset 4 of the header holds where the index begins. Without records that is the place where
    // the first record would go.
    EXPECT_EQ(load_u32(bytes, 4), kRecordStart);
    EXPECT_EQ(load_u32(bytes, 8), 0u);
    EXPECT_EQ(load_u32(bytes, 12), 0u);
    EXPECT_EQ(load_u32(bytes, 16), 0u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 24),
              (std::vector<uint8_t>{0xAC, 0x47, 0x5A, 0x2C}));
    // This header word carries the number of the work index while a changed file is open. A file
    // that was closed normally has 0 here.
    EXPECT_EQ(load_u16(bytes, 24), 0);
    const CardLayout ideas = CardLayout::ideas();
    auto block = ideas.block();
    EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 26));
    // The two four-byte markers that end the index. With no entries they follow the layout block
    // directly, at 3774 to 3781.
    for (size_t i = 3774; i < 3782; ++i) {
        EXPECT_EQ(bytes[i], 0xFF) << i;
    }
    // The password block, 64 zero bytes when unused, runs to the end of the file.
    for (size_t i = 3782; i < 3846; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_TRUE(work_files(fs).empty());
}

TEST_F(CardFileTest, CardsSurviveCloseAndReopenWithTheirBytes) {
    open_new({"alpha", "beta"});
    // The buffer still holds the card appended last, so this is the exact record expected on disk
    // for "beta".
    std::vector<uint8_t> beta(layout.buffer().begin(), layout.buffer().end());
    ASSERT_EQ(file.close(), CloseStatus::Success);
    std::vector<uint8_t> bytes = fs.contents(kPath);
    // Two cards add two 1820-byte records and two 12-byte index entries, giving 3846 + 3640 + 24 =
    // 7510 bytes.
    ASSERT_EQ(bytes.size(), 3846u + 2 * 1820 + 2 * 12);
    // The index moves behind the records: 3774 + 3640 = 7414.
    EXPECT_EQ(load_u32(bytes, 4), kRecordStart + 2 * 1820);
    EXPECT_EQ(load_u32(bytes, 8), 2u);
    // An index entry begins with the file offset of its record. The first names 3774, and the
    // second, 12 bytes further on, names 3774 + 1820 = 5594.
    EXPECT_EQ(load_u32(bytes, kRecordStart + 2 * 1820), kRecordStart);
    EXPECT_EQ(load_u32(bytes, kRecordStart + 2 * 1820 + 12), kRecordStart + 1820);
    EXPECT_TRUE(std::equal(beta.begin(), beta.end(), bytes.begin() + kRecordStart + 1820));
    EXPECT_EQ(titles_in(fs, kPath), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(CardFileTest, AppendInsertsBeforeTheCurrentCard) {
    open_new({"one", "two", "three"});
    // The new card takes number 2, and the old "two" and "three" move up to 3 and 4.
    EXPECT_EQ(file.move(MoveMode::ToNumber, 2), 2u);
    fill_idea(layout, "new");
    ASSERT_EQ(file.append(), CardStatus::Success);
    EXPECT_EQ(position(), 2u) << "the position names the new card";
    EXPECT_EQ(current_title(), "new");
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"one", "new", "two", "three"}));
    // With four cards the end position is 5. An append there has no card to go in front of, so the
    // new card becomes number 5 and the position stays on it.
    file.move(MoveMode::End);
    fill_idea(layout, "last");
    ASSERT_EQ(file.append(), CardStatus::Success);
    EXPECT_EQ(position(), 5u);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(fs, kPath), (std::vector<std::string>{"one", "new", "two", "three", "last"}));
}

TEST_F(CardFileTest, ReplaceOverwritesAndAppendsAtTheEnd) {
    open_new({"one", "two"});
    file.move(MoveMode::First);
    // Taken before the replace, so the comparison below shows that the stamp belongs to the card's
    // index entry and not to one version of its record.
    CardStamp before;
    ASSERT_EQ(file.read_stamp(&before), CardStatus::Success);
    fill_idea(layout, "one, revised");
    ASSERT_EQ(file.replace(), CardStatus::Success);
    CardStamp after;
    ASSERT_EQ(file.read_stamp(&after), CardStatus::Success);
    EXPECT_EQ(before, after) << "a replaced card keeps its stamp";
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(file.dead_space(), 1820u) << "the old version is dead space until a pack";

    // Replacing a card with the bytes it holds writes nothing (the Add screen
    // saves every new card twice).
    ASSERT_EQ(file.read(), CardStatus::Success);
    ASSERT_EQ(file.replace(), CardStatus::Success);
    EXPECT_EQ(file.dead_space(), 1820u);

    // At the end position there is no card to overwrite, so replace adds one. The count rises to 3
    // and the position names the new card.
    file.move(MoveMode::End);
    fill_idea(layout, "three");
    ASSERT_EQ(file.replace(), CardStatus::Success);
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(position(), 3u);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(fs, kPath), (std::vector<std::string>{"one, revised", "two", "three"}));
}

TEST_F(CardFileTest, DeleteKeepsThePositionAndRefusesTheEnd) {
    open_new({"one", "two", "three", "four", "five"});
    // Card 5 is the last. Once it is gone four cards remain, and position 5 is now count + 1, the
    // end, where read and a second remove have nothing to work on.
    file.move(MoveMode::ToNumber, 5);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(position(), 5u) << "deleting the last card leaves the end position";
    EXPECT_EQ(file.read(), CardStatus::NoCurrentCard);
    EXPECT_EQ(file.remove(), CardStatus::NoCurrentCard);
    EXPECT_EQ(count(), 4u);
    // Removing the first card leaves the position at 1, which now names "two". This is the same
    // rule as above, seen with cards still behind the removed one.
    file.move(MoveMode::First);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    EXPECT_EQ(current_title(), "two");
    EXPECT_EQ(file.dead_space(), 2u * 1820);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // Header offset 0 keeps the dead space across close. Two dead records out of five are less
    // than half, so close leaves them in place instead of packing.
    EXPECT_EQ(load_u32(fs.contents(kPath), 0), 2u * 1820);
    EXPECT_EQ(titles_in(fs, kPath), (std::vector<std::string>{"two", "three", "four"}));
}

// Edits leave old versions behind; close packs the file once they pass half
// of its records, so an often edited file stays near the size of its cards.
TEST_F(CardFileTest, ClosePacksAFileMoreDeadThanAlive) {
    open_new({"one", "two", "three", "four"});
    // Stamps as they were before any edit, for the comparison after the last session.
    std::vector<CardStamp> stamps(4);
    for (uint32_t n = 1; n <= 4; ++n) {
        file.move(MoveMode::ToNumber, n);
        ASSERT_EQ(file.read_stamp(&stamps[n - 1]), CardStatus::Success);
    }
    ASSERT_EQ(file.close(), CloseStatus::Success);
    // Size with no dead space: 3846 + 4 * 1832 = 11174 bytes.
    const size_t live = 3846 + 4 * (1820 + 12);
    // The sessions build on one another, so their order matters. Two edits leave 2 dead of 6
    // records, and two more leave 4 of 8, which is exactly half and not yet packed. One more makes
    // 5 of 9, so close packs down to 0. The last three leave 3 of 7.
    const struct {
        int edits;      // replaces in this session
        uint32_t dead;  // dead space after close, in records
    } cases[] = {{2, 2}, {2, 4}, {1, 0}, {3, 3}};
    int version = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.edits) + " edits");
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
        for (int i = 0; i < c.edits; ++i) {
            file.move(MoveMode::ToNumber, 2);
            // The version number makes the text differ at each replace. A repeated text would
            // match the stored bytes, write nothing and add no dead space.
            fill_idea(layout, "two v" + std::to_string(++version));
            ASSERT_EQ(file.replace(), CardStatus::Success);
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(fs.contents(kPath).size(), live + c.dead * 1820);
        EXPECT_EQ(load_u32(fs.contents(kPath), 0), c.dead * 1820);
        EXPECT_EQ(titles_in(fs, kPath),
                  (std::vector<std::string>{"one", "two v" + std::to_string(version), "three", "four"}));
        EXPECT_TRUE(work_files(fs).empty());
    }
    // By now card 2 has been replaced eight times and the file packed once, and all four stamps
    // must still be those taken at the start.
    ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
    for (uint32_t n = 1; n <= 4; ++n) {
        CardStamp stamp;
        file.move(MoveMode::ToNumber, n);
        ASSERT_EQ(file.read_stamp(&stamp), CardStatus::Success);
        EXPECT_EQ(stamp, stamps[n - 1]) << "a pack keeps the stamps";
    }
}

TEST_F(CardFileTest, PackAfterDeletingCardThreeOfFive) {
    open_new({"c1", "c2", "c3", "c4", "c5"});
    std::vector<CardStamp> stamps;
    for (uint32_t n = 1; n <= 5; ++n) {
        file.move(MoveMode::ToNumber, n);
        // emplace_back returns a reference to the new element, so the stamp is read straight into
        // the vector.
        ASSERT_EQ(file.read_stamp(&stamps.emplace_back()), CardStatus::Success);
    }
    file.move(MoveMode::ToNumber, 3);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    ASSERT_EQ(file.pack(), PackStatus::Success);
    EXPECT_EQ(position(), 3u);
    // No read call comes before this line. The pack itself left the card at position 3 in the
    // layout buffer, which is "c4" since "c3" was removed.
    EXPECT_EQ(IdeaCard(layout).title(), "c4") << "pack reads the current card";
    EXPECT_EQ(file.dead_space(), 0u);
    // Looked at while the file is still open, so the pack itself has put the cleared dead space
    // into the header and did not leave it to close.
    EXPECT_EQ(load_u32(fs.contents(kPath), 0), 0u);
    // Index 2 is left out because it belonged to the removed "c3". The remaining stamps must stay
    // with their own cards, now numbered 1 to 4.
    const std::vector<CardStamp> kept = {stamps[0], stamps[1], stamps[3], stamps[4]};
    for (uint32_t n = 1; n <= 4; ++n) {
        file.move(MoveMode::ToNumber, n);
        CardStamp s;
        ASSERT_EQ(file.read_stamp(&s), CardStatus::Success);
        EXPECT_EQ(s, kept[n - 1]) << n;
    }
    EXPECT_EQ(titles_of(file, layout), (std::vector<std::string>{"c1", "c2", "c4", "c5"}));
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(fs.contents(kPath).size(), 3846u + 4 * (1820 + 12));
    EXPECT_TRUE(work_files(fs).empty()) << "no temporary or work file is left";
}

// Another run of the program may be building a file of its own under the first
// temporary name in the same directory (it holds the file's lock): pack takes
// the next free name.
TEST_F(CardFileTest, PackLeavesATakenTemporaryNameAlone) {
    const std::string taken = std::string("/cards/") + temporary_card_file_name(0);
    // Must live until the end of the test, since the lock on the taken name lasts as long as this
    // file object.
    std::unique_ptr<File> other;
    ASSERT_TRUE(
        fs.open_locked(taken, OpenMode::CreateNew, Access::ReadWrite, LockKind::Exclusive, &other).is_ok());
    // Recognisable contents: had the pack written to this name or renamed the file, the last check
    // would show it.
    const uint8_t busy[4] = {'b', 'u', 's', 'y'};
    ASSERT_TRUE(other->write_at(0, busy).is_ok());
    open_new({"c1", "c2"});
    file.move(MoveMode::First);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    ASSERT_EQ(file.pack(), PackStatus::Success);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(fs, kPath), (std::vector<std::string>{"c2"}));
    EXPECT_EQ(fs.contents(taken), (std::vector<uint8_t>{'b', 'u', 's', 'y'}));
}

// After the remove the position is the end, so the pack has no current card to read. It must still
// succeed and keep the end position, which is count + 1 = 2.
TEST_F(CardFileTest, PackAfterDeletingTheLastCardEndsAtTheEnd) {
    open_new({"c1", "c2"});
    file.move(MoveMode::ToNumber, 2);
    ASSERT_EQ(file.remove(), CardStatus::Success);
    ASSERT_EQ(file.pack(), PackStatus::Success);
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(position(), 2u);
}

// With three cards the reachable positions are 1 to 4, where 4 is the end. Requests outside that
// range stop at the nearer limit and are no error.
TEST_F(CardFileTest, MovesClamp) {
    open_new({"a", "b", "c"});
    struct Step {
        MoveMode mode;
        uint32_t number;
        uint32_t expected;
    };
    // The steps run in order on one handle, so a relative move starts where the step before it
    // stopped. The largest 32-bit number is included because adding 1 to it would wrap to 0, yet
    // the result must be the end.
    const Step steps[] = {
        {MoveMode::ToNumber, 0, 1},
        {MoveMode::ToNumber, 2, 2},
        {MoveMode::ToNumber, 4, 4},
        {MoveMode::ToNumber, 99, 4},
        {MoveMode::ToNumber, 0xFFFFFFFF, 4},
        {MoveMode::Next, 0, 4},
        {MoveMode::Previous, 0, 3},
        {MoveMode::First, 0, 1},
        {MoveMode::Previous, 0, 1},
        {MoveMode::Next, 0, 2},
        {MoveMode::End, 0, 4},
        {MoveMode::Previous, 0, 3},
        {MoveMode::Next, 0, 4},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(file.move(s.mode, s.number), s.expected)
            << "mode " << int(s.mode) << " number " << s.number;
        EXPECT_EQ(position(), s.expected);
    }
}

// Runs on the handle as the fixture built it. The calls report NotOpen, and those returning
// numbers give 0, which cannot be mistaken for a position in an open file because those start at
// 1.
TEST_F(CardFileTest, ClosedHandleRefusesEverything) {
    EXPECT_EQ(file.close(), CloseStatus::NotOpen);
    EXPECT_EQ(file.read(), CardStatus::NotOpen);
    EXPECT_EQ(file.append(), CardStatus::NotOpen);
    EXPECT_EQ(file.replace(), CardStatus::NotOpen);
    EXPECT_EQ(file.remove(), CardStatus::NotOpen);
    CardStamp s;
    EXPECT_EQ(file.read_stamp(&s), CardStatus::NotOpen);
    EXPECT_EQ(file.pack(), PackStatus::NotOpen);
    EXPECT_EQ(file.move(MoveMode::End), 0u);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(position(), 0u);
    open_new({"x"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(file.close(), CloseStatus::NotOpen) << "a second close is harmless";
}

TEST_F(CardFileTest, StampsRecordTheMomentAndNeverRepeat) {
    // The clock stands still, so only the handle's state tells cards apart.
    open_new({"a", "b", "c", "d"});
    // An append leaves the position on the new card, so the remove takes that same card away and
    // the four titles stay. 300 rounds are more than a one-byte counter can tell apart.
    for (int i = 0; i < 300; ++i) {
        file.move(MoveMode::ToNumber, 2);
        fill_idea(layout, "x");
        ASSERT_EQ(file.append(), CardStatus::Success);
        ASSERT_EQ(file.remove(), CardStatus::Success);
    }
    file.move(MoveMode::End);
    fill_idea(layout, "e");
    ASSERT_EQ(file.append(), CardStatus::Success);
    // Five cards are left, a to e. insert reports false in second for a stamp that is already in
    // the set, which names the card that repeats one.
    std::set<std::array<uint8_t, 8>> seen;
    for (uint32_t n = 1; n <= count(); ++n) {
        file.move(MoveMode::ToNumber, n);
        CardStamp s;
        ASSERT_EQ(file.read_stamp(&s), CardStatus::Success);
        EXPECT_TRUE(seen.insert(s.bytes).second) << "card " << n;
    }
    // The loop above ended on the last card, so this reads the stamp of "e" without another move.
    CardStamp last;
    ASSERT_EQ(file.read_stamp(&last), CardStatus::Success);
    // 09:26:53.58 on 1992-03-14, four cards before it.
    EXPECT_EQ(last.word(2), (4 << 8) | (1 << 7) | 58);
    // Time packed in the DOS manner: hours from bit 11, minutes from bit 5 and seconds halved, so
    // 53 becomes 26. The sum is 18432 + 832 + 26 = 19290.
    EXPECT_EQ(last.word(3), 9 * 2048 + 26 * 32 + 53 / 2);
    // The DOS date counts years from 1980 in the bits from 9 up, then the month from bit 5 and the
    // day: 6144 + 96 + 14 = 6254.
    EXPECT_EQ(last.word(4), (1992 - 1980) * 512 + 3 * 32 + 14);
}

TEST_F(CardFileTest, OpenModes) {
    // OpenExisting and OpenWithFileLayout want an existing file.
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::NotFound);
    EXPECT_EQ(file.open(CardOpenMode::OpenWithFileLayout, kPath, layout), OpenStatus::NotFound);
    // A refused open must not leave an empty file behind.
    EXPECT_FALSE(fs.file_exists(kPath));
    // CreateNew creates once.
    ASSERT_EQ(file.open(CardOpenMode::CreateNew, kPath, layout), OpenStatus::Success);
    append_titles(file, layout, {"kept"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
    const auto before = fs.contents(kPath);
    // The existing file makes CreateNew fail. The handle stays closed and the card stored before
    // is untouched.
    EXPECT_EQ(file.open(CardOpenMode::CreateNew, kPath, layout), OpenStatus::CannotCreate);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(fs.contents(kPath), before);
    // OpenOrCreate opens what is there.
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
    EXPECT_EQ(count(), 1u);
    // Mode 3 starts afresh.
    ASSERT_EQ(file.open(CardOpenMode::Create, kPath, layout), OpenStatus::Success);
    // The handle was still open from the step before, so open also works without a close in
    // between. The card "kept" is gone.
    EXPECT_EQ(count(), 0u);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(fs.contents(kPath).size(), 3846u);
    // OpenOrCreate in a directory that does not exist cannot create.
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/nowhere/X.CRD", layout), OpenStatus::CannotCreate);
}

TEST_F(CardFileTest, OpenWithFileLayoutTakesTheFilesLayout) {
    // A second layout with its own fields and record size, so that the file does not fit the ideas
    // layout held by the fixture.
    CardLayout quote = CardLayout::quote();
    CardFile quotes(fs, clock);
    ASSERT_EQ(quotes.open(CardOpenMode::OpenOrCreate, "/cards/QUOTER.CRD", quote), OpenStatus::Success);
    const FieldDef* field = quote.find_field("QUOTE");
    ASSERT_TRUE(MultiLineText::set_lines(quote.field_data(*field), {"To be", "or not"}, 7, 61));
    ASSERT_EQ(quotes.append(), CardStatus::Success);
    ASSERT_EQ(quotes.close(), CloseStatus::Success);

    // OpenExisting insists on the caller's layout, while OpenWithFileLayout accepts the same file
    // and rewrites the caller's layout instead.
    EXPECT_EQ(file.open(CardOpenMode::OpenExisting, "/cards/QUOTER.CRD", layout), OpenStatus::LayoutMismatch);
    ASSERT_EQ(file.open(CardOpenMode::OpenWithFileLayout, "/cards/QUOTER.CRD", layout), OpenStatus::Success);
    EXPECT_EQ(layout.name(), "QUOTE ");
    // The buffer shrinks from 1820 to 450 bytes. Pointers or fields taken from the layout before
    // such an open should be looked up again, as is done below.
    EXPECT_EQ(layout.buffer_size(), 450u);
    ASSERT_EQ(file.read(), CardStatus::Success);
    // Lines are counted from 1, so 2 names the second of the two stored.
    EXPECT_EQ(MultiLineText::line(layout.field_data(*layout.find_field("QUOTE")), 2), "or not");
}

// A file that is only read is given no work file; one made ready for
// changes that do not come has its work files taken away again at close.
TEST_F(CardFileTest, OpeningAndClosingWithoutChangesLeavesTheFileAlone) {
    open_new({"a", "b"});
    ASSERT_EQ(file.close(), CloseStatus::Success);
    const auto before = fs.contents(kPath);
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "made ready for changes" : "only read");
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
        if (prepared) {
            ASSERT_TRUE(file.prepare_changes().is_ok());
        }
        // Preparing creates two files, the work index and its journal, whose name is the same with
        // ".J" added. Opening alone creates neither.
        EXPECT_EQ(work_files(fs), prepared ? (std::vector<std::string>{"/cards/~LW~1", "/cards/~LW~1.J"})
                                           : std::vector<std::string>{});
        EXPECT_EQ(titles_of(file, layout).size(), 2u);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(fs.contents(kPath), before);
        EXPECT_TRUE(work_files(fs).empty());
    }
}

// Cards appended for close to commit and then taken back leave the file as it
// was, byte for byte, whether it had cards or none, after one piece or
// several; the handle goes on as before (a card appended afterwards is kept).
TEST_F(CardFileTest, DiscardedCardsLeftToCloseLeaveTheFileAsItWas) {
    for (const std::vector<std::string>& titles : {std::vector<std::string>{}, {"a", "b", "c"}}) {
        SCOPED_TRACE(titles.size());
        (void)fs.remove(kPath);
        // The file of the round before was removed first. Otherwise open_new would find its cards
        // and add the titles behind them.
        open_new(titles);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        const auto before = fs.contents(kPath);
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
        // append_all takes whole records laid end to end, here two of 1820 bytes, and derives the
        // number of cards from the length.
        std::vector<uint8_t> records;
        for (const char* t : {"x", "y"}) {
            fill_idea(layout, t);
            records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
        }
        ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
        ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
        // Two calls with two records each: the cards already count in the handle before close has
        // committed them.
        ASSERT_EQ(count(), titles.size() + 4);
        // One call takes back the cards of both pieces. The position goes to the end of what is
        // left, so the next append adds behind the old cards.
        file.discard_left_to_close();
        EXPECT_EQ(count(), titles.size());
        EXPECT_EQ(position(), titles.size() + 1);
        EXPECT_EQ(titles_of(file, layout), titles);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(fs.contents(kPath), before);
        EXPECT_TRUE(work_files(fs).empty());

        // The second session checks that the discard does not end the handle's use: close must
        // commit the card added afterwards and none of the discarded ones.
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, kPath, layout), OpenStatus::Success);
        ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
        file.discard_left_to_close();
        append_titles(file, layout, {"kept"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
        std::vector<std::string> kept = titles;
        kept.push_back("kept");
        EXPECT_EQ(titles_in(fs, kPath), kept);
    }
}

TEST_F(CardFileTest, WorkIndexNamesSkipTakenOnes) {
    // The number is written in hexadecimal with the lowest digit first, and 16 therefore gives
    // "01" and 0x2A gives "A2".
    EXPECT_EQ(work_index_name(1), "~LW~1");
    EXPECT_EQ(work_index_name(15), "~LW~F");
    EXPECT_EQ(work_index_name(16), "~LW~01");
    EXPECT_EQ(work_index_name(0x2A), "~LW~A2");
    EXPECT_EQ(work_index_name(255), "~LW~FF");
    // Temporary names use the digits 1 to 9. Past nine names a 9 is put in front and the counting
    // starts again: 9 gives "91", and 18, two full rounds of nine, gives "991".
    EXPECT_EQ(temporary_card_file_name(0), "~LC~1");
    EXPECT_EQ(temporary_card_file_name(8), "~LC~9");
    EXPECT_EQ(temporary_card_file_name(9), "~LC~91");
    EXPECT_EQ(temporary_card_file_name(18), "~LC~991");

    // Held by another program that has a card file open here.
    fs.set_contents("/cards/~LW~1", {1, 2, 3});
    // Keeps the shared lock for the whole test, so the first work index name counts as in use.
    std::unique_ptr<File> held;
    ASSERT_TRUE(
        fs.open_locked("/cards/~LW~1", OpenMode::OpenExisting, Access::ReadOnly, LockKind::Shared, &held)
            .is_ok());
    open_new({"a"});
    // Appending "a" was the first change and created the work index. Name 1 is held, so it took 2,
    // and the other file below gets 3.
    EXPECT_EQ(file.work_index_path(), "/cards/~LW~2");
    CardLayout other_layout = CardLayout::ideas();
    CardFile other(fs, clock);
    ASSERT_EQ(other.open(CardOpenMode::OpenOrCreate, "/cards/OTHER.CRD", other_layout), OpenStatus::Success);
    EXPECT_EQ(other.work_index_path(), "") << "none before the first change";
    ASSERT_TRUE(other.prepare_changes().is_ok());
    EXPECT_EQ(other.work_index_path(), "/cards/~LW~3");
    EXPECT_EQ(fs.contents("/cards/~LW~1"), (std::vector<uint8_t>{1, 2, 3}));
    // The header names the work file only once something changed.
    EXPECT_EQ(load_u16(fs.contents(kPath), 24), 2);
    EXPECT_EQ(load_u16(fs.contents("/cards/OTHER.CRD"), 24), 0);
}

// What reading and changing cost, counted through the file system: a file
// only read writes and syncs nothing; a change takes two syncs and about one
// record's bytes, never a copy of the whole index (12 KB here), which the
// first change copies into the work index and close writes back once. Many
// changes in one session cost as many times one: the journal grows by each
// change alone, and a fresh work index is started once it outgrows the index,
// so it never holds much more than an index's worth.
TEST(CardFileCostTest, AChangeWritesItsRecordAndAJournalEntryNotTheIndex) {
    MemoryFileSystem mem;
    (void)mem.create_directories("/c");
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    constexpr uint64_t kRecord = 1820;
    // The index of 1000 cards as it lies in a work index file: 12000 bytes of entries, 72 for
    // markers and password block, and the owner data behind them.
    constexpr uint64_t kIndex = 12 * 1000 + 72 + kWorkIndexOwnerSize;
    {
        CardFile file(mem, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/BIG.CRD", layout), OpenStatus::Success);
        fill_idea(layout, "card");
        std::vector<uint8_t> records;
        for (int i = 0; i < 1000; ++i) {
            records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
        }
        ASSERT_EQ(file.append_all(records), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    // Wraps the same memory, so calls of the handle are counted and can be made to fail, while mem
    // still shows the resulting bytes directly.
    FaultInjectingFileSystem fs(mem);
    const auto syncs = [&] { return fs.calls(FsOp::Sync) + fs.calls(FsOp::SyncDirectory); };
    CardFile file(fs, clock);
    {
        SCOPED_TRACE("only read");
        // With this set a write would fail and be counted as an injected failure. Zero failures at
        // the end therefore shows that none was tried.
        fs.fail(FsOp::Write, FsCode::ReadOnlyFs);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/BIG.CRD", layout), OpenStatus::Success);
        file.move(MoveMode::ToNumber, 500);
        EXPECT_EQ(file.read(), CardStatus::Success);
        EXPECT_EQ(file.close(), CloseStatus::Success);
        EXPECT_EQ(fs.injected_failures(), 0u) << "nothing written";
        EXPECT_EQ(syncs(), 0u);
        fs.clear();
    }
    ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/BIG.CRD", layout), OpenStatus::Success);
    struct Change {
        const char* what;
        std::function<CardStatus()> make;
        uint64_t syncs;  // at most
        uint64_t bytes;  // at most
    };
    // The record, the header and the journal of one of these changes fit.
    constexpr uint64_t kChange = kRecord + 26 + 512;
    // Run in order within one session. The first change bears the cost of copying the index, which
    // is why the later ones have to manage with kChange, 1820 + 26 + 512 = 2358 bytes.
    const Change changes[] = {
        {"the first append of the open file (it makes the work index and names it in the header)",
         [&] {
             file.move(MoveMode::End);
             fill_idea(layout, "new");
             return file.append();
         },
         5, kIndex + kChange},
        {"an append",
         [&] {
             file.move(MoveMode::End);
             fill_idea(layout, "newer");
             return file.append();
         },
         2, kChange},
        {"an append at the front",
         [&] {
             file.move(MoveMode::First);
             fill_idea(layout, "first");
             return file.append();
         },
         2, kChange},
        {"a replace",
         [&] {
             file.move(MoveMode::ToNumber, 500);
             fill_idea(layout, "edited");
             return file.replace();
         },
         2, kChange},
        {"a delete",
         [&] {
             file.move(MoveMode::ToNumber, 7);
             return file.remove();
         },
         2, kChange},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const uint64_t before = syncs();
        // The byte limit acts as a budget: a change that writes more runs into a failure and does
        // not return Success. It is lifted afterwards so that the next change starts with its own.
        fs.fail_writes_after(c.bytes);
        EXPECT_EQ(c.make(), CardStatus::Success);
        fs.clear();
        EXPECT_LE(syncs() - before, c.syncs);
    }

    // Many more changes in the same session: bytes and syncs in proportion,
    // a fresh work index (which writes the index) once in a while.
    constexpr uint64_t kMany = 3000;
    const uint64_t before = syncs();
    std::set<std::string> work_indexes;
    for (uint64_t k = 0; k < kMany; ++k) {
        // The budget covers a whole index on top of the change, since any of these replaces may be
        // the one that starts a fresh work index.
        fs.fail_writes_after(kIndex + kChange);
        // Goes round the cards 1 to 900. The text contains k, so it differs from what the card
        // holds and the replace really writes.
        file.move(MoveMode::ToNumber, static_cast<uint32_t>(1 + k % 900));
        fill_idea(layout, "edited " + std::to_string(k));
        ASSERT_EQ(file.replace(), CardStatus::Success) << k;
        fs.clear();
        // A fresh work index comes under another name, so the number of different paths shows
        // whether a switch took place.
        work_indexes.insert(file.work_index_path());
        // (The file has two cards more than kIndex counts.)
        ASSERT_LE(mem.contents(file.work_index_path() + ".J").size(), kIndex + 2 * 12)
            << "a fresh work index once the journal outgrows the index";
    }
    // Two syncs for each change, plus 30 in total for starting fresh work indexes: at most 6030.
    EXPECT_LE(syncs() - before, 2 * kMany + kMany / 100);
    EXPECT_GE(work_indexes.size(), 2u) << "fresh work indexes were started";
    // A stop now finds every change: the fresh work index and its journal.
    const std::vector<std::string> titles = titles_of(file, layout);
    // The snapshot is taken while the file is still open. Opening that copy must yield the same
    // titles as the live handle, although close has not written the index back.
    EXPECT_EQ(titles_in(*mem.snapshot(), "/c/BIG.CRD"), titles);
    ASSERT_EQ(file.close(), CloseStatus::Success);
    EXPECT_EQ(titles_in(mem, "/c/BIG.CRD"), titles);
    // 1000 cards, three appends and one delete. The replaces do not change the number.
    EXPECT_EQ(titles.size(), 1002u);
}

// Index areas are read and written a piece at a time: around the pieces'
// edges every entry must come back as written. For each size the file is
// written at close, read at the next open, copied into the work index file
// and written back behind one more card; each time the bytes are looked at
// as they lie in the files.
TEST(CardFileIndexPiecesTest, IndexesAroundThePiecesEdgesComeBackWhole) {
    constexpr size_t p = kIndexPieceEntries;
    // Sizes on both sides of one piece, plus the empty and the single-entry index. The last size
    // needs two full pieces and a short third one.
    for (const size_t n : {size_t{0}, size_t{1}, p - 1, p, p + 1, 2 * p + 5}) {
        SCOPED_TRACE(n);
        MemoryFileSystem fs;
        (void)fs.create_directories("/c");
        VirtualClock clock(test_moment());
        CardLayout layout = CardLayout::ideas();
        const size_t r = layout.buffer_size();
        std::vector<uint8_t> records;
        for (size_t i = 0; i < n; ++i) {
            fill_idea(layout, "card " + std::to_string(i + 1));
            records.insert(records.end(), layout.buffer().begin(), layout.buffer().end());
        }
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, "/c/P.CRD", layout), OpenStatus::Success);
        if (n != 0) {
            ASSERT_EQ(file.append_all(records, CardFile::Commit::AtClose), CardStatus::Success);
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);

        // The index area behind the records: entries naming them in order,
        // the two markers, the empty password block, the end of the file.
        const std::vector<uint8_t> bytes = fs.contents("/c/P.CRD");
        // The index offset as the header gives it. For n = 1 it is 3774 + 1820 = 5594, and the
        // file ends at 5594 + 12 + 72 = 5678.
        const uint64_t x = load_u32(bytes, 4);
        ASSERT_EQ(load_u32(bytes, 8), n);
        ASSERT_EQ(x, kRecordStart + n * r);
        ASSERT_EQ(bytes.size(), x + 12 * n + 72);
        // Collects the 8 stamp bytes behind each record offset. A set of n elements means that no
        // stamp was read or written twice across a piece edge.
        std::set<std::vector<uint8_t>> stamps;
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(load_u32(bytes, x + 12 * i), kRecordStart + i * r) << "entry " << i;
            stamps.emplace(bytes.begin() + static_cast<ptrdiff_t>(x + 12 * i + 4),
                           bytes.begin() + static_cast<ptrdiff_t>(x + 12 * i + 12));
        }
        EXPECT_EQ(stamps.size(), n);
        EXPECT_EQ(load_u32(bytes, x + 12 * n), 0xFFFFFFFFu);
        EXPECT_EQ(load_u32(bytes, x + 12 * n + 4), 0xFFFFFFFFu);
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<ptrdiff_t>(x + 12 * n + 8), bytes.end(),
                                [](uint8_t b) { return b == 0; }));
        const std::vector<uint8_t> area(bytes.begin() + static_cast<ptrdiff_t>(x), bytes.end());

        // Read back at open and, made ready for changes, copied into the work
        // index file whole, with who holds it in the password block and the
        // owner behind it.
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, "/c/P.CRD", layout), OpenStatus::Success);
        ASSERT_EQ(file.count_and_position().count, n);
        if (n != 0) {
            // The last card depends on the last index entry, which lies in the final piece.
            file.move(MoveMode::ToNumber, static_cast<uint32_t>(n));
            ASSERT_EQ(file.read(), CardStatus::Success);
            EXPECT_EQ(IdeaCard(layout).title(), "card " + std::to_string(n));
        }
        ASSERT_TRUE(file.prepare_changes().is_ok());
        const std::vector<uint8_t> work = fs.contents("/c/~LW~1");
        ASSERT_EQ(work.size(), area.size() + kWorkIndexOwnerSize);
        // The start of the password block: behind n entries and the two markers. The comparison
        // stops here because the work index has its holder's mark in that block, where the card
        // file has zeros.
        const auto block_at = static_cast<ptrdiff_t>(12 * n + 8);
        EXPECT_TRUE(std::equal(area.begin(), area.begin() + block_at, work.begin()));
        EXPECT_EQ(std::string(work.begin() + block_at, work.begin() + block_at + 4), "NXWM");
        EXPECT_EQ(std::string(work.begin() + static_cast<ptrdiff_t>(area.size()),
                              work.begin() + static_cast<ptrdiff_t>(area.size()) + 4),
                  "NXWI");

        // Written back behind one more card: the old entries unchanged, the
        // new one behind them.
        file.move(MoveMode::End);
        fill_idea(layout, "one more");
        ASSERT_EQ(file.append(), CardStatus::Success);
        ASSERT_EQ(file.close(), CloseStatus::Success);
        const std::vector<uint8_t> after = fs.contents("/c/P.CRD");
        const uint64_t x2 = load_u32(after, 4);
        // The new record goes where the old index began, so the index moves back by exactly one
        // record.
        ASSERT_EQ(x2, x + r);
        ASSERT_EQ(after.size(), x2 + 12 * (n + 1) + 72);
        EXPECT_TRUE(std::equal(area.begin(), area.begin() + static_cast<ptrdiff_t>(12 * n),
                               after.begin() + static_cast<ptrdiff_t>(x2)));
        // The added entry names x, the old start of the index, and the end marker now follows n +
        // 1 entries.
        EXPECT_EQ(load_u32(after, x2 + 12 * n), x);
        EXPECT_EQ(load_u32(after, x2 + 12 * (n + 1)), 0xFFFFFFFFu);
    }
}

}  // namespace
}  // namespace notionex
