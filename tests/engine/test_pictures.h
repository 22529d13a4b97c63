#pragma once
// Plain one-colour PNG files for tests that need pictures of a known size.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

// Writes a width x height picture whose every row is `row`; false when the file cannot be
// written.
inline bool writeUniformPng(const std::string& path, int width, int height, int bitDepth,
                            int colorType, const std::vector<png_byte>& row) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Writes a width x height opaque white picture to `path`.
inline bool writeSolidPng(const std::string& path, int width, int height) {
    return writeUniformPng(path, width, height, 8, PNG_COLOR_TYPE_RGBA,
                           std::vector<png_byte>(static_cast<size_t>(width) * 4, 0xff));
}

// Writes a width x height picture of one bit a pixel, all black: a few kilobytes even for a
// picture whose pixels would take gigabytes once decoded.
inline bool writeBlankBitmapPng(const std::string& path, int width, int height) {
    return writeUniformPng(path, width, height, 1, PNG_COLOR_TYPE_GRAY,
                           std::vector<png_byte>((static_cast<size_t>(width) + 7) / 8, 0));
}

}  // namespace testing_support
