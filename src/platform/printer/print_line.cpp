#include "platform/printer/print_line.h"

#include <algorithm>
#include <string>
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

PrintLine::Outcome PrintLine::ask() {
    if (!m_ask)
        return Outcome::Dropped;
    switch (m_ask(m_port.reason())) {
        case DeviceErrorAnswer::TryAgain:
            return Outcome::Sent;
        case DeviceErrorAnswer::Cancel:
            return Outcome::Dropped;
        case DeviceErrorAnswer::Stop:
            break;
    }
    return Outcome::Stopped;
}

PrintLine::Outcome PrintLine::wait_for_printer(Asking asking) {
    for (;;) {
        uint8_t status = m_port.status();
        for (int polls = 0; !failed(status) && !(status & printer_status::kNotBusy); ++polls) {
            if (polls == kBusyPolls) {
                status |= printer_status::kTimeOut;
                break;
            }
            status = m_port.status();
        }
        if (ready(status))
            return Outcome::Sent;
        if (asking == Asking::No)
            return Outcome::Dropped;
        if (ready(m_port.initialise()))
            return Outcome::Sent;
        if (const Outcome answer = ask(); answer != Outcome::Sent)
            return answer;
    }
}

PrintLine::Transmitted PrintLine::transmit(std::string_view bytes, Asking asking) {
    if (const Outcome waited = wait_for_printer(asking); waited != Outcome::Sent)
        return {0, waited};
    size_t taken = 0;
    bool initialised = false;
    int idle = 0;  // answers in a row that took nothing and reported no error
    while (taken < bytes.size()) {
        const PrinterWrite w = m_port.write(bytes.substr(taken));
        const size_t now_taken = std::min(w.taken, bytes.size() - taken);
        taken += now_taken;
        if (now_taken > 0) {
            initialised = false;
            idle = 0;
        }
        if (taken == bytes.size())
            break;
        if (!failed(w.status)) {
            // Still taking bytes, slowly: a moment to look for Esc.
            if (asking == Asking::Yes && !m_stopped && m_stop && m_stop())
                return {taken, Outcome::Stopped};
            if (now_taken > 0 || ++idle < kBusyPolls)
                continue;
        }
        // The rest was not taken (a write error, a refusal, a time-out): the
        // port is initialised once and the rest sent again; if that fails too,
        // the user decides. Only a byte taken starts this over, so a printer
        // that opens but never takes anything cannot keep the line going.
        if (asking == Asking::No)
            return {taken, Outcome::Dropped};
        if (!initialised) {
            initialised = true;
            if (ready(m_port.initialise()))
                continue;
        }
        if (const Outcome answer = ask(); answer != Outcome::Sent)
            return {taken, answer};
        initialised = false;
        idle = 0;
        if (const Outcome waited = wait_for_printer(asking); waited != Outcome::Sent)
            return {taken, waited};
    }
    return {taken, Outcome::Sent};
}

void PrintLine::send_piece(bool form_feed) {
    size_t used = kWidth;
    while (used > 2 && (m_line[used - 1] == ' ' || m_line[used - 1] == '\0'))
        --used;
    const std::string owed = std::exchange(m_owed, {});
    std::string bytes = owed;
    bytes.append(m_line.data(), used);
    bytes += kCarriageReturn;
    bytes += kLineFeed;
    if (form_feed)
        bytes += kFormFeed;
    clear();

    const Transmitted sent = transmit(bytes, Asking::Yes);
    m_taken += sent.taken;
    const size_t text_at = owed.size(), end_at = text_at + used;
    const bool line_begun = sent.taken > text_at;
    if (line_begun)
        m_page_printed = true;
    if (sent.outcome != Outcome::Sent) {
        // The line is dropped, never the page's structure. What was owed and
        // not taken stays owed; a line the printer got part of is ended; a
        // line dropped whole takes its line end with it, but a page with
        // something on it keeps its form feed.
        if (sent.taken < text_at)
            m_owed = owed.substr(sent.taken);
        if (line_begun)
            m_owed += bytes.substr(std::max(sent.taken, end_at));
        else if (form_feed && m_page_printed)
            m_owed += kFormFeed;
    }
    // Past a form feed, sent or owed, the next page has nothing on it yet.
    if (form_feed)
        m_page_printed = false;
    if (sent.outcome == Outcome::Stopped)
        stop_now();
}

void PrintLine::end_page() {
    std::string bytes = std::exchange(m_owed, {});
    if (m_page_printed)
        bytes += kFormFeed;
    m_page_printed = false;
    if (!bytes.empty())
        m_taken += transmit(bytes, Asking::No).taken;
}

void PrintLine::stop_now() {
    m_stopped = true;
    end_page();
}

bool PrintLine::stopped() {
    if (!m_stopped && m_stop && m_stop())
        stop_now();
    return m_stopped;
}

void PrintLine::send_line() {
    if (stopped()) {
        clear();
        return;
    }
    send_piece(false);
}

void PrintLine::send_line_and_form_feed() {
    if (stopped()) {
        clear();
        return;
    }
    send_piece(true);
}

void PrintLine::begin_job(std::string_view name) {
    m_port.begin_job(name);
}

void PrintLine::end_job() {
    end_page();
    while (failed(m_port.end_job())) {
        if (!m_ask || m_ask(m_port.reason()) != DeviceErrorAnswer::TryAgain) {
            m_port.cancel_job();
            m_job_dropped = true;
            return;
        }
    }
}

}  // namespace notionex
