#pragma once

#include <string>

#include "platform/base/file_system.h"
#include "platform/printer/printer_port.h"

namespace notionex {

// Printing to a PDF file (a path ending in ".pdf"): each job collects the
// bytes it is sent and, at end_job, puts the report's PDF (report_pdf, on the
// system's paper size) in place of the file in one step, so the file is always
// a whole document: the last report printed. A job that cannot be written
// (no folder, a full disk) reports an I/O error with the reason and is kept.
class PdfFilePrinterPort : public PrinterPort {
  public:
    PdfFilePrinterPort(FileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}

    // Ready while the file's folder is there and the name is free or a file.
    uint8_t status() override;
    uint8_t initialise() override { return status(); }
    uint8_t send(uint8_t byte) override;
    std::string reason() const override { return m_reason; }
    PrinterPlace place() const override { return {PrinterPlace::Kind::PdfFile, m_path}; }

    void begin_job(std::string_view name) override;
    uint8_t end_job() override;
    void cancel_job() override;

  private:
    FileSystem& m_fs;
    std::string m_path;
    std::string m_job_name;
    std::string m_bytes;
    std::string m_reason;
};

// True when the name of the file `path` names ends in ".pdf", in any case,
// and is more than that ending.
bool names_a_pdf_file(const std::string& path);

}  // namespace notionex
