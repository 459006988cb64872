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

// A palette entry as one opaque 0xAARRGGBB value, as windows and icons take it.
constexpr uint32_t argb_of(uint8_t entry) {
    const Rgb c = kPalette[entry & 0x0F];
    return 0xFF000000u | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// The colours, named after the palette entry (0-15) they are.
//
// The screens give colours as colour numbers 0-16: number n >= 1
// is palette entry n - 1 and number 0 is entry 0. The numbers the screens use:
// 2 Blue, 4 Cyan, 8 LightGrey, 9 DarkGrey, 11 LightGreen, 12 LightCyan,
// 13 LightRed, 15 Yellow.
enum class Colour : uint8_t {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

// The palette entry of a colour.
inline constexpr uint8_t entry_of(Colour c) {
    return static_cast<uint8_t>(c);
}

// The colour of a palette entry (its low four bits).
inline constexpr Colour colour_of_entry(unsigned entry) {
    return static_cast<Colour>(entry & 0x0F);
}

// The colour a colour number 0-16 stands for (for data that
// gives colour numbers, such as the screen-file scenes); out of range, the
// nearest end.
inline constexpr Colour colour_of_number(int colour_number) {
    if (colour_number <= 0)
        return Colour::Black;
    if (colour_number > 16)
        return Colour::White;
    return static_cast<Colour>(colour_number - 1);
}

}  // namespace notionex
