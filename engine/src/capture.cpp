/*
 * Saves the drawn frame as a PNG. captureScreen queues work for after the next draw; that work
 * reads the pixels back, and writePng undoes the premultiplied alpha, encodes the picture in
 * memory and moves it into place through a temporary file. One of two encodePng functions is
 * built, with libdeflate or with libpng, and both take the same straight RGBA rows. A failure is
 * logged and reaches the completion callback as false.
 */
#include "eng/capture.h"

#include <png.h>
#include <unistd.h>

#ifdef ENG_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "render_files.h"

namespace eng {

namespace {

// PNG stores straight alpha, so each colour is divided by its alpha, with alpha / 2 added to round
// to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 255 needs no change and
// alpha 0 would divide by zero. A colour above its alpha would pass 255, hence the min.
std::vector<uint8_t> unpremultiplied(const uint8_t* rgba, size_t bytes) {
    std::vector<uint8_t> out(rgba, rgba + bytes);
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned alpha = out[i + 3];
        if (alpha == 255 || alpha == 0)
            continue;
        for (size_t c = 0; c < 3; ++c) {
            out[i + c] = uint8_t(std::min(255u, (out[i + c] * 255u + alpha / 2) / alpha));
        }
    }
    return out;
}

bool writeAll(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        logf("capture: cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The flush moves stdio's buffer to the system and fsync moves it to the disk, so the data is
    // there before writePng renames the file. The && stops at the first step that fails.
    bool ok = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 &&
              fsync(fileno(file)) == 0;
    // Saved now because fclose may change errno before it is logged.
    const int writeError = errno;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        logf("capture: cannot write %s: %s", path.c_str(), std::strerror(writeError));
        std::remove(path.c_str());
    }
    return ok;
}

#ifdef ENG_HAVE_LIBDEFLATE

// PNG stores its numbers high byte first: 960 becomes 00 00 03 C0.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// The length counts the data alone, while the checksum covers the four type letters and the data,
// hence size + 4 starting at typeAt.
void appendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    appendBigEndian(out, uint32_t(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    appendBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
}

// A capture is encoded on the engine thread inside a frame, so it is made for speed: every row
// filtered by the row above, deflated whole by libdeflate at a low level -- several times
// quicker than libpng's default, in files about as small.
bool encodePng(int width, int height, const std::vector<uint8_t>& straight,
               std::vector<uint8_t>* out) {
    const size_t rowBytes = size_t(width) * 4;
    // Each row has one extra byte in front that names its filter: a width of 960 makes rows of
    // 3841 bytes.
    std::vector<uint8_t> filtered(size_t(height) * (rowBytes + 1));
    for (size_t y = 0; y < size_t(height); ++y) {
        uint8_t* row = filtered.data() + y * (rowBytes + 1);
        const uint8_t* pixels = straight.data() + y * rowBytes;
        if (y == 0) {
            row[0] = 0;
            std::memcpy(row + 1, pixels, rowBytes);
            continue;
        }
        const uint8_t* above = pixels - rowBytes;
        // Filter 2 stores the difference from the row above, modulo 256: 10 under 250 is stored as
        // 16, and a reader gets 250 + 16 = 266, which wraps back to 10. The first row has nothing
        // above it and uses filter 0.
        row[0] = 2;
        for (size_t i = 0; i < rowBytes; ++i)
            row[1 + i] = uint8_t(pixels[i] - above[i]);
    }
    libdeflate_compressor* deflater = libdeflate_alloc_compressor(2);
    if (deflater == nullptr)
        return false;
    // The bound is the worst case for this input size, so the output always fits; a result of 0
    // would mean that it did not.
    std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(deflater, filtered.size()));
    const size_t compressedSize = libdeflate_zlib_compress(
        deflater, filtered.data(), filtered.size(), compressed.data(), compressed.size());
    libdeflate_free_compressor(deflater);
    if (compressedSize == 0)
        return false;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out->assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, filtered, progressive
    appendChunk(*out, "IHDR", header.data(), header.size());
    appendChunk(*out, "IDAT", compressed.data(), compressedSize);
    appendChunk(*out, "IEND", nullptr, 0);
    return true;
}

#else

bool encodePng(int width, int height, const std::vector<uint8_t>& straight,
               std::vector<uint8_t>* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called twice: this pass only asks how much memory is needed, the next one writes. The second
    // resize then cuts the buffer to the bytes really written.
    if (!png_image_write_get_memory_size(image, size, 0, straight.data(), 0, nullptr))
        return false;
    out->resize(size);
    if (!png_image_write_to_memory(&image, out->data(), &size, 0, straight.data(), 0, nullptr))
        return false;
    out->resize(size);
    return true;
}

#endif

}  // namespace

bool writePng(const std::string& fullPath, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        logf("capture: nothing to write to %s (%dx%d)", fullPath.c_str(), width, height);
        return false;
    }
    const std::vector<uint8_t> straight = unpremultiplied(rgba, size_t(width) * size_t(height) * 4);
    std::vector<uint8_t> encoded;
    if (!encodePng(width, height, straight, &encoded)) {
        logf("capture: PNG encoding for %s failed", fullPath.c_str());
        return false;
    }
    // Written beside the target and then renamed, so a failed write leaves any earlier picture
    // under fullPath as it was.
    const std::string temporary = fullPath + ".part";
    if (!writeAll(temporary, encoded.data(), encoded.size()))
        return false;
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        logf("capture: cannot move the picture into %s: %s", fullPath.c_str(),
             std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The path is settled now, but the picture is taken later. Waiting work makes Director draw a
// frame even when nothing else asked for one, though not while it is not animating. Without a
// renderer the event and the completion still come, with ok false. A capture requested from the
// completion gets a later frame, as Director has already swapped its list out.
void captureScreen(CaptureCompletion completion, std::string_view fileName) {
    std::string fullPath = render_files::writableFile(fileName);
    Director::instance().afterNextDraw([completion = std::move(completion),
                                        fullPath = std::move(fullPath)]() {
        bool ok = false;
        Renderer* renderer = Director::instance().renderer();
        if (renderer == nullptr) {
            logf("capture: no renderer attached; %s not written", fullPath.c_str());
        } else {
            const std::vector<uint8_t> pixels = renderer->readFrame();
            ok = writePng(fullPath, renderer->frameWidth(), renderer->frameHeight(), pixels.data());
        }
        EventSink::emit("capture", {{"file", fullPath}, {"ok", ok}});
        if (completion)
            completion(ok, fullPath);
    });
}

}  // namespace eng
