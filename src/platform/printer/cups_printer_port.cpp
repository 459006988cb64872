// A print queue of the system's print service, through libcups.
#include "platform/printer/cups_printer_port.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

#include "platform/printer/report_pdf.h"
#include "platform/text/dos_charset.h"

namespace notionex {

namespace {

constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
// The IPP printer-state value of a stopped queue.
constexpr std::string_view kStateStopped = "5";
// The job option of the PDF-to-PostScript filter that chooses how it works,
// and the value that keeps the text as text.
constexpr const char* kRendererOption = "pdftops-renderer";
constexpr const char* kKeepsText = "pdftops";

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

// The queue `name` (empty: the default queue) as the service describes it.
Dest find_queue(const std::string& name) {
    return Dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr));
}

std::string_view option_of(const cups_dest_t& dest, const char* option) {
    const char* value = cupsGetOption(option, dest.num_options, dest.options);
    return value ? std::string_view(value) : std::string_view();
}

struct QueueDefaults {
    PageSetup page;
    bool takes_pdf = true;
};

// The queue's default medium (A4 when it names none) and whether it takes PDF.
QueueDefaults queue_defaults(const std::string& name) {
    QueueDefaults defaults{a4_page(), true};
    const Dest dest = find_queue(name);
    if (!dest)
        return defaults;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
    if (!info)
        return defaults;
    cups_size_t size{};
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest.get(), info, 0, &size))
        defaults.page =
            page_for_medium(size.width, size.length, size.top, size.bottom, size.left, size.right);
    // A queue that lists the formats it takes and leaves PDF out gets text.
    if (cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info, "document-format"))
        defaults.takes_pdf = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info, "document-format",
                                                    CUPS_FORMAT_PDF) != 0;
    cupsFreeDestInfo(info);
    return defaults;
}

}  // namespace

std::string print_text_in_utf8(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    size_t start = 0;
    for (size_t i = 0; i <= dos.size(); ++i) {
        if (i < dos.size() && dos[i] != '\f' && dos[i] != '\r')
            continue;
        // dos_to_utf8 keeps line feeds as they are; the form feed is kept here.
        out += dos_to_utf8(dos.substr(start, i - start));
        if (i < dos.size() && dos[i] == '\f')
            out += '\f';
        start = i + 1;
    }
    return out;
}

std::optional<std::string> default_print_queue() {
    const Dest dest = find_queue({});
    if (!dest || !dest->name)
        return std::nullopt;
    return std::string(dest->name);
}

CupsPrinterPort::CupsPrinterPort(std::string destination) : m_destination(std::move(destination)) {}

uint8_t CupsPrinterPort::status() {
    if (m_in_job)
        return kReady;
    const Dest dest = find_queue(m_destination);
    if (!dest) {
        m_reason = cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                       ? "The print service does not answer (print queue " + m_destination + ")"
                       : "There is no print queue " + m_destination;
        return kNotReady;
    }
    if (option_of(*dest, "printer-state") == kStateStopped) {
        m_reason = "The print queue " + m_destination + " is paused";
        return kNotReady;
    }
    if (option_of(*dest, "printer-is-accepting-jobs") == "false") {
        m_reason = "The print queue " + m_destination + " is rejecting jobs";
        return kNotReady;
    }
    return kReady;
}

uint8_t CupsPrinterPort::send(uint8_t byte) {
    m_bytes += static_cast<char>(byte);
    return kReady;
}

void CupsPrinterPort::begin_job(std::string_view name) {
    m_job_name = std::string(name);
    m_bytes.clear();
    m_in_job = true;
}

uint8_t CupsPrinterPort::end_job() {
    if (m_bytes.empty()) {
        m_in_job = false;
        return kReady;
    }
    const std::string title = m_job_name.empty() ? "NOTIONEX" : m_job_name;
    const QueueDefaults queue = queue_defaults(m_destination);
    bool sent = false;
    if (queue.takes_pdf) {
        const std::string pdf = report_pdf(m_bytes, queue.page, title);
        sent = !pdf.empty() && submit(title, CUPS_FORMAT_PDF, pdf);
        // A queue that turns the PDF down at the door gets the text instead;
        // any other failure keeps the bytes for another try.
        if (!sent && !pdf.empty() && !m_format_refused)
            return kNotReady;
    }
    if (!sent && !submit(title, CUPS_FORMAT_TEXT, print_text_in_utf8(m_bytes)))
        return kNotReady;
    m_bytes.clear();
    m_in_job = false;
    return kReady;
}

bool CupsPrinterPort::submit(const std::string& title, const char* format, const std::string& data) {
    m_format_refused = false;
    const char* queue = m_destination.c_str();
    // A queue for a PostScript printer turns the PDF into PostScript. Its
    // default way to do that on Debian draws the letters as shapes, so a PDF
    // made from that again (a PDF printer's queue) holds no text to search or
    // copy; poppler's way keeps the fonts. The option asks for it on every
    // such queue without the user setting anything, and other filters pass
    // it by.
    cups_option_t* options = nullptr;
    int num_options = 0;
    if (std::strcmp(format, CUPS_FORMAT_PDF) == 0)
        num_options = cupsAddOption(kRendererOption, kKeepsText, num_options, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, title.c_str(), num_options, options);
    cupsFreeOptions(num_options, options);
    bool sent = false;
    if (job > 0 &&
        cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE) {
        const bool written =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
        sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) == IPP_STATUS_OK && written;
    }
    if (!sent) {
        // Kept before the cancel, whose own status would hide why the job failed.
        m_format_refused = cupsLastError() == IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED;
        m_reason = cupsLastErrorString() ? cupsLastErrorString() : "The print service refused the job";
        if (job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 1);
    }
    return sent;
}

void CupsPrinterPort::cancel_job() {
    m_bytes.clear();
    m_in_job = false;
}

}  // namespace notionex
