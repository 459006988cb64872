#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// Where `pattern` first stands in `text` at or after `from`, byte for byte
// (NULs are bytes like any other); std::string_view::npos when nowhere. The
// same answer as text.find(pattern, from), found 16 candidate starts a step
// where the processor can, by their first and last bytes at once: the inner
// loop of the quick find, whose texts are folded already.
size_t find_exact(std::string_view text, std::string_view pattern, size_t from = 0);

}  // namespace notionex
