#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/printer/printer_port.h"

namespace notionex {

// A queue of the system's print service. Each job collects the bytes it is
// sent and hands them over at end_job as one PDF document (report_pdf, on the
// queue's default paper size and margins: one PDF page a report page, the
// text searchable). A queue that does not take PDF gets the same text in
// UTF-8 instead (print_text_in_utf8), page breaks kept as form feeds.
//
// Each PDF job asks the queue's PDF-to-PostScript step, if it has one, to keep
// the text as text (a PDF printer's queue then makes a PDF that can be
// searched, as the report's own is).
//
// Outside a job, status() asks the service for the queue's state: not ready
// (time-out) when the queue is paused, rejects jobs or is gone, or when the
// service cannot be reached; the reason names the queue. Inside a job the bytes only collect, so
// the port is ready.
class CupsPrinterPort : public PrinterPort {
  public:
    explicit CupsPrinterPort(std::string destination);

    uint8_t status() override;
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }
    PrinterPlace place() const override { return {PrinterPlace::Kind::Queue, m_destination}; }

    void begin_job(std::string_view name) override;
    uint8_t end_job() override;
    void cancel_job() override;

    const std::string& destination() const { return m_destination; }

  private:
    // Hands `data` to the queue as one job in `format`; on failure sets the
    // reason (and whether the format was what the queue refused).
    bool submit(const std::string& title, const char* format, const std::string& data);

    std::string m_destination;
    std::string m_job_name;
    std::string m_bytes;
    bool m_in_job = false;
    bool m_format_refused = false;
    std::string m_reason;
};

// The name of the service's default queue, if it has one and can be reached.
std::optional<std::string> default_print_queue();

// The report text as people read it: DOS text in UTF-8, each line ending in a
// line feed (carriage returns go), a form feed where a page ends.
std::string print_text_in_utf8(std::string_view dos);

}  // namespace notionex
