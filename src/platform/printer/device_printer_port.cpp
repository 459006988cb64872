// A printer device written to through POSIX calls.
#include "platform/printer/device_printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace notionex {

namespace {
constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
}  // namespace

bool is_character_device(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

DevicePrinterPort::~DevicePrinterPort() {
    close_device();
}

void DevicePrinterPort::close_device() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

uint8_t DevicePrinterPort::status() {
    if (m_fd >= 0)
        return kReady;
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_reason = m_path + ": " + std::strerror(errno);
        return kNotReady;
    }
    return kReady;
}

uint8_t DevicePrinterPort::initialise() {
    close_device();
    return status();
}

uint8_t DevicePrinterPort::send(uint8_t byte) {
    if (status() != kReady)
        return kNotReady;
    for (;;) {
        const ssize_t n = ::write(m_fd, &byte, 1);
        if (n == 1)
            return kReady;
        if (n < 0 && errno == EINTR)
            continue;
        m_reason = m_path + ": " + (n < 0 ? std::strerror(errno) : "the device took nothing");
        close_device();
        return kNotReady;
    }
}

}  // namespace notionex
