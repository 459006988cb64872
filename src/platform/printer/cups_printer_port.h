#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/printer/printer_port.h"

namespace notionex {

// A queue of the system's print service. Each job collects the bytes it is
// sent and hands them over at end_job as one plain-text document, converted
// from the DOS character set to UTF-8 (form feeds, carriage returns and line
// feeds stay as they are, so pages break where the report breaks them).
//
// Outside a job, status() asks the service for the queue's state: not ready
// (time-out) when the queue is stopped, does not accept jobs or is gone, or
// when the service cannot be reached. Inside a job the bytes only collect, so
// the port is ready.
class CupsPrinterPort : public PrinterPort {
  public:
    explicit CupsPrinterPort(std::string destination);

    uint8_t status() override;
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }

    void begin_job(std::string_view name) override;
    uint8_t end_job() override;
    void cancel_job() override;

    const std::string& destination() const { return m_destination; }

  private:
    std::string m_destination;
    std::string m_job_name;
    std::string m_bytes;
    bool m_in_job = false;
    std::string m_reason;
};

// The name of the service's default queue, if it has one and can be reached.
std::optional<std::string> default_print_queue();

// The report text as the print service takes it: DOS text in UTF-8, with form
// feed, carriage return and line feed kept as control characters.
std::string print_text_in_utf8(std::string_view dos);

}  // namespace notionex
