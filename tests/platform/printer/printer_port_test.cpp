#include "platform/printer/printer_port.h"

#include "platform/printer/cups_printer_port.h"
#include "platform/printer/device_printer_port.h"
#include "platform/printer/pdf_file_printer_port.h"
#include "platform/printer/print_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/printer/pdf_text.h"
#include "test_support.h"

namespace notionex {
namespace {

using namespace printer_status;

TEST(PrinterPort, OfflineIsNeverReady) {
    auto port = make_printer_port(FileSystem::real(), "offline");
    EXPECT_FALSE(port->status() & kNotBusy);
    EXPECT_TRUE(port->initialise() & kTimeOut);
    EXPECT_TRUE(port->send('A') & kTimeOut);
}

// Where a report goes when a file is named: a ".pdf" file receives the PDF
// (replacing what was there), any other file and PRINTOUT.TXT the text in
// UTF-8 with the report's line and page breaks (appended), and a device or a
// pipe the printer's own bytes.
TEST(PrinterPort, FileTargetsGetAPdfTextOrTheRawBytes) {
    const std::string first = "Caf\x82 \xC9\xCD\xBB \x9C 5";
    const std::string second = "  second line";
    const std::string third = "Page 2";
    const std::string raw = first + "\r\n" + second + "\r\n\f" + third + "\r\n\f";
    const std::string text =
        "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC2\xA3 5\n" + second + "\n\f" + third + "\n\f";
    enum class Gets : uint8_t { Pdf, Text, Raw };
    testing::TempDir dir;
    const struct {
        const char* what;
        std::string name;    // in the folder
        std::string before;  // what the file held before
        Gets gets;
    } cases[] = {
        {"a text file, appended to", "notes.txt", "old\n", Gets::Text},
        {"PRINTOUT.TXT", std::string(kPrintoutFileName), "", Gets::Text},
        {"a PDF file", "report.pdf", "", Gets::Pdf},
        {"a PDF file in capitals, replaced", "OLD.PDF", "not a PDF", Gets::Pdf},
        {"a named pipe", "pipe", "", Gets::Raw},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        int reader = -1;
        if (c.gets == Gets::Raw) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        } else if (!c.before.empty()) {
            testing::write_file(path, c.before);
        }
        auto port = c.name == kPrintoutFileName ? make_printout_port(FileSystem::real(), dir.path())
                                                : make_printer_port(FileSystem::real(), path);
        int asked = 0;
        PrintLine line(*port, [&](std::string_view) { return ++asked, DeviceErrorAnswer::Cancel; });
        line.begin_job("NOTIONEX Print All - IDEAS.CRD");
        line.put_text(first, 1);
        line.send_line();
        line.put_text(second, 1);
        line.send_line_and_form_feed();
        line.put_text(third, 1);
        line.send_line_and_form_feed();
        line.end_job();
        EXPECT_EQ(asked, 0) << c.what << ": " << port->reason();
        switch (c.gets) {
            case Gets::Text:
                EXPECT_EQ(testing::read_file(path), c.before + text) << c.what;
                break;
            case Gets::Raw: {
                std::string got(raw.size() + 1, '\0');
                got.resize(static_cast<size_t>(std::max<ssize_t>(::read(reader, got.data(), got.size()), 0)));
                ::close(reader);
                EXPECT_EQ(got, raw) << c.what;
                break;
            }
            case Gets::Pdf: {
                const std::string pdf = testing::read_file(path);
                EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << c.what;
                const testing::TextPages want = testing::text_pages(text);
                if (const auto pages = testing::pdf_text(path, want)) {
                    EXPECT_EQ(*pages, want) << c.what;
                }
                break;
            }
        }
    }
}

// PRINTOUT.TXT is the program's own file: whatever stands at its name that is
// not a file of its own is left as it is, and nothing is written through it.
TEST(PrinterPort, ThePrintoutFileIsNeverWrittenThroughALink) {
    testing::TempDir dir;
    const std::string printout = dir.file(std::string(kPrintoutFileName));
    const std::string users = dir.file("users-notes.txt");
    const std::string gone = dir.file("gone.txt");
    const struct {
        const char* what;
        std::function<void()> plant;
        std::string target;  // what must stay as it was
        std::string held;
    } cases[] = {
        {"a link to a user's file", [&] { ASSERT_EQ(::symlink(users.c_str(), printout.c_str()), 0); }, users,
         "the user's own words\n"},
        {"a dangling link", [&] { ASSERT_EQ(::symlink(gone.c_str(), printout.c_str()), 0); }, gone, ""},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(printout.c_str(), 0600), 0); }, "", ""},
    };
    for (const auto& c : cases) {
        (void)::unlink(printout.c_str());
        (void)::unlink(gone.c_str());
        testing::write_file(users, "the user's own words\n");
        c.plant();
        auto port = make_printout_port(FileSystem::real(), dir.path());
        EXPECT_TRUE(port->status() & kIoError) << c.what;
        EXPECT_TRUE(port->send('A') & kIoError) << c.what;
        EXPECT_FALSE(port->reason().empty()) << c.what;
        if (c.target == gone) {
            EXPECT_NE(::access(gone.c_str(), F_OK), 0) << c.what;
        } else if (!c.target.empty()) {
            EXPECT_EQ(testing::read_file(c.target), c.held) << c.what;
        }
    }
    // Where nothing stands, the file is made and takes the text.
    (void)::unlink(printout.c_str());
    auto port = make_printout_port(FileSystem::real(), dir.path());
    EXPECT_EQ(port->send('A') & kIoError, 0);
    EXPECT_EQ(testing::read_file(printout), "A");
}

// A print file is looked at afresh for every report: one removed since the
// last report is made again, and a link taken away no longer stops printing.
TEST(PrinterPort, EachReportFindsItsFileAsItNowStands) {
    testing::TempDir dir;
    const std::string printout = dir.file(std::string(kPrintoutFileName));
    const std::string users = dir.file("users-notes.txt");
    auto port = make_printout_port(FileSystem::real(), dir.path());
    const auto report = [&](char c) {
        if (port->status() & kIoError)
            return false;
        port->begin_job("a report");
        const bool sent = !(port->send(static_cast<uint8_t>(c)) & kIoError);
        return !(port->end_job() & kIoError) && sent;
    };
    ASSERT_TRUE(report('A'));
    ASSERT_EQ(::unlink(printout.c_str()), 0);
    ASSERT_TRUE(report('B'));
    EXPECT_EQ(testing::read_file(printout), "B");
    // A link planted at the name is refused; once it is gone, printing goes on.
    ASSERT_EQ(::unlink(printout.c_str()), 0);
    testing::write_file(users, "mine\n");
    ASSERT_EQ(::symlink(users.c_str(), printout.c_str()), 0);
    EXPECT_FALSE(report('C'));
    ASSERT_EQ(::unlink(printout.c_str()), 0);
    EXPECT_TRUE(report('D'));
    EXPECT_EQ(testing::read_file(printout), "D");
    EXPECT_EQ(testing::read_file(users), "mine\n");
}

TEST(PrinterPort, FileThatCannotBeWrittenIsNotReady) {
    testing::TempDir dir;
    auto port = make_printer_port(FileSystem::real(), dir.file("no/such/folder/printer.txt"));
    EXPECT_TRUE(port->status() & kTimeOut);
    EXPECT_TRUE(port->send('A') & kIoError);
}

}  // namespace
}  // namespace notionex

namespace notionex {
namespace {

TEST(PrinterPort, NamesChooseQueuesDevicesAndFiles) {
    testing::TempDir dir;
    auto is = [](const std::unique_ptr<PrinterPort>& p, auto* type) {
        return dynamic_cast<std::remove_pointer_t<decltype(type)>*>(p.get()) != nullptr;
    };
    FileSystem& fs = FileSystem::real();
    EXPECT_TRUE(is(make_printer_port(fs, "offline"), static_cast<OfflinePrinterPort*>(nullptr)));
    EXPECT_TRUE(is(make_printer_port(fs, "Office_Laser"), static_cast<CupsPrinterPort*>(nullptr)));
    EXPECT_TRUE(is(make_printer_port(fs, "/dev/null"), static_cast<DevicePrinterPort*>(nullptr)));
    EXPECT_TRUE(is(make_printer_port(fs, dir.file("out.txt")), static_cast<FilePrinterPort*>(nullptr)));
    EXPECT_TRUE(is(make_printer_port(fs, dir.file("out.Pdf")), static_cast<PdfFilePrinterPort*>(nullptr)));
    EXPECT_TRUE(is(make_printer_port(fs, dir.file(".pdf")), static_cast<FilePrinterPort*>(nullptr)));
}

TEST(PrinterPort, ADeviceTakesTheRawBytes) {
    auto port = make_printer_port(FileSystem::real(), "/dev/null");
    EXPECT_EQ(port->status() & printer_status::kNotBusy, printer_status::kNotBusy);
    EXPECT_EQ(port->send(0x82) & printer_status::kIoError, 0);
    DevicePrinterPort missing("/dev/no-such-printer");
    EXPECT_TRUE(missing.status() & printer_status::kIoError);
    EXPECT_NE(missing.reason().find("/dev/no-such-printer"), std::string::npos);
}

// A named pipe another program prints from: it takes the raw bytes while read,
// is not ready (without waiting for a reader) while nobody reads it, and a
// reader that goes away is an I/O error, not a signal that ends the program.
TEST(PrinterPort, APipeIsOpenedWithoutBlockingAndItsReadersEndIsAnError) {
    testing::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto port = make_printer_port(FileSystem::real(), pipe);
    ASSERT_TRUE(dynamic_cast<DevicePrinterPort*>(port.get()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port->status() & kIoError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(port->reason().find("nothing reads"), std::string::npos) << port->reason();

    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(port->initialise() & (kNotBusy | kIoError), kNotBusy);
    for (char c : std::string("A\x82\r\n"))
        EXPECT_EQ(port->send(static_cast<uint8_t>(c)) & kIoError, 0);
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "A\x82\r\n");
    ::close(reader);
    EXPECT_TRUE((port->status() & kIoError) || (port->send('B') & kIoError));
}

TEST(PrinterPort, ReportTextIsUtf8WithLineFeedsAndItsPageBreaksKept) {
    EXPECT_EQ(print_text_in_utf8("Caf\x82\r\n\f\x9c 5\r\n\f"), "Caf\xC3\xA9\n\f\xC2\xA3 5\n\f");
    EXPECT_EQ(print_text_in_utf8(""), "");
}

}  // namespace
}  // namespace notionex
