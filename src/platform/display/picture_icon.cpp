/*
 * Turns a picture into a square icon in two passes. The first finds the box around every pixel
 * that is not ground and fits it, stretched to the display's pixel shape, into the square. The
 * second walks the icon pixels inside that placement, maps each back to the picture area under it
 * and blends the colours found there. Both passes must use the same ground entry, or the box and
 * the blend would disagree on what is drawn.
 */
#include "platform/display/picture_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/display/palette.h"

namespace notionex {
namespace {

constexpr uint8_t kGround = entry_of(Colour::LightGrey);

// The room the drawing may take: the side less a margin of 1/32 on each side.
constexpr double kRoom = 15.0 / 16.0;

// The overlap of [a0, a1) and [b0, b1), or 0.
double overlap(double a0, double a1, double b0, double b1) {
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// Rounding can carry a sum slightly past 255; unclamped, 256 would spill into the neighbouring
// byte of the packed pixel.
uint32_t channel(double value) {
    return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

IconPlacement icon_placement(const Image& picture, int size) {
    IconPlacement p;
    int x1 = picture.width, y1 = picture.height, x2 = -1, y2 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != kGround)
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    // x2 is still -1 when no drawn pixel was met. The default placement has width 0, which callers
    // must test before using the scales, as these divide by width and height.
    if (x2 < 0 || size <= 0)
        return p;
    p.left = x1, p.top = y1, p.width = x2 - x1 + 1, p.height = y2 - y1 + 1;
    const double room = size * kRoom;
    // The tighter direction decides. A 64 x 35 drawing at size 128 has room 120: 120 / 64 = 1.875
    // across, 120 / 48 = 2.5 down, so it becomes 120 x 90 at (4, 19).
    const double scale = std::min(room / p.width, room / (p.height * kPixelShape));
    p.icon_width = std::clamp(static_cast<int>(std::lround(p.width * scale)), 1, size);
    p.icon_height = std::clamp(static_cast<int>(std::lround(p.height * kPixelShape * scale)), 1, size);
    p.x = (size - p.icon_width) / 2;
    p.y = (size - p.icon_height) / 2;
    return p;
}

std::vector<uint32_t> picture_icon(const Image& picture, int size) {
    std::vector<uint32_t> icon(static_cast<size_t>(std::max(size, 0)) * std::max(size, 0), 0);
    const IconPlacement p = icon_placement(picture, size);
    if (p.empty())
        return icon;
    // These scales come from the rounded icon size, so the icon's rows and columns span the drawn
    // box exactly.
    const double sx = p.scale_x(), sy = p.scale_y();
    for (int j = 0; j < p.icon_height; ++j) {
        // The picture rows this icon row covers, in picture pixels.
        const double r0 = p.top + j / sy, r1 = p.top + (j + 1) / sy;
        for (int i = 0; i < p.icon_width; ++i) {
            const double c0 = p.left + i / sx, c1 = p.left + (i + 1) / sx;
            // Sums of coverage (as a part of the icon pixel) and of colour
            // weighted by coverage, over the drawn pixels underneath.
            double covered = 0;
            std::array<double, 3> rgb{};
            // Truncation finds the first row touched, as r0 is never negative; the second bound
            // stops a rounding error in r1 from reaching past the drawn box.
            for (int y = static_cast<int>(r0); y < r1 && y < p.top + p.height; ++y) {
                const double h = overlap(r0, r1, y, y + 1) * sy;
                for (int x = static_cast<int>(c0); x < c1 && x < p.left + p.width; ++x) {
                    const uint8_t entry = picture.at(x, y);
                    if (entry == kGround)
                        continue;
                    const double part = h * overlap(c0, c1, x, x + 1) * sx;
                    const uint32_t argb = argb_of(entry);
                    covered += part;
                    rgb[0] += part * ((argb >> 16) & 0xFF);
                    rgb[1] += part * ((argb >> 8) & 0xFF);
                    rgb[2] += part * (argb & 0xFF);
                }
            }
            const uint32_t alpha = channel(covered * 255);
            // Also keeps the divisions below from dividing by zero.
            if (alpha == 0)
                continue;
            // Dividing by the coverage undoes the weighting: a pixel half covered by white gets
            // alpha 128 but keeps 255 in each channel.
            icon[static_cast<size_t>(p.y + j) * size + p.x + i] =
                alpha << 24 | channel(rgb[0] / covered) << 16 | channel(rgb[1] / covered) << 8 |
                channel(rgb[2] / covered);
        }
    }
    return icon;
}

}  // namespace notionex
