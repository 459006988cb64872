#pragma once

#include <optional>
#include <utility>

#include "platform/display/frame_buffer.h"
#include "platform/display/geometry.h"

namespace notionex {

// The arithmetic of the desktop window, apart from SDL so it can be tested: how
// big the window opens, where the 4:3 picture lies in it, which window pixels
// show which screen pixels, and what part of a new frame needs drawing.

struct WindowSize {
    int w = 0, h = 0;
    bool operator==(const WindowSize&) const = default;
};

// A rectangle of window pixels: top-left corner and size.
struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// What the window manager adds around the window's picture area.
struct WindowBorders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The screen surface at the 4:3 shape of the display it was made for, at scale 1.
inline constexpr WindowSize kPictureUnit{640, 480};

// The size the window opens at on a desktop whose usable area (without panels
// and docks) is `usable`, with `borders` around it: the largest 4:3 size that
// fits, or the largest whole multiple of 640 x 480 that fits when that is at
// most an eighth smaller, so every screen column is equally wide whenever
// that costs little room.
WindowSize opening_size(WindowSize usable, WindowBorders borders);

// Where the window's picture area opens in a usable area whose top-left is at
// (usable.x, usable.y): at its opening size, centred with its borders.
WindowRect opening_rect(WindowRect usable, WindowBorders borders);

// The largest 4:3 rectangle inside an area, centred.
WindowRect picture_rect(WindowSize area);

// The window pixels [first, end) along one axis that show screen pixels
// a..b (inclusive) of an axis of `design` pixels stretched over `shown` window
// pixels. Window pixel i shows screen pixel i * design / shown.
struct Span {
    int first = 0, end = 0;
};
Span shown_span(int a, int b, int design, int shown);

// The screen pixel under a window point, or nothing when the point lies outside
// the picture. Points are in the same units as the picture rectangle.
std::optional<std::pair<int, int>> design_point(double x, double y, const WindowRect& picture);

// The smallest rectangle holding every pixel in which two frames differ;
// nothing when they are equal.
std::optional<PixelRect> changed_area(const FrameBuffer& before, const FrameBuffer& after);

}  // namespace notionex
