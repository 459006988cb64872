#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/palette.h"
#include "platform/display/presenter.h"

namespace notionex::testing {

// A fresh directory under the system's temporary directory, removed again at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// A presenter fed by a queue of events; when the queue runs dry it asks to quit.
class QueuePresenter : public Presenter {
  public:
    void push_key(KeyPress k) { m_events.push_back(InputEvent::of_key(k)); }
    void push(Key key, uint8_t ch = 0) { push_key(make_key(key, ch)); }
    void push_text(const std::string& ascii) {
        for (char c : ascii)
            push(Key::Character, static_cast<uint8_t>(c));
    }
    void push_click(int x, int y) { m_events.push_back(InputEvent::click(x, y)); }
    // The user closes the window: a quit request the program may take back.
    void push_close() {
        m_events.push_back(InputEvent::quit());
        ++m_closes;
    }
    bool withdraw_quit() override {
        if (m_closes == 0)
            return false;
        --m_closes;
        return true;
    }
    void renew_quit() override { m_events.push_front(InputEvent::quit()); }
    // The wheel turned `lines` lines (negative: up), the pointer at (x, y).
    void push_wheel(int lines, int x = -1, int y = -1) { m_events.push_back(InputEvent::wheel(lines, x, y)); }
    // A click on the centre of the named object of the screen loop that takes it.
    void push_choose(const std::string& name) { m_events.push_back(InputEvent::choose(name)); }

    void present(const FrameBuffer&) override { ++presents; }
    InputEvent wait_event() override { return next().value_or(InputEvent::quit()); }
    std::optional<InputEvent> poll_event() override {
        if (m_fb && !first_poll_frame)
            first_poll_frame = *m_fb;
        return next();
    }
    void attach(const FrameBuffer* fb) override { m_fb = fb; }
    void pause_ms(int ms) override { paused_ms += ms; }
    // The next event (or the quit when the queue is dry) is always waiting.
    bool wait_for_input(int) override { return true; }
    bool scripted() const override { return true; }
    void refuse_choice(const InputEvent&, const std::string& why) override { refused = why; }

    int presents = 0;
    long paused_ms = 0;
    // What the screen showed when the keyboard was first polled.
    std::optional<FrameBuffer> first_poll_frame;
    // Why the last choose event named no object on the screen.
    std::string refused;

  private:
    const FrameBuffer* m_fb = nullptr;
    int m_closes = 0;
    std::optional<InputEvent> next() {
        if (m_events.empty())
            return InputEvent::quit();
        auto ev = m_events.front();
        m_events.pop_front();
        return ev;
    }
    std::deque<InputEvent> m_events;
};

struct RunResult {
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

// This process's environment less the variables that the "NAME=VALUE" entries
// of `environment` set, then those, ended by a null pointer, as posix_spawn
// takes it (the entries point into `environment` and this process's own).
std::vector<char*> environment_with(const std::vector<std::string>& environment);

// Runs a program (argument vector, no shell) and waits for it. Each
// "NAME=VALUE" of `environment` sets that variable for the program alone, in
// place of this process's value.
RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// Runs crdtool with these arguments and waits for it.
RunResult run_crdtool(const std::vector<std::string>& args);

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs notionex-headless on a script text in `dir` with a fixed clock, with
// settings and drafts folders of that data directory's own
// (headless_environment), kept from one run on it to the next.
RunResult run_headless(const std::string& script, const std::string& dir,
                       const std::string& clock = "2026-12-22 10:30:00",
                       const std::vector<std::string>& extra_args = {});

// The settings folder ($XDG_CONFIG_HOME/notionex) and the drafts folder
// ($XDG_STATE_HOME/notionex) of the runs of run_headless on the data directory
// `dir`: fresh folders made at the first use for `dir` and removed at the end
// of the test process, never the real home's. headless_environment sets
// them for another run of a program.
std::string headless_config_dir(const std::string& dir);
std::string headless_drafts_dir(const std::string& dir);
std::vector<std::string> headless_environment(const std::string& dir);

// Reads a PNG screenshot; fails the current test when it cannot.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Palette entry of the pixel, or -1 when its colour is not a palette colour.
    int entry(int x, int y) const;
};
Shot load_shot(const std::string& path);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

inline std::string headless_binary() {
    return std::string(NOTIONEX_BINARY_DIR) + "/notionex-headless";
}

}  // namespace notionex::testing
