#include "platform/printer/printer_port.h"

#include <cstdlib>
#include <span>

#include "platform/printer/cups_printer_port.h"
#include "platform/printer/device_printer_port.h"
#include "platform/printer/pdf_file_printer_port.h"

namespace notionex {

namespace {
constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
}  // namespace

PrinterWrite PrinterPort::write(std::string_view bytes) {
    PrinterWrite result{0, kReady};
    for (const char c : bytes) {
        result.status = send(static_cast<uint8_t>(c));
        if (result.status & kNotReady)
            return result;
        ++result.taken;
    }
    return result;
}

FilePrinterPort::FilePrinterPort(FileSystem& fs, std::string path, Links links)
    : m_fs(fs), m_path(std::move(path)), m_links(links) {}

FsStatus FilePrinterPort::open_own_file() {
    NameKind kind = NameKind::Missing;
    if (FsStatus st = m_fs.name_kind(m_path, &kind); !st.is_ok())
        return st;
    if (kind == NameKind::Missing) {
        // Made new (never through a link planted at the name) and, as the
        // ideas printed into it are, its owner's alone.
        FsStatus st = m_fs.open(m_path, OpenMode::CreateNew, Access::ReadWrite, &m_file);
        if (st.is_ok())
            st = m_file->set_attributes(private_file_attributes());
        return st;
    }
    if (kind != NameKind::RegularFile)
        return FsStatus(FsCode::NotRegularFile, 0,
                        m_path + ": not a file of its own, so it is left as it is");
    return m_fs.open(m_path, OpenMode::OpenExisting, Access::ReadWrite, &m_file);
}

bool FilePrinterPort::ready() {
    if (m_file)
        return true;
    if (m_failed)
        return false;
    // Opened on first use and appended to, so earlier output is kept. Only a
    // regular file is opened here (at once, never waiting): devices and pipes
    // have their own port.
    FsStatus st = m_links == Links::Refuse
                      ? open_own_file()
                      : m_fs.open(m_path, OpenMode::OpenOrCreate, Access::ReadWrite, &m_file);
    if (st.is_ok())
        st = m_file->size(&m_end);
    if (!st.is_ok()) {
        m_reason = st.message();
        m_file.reset();
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t FilePrinterPort::status() {
    // Outside a report (the printer check before one) the file is opened
    // afresh, whatever happened to it after the last report.
    if (!m_in_job) {
        m_file.reset();
        m_failed = false;
    }
    return ready() ? kReady : kNotReady;
}

uint8_t FilePrinterPort::end_job() {
    m_in_job = false;
    m_file.reset();
    return kReady;
}

uint8_t FilePrinterPort::initialise() {
    // The file is opened again: a folder made or space freed since is used.
    m_file.reset();
    m_failed = false;
    return status();
}

uint8_t FilePrinterPort::send(uint8_t byte) {
    if (!ready())
        return kNotReady;
    const char one = static_cast<char>(byte);
    const std::string bytes = print_text_in_utf8({&one, 1});
    if (bytes.empty())
        return kReady;  // a carriage return, which the text leaves out
    const std::span<const uint8_t> out(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (const FsStatus st = m_file->write_at(m_end, out); !st.is_ok()) {
        m_reason = st.message();
        return kNotReady;
    }
    m_end += bytes.size();
    return kReady;
}

std::unique_ptr<PrinterPort> make_printout_port(FileSystem& fs, const std::string& data_dir) {
    return std::make_unique<FilePrinterPort>(fs, path_join(data_dir, std::string(kPrintoutFileName)),
                                             FilePrinterPort::Links::Refuse);
}

std::unique_ptr<PrinterPort> make_printer_port(FileSystem& fs, const std::string& where,
                                               const std::string& data_dir) {
    if (where == "offline")
        return std::make_unique<OfflinePrinterPort>();
    if (where.empty()) {
        if (auto queue = default_print_queue())
            return std::make_unique<CupsPrinterPort>(*queue);
        return make_printout_port(fs, data_dir);
    }
    // A queue that is gone is still asked for: the printer check then says it is not ready.
    if (where.find('/') == std::string::npos)
        return std::make_unique<CupsPrinterPort>(where);
    if (is_device_or_pipe(where))
        return std::make_unique<DevicePrinterPort>(where);
    if (names_a_pdf_file(where))
        return std::make_unique<PdfFilePrinterPort>(fs, where);
    return std::make_unique<FilePrinterPort>(fs, where);
}

std::string printer_named_by_environment() {
    const char* name = std::getenv("NOTIONEX_PRINTER");
    return name ? std::string(name) : std::string();
}

}  // namespace notionex
