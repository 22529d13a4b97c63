/*
 * Decodes PNG bytes to premultiplied 8-bit RGBA and serves the result as GLES 2 textures. Decoding
 * tries a quick libdeflate path when it is built in and falls back to libpng; createWithPixels
 * then checks the size and works out opacity and visible bounds. Nothing reaches GL until glName()
 * is called, which uploads on first use and again once GLContext::generation() has moved on.
 * Textures from files under the asset root drop their pixels after the upload, and restorePixels()
 * reads the file again when they are needed. glName() and releaseGpu() make the GL calls, so both
 * need the context current.
 */
#include "eng/texture.h"

#include <GLES2/gl2.h>
#include <png.h>

#ifdef ENG_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cstdlib>
#include <cstring>

#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/log.h"

namespace eng {

namespace {

// Until a renderer reports its own limit, the side every GLES 2 device of the game draws.
int g_maxSide = 4096;

// Works in place on packed RGBA. Opaque pixels are skipped because multiplying by 255/255 changes
// nothing.
void premultiplyRow(uint8_t* rgba, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned alpha = rgba[i + 3];
        if (alpha == 255)
            continue;
        for (size_t c = 0; c < 3; ++c) {
            // (colour * alpha + 127) / 255 without a division, exact for every colour and alpha.
            const unsigned x = rgba[i + c] * alpha + 128;
            // Colour 200 at alpha 128: x = 25600 + 128 = 25728, x >> 8 = 100, and 25828 >> 8 =
            // 100.
            rgba[i + c] = uint8_t((x + (x >> 8)) >> 8);
        }
    }
}

void premultiply(std::vector<uint8_t>& rgba) {
    premultiplyRow(rgba.data(), rgba.size());
}

// Each row is looked at only beyond the columns already known to hold a visible pixel, so a
// picture costs about the reading of its transparent margins.
Texture::PixelBounds visibleBoundsOf(const uint8_t* rgba, int width, int height) {
    // Compares all four bytes at once: in premultiplied pixels alpha 0 forces the colours to 0, so
    // a nonzero word means a visible pixel. memcpy avoids reading a byte buffer through a uint32_t
    // pointer.
    const auto visible = [rgba, width](int x, int y) {
        uint32_t pixel;
        std::memcpy(&pixel, rgba + (size_t(y) * size_t(width) + size_t(x)) * 4, sizeof pixel);
        return pixel != 0;
    };
    const auto rowVisible = [&](int y) {
        for (int x = 0; x < width; ++x) {
            if (visible(x, y))
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < height && !rowVisible(top))
        ++top;
    // Nothing visible, or no rows or columns at all: the bounds are empty. Past this point row
    // `top` holds a visible pixel, which is what stops the upward search for `bottom` without a
    // range check.
    if (top == height)
        return {};
    int bottom = height;
    while (!rowVisible(bottom - 1))
        --bottom;
    // Bounds are half-open and start inside out, so the first row sets both. If that row of a
    // 10-wide picture shows pixels 3 and 6, left becomes 3 and right 7, and later rows test only
    // columns 0-2 and 9-7.
    int left = width, right = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < left; ++x) {
            if (visible(x, y)) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x >= right; --x) {
            if (visible(x, y)) {
                right = x + 1;
                break;
            }
        }
    }
    return {left, top, right, bottom};
}

#ifdef ENG_HAVE_LIBDEFLATE

// Each byte is widened before its shift, as a top byte of 128 or more would not fit a signed int
// shifted by 24.
uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Undoes one row's PNG filter in place, four bytes a pixel; `above` is the row above, already
// unfiltered (zeros for the first row).
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t length) {
    constexpr size_t kPixel = 4;
    // Sums wrap modulo 256, as PNG filters require. The loops must run upwards, since row[i -
    // kPixel] has to be unfiltered before it serves as the left neighbour.
    switch (filter) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour, counts it as 0 and so stays as it is.
            for (size_t i = kPixel; i < length; ++i)
                row[i] = uint8_t(row[i] + row[i - kPixel]);
            return true;
        case 2:
            for (size_t i = 0; i < length; ++i)
                row[i] = uint8_t(row[i] + above[i]);
            return true;
        case 3:
            for (size_t i = 0; i < kPixel; ++i)
                row[i] = uint8_t(row[i] + (above[i] >> 1));
            // The sum is formed as an int, so its ninth bit survives until the halving.
            for (size_t i = kPixel; i < length; ++i)
                row[i] = uint8_t(row[i] + ((row[i - kPixel] + above[i]) >> 1));
            return true;
        case 4:
            // Left of the first pixel a and c are 0, so the predictor is b.
            for (size_t i = 0; i < kPixel; ++i)
                row[i] = uint8_t(row[i] + above[i]);
            for (size_t i = kPixel; i < length; ++i) {
                const int a = row[i - kPixel], b = above[i], c = above[i - kPixel];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                // Paeth picks the neighbour nearest to a + b - c, and ties go to a, then b, then
                // c. With a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is used.
                // Another tie order would decode wrong colours.
                const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = uint8_t(row[i] + predictor);
            }
            return true;
        default:
            return false;
    }
}

// The pictures the asset tool chain writes -- 8-bit RGBA, not interlaced, no colour-space
// chunk -- inflated whole by libdeflate, about twice as fast as zlib's streaming inflate that
// libpng uses. False for anything else or anything wrong, which libpng then decodes (or
// rejects with its own reason).
bool decodePlainRgba(const uint8_t* data, size_t size, int maxSide, Texture::Pixels* out) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
    // Checking for 33 bytes first makes the fixed header offsets below readable.
    if (size < 8 + 25 || std::memcmp(data, kSignature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0 || bigEndian(data + 8) != 13)
        return false;
    const uint8_t* header = data + 16;
    const uint32_t width = bigEndian(header), height = bigEndian(header + 4);
    const bool plainRgba =
        header[8] == 8 && header[9] == 6 && header[10] == 0 && header[11] == 0 && header[12] == 0;
    // The side limit is applied before anything is allocated from the announced size.
    if (!plainRgba || width == 0 || height == 0 || width > uint32_t(maxSide) ||
        height > uint32_t(maxSide))
        return false;
    std::vector<uint8_t> joined;  // only when the pixels come in several IDAT chunks
    const uint8_t* compressed = nullptr;
    size_t compressedSize = 0;
    // A chunk has 12 bytes besides its data. Having at least that many left keeps size - at - 12
    // from wrapping, and comparing length with the remainder avoids an overflowing sum.
    for (size_t at = 8 + 25; at + 12 <= size;) {
        const uint32_t length = bigEndian(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12)
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // The first IDAT is used where it lies in the file; only a second one causes a copy,
            // because libdeflate wants the whole zlib stream in one piece.
            if (compressed != nullptr && joined.empty())
                joined.assign(compressed, compressed + compressedSize);
            if (compressed == nullptr) {
                compressed = type + 4;
                compressedSize = length;
            } else {
                joined.insert(joined.end(), type + 4, type + 4 + length);
            }
        } else if (!(type[0] & 0x20) || std::memcmp(type, "gAMA", 4) == 0 ||
                   std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
                   std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "sBIT", 4) == 0) {
            return false;  // a critical chunk or one that changes colours: libpng's to handle
        }
        at += 12 + size_t(length);
    }
    if (!joined.empty()) {
        compressed = joined.data();
        compressedSize = joined.size();
    }
    if (compressed == nullptr)
        return false;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t>& pixels = out->rgba;
    // Every inflated row carries one filter byte before its pixels, hence rowBytes + 1.
    pixels.resize(size_t(height) * (rowBytes + 1));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (inflater == nullptr)
        return false;
    size_t inflated = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        inflater, compressed, compressedSize, pixels.data(), pixels.size(), &inflated);
    libdeflate_free_decompressor(inflater);
    // A stream that ends early can still inflate successfully, so the byte count must match
    // exactly too.
    if (result != LIBDEFLATE_SUCCESS || inflated != pixels.size())
        return false;
    // One pass in the inflated buffer: each row is unfiltered where it lies and moved down over
    // the filter bytes before it, and the row above is premultiplied once this row, which needs
    // its raw values, is done.
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (size_t y = 0; y < height; ++y) {
        // For a picture 2 pixels wide rowBytes is 8: row 1 begins at byte 9, its pixels at 10, and
        // they move to 8. Source and target overlap, so memmove is needed; the target never
        // reaches the next row's unread bytes.
        uint8_t* source = pixels.data() + y * (rowBytes + 1);
        uint8_t* row = pixels.data() + y * rowBytes;
        const uint8_t* above = y == 0 ? zeros.data() : row - rowBytes;
        if (!unfilterRow(source[0], source + 1, above, rowBytes))
            return false;
        std::memmove(row, source + 1, rowBytes);
        if (y > 0)
            premultiplyRow(row - rowBytes, rowBytes);
    }
    // The last row has no row below it to trigger its premultiplying in the loop.
    premultiplyRow(pixels.data() + (size_t(height) - 1) * rowBytes, rowBytes);
    pixels.resize(size_t(height) * rowBytes);
    out->width = int(width);
    out->height = int(height);
    return true;
}

#endif

}  // namespace

// Zero and negative limits are ignored, leaving the previous one in force.
void Texture::setMaxSide(int pixels) {
    if (pixels > 0)
        g_maxSide = pixels;
}

int Texture::maxSide() {
    return g_maxSide;
}

Texture::Texture() = default;

Texture::~Texture() {
    releaseGpu();
}

Texture* Texture::createFromPngFile(const std::string& fullPath) {
    const std::vector<uint8_t> bytes = FileUtils::instance().readBytes(fullPath);
    if (bytes.empty()) {
        logf("texture: cannot read %s", fullPath.c_str());
        return nullptr;
    }
    Pixels pixels;
    std::string error;
    if (!decodePng(bytes.data(), bytes.size(), &pixels, &error)) {
        logf("texture: %s %s", fullPath.c_str(), error.c_str());
        return nullptr;
    }
    return createFromDecodedFile(std::move(pixels), fullPath);
}

// Takes pixels decoded elsewhere, so the texture cache can decode on a worker thread and build the
// texture afterwards.
Texture* Texture::createFromDecodedFile(Pixels pixels, const std::string& fullPath) {
    Texture* texture =
        createWithPixels(pixels.width, pixels.height, std::move(pixels.rgba), fullPath);
    const std::string& root = FileUtils::instance().assetRoot();
    // Setting assetFile_ permits glName() to drop the pixels. Files outside the asset root do not
    // get it and keep their pixels in memory.
    if (texture != nullptr && !root.empty() && fullPath.compare(0, root.size(), root) == 0)
        texture->assetFile_ = fullPath;
    return texture;
}

// Does nothing when pixels are present or there is no file to reread. On failure pixels_ stays
// empty.
void Texture::restorePixels() const {
    if (!pixels_.empty() || assetFile_.empty())
        return;
    const std::vector<uint8_t> bytes = FileUtils::instance().readBytes(assetFile_);
    Pixels again;
    std::string error;
    // A file whose size has changed is refused, because width_, height_ and visible_ describe the
    // picture first loaded.
    if (bytes.empty() || !decodePng(bytes.data(), bytes.size(), &again, &error) ||
        again.width != width_ || again.height != height_) {
        logf("texture: %s cannot be read again", assetFile_.c_str());
        return;
    }
    pixels_ = std::move(again.rgba);
}

// May read and decode the file again; the restored copy then stays in memory until the next
// upload.
const std::vector<uint8_t>& Texture::pixels() const {
    restorePixels();
    return pixels_;
}

// Both decoders give premultiplied RGBA. On failure *error receives the end of a sentence, which
// callers log after the file name or label.
bool Texture::decodePng(const uint8_t* data, size_t size, Pixels* out, std::string* error) {
#ifdef ENG_HAVE_LIBDEFLATE
    if (decodePlainRgba(data, size, g_maxSide, out))
        return true;
#endif
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("is not a readable PNG (") + image.message + ")";
        return false;
    }
    // From the header alone: a small file can announce a picture of gigabytes.
    const int maxSide = g_maxSide;
    if (image.width > unsigned(maxSide) || image.height > unsigned(maxSide)) {
        *error = "is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 " pixels, more than the " + std::to_string(maxSide) +
                 " a side the renderer draws; not loaded";
        png_image_free(&image);
        return false;
    }
    // Asking for this format makes libpng convert palette, grey and 16-bit pictures to 8-bit RGBA.
    // assign() also overwrites whatever the quick decoder left behind.
    image.format = PNG_FORMAT_RGBA;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        *error = std::string("could not be decoded (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    premultiply(out->rgba);
    out->width = int(image.width);
    out->height = int(image.height);
    return true;
}

Texture* Texture::createFromPngData(const uint8_t* data, size_t size, std::string_view label) {
    Pixels pixels;
    std::string error;
    if (!decodePng(data, size, &pixels, &error)) {
        logf("texture: %.*s %s", int(label.size()), label.data(), error.c_str());
        return nullptr;
    }
    return createWithPixels(pixels.width, pixels.height, std::move(pixels.rgba), label);
}

// Takes the pixels as they are, without premultiplying them; callers must have done that.
Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   std::string_view label) {
    // Negative sides are refused first, since the casts to size_t would turn them into huge
    // numbers. A 0 x 0 picture with no bytes passes, and glName() answers 0 for it.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        logf("texture: %.*s: %zu bytes do not make %dx%d RGBA pixels", int(label.size()),
             label.data(), rgba.size(), width, height);
        return nullptr;
    }
    Texture* texture = eng::create<Texture>();
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    texture->label_ = label;
    const std::vector<uint8_t>& pixels = texture->pixels_;
    // Looks at alpha bytes only and stops at the first below 255. An opaque picture is visible to
    // its edges, which spares the bounds scan.
    bool opaque = !pixels.empty();
    for (size_t i = 3; opaque && i < pixels.size(); i += 4)
        opaque = pixels[i] == 255;
    texture->opaque_ = opaque;
    texture->visible_ =
        opaque ? PixelBounds{0, 0, width, height} : visibleBoundsOf(pixels.data(), width, height);
    return texture;
}

// Wraps a GL name that someone else owns: it is never deleted here, and as there are no pixels to
// upload again, glName() returns 0 once the context has changed.
Texture* Texture::createForGpuTexture(uint32_t glName, int width, int height) {
    Texture* texture = eng::create<Texture>();
    texture->width_ = width;
    texture->height_ = height;
    texture->visible_ = {0, 0, width, height};
    texture->glName_ = glName;
    texture->uploadedInContext_ = GLContext::generation();
    texture->ownsGlName_ = false;
    return texture;
}

// Colours come back premultiplied. Outside the picture, or without pixels, the answer is
// transparent black.
Color4B Texture::pixelAt(int x, int y) const {
    restorePixels();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Only marks the change; glName() applies it, so no GL context is needed here. A name that is not
// owned keeps the filters its owner set.
void Texture::setSmooth(bool smooth) {
    if (smooth == smooth_)
        return;
    smooth_ = smooth;
    samplingDirty_ = true;
}

// May upload or set filters, and then leaves this texture bound to GL_TEXTURE_2D.
uint32_t Texture::glName() {
    if (width_ == 0 || height_ == 0)
        return 0;
    const bool stale = uploadedInContext_ != GLContext::generation();
    if (!ownsGlName_)
        return stale ? 0 : glName_;
    if (stale || glName_ == 0) {
        restorePixels();
        // A stale name died with its context, so it is forgotten rather than deleted.
        glName_ = 0;
        glGenTextures(1, &glName_);
        glBindTexture(GL_TEXTURE_2D, glName_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data());
        // GLES 2 samples sides that are not powers of two only with edge clamping and without
        // mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        uploadedInContext_ = GLContext::generation();
        // A new GL texture starts with a mipmap filter and would be incomplete with its single
        // level, so the filters below must be set after each upload.
        samplingDirty_ = true;
        // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
        if (!assetFile_.empty())
            std::vector<uint8_t>().swap(pixels_);
    }
    if (samplingDirty_) {
        // When only the filter changed, another texture may be bound by now.
        glBindTexture(GL_TEXTURE_2D, glName_);
        const GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        samplingDirty_ = false;
    }
    return glName_;
}

bool Texture::isUploaded() const {
    return glName_ != 0 && uploadedInContext_ == GLContext::generation();
}

void Texture::releaseGpu() {
    // A name from a context that is gone must not be deleted in the current one.
    if (ownsGlName_ && glName_ != 0 && uploadedInContext_ == GLContext::generation()) {
        glDeleteTextures(1, &glName_);
    }
    // An owned texture uploads afresh at the next glName(); one that is not owned answers 0 from
    // then on.
    glName_ = 0;
}

}  // namespace eng
