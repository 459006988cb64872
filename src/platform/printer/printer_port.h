#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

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

// The printer port: reports its status, can be initialised, and takes bytes one at
// a time. Reports are written through it, never to a printer directly, so tests
// and the headless runner see every byte.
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
};

// A printer that is switched off: busy, with a time-out, whatever is done.
class OfflinePrinterPort : public PrinterPort {
  public:
    uint8_t status() override { return printer_status::kTimeOut | printer_status::kIoError; }
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t) override { return status(); }
};

// A printer that appends every byte it is sent to a file. It reports not ready
// when the file cannot be written.
class FilePrinterPort : public PrinterPort {
  public:
    FilePrinterPort(FileSystem& fs, std::string path);

    uint8_t status() override;
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t byte) override;

  private:
    bool ready();

    FileSystem& m_fs;
    std::string m_path;
    std::unique_ptr<File> m_file;
    uint64_t m_end = 0;
    bool m_failed = false;
};

// The port the headless runner's --printer option names: "offline", or a file.
std::unique_ptr<PrinterPort> make_printer_port(FileSystem& fs, const std::string& where);

}  // namespace notionex
