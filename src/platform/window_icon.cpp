/*
 * Crops a picture to its drawn part, then fills a square icon by asking, for each target pixel,
 * which source pixel lies under it.
 */
#include "platform/window_icon.h"

#include <algorithm>

#include "platform/display/palette.h"

namespace notionex {
namespace {

// Height over width of a screen pixel: 640 x 350 shown at 4:3.
constexpr double kPixelShape = (3.0 * 640) / (4.0 * 350);
constexpr uint8_t kGround = entry_of(Colour::LightGrey);

}  // namespace

std::vector<uint32_t> window_icon(const Image& picture, int size) {
    std::vector<uint32_t> icon(static_cast<size_t>(size) * size, 0);
    // The drawn part: the smallest box holding every pixel off the ground.
    int x1 = picture.width, y1 = picture.height, x2 = -1, y2 = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) != kGround)
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    // No pixel differed from the ground, so the icon stays fully transparent and the box is never
    // measured.
    if (x2 < 0)
        return icon;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // The tighter direction decides. A 32 x 32 box in a 128 icon gets min(4, 2.92), so it becomes
    // 93 x 128 with 17 empty columns on the left.
    const double scale = std::min(size / static_cast<double>(w), size / (h * kPixelShape));
    const int fw = std::clamp(static_cast<int>(w * scale + 0.5), 1, size);
    const int fh = std::clamp(static_cast<int>(h * kPixelShape * scale + 0.5), 1, size);
    const int ox = (size - fw) / 2, oy = (size - fh) / 2;
    for (int j = 0; j < fh; ++j) {
        // Since j stays below fh, the row never passes y2.
        const int sy = y1 + j * h / fh;
        for (int i = 0; i < fw; ++i) {
            const uint8_t entry = picture.at(x1 + i * w / fw, sy);
            if (entry != kGround)
                icon[static_cast<size_t>(oy + j) * size + ox + i] = argb_of(entry);
        }
    }
    return icon;
}

}  // namespace notionex
