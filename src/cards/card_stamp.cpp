/*
 * Packs a negated checksum of the handle words, the low byte of a count, and the date and time
 * into the words of a card's stamp.
 */
#include <algorithm>

#include "cards/card_file_image.h"

namespace notionex {

CardStamp make_card_stamp(std::span<const uint16_t> handle_words, uint32_t count_before, const DateTime& t) {
    uint16_t sum = 0;
    for (uint16_t w : handle_words) {
        sum = static_cast<uint16_t>(sum + w);
    }
    CardStamp stamp;
    stamp.set_word(1, static_cast<uint16_t>(-sum));
    // Second 37 gives 18 in word 3, its odd 1 bit 7 here.
    stamp.set_word(2, static_cast<uint16_t>(((count_before & 0xFF) << 8) | ((t.second & 1) << 7) |
                                            (t.hundredths & 0x7F)));
    stamp.set_word(3, static_cast<uint16_t>(t.hour * 2048 + t.minute * 32 + t.second / 2));
    int years = std::clamp(t.year - 1980, 0, 127);
    stamp.set_word(4, static_cast<uint16_t>(years * 512 + t.month * 32 + t.day));
    return stamp;
}

}  // namespace notionex
