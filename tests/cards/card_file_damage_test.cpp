// Damaged and foreign files: each is refused with its status and left byte for
// byte as it was.

#include <gtest/gtest.h>

#include <functional>

#include "card_test_support.h"
#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/base/little_endian.h"
#include "platform/testing/fault_injecting_file_system.h"

namespace notionex {
namespace {

using testing::append_titles;
using testing::test_moment;
using testing::work_files;

// Only a key into the in-memory file system. The tests below put bytes there with set_contents and
// ask for the same name back to see whether an open changed them.
constexpr const char* kPath = "/d/IDEAS.CRD";
// The header takes 26 bytes, the layout block 3748 and a record 1820, so the index starts at 26 +
// 3748 + 5460 = 9234. Its entries are 12 bytes apart: the second is at kIndex + 12, and the end
// marker follows the third at kIndex + 36. A changed layout size or card count moves all of these.
constexpr size_t kIndex = 26 + 3748 + 3 * 1820;  // index offset of the 3-card file

using Bytes = std::vector<uint8_t>;

// The bytes are read only after close, which writes the index that the offsets in the damage cases
// rely on. The checks are EXPECT because ASSERT cannot be used in a function that returns a value,
// so a failure here is reported but the caller still runs on.
Bytes three_card_file() {
    MemoryFileSystem fs;
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/f.CRD", layout), OpenStatus::Success);
    append_titles(file, layout, {"one", "two", "three"});
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return fs.contents("/f.CRD");
}

// A sound file without cards, made for the other layout. Put in place of the idea file, it has
// nothing wrong but its layout, so LayoutMismatch can come from that alone.
Bytes quote_file() {
    MemoryFileSystem fs;
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::quote();
    CardFile file(fs, clock);
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, "/q.CRD", layout), OpenStatus::Success);
    EXPECT_EQ(file.close(), CloseStatus::Success);
    return fs.contents("/q.CRD");
}

// One way to spoil a good file. The function edits the bytes in place and may also shorten or
// replace them, so it must be given a copy.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    OpenStatus expected;
};

// Offsets count from the start of the file. For example, put32(b, 8, 4) makes the header claim
// four cards where three are stored.
void put32(Bytes& b, size_t at, uint32_t v) {
    store_u32(b, at, v);
}
void put16(Bytes& b, size_t at, uint16_t v) {
    store_u16(b, at, v);
}

// The offsets fit only the bytes of three_card_file. Positions next to a right value test the
// exact bounds: the third record starts at 3774 + 2 * 1820 = 7414, and one case points an entry at
// 7413. A new case needs the status that open gives for it, since damage, a password and a foreign
// layout are told apart.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> kDamages = {
        {"empty file", [](Bytes& b) { b.clear(); }, OpenStatus::NotCardFile},
        {"header cut short", [](Bytes& b) { b.resize(25); }, OpenStatus::NotCardFile},
        {"signature changed", [](Bytes& b) { b[21] ^= 0x01; }, OpenStatus::NotCardFile},
        {"not a card file at all", [](Bytes& b) { b.assign(5000, 'x'); }, OpenStatus::NotCardFile},
        {"layout block cut short", [](Bytes& b) { b.resize(26 + 2000); }, OpenStatus::NotCardFile},
        {"layout block size below its header", [](Bytes& b) { put16(b, 32, 8); }, OpenStatus::NotCardFile},
        {"layout block size past the end", [](Bytes& b) { put16(b, 32, 0xFFFF); }, OpenStatus::NotCardFile},
        {"field count past the block", [](Bytes& b) { b[29] = 255; }, OpenStatus::NotCardFile},
        {"index offset past the end", [](Bytes& b) { put32(b, 4, 0xFFFFFFF0); }, OpenStatus::NotCardFile},
        {"index offset inside a record", [](Bytes& b) { put32(b, 4, kIndex - 1); }, OpenStatus::NotCardFile},
        {"index offset before the records", [](Bytes& b) { put32(b, 4, 26); }, OpenStatus::NotCardFile},
        {"huge card count", [](Bytes& b) { put32(b, 8, 0xFFFFFFFF); }, OpenStatus::NotCardFile},
        {"one card too many", [](Bytes& b) { put32(b, 8, 4); }, OpenStatus::NotCardFile},
        {"one card too few", [](Bytes& b) { put32(b, 8, 2); }, OpenStatus::NotCardFile},
        {"index cut short", [](Bytes& b) { b.resize(kIndex + 30); }, OpenStatus::NotCardFile},
        {"end marker damaged", [](Bytes& b) { b[kIndex + 36] = 0; }, OpenStatus::NotCardFile},
        {"entry points past the records", [](Bytes& b) { put32(b, kIndex + 12, kIndex); },
         OpenStatus::NotCardFile},
        {"entry points into a record", [](Bytes& b) { put32(b, kIndex + 12, 26 + 3748 + 5); },
         OpenStatus::NotCardFile},
        {"entry points one byte short of a record",
         [](Bytes& b) { put32(b, kIndex + 12, 26 + 3748 + 2 * 1820 - 1); }, OpenStatus::NotCardFile},
        {"entry points at the layout", [](Bytes& b) { put32(b, kIndex, 26); }, OpenStatus::NotCardFile},
        {"two entries share a record", [](Bytes& b) { put32(b, kIndex + 24, 26 + 3748); },
         OpenStatus::NotCardFile},
        {"stored blocks", [](Bytes& b) { put32(b, 12, 1); }, OpenStatus::NotCardFile},
        {"further block entries", [](Bytes& b) { put32(b, 16, 0x7FFFFFFF); }, OpenStatus::NotCardFile},
        {"password", [](Bytes& b) { b[25] |= 0x80; }, OpenStatus::PasswordRefused},
        {"another layout", [](Bytes& b) { b = quote_file(); }, OpenStatus::LayoutMismatch},
        {"a data field moved", [](Bytes& b) { put16(b, 26 + 32 + 48 * 5 + 16, 26); },
         OpenStatus::LayoutMismatch},
        {"buffer size changed", [](Bytes& b) { put16(b, 26 + 4, 5569); }, OpenStatus::LayoutMismatch},
        {"left open, layout changed",
         [](Bytes& b) {
             // Marks the file as left open by a session that did not close it. The layout must
             // still be compared then, so the answer is LayoutMismatch and no recovery is made.
             b[24] = 1;
             // The offset passes the 26-byte header, the 32 bytes that open the layout block and
             // five field entries of 48 bytes, then goes 16 bytes into the sixth entry: 314 in
             // all.
             put16(b, 26 + 32 + 48 * 5 + 16, 26);
         },
         OpenStatus::LayoutMismatch},
    };
    return kDamages;
}

TEST(CardFileDamageTest, RefusedWithItsStatusAndLeftUnchanged) {
    const Bytes good = three_card_file();
    for (const auto& d : damages()) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each case keeps one damage from adding to the next.
        Bytes bytes = good;
        d.apply(bytes);
        // OpenOrCreate is the mode with more to lose: it may make a new file, and must not take a
        // damaged one for a missing one.
        for (CardOpenMode mode : {CardOpenMode::OpenOrCreate, CardOpenMode::OpenExisting}) {
            MemoryFileSystem fs;
            fs.set_contents(kPath, bytes);
            VirtualClock clock(test_moment());
            CardLayout layout = CardLayout::ideas();
            CardFile file(fs, clock);
            EXPECT_EQ(file.open(mode, kPath, layout), d.expected);
            EXPECT_FALSE(file.is_open());
            EXPECT_EQ(file.count_and_position().count, 0u);
            // Compared inside EXPECT_TRUE, so a failure prints this message and not the two byte
            // vectors.
            EXPECT_TRUE(fs.contents(kPath) == bytes) << "the file was changed";
            EXPECT_TRUE(work_files(fs).empty());
        }
    }
}

// This mode takes the layout from the file, so a differing layout is no ground for refusal and the
// index check has to catch the damage. The caller passes the quote layout so that an early
// overwrite by the file's idea layout would show.
TEST(CardFileDamageTest, OpenWithFileLayoutChecksTheIndexToo) {
    Bytes bytes = three_card_file();
    // A size worked out in 32 bits would wrap: 9234 + 12 * 0xFFFFFFFF comes to 9222, which lies
    // inside the file and would look valid.
    put32(bytes, 8, 0xFFFFFFFF);
    MemoryFileSystem fs;
    fs.set_contents(kPath, bytes);
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::quote();
    CardFile file(fs, clock);
    EXPECT_EQ(file.open(CardOpenMode::OpenWithFileLayout, kPath, layout), OpenStatus::NotCardFile);
    EXPECT_EQ(layout.name(), "QUOTE ") << "the caller's layout stays on failure";
    EXPECT_TRUE(fs.contents(kPath) == bytes);
}

TEST(CardFileDamageTest, ExistingFileThatCannotBeOpenedIsNeverReplaced) {
    MemoryFileSystem mem;
    const Bytes good = three_card_file();
    mem.set_contents(kPath, good);
    FaultInjectingFileSystem fs(mem);
    // Only the card file itself refuses to open. Other names still work, so a work file or a
    // replacement written beside it would succeed and be noticed below.
    fs.set_path_filter([](const std::string& p) { return p == kPath; });
    fs.fail(FsOp::Open, FsCode::AccessDenied);
    VirtualClock clock(test_moment());
    CardLayout layout = CardLayout::ideas();
    CardFile file(fs, clock);
    EXPECT_EQ(file.open(CardOpenMode::OpenOrCreate, kPath, layout), OpenStatus::CannotCreate);
    // Read from the inner file system, which the injected fault does not touch.
    EXPECT_TRUE(mem.contents(kPath) == good);
    EXPECT_TRUE(work_files(mem).empty());
}

TEST(CardFileDamageTest, CheckedImageNamesTheReason) {
    Bytes bytes = three_card_file();
    // The byte right after the three index entries, at 9234 + 36 = 9270. Records and entries stay
    // good, so the end marker is the only thing to complain of.
    bytes[kIndex + 36] = 0;
    MemoryFileSystem fs;
    fs.set_contents(kPath, bytes);
    std::unique_ptr<File> f;
    // ASSERT, because the file pointer is dereferenced on the next line. Access is read-only, so
    // the rebuilt index further down exists only in the returned image.
    ASSERT_TRUE(fs.open(kPath, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok());
    CardFileImage image = read_card_file_image(fs, *f, kPath, nullptr, DamagedIndex::Refuse, nullptr);
    EXPECT_EQ(image.status, OpenStatus::NotCardFile);
    EXPECT_EQ(image.reason, "the index has no end markers");
    // Asked to, the records are still found.
    image = read_card_file_image(fs, *f, kPath, nullptr, DamagedIndex::RebuildFromRecords, nullptr);
    // The same damaged bytes now succeed, with the index made by finding the records at 3774, 5594
    // and 7414 instead of reading the entries.
    EXPECT_EQ(image.status, OpenStatus::Success);
    EXPECT_EQ(image.index_source, IndexSource::Records);
    EXPECT_EQ(image.index.size(), 3u);
}

}  // namespace
}  // namespace notionex
