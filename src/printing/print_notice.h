#pragma once

#include <functional>
#include <string>

#include "common/message_panel.h"
#include "common/program.h"
#include "platform/printer/print_line.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// The printer check: the printer is not ready when the port is busy, or when a
// time-out or I/O error stays after one initialisation.
enum class PrinterStatus : uint8_t { Ready = 1, NotReady = 2 };
PrinterStatus check_printer(PrinterPort& port);

// Which report a notice is shown for: each recolours and frames its text a
// little differently.
enum class Report : uint8_t { All, Selected, Titles };

// The "please wait" notice of a report as data: its text on a white box over the
// rectangle it recolours (the frame and the recolouring itself are drawn after).
const MessagePanel& print_notice_panel(Report report);

// What a report does around its pages: the printer check (when the printer is
// not ready, the printer-error panel, and the report sends nothing), the
// "please wait" notice, and one job on the printer named after the report and
// the active file. Errors while sending go to the device-error panel, whose
// Esc (or the window's close) stops the report as Esc on the notice does.
class PrintSession {
  public:
    PrintSession(Program& program, Report report);
    // Closes the notice if finish() did not; a job not finished is dropped.
    ~PrintSession();
    PrintSession(const PrintSession&) = delete;
    PrintSession& operator=(const PrintSession&) = delete;

    // False when the printer was not ready: nothing may be printed.
    bool ready() const { return m_ready; }
    PrintLine& line() { return m_line; }
    // True (taking the key) when Esc is waiting, or when the window is being
    // closed: the user asks to stop. Asked before every line; once true it
    // stays true.
    bool stop_requested();
    // Ends the job (the device-error panel asks again while the printer cannot
    // take it), closes the notice and shows for a moment what came of the
    // report and where it went.
    void finish();

  private:
    void close_notice();

    Program& m_program;
    Report m_report;
    PrintLine m_line;
    bool m_ready = false;
    bool m_notice_open = false;
    bool m_stopped = false;
};

// The pages of a report over a card file (print_every_idea, print_title_pages).
using FilePages = void (*)(PrintLine& line, CardFile& file, CardLayout& layout,
                           const std::function<bool()>& stop);

// A report over the active file: the session, the file opened (a missing one
// is created empty), its pages with Esc stopping them between two pages, and
// the file closed on every path.
void print_active_file(Program& program, Report report, FilePages pages);

// The job name of a report on a file: the report and the file's name without
// its folder ("NOTIONEX Print All - IDEAS.CRD").
std::string print_job_name(Report report, std::string_view file);

}  // namespace notionex
