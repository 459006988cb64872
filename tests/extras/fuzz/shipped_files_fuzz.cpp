// libFuzzer target: the program's own data files as it reads them, from the
// fuzzer's bytes: a screen file decoded for showing, the quotation file read
// card by card by number as the quote of the day does, and the resource file
// walked card by card as the resource browser does. Any crash, hang, read
// outside a buffer, or more lines than a field holds is a finding.

#include <cstdint>
#include <vector>

#include "../../fuzz_require.h"
#include "cards/card_file.h"
#include "platform/base/clock.h"
#include "platform/display/screen_file.h"
#include "platform/testing/memory_file_system.h"
#include "platform/text/multi_line_text.h"

namespace notionex {
namespace {

using testing::fuzz_require;

void screen_file(const std::vector<uint8_t>& data) {
    ScreenPicture picture;
    if (!decode_screen_file(data, &picture)) {
        return;
    }
    ScreenPicture again;
    fuzz_require(decode_screen_file(encode_screen_file(picture.pixels, picture.seconds), &again) &&
                     again.pixels == picture.pixels && again.seconds == picture.seconds,
                 "a screen file read comes back the same through its own encoding");
}

// The file opened as the program opens it, or nothing.
bool open_as(MemoryFileSystem& fs, CardFile& file, CardLayout& layout, const std::vector<uint8_t>& data) {
    fs.set_contents("/data/FILE.CRD", data);
    return file.open(CardOpenMode::OpenOrCreate, "/data/FILE.CRD", layout) == OpenStatus::Success;
}

void quotation_file(const std::vector<uint8_t>& data) {
    MemoryFileSystem fs;
    VirtualClock clock(DateTime{});
    CardLayout layout = CardLayout::quote();
    CardFile file(fs, clock);
    if (!open_as(fs, file, layout, data)) {
        return;
    }
    const uint32_t count = file.count_and_position().count;
    for (uint32_t number : {0u, 1u, count / 2, count, count + 1, 65535u}) {
        layout.clear_buffer();
        (void)file.count_and_position();
        (void)file.move(MoveMode::ToNumber, static_cast<uint16_t>(number));
        (void)file.read();
        for (const auto& f : layout.fields()) {
            if (f.is_multi_line()) {
                fuzz_require(MultiLineText::lines(layout.field_data(f), f.max_lines).size() <= f.max_lines,
                             "no more lines than the field holds");
            }
        }
    }
    (void)file.close();
}

void resource_file(const std::vector<uint8_t>& data) {
    MemoryFileSystem fs;
    VirtualClock clock(DateTime{});
    CardLayout layout = CardLayout::resource();
    CardFile file(fs, clock);
    if (!open_as(fs, file, layout, data)) {
        return;
    }
    constexpr size_t kTextLines = 15, kTextWidth = 63;
    uint32_t steps = 0;
    for (uint32_t pos = file.move(MoveMode::First); pos <= file.count_and_position().count && steps < 4096;
         pos = file.move(MoveMode::Next), ++steps) {
        layout.clear_buffer();
        (void)file.read();
        for (const auto& f : layout.fields()) {
            if (f.is_multi_line()) {
                const auto lines = MultiLineText::lines_within(layout.field_data(f), kTextLines, kTextWidth);
                fuzz_require(lines.size() <= kTextLines, "no more lines than the browser shows");
                for (const auto& line : lines) {
                    fuzz_require(line.size() <= kTextWidth, "no line wider than the browser shows");
                }
            }
        }
    }
    (void)file.move(MoveMode::Previous);
    (void)file.close();
}

}  // namespace
}  // namespace notionex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using namespace notionex;
    const std::vector<uint8_t> data(bytes, bytes + size);
    screen_file(data);
    quotation_file(data);
    resource_file(data);
    return 0;
}
