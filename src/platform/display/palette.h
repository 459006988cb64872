#pragma once

#include <array>
#include <cstdint>

namespace notionex {

struct Rgb {
    uint8_t r, g, b;
};

// The standard 16-colour EGA palette, entries 0-15.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Palette entries by their usual names.
namespace entry {
inline constexpr uint8_t kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
                         kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
                         kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

// The screens give colours as colour numbers 0-16: number n >= 1 is palette entry
// n - 1 and number 0 is entry 0.
inline constexpr uint8_t palette_entry_of_colour(int colour_number) {
    if (colour_number <= 0)
        return 0;
    if (colour_number > 16)
        return 15;
    return static_cast<uint8_t>(colour_number - 1);
}

}  // namespace notionex
