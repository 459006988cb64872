#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/file_system.h"

namespace notionex {

// The status byte of the printer service for the first parallel port.
namespace printer_status {
inline constexpr uint8_t kTimeOut = 0x01;
inline constexpr uint8_t kIoError = 0x08;
inline constexpr uint8_t kSelected = 0x10;
inline constexpr uint8_t kOutOfPaper = 0x20;
inline constexpr uint8_t kAcknowledge = 0x40;
inline constexpr uint8_t kNotBusy = 0x80;
}  // namespace printer_status

// What a write of several bytes came to: how many the printer took (the first
// `taken` of them) and its status afterwards.
struct PrinterWrite {
    size_t taken = 0;
    uint8_t status = 0;
};

// Where a port's output goes, as the screens name it.
struct PrinterPlace {
    enum class Kind : uint8_t {
        None,      // a printer that is switched off, or one nobody named
        Queue,     // a print queue of the system's print service: `name` is the queue's
        TextFile,  // a file the report's text is added to: `name` is its path
        PdfFile,   // a PDF file the report replaces: `name` is its path
        Device,    // a printer device or a named pipe: `name` is its path
    };
    Kind kind = Kind::None;
    std::string name;
};

// The printer port: reports its status, can be initialised, and takes bytes.
// Reports are written through it, never to a printer directly, so tests and
// the headless runner see every byte.
//
// A report is one job: begin_job names it, end_job hands what was sent on to
// the printer. Ports that print byte by byte need neither.
class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    // The port's status byte (printer_status bits).
    virtual uint8_t status() = 0;
    // Resets the printer; returns the status afterwards.
    virtual uint8_t initialise() = 0;
    // Sends one byte; returns the status afterwards (time-out or I/O error when it
    // could not be taken).
    virtual uint8_t send(uint8_t byte) = 0;
    // Sends `bytes` in order, as one piece where the port can (a line then
    // reaches a pipe whole or not at all). Returns how many were taken and the
    // status afterwards: no error when all were taken; a time-out or an I/O
    // error when the printer stopped taking them. A port may also come back
    // early while the printer is still taking bytes, slowly: busy (not-busy bit
    // clear) with no error bit, so the caller can look at the keyboard and then
    // write the rest. Byte by byte through send() unless a port does better.
    virtual PrinterWrite write(std::string_view bytes);
    // Where the output goes (the printer-error panel and the note after a
    // report name it).
    virtual PrinterPlace place() const { return {}; }
    // Why the port last reported a time-out or an I/O error, in a few words;
    // empty when it does not know.
    virtual std::string reason() const { return {}; }

    // Starts a job named `name` (what a print queue shows).
    virtual void begin_job(std::string_view /*name*/) {}
    // Ends the job: what was sent is printed. Returns the status afterwards; on a
    // time-out or I/O error the job is kept, so end_job may be called again, or
    // dropped with cancel_job.
    virtual uint8_t end_job() { return printer_status::kNotBusy | printer_status::kSelected; }
    virtual void cancel_job() {}
};

// A printer that is switched off: busy, with a time-out, whatever is done.
class OfflinePrinterPort : public PrinterPort {
  public:
    uint8_t status() override { return printer_status::kTimeOut | printer_status::kIoError; }
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t) override { return status(); }
    std::string reason() const override { return "The printer is switched off"; }
};

// A printer that appends what it is sent to a regular file, as text people
// read in their editors: the DOS characters in UTF-8, each line ending in a
// line feed, a form feed between pages (print_text_in_utf8). It reports not
// ready when the file cannot be opened, and an I/O error for a byte it cannot
// write (a full disk); initialise opens the file again.
//
// A file the user names may be a link to the file meant. The program's own
// PRINTOUT.TXT is never written through one: with Links::Refuse a link (or
// anything but a regular file) at its name is not ready and left alone, and a
// missing file is made new, never through a link planted at the name.
class FilePrinterPort : public PrinterPort {
  public:
    enum class Links : uint8_t { Follow, Refuse };

    FilePrinterPort(FileSystem& fs, std::string path, Links links = Links::Follow);

    uint8_t status() override;
    uint8_t initialise() override;
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }
    PrinterPlace place() const override { return {PrinterPlace::Kind::TextFile, m_path}; }
    // The file is held open only while a report prints: between reports it is
    // looked at afresh, so a file removed since is made again and a link or
    // folder taken away since no longer stops printing.
    void begin_job(std::string_view) override { m_in_job = true; }
    uint8_t end_job() override;
    void cancel_job() override { (void)end_job(); }

  private:
    bool ready();
    FsStatus open_own_file();

    FileSystem& m_fs;
    std::string m_path;
    Links m_links;
    std::unique_ptr<File> m_file;
    uint64_t m_end = 0;
    bool m_failed = false;
    bool m_in_job = false;
    std::string m_reason;
};

// Where printing goes when nothing names a printer: the file that takes the
// reports then, in the data directory.
inline constexpr std::string_view kPrintoutFileName = "PRINTOUT.TXT";

// The port a printer name stands for (the window program takes it from
// $NOTIONEX_PRINTER, the headless runner from --printer):
//   "offline"        a printer that is switched off;
//   empty            the system's default print queue, or, without one,
//                    PRINTOUT.TXT in `data_dir` (appended to, as text);
//   a queue name     a print queue of the print service: any name without "/"
//                    (a queue that is stopped, refuses jobs or is gone is not ready);
//                    each job a PDF;
//   a device path    a character device, or a named pipe, that takes the raw
//                    DOS bytes;
//   a path ending in ".pdf"
//                    a PDF file, replaced by each report's PDF;
//   any other path   a file the report's text is appended to in UTF-8 (a file
//                    in the current folder is named "./NAME").
std::unique_ptr<PrinterPort> make_printer_port(FileSystem& fs, const std::string& where,
                                               const std::string& data_dir = {});

// PRINTOUT.TXT in `data_dir`, as make_printer_port gives it without a queue.
std::unique_ptr<PrinterPort> make_printout_port(FileSystem& fs, const std::string& data_dir);

// $NOTIONEX_PRINTER, or empty when it is not set.
std::string printer_named_by_environment();

}  // namespace notionex
