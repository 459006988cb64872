#pragma once

// A session of the program in this process, as the headless runner runs it, on
// a key script: when the program takes each event of the script and when it
// next asks for input (the time between is what the user waits for after
// that event), with the bytes this process had read by each of those moments.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/headless_presenter.h"
#include "shell/startup.h"

namespace notionex::bench {

// What this process's read calls have taken in so far (rchar of
// /proc/self/io); 0 where the system does not tell.
inline uint64_t bytes_read_so_far() {
    FILE* io = std::fopen("/proc/self/io", "r");
    if (io == nullptr) {
        return 0;
    }
    char line[128];
    unsigned long long bytes = 0;
    while (std::fgets(line, sizeof line, io) != nullptr) {
        if (std::strncmp(line, "rchar:", 6) == 0) {
            bytes = std::strtoull(line + 6, nullptr, 10);
        }
    }
    std::fclose(io);
    return bytes;
}

// One event of the script: when the program asked for it and took it, and
// the bytes read by then.
struct Ask {
    std::chrono::steady_clock::time_point asked, taken;
    uint64_t read_when_asked = 0;
    InputEvent event;
};

// The headless runner's presenter, noting each event the program takes.
class TimingPresenter : public HeadlessPresenter {
  public:
    using HeadlessPresenter::HeadlessPresenter;
    InputEvent wait_event() override {
        const auto asked = std::chrono::steady_clock::now();
        const uint64_t read = bytes_read_so_far();
        InputEvent ev = HeadlessPresenter::wait_event();
        asks.push_back({asked, std::chrono::steady_clock::now(), read, ev});
        return ev;
    }
    std::optional<InputEvent> poll_event() override {
        const auto asked = std::chrono::steady_clock::now();
        const uint64_t read = bytes_read_so_far();
        std::optional<InputEvent> ev = HeadlessPresenter::poll_event();
        if (ev) {
            asks.push_back({asked, std::chrono::steady_clock::now(), read, *ev});
        }
        return ev;
    }
    std::vector<Ask> asks;
};

// Runs the program on `script` with `dir` as its data directory and
// `active_file` active (as notionex-headless --dir DIR --open FILE SCRIPT
// runs it): every event it took. Empty when the script is malformed.
inline std::vector<Ask> run_timed_session(const std::string& script, const std::string& dir,
                                          const std::string& active_file) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_script(script, &steps, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    VirtualClock clock(DateTime{});
    TimingPresenter presenter(steps, clock, dir);
    StartOptions options;
    options.work_dir = dir;
    options.share_dir = NOTIONEX_SHARE_DIR;
    options.active_file = active_file;
    (void)run_notionex(presenter, FileSystem::real(), clock, options);
    return presenter.asks;
}

// What the program did after the event `k` took (until it asked for the next
// one): how long it took and how many bytes it read.
struct Reply {
    double ms = 0;
    uint64_t bytes_read = 0;
};
inline Reply reply_to(const std::vector<Ask>& asks, size_t k) {
    if (k + 1 >= asks.size()) {
        return {};
    }
    return {std::chrono::duration<double, std::milli>(asks[k + 1].asked - asks[k].taken).count(),
            asks[k + 1].read_when_asked - asks[k].read_when_asked};
}

// The events the script's line `line` (1-based) gave, in order; a `type`
// line gives one a character, as key events carry no line: only `choose`
// lines are found this way.
inline std::vector<size_t> chosen_at(const std::vector<Ask>& asks, int line) {
    std::vector<size_t> out;
    for (size_t k = 0; k < asks.size(); ++k) {
        if (asks[k].event.type == InputEvent::Type::Choose && asks[k].event.line == line) {
            out.push_back(k);
        }
    }
    return out;
}

}  // namespace notionex::bench
