#pragma once

#include <string>
#include <vector>

#include "platform/display/frame_buffer.h"
#include "platform/display/palette.h"

namespace notionex {

// Writes the frame buffer as a 640 x 350 palette PNG with the exact 16 palette
// colours. Returns false (and sets `*error`) when the file cannot be written.
[[nodiscard]] bool write_png(const std::string& path, const FrameBuffer& fb, std::string* error);

// Reads a PNG into RGB triples (for tests and the window comparison).
[[nodiscard]] bool read_png_rgb(const std::string& path, int* width, int* height, std::vector<Rgb>* pixels,
                                std::string* error);

}  // namespace notionex
