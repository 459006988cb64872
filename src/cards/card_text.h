#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace notionex {

// Helpers over the NUL-terminated 8-bit texts of card fields, working on the
// field's bytes in place. Positions are 1-based; only positions 1-80 that lie
// inside the given bytes are ever touched.

inline constexpr int kMaxTextPosition = 80;

// The character code at `position`; nothing outside 1-80 or past the bytes
// (the caller's result then stays as it was).
std::optional<uint8_t> char_at(std::span<const uint8_t> text, int position);

// Replaces the byte at `position`; positions outside 1-80 or past the bytes
// do nothing.
void set_char_at(std::span<uint8_t> text, int position, uint8_t code);

// The number of characters before the first NUL, at most 80 (and at most the
// number of bytes given).
size_t text_length(std::span<const uint8_t> text);

// The text of a field: its bytes up to the first NUL (all of them when the
// field holds none).
std::string field_text(std::span<const uint8_t> field);

// Stores `text` NUL-terminated and zero-filled in `field`. Returns false,
// changing nothing, when `text` leaves no room for the NUL or holds a NUL.
[[nodiscard]] bool set_field_text(std::span<uint8_t> field, std::string_view text);

}  // namespace notionex
