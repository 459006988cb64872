#include "platform/printer/printer_port.h"

#include "platform/printer/cups_printer_port.h"
#include "platform/printer/device_printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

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

TEST(PrinterPort, FileAppendsEveryByteAfterWhatWasThere) {
    testing::TempDir dir;
    const std::string path = dir.file("printer.txt");
    testing::write_file(path, "old\r\n");
    auto port = make_printer_port(FileSystem::real(), path);
    EXPECT_EQ(port->status() & (kNotBusy | kTimeOut | kIoError), kNotBusy);
    for (char c : std::string("A line\r\n\f"))
        EXPECT_EQ(port->send(static_cast<uint8_t>(c)) & kTimeOut, 0);
    EXPECT_EQ(testing::read_file(path), "old\r\nA line\r\n\f");
}

// PRINTOUT.TXT, where printing goes without a print queue, is read by people
// in their editors: the same text in UTF-8, line and page breaks kept.
TEST(PrinterPort, ThePrintoutFileTakesTheTextInUtf8) {
    testing::TempDir dir;
    const std::string path = dir.file("PRINTOUT.TXT");
    FilePrinterPort port(FileSystem::real(), path, FilePrinterPort::Text::Utf8);
    for (char c : std::string("Caf\x82\r\n\f\x9c 5\r\n"))
        EXPECT_EQ(port.send(static_cast<uint8_t>(c)) & kTimeOut, 0);
    EXPECT_EQ(testing::read_file(path), "Caf\xC3\xA9\r\n\f\xC2\xA3 5\r\n");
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

TEST(PrinterPort, QueueTextIsUtf8WithItsPageBreaksKept) {
    EXPECT_EQ(print_text_in_utf8("Caf\x82\r\n\f\x9c 5\r\n\f"), "Caf\xC3\xA9\r\n\f\xC2\xA3 5\r\n\f");
    EXPECT_EQ(print_text_in_utf8(""), "");
}

}  // namespace
}  // namespace notionex
