#pragma once

#include <cstdint>
#include <span>

namespace notionex {

// Case folding for A-Z only: every other byte (DOS letters 0x80 and up
// included) stands for itself.
constexpr uint8_t fold_letter(uint8_t b) {
    return static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
}

// Whether `folded` (not empty, no NUL among its bytes, letters A-Z written as
// a-z) occurs in `text` before its first NUL (in all of it when it has none),
// letters A-Z of `text` read as a-z and every other byte exactly (DOS letters
// 0x80 and up are not folded). The text is gone through once, many bytes a
// step where the processor can: this is the inner loop of a text search.
bool contains_folded(std::span<const uint8_t> text, std::span<const uint8_t> folded);

}  // namespace notionex
