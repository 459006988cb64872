#pragma once

#include <algorithm>

namespace notionex {

// The screen surface: 640 x 350 pixels, 80 x 43 cells of 8 x 8 pixels.
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 350;
inline constexpr int kCellSize = 8;
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 43;

// A rectangle of pixels given by two inclusive corners.
struct PixelRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;

    int width() const { return x2 - x1 + 1; }
    int height() const { return y2 - y1 + 1; }
    bool empty() const { return x2 < x1 || y2 < y1; }
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    PixelRect offset(int dx, int dy) const { return {x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
    PixelRect intersect(const PixelRect& o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
    bool operator==(const PixelRect&) const = default;
};

// A straight line between two pixels, both drawn.
struct PixelLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A rectangle of cells given by its inclusive top row, left column, bottom row and right column.
struct CellRect {
    int top = 0, left = 0, bottom = -1, right = -1;

    int rows() const { return bottom - top + 1; }
    int cols() const { return right - left + 1; }
    bool empty() const { return bottom < top || right < left; }
    PixelRect pixels() const {
        return {left * kCellSize, top * kCellSize, right * kCellSize + kCellSize - 1,
                bottom * kCellSize + kCellSize - 1};
    }
    CellRect offset(int drow, int dcol) const {
        return {top + drow, left + dcol, bottom + drow, right + dcol};
    }
    // Clipped to the 80 x 43 cell grid.
    CellRect clipped() const {
        return {std::max(top, 0), std::max(left, 0), std::min(bottom, kScreenRows - 1),
                std::min(right, kScreenCols - 1)};
    }
    bool operator==(const CellRect&) const = default;
};

inline constexpr PixelRect kScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// Row of anchor line `line` (0-23) on a screen of `rows` cell rows: the 24 anchor
// lines are spread evenly, the remainder of rows handed out around the middle.
int anchor_row(int line, int rows = kScreenRows);

}  // namespace notionex
