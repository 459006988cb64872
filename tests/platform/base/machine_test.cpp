/*
 * Checks how Linux's boot id and process status texts are parsed, then asks the real machine about
 * itself and this test's own process.
 */
#include "platform/base/machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace notionex {
namespace {

TEST(Machine, BootIdsAndProcessStartsAreReadAsTheKernelWritesThem) {
    // The closing newline is accepted. The 32 hex digits become 16 bytes in written order.
    const auto id = parse_boot_id("1b4e28ba-2fa1-11d2-883f-0016d3cca427\n");
    EXPECT_EQ(id[0], 0x1b);
    EXPECT_EQ(id[15], 0x27);
    // Text that is empty, too short, too long or not hex gives sixteen zero bytes.
    for (const char* bad : {"", "1b4e28ba-2fa1-11d2-883f-0016d3cca4", "1b4e28ba-2fa1-11d2-883f-0016d3cca4277",
                            "zz4e28ba-2fa1-11d2-883f-0016d3cca427"})
        EXPECT_EQ(parse_boot_id(bad), (std::array<uint8_t, 16>{})) << bad;
    // A program name with blanks and parentheses does not shift the fields.
    const std::string stat =
        "4242 (a (b) c) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1 2 3";
    // The start time is field 22, counted with the bracketed name as field 2.
    EXPECT_EQ(start_ticks_of_stat(stat), 987654u);
    EXPECT_EQ(start_ticks_of_stat("4242 (cut) S 1 2"), 0u);
    EXPECT_EQ(start_ticks_of_stat(""), 0u);
}

TEST(Machine, TheHostKnowsItselfAndItsRunningPrograms) {
    Machine& host = Machine::real();
    const MachineId id = host.id();
    EXPECT_FALSE(id.host_name.empty());
    EXPECT_NE(id.boot_id, (std::array<uint8_t, 16>{})) << "/proc/sys/kernel/random/boot_id";
    const ProcessId me = host.this_process();
    EXPECT_EQ(me.pid, static_cast<uint32_t>(::getpid()));
    EXPECT_TRUE(host.is_running(me));
    EXPECT_FALSE(host.is_running({me.pid, me.start_ticks + 1})) << "a reused pid is another program";
    // A start time of 0, which the parser gives for unreadable text, matches no running program.
    EXPECT_FALSE(host.is_running({me.pid, 0}));
}

}  // namespace
}  // namespace notionex
