#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/device_error_handler.h"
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
// TryAgain waits for the printer again and goes on from the byte it stopped
// at, Cancel drops this line, Stop drops it and stops the report. Dropping a
// line keeps the page whole: a line the printer got part of still ends (its
// carriage return and line feed), and a page that has anything on it still
// ends with its form feed; what the page is owed goes out before the next
// line, or when the job ends.
//
// `stop` is asked before every line is sent, and while a slow printer takes
// one: once it says true (the user pressed Esc or closed the window), this
// and every later line is dropped, and a page begun is ended with its form
// feed so the next job starts on a new page.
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
    // send_line, then one form feed (nothing after it); the line and its form
    // feed go to the port as one piece.
    void send_line_and_form_feed();

    // Starts a job on the port; the report's lines follow.
    void begin_job(std::string_view name);
    // Sends what the page is still owed (without asking), then ends the job.
    // While the port cannot take the job, `ask` decides: TryAgain hands it on
    // again, Cancel or Stop drops it.
    void end_job();

    // True once `stop` said true, or the user answered Stop: nothing more is sent.
    bool stopped();
    // Whether the report was stopped, without asking `stop` again.
    bool was_stopped() const { return m_stopped; }
    // True when something of the job reached the printer (for a port that
    // collects the job: it was handed on).
    bool printed() const { return m_taken > 0 && !m_job_dropped; }

    // The line as it stands (for tests): position 1 is index 0.
    std::string_view contents() const { return {m_line.data(), m_line.size()}; }
    int position() const { return m_position; }

  private:
    enum class Outcome : uint8_t { Sent, Dropped, Stopped };
    struct Transmitted {
        size_t taken = 0;
        Outcome outcome = Outcome::Sent;
    };
    // Whether a failure is put to the user (No: given up at once, for what
    // is sent after the user stopped).
    enum class Asking : uint8_t { Yes, No };

    void place(std::string_view piece, int p);
    // Sends the line as it stands, its line end and (`form_feed`) a form
    // feed, after what the page is owed; clears the line.
    void send_piece(bool form_feed);
    // Sends `bytes`, waiting for the printer first and after a failure;
    // returns how many were taken and whether the rest was dropped or the
    // user stopped.
    Transmitted transmit(std::string_view bytes, Asking asking);
    // Waits until the port can take bytes.
    Outcome wait_for_printer(Asking asking);
    // The user's answer to a failure: Sent to try again.
    Outcome ask();
    // Stops the report: a page begun is ended with its form feed.
    void stop_now();
    void end_page();
    void clear();

    PrinterPort& m_port;
    AskOnError m_ask;
    StopCheck m_stop;
    bool m_stopped = false;
    std::array<char, kWidth> m_line{};
    int m_position = 1;
    // The line end and form feed of lines that were dropped, which the page
    // still needs before the next line.
    std::string m_owed;
    // Something of the page now being printed reached the printer.
    bool m_page_printed = false;
    size_t m_taken = 0;
    bool m_job_dropped = false;
};

}  // namespace notionex
