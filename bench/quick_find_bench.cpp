// The quick find on a file of 65,535 idea cards (about 120 MB): the program
// runs as the headless runner runs it, on a key script that opens the quick
// find with Ctrl+F and types a query letter by letter (with a Backspace on the
// way); the time from each key to the next wait for input is the time from
// the key to the redrawn list. Beside it, the peak memory of notionex-headless
// running the same script, against the file's size.
//
// Goals: at most 50 ms from a key to the redrawn list; memory at most twice
// the file. The report says which are met; nothing fails when one is not.
//
//   build/notionex_bench --benchmark_filter=QuickFind

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cards/idea_card.h"
#include "idea_file.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/headless_presenter.h"
#include "shell/startup.h"

namespace notionex {
namespace {

constexpr uint32_t kCards = 65'535;
// The keys after Ctrl+F: a query typed, one letter taken back, typed on.
constexpr const char* kTyped = "key w\nkey i\nkey n\nkey d\nkey Backspace\nkey d\nkey o\nkey w\nkey Esc\n";
constexpr int kTypedKeys = 9;

// Ideas with full descriptions of ordinary words, the same on every run.
void write_big_file(const std::string& path) {
    static const char* const kWords[] = {"garden", "window", "letter", "river",   "market", "pattern",
                                         "the",    "and",    "of",     "a",       "new",    "quiet",
                                         "plan",   "story",  "draft",  "harbour", "season", "bridge"};
    uint64_t seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed](uint32_t below) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<uint32_t>(seed % below);
    };
    auto line_of = [&](size_t width) {
        std::string line;
        for (std::string word = kWords[next(std::size(kWords))]; line.size() + word.size() + 1 <= width;
             word = kWords[next(std::size(kWords))])
            line += (line.empty() ? "" : " ") + word;
        return line;
    };
    bench::write_idea_file(path, kCards, [&](uint32_t, IdeaCard& card) {
        (void)card.set_day_name("Monday");
        (void)card.set_month_name("March");
        card.set_day_no(static_cast<uint16_t>(1 + next(28)));
        card.set_year(static_cast<uint16_t>(1990 + next(30)));
        (void)card.set_title(line_of(37));
        (void)card.set_category(line_of(25));
        std::vector<std::string> lines(35);
        for (auto& l : lines)
            l = line_of(48);
        (void)card.set_description_lines(lines);
    });
}

// The headless runner's presenter, noting when the program takes each key
// and when it next asks for input.
class TimingPresenter : public HeadlessPresenter {
  public:
    using HeadlessPresenter::HeadlessPresenter;
    struct Ask {
        std::chrono::steady_clock::time_point asked, taken;
        KeyPress key;  // Key::None for anything but a key
    };
    InputEvent wait_event() override { return noted(HeadlessPresenter::wait_event()); }
    std::optional<InputEvent> poll_event() override {
        const auto asked = std::chrono::steady_clock::now();
        std::optional<InputEvent> ev = HeadlessPresenter::poll_event();
        if (ev)
            asks.push_back({asked, std::chrono::steady_clock::now(),
                            ev->type == InputEvent::Type::Key ? ev->key : KeyPress{}});
        return ev;
    }
    std::vector<Ask> asks;

  private:
    InputEvent noted(InputEvent ev) {
        const auto now = std::chrono::steady_clock::now();
        asks.push_back({now, now, ev.type == InputEvent::Type::Key ? ev.key : KeyPress{}});
        return ev;
    }
};

double ms_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_QuickFind_KeyToRedrawnList(benchmark::State& state) {
    char templ[] = "/tmp/notionex-quick-find-bench-XXXXXX";
    if (mkdtemp(templ) == nullptr) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const std::string dir = templ, path = path_join(dir, "BIG.CRD");
    write_big_file(path);
    struct stat st {};
    (void)::stat(path.c_str(), &st);
    const std::string script = std::string("key Ctrl+F\n") + kTyped;

    double worst_ms = 0, total_ms = 0, open_ms = 0;
    for (auto _ : state) {
        std::vector<ScriptStep> steps;
        std::string error;
        if (!parse_script(script, &steps, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        VirtualClock clock(DateTime{});
        TimingPresenter presenter(steps, clock, dir);
        StartOptions options;
        options.work_dir = dir;
        options.share_dir = NOTIONEX_SHARE_DIR;
        options.active_file = path;
        (void)run_notionex(presenter, FileSystem::real(), clock, options);
        // From Ctrl+F on: each key is taken, and the time until the program
        // asks for the next one is that key's.
        const auto& a = presenter.asks;
        const auto opened =
            std::find_if(a.begin(), a.end(), [](const auto& x) { return is_control_key(x.key, 'F'); });
        if (opened == a.end() || a.end() - opened < kTypedKeys + 1) {
            state.SkipWithError("the script did not reach the quick find");
            return;
        }
        open_ms = ms_between(opened->taken, (opened + 1)->asked);
        // The typed keys, Esc (which leaves the quick find) not among them.
        for (auto k = opened + 1; k < opened + kTypedKeys; ++k) {
            const double ms = ms_between(k->taken, (k + 1)->asked);
            worst_ms = std::max(worst_ms, ms);
            total_ms += ms;
        }
    }

    // The runner's peak memory for the same script, as a program of its own.
    std::ofstream(path_join(dir, "script.txt")) << script;
    const std::string headless = NOTIONEX_HEADLESS;
    long peak_kb = 0;
    if (const pid_t pid = fork(); pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        execl(headless.c_str(), headless.c_str(), "--dir", dir.c_str(), "--open", path.c_str(),
              path_join(dir, "script.txt").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    } else if (pid > 0) {
        int status = 0;
        struct rusage usage {};
        if (wait4(pid, &status, 0, &usage) == pid)
            peak_kb = usage.ru_maxrss;
    }
    std::vector<DirEntry> left;
    if (FileSystem::real().list_directory(dir, &left).is_ok())
        for (const auto& e : left)
            (void)FileSystem::real().remove(path_join(dir, e.name));
    ::rmdir(dir.c_str());

    const double file_mb = static_cast<double>(st.st_size) / (1 << 20);
    const double mean_ms = total_ms / (kTypedKeys - 1) / static_cast<double>(state.iterations());
    state.counters["open_ms"] = open_ms;
    state.counters["key_mean_ms"] = mean_ms;
    state.counters["key_worst_ms"] = worst_ms;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024;
    state.counters["file_MB"] = file_mb;
    std::printf(
        "quick find on %u cards (%.0f MB): opening %.0f ms; a key to the redrawn list %.1f ms on the "
        "average, %.1f ms at worst (goal 50 ms: %s); peak memory %.0f MB (goal 2 x the file: %s)\n",
        kCards, file_mb, open_ms, mean_ms, worst_ms, worst_ms <= 50 ? "met" : "NOT MET",
        static_cast<double>(peak_kb) / 1024,
        static_cast<double>(peak_kb) / 1024 <= 2 * file_mb ? "met" : "NOT MET");
}
BENCHMARK(BM_QuickFind_KeyToRedrawnList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace notionex
