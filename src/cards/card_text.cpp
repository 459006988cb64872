/*
 * Reads and writes NUL-terminated texts in place inside fixed-size byte fields, turning 1-based
 * positions into array indexes. Whole-field reads stop at the first NUL or at the field's end, so
 * a full field without a NUL is still read within its bounds.
 */
#include "cards/card_text.h"

#include <algorithm>

namespace notionex {

std::optional<uint8_t> char_at(std::span<const uint8_t> text, int position) {
    if (position < 1 || position > kMaxTextPosition || static_cast<size_t>(position) > text.size()) {
        return std::nullopt;
    }
    return text[static_cast<size_t>(position - 1)];
}

void set_char_at(std::span<uint8_t> text, int position, uint8_t code) {
    if (position < 1 || position > kMaxTextPosition || static_cast<size_t>(position) > text.size()) {
        return;
    }
    text[static_cast<size_t>(position - 1)] = code;
}

size_t text_length(std::span<const uint8_t> text) {
    std::span<const uint8_t> head = text.first(std::min<size_t>(text.size(), kMaxTextPosition));
    return static_cast<size_t>(std::find(head.begin(), head.end(), uint8_t{0}) - head.begin());
}

std::string field_text(std::span<const uint8_t> field) {
    return std::string(field.begin(), std::find(field.begin(), field.end(), uint8_t{0}));
}

bool set_field_text(std::span<uint8_t> field, std::string_view text) {
    // The `>=` keeps one byte for the NUL: a 10-byte field takes at most 9 characters.
    if (text.size() >= field.size() || text.find('\0') != std::string_view::npos) {
        return false;
    }
    // `text` must not view this same field, because the fill wipes it before the copy.
    std::fill(field.begin(), field.end(), uint8_t{0});
    std::copy(text.begin(), text.end(), field.begin());
    return true;
}

}  // namespace notionex
