// A print queue of the system's print service, through libcups.
#include "platform/printer/cups_printer_port.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

#include "platform/dos_charset.h"

namespace notionex {

namespace {

constexpr uint8_t kReady = printer_status::kNotBusy | printer_status::kSelected;
constexpr uint8_t kNotReady = printer_status::kTimeOut | printer_status::kIoError;
// The IPP printer-state value of a stopped queue.
constexpr std::string_view kStateStopped = "5";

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

}  // namespace

std::string print_text_in_utf8(std::string_view dos) {
    std::string out;
    out.reserve(dos.size());
    size_t start = 0;
    for (size_t i = 0; i <= dos.size(); ++i) {
        if (i < dos.size() && dos[i] != '\f')
            continue;
        // dos_to_utf8 keeps CR and LF as they are; the form feed is kept here.
        out += dos_to_utf8(dos.substr(start, i - start));
        if (i < dos.size())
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
        m_reason = "The print queue " + m_destination + " is gone";
        return kNotReady;
    }
    if (option_of(*dest, "printer-state") == kStateStopped) {
        m_reason = "The print queue " + m_destination + " is stopped";
        return kNotReady;
    }
    if (option_of(*dest, "printer-is-accepting-jobs") == "false") {
        m_reason = "The print queue " + m_destination + " does not accept jobs";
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
    const std::string text = print_text_in_utf8(m_bytes);
    const char* queue = m_destination.c_str();
    const char* title = m_job_name.empty() ? "NOTIONEX" : m_job_name.c_str();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue, title, 0, nullptr);
    bool sent = false;
    if (job > 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, title, CUPS_FORMAT_TEXT, 1) ==
                       HTTP_STATUS_CONTINUE) {
        const bool written =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, text.data(), text.size()) == HTTP_STATUS_CONTINUE;
        sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue) == IPP_STATUS_OK && written;
    }
    if (!sent) {
        m_reason = cupsLastErrorString() ? cupsLastErrorString() : "The print service refused the job";
        if (job > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 1);
        return kNotReady;  // the bytes are kept for another try
    }
    m_bytes.clear();
    m_in_job = false;
    return kReady;
}

void CupsPrinterPort::cancel_job() {
    m_bytes.clear();
    m_in_job = false;
}

}  // namespace notionex
