#include "platform/printer/printer_port.h"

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

TEST(PrinterPort, FileThatCannotBeWrittenIsNotReady) {
    testing::TempDir dir;
    auto port = make_printer_port(FileSystem::real(), dir.file("no/such/folder/printer.txt"));
    EXPECT_TRUE(port->status() & kTimeOut);
    EXPECT_TRUE(port->send('A') & kIoError);
}

}  // namespace
}  // namespace notionex
