#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/device_error_handler.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// Whether a placement sends the line right after it.
enum class AndSend : uint8_t { No, Yes };

// The print line: 160 character positions (1 to 160), initially all blanks, and
// a current position. Texts and values are placed into it at given positions;
// sending the line prints it on the port and clears it.
//
// When the port fails while a line is sent (a time-out or an I/O error that
// one initialisation does not clear), `ask` is called with the port's reason:
// TryAgain waits for the printer again, Cancel drops the rest of this line.
// A byte the port does not take counts as such a failure too.
//
// `stop` is asked before every line is sent: once it says true (the user
// pressed Esc or closed the window), this and every later line is dropped.
class PrintLine {
  public:
    static constexpr int kWidth = 160;
    using AskOnError = std::function<DeviceErrorAnswer(std::string_view reason)>;
    using StopCheck = std::function<bool()>;

    PrintLine(PrinterPort& port, AskOnError ask, StopCheck stop = {});

    // Places `text` at position `p` (1-160). The text is split at its line
    // breaks: each piece runs up to the first character with a code up to 13,
    // line feeds before and after a piece are skipped, and the piece is copied
    // in from position p (cut at position 160). A carriage return that is not
    // the text's last character sends the line, and the next piece starts at p
    // again; a carriage return that ends the text, or the text's end, leaves the
    // line unsent with the current position just after the piece. Any other
    // control character ends the text.
    void put_text(std::string_view text, int p);
    // A text value: its characters up to the first control character (code up
    // to 13), at most 80, placed as by put_text.
    void put_value(std::string_view value, int p, AndSend send = AndSend::No);
    // A whole number in plain decimal, placed as by put_text.
    void put_number(long value, int p, AndSend send = AndSend::No);

    // Sends positions 1 to the last non-blank one (blank and NUL count as
    // blank), but at least positions 1 and 2, then carriage return and line
    // feed; clears the line and sets the current position to 1.
    void send_line();
    // send_line, then one form feed (nothing after it).
    void send_line_and_form_feed();

    // Starts a job on the port; the report's lines follow.
    void begin_job(std::string_view name);
    // Ends the job. While the port cannot take it, `ask` decides: TryAgain
    // hands it on again, Cancel drops it.
    void end_job();

    // True once `stop` said true: nothing more is sent.
    bool stopped();

    // The line as it stands (for tests): position 1 is index 0.
    std::string_view contents() const { return {m_line.data(), m_line.size()}; }
    int position() const { return m_position; }

  private:
    void place(std::string_view piece, int p);
    // Sends `bytes`, waiting for the printer before the first and after a
    // failed one; returns false when the user cancelled.
    bool send_bytes(std::string_view bytes);
    // Waits until the port can take a byte; false when the user cancelled.
    bool wait_for_printer();
    void clear();

    PrinterPort& m_port;
    AskOnError m_ask;
    StopCheck m_stop;
    bool m_stopped = false;
    std::array<char, kWidth> m_line{};
    int m_position = 1;
};

}  // namespace notionex
