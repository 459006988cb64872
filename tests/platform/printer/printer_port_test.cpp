#include "platform/printer/printer_port.h"

#include "platform/printer/cups_printer_port.h"
#include "platform/printer/device_printer_port.h"

#include <gtest/gtest.h>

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

TEST(PrinterPort, QueueTextIsUtf8WithItsPageBreaksKept) {
    EXPECT_EQ(print_text_in_utf8("Caf\x82\r\n\f\x9c 5\r\n\f"), "Caf\xC3\xA9\r\n\f\xC2\xA3 5\r\n\f");
    EXPECT_EQ(print_text_in_utf8(""), "");
}

}  // namespace
}  // namespace notionex
