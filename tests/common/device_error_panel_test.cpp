// The device-error panel: what it shows, how it answers, and that the screen it
// interrupts is left exactly as it was.
#include "common/device_error_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "files/file_test_support.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::ScriptedPresenter;
using testing::text_mismatch;

struct PanelFixture {
    // The frame buffer belongs to the display, so the presenter can be attached only here, once
    // both members exist.
    PanelFixture() { presenter.attach(&display.frame_buffer()); }
    // Something to interrupt: stripes of colour under the panel, a font, a clip.
    void draw_screen() {
        // Sixteen stripes of 40 pixels span x 0 to 639; i = 2, for instance, fills 80 to 119 with
        // colour number 3. Neighbours differ in colour, so a background put back shifted sideways
        // would show.
        for (int i = 0; i < 16; ++i)
            display.fill({i * 40, 0, i * 40 + 39, 349}, ColourNumber{i + 1});
        display.select_font(FontId::TmsRmnNorm12);
        // Set after the stripes, so that the clip cannot cut them short.
        display.set_clip({5, 5, 600, 300});
    }
    // Must stay declared before the display, which is constructed from it.
    ScriptedPresenter presenter;
    Display display{presenter};
};

TEST(DeviceErrorPanel, AnswersAndPutsBackWhatItInterrupted) {
    struct Case {
        const char* what;
        std::function<void(ScriptedPresenter&)> answer;
        DeviceErrorAnswer expected;
    };
    const Case cases[] = {
        {"Enter on the first button", [](auto& p) { p.key(Key::Enter); }, DeviceErrorAnswer::TryAgain},
        {"Tab to Cancel", [](auto& p) { p.key(Key::Tab), p.key(Key::Enter); }, DeviceErrorAnswer::Cancel},
        {"choose Try Again", [](auto& p) { p.choose("Try Again"); }, DeviceErrorAnswer::TryAgain},
        {"choose Cancel", [](auto& p) { p.choose("Cancel"); }, DeviceErrorAnswer::Cancel},
        {"Esc stops", [](auto& p) { p.key(Key::Esc); }, DeviceErrorAnswer::Stop},
        {"other keys ask again", [](auto& p) { p.key(Key::F5), p.key(Key::Enter); },
         DeviceErrorAnswer::TryAgain},
    };
    // A new fixture for each case, so no key left in one script can answer the next panel.
    for (const Case& c : cases) {
        PanelFixture f;
        f.draw_screen();
        // A copy, not a reference, since the panel draws into the same frame buffer.
        const FrameBuffer before = f.display.frame_buffer();
        const Font* font = f.display.font();
        const auto clip = f.display.clip();
        // The answer is queued first because on_device_error does not return until it has one.
        c.answer(f.presenter);
        DeviceErrorPanel panel(f.display);
        EXPECT_EQ(panel.on_device_error(FsStatus(FsCode::NoSpace, 28, "No space left on device"), {}),
                  c.expected)
            << c.what;
        EXPECT_TRUE(f.display.frame_buffer() == before) << c.what << ": the screen was not put back";
        EXPECT_EQ(f.display.font(), font) << c.what;
        EXPECT_EQ(f.display.clip(), clip) << c.what;
        // Origins and open panels must be back at zero however the panel was left, Esc included.
        EXPECT_EQ(f.display.origin_depth(), 0u) << c.what;
        EXPECT_EQ(f.display.open_panel_count(), 0u) << c.what;
    }
}

TEST(DeviceErrorPanel, ShowsTheMessageAndWhatFailed) {
    PanelFixture f;
    f.draw_screen();
    std::vector<std::string> problems;
    // The checks run inside the script, while the panel is up; once the call returns, the screen
    // beneath has been put back. They are queued ahead of Enter for that reason.
    f.presenter.then([&] {
        const FrameBuffer& fb = f.display.frame_buffer();
        const ExpectedText texts[] = {
            {{82, 122, 440, 201},
             15,
             FontId::HelvNarrow12,
             94,
             128,
             "An error has occurred while trying to access\rone of your computer devices, most likely "
             "a\rstorage device.  Check that your floppy disks\rare inserted properly.  If you are trying "
             "to\rprint, check the printer connection before\rtrying again."},
            // The reason and the user's file, not the work file the request was on.
            {{82, 202, 440, 212},
             15,
             FontId::HelvNarrow8pt,
             94,
             202,
             "Read-only file system: /data/CAF\x82.CRD"},
        };
        for (const auto& t : texts)
            if (auto m = text_mismatch(fb, t); !m.empty())
                problems.push_back(m);
        // The buttons on their faces (colour numbers 11 and 13); the one without
        // the focus shows its caption exactly, centred on its face.
        if (fb.at(446, 134) != 10 || fb.at(446, 166) != 12)
            problems.push_back("button faces");
        // Qualified because the variable is already in scope in its own initializer and hides the
        // function of the same name.
        const Font* font = &notionex::font(FontId::HelvNarrow12);
        const PixelRect cancel{448, 168, 543, 183};
        // The three leading blanks count in the caption's width. The caption is centred, but
        // starts at least 2 pixels in from the left edge even when it is too wide for the face.
        const int x = cancel.x1 + std::max(2, (cancel.width() - text_width(*font, "   Cancel")) / 2);
        const ExpectedText caption{{cancel.x1 + 1, cancel.y1 + 1, cancel.x2 - 1, cancel.y2 - 1},
                                   12,
                                   FontId::HelvNarrow12,
                                   x,
                                   cancel.y1 + (cancel.height() - font->height) / 2,
                                   "   Cancel"};
        if (auto m = text_mismatch(fb, caption); !m.empty())
            problems.push_back(m);
    });
    f.presenter.key(Key::Enter);
    DeviceErrorPanel panel(f.display);
    // Error 30 gives the text "Read-only file system", and the work file named in the detail is
    // not shown. The path goes in as UTF-8, C3 A9 for the accented letter, and is drawn with the
    // single byte 82 of the screen's character set.
    EXPECT_EQ(
        panel.on_device_error(FsStatus::from_errno(30, "write /data/~LW~1.NEW"), "/data/CAF\xC3\xA9.CRD"),
        DeviceErrorAnswer::TryAgain);
    // Compared with an empty list so that a failure prints each mismatch found.
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(DeviceErrorPanel, AQuitWhileAskingStopsAndIsKeptForTheNextScreen) {
    PanelFixture f;
    f.draw_screen();
    const FrameBuffer before = f.display.frame_buffer();
    // Nothing queued: the presenter asks to quit.
    EXPECT_EQ(ask_about_device_error(f.display, "Input/output error"), DeviceErrorAnswer::Stop);
    EXPECT_TRUE(f.display.frame_buffer() == before);
    // The quit is raised again at the next wait for input, so answering the panel does not swallow
    // it.
    EXPECT_THROW(f.display.wait_event(), QuitRequested);
}

}  // namespace
}  // namespace notionex
