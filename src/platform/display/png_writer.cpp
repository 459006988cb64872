/*
 * Writes the frame buffer as a palette PNG and reads PNG files back as RGB triples. Writing
 * encodes the whole picture into memory first and only then replaces the target file, so an
 * encoding error leaves an existing file as it was. Reading goes through libpng's simplified
 * interface, which converts other pixel formats to RGB itself.
 */
#include "platform/display/png_writer.h"

#include <png.h>

#include "platform/base/atomic_replace.h"
#include "platform/base/file_system.h"

#include <cstdio>
#include <memory>

namespace notionex {
namespace {

// The pointer libpng hands back is the byte vector registered with png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Given no flush function, libpng may fall back to its own, which treats the output pointer as a
// FILE; here it is a vector.
void no_flush(png_structp) {}

}  // namespace

bool write_png(const std::string& path, const FrameBuffer& fb, std::string* error) {
    // Declared before setjmp, so a jump back from a libpng error finds it alive and the return
    // frees it.
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        *error = "out of memory";
        return false;
    }
    // libpng reports errors by jumping back here, so this must be set before the calls below that
    // can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "cannot encode " + path;
        return false;
    }
    png_set_write_fn(png, &bytes, append_bytes, no_flush);
    // Eight bits a pixel match the frame buffer's one byte per palette entry, so rows are passed
    // on unconverted. Header and palette must be set before png_write_info.
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y)
        png_write_row(png, fb.row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);

    // Written beside under a fresh name and renamed over the picture's name:
    // a link or a file planted there is replaced, never written through, and
    // a folder, FIFO or device there is refused.
    const ReplaceResult r = replace_with_copy(FileSystem::real(), path, bytes, AtLink::ReplaceLink);
    if (!r.ok()) {
        *error = "cannot write " + path + ": " + r.status.message();
        return false;
    }
    return true;
}

bool read_png_rgb(const std::string& path, int* width, int* height, std::vector<Rgb>* pixels,
                  std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = std::string("cannot read ") + path + ": " + image.message;
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format: three
    // bytes a pixel, 672000 for 640 x 350.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        *error = std::string("cannot decode ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    // The outputs are set only once decoding has succeeded; on failure the caller's values stay
    // untouched.
    pixels->resize(static_cast<size_t>(*width) * *height);
    for (size_t i = 0; i < pixels->size(); ++i)
        (*pixels)[i] = {buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]};
    return true;
}

}  // namespace notionex
