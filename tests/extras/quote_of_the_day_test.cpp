// The quote of the day: in-process on a small quotation file, and end to end
// through the main menu with the shipped one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "extras/quote_of_the_day.h"

#include "cards/card_file.h"
#include "cards/card_test_support.h"
#include "files/file_test_support.h"
#include "platform/base/little_endian.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::ScriptedPresenter;
using testing::text_mismatch;

// Where the quotation lines go: the window's top-left cell is (1, 1), the lines
// start at (59, 114) in it, 12 pixels apart, in Helv Narrow 12 on colour 4.
constexpr int kLineX = 8 + 59, kLineY = 8 + 114;
constexpr PixelRect kLines{49, 105, 470, 205};
constexpr uint8_t kQuoteGround = 3;  // colour 4

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r";
    return s;
}

ExpectedText quotation_at(const std::string& text) {
    return {kLines, kQuoteGround, FontId::HelvNarrow12, kLineX, kLineY, text, 12};
}

bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct QuoteFixture {
    QuoteFixture() {
        presenter.attach(&display.frame_buffer());
        (void)fs.create_directories("/d");
    }
    // A QUOTER.CRD whose every card holds `lines` (and, when given, says in
    // its line-count word that it holds `line_count` lines).
    void write_quotations(const std::vector<std::string>& lines, int cards,
                          std::optional<uint16_t> line_count = std::nullopt) {
        write_quotations([&](int) { return lines; }, cards, line_count);
    }
    // The same with the lines of card i (1-based) from `lines_of`.
    void write_quotations(const std::function<std::vector<std::string>(int)>& lines_of, int cards,
                          std::optional<uint16_t> line_count = std::nullopt) {
        CardLayout layout = CardLayout::quote();
        CardFile file(fs, clock);
        ASSERT_EQ(file.open(CardOpenMode::Create, "/d/QUOTER.CRD", layout), OpenStatus::Success);
        for (int i = 0; i < cards; ++i) {
            layout.clear_buffer();
            const auto field = layout.field_data(*layout.find_field("QUOTE"));
            ASSERT_TRUE(MultiLineText::set_lines(field, lines_of(i + 1), 7, 61));
            if (line_count)
                store_u16(field, MultiLineText::kLineCountOffset, *line_count);
            (void)file.move(MoveMode::End);
            ASSERT_EQ(file.append(), CardStatus::Success);
        }
        ASSERT_EQ(file.close(), CloseStatus::Success);
    }
    void answer_no() { presenter.key(Key::Right), presenter.key(Key::Enter); }

    MemoryFileSystem fs;
    ScriptedPresenter presenter;
    VirtualClock clock{DateTime{2026, 12, 22, 2, 10, 30, 0, 0}};
    Display display{presenter};
    Program program{display, fs, clock, "/d"};
    ExtrasState extras;
};

TEST(QuoteOfTheDay, ShowsSevenLinesTwelvePixelsApartAndBlinksTheIcon) {
    QuoteFixture f;
    const std::vector<std::string> lines = {
        "First line of the quotation", "second",       "third", "fourth", "fifth",
        "sixth and almost the last",   "-- The Author"};
    f.write_quotations(lines, 202);
    std::string mismatch = "not shown";
    long paused_before_question = -1;
    f.presenter.then([&] {
        mismatch = text_mismatch(f.display.frame_buffer(), quotation_at(joined(lines)));
        paused_before_question = f.presenter.paused_ms;
    });
    f.answer_no();
    run_quote_of_the_day(f.program, f.extras);
    EXPECT_EQ(mismatch, "");
    // Four inversions, 200 units apart, and the icon as it was at the end.
    EXPECT_EQ(paused_before_question, 800);
    // The flow leaves the whole surface in colour 2 and the file closed.
    const FrameBuffer& fb = f.display.frame_buffer();
    for (const auto& [x, y] : {std::pair{0, 0}, {320, 175}, {639, 349}})
        EXPECT_EQ(fb.at(x, y), 1);
    EXPECT_EQ(f.display.origin_depth(), 0u);
    EXPECT_EQ(testing::work_files(f.fs), std::vector<std::string>{});
}

// The line count is read from the file: whatever it says, no more lines are
// drawn than the text and the field hold, and the window is shown and ends. A
// count past what the field can hold makes the file inconsistent: it is not
// opened, and the window shows no quotation.
TEST(QuoteOfTheDay, LineCountsFromTheFileNeverDriveTheDrawingPastTheField) {
    const std::vector<std::string> lines = {"one", "two", "three", "four", "five", "six", "seven"};
    const struct {
        uint16_t line_count;
        std::vector<std::string> shown;
    } cases[] = {
        {0, {}}, {3, {"one", "two", "three"}}, {7, lines}, {8, {}}, {0xFFFE, {}}, {0xFFFF, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line_count);
        QuoteFixture f;
        f.write_quotations(lines, 202, c.line_count);
        std::string mismatch = "not shown";
        f.presenter.then(
            [&] { mismatch = text_mismatch(f.display.frame_buffer(), quotation_at(joined(c.shown))); });
        f.answer_no();
        run_quote_of_the_day(f.program, f.extras);
        EXPECT_EQ(mismatch, "");
    }
}

// The draw runs over the file's card count: in a file of 5 cards every draw
// shows a quotation, and in one of 324 the cards past the 201st come up too.
TEST(QuoteOfTheDay, EveryQuotationTheFileHoldsCanBeDrawnAndNoneLiesPastIt) {
    const struct {
        int cards;
        int draws;
    } cases[] = {{5, 40}, {324, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards);
        QuoteFixture f;
        f.write_quotations(
            [](int card) { return std::vector<std::string>{card <= 201 ? "Within" : "Beyond"}; }, c.cards);
        int within = 0, beyond = 0, other = 0;
        for (int i = 0; i < c.draws; ++i) {
            f.presenter.then([&] {
                const FrameBuffer& fb = f.display.frame_buffer();
                if (text_mismatch(fb, quotation_at("Within\r")).empty())
                    ++within;
                else if (text_mismatch(fb, quotation_at("Beyond\r")).empty())
                    ++beyond;
                else
                    ++other;
            });
            if (i + 1 < c.draws)
                f.presenter.key(Key::Enter);  // YES
        }
        f.answer_no();
        run_quote_of_the_day(f.program, f.extras);
        EXPECT_EQ(within + beyond, c.draws);
        EXPECT_EQ(other, 0) << "an empty quotation: a draw past the file's cards";
        EXPECT_EQ(beyond > 0, c.cards > 201);
    }
}

TEST(QuoteOfTheDay, YesAndEscShowAnotherQuotationOnlyNoEnds) {
    QuoteFixture f;
    f.write_quotations({"A quotation", "-- Someone"}, 202);
    int questions = 0;
    f.presenter.then([&] { ++questions; });
    f.presenter.key(Key::Esc);
    f.presenter.then([&] { ++questions; });
    f.presenter.key(Key::Enter);  // YES
    f.presenter.then([&] { ++questions; });
    f.answer_no();
    run_quote_of_the_day(f.program, f.extras);
    EXPECT_EQ(questions, 3);

    // The next call does not end on that NO: it shows a quotation at once and
    // goes on with the same numbers.
    const uint8_t drawn = f.extras.random_draws;
    bool asked = false;
    f.presenter.then([&] { asked = true; });
    f.answer_no();
    run_quote_of_the_day(f.program, f.extras);
    EXPECT_TRUE(asked);
    EXPECT_GT(f.extras.random_draws, drawn);
}

TEST(QuoteOfTheDay, ThroughTheMainMenuEscAndYesShowOthersAndTheFileIsPutBack) {
    testing::TempDir dir;
    const std::string data = dir.file("data");
    const auto r = testing::run_headless(
        "key Enter\nchoose INSPIRATIONS\nshot q1\nkey Esc\nshot q2\nkey Enter\nshot q3\nkey Right\nkey "
        "Enter\n"
        "key Enter\nkey Left\nkey Enter\n",
        dir.path(), "2026-12-22 10:30:00", {"--dir", data, "--shots", dir.path()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(file_exists(data + "/OVL0004.OVL"));
    EXPECT_FALSE(file_exists(data + "/QUOTER.CRD"));
    const auto quotations =
        testing::field_lines_in(FileSystem::real(), data + "/OVL0004.OVL", CardLayout::quote(), "QUOTE");
    ASSERT_GE(quotations.size(), 250u);

    // Each screen shows one of the file's quotations, and each differs from the one before.
    int previous = -1;
    for (const char* shot_name : {"q1", "q2", "q3"}) {
        const auto shot = testing::load_shot(dir.file(std::string(shot_name) + ".png"));
        int shown = -1;
        for (size_t i = 0; i < quotations.size() && shown < 0; ++i)
            if (text_mismatch(shot, quotation_at(joined(quotations[i]))).empty())
                shown = static_cast<int>(i);
        EXPECT_GE(shown, 0) << shot_name << " shows no quotation of the file";
        EXPECT_NE(shown, previous) << shot_name;
        previous = shown;
    }
}

TEST(QuoteOfTheDay, MissingQuotationFileShowsAnEmptyQuotation) {
    testing::TempDir dir;
    const std::string data = dir.file("data");
    const std::string empty_share = dir.file("share");
    ASSERT_EQ(mkdir(empty_share.c_str(), 0755), 0);
    const char* old = std::getenv("NOTIONEX_SHARE_DIR");
    const std::string saved = old ? old : "";
    setenv("NOTIONEX_SHARE_DIR", empty_share.c_str(), 1);
    const auto r = testing::run_headless(
        "key Enter\nchoose INSPIRATIONS\nshot empty\nkey Right\nkey Enter\nkey Enter\nkey Left\nkey Enter\n",
        dir.path(), "2026-12-22 10:30:00", {"--dir", data, "--shots", dir.path()});
    if (old)
        setenv("NOTIONEX_SHARE_DIR", saved.c_str(), 1);
    else
        unsetenv("NOTIONEX_SHARE_DIR");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(text_mismatch(testing::load_shot(dir.file("empty.png")), quotation_at("")), "");
    // The flow only reads: no empty file is made under either name (the next
    // start puts the shipped one in place).
    EXPECT_FALSE(file_exists(data + "/OVL0004.OVL"));
    EXPECT_FALSE(file_exists(data + "/QUOTER.CRD"));
}

}  // namespace
}  // namespace notionex
