#include "cards/card_file_format.h"

#include <algorithm>
#include <cassert>

#include "platform/little_endian.h"

namespace notionex {

void CardFileHeader::encode(std::span<uint8_t, kCardHeaderSize> out) const {
    store_u32(out, 0, dead_space);
    store_u32(out, 4, index_offset);
    store_u32(out, 8, card_count);
    store_u32(out, 12, blocks_a);
    store_u32(out, 16, blocks_b);
    std::copy(signature.begin(), signature.end(), out.begin() + 20);
    store_u16(out, 24, flags);
}

CardFileHeader CardFileHeader::decode(std::span<const uint8_t, kCardHeaderSize> in) {
    CardFileHeader h;
    h.dead_space = load_u32(in, 0);
    h.index_offset = load_u32(in, 4);
    h.card_count = load_u32(in, 8);
    h.blocks_a = load_u32(in, 12);
    h.blocks_b = load_u32(in, 16);
    std::copy_n(in.begin() + 20, 4, h.signature.begin());
    h.flags = load_u16(in, 24);
    return h;
}

uint16_t CardStamp::word(int n) const {
    assert(n >= 1 && n <= 4);
    return load_u16(bytes, static_cast<size_t>(n - 1) * 2);
}

void CardStamp::set_word(int n, uint16_t value) {
    assert(n >= 1 && n <= 4);
    store_u16(bytes, static_cast<size_t>(n - 1) * 2, value);
}

void IndexEntry::encode(std::span<uint8_t, kIndexEntrySize> out) const {
    store_u32(out, 0, record_offset);
    std::copy(stamp.bytes.begin(), stamp.bytes.end(), out.begin() + 4);
}

IndexEntry IndexEntry::decode(std::span<const uint8_t, kIndexEntrySize> in) {
    IndexEntry e;
    e.record_offset = load_u32(in, 0);
    std::copy_n(in.begin() + 4, 8, e.stamp.bytes.begin());
    return e;
}

std::array<uint8_t, kWorkIndexOwnerSize> work_index_owner(const std::string& file_name) {
    std::array<uint8_t, kWorkIndexOwnerSize> out{};
    std::copy(kWorkIndexOwnerMagic.begin(), kWorkIndexOwnerMagic.end(), out.begin());
    std::copy_n(file_name.begin(), std::min(file_name.size(), kWorkIndexOwnerNameSize - 1), out.begin() + 4);
    return out;
}

std::string work_index_name(unsigned number) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = "~LW~";
    do {
        name += kHex[number % 16];
        number /= 16;
    } while (number != 0);
    return name;
}

std::string temporary_card_file_name(unsigned n) {
    return "~LC~" + std::string(n / 9, '9') + static_cast<char>('1' + n % 9);
}

}  // namespace notionex
