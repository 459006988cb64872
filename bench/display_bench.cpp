// Speed of the display service and of whole scripted sessions.
//
// Goals: a full redraw of a screen's worth of drawing well under a millisecond;
// a 1,000-key headless script in under a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/program.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/display.h"
#include "platform/display/headless_presenter.h"
#include "shell/main_screen.h"
#include "shell/startup.h"

namespace notionex {
namespace {

class NullPresenter : public Presenter {
  public:
    void present(const FrameBuffer&) override {}
    InputEvent wait_event() override { return InputEvent::of_key(make_key(Key::Enter)); }
    std::optional<InputEvent> poll_event() override { return InputEvent::of_key(make_key(Key::Enter)); }
    void pause_ms(int) override {}
    bool wait_for_input(int) override { return true; }
    bool scripted() const override { return true; }
};

// The main screen from scratch: panels, twelve icon boxes, fifteen images,
// nineteen labels, the clock's pass and the focus blink.
void BM_MainScreenRedraw(benchmark::State& state) {
    NullPresenter presenter;
    Display display(presenter);
    VirtualClock clock({2026, 12, 22, 2, 10, 30, 0, 0});
    Program program(display, FileSystem::real(), clock, "/nonexistent");
    for (auto _ : state) {
        show_main_screen_until_key(program);
        draw_active_file_box(program);
        benchmark::DoNotOptimize(display.frame_buffer().data());
    }
}
BENCHMARK(BM_MainScreenRedraw)->Unit(benchmark::kMicrosecond);

// A message panel over the screen with ten lines of text, opened and closed.
void BM_MessagePanelOpenClose(benchmark::State& state) {
    NullPresenter presenter;
    Display display(presenter);
    display.fill({0, 0, 639, 349}, ColourNumber{2});
    const CellRect panel{6, 12, 29, 50};
    for (auto _ : state) {
        display.open_panel(panel, PanelStyle::Message);
        display.select_font(FontId::HelvNarrow12);
        for (int i = 0; i < 10; ++i)
            display.draw_text(20, 20 + 14 * i, "The quick brown fox jumps over the lazy dog.");
        display.close_panel(panel);
        benchmark::DoNotOptimize(display.frame_buffer().data());
    }
}
BENCHMARK(BM_MessagePanelOpenClose)->Unit(benchmark::kMicrosecond);

// A whole headless session of 1,000 keys: every second key ends the clock, the
// other is Esc on the main menu, which starts a new cycle that redraws everything.
void BM_HeadlessScriptOf1000Keys(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "notionex-bench").string();
    std::filesystem::create_directories(dir);
    std::string script;
    for (int i = 0; i < 500; ++i)
        script += "key Enter\nkey Esc\n";
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(script, &steps, &error))
        state.SkipWithError(error.c_str());
    StartOptions options;
    options.work_dir = dir;
    options.share_dir = "/nonexistent";
    for (auto _ : state) {
        VirtualClock clock({2026, 12, 22, 2, 10, 30, 0, 0});
        HeadlessPresenter presenter(steps, clock, dir);
        benchmark::DoNotOptimize(run_notionex(presenter, FileSystem::real(), clock, options));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessScriptOf1000Keys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace notionex
