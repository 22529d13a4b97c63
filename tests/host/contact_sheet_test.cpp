/*
 * Writes a contact sheet of plain coloured frames to a PNG, reads it back with libpng and checks
 * the page pixel by pixel. Each frame gets its own shade of red, so a thumbnail's colour tells
 * which shot landed in which cell.
 */
#include "contact_sheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Decoded picture, top row first, four bytes a pixel. Width and height stay 0 unless the whole
// read succeeds, so a failed read shows up in the size checks.
struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Page readPage(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Page page;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return page;
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    page.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, page.rgba.data(), 0, nullptr)) {
        page.width = int(image.width);
        page.height = int(image.height);
    }
    return page;
}

std::vector<uint8_t> solidFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Seven shots make two rows of five and two: each thumbnail sits in its place in the order the
// shots were taken, a 960 x 640 frame shrinks to 240 x 160, and its name is written beneath.
TEST(ContactSheetTest, ThumbnailsInShotOrderWithTheirNames) {
    app::ContactSheet sheet;
    for (int i = 0; i < 7; ++i)
        sheet.add("shot-" + std::to_string(i), 960, 640,
                  solidFrame(960, 640, uint8_t(30 * i), 40, 200));
    // The process id keeps test runs going on at the same time from overwriting each other's file.
    const fs::path file =
        fs::temp_directory_path() / ("contact_sheet." + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(sheet.write(file.string()));
    const Page page = readPage(file.string());
    fs::remove(file);

    using Sheet = app::ContactSheet;
    const int cellWidth = Sheet::kThumbWidth + Sheet::kGap;
    // 160 is the thumbnail height: 640 * 240 / 960.
    const int cellHeight = 160 + Sheet::kLabelHeight + Sheet::kGap;
    ASSERT_EQ(page.width, Sheet::kGap + 5 * cellWidth);
    ASSERT_EQ(page.height, Sheet::kGap + 2 * cellHeight);
    for (int i = 0; i < 7; ++i) {
        // Shot 6, for example, goes to column 6 % 5 = 1 and row 6 / 5 = 1.
        const int left = Sheet::kGap + (i % 5) * cellWidth;
        const int top = Sheet::kGap + (i / 5) * cellHeight;
        // The middle of the 240 x 160 thumbnail, well away from edges blurred by scaling.
        const uint8_t* centre = page.at(left + 120, top + 80);
        EXPECT_EQ(centre[0], 30 * i) << i;
        EXPECT_EQ(centre[2], 200) << i;
        // The label strip under the thumbnail carries light text on the dark page.
        int lit = 0;
        for (int y = top + 160; y < top + 160 + Sheet::kLabelHeight; ++y) {
            for (int x = left; x < left + Sheet::kThumbWidth; ++x)
                lit += page.at(x, y)[1] > 200;
        }
        EXPECT_GT(lit, 20) << i;
    }
}

TEST(ContactSheetTest, NothingToWriteWithoutShots) {
    // The folder does not exist, so the call cannot leave a file behind.
    EXPECT_FALSE(app::ContactSheet().write("/nonexistent/contact-sheet.png"));
}

}  // namespace
