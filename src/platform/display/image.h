#pragma once

#include <cstdint>
#include <string_view>

namespace notionex {

// A 16-colour picture: one palette entry (0-15) per pixel, row by row.
struct Image {
    std::string_view name;
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t* pixels = nullptr;

    uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};

// The compiled-in pictures, looked up by name ("help", "file_mgr", ...).
// Returns nullptr for an unknown name.
const Image* find_image(std::string_view name);

}  // namespace notionex
