// What repair would do to a damaged file, told before anything is changed,
// and repair doing just that: a card that cannot be read (a damaged sector)
// is the one card repair leaves out, the others come through as they were.

#include "cards/repair_outlook.h"

#include <gtest/gtest.h>

#include "card_test_support.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::test_moment;
using testing::titles_in;

constexpr uint64_t kRecords = 26 + 3748;
constexpr uint64_t kRecordSize = 1820;
constexpr const char* kPath = "IDEAS.CRD";

// A byte in the middle of card `n`'s record (1-based) of a file of whole
// cards written one after another.
constexpr uint64_t inside_card(uint32_t n) {
    return kRecords + (n - 1) * kRecordSize + 100;
}

struct Damage {
    const char* what;
    std::vector<uint32_t> unreadable;  // cards whose record cannot be read
    bool index_without_markers;
    bool repairable;
    const char* damage;
    const char* remedy;
    std::vector<std::string> titles_after_repair;
};

TEST(RepairOutlook, SaysWhatRepairWouldDropAndRepairDropsJustThat) {
    const Damage cases[] = {
        {"whole", {}, false, false, "", "", {"one", "two", "three"}},
        {"one card cannot be read",
         {2},
         false,
         true,
         "card 2 of 3 cannot be read",
         "can make it whole by dropping card 2",
         {"one", "three"}},
        {"two cards cannot be read",
         {1, 3},
         false,
         true,
         "2 of 3 cards cannot be read (the first is card 1)",
         "can make it whole by dropping those 2 cards",
         {"two"}},
        {"the index has no end markers",
         {},
         true,
         true,
         "its index is damaged",
         "can make it whole; ideas deleted before may come back",
         {"one", "two", "three"}},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem mem;
        {
            VirtualClock clock(test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(mem, clock);
            ASSERT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::Success);
            append_titles(file, layout, {"one", "two", "three"});
            ASSERT_EQ(file.close(), CloseStatus::Success);
        }
        if (c.index_without_markers) {
            // The markers follow the index, which follows the records.
            std::vector<uint8_t> bytes = mem.contents(kPath);
            bytes[kRecords + 3 * kRecordSize + 3 * 12] = 0;
            mem.set_contents(kPath, bytes);
        }
        const std::vector<uint8_t> before = mem.contents(kPath);
        FaultInjectingFileSystem fs(mem);
        // A sector that cannot be read, every time it is tried.
        for (const uint32_t card : c.unreadable) {
            fs.fail_reads_of_byte(inside_card(card));
        }
        const RepairOutlook outlook = repair_outlook(fs, kPath, nullptr);
        EXPECT_EQ(outlook.repairable, c.repairable);
        EXPECT_EQ(outlook.to_mend.unreadable, c.unreadable);
        const RepairOutlookText text = repair_outlook_text(outlook);
        EXPECT_EQ(text.damage, c.damage);
        EXPECT_EQ(text.remedy, c.remedy);
        EXPECT_EQ(mem.contents(kPath), before) << "looking changes nothing";

        VirtualClock clock(test_moment());
        RecoveryReport report;
        EXPECT_EQ(
            recover_card_file(fs, clock, nullptr, kPath, nullptr, DamagedIndex::RebuildFromRecords, &report),
            OpenStatus::Success)
            << report.detail;
        EXPECT_EQ(report.dropped, c.unreadable);
        fs.clear();
        EXPECT_EQ(titles_in(mem, kPath), c.titles_after_repair) << report.detail;
    }
}

}  // namespace
}  // namespace notionex
