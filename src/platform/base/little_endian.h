#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace notionex {

// Explicit little-endian access to byte images of on-disk structures. The
// caller guarantees that `offset` plus the value's width lies inside `bytes`
// (checked by assert in debug builds); nothing here casts a struct.

inline uint16_t load_u16(std::span<const uint8_t> bytes, size_t offset) {
    assert(offset + 2 <= bytes.size());
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline uint32_t load_u32(std::span<const uint8_t> bytes, size_t offset) {
    assert(offset + 4 <= bytes.size());
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

inline void store_u16(std::span<uint8_t> bytes, size_t offset, uint16_t value) {
    assert(offset + 2 <= bytes.size());
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Appends a value to a growing byte image, low byte first.
inline void append_u8(std::vector<uint8_t>& bytes, uint8_t value) {
    bytes.push_back(value);
}

inline void append_u16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void append_u32(std::vector<uint8_t>& bytes, uint32_t value) {
    append_u16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    append_u16(bytes, static_cast<uint16_t>(value >> 16));
}

inline void store_u32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
    assert(offset + 4 <= bytes.size());
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    bytes[offset + 2] = static_cast<uint8_t>(value >> 16);
    bytes[offset + 3] = static_cast<uint8_t>(value >> 24);
}

inline uint64_t load_u64(std::span<const uint8_t> bytes, size_t offset) {
    return uint64_t{load_u32(bytes, offset)} | (uint64_t{load_u32(bytes, offset + 4)} << 32);
}

inline void store_u64(std::span<uint8_t> bytes, size_t offset, uint64_t value) {
    store_u32(bytes, offset, static_cast<uint32_t>(value));
    store_u32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace notionex
