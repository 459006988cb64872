// Files that crdtool check calls inconsistent: the program's open refuses each
// with check's own reason and leaves it byte for byte as it was, the Add
// screen says the file cannot be used, what is wrong and what repair would
// do, check says the same, and crdtool repair makes it whole.

#include <gtest/gtest.h>

#include <functional>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "files/file_test_support.h"
#include "platform/base/little_endian.h"
#include "test_support.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::TempDir;
using testing::test_moment;

using Bytes = std::vector<uint8_t>;

// Start of the first record, 3774: the 26-byte header and the 3748-byte layout block come before
// it.
constexpr size_t kRecords = 26 + 3748;
// Card 2 therefore starts at 3774 + 1820 = 5594. The same number serves as the false dead-space
// count, as if one record had been deleted.
constexpr size_t kRecordSize = 1820;
// Counted from the start of a record. The title case fills 38 bytes from here, 5619 to 5656 in
// card 2, which leaves the field no NUL; repair has to give up its last character to make room for
// one.
constexpr size_t kTitle = 25;
// Also counted from the start of a record: the two-byte line count of the description. In card 1
// it lies at 3774 + 95 = 3869, where the case stores 36, one above the limit of 35.
constexpr size_t kDescriptionLines = 89 + 6;

// The three texts are compared with real output, so a change of wording in check, open or the
// panel has to be made here too.
struct Inconsistency {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* fault;   // as check and open name it
    const char* remedy;  // what check says repair would do
    const char* damage;  // the start of what the panel says is wrong
};

// The offsets and the card numbers in the texts hold only for the two-card file the test builds.
// Each edit leaves a single fault, because check's output is compared whole and a second complaint
// would fail it.
const Inconsistency kInconsistencies[] = {
    {"a field with more lines than its layout allows",
     [](Bytes& b) { store_u16(b, kRecords + kDescriptionLines, 36); },
     "card 1 has a field with more lines than it can hold (IDEA_DESCRIPTION: 36, at most 35)",
     "crdtool repair can make it whole without dropping anything", "It is damaged: card 1 of 2 counts more"},
    {"a title without its end",
     [](Bytes& b) { std::fill_n(b.begin() + kRecords + kRecordSize + kTitle, 38, 'x'); },
     "card 2 has a field without its end (IDEA_TITLE has no NUL)",
     "crdtool repair can make it whole by cutting that field's last character",
     "It is damaged: card 2 of 2 has a field"},
    {"a wrong dead-space counter", [](Bytes& b) { store_u32(b, 0, kRecordSize); },
     "the dead-space counter says 1820, the records show 0",
     "crdtool repair can make it whole without dropping anything", "It is damaged: its count of dead space"},
    {"bytes after the index", [](Bytes& b) { b.insert(b.end(), 5, 'z'); },
     "5 bytes after the end of the index",
     "crdtool repair can make it whole by dropping the 5 bytes after its end",
     "It is damaged: 5 bytes follow its end."},
};

// Converts char by char; a negative char becomes its unsigned byte value, -1 giving 255, so the
// result compares equal to the bytes written.
Bytes as_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The file is on the real disk because the test, crdtool and the program all reach it by path. For
// each fault the order matters: check, open, the Add screen and import must leave the damage in
// place, and only then does repair change the file.
TEST(CardFileInconsistentTest, RefusedByOpenAndTheAddScreenAndMadeWholeByRepair) {
    TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    VirtualClock clock(test_moment());
    {
        // The inner block ends the life of this handle before the bytes are read and overwritten.
        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, path, layout), OpenStatus::Success);
        append_titles(file, layout, {"one", "two"});
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    const Bytes whole = as_bytes(testing::read_file(path));
    const std::string json = dir.file("card.json");
    // A complete card, so that when import fails below, the state of the card file is the reason
    // and not the input.
    testing::write_file(json,
                        R"([{"weekday": "Monday", "month": "March", "day": 2, "year": 1992, "title": "new", )"
                        R"("category": "Work", "description": "a line"}])");
    for (const auto& c : kInconsistencies) {
        SCOPED_TRACE(c.what);
        // Starts from the sound bytes and not from the file on disk, which the previous case has
        // repaired.
        Bytes bytes = whole;
        c.apply(bytes);
        testing::write_file(path, std::string(bytes.begin(), bytes.end()));

        const auto checked = testing::run_crdtool({"check", path});
        EXPECT_EQ(checked.exit_code, 1);
        // The whole output is compared: one line with the fault, one with the remedy, both led by
        // the path.
        EXPECT_EQ(checked.output, path + ": inconsistent: " + c.fault + "\n" + path + ": " + c.remedy + "\n");

        CardLayout layout = CardLayout::ideas();
        CardFile file(FileSystem::real(), clock);
        for (CardOpenMode mode : {CardOpenMode::OpenOrCreate, CardOpenMode::OpenExisting}) {
            EXPECT_EQ(file.open(mode, path, layout), OpenStatus::NotCardFile);
            // The status alone is the same as for a file that is no card file at all; the reason
            // is what tells the two apart.
            EXPECT_EQ(file.last_reason(), std::string("inconsistent: ") + c.fault);
            EXPECT_FALSE(file.is_open());
        }

        // Add New, NO to the quotation: the panel for a file that cannot be used.
        const std::string shots = dir.file("shots");
        (void)FileSystem::real().create_directories(shots);
        // Right moves from the default answer to NO, and the shot's name becomes the file name
        // refused.png loaded below.
        const auto added =
            testing::run_headless("key Enter\nchoose ADD A NEW IDEA\nkey Right\nkey Enter\nshot refused\n",
                                  dir.path(), "2026-12-22 10:30:00", {"--open", path, "--shots", shots});
        EXPECT_EQ(added.exit_code, 3) << added.output;
        const testing::Shot shot = testing::load_shot(shots + "/refused.png");
        EXPECT_EQ(text_mismatch(shot, {{130, 98, 451, 129},
                                       15,
                                       FontId::HelvNarrow12,
                                       148,
                                       118,
                                       "Sorry!  The active file cannot be used for ideas:"}),
                  "");
        // The first line of the reason (the next follows one line pitch down).
        const Font& reason_font = font(FontId::HelvNarrow12);
        // The damage text is only the start of the line, so the box ends at its last pixel and
        // leaves the rest out. Text 200 pixels wide from 148 covers columns 148 to 347, hence the
        // - 1.
        const PixelRect first_line{130, 150, 148 + text_width(reason_font, c.damage) - 1,
                                   154 + reason_font.height - 1};
        EXPECT_EQ(text_mismatch(shot, {first_line, 15, FontId::HelvNarrow12, 148, 154, c.damage}), "");
        EXPECT_TRUE(as_bytes(testing::read_file(path)) == bytes) << "the file was changed";

        const auto imported = testing::run_crdtool({"import", path, "--from", json});
        EXPECT_EQ(imported.exit_code, 1);
        // Import must give the same fault as check, not merely fail.
        EXPECT_TRUE(testing::contains(imported.output, c.fault)) << imported.output;
        EXPECT_TRUE(as_bytes(testing::read_file(path)) == bytes) << "the file was changed";

        const auto repaired = testing::run_crdtool({"repair", path});
        EXPECT_EQ(repaired.exit_code, 0) << repaired.output;
        EXPECT_EQ(testing::run_crdtool({"check", path}).exit_code, 0);
        // The handle and layout that were refused above are used again, so a failed open must
        // leave both fit for another try.
        ASSERT_EQ(file.open(CardOpenMode::OpenExisting, path, layout), OpenStatus::Success);
        // Two cards show that repair dropped none and that the refused import added none.
        EXPECT_EQ(file.count_and_position().count, 2u);
        EXPECT_EQ(file.close(), CloseStatus::Success);
    }
}

}  // namespace
}  // namespace notionex
