#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eng/capture.h"
#include "eng/texture.h"

namespace {

std::vector<uint8_t> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// libpng's own reading of a file, premultiplied: what every picture decoded to before a faster
// inflater took the asset tree's pictures.
bool decodeWithLibpng(const std::vector<uint8_t>& bytes, eng::Texture::Pixels* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr))
        return false;
    for (size_t i = 0; i + 3 < out->rgba.size(); i += 4) {
        const unsigned alpha = out->rgba[i + 3];
        for (size_t c = 0; c < 3 && alpha != 255; ++c)
            out->rgba[i + c] = uint8_t((out->rgba[i + c] * alpha + 127) / 255);
    }
    out->width = int(image.width);
    out->height = int(image.height);
    return true;
}

// Every picture of the asset tree decodes to the very bytes libpng gives, whichever decoder
// takes it.
TEST(PngDecode, EveryShippedPictureDecodesToLibpngsPixels) {
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QM_ASSET_DIR)) {
        if (entry.path().extension() != ".png")
            continue;
        const std::vector<uint8_t> bytes = bytesOf(entry.path());
        eng::Texture::Pixels ours, reference;
        std::string error;
        ASSERT_TRUE(eng::Texture::decodePng(bytes.data(), bytes.size(), &ours, &error))
            << entry.path() << ": " << error;
        ASSERT_TRUE(decodeWithLibpng(bytes, &reference)) << entry.path();
        EXPECT_EQ(ours.width, reference.width) << entry.path();
        EXPECT_EQ(ours.height, reference.height) << entry.path();
        EXPECT_TRUE(ours.rgba == reference.rgba) << entry.path();
        ++pictures;
    }
    EXPECT_GT(pictures, 100u);
}

// A picture whose compressed pixels are damaged is refused with libpng's reason, not decoded
// into garbage.
TEST(PngDecode, DamagedPixelDataIsRefused) {
    std::vector<uint8_t> picture;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QM_ASSET_DIR)) {
        if (entry.path().extension() == ".png" && entry.file_size() > 2000) {
            picture = bytesOf(entry.path());
            break;
        }
    }
    ASSERT_FALSE(picture.empty());
    // The first IDAT chunk's data: past the signature and the IHDR chunk.
    for (size_t i = 8 + 25 + 8 + 20; i < 8 + 25 + 8 + 60; ++i)
        picture[i] = uint8_t(picture[i] ^ 0x5a);
    eng::Texture::Pixels pixels;
    std::string error;
    EXPECT_FALSE(eng::Texture::decodePng(picture.data(), picture.size(), &pixels, &error));
    EXPECT_FALSE(error.empty());
}

// A written picture reads back through libpng as the straight colours of what was given, opaque
// and translucent pixels alike.
TEST(PngDecode, AWrittenPictureReadsBackThroughLibpng) {
    constexpr int kWidth = 37, kHeight = 23;
    std::vector<uint8_t> premultiplied(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        const auto alpha = uint8_t(i % 3 == 0 ? 255 : (i * 7) % 256);
        for (size_t c = 0; c < 3; ++c)
            premultiplied[i + c] = uint8_t(((i / 4 * (c + 3)) % 256) * alpha / 255);
        premultiplied[i + 3] = alpha;
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("png_write." + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(eng::writePng(file.string(), kWidth, kHeight, premultiplied.data()));
    eng::Texture::Pixels back;
    ASSERT_TRUE(decodeWithLibpng(bytesOf(file), &back));
    std::filesystem::remove(file);
    ASSERT_EQ(back.width, kWidth);
    ASSERT_EQ(back.height, kHeight);
    for (size_t i = 0; i < premultiplied.size(); ++i) {
        // Straight colour rounds on the way out and premultiplied colour on the way back in.
        EXPECT_NEAR(back.rgba[i], premultiplied[i], 1) << "byte " << i;
    }
}

}  // namespace
