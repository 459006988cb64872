#include "platform/printer/printer_port.h"

namespace notionex {

namespace {
constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
}  // namespace

FilePrinterPort::FilePrinterPort(FileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}

bool FilePrinterPort::ready() {
    if (m_file)
        return true;
    if (m_failed)
        return false;
    // Opened on first use and appended to, so earlier output is kept.
    if (!m_fs.open_any_kind(m_path, OpenMode::OpenOrCreate, Access::ReadWrite, &m_file).is_ok() ||
        !m_file->size(&m_end).is_ok()) {
        m_file.reset();
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t FilePrinterPort::status() {
    return ready() ? kReady : kNotReady;
}

uint8_t FilePrinterPort::send(uint8_t byte) {
    if (!ready())
        return kNotReady;
    const uint8_t one[1] = {byte};
    if (!m_file->write_at(m_end, one).is_ok())
        return kNotReady;
    ++m_end;
    return kReady;
}

std::unique_ptr<PrinterPort> make_printer_port(FileSystem& fs, const std::string& where) {
    if (where.empty() || where == "offline")
        return std::make_unique<OfflinePrinterPort>();
    return std::make_unique<FilePrinterPort>(fs, where);
}

}  // namespace notionex
