#include "platform/multi_line_text.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace notionex {

uint16_t MultiLineText::line_count(std::span<const uint8_t> field) {
    return field.size() >= kHeaderSize ? load_u16(field, kLineCountOffset) : 0;
}

uint16_t MultiLineText::max_lines_word(std::span<const uint8_t> field) {
    return field.size() >= kHeaderSize ? load_u16(field, kMaxLinesOffset) : 0;
}

void MultiLineText::set_max_lines_word(std::span<uint8_t> field, uint16_t max_lines) {
    if (field.size() >= kHeaderSize) {
        store_u16(field, kMaxLinesOffset, max_lines);
    }
}

std::string MultiLineText::line(std::span<const uint8_t> field, uint32_t n) {
    if (n == 0 || n > line_count(field) || field.size() <= kHeaderSize) {
        return {};
    }
    std::span<const uint8_t> text = field.subspan(kHeaderSize);
    auto end = std::find(text.begin(), text.end(), uint8_t{0});
    auto start = text.begin();
    for (uint32_t i = 1; i < n; ++i) {
        start = std::find(start, end, kLineSeparator);
        if (start == end) {
            return {};
        }
        ++start;
    }
    return std::string(start, std::find(start, end, kLineSeparator));
}

std::vector<std::string> MultiLineText::lines(std::span<const uint8_t> field) {
    std::vector<std::string> out;
    uint16_t count = line_count(field);
    std::span<const uint8_t> text =
        field.size() > kHeaderSize ? field.subspan(kHeaderSize) : field.subspan(0, 0);
    auto end = std::find(text.begin(), text.end(), uint8_t{0});
    auto start = text.begin();
    for (uint32_t i = 0; i < count; ++i) {
        auto stop = std::find(start, end, kLineSeparator);
        out.emplace_back(start, stop);
        start = stop == end ? end : stop + 1;
    }
    return out;
}

bool MultiLineText::set_lines(std::span<uint8_t> field, const std::vector<std::string>& lines,
                              size_t max_lines, size_t line_width) {
    if (field.size() <= kHeaderSize || lines.size() > max_lines || lines.size() > 0xFFFF) {
        return false;
    }
    size_t needed = 1;  // the NUL
    for (const auto& l : lines) {
        if (l.size() > line_width || l.find_first_of(std::string_view("\r\0", 2)) != std::string::npos) {
            return false;
        }
        needed += l.size();
    }
    if (!lines.empty()) {
        needed += lines.size() - 1;
    }
    std::span<uint8_t> text = field.subspan(kHeaderSize);
    if (needed > text.size()) {
        return false;
    }
    std::fill(text.begin(), text.end(), uint8_t{0});
    size_t pos = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text[pos++] = kLineSeparator;
        }
        std::copy(lines[i].begin(), lines[i].end(), text.begin() + static_cast<ptrdiff_t>(pos));
        pos += lines[i].size();
    }
    store_u16(field, kLineCountOffset, static_cast<uint16_t>(lines.size()));
    store_u16(field, kMaxLinesOffset, static_cast<uint16_t>(max_lines));
    return true;
}

}  // namespace notionex
