#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace notionex {

// The text form of a 16-colour picture, as committed under data/images/:
//
//   # comment lines and blank lines are allowed before the pixel rows
//   name: help
//   width: 65
//   height: 40
//   <height rows of exactly width characters, one character a pixel>
//
// Each of the three header keys appears exactly once; the pixel rows begin on
// the line after the last of them. Every pixel character is one of the sixteen
// of the palette key (see pixel_from_key). After the rows only empty lines may
// follow. A carriage return at the end of a line is ignored.

// The palette key: character -> palette entry, in entry order 0-15.
inline constexpr std::string_view kImagePaletteKey = "#BGCRMN.DbgcrmYW";

// The palette entry a key character stands for, or -1 when it is not a key character.
int pixel_from_key(char key);

struct ImageSource {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height palette entries, row by row
};

enum class ImageSourceFault {
    kNone,
    kBadHeaderLine,     // a header line that is not "key: value" with a known key
    kDuplicateKey,      // a header key given twice
    kBadName,           // empty, or not made of a-z, 0-9 and '_'
    kBadSize,           // width or height not a number in 1-640 / 1-350
    kRowLength,         // a pixel row shorter or longer than the width
    kUnknownCharacter,  // a pixel character outside the palette key
    kMissingRows,       // the text ends before `height` rows (or before the header is complete)
    kExtraText,         // something other than empty lines after the last row
};

struct ImageSourceStatus {
    ImageSourceFault fault = ImageSourceFault::kNone;
    int line = 0;  // 1-based line of the fault in the text; 0 when ok
    std::string message;

    bool ok() const { return fault == ImageSourceFault::kNone; }
};

// Parses the text form above. On success fills `*out` and returns an ok status;
// on failure leaves `*out` unspecified and returns the first fault with its line
// and a message that says what is wrong there.
[[nodiscard]] ImageSourceStatus parse_image_source(std::string_view text, ImageSource* out);

}  // namespace notionex
