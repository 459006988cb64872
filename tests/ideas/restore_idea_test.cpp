// Restore on the view screen of an idea of the trash, end to end through the
// headless program: an idea deleted on the Edit screen comes back at the end of
// its file byte for byte, with its stamp, from every screen that views the
// trash; a file that is gone is named and nothing changes; only the trash
// offers Restore.
#include <gtest/gtest.h>

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "cards/file_trash.h"
#include "cards/trash.h"
#include "files/file_test_support.h"
#include "finding/idea_files.h"
#include "platform/display/font.h"

namespace notionex {
namespace {

using testing::IdeaText;
using testing::load_shot;
using testing::read_file;
using testing::run_headless;
using testing::TempDir;
using testing::text_mismatch;

const std::vector<IdeaText> kIdeas = {
    {"Books", "Notes"}, {"Garden", "Roses"}, {"Town", "Repair cafe"}, {"Travel", "Lisbon"}};

// A card as its file holds it.
struct Card {
    std::vector<uint8_t> bytes;
    CardStamp stamp;
    bool operator==(const Card&) const = default;
};

std::vector<Card> cards_in(const std::string& path) {
    VirtualClock clock(testing::test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), clock);
    std::vector<Card> out;
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success)
        return out;
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count;
         pos = file.move(MoveMode::Next)) {
        Card& card = out.emplace_back();
        EXPECT_EQ(file.read(), CardStatus::Success);
        EXPECT_EQ(file.read_stamp(&card.stamp), CardStatus::Success);
        card.bytes.assign(layout.buffer().begin(), layout.buffer().end());
    }
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return out;
}

// From the main menu's clock: QUILL.CRD selected, its second idea deleted on
// the Edit screen twice (Roses, then Repair cafe go to the trash), and
// TRASH.CRD selected.
constexpr const char* kDeleteTwoAndSelectTheTrash =
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n"
    "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nchoose CONTINUE\n"
    "choose DELETE IDEA\nchoose \"Yes, Delete\"\nchoose NO\nkey Enter\n"
    "choose EDIT AN IDEA\nchoose Search from list\nkey Down\nchoose CONTINUE\n"
    "choose DELETE IDEA\nchoose \"Yes, Delete\"\nchoose NO\n"
    "key Enter\nchoose FILEr\nchoose Defaultfile\nkey T\nkey Enter\nkey Enter\n";
constexpr const char* kExit = "key Enter\nchoose \"EXIT  \"\n";

// Lines of the panel that tells how a restore went (rows 9-30, columns 12-66;
// text at (20, 22) of the panel), from its line `first` (0-based).
testing::ExpectedText restore_text(int first, std::string_view text) {
    const int h = font(FontId::HelvNarrow12).line_spacing;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    const int y = 94 + first * h;
    return {{116, y, 500, y + lines * h - 1}, 15, FontId::HelvNarrow12, 116, y, text};
}

// Each restore puts the idea shown back; the screen that showed it then
// shows the trash as it is now (the second idea is restored from there), or
// the search ends.
TEST(RestoreIdea, FromEveryViewOfTheTrashTheIdeaGoesBackToTheEndOfItsFile) {
    const std::string restore_it = "choose Restore\nshot told\nkey Enter\n";
    struct Case {
        const char* route;
        std::string keys;          // from the main menu with the trash active, back to it
        std::vector<size_t> file;  // the cards of QUILL.CRD afterwards, as numbered before
        size_t left_in_trash;
    };
    const Case cases[] = {
        {"the list of all ideas",
         "choose SEARCH LIST\nchoose Continue\nchoose CONTINUE\n" + restore_it + "choose CONTINUE\n" +
             restore_it + "choose Return to Main Menu\n",
         {0, 3, 1, 2},
         0},
        {"a text search",
         "choose SEARCH BY TITLE\nchoose Continue\nchoose IDEA_TITLE\ntype roses\nchoose Continue\n"
         "choose CONTINUE\n" +
             restore_it,
         {0, 3, 1},
         1},
        {"the quick find",
         "key Ctrl+F\nkey Enter\n" + restore_it + "key Enter\n" + restore_it + "key Esc\n",
         {0, 3, 1, 2},
         0},
        {"the list for Print Selected",
         "choose PRINT SELECTED\nchoose Search from list\nchoose CONTINUE\n" + restore_it +
             "choose CONTINUE\n" + restore_it + "choose Return to Main Menu\nchoose NO\n",
         {0, 3, 1, 2},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        TempDir dir;
        const std::string quill = dir.file("QUILL.CRD");
        testing::write_ideas(FileSystem::real(), quill, kIdeas);
        const std::vector<Card> before = cards_in(quill);
        const auto r = run_headless(std::string(kDeleteTwoAndSelectTheTrash) + c.keys + kExit, dir.path(),
                                    "2026-12-22 10:30:00", {"--shots", dir.path()});
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(text_mismatch(load_shot(dir.file("told.png")),
                                restore_text(0, "The idea is back in the file it came from, at the")),
                  "");
        // Each idea at the end of its file, byte for byte and with its stamp;
        // the others as they were.
        std::vector<Card> expected;
        for (const size_t n : c.file)
            expected.push_back(before[n]);
        EXPECT_EQ(cards_in(quill), expected);
        EXPECT_EQ(cards_in(dir.file("TRASH.CRD")).size(), c.left_in_trash);
        EXPECT_EQ(read_trash_origins(FileSystem::real(), dir.file("TRASH.CRD")).size(), c.left_in_trash);
    }
}

// The idea's file is gone (DELETE moved it to the trash folder): Restore says
// so, the trash stays byte for byte, and once SELECT has brought the file back
// from the trash folder, Restore puts the idea in it.
TEST(RestoreIdea, WhenItsFileIsGoneTheRestoreIsRefusedClearlyAndNothingChanges) {
    TempDir dir;
    const std::string quill = dir.file("QUILL.CRD");
    testing::write_ideas(FileSystem::real(), quill, kIdeas);
    const std::vector<Card> before = cards_in(quill);
    auto r = run_headless(
        std::string(kDeleteTwoAndSelectTheTrash) +
            "choose FILEr\nchoose DeleteFile\nkey Q\nkey Enter\nkey Enter\nchoose \"DONE  \"\n" + kExit,
        dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_FALSE(testing::exists(quill));
    const std::string trash = read_file(dir.file("TRASH.CRD")), origins = read_file(dir.file("TRASH.NXT"));

    // The folder TRASH is listed before TRASH.CRD.
    const std::string to_the_trash =
        "key Enter\nchoose FILEr\nchoose Defaultfile\nkey T\nkey T\nkey Enter\nkey Enter\n"
        "choose SEARCH LIST\nchoose Continue\nchoose CONTINUE\nchoose Restore\n";
    r = run_headless(to_the_trash + "shot refused\nkey Enter\nchoose Return to Main Menu\n" + kExit,
                     dir.path(), "2026-12-22 10:31:00", {"--shots", dir.path()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const testing::Shot refused = load_shot(dir.file("refused.png"));
    EXPECT_EQ(text_mismatch(refused, restore_text(0, "Sorry!  The idea has NOT been restored.")), "");
    EXPECT_EQ(text_mismatch(refused, restore_text(2,
                                                  "The file it came from is not there any more (it\rwas "
                                                  "renamed or removed):")),
              "");
    // Its file is in the trash folder, from which it can come back first.
    EXPECT_EQ(
        text_mismatch(refused, restore_text(7, "It is still in the trash.  Its file was deleted and is")),
        "");
    EXPECT_FALSE(testing::exists(quill)) << "nothing is made under the old name";
    EXPECT_EQ(read_file(dir.file("TRASH.CRD")), trash);
    EXPECT_EQ(read_file(dir.file("TRASH.NXT")), origins);

    // SELECT in the trash folder puts QUILL.CRD back; then the idea goes home.
    r = run_headless(
        "key Enter\nchoose FILEr\nchoose Defaultfile\nkey T\nkey Enter\nkey Q\nkey Enter\n"
        "key Enter\n" +
            to_the_trash + "key Enter\nchoose Return to Main Menu\n" + kExit,
        dir.path(), "2026-12-22 10:32:00");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(cards_in(quill), (std::vector<Card>{before[0], before[3], before[1]}));
    EXPECT_EQ(cards_in(dir.file("TRASH.CRD")).size(), 1u) << "Repair cafe stays";
    EXPECT_TRUE(trashed_files(FileSystem::real(), file_trash_folder(dir.path())).empty());
}

// Only an idea of the trash can be restored: the view screen of any other
// file has no Restore.
TEST(RestoreIdea, OnlyTheTrashOffersRestore) {
    TempDir dir;
    testing::write_ideas(FileSystem::real(), dir.file("QUILL.CRD"), kIdeas);
    const auto r = run_headless(
        "key Enter\nchoose FILEr\nchoose Defaultfile\nkey Q\nkey Enter\nkey Enter\n"
        "choose SEARCH LIST\nchoose Continue\nchoose CONTINUE\nchoose Restore\n",
        dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(testing::contains(r.output, "Continue"))
        << "the objects that are there are named: " << r.output;
    EXPECT_EQ(cards_in(dir.file("QUILL.CRD")).size(), kIdeas.size());
}

}  // namespace
}  // namespace notionex
