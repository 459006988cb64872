#pragma once

#include <string>

#include "platform/printer/printer_port.h"

namespace notionex {

// A printer device (a character device such as /dev/usb/lp0), or a named pipe
// another program prints from, that takes the raw bytes of the DOS character
// set. The device is opened when the status is first asked and kept open; a
// failed open or write reports an I/O error and the next status asks again.
//
// Nothing here waits without bound: the device is opened without blocking (a
// pipe nobody reads is retried for at most kOpenWaitMs, then not ready), and a
// byte the device does not take within kByteWaitMs is a time-out. A pipe whose
// reader went away is an I/O error, never a signal that ends the program.
class DevicePrinterPort : public PrinterPort {
  public:
    static constexpr int kOpenWaitMs = 400;
    static constexpr int kByteWaitMs = 600;

    explicit DevicePrinterPort(std::string path) : m_path(std::move(path)) {}
    ~DevicePrinterPort() override;
    DevicePrinterPort(const DevicePrinterPort&) = delete;
    DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

    uint8_t status() override;
    uint8_t initialise() override;
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }

  private:
    bool open_device();
    void close_device();
    uint8_t fail(std::string why, uint8_t status);

    std::string m_path;
    int m_fd = -1;
    std::string m_reason;
};

// True when `path` names a character device or a named pipe: a printer that
// takes raw bytes rather than a file.
bool is_device_or_pipe(const std::string& path);

}  // namespace notionex
