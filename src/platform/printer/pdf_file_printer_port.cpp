/*
 * Buffers a job's bytes in memory and touches the disk only when the job ends. begin_job() empties
 * the buffer, send() appends to it, and end_job() converts the whole of it. status() and end_job()
 * leave the explanation of a failure in m_reason, which a later success does not clear.
 */
#include "platform/printer/pdf_file_printer_port.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "platform/base/atomic_replace.h"
#include "platform/printer/report_pdf.h"

namespace notionex {

namespace {
constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
constexpr std::string_view kPdfEnding = ".pdf";
constexpr unsigned kTemporaryNames = 4;
}  // namespace

bool names_a_pdf_file(const std::string& path) {
    const std::string name = path_basename(path);
    // Also keeps the comparison below in bounds, as it reads four characters of the name; a file
    // called just ".pdf" gives 4 <= 4 and is refused.
    if (name.size() <= kPdfEnding.size())
        return false;
    // Compares from the last character back, lowering only the name's side, so kPdfEnding has to
    // stay in lower case.
    return std::equal(kPdfEnding.rbegin(), kPdfEnding.rend(), name.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

uint8_t PdfFilePrinterPort::status() {
    const std::string folder = path_dirname(m_path);
    if (!m_fs.directory_exists(folder)) {
        m_reason = m_path + ": its folder is not there";
        return kNotReady;
    }
    if (m_fs.directory_exists(m_path)) {
        m_reason = m_path + ": a folder, not a file";
        return kNotReady;
    }
    return kReady;
}

uint8_t PdfFilePrinterPort::send(uint8_t byte) {
    m_bytes += static_cast<char>(byte);
    return kReady;
}

// Bytes kept from a job that failed are dropped here.
void PdfFilePrinterPort::begin_job(std::string_view name) {
    m_job_name = std::string(name);
    m_bytes.clear();
}

uint8_t PdfFilePrinterPort::end_job() {
    // An empty job succeeds without replacing the file, so the previous report stays.
    if (m_bytes.empty())
        return kReady;
    const std::string pdf = report_pdf(m_bytes, system_page(), m_job_name.empty() ? "NOTIONEX" : m_job_name);
    if (pdf.empty()) {
        m_reason = m_path + ": the PDF could not be made";
        return kNotReady;
    }
    AtomicReplace request;
    request.target = m_path;
    request.temporary = [&](unsigned n) { return copy_temporary_name(path_basename(m_path), n); };
    request.tries = kTemporaryNames;
    const ReplaceResult written = replace_atomically(
        m_fs, request, std::span(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size()));
    if (!written.ok()) {
        m_reason = written.status.message();
        return kNotReady;  // the job is kept for another try
    }
    // Cleared only after the replacement succeeded, so PrintLine::end_job can call again on
    // TryAgain with the same bytes.
    m_bytes.clear();
    return kReady;
}

void PdfFilePrinterPort::cancel_job() {
    m_bytes.clear();
}

}  // namespace notionex
