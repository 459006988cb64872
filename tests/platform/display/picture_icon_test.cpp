#include "platform/display/picture_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/display/image.h"

namespace notionex {
namespace {

// A picture in the key of data/images (one character a pixel, '.' the light
// grey ground), as palette entries.
struct Picture {
    std::vector<uint8_t> pixels;
    Image image;

    Picture(int width, std::string_view rows) {
        constexpr std::string_view kKey = "#BGCRMN.DbgcrmYW";
        for (const char c : rows)
            pixels.push_back(static_cast<uint8_t>(kKey.find(c)));
        image = {"test", static_cast<uint16_t>(width), static_cast<uint16_t>(pixels.size() / width),
                 pixels.data()};
    }
};

struct IconPixel {
    int x, y;
    uint32_t argb;
};

// Whether two 0xAARRGGBB values agree within 1 in every channel (a blend of
// two colours may round either way; a wrong colour is far off).
bool near(uint32_t got, uint32_t want) {
    for (const int shift : {24, 16, 8, 0})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

struct IconCase {
    const char* what;
    int width;
    std::string_view rows;
    int size;
    IconPlacement placement;  // left, top, width, height; x, y, icon_width, icon_height
    std::vector<IconPixel> pixels;
};

// Known colours, written out: red is 0xAA0000 and blue 0x0000AA in the
// palette, so a swap of channels anywhere between the palette and the icon
// fails here.
TEST(PictureIcon, DrawsTheDrawnPartInThePalettesColoursOnATransparentSquare) {
    const IconCase cases[] = {
        // 2 x 2 drawn pixels, 2.74 tall at the pixel shape: 60 of the 64 high,
        // 44 wide, centred; each picture pixel is 22 x 30 icon pixels.
        {"upscaled, each icon pixel inside one picture pixel",
         4,
         "...."
         ".RB."
         ".YW."
         "....",
         64,
         {1, 1, 2, 2, 10, 2, 44, 60},
         {{15, 7, 0xFFAA0000},
          {31, 31, 0xFFAA0000},
          {32, 31, 0xFF0000AA},
          {53, 7, 0xFF0000AA},
          {15, 32, 0xFFFFFF55},
          {53, 61, 0xFFFFFFFF},
          {9, 30, 0},
          {54, 30, 0},
          {30, 1, 0},
          {30, 62, 0}}},
        // Black and white side by side at 16 px: 7.5 icon pixels each, so the
        // middle column is half of each.
        {"downscaled, a column shared by two colours",
         2,
         "#W",
         16,
         {0, 0, 2, 1, 0, 3, 15, 10},
         {{6, 5, 0xFF000000}, {7, 5, 0xFF808080}, {8, 5, 0xFFFFFFFF}, {15, 5, 0}, {7, 2, 0}, {7, 13, 0}}},
        // The ground between two drawn pixels is transparent: a column three
        // quarters over black and one quarter over the ground is black at
        // three quarters alpha.
        {"downscaled, a column partly over the ground",
         4,
         "#..W",
         16,
         {0, 0, 4, 1, 0, 5, 15, 5},
         {{1, 6, 0xFF000000},
          {3, 6, 0xBF000000},
          {7, 6, 0},
          {11, 6, 0xBFFFFFFF},
          {14, 6, 0xFFFFFFFF},
          {3, 4, 0}}},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture picture(c.width, c.rows);
        const IconPlacement p = icon_placement(picture.image, c.size);
        const IconPlacement& want = c.placement;
        EXPECT_EQ((std::vector<int>{p.left, p.top, p.width, p.height, p.x, p.y, p.icon_width, p.icon_height}),
                  (std::vector<int>{want.left, want.top, want.width, want.height, want.x, want.y,
                                    want.icon_width, want.icon_height}));
        const std::vector<uint32_t> icon = picture_icon(picture.image, c.size);
        ASSERT_EQ(icon.size(), static_cast<size_t>(c.size) * c.size);
        for (const IconPixel& px : c.pixels) {
            const uint32_t got = icon[static_cast<size_t>(px.y) * c.size + px.x];
            EXPECT_TRUE(near(got, px.argb))
                << "at (" << px.x << ", " << px.y << "): " << std::hex << got << ", not " << px.argb;
        }
    }
}

TEST(PictureIcon, APictureOfGroundAloneGivesATransparentIcon) {
    const Picture picture(3, "......");
    EXPECT_TRUE(icon_placement(picture.image, 16).empty());
    EXPECT_EQ(picture_icon(picture.image, 16), std::vector<uint32_t>(16 * 16, 0));
}

// The program's icon picture at every size desktops ask for: the drawing fills
// the room along its longer side and is centred along the other.
TEST(PictureIcon, TheProgramsPictureFillsEverySizeCentred) {
    const Image* picture = find_image("ideas_column");
    ASSERT_NE(picture, nullptr);
    for (const int size : {16, 22, 24, 32, 48, 64, kWindowIconSize, 256}) {
        SCOPED_TRACE(size);
        const std::vector<uint32_t> icon = picture_icon(*picture, size);
        int top = size, bottom = -1, left = size, right = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (icon[static_cast<size_t>(y) * size + x] != 0)
                    top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x),
                    right = std::max(right, x);
        const int margin = size / 32;
        EXPECT_TRUE(left <= margin + 1 || top <= margin + 1) << left << "," << top;
        EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << left << " " << right;
        EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << top << " " << bottom;
        EXPECT_GE(left, 0);
        EXPECT_LT(right, size);
    }
}

}  // namespace
}  // namespace notionex
