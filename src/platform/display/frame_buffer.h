/*
 * Keeps the screen as one flat array in row order, with pixel (x, y) at index y * 640 + x.
 * Single-pixel access and the row pointers reach the same array without a range check, so callers
 * must clip their coordinates first.
 */
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/geometry.h"

namespace notionex {

// The 640 x 350 screen surface: one palette entry (0-15) per pixel.
class FrameBuffer {
  public:
    FrameBuffer() { m_pixels.fill(0); }

    uint8_t at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
    // Only the low four bits are stored; code writing through row() or data() must keep to 0-15
    // itself.
    void set(int x, int y, uint8_t entry) {
        m_pixels[static_cast<size_t>(y) * kScreenWidth + x] = entry & 0x0F;
    }
    uint8_t* row(int y) { return &m_pixels[static_cast<size_t>(y) * kScreenWidth]; }
    const uint8_t* row(int y) const { return &m_pixels[static_cast<size_t>(y) * kScreenWidth]; }
    const uint8_t* data() const { return m_pixels.data(); }
    uint8_t* data() { return m_pixels.data(); }
    static constexpr size_t kSize = static_cast<size_t>(kScreenWidth) * kScreenHeight;

    bool operator==(const FrameBuffer& o) const { return m_pixels == o.m_pixels; }

  private:
    std::array<uint8_t, kSize> m_pixels;
};

}  // namespace notionex
