#include "picture_renderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "source_text.h"

namespace assetgen {
namespace {

// The message in renderSvg spells this number out, so the two change together.
constexpr int kMaxSide = 4096;

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Without a flush function libpng would flush its io pointer as a stdio FILE; here that pointer is
// a vector, so this empty one has to be passed.
void flushNothing(png_structp) {}

// Cairo keeps premultiplied native-endian ARGB; PNG wants straight RGBA.
std::vector<uint8_t> encodePng(cairo_surface_t* surface, int width, int height) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Both vectors exist before setjmp, so a jump back from libpng skips no destructor.
    std::vector<uint8_t> row(size_t(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = pixels[x];
            const uint32_t alpha = argb >> 24;
            uint8_t* out = &row[size_t(x) * 4];
            for (int c = 0; c < 3; ++c) {
                const uint32_t premultiplied = (argb >> (16 - 8 * c)) & 0xff;
                // Undoes the premultiplying, rounded to nearest: with alpha 128 a stored 64 gives
                // (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero, so it gives black.
                out[c] = alpha == 0 ? 0 : uint8_t((premultiplied * 255 + alpha / 2) / alpha);
            }
            out[3] = uint8_t(alpha);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string takeMessage(GError* error) {
    std::string message = error && error->message ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

}  // namespace

bool useOnlyFonts(const std::vector<std::string>& fontFiles, std::string& error) {
    // A created configuration starts empty, without the system's font folders, so it holds only
    // what is added here.
    FcConfig* config = FcConfigCreate();
    for (const std::string& file : fontFiles) {
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
            error = file;
            FcConfigDestroy(config);
            return false;
        }
    }
    // The current configuration holds its own reference from here on.
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);
    return true;
}

RenderedPicture renderSvg(std::string_view svg) {
    RenderedPicture picture;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                   gsize(svg.size()), &error);
    if (!handle) {
        picture.error = "not a readable SVG: " + takeMessage(error);
        return picture;
    }
    double width = 0, height = 0;
    // Checked before the conversion to int and the surface, so neither meets a fraction, a zero or
    // a huge value: 64.5 is refused, not rounded. Sizes librsvg cannot turn into pixels, such as
    // percentages, fail the first test.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) ||
        width != std::floor(width) || height != std::floor(height) || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide) {
        picture.error = "width and height must be whole pixels from 1 to 4096";
        g_object_unref(handle);
        return picture;
    }
    picture.width = int(width);
    picture.height = int(height);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport = {0, 0, width, height};
    if (rsvg_handle_render_document(handle, cr, &viewport, &error)) {
        // Cairo may still hold drawing back, so the flush comes before encodePng reads the pixels
        // directly.
        cairo_surface_flush(surface);
        picture.png = encodePng(surface, picture.width, picture.height);
        if (picture.png.empty())
            picture.error = "cannot be encoded as PNG";
    } else {
        picture.error = "cannot be rendered: " + takeMessage(error);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return picture;
}

std::string placeholderSvg(const std::string& name, int width, int height) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    // "icons/save.png" becomes "save". Without a slash, npos + 1 wraps to 0 and the whole name
    // stays; without a dot nothing is cut off the end.
    std::string stem = name.substr(name.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    // On a 96 by 96 tile a four-letter stem gets the smaller of 32.64 (from the height) and 34.06
    // (from the width); with eight letters the width decides, at 17.0.
    width = width > 0 ? width : 96;
    height = height > 0 ? height : 96;
    // A size that fits the stem across the tile, as the label font's letters are about 0.62 em.
    const double fontSize = std::max(
        7.0, std::min(height * 0.34, width * 0.88 / (0.62 * std::max<size_t>(1, stem.size()))));
    // Only numbers go through the fixed buffer. The stem can be of any length, so it is appended
    // to a string afterwards, escaped because it stands inside markup.
    char svg[1024];
    std::snprintf(svg, sizeof svg,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">"
                  "<rect width=\"%d\" height=\"%d\" rx=\"%g\" fill=\"hsl(%u,62%%,45%%)\"/>"
                  "<text x=\"%g\" y=\"%g\" font-family=\"Comfortaa\" font-weight=\"bold\" "
                  "font-size=\"%.1f\" text-anchor=\"middle\" fill=\"#fff\">",
                  width, height, width, height, std::min(width, height) * 0.22, hash % 360,
                  width / 2.0, height / 2.0 + fontSize * 0.35, fontSize);
    return svg + escapeXml(stem) + "</text></svg>";
}

}  // namespace assetgen
