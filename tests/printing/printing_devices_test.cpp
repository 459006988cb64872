// Print All to real devices on this machine that fail in the ways printers do,
// each answered on its panel with Esc, Cancel or Try Again: what reached the
// device against the report as a healthy printer gets it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "finding/idea_files.h"
#include "platform/printer/device_printer_port.h"
#include "printing/printing_flows.h"
#include "printing/printing_test_support.h"

namespace notionex {
namespace {

using testing::ExpectedText;
using testing::text_mismatch;

// The reader of a named pipe, in a thread of its own: it reads what comes in
// chunks of `chunk` bytes, `pause_ms` apart, and, as told, quits for good after
// `quit_after` bytes or stops reading after `stall_after` bytes until resumed.
// Its pipe holds one page (4096 bytes), so a writer ahead of it soon waits.
class PipeReader {
  public:
    struct Manner {
        size_t chunk = 4096;
        int pause_ms = 0;
        size_t quit_after = SIZE_MAX;
        size_t stall_after = SIZE_MAX;
    };

    PipeReader(const std::string& path, Manner manner) : m_manner(manner) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_GE(::fcntl(m_fd, F_SETPIPE_SZ, 4096), 0);
        m_thread = std::thread([this] { run(); });
    }
    ~PipeReader() { finish(); }

    void resume() { m_stalled = false; }
    // Reads what is left (the writer has closed its end) and ends the thread.
    std::string finish() {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return got();
    }
    std::string got() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_got;
    }

  private:
    void run() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            size_t have = got().size();
            if (have >= m_manner.stall_after && !m_stall_used) {
                m_stall_used = true;
                m_stalled = true;
            }
            if (m_stalled && !m_done && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{m_fd, POLLIN, 0};
            (void)::poll(&p, 1, 20);
            const size_t want = std::min(m_manner.chunk, m_manner.quit_after - have);
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, std::min(want, sizeof buf));
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_got.append(buf, static_cast<size_t>(n));
                have += static_cast<size_t>(n);
            }
            if (have >= m_manner.quit_after) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            if (n <= 0 && m_done)
                return;
            if (n > 0 && m_manner.pause_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_manner.pause_ms));
        }
    }

    Manner m_manner;
    int m_fd = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_got;
    std::atomic<bool> m_done{false}, m_stalled{false};
    bool m_stall_used = false;
};

// Eight ideas with full description lines: the report, about 6 KB, is longer
// than the pipe holds.
std::vector<testing::IdeaText> ideas() {
    std::vector<testing::IdeaText> out;
    for (int i = 1; i <= 8; ++i) {
        std::vector<std::string> lines;
        for (int n = 1; n <= 12; ++n)
            lines.push_back("Idea " + std::to_string(i) + ", description line " + std::to_string(n) +
                            " ....");
        out.push_back({"Category " + std::to_string(i), "Title of idea " + std::to_string(i), "June", lines});
    }
    return out;
}

// The report as a healthy printer receives it.
std::string whole_report() {
    testing::PrintingFixture f;
    testing::write_ideas(f.fs, "/d/IDEAS.CRD", ideas());
    run_print_all(f.program);
    return f.port->bytes;
}

bool starts_a_line(const std::string& text, size_t at) {
    return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\f';
}

// Where `got` leaves `report`: the start of the line in which they first differ.
size_t first_different_line(const std::string& report, const std::string& got) {
    size_t i = 0;
    while (i < report.size() && i < got.size() && report[i] == got[i])
        ++i;
    while (!starts_a_line(report, i))
        --i;
    return i;
}

// The report without the line (its text and CR LF) that starts at `at`.
std::string without_line(std::string report, size_t at) {
    return report.erase(at, report.find('\n', at) + 1 - at);
}

// The device-error panel's first line of message (panel at row 15, column 10).
bool device_error_panel_shown(const Display& d) {
    const int h = notionex::font(FontId::HelvNarrow12).height;
    return text_mismatch(d.frame_buffer(), ExpectedText{{82, 128, 440, 128 + h - 1},
                                                        15,
                                                        FontId::HelvNarrow12,
                                                        94,
                                                        128,
                                                        "An error has occurred while trying to access"}) ==
           "";
}

enum class Device : uint8_t { Dead, Slow, ReaderQuits, ReaderStalls, NoReader };
enum class Answer : uint8_t { Esc, Cancel, TryAgain };

const char* name_of(Device d) {
    constexpr const char* kNames[] = {"/dev/full", "a slow reader", "a reader that quits",
                                      "a reader that stalls", "a FIFO nobody reads"};
    return kNames[static_cast<size_t>(d)];
}

const char* name_of(Answer a) {
    constexpr const char* kNames[] = {"Esc", "Cancel", "Try Again"};
    return kNames[static_cast<size_t>(a)];
}

TEST(PrintingDevices, WhatReachesAFailingDeviceIsTheReportWithItsPagesWhole) {
    const std::string report = whole_report();
    ASSERT_GT(report.size(), 5000u) << "the report must be longer than the pipe holds";
    constexpr size_t kQuitAfter = 700, kStallAfter = 500;
    // Short waits for a pipe nobody reads, so that a report that meets one at
    // every line ends soon; the time-out of a device that takes nothing is
    // the program's own.
    DevicePrinterPort::Timing timing;
    timing.open_wait_ms = 0;

    for (const Device device :
         {Device::Dead, Device::Slow, Device::ReaderQuits, Device::ReaderStalls, Device::NoReader}) {
        for (const Answer answer : {Answer::Esc, Answer::Cancel, Answer::TryAgain}) {
            SCOPED_TRACE(std::string(name_of(device)) + ", " + name_of(answer));
            testing::TempDir dir;
            const std::string pipe = dir.file("printer");
            std::unique_ptr<PipeReader> reader, second_reader;
            if (device != Device::Dead) {
                ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            }
            PipeReader::Manner manner;
            // About 2.5 KB a second: a writer that has filled the pipe waits
            // some 1.7 s for room, though the reader takes bytes all along.
            if (device == Device::Slow)
                manner = {64, 25};
            if (device == Device::ReaderQuits)
                manner.quit_after = kQuitAfter;
            // A little at a time, so that it stops before the pipe is full.
            if (device == Device::ReaderStalls)
                manner = {100, 0, SIZE_MAX, kStallAfter};
            if (device != Device::Dead && device != Device::NoReader)
                reader = std::make_unique<PipeReader>(pipe, manner);

            testing::LivePrintingFixture f;
            testing::write_ideas(f.fs, "/d/IDEAS.CRD", ideas());
            f.program.printer =
                std::make_unique<DevicePrinterPort>(device == Device::Dead ? "/dev/full" : pipe, timing);
            int asked = 0, printer_errors = 0;
            f.presenter.on_wait = [&] {
                if (!device_error_panel_shown(f.display)) {
                    ++printer_errors;
                    f.presenter.press(Key::Enter);  // Continue
                    return;
                }
                ++asked;
                // The device comes back before the answer: the stalled reader
                // reads on, one that quit is followed by another.
                if (reader && device == Device::ReaderStalls)
                    reader->resume();
                if (device == Device::ReaderQuits && answer == Answer::TryAgain && !second_reader)
                    second_reader = std::make_unique<PipeReader>(pipe, PipeReader::Manner{});
                if (answer == Answer::Esc || (answer == Answer::TryAgain && asked > 2))
                    f.presenter.press(Key::Esc);
                else
                    f.presenter.choose(answer == Answer::Cancel ? "Cancel" : "Try Again");
            };
            const auto start = std::chrono::steady_clock::now();
            run_print_all(f.program);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
            f.program.printer.reset();  // the writer's end closes: the readers see the end
            const std::string got = reader ? reader->finish() : "";
            const std::string later = second_reader ? second_reader->finish() : "";
            EXPECT_EQ(f.display.origin_depth(), 0u);

            switch (device) {
                case Device::Dead:
                    // Nothing is ever taken; each answer is given once a line.
                    EXPECT_EQ(asked, answer == Answer::Esc ? 1
                                     : answer == Answer::TryAgain
                                         ? 3
                                         : std::count(report.begin(), report.end(), '\n'));
                    break;
                case Device::Slow:
                    // Slow but never still: no panel, the report whole.
                    EXPECT_EQ(asked, 0);
                    EXPECT_EQ(got, report);
                    break;
                case Device::ReaderQuits:
                    EXPECT_EQ(got, report.substr(0, kQuitAfter));
                    if (answer == Answer::Esc) {
                        EXPECT_EQ(asked, 1);
                    }
                    if (answer == Answer::TryAgain) {
                        // The next reader gets the rest from the line that met
                        // the closed pipe (what the first left in the pipe is lost).
                        EXPECT_EQ(asked, 1);
                        ASSERT_FALSE(later.empty());
                        ASSERT_LE(later.size(), report.size() - kQuitAfter);
                        const size_t at = report.size() - later.size();
                        EXPECT_EQ(later, report.substr(at));
                        EXPECT_TRUE(starts_a_line(report, at)) << at;
                    }
                    break;
                case Device::ReaderStalls: {
                    EXPECT_EQ(asked, 1);
                    const size_t at = first_different_line(report, got);
                    switch (answer) {
                        case Answer::TryAgain:
                            EXPECT_EQ(got, report);
                            break;
                        case Answer::Cancel:
                            // The line that met the stall is left out whole.
                            ASSERT_LT(at, report.size());
                            EXPECT_EQ(got, without_line(report, at));
                            break;
                        case Answer::Esc:
                            // The report ends there, the page with its form feed.
                            ASSERT_LT(at, report.size());
                            ASSERT_GT(at, 0u);
                            EXPECT_EQ(got, report.substr(0, at) + (report[at - 1] == '\f' ? "" : "\f"));
                            break;
                    }
                    break;
                }
                case Device::NoReader:
                    // The printer check finds it not ready: nothing is sent.
                    EXPECT_EQ(printer_errors, 1);
                    EXPECT_EQ(asked, 0);
                    break;
            }
        }
    }
}

// The headless runner's script ends while a report meets a pipe whose reader
// went away: the device-error panel takes the script's end as the window's
// close, the report stops, and the run ends with status 3 within two seconds
// of what the same run takes on a healthy printer.
TEST(PrintingDevices, AScriptThatEndsWhileAReportFailsEndsTheRunAtOnce) {
    testing::TempDir dir;
    const std::string path = dir.file("IDEAS.CRD");
    testing::write_ideas(FileSystem::real(), path, ideas());
    const std::string pipe = dir.file("printer");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string script = "key Enter\nchoose PRINT ALL\n";
    const auto timed = [&](const std::string& printer) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = testing::run_headless(script, dir.path(), "2026-12-22 10:30:00",
                                             {"--open", path, "--printer", printer});
        EXPECT_EQ(r.exit_code, 3) << printer << ": " << r.output;
        return std::chrono::steady_clock::now() - start;
    };
    const auto healthy = timed("/dev/null");
    PipeReader reader(pipe, {4096, 0, 700});
    const auto failing = timed(pipe);
    EXPECT_EQ(reader.finish(), whole_report().substr(0, 700));
    EXPECT_LT(failing - healthy, std::chrono::seconds(2));
}

}  // namespace
}  // namespace notionex
