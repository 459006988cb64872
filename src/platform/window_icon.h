#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/image.h"

namespace notionex {

// The side of the window's icon in pixels; desktops scale it down as they need.
inline constexpr int kWindowIconSize = 128;

// The window's icon made from one of the program's own pictures: the drawn part
// of the picture (what is not the light grey ground) scaled up with nearest
// neighbour, at the display's pixel shape (a screen pixel is about 1.37 times as
// tall as wide), centred on a square of `size` x `size` pixels whose ground is
// transparent. One 0xAARRGGBB value a pixel, row by row.
std::vector<uint32_t> window_icon(const Image& picture, int size);

}  // namespace notionex
