#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/printer/printer_port.h"

namespace notionex::testing {

inline constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
inline constexpr uint8_t kFailed = printer_status::kTimeOut | printer_status::kIoError;

// A port that keeps what it is sent and answers from scripts of statuses
// (ready once a script is used up).
class RecordingPort : public PrinterPort {
  public:
    uint8_t status() override { return next(); }
    uint8_t initialise() override {
        ++initialised;
        return next();
    }
    uint8_t send(uint8_t byte) override {
        if (refusing && bytes.size() >= refuse_from)
            return kFailed;
        const uint8_t st = next_send.empty() ? kReady : take(next_send);
        if (!(st & kFailed)) {
            bytes += static_cast<char>(byte);
            if (byte == '\n' && after_line)
                after_line();
        }
        return st;
    }
    std::string reason() const override { return "paper jam"; }
    void begin_job(std::string_view name) override { jobs.emplace_back(name); }
    uint8_t end_job() override { return ++ends <= failing_ends ? kFailed : kReady; }
    void cancel_job() override { ++cancels; }

    std::deque<uint8_t> statuses;   // answers of status() and initialise()
    std::deque<uint8_t> next_send;  // answers of send()
    // While `refusing`, every byte from the byte numbered `refuse_from` (0 the
    // first) on is refused with a time-out.
    bool refusing = false;
    size_t refuse_from = 0;
    std::string bytes;
    std::function<void()> after_line;  // called after each line feed taken
    std::deque<std::string> jobs;      // names of the jobs begun
    int initialised = 0;
    int failing_ends = 0, ends = 0, cancels = 0;

  private:
    static uint8_t take(std::deque<uint8_t>& q) {
        const uint8_t st = q.front();
        q.pop_front();
        return st;
    }
    uint8_t next() { return statuses.empty() ? kReady : take(statuses); }
};

}  // namespace notionex::testing
