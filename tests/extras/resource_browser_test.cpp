// The resource browser: end to end through the main menu with the shipped
// resource file, and in process on a small one.
#include <gtest/gtest.h>

#include "extras/extras_catalogue.h"
#include "extras/resource_browser.h"

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "files/file_test_support.h"
#include "platform/display/font.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::load_shot;
using testing::text_mismatch;

// The browser's window has its top-left cell at (1, 1): 8 pixels to add.
constexpr int kWindowX = 8, kWindowY = 8;
constexpr uint8_t kCyan = 3, kLightCyan = 11;

// The card number in its box: Helv Narrow 12 at (500, 37) on light cyan.
ExpectedText number_shown(const std::string& digits) {
    return {{kWindowX + 499, kWindowY + 34, kWindowX + 560, kWindowY + 47},
            kLightCyan,
            FontId::HelvNarrow12,
            kWindowX + 500,
            kWindowY + 37,
            digits};
}

// Line `i` (1-based) of a card: Helv Narrow 8pt at (161, 96 + 10 (i - 1)) on cyan.
ExpectedText card_line(int i, const std::string& text) {
    const int y = kWindowY + 96 + 10 * (i - 1);
    return {
        {kWindowX + 145, y, kWindowX + 534, y + 9}, kCyan, FontId::HelvNarrow8pt, kWindowX + 161, y, text};
}

// The first line of the end-of-file panel (rows 5-27, columns 13-52, text at 47, 55).
const ExpectedText kEndOfFile{{13 * 8 + 47, 5 * 8 + 55, 13 * 8 + 300, 5 * 8 + 66},
                              15,
                              FontId::HelvNarrow12,
                              13 * 8 + 47,
                              5 * 8 + 55,
                              "You are at the end of the file!"};

// What a shot must show of card `n` (1-based): its number and its first two lines.
std::string card_mismatch(const testing::Shot& shot, const std::vector<std::vector<std::string>>& cards,
                          size_t n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02zu", n);
    std::string m = text_mismatch(shot, number_shown(digits));
    for (int line = 1; line <= 2 && m.empty(); ++line)
        m = text_mismatch(shot, card_line(line, cards[n - 1][static_cast<size_t>(line - 1)]));
    return m;
}

TEST(ResourceBrowser, NextAndPreviousStopAtBothEndsAndTheFileIsPutBack) {
    testing::TempDir dir;
    const std::string data = dir.file("data");
    const auto cards =
        testing::field_lines_in(FileSystem::real(), std::string(NOTIONEX_SHARE_DIR) + "/OVL0005.OVL",
                                CardLayout::resource(), "RESRCE");
    ASSERT_GE(cards.size(), 40u);
    std::string script =
        "key Enter\nchoose RESOURCES\nshot first\n"
        "choose Next\nshot second\n"
        "choose Previous\nchoose Previous\nshot still_first\n"
        "key Esc\nshot after_esc\n";
    for (size_t i = 1; i < cards.size(); ++i)
        script += "choose Next\n";
    script +=
        "shot last\nchoose Next\nshot end_of_file\nchoose Continue\nshot after_panel\n"
        // The focus is on Previous: Enter goes back one card.
        "key Enter\nshot one_back\n"
        "choose Return to Main Menu\nshot main_menu\n"
        "key Enter\nchoose RESOURCES\nshot reopened\nchoose Return to Main Menu\n";
    const auto r = testing::run_headless(script, dir.path(), "2026-12-22 10:30:00",
                                         {"--dir", data, "--shots", dir.path()});
    ASSERT_EQ(r.exit_code, 3) << r.output;

    const auto shot = [&](const char* name) { return load_shot(dir.file(std::string(name) + ".png")); };
    const size_t last = cards.size();
    const std::pair<const char*, size_t> shown[] = {
        {"first", 1},   {"second", 2},         {"still_first", 1},     {"after_esc", 1},
        {"last", last}, {"after_panel", last}, {"one_back", last - 1}, {"reopened", 1},
    };
    for (const auto& [name, n] : shown)
        EXPECT_EQ(card_mismatch(shot(name), cards, n), "") << name << " should show card " << n;
    EXPECT_EQ(text_mismatch(shot("end_of_file"), kEndOfFile), "");
    EXPECT_NE(text_mismatch(shot("still_first"), kEndOfFile), "") << "Previous on card 01 shows no panel";
    // Back on the main screen, its clock running.
    const auto menu = shot("main_menu");
    EXPECT_EQ(menu.entry(10, 10), 1);
    EXPECT_EQ(menu.entry(300, 26), 15);

    // Browsing changes nothing: the stored file is the shipped one, byte for byte.
    EXPECT_EQ(testing::read_file(data + "/OVL0005.OVL"),
              testing::read_file(std::string(NOTIONEX_SHARE_DIR) + "/OVL0005.OVL"));
    EXPECT_FALSE(testing::exists(data + "/RESOURCE.CRD"));
}

struct BrowserFixture {
    BrowserFixture() {
        presenter.attach(&display.frame_buffer());
        (void)fs.create_directories("/d");
    }
    void write_cards(const std::vector<std::vector<std::string>>& cards) {
        CardLayout layout = CardLayout::resource();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, "/d/RESOURCE.CRD", layout), OpenStatus::Success);
        for (const auto& lines : cards) {
            layout.clear_buffer();
            ASSERT_TRUE(
                MultiLineText::set_lines(layout.field_data(*layout.find_field("RESRCE")), lines, 15, 63));
            (void)file.move(MoveMode::End);
            ASSERT_EQ(file.append(), CardStatus::Success);
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    // Tab twice from Next reaches Return to Main Menu.
    void leave() { presenter.key(Key::Tab, 2), presenter.key(Key::Enter); }

    MemoryFileSystem fs;
    testing::ScriptedPresenter presenter;
    VirtualClock clock{DateTime{2026, 12, 22, 2, 10, 30, 0, 0}};
    Display display{presenter};
    Program program{display, fs, clock, "/d"};
    ExtrasState extras;
};

std::string frame_mismatch(const FrameBuffer& fb, const std::string& number, int line,
                           const std::string& text) {
    std::string m = text_mismatch(fb, number_shown(number));
    return m.empty() ? text_mismatch(fb, card_line(line, text)) : m;
}

TEST(ResourceBrowser, TheIconBlinksOnceARunAndEveryCallStartsAtCardOne) {
    BrowserFixture f;
    std::vector<std::string> full;
    for (int i = 1; i <= 15; ++i)
        full.push_back("line " + std::to_string(i) + std::string(63 - 7, i < 10 ? 'w' : 'v'));
    f.write_cards({{"Card one"}, full});

    long paused_first = -1, paused_again = -1;
    std::string first, fifteenth, reopened;
    f.presenter.then([&] {
        paused_first = f.presenter.paused_ms;
        first = frame_mismatch(f.display.frame_buffer(), "01", 1, "Card one");
    });
    f.presenter.key(Key::Enter);  // Next
    f.presenter.then([&] {
        // A card of 15 lines ends at y = 236, inside its frame.
        fifteenth = frame_mismatch(f.display.frame_buffer(), "02", 15, full[14]);
    });
    f.leave();
    run_resource_browser(f.program, f.extras);
    EXPECT_EQ(first, "");
    EXPECT_EQ(fifteenth, "");
    // Two pairs of inversions, 250 units apart.
    EXPECT_EQ(paused_first, 1000);
    EXPECT_EQ(f.display.origin_depth(), 0u);
    EXPECT_EQ(f.display.open_panel_count(), 0u);
    EXPECT_EQ(testing::work_files(f.fs), std::vector<std::string>{});

    const long before = f.presenter.paused_ms;
    f.presenter.then([&] {
        paused_again = f.presenter.paused_ms - before;
        reopened = frame_mismatch(f.display.frame_buffer(), "01", 1, "Card one");
    });
    f.leave();
    run_resource_browser(f.program, f.extras);
    EXPECT_EQ(reopened, "");
    EXPECT_EQ(paused_again, 0) << "the icon blinks only the first time in a run";
}

TEST(ResourceBrowser, AMissingFileShowsCardOneEmptyAndNextStaysThere) {
    BrowserFixture f;
    std::string shown = "not shown", after_next = "not shown";
    f.presenter.then([&] { shown = frame_mismatch(f.display.frame_buffer(), "01", 1, ""); });
    f.presenter.key(Key::Enter);  // Next
    f.presenter.then([&] { after_next = frame_mismatch(f.display.frame_buffer(), "01", 1, ""); });
    f.leave();
    run_resource_browser(f.program, f.extras);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(after_next, "");
}

// Every line of every shipped synopsis lies inside the text frame (the
// end-of-file panel has its row in the text-fit table).
TEST(ResourceBrowser, ShippedTextsFitTheTextFrame) {
    const ResourceTextArea& area = resource_text_area();
    const Font& f = font(area.font);
    const auto cards =
        testing::field_lines_in(FileSystem::real(), std::string(NOTIONEX_SHARE_DIR) + "/OVL0005.OVL",
                                CardLayout::resource(), "RESRCE");
    ASSERT_GE(cards.size(), 40u);
    for (const auto& lines : cards) {
        const int bottom = area.first_y + area.step * (static_cast<int>(lines.size()) - 1) + f.height - 1;
        EXPECT_LT(bottom, area.frame.y2) << lines.front();
        for (const auto& line : lines)
            EXPECT_LT(area.x + text_width(f, line) - 1, area.frame.x2) << lines.front() << ": " << line;
    }
}

}  // namespace
}  // namespace notionex
