// libFuzzer target: opens, reads, moves through, changes and checks card files
// built from the fuzzer's bytes, in memory. Any crash, hang, read outside a
// buffer, or a refused file that was changed is a finding.
//
// Input: u16 little-endian length W, then the card file, then the last W bytes
// are the work index file that the card file's flags name (if they name one).
//
// Run by hand for longer:
//   build/card_file_fuzz -max_total_time=600 corpus tests/cards/fuzz/seeds

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "platform/base/clock.h"
#include "platform/testing/memory_file_system.h"

namespace notionex {
namespace {

// make_fs puts the work index file in this same folder, so both paths have to change together.
constexpr const char* kPath = "/f/FUZZ.CRD";

// Aborts instead of returning, so libFuzzer reports a broken rule as a crash; unlike assert, it
// still checks when NDEBUG is defined.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A fixed time keeps every run of the same input identical.
DateTime moment() {
    DateTime t;
    t.year = 1992;
    t.month = 2;
    t.day = 7;
    t.weekday = 5;
    t.hour = 13;
    return t;
}

std::unique_ptr<MemoryFileSystem> make_fs(const std::vector<uint8_t>& data,
                                          const std::vector<uint8_t>& work) {
    auto fs = std::make_unique<MemoryFileSystem>();
    fs->set_contents(kPath, data);
    // Byte 24 of the card file is the work file number, and zero names none, in which case the
    // work bytes go unused.
    if (data.size() > 24 && data[24] != 0) {
        fs->set_contents(std::string("/f/") + work_index_name(data[24]), work);
    }
    return fs;
}

// The low four bits of script choose append, delete, replace and pack, in that order: 10 deletes,
// then packs. Each call builds its own file system, so no run sees another's changes.
void exercise(const std::vector<uint8_t>& data, const std::vector<uint8_t>& work, CardLayout layout,
              CardOpenMode mode, uint8_t script) {
    auto fs = make_fs(data, work);
    VirtualClock clock(moment());
    CardFile file(*fs, clock);
    OpenStatus st = file.open(mode, kPath, layout);
    if (st != OpenStatus::Success) {
        require(!file.is_open(), "a failed open leaves the handle closed");
        require(fs->contents(kPath) == data, "a refused file is left unchanged");
        return;
    }
    const uint32_t count = file.count_and_position().count;
    for (uint32_t n = 1; n <= count; ++n) {
        require(file.move(MoveMode::ToNumber, n) == n, "move to a card");
        require(file.read() == CardStatus::Success, "read an indexed card");
        CardStamp stamp;
        require(file.read_stamp(&stamp) == CardStatus::Success, "read a stamp");
    }
    // The loop leaves the last card current, so this steps just past it; with no cards the result
    // must be 1.
    require(file.move(MoveMode::Next) == count + 1, "next from the last card");
    // Asks for numbers far out of range as well: script 3 asks for card 2931, and a file of two
    // cards must answer 3 or less.
    require(file.move(MoveMode::ToNumber, script * 977u) <= count + 1, "move clamps");
    if (script & 1) {
        require(file.append() == CardStatus::Success, "append");
    }
    if (script & 2) {
        file.move(MoveMode::First);
        CardStatus removed = file.remove();
        // Counts the card appended above: on an empty file, script 3 must delete it, while script
        // 2 must find no current card.
        require(
            removed == (count + ((script & 1) != 0) > 0 ? CardStatus::Success : CardStatus::NoCurrentCard),
            "delete");
    }
    // Must succeed even without a card to replace, as with script 4 on an empty file.
    if (script & 4) {
        require(file.replace() == CardStatus::Success, "replace");
    }
    if (script & 8) {
        require(file.pack() == PackStatus::Success, "pack");
    }
    // Taken after all the changes and before the close, so the reopened file is compared with what
    // this handle last held.
    const uint32_t after = file.count_and_position().count;
    require(file.close() == CloseStatus::Success, "close");
    // What was accepted and closed must open again as a whole file.
    CardFile again(*fs, clock);
    require(again.open(CardOpenMode::OpenWithFileLayout, kPath, layout) == OpenStatus::Success, "reopen");
    require(again.count_and_position().count == after, "the same cards after reopening");
    require(!again.last_recovery().rewritten, "a closed file needs no recovery");
}

void check_and_repair(const std::vector<uint8_t>& data, const std::vector<uint8_t>& work) {
    auto fs = make_fs(data, work);
    std::unique_ptr<File> f;
    require(fs->open(kPath, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok(), "open the input");
    // Both ways of treating a damaged index run on the untouched input, through a read-only
    // handle, before the repair may rewrite it.
    for (DamagedIndex d : {DamagedIndex::Refuse, DamagedIndex::RebuildFromRecords}) {
        CardFileImage image = read_card_file_image(*fs, *f, kPath, nullptr, d, nullptr);
        if (image.status == OpenStatus::Success) {
            require(image.record_area_end <= data.size(), "records lie inside the file");
        }
    }
    VirtualClock clock(moment());
    RecoveryReport report;
    if (recover_card_file(*fs, clock, nullptr, kPath, nullptr, DamagedIndex::RebuildFromRecords, &report) !=
        OpenStatus::Success) {
        require(fs->contents(kPath) == data, "a failed repair changes nothing");
        return;
    }
    // Drops the handle from before the repair, so the check below reads what the path holds now.
    f.reset();
    require(fs->open(kPath, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok(), "open the repaired file");
    // Refuse makes sure the repaired index stands by itself, without another rebuild.
    CardFileImage image = read_card_file_image(*fs, *f, kPath, nullptr, DamagedIndex::Refuse, nullptr);
    require(image.status == OpenStatus::Success && !image.left_open, "a repaired file is whole");
}

}  // namespace
}  // namespace notionex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace notionex;
    std::vector<uint8_t> data(bytes, bytes + size);
    std::vector<uint8_t> work;
    if (size >= 2) {
        // Limits the length to the bytes that follow it: in a 12-byte input, a length of 3 leaves
        // 7 bytes for the card file, and 500 leaves none.
        size_t work_len = std::min<size_t>(bytes[0] | (bytes[1] << 8), size - 2);
        data.assign(bytes + 2, bytes + size - work_len);
        work.assign(bytes + size - work_len, bytes + size);
    }
    // This byte also stays part of the file contents, so changing it can alter both the steps and
    // the data.
    const uint8_t script = size > 0 ? bytes[size - 1] : 0;
    exercise(data, work, CardLayout::ideas(), CardOpenMode::OpenExisting, script);
    // The high four bits give this run its own steps: 0xA5 appends and replaces above, but deletes
    // and packs here.
    exercise(data, work, CardLayout::ideas(), CardOpenMode::OpenWithFileLayout, script >> 4);
    exercise(data, work, CardLayout::quote(), CardOpenMode::OpenOrCreate, 0);
    check_and_repair(data, work);
    return 0;
}
