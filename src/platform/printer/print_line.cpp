#include "platform/printer/print_line.h"

#include <algorithm>
#include <utility>

namespace notionex {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kFormFeed = '\f';
constexpr uint8_t kLastControl = 13;
constexpr size_t kValueMax = 80;
// A printer that stays busy this many status polls without reporting an error
// is treated as timed out, so a stuck printer cannot hang the program.
constexpr int kBusyPolls = 10000;

bool is_control(char c) {
    return static_cast<uint8_t>(c) <= kLastControl;
}

bool failed(uint8_t status) {
    return (status & (printer_status::kTimeOut | printer_status::kIoError)) != 0;
}

bool ready(uint8_t status) {
    return !failed(status) && (status & printer_status::kNotBusy);
}

}  // namespace

PrintLine::PrintLine(PrinterPort& port, AskOnError ask, StopCheck stop)
    : m_port(port), m_ask(std::move(ask)), m_stop(std::move(stop)) {
    clear();
}

void PrintLine::clear() {
    m_line.fill(' ');
    m_position = 1;
}

void PrintLine::place(std::string_view piece, int p) {
    const int start = std::clamp(p, 1, kWidth);
    const size_t room = static_cast<size_t>(kWidth - start + 1);
    const size_t n = std::min(piece.size(), room);
    std::copy_n(piece.begin(), n, m_line.begin() + (start - 1));
    m_position = std::min(start + static_cast<int>(n), kWidth);
}

void PrintLine::put_text(std::string_view text, int p) {
    size_t i = 0;
    for (;;) {
        while (i < text.size() && text[i] == kLineFeed)
            ++i;
        size_t end = i;
        while (end < text.size() && !is_control(text[end]))
            ++end;
        place(text.substr(i, end - i), p);
        i = end;
        while (i < text.size() && text[i] == kLineFeed)
            ++i;
        if (i >= text.size() || text[i] != kCarriageReturn)
            return;  // the text's end, or a control character that ends it
        ++i;
        if (i >= text.size())
            return;  // a carriage return that ends the text leaves the line unsent
        send_line();
    }
}

void PrintLine::put_value(std::string_view value, int p, AndSend send) {
    size_t n = 0;
    while (n < value.size() && n < kValueMax && !is_control(value[n]))
        ++n;
    put_text(value.substr(0, n), p);
    if (send == AndSend::Yes)
        send_line();
}

void PrintLine::put_number(long value, int p, AndSend send) {
    put_text(std::to_string(value), p);
    if (send == AndSend::Yes)
        send_line();
}

bool PrintLine::wait_for_printer() {
    for (;;) {
        uint8_t status = m_port.status();
        for (int polls = 0; !failed(status) && !(status & printer_status::kNotBusy); ++polls) {
            if (polls == kBusyPolls) {
                status |= printer_status::kTimeOut;
                break;
            }
            status = m_port.status();
        }
        if (failed(status))
            status = m_port.initialise();
        if (ready(status))
            return true;
        if (!m_ask || m_ask(m_port.reason()) == DeviceErrorAnswer::Cancel)
            return false;
    }
}

bool PrintLine::send_bytes(std::string_view bytes) {
    if (!wait_for_printer())
        return false;
    bool initialised = false;
    for (size_t i = 0; i < bytes.size();) {
        if (!failed(m_port.send(static_cast<uint8_t>(bytes[i])))) {
            ++i;
            initialised = false;
            continue;
        }
        // The byte was not taken (a write error, a refusal, a time-out): the
        // port is initialised once and the byte sent again; if that fails too,
        // the user decides. Only a byte taken starts this over, so a printer
        // that opens but never takes anything cannot keep the line going.
        if (!initialised) {
            initialised = true;
            if (ready(m_port.initialise()))
                continue;
        }
        if (!m_ask || m_ask(m_port.reason()) == DeviceErrorAnswer::Cancel)
            return false;
        initialised = false;
        if (!wait_for_printer())
            return false;
    }
    return true;
}

bool PrintLine::stopped() {
    if (!m_stopped && m_stop && m_stop())
        m_stopped = true;
    return m_stopped;
}

void PrintLine::send_line() {
    if (stopped()) {
        clear();
        return;
    }
    size_t used = kWidth;
    while (used > 2 && (m_line[used - 1] == ' ' || m_line[used - 1] == '\0'))
        --used;
    std::string bytes(m_line.data(), used);
    bytes += kCarriageReturn;
    bytes += kLineFeed;
    // A cancelled line is lost; the report goes on with the next one.
    (void)send_bytes(bytes);
    clear();
}

void PrintLine::send_line_and_form_feed() {
    send_line();
    if (!m_stopped)
        (void)send_bytes(std::string_view(&kFormFeed, 1));
}

void PrintLine::begin_job(std::string_view name) {
    m_port.begin_job(name);
}

void PrintLine::end_job() {
    while (failed(m_port.end_job())) {
        if (!m_ask || m_ask(m_port.reason()) == DeviceErrorAnswer::Cancel) {
            m_port.cancel_job();
            return;
        }
    }
}

}  // namespace notionex
