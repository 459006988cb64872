#pragma once

#include <string>

#include "platform/printer/printer_port.h"

namespace notionex {

// A printer device (a character device such as /dev/usb/lp0) that takes the
// raw bytes of the DOS character set. The device is opened when the status is
// first asked and kept open; a failed open or write reports an I/O error and
// the next status asks again.
class DevicePrinterPort : public PrinterPort {
  public:
    explicit DevicePrinterPort(std::string path) : m_path(std::move(path)) {}
    ~DevicePrinterPort() override;
    DevicePrinterPort(const DevicePrinterPort&) = delete;
    DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

    uint8_t status() override;
    uint8_t initialise() override;
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }

  private:
    void close_device();

    std::string m_path;
    int m_fd = -1;
    std::string m_reason;
};

// True when `path` names a character device.
bool is_character_device(const std::string& path);

}  // namespace notionex
