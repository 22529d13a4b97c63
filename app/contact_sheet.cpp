/*
 * Gathers frames as thumbnails and lays them out on one labelled PNG page. add shrinks a frame at
 * once and keeps only the small copy; write sizes a grid from the stored thumbnails, fills the
 * background, copies them in and blends the labels over it with FreeType. write leaves the sheet
 * unchanged, so more frames can be added and the page written again. Pixels are four bytes each,
 * top row first, from input to page.
 */
#include "contact_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "eng/capture.h"
#include "eng/log.h"

namespace app {
namespace {

constexpr const char* kLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kLabelPixels = 15;
constexpr uint8_t kBackground[3] = {0x20, 0x24, 0x28};

// Averages every source pixel that falls into a thumbnail pixel, so thin lines and text of the
// shot still show as shades rather than vanishing between samples.
std::vector<uint8_t> shrink(const std::vector<uint8_t>& rgba, int width, int height, int thumbWidth,
                            int thumbHeight) {
    std::vector<uint8_t> thumb(size_t(thumbWidth) * thumbHeight * 4);
    for (int ty = 0; ty < thumbHeight; ++ty) {
        // Neighbouring bands share their bounds, so no source row is counted twice when shrinking:
        // 10 rows into 4 split at 0, 2, 5, 7 and 10.
        const int y0 = ty * height / thumbHeight;
        const int y1 = std::max(y0 + 1, (ty + 1) * height / thumbHeight);
        for (int tx = 0; tx < thumbWidth; ++tx) {
            const int x0 = tx * width / thumbWidth;
            // A source narrower than the thumbnail would give empty spans and a division by zero
            // below. With 100 pixels into 240, column 1 gets x0 = 0 and x1 = 1, so the pixel is
            // repeated.
            const int x1 = std::max(x0 + 1, (tx + 1) * width / thumbWidth);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* pixel = &rgba[(size_t(y) * width + x0) * 4];
                for (int x = x0; x < x1; ++x, pixel += 4) {
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            }
            const unsigned count = unsigned((y1 - y0) * (x1 - x0));
            uint8_t* out = &thumb[(size_t(ty) * thumbWidth + tx) * 4];
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t(sum[c] / count);
        }
    }
    return thumb;
}

// Owns the FreeType library and the face, hence no copies: two destructors would free the same
// handles. Call draw only when loaded() is true.
class LabelFont {
  public:
    LabelFont() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        if (FT_New_Face(library_, kLabelFont, 0, &face_) != 0)
            face_ = nullptr;
        else
            FT_Set_Pixel_Sizes(face_, 0, kLabelPixels);
    }
    ~LabelFont() {
        // The face goes first, because closing the library also destroys the faces it still has.
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    bool loaded() const { return face_ != nullptr; }

    // White text centred on `centreX`, its baseline at `baseline`, clipped to [left, right).
    void draw(std::vector<uint8_t>& page, int pageWidth, int pageHeight, const std::string& text,
              int centreX, int baseline, int left, int right) const {
        // A first pass only measures. Advances are in 64ths of a pixel: a sum of 1728 is 27
        // pixels, so the text starts 13 left of the centre.
        long advance = 0;
        for (unsigned char c : text) {
            if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT) == 0)
                advance += face_->glyph->advance.x;
        }
        // A label wider than its space starts at the left edge and loses its end, not its
        // beginning.
        int penX = std::max(left, centreX - int(advance / 64) / 2);
        for (unsigned char c : text) {
            if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0)
                continue;
            // The face has a single glyph slot that the next FT_Load_Char overwrites, so the glyph
            // is used up within this turn.
            const FT_GlyphSlot glyph = face_->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top counts upwards from the baseline while page rows count downwards,
                // hence the minus.
                const int y = baseline - glyph->bitmap_top + int(row);
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = penX + glyph->bitmap_left + int(column);
                    if (y < 0 || y >= pageHeight || x < left || x >= right || x >= pageWidth)
                        continue;
                    const unsigned alpha = bitmap.buffer[row * bitmap.pitch + column];
                    uint8_t* pixel = &page[(size_t(y) * pageWidth + x) * 4];
                    // Blends white by coverage: 255 gives white, 0 keeps the page, and 128 over 32
                    // gives 143. The page's alpha byte stays as it is.
                    for (int ch = 0; ch < 3; ++ch)
                        pixel[ch] = uint8_t((255 * alpha + pixel[ch] * (255 - alpha)) / 255);
                }
            }
            penX += int(glyph->advance.x / 64);
        }
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace

void ContactSheet::add(std::string label, int width, int height, const std::vector<uint8_t>& rgba) {
    // A frame without area or with too few bytes is dropped silently; past this check the division
    // by width and the reads in shrink stay in range.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4)
        return;
    // Keeps the proportions, rounded to the nearest pixel: 960 x 640 becomes 240 x 160. A very
    // wide frame still gets one row.
    const int thumbHeight = std::max(1, (height * kThumbWidth + width / 2) / width);
    thumbs_.push_back({std::move(label), kThumbWidth, thumbHeight,
                       shrink(rgba, width, height, kThumbWidth, thumbHeight)});
}

bool ContactSheet::write(const std::string& file) const {
    if (thumbs_.empty())
        return false;
    // The tallest thumbnail sets the height of every cell, so rows line up even when frames differ
    // in shape.
    int cellHeight = 0;
    for (const Thumb& thumb : thumbs_)
        cellHeight = std::max(cellHeight, thumb.height + kLabelHeight);
    // Fewer than five thumbnails make a narrower page: three give 8 + 3 * 248 = 752 pixels.
    const int columns = std::min<int>(kColumns, int(thumbs_.size()));
    // Rounds up, so a part-filled last row counts: 7 thumbnails need 2 rows.
    const int rows = (int(thumbs_.size()) + kColumns - 1) / kColumns;
    const int pageWidth = kGap + columns * (kThumbWidth + kGap);
    const int pageHeight = kGap + rows * (cellHeight + kGap);
    std::vector<uint8_t> page(size_t(pageWidth) * pageHeight * 4);
    for (size_t i = 0; i < page.size(); i += 4) {
        std::copy(kBackground, kBackground + 3, &page[i]);
        page[i + 3] = 255;
    }

    LabelFont font;
    if (!font.loaded())
        eng::logf("contact sheet: cannot load %s; the thumbnails go unlabelled", kLabelFont);
    for (size_t index = 0; index < thumbs_.size(); ++index) {
        const Thumb& thumb = thumbs_[index];
        // Index 6 lands in column 1 of row 1, with its left edge at 8 + 248 = 256.
        const int left = kGap + int(index % kColumns) * (kThumbWidth + kGap);
        const int top = kGap + int(index / kColumns) * (cellHeight + kGap);
        for (int y = 0; y < thumb.height; ++y) {
            std::copy_n(&thumb.rgba[size_t(y) * thumb.width * 4], size_t(thumb.width) * 4,
                        &page[(size_t(top + y) * pageWidth + left) * 4]);
        }
        if (font.loaded()) {
            // The baseline sits 7 pixels above the bottom of the label band, leaving room for
            // descenders; clipping to the thumbnail's width keeps a long name out of the next
            // cell.
            font.draw(page, pageWidth, pageHeight, thumb.label, left + thumb.width / 2,
                      top + thumb.height + kLabelHeight - 7, left, left + thumb.width);
        }
    }
    if (!eng::writePng(file, pageWidth, pageHeight, page.data())) {
        eng::logf("contact sheet: cannot write %s", file.c_str());
        return false;
    }
    return true;
}

}  // namespace app
