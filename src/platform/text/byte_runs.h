// Runs of plain bytes in a text, found eight bytes at a time: the inner loop
// of reading, checking and converting long texts (an import's). A word of eight bytes is
// tested at once for any byte that ends the run; the run's exact end is then
// found byte by byte, so the result is the same on every byte order.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace notionex {

constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Nonzero when some byte of `x` is below `n` (at most 0x80).
constexpr uint64_t any_below(uint64_t x, uint8_t n) {
    return (x - kEachByte * n) & ~x & kHighBits;
}
// Nonzero when some byte of `x` is `c`.
constexpr uint64_t any_equal(uint64_t x, uint8_t c) {
    return any_below(x ^ (kEachByte * c), 1);
}
// Nonzero when some byte of `x` is 0x80 or above.
constexpr uint64_t any_high(uint64_t x) {
    return x & kHighBits;
}

// The length of the run of bytes of `text` from `from` on that `plain` takes;
// eight at a time while `stops` (of a word of eight bytes) finds none that
// ends it.
template <class Stops, class Plain>
size_t plain_run(std::string_view text, size_t from, Stops stops, Plain plain) {
    size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t x;
        std::memcpy(&x, text.data() + i, sizeof x);
        if (stops(x) != 0) {
            break;
        }
    }
    while (i < text.size() && plain(static_cast<uint8_t>(text[i]))) {
        ++i;
    }
    return i - from;
}

}  // namespace notionex
