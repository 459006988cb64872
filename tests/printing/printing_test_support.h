#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "common/program.h"
#include "files/file_test_support.h"
#include "platform/printer/recording_printer_port.h"
#include "platform/testing/memory_file_system.h"

namespace notionex::testing {

// A person at the keyboard: an event is waiting only once it has happened
// (press() and close() may be called from a port's hook while a report runs),
// and a close of the window stays waiting, as the window system's does. A wait
// with nothing waiting is answered with `when_waiting` (default: the close).
class LivePresenter : public Presenter {
  public:
    void press(Key key) { m_events.push_back(InputEvent::of_key(make_key(key))); }
    void choose(const std::string& name) { m_events.push_back(InputEvent::choose(name)); }
    void close() { m_events.push_back(InputEvent::quit()); }

    void present(const FrameBuffer&) override {}
    InputEvent wait_event() override {
        ++waits;
        if (on_wait)
            on_wait();
        return take().value_or(when_waiting);
    }
    std::optional<InputEvent> poll_event() override { return take(); }
    void pause_ms(int) override {}
    bool wait_for_input(int) override {
        if (on_wait_for_input)
            on_wait_for_input();
        return !m_events.empty();
    }

    InputEvent when_waiting = InputEvent::quit();
    std::function<void()> on_wait;            // called at every wait, before it is answered
    std::function<void()> on_wait_for_input;  // called at every wait with a time limit
    int waits = 0;

  private:
    std::optional<InputEvent> take() {
        if (m_events.empty())
            return std::nullopt;
        const InputEvent ev = m_events.front();
        if (ev.type != InputEvent::Type::Quit)
            m_events.pop_front();
        return ev;
    }
    std::deque<InputEvent> m_events;
};

// A program on a memory disk with a recording printer and "IDEAS   .CRD"
// (/d/IDEAS.CRD) as its active file, its input from `Input`.
template <class Input>
struct PrintingFixtureWith {
    PrintingFixtureWith() {
        presenter.attach(&display.frame_buffer());
        (void)fs.create_directories("/d");
        auto owned = std::make_unique<RecordingPort>();
        port = owned.get();
        program.printer = std::move(owned);
        program.active_file = "IDEAS   .CRD";
    }

    MemoryFileSystem fs;
    Input presenter;
    VirtualClock clock{DateTime{2026, 12, 22, 2, 10, 30, 0, 0}};
    Display display{presenter};
    Program program{display, fs, clock, "/d"};
    RecordingPort* port = nullptr;
};

// Input from a script of events (a quit when it runs out).
using PrintingFixture = PrintingFixtureWith<ScriptedPresenter>;
// Input from a person, who may press Esc or close the window at any moment.
using LivePrintingFixture = PrintingFixtureWith<LivePresenter>;

}  // namespace notionex::testing
