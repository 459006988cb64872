/*
 * Works out the size and place of the window, maps between window and screen pixels, and finds
 * what changed between two frames. `opening_rect` centres the size from `opening_size`, which
 * starts from the fit that `picture_rect` gives. The functions keep no state, and all divisions
 * are arranged in whole numbers except in `design_point`.
 */
#include "platform/display/window_layout.h"

#include <algorithm>
#include <cstring>

namespace notionex {

WindowSize opening_size(WindowSize usable, WindowBorders borders) {
    const int w = std::max(usable.w - borders.left - borders.right, 1);
    const int h = std::max(usable.h - borders.top - borders.bottom, 1);
    const WindowRect fit = picture_rect({w, h});
    const int scale = std::min(w / kPictureUnit.w, h / kPictureUnit.h);
    // An area of 1400 x 1050 fits exactly, and scale 2 gives 1280: 1280 * 8 = 10240 is at least
    // 1400 * 7 = 9800, so the window opens at 1280 x 960.
    if (scale >= 1 && kPictureUnit.w * scale * 8 >= fit.w * 7)
        return {kPictureUnit.w * scale, kPictureUnit.h * scale};
    return {fit.w, fit.h};
}

WindowRect opening_rect(WindowRect usable, WindowBorders borders) {
    const WindowSize size = opening_size({usable.w, usable.h}, borders);
    const int free_w = usable.w - borders.left - borders.right - size.w;
    const int free_h = usable.h - borders.top - borders.bottom - size.h;
    return {usable.x + borders.left + std::max(free_w, 0) / 2,
            usable.y + borders.top + std::max(free_h, 0) / 2, size.w, size.h};
}

WindowRect picture_rect(WindowSize area) {
    int pw = area.w, ph = area.w * 3 / 4;
    if (ph > area.h)
        ph = area.h, pw = area.h * 4 / 3;
    return {(area.w - pw) / 2, (area.h - ph) / 2, pw, ph};
}

Span shown_span(int a, int b, int design, int shown) {
    // The first window pixel i with i * design / shown >= v is ceil(v * shown / design).
    const auto first_showing = [&](int v) {
        return static_cast<int>((static_cast<long>(v) * shown + design - 1) / design);
    };
    // Taking the end from b + 1 makes neighbouring spans meet without a gap. With 320 pixels shown
    // over 960, pixel 1 gives [3, 6).
    return {first_showing(a), first_showing(b + 1)};
}

std::optional<std::pair<int, int>> design_point(double x, double y, const WindowRect& picture) {
    const double px = x - picture.x, py = y - picture.y;
    if (px < 0 || py < 0 || px >= picture.w || py >= picture.h)
        return std::nullopt;
    return std::pair{static_cast<int>(px * kScreenWidth / picture.w),
                     static_cast<int>(py * kScreenHeight / picture.h)};
}

std::optional<PixelRect> changed_area(const FrameBuffer& before, const FrameBuffer& after) {
    // Starts inside out, so the first differing row sets every side.
    PixelRect box{kScreenWidth, kScreenHeight, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* a = before.row(y);
        const uint8_t* b = after.row(y);
        if (std::memcmp(a, b, kScreenWidth) == 0)
            continue;
        int left = 0, right = kScreenWidth - 1;
        // The rows are known to differ, so both searches stop inside the row.
        while (a[left] == b[left])
            ++left;
        while (a[right] == b[right])
            --right;
        box = {std::min(box.x1, left), std::min(box.y1, y), std::max(box.x2, right), y};
    }
    if (box.empty())
        return std::nullopt;
    return box;
}

}  // namespace notionex
