#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/image.h"

namespace notionex {

// Icons made from one of the program's own pictures: the window's icon (the SDL
// window) and the icons installed for the desktop (the image_builder tool draws
// those at build time with these same functions), so every size is one drawing
// in one palette.

// Height over width of a screen pixel: 640 x 350 shown at 4:3.
inline constexpr double kPixelShape = (3.0 * 640) / (4.0 * 350);

// The side of the window's icon in pixels; desktops scale it down as they need.
inline constexpr int kWindowIconSize = 128;

// Where the drawn part of a picture (every pixel that is not the light grey
// ground) lies on a square icon of side `size`: stretched to the display's pixel
// shape, as large as fits in the square less a margin of 1/32 of the side on
// each side, and centred. The extent is rounded to whole icon pixels so the
// drawing's edges fall on pixel edges.
struct IconPlacement {
    // The drawn part, in picture pixels; width 0 when the picture is all ground.
    int left = 0, top = 0, width = 0, height = 0;
    // Its top-left corner and size on the icon, in icon pixels.
    int x = 0, y = 0, icon_width = 0, icon_height = 0;

    bool empty() const { return width == 0; }
    // Icon pixels per picture pixel, across and down.
    double scale_x() const { return static_cast<double>(icon_width) / width; }
    double scale_y() const { return static_cast<double>(icon_height) / height; }
};
IconPlacement icon_placement(const Image& picture, int size);

// The picture drawn as a square icon of `size` x `size` pixels, placed as
// icon_placement says: each icon pixel is the average of the picture pixels it
// covers, weighted by how much of it each covers, so small sizes keep thin lines
// as blends instead of dropping them; the ground is transparent and edges get
// partial alpha. One 0xAARRGGBB value (straight, not premultiplied, alpha) a
// pixel, row by row, top first. All transparent when the picture is all ground.
std::vector<uint32_t> picture_icon(const Image& picture, int size);

}  // namespace notionex
