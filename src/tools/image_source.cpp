/*
 * Turns the text form of a picture into palette entries in one forward pass over its lines. Three
 * flags record which header keys have been read: until the last is set a line is taken as header,
 * after that as a pixel row, and once the height is reached only empty lines are accepted. The
 * first fault ends the pass with its kind, line and message, so a caller must look at the status
 * before using the picture. Row characters are both checked and converted through the palette
 * lookup, so the order of the key string decides the stored numbers.
 */
#include "tools/image_source.h"

#include <charconv>

namespace notionex {

namespace {

constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 350;

ImageSourceStatus fault(ImageSourceFault kind, int line, std::string message) {
    return ImageSourceStatus{kind, line, std::move(message)};
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads a whole decimal number in [1, max]; anything else (signs, blanks, other
// characters, overflow) is refused.
bool parse_size(std::string_view text, int max, int* out) {
    // Both limits in use have three digits, but four are let through: 0640 reads as 640, while
    // 00640 is refused before any conversion.
    if (text.empty() || text.size() > 4)
        return false;
    int value = 0;
    // from_chars takes no leading blank or plus sign, but it does take a minus, so -5 gets as far
    // as the range test below. Comparing `end` with the end of the text refuses 64x, where the
    // conversion stops after two digits.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    if (value < 1 || value > max)
        return false;
    *out = value;
    return true;
}

std::string describe(char c) {
    // Where char is signed, a byte above 127 would be negative and the shift below would index
    // before the table. As unsigned, 0xE9 splits into 14 and 9 and gives "byte 0xe9".
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 33 && u <= 126)
        return std::string("'") + c + "'";
    static const char kHex[] = "0123456789abcdef";
    std::string s = "byte 0x";
    s += kHex[u >> 4];
    s += kHex[u & 15];
    if (c == ' ')
        s += " (blank)";
    if (c == '\t')
        s += " (tab)";
    return s;
}

}  // namespace

int pixel_from_key(char key) {
    // The position in the key is the palette entry, and case matters: 'B' gives 1, 'b' gives 9.
    size_t at = kImagePaletteKey.find(key);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

ImageSourceStatus parse_image_source(std::string_view text, ImageSource* out) {
    *out = ImageSource{};
    bool have_name = false;
    bool have_width = false;
    bool have_height = false;
    int rows_read = 0;
    int line_no = 0;
    size_t pos = 0;

    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Steps past the newline before the line is handled, so that the `continue` statements
        // below cannot read the same line again.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++line_no;
        // Must come before the length test: with the carriage return left on, a row of 65 pixels
        // would count as 66. trim() would not take it off a header value either.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        bool header_done = have_name && have_width && have_height;
        if (!header_done) {
            std::string_view t = trim(line);
            // Comments can be skipped only inside the header, because '#' is also the key
            // character of entry 0 and a pixel row may begin with it.
            if (t.empty() || t.front() == '#')
                continue;
            size_t colon = t.find(':');
            if (colon == std::string_view::npos) {
                return fault(ImageSourceFault::kBadHeaderLine, line_no,
                             "expected a header line 'name:', 'width:' or 'height:' before the pixel rows");
            }
            std::string_view key = trim(t.substr(0, colon));
            std::string_view value = trim(t.substr(colon + 1));
            if (key == "name") {
                if (have_name)
                    return fault(ImageSourceFault::kDuplicateKey, line_no, "'name' given twice");
                if (value.empty())
                    return fault(ImageSourceFault::kBadName, line_no, "the name is empty");
                for (char c : value) {
                    if (!is_name_char(c)) {
                        return fault(ImageSourceFault::kBadName, line_no,
                                     "the name may hold only a-z, 0-9 and '_', not " + describe(c));
                    }
                }
                out->name = std::string(value);
                have_name = true;
            } else if (key == "width" || key == "height") {
                bool is_width = key == "width";
                bool& have = is_width ? have_width : have_height;
                if (have)
                    return fault(ImageSourceFault::kDuplicateKey, line_no, std::string(key) + " given twice");
                int max = is_width ? kMaxWidth : kMaxHeight;
                if (!parse_size(value, max, is_width ? &out->width : &out->height)) {
                    return fault(ImageSourceFault::kBadSize, line_no,
                                 std::string(key) + " must be a number from 1 to " + std::to_string(max) +
                                     ", not '" + std::string(value) + "'");
                }
                have = true;
            } else {
                return fault(
                    ImageSourceFault::kBadHeaderLine, line_no,
                    "unknown header key '" + std::string(key) + "' (expected name, width or height)");
            }
            // True once at most, on the line that completes the header. Both sizes have passed
            // their range tests, so at most 640 * 350 = 224000 bytes are reserved.
            if (have_name && have_width && have_height) {
                out->pixels.reserve(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
            }
            continue;
        }

        // The line is not trimmed here, so one that holds a single blank after the last row
        // already counts as text.
        if (rows_read == out->height) {
            if (!line.empty()) {
                return fault(ImageSourceFault::kExtraText, line_no,
                             "text after the last of the " + std::to_string(out->height) + " pixel rows");
            }
            continue;
        }

        // A pixel row: check every character first so that a row that is both
        // too long and holds a bad character reports the character's column.
        for (size_t i = 0; i < line.size() && i < static_cast<size_t>(out->width); ++i) {
            if (pixel_from_key(line[i]) < 0) {
                return fault(ImageSourceFault::kUnknownCharacter, line_no,
                             "column " + std::to_string(i + 1) + ": " + describe(line[i]) +
                                 " is not a palette key character");
            }
        }
        // An empty line among the rows has length 0 and is refused here; it is not skipped as in
        // the header.
        if (line.size() != static_cast<size_t>(out->width)) {
            return fault(ImageSourceFault::kRowLength, line_no,
                         "pixel row " + std::to_string(rows_read + 1) + " has " +
                             std::to_string(line.size()) + " characters, the width is " +
                             std::to_string(out->width));
        }
        // The length equals the width by now, so the loop above has looked at the whole row and no
        // -1 can reach the cast, which would store it as 255.
        for (char c : line)
            out->pixels.push_back(static_cast<uint8_t>(pixel_from_key(c)));
        ++rows_read;
    }

    if (!(have_name && have_width && have_height)) {
        std::string missing;
        if (!have_name)
            missing += " name";
        if (!have_width)
            missing += " width";
        if (!have_height)
            missing += " height";
        return fault(ImageSourceFault::kMissingRows, line_no, "the header is incomplete, missing:" + missing);
    }
    // Rows stop being counted at the height, so fewer is the only way left to be wrong.
    if (rows_read < out->height) {
        return fault(ImageSourceFault::kMissingRows, line_no,
                     "the text ends after " + std::to_string(rows_read) + " of " +
                         std::to_string(out->height) + " pixel rows");
    }
    return ImageSourceStatus{};
}

}  // namespace notionex
