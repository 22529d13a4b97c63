#include "picture_painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr int kSamples = 4;  // per axis: 16 coverage samples a pixel

struct Point {
    float x, y;
};

// Even-odd test: counts the edges crossed by a ray running right from the point, and an odd count
// means inside. An empty polygon contains nothing.
bool insidePolygon(const std::vector<Point>& polygon, float px, float py) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        // The first comparison passes only edges with one end above py and the other not, which
        // rules out level edges and so a division by zero. It also keeps a vertex shared by two
        // edges from being counted twice.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Corners of the shapes that insideShape tests as polygons, with y growing downwards. Other kinds
// get an empty list because they are tested by formula.
std::vector<Point> polygonFor(ShapeKind kind, float x, float y, float w, float h) {
    std::vector<Point> points;
    if (kind == ShapeKind::Diamond) {
        points = {{x + w / 2, y}, {x + w, y + h / 2}, {x + w / 2, y + h}, {x, y + h / 2}};
    } else if (kind == ShapeKind::Triangle) {
        points = {{x + w / 2, y}, {x + w, y + h}, {x, y + h}};
    } else if (kind == ShapeKind::Arrow) {
        points = {{x, y}, {x + w, y + h / 2}, {x, y + h}};
    } else if (kind == ShapeKind::Star) {
        // Ten corners 36 degrees apart, starting at the top and alternating between the long and
        // short radius. The lowered centre and the 1.05 stretch fill the box better: at height 100
        // the tip is at 1.5 and the feet are near 96.5.
        for (int i = 0; i < 10; ++i) {
            float radius = i % 2 == 0 ? 0.5f : 0.21f;
            float angle = float(M_PI) * (-0.5f + float(i) / 5.0f);
            points.push_back({x + w / 2 + std::cos(angle) * w * radius,
                              y + h * 0.54f + std::sin(angle) * h * radius * 1.05f});
        }
    }
    return points;
}

// Whether the sample point lies in the shape drawn in box (x, y, w, h).
bool insideShape(ShapeKind kind, float x, float y, float w, float h, float px, float py,
                 const std::vector<Point>& polygon) {
    if (w <= 0 || h <= 0)
        return false;
    switch (kind) {
        case ShapeKind::Rect:
            return px >= x && px < x + w && py >= y && py < y + h;
        case ShapeKind::Round: {
            float r = std::min(w, h) * 0.22f;
            // Pulls the sample to the nearest point of the box shrunk by the radius, so only
            // samples in the corners end up at a distance. In a 100x50 box the radius is 11: (5,5)
            // has squared distance 72, within 121, but (3,3) has 128 and is cut off.
            float cx = std::clamp(px, x + r, x + w - r);
            float cy = std::clamp(py, y + r, y + h - r);
            if (px < x || px >= x + w || py < y || py >= y + h)
                return false;
            return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        }
        case ShapeKind::Ellipse: {
            float dx = (px - (x + w / 2)) / (w / 2);
            float dy = (py - (y + h / 2)) / (h / 2);
            return dx * dx + dy * dy <= 1.0f;
        }
        default:
            return insidePolygon(polygon, px, py);
    }
}

// Source-over blending on unmultiplied colours, with coverage scaling the source alpha. Opaque
// white at coverage 0.5 gives 0.5 grey over opaque black, but stays pure white with alpha 0.5 over
// an empty pixel. The division needs the guard for when both alphas are 0.
void blend(float* dst, const float src[4], float coverage) {
    float a = src[3] * coverage;
    float outA = a + dst[3] * (1 - a);
    for (int c = 0; c < 3; ++c) {
        dst[c] = outA > 0 ? (src[c] * a + dst[c] * dst[3] * (1 - a)) / outA : 0;
    }
    dst[3] = outA;
}

void unpack(uint32_t rgba, float out[4]) {
    out[0] = float(rgba >> 24) / 255.0f;
    out[1] = float((rgba >> 16) & 0xff) / 255.0f;
    out[2] = float((rgba >> 8) & 0xff) / 255.0f;
    out[3] = float(rgba & 0xff) / 255.0f;
}

struct ShapeBox {
    float x, y, w, h;
};

// A shape without a box of its own covers the whole picture.
ShapeBox boxOf(const Shape& shape, int width, int height) {
    // Only the width is tested, so a zero or negative width selects the whole picture, and the
    // box's x and y are then ignored too.
    if (shape.w <= 0)
        return {0, 0, float(width), float(height)};
    return {shape.x, shape.y, shape.w, shape.h};
}

// Counts for each pixel how many of its 16 samples fall in the rim and how many in the core, then
// blends each part by its share. The outlines are built once here, not per sample.
void paintShape(std::vector<float>& canvas, int width, int height, const Shape& shape) {
    const auto [x, y, w, h] = boxOf(shape, width, height);
    // The rim is a darker band just inside the edge; an outline shape is only that band.
    float rim =
        shape.line > 0 ? shape.line : (shape.flat ? 0 : std::max(1.5f, std::min(w, h) * 0.04f));
    std::vector<Point> outer = polygonFor(shape.kind, x, y, w, h);
    // The inner outline sits 1.2 rims below the top and one rim above the bottom, so the upper
    // edge looks a little heavier. In a 100x50 box the rim is 2, leaving an inner box of 96 by
    // 45.6. If nothing is left, insideShape rejects every sample and the whole shape is rim.
    std::vector<Point> inner =
        polygonFor(shape.kind, x + rim, y + rim * 1.2f, w - 2 * rim, h - 2.2f * rim);
    float base[4];
    unpack(shape.rgba, base);
    // Limits the loops to pixels that lie both in the box and on the canvas; the indexing below
    // has no bounds check of its own.
    int x0 = std::max(0, int(std::floor(x))), x1 = std::min(width, int(std::ceil(x + w)));
    int y0 = std::max(0, int(std::floor(y))), y1 = std::min(height, int(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            int fillHits = 0, rimHits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    float fx = float(px) + (float(sx) + 0.5f) / kSamples;
                    float fy = float(py) + (float(sy) + 0.5f) / kSamples;
                    if (!insideShape(shape.kind, x, y, w, h, fx, fy, outer))
                        continue;
                    bool core = rim <= 0 || insideShape(shape.kind, x + rim, y + rim * 1.2f,
                                                        w - 2 * rim, h - 2.2f * rim, fx, fy, inner);
                    if (core) {
                        ++fillHits;
                    } else {
                        ++rimHits;
                    }
                }
            }
            float* dst = &canvas[(size_t(py) * width + px) * 4];
            constexpr float kAll = kSamples * kSamples;
            if (rimHits > 0) {
                float dark[4] = {base[0] * 0.55f, base[1] * 0.55f, base[2] * 0.55f, base[3]};
                // An outline shape uses its own colour for the band and skips the fill below, so
                // what was painted earlier shows through its middle.
                blend(dst, shape.line > 0 ? base : dark, float(rimHits) / kAll);
            }
            if (fillHits > 0 && shape.line <= 0) {
                // A soft top-to-bottom shade makes flat tiles read as objects.
                float shade = shape.flat ? 1.0f : 1.12f - 0.24f * (float(py) - y) / h;
                // The shade runs from about 1.12 at the top through 1 in the middle to 0.88 at the
                // bottom, so bright channels must be capped at 1.
                float lit[4] = {std::min(1.0f, base[0] * shade), std::min(1.0f, base[1] * shade),
                                std::min(1.0f, base[2] * shade), base[3]};
                blend(dst, lit, float(fillHits) / kAll);
            }
        }
    }
}

// Labels may hold any character the font has ("✔"), so they are drawn by code point.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, each adding six bits. For "✔"
        // (e2 9c 94) two follow: 2, then 0x9c, then 0x2714. The input is not validated: a stray
        // continuation byte becomes a code point itself, and a sequence cut off by the end of the
        // text yields what was read so far.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        uint32_t point = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        points.push_back(point);
        i += size_t(extra) + 1;
    }
    return points;
}

// libpng calls this with each piece of output; the io pointer is the byte vector that encodePng
// registered.
void writeRow(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng falls back to its own, which treats the io pointer as a
// stdio FILE. This one keeps it away from the vector.
void flushNothing(png_structp) {}

// Returns an empty vector on failure, which main's write helper reports as an error.
std::vector<uint8_t> encodePng(const std::vector<float>& canvas, int width, int height) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Must be created before setjmp: a libpng error jumps back there without unwinding, so a
    // vector made later might not be destroyed.
    std::vector<uint8_t> row(size_t(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, writeRow, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * 4; ++i) {
            row[size_t(i)] = uint8_t(
                std::lround(std::clamp(canvas[size_t(y) * width * 4 + i], 0.0f, 1.0f) * 255));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

// A failure is not thrown but shows as a missing face. The library handle is stored before the
// font is opened, so the destructor releases it even when the font fails to load.
PicturePainter::PicturePainter(std::string fontPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) == 0)
        face_ = face;
}

PicturePainter::~PicturePainter() {
    // The face goes first because closing the library also destroys the faces it still owns.
    if (face_)
        FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Centres the text in its box on one line, without wrapping. Ink is clipped to the canvas, not to
// the box, so an oversized label can run past its box.
void PicturePainter::paintLabel(std::vector<float>& canvas, int width, int height,
                                const Shape& shape) {
    auto face = static_cast<FT_Face>(face_);
    if (!face || shape.text.empty())
        return;
    const auto [bx, by, bw, bh] = boxOf(shape, width, height);
    // Measure at a trial size, then scale so the label fits the box with a margin.
    auto measure = [&](int pixels) {
        // Leaves the face set to this size, and the metrics and glyphs used later depend on that.
        // The last call must therefore be the one with the final size. Advances come in 64ths of a
        // pixel.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        long advance = 0;
        for (uint32_t c : decodeUtf8(shape.text)) {
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
                advance += face->glyph->advance.x;
        }
        return float(advance) / 64.0f;
    };
    int pixels = shape.textSize > 0 ? int(shape.textSize) : std::max(8, int(bh * 0.34f));
    float textWidth = measure(pixels);
    if (shape.textSize <= 0 && textWidth > bw * 0.88f) {
        // Text 160 wide at 34 pixels in a box 100 wide shrinks to 34 * 88 / 160, cut to 18. A size
        // given by the layout author is never shrunk, and 7 is the floor, so very long text may
        // still overflow.
        pixels = std::max(7, int(float(pixels) * bw * 0.88f / textWidth));
        textWidth = measure(pixels);
    }
    float ascender = float(face->size->metrics.ascender) / 64.0f;
    float descender = float(face->size->metrics.descender) / 64.0f;
    float penX = bx + (bw - textWidth) / 2;
    // The descender is negative, so the difference is the full line height. With ascender 30,
    // descender -8 and a box 100 high at 0, the baseline lands at 31 + 30 = 61.
    float baseline = by + (bh - (ascender - descender)) / 2 + ascender;
    float ink[4];
    unpack(shape.rgba, ink);
    // Picks the halo by the brightness of the ink: black around light text, white around dark
    // text, fainter than the ink itself.
    float lum = 0.3f * ink[0] + 0.59f * ink[1] + 0.11f * ink[2];
    float halo[4] = {lum > 0.5f ? 0.0f : 1.0f, lum > 0.5f ? 0.0f : 1.0f, lum > 0.5f ? 0.0f : 1.0f,
                     0.55f * ink[3]};
    for (uint32_t c : decodeUtf8(shape.text)) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = int(std::lround(penX)) + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction.
        int top = int(std::lround(baseline)) - glyph->bitmap_top;
        // A one-pixel halo first keeps the label readable on any colour.
        for (int pass = 0; pass < 2; ++pass) {
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned col = 0; col < bitmap.width; ++col) {
                    float coverage =
                        float(bitmap.buffer[row * unsigned(bitmap.pitch) + col]) / 255.0f;
                    if (coverage <= 0)
                        continue;
                    // The first pass stamps each glyph pixel left, right, up and down; the second
                    // puts the ink at its true place on top.
                    for (int o = 0; o < (pass == 0 ? 4 : 1); ++o) {
                        int dx = pass == 0 ? (o == 0 ? -1 : o == 1 ? 1 : 0) : 0;
                        int dy = pass == 0 ? (o == 2 ? -1 : o == 3 ? 1 : 0) : 0;
                        int px = left + int(col) + dx, py = top + int(row) + dy;
                        if (px < 0 || py < 0 || px >= width || py >= height)
                            continue;
                        blend(&canvas[(size_t(py) * width + px) * 4], pass == 0 ? halo : ink,
                              coverage);
                    }
                }
            }
        }
        penX += float(glyph->advance.x) / 64.0f;
    }
}

std::vector<uint8_t> PicturePainter::paint(const PictureSpec& spec) {
    if (spec.width <= 0 || spec.height <= 0)
        return {};
    std::vector<float> canvas(size_t(spec.width) * spec.height * 4, 0.0f);
    for (const Shape& shape : spec.shapes) {
        if (shape.kind == ShapeKind::Label) {
            paintLabel(canvas, spec.width, spec.height, shape);
        } else {
            paintShape(canvas, spec.width, spec.height, shape);
        }
    }
    return encodePng(canvas, spec.width, spec.height);
}

// The colour depends on the name alone, so a tile looks the same on each run, and different names
// usually differ. An unknown size becomes 96.
PictureSpec placeholderPicture(const std::string& path, const std::string& name, int width,
                               int height) {
    // FNV-1a, written out because std::hash may give other values with another standard library.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    // A hue from the name, kept saturated and mid-bright so labels stay readable.
    float hue = float(hash % 360) / 60.0f;
    float chroma = 0.62f, lightness = 0.30f;
    // The second strongest channel rises and falls across each sector of 60 degrees. A hash
    // remainder of 90 gives hue 1.5, so red is 0.31, green 0.62 and blue 0; the channel helper
    // then adds 0.30 to each, and the largest possible value is 0.92.
    float second = chroma * (1 - std::fabs(std::fmod(hue, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    int sector = int(hue);
    if (sector == 0)
        r = chroma, g = second;
    else if (sector == 1)
        r = second, g = chroma;
    else if (sector == 2)
        g = chroma, b = second;
    else if (sector == 3)
        g = second, b = chroma;
    else if (sector == 4)
        r = second, b = chroma;
    else
        r = chroma, b = second;
    auto channel = [&](float v) { return uint32_t(std::lround((v + lightness) * 255)) & 0xff; };
    uint32_t rgba = channel(r) << 24 | channel(g) << 16 | channel(b) << 8 | 0xff;

    PictureSpec spec;
    spec.path = path;
    spec.width = width > 0 ? width : 96;
    spec.height = height > 0 ? height : 96;
    Shape tile;
    tile.kind = ShapeKind::Round;
    tile.rgba = rgba;
    spec.shapes.push_back(tile);
    // "MainMenu/play.png" is labelled "play". Without a slash, npos + 1 wraps to 0 and the whole
    // name is kept; without a dot nothing is cut from the end.
    std::string stem = name.substr(name.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    Shape label;
    label.kind = ShapeKind::Label;
    label.text = stem;
    spec.shapes.push_back(label);
    return spec;
}

}  // namespace assetgen
