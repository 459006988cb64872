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
// The screens give colours as colour numbers (ColourNumber below): number n >= 1
// is palette entry n - 1 and number 0 is entry 0. The numbers the screens use:
// 2 Blue, 4 Cyan, 8 LightGrey, 9 DarkGrey, 11 LightGreen, 12 LightCyan,
// 13 LightRed, 15 Yellow. Text colours and the recolour pair are entries.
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

// A colour as the screens give it: a colour number 0-16. Number n >= 1 is
// palette entry n - 1 and number 0 is entry 0, so the number of a colour is one
// more than its entry. Fills and button faces take their colour only in this
// form (Display::fill), so a palette entry cannot stand where a colour number
// is meant: the compiler refuses a Colour there.
class ColourNumber {
  public:
    explicit constexpr ColourNumber(int number) : m_number(number) {}
    constexpr int number() const { return m_number; }
    friend constexpr bool operator==(ColourNumber, ColourNumber) = default;

  private:
    int m_number;
};

// The one conversion from colour number to palette entry; out of range, the
// nearest end.
inline constexpr Colour colour_of_number(ColourNumber n) {
    if (n.number() <= 0)
        return Colour::Black;
    if (n.number() > 16)
        return Colour::White;
    return static_cast<Colour>(n.number() - 1);
}

// Its inverse: the colour number that stands for a palette entry, for a fill
// in a colour read back from the screen.
inline constexpr ColourNumber number_of_colour(Colour c) {
    return ColourNumber{static_cast<int>(c) + 1};
}

}  // namespace notionex
