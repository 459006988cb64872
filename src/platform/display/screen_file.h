#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/file_system.h"
#include "platform/display/display.h"
#include "platform/display/frame_buffer.h"

namespace notionex {

// Screen files are full-screen pictures shown at start and exit. The format:
//   0  8 bytes  "NXSCREEN"
//   8  u16      format version, 1
//  10  u16      width, 640
//  12  u16      height, 350
//  14  u16      seconds the picture stays up at most (display mode 1); 0: until
//               a key is pressed
//  16  ...      runs: a count byte (1-255) and a palette entry byte (0-15),
//               covering the picture row by row, exactly width x height pixels.
// Numbers are little-endian.
inline constexpr char kScreenFileMagic[8] = {'N', 'X', 'S', 'C', 'R', 'E', 'E', 'N'};

struct ScreenPicture {
    FrameBuffer pixels;
    int seconds = 3;
};

// Encodes a picture as a screen file.
std::vector<uint8_t> encode_screen_file(const FrameBuffer& fb, int seconds);
// Decodes a screen file; false when it is not one or is damaged.
[[nodiscard]] bool decode_screen_file(const std::vector<uint8_t>& bytes, ScreenPicture* out);

// The result of showing a screen file.
enum class ScreenFileResult : uint8_t { Started = 1, NoFileName = 2, NotFound = 3, NoMemory = 4, Failed = 5 };

// Shows a screen file full-screen. Display mode 1 keeps it up until a key is
// pressed or its time is over (a picture of 0 seconds waits for the key however
// long it takes); mode 0 shows it briefly (a key also ends it). A click counts
// as a key. With scripted input the time passes at once and no key is taken.
ScreenFileResult run_screen_file(Display& display, FileSystem& fs, const std::string& path, int display_mode);

}  // namespace notionex
