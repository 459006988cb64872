// What sets number fields apart from text fields: a 16-bit little-endian whole
// number in the form record, typed as at most five digits.
#include <algorithm>
#include <span>

#include "platform/base/little_endian.h"
#include "platform/display/screen_loop/objects.h"

namespace notionex::screen_loop {

std::string number_text(const NumberBinding& b) {
    return std::to_string(b.data ? load_u16(std::span<const uint8_t>(b.data, 2), 0) : 0u);
}

void store_number(const NumberBinding& b, const std::string& digits) {
    unsigned v = 0;
    for (char c : digits)
        v = v * 10 + static_cast<unsigned>(c - '0');
    if (b.data)
        store_u16(std::span<uint8_t>(b.data, 2), 0, static_cast<uint16_t>(v & 0xFFFF));
}

int number_capacity(const ScreenObject& o) {
    return field_number_digits(o.width);
}

bool settle_typed_number(std::string& digits, int& cursor) {
    if (std::stoul(digits) > kLargestFieldNumber)
        return false;
    if (digits.size() > 1 && digits[0] == '0')
        digits.erase(0, 1), --cursor;
    return true;
}

}  // namespace notionex::screen_loop
