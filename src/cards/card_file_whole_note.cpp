#include <algorithm>
#include <array>
#include <optional>

#include "cards/card_file_image.h"
#include "platform/base/little_endian.h"

namespace notionex {

namespace {

// The note's name, and its bytes: "NXCW", a version byte and three zero
// bytes, the device, inode, size and time of change (u64 each), and the check
// value (journal_check) of everything before it.
constexpr const char* kWholeNoteName = "notionex.checked";
constexpr std::array<uint8_t, 4> kWholeNoteMagic = {'N', 'X', 'C', 'W'};
constexpr uint8_t kWholeNoteVersion = 1;
constexpr size_t kWholeNoteSize = 8 + 4 * 8 + 4;

std::optional<std::array<uint8_t, kWholeNoteSize>> whole_note_of(File& file, FileVersion* version = nullptr) {
    FileVersion v;
    if (!file.version(&v).is_ok()) {
        return std::nullopt;
    }
    if (version != nullptr) {
        *version = v;
    }
    std::array<uint8_t, kWholeNoteSize> note{};
    std::copy(kWholeNoteMagic.begin(), kWholeNoteMagic.end(), note.begin());
    note[4] = kWholeNoteVersion;
    store_u64(note, 8, v.identity.device);
    store_u64(note, 16, v.identity.inode);
    store_u64(note, 24, v.size);
    store_u64(note, 32, static_cast<uint64_t>(v.modified_ns));
    store_u32(note, 40, journal_check(std::span(note).first(40)));
    return note;
}

}  // namespace

bool noted_whole(File& file) {
    std::vector<uint8_t> stored;
    const auto now = whole_note_of(file);
    return now && file.read_note(kWholeNoteName, &stored).is_ok() &&
           std::equal(stored.begin(), stored.end(), now->begin(), now->end());
}

void note_whole(File& file, WholeBecause because) {
    if (because == WholeBecause::Written && !file.set_changed_now().is_ok()) {
        return;
    }
    FileVersion version;
    const auto now = whole_note_of(file, &version);
    if (now && (because == WholeBecause::Written || !version.changed_lately)) {
        (void)file.write_note(kWholeNoteName, *now);
    }
}

}  // namespace notionex
