#pragma once

#include <string>

#include "platform/printer/printer_port.h"
#include "platform/printer/stall_timer.h"

namespace notionex {

// A printer device (a character device such as /dev/usb/lp0), or a named pipe
// another program prints from, that takes the raw bytes of the DOS character
// set. The device is opened when the status is first asked and kept open (an
// initialisation keeps a device that is open and sound, so a pipe's reader
// never sees the end of the printing in the middle of it); a failed open or
// write reports an I/O error and the next status opens it again. A time-out
// keeps it open.
//
// Nothing here waits without bound: the device is opened without blocking (a
// pipe nobody reads is retried for at most `open_wait_ms`, then not ready), and
// a device that takes nothing for `stall_ms` is timed out. A slow device is
// not a stopped one: the time counts from its last progress, which for a pipe
// includes its reader taking bytes out of it. A pipe whose reader went away is
// an I/O error, never a signal that ends the program.
//
// write() hands the bytes over in one piece: a pipe takes a piece of up to
// PIPE_BUF bytes (every line of a report) whole or not at all, so a line is
// never cut in two by a failure. While the device is slow it comes back every
// `slice_ms`, busy, so the caller can look for Esc.
class DevicePrinterPort : public PrinterPort {
  public:
    struct Timing {
        int open_wait_ms = 400;
        int stall_ms = 600;
        int slice_ms = 100;
    };

    explicit DevicePrinterPort(std::string path) : DevicePrinterPort(std::move(path), Timing{}) {}
    DevicePrinterPort(std::string path, Timing timing)
        : m_path(std::move(path)), m_timing(timing), m_stall(static_cast<uint64_t>(timing.stall_ms)) {}
    ~DevicePrinterPort() override;
    DevicePrinterPort(const DevicePrinterPort&) = delete;
    DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

    uint8_t status() override;
    uint8_t initialise() override;
    uint8_t send(uint8_t byte) override;
    PrinterWrite write(std::string_view bytes) override;
    std::string reason() const override { return m_reason; }
    PrinterPlace place() const override { return {PrinterPlace::Kind::Device, m_path}; }

  private:
    bool open_device();
    void close_device();
    uint8_t fail(std::string why, uint8_t status);
    // True when the reader of a pipe has taken bytes out of it since the last look.
    bool reader_took_some();

    std::string m_path;
    Timing m_timing;
    StallTimer m_stall;
    int m_fd = -1;
    int m_unread = -1;  // bytes in the pipe at the last look; -1: not looked
    bool m_returned_busy = false;
    uint64_t m_returned_busy_at = 0;
    std::string m_reason;
};

// True when `path` names a character device or a named pipe: a printer that
// takes raw bytes rather than a file.
bool is_device_or_pipe(const std::string& path);

}  // namespace notionex
