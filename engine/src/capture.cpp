#include "eng/capture.h"

#include <png.h>
#include <unistd.h>

#ifdef ENG_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "eng/background_work.h"
#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "render_files.h"

namespace eng {

namespace {

// The frame holds premultiplied colour; a PNG holds straight colour.
void unpremultiplyRow(const uint8_t* in, size_t bytes, uint8_t* out) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned alpha = in[i + 3];
        if (alpha == 255 || alpha == 0) {
            std::memcpy(out + i, in + i, 4);
            continue;
        }
        for (size_t c = 0; c < 3; ++c)
            out[i + c] = uint8_t(std::min(255u, (in[i + c] * 255u + alpha / 2) / alpha));
        out[i + 3] = uint8_t(alpha);
    }
}

bool writeAll(const std::string& path, const std::vector<std::pair<const void*, size_t>>& parts) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        logf("capture: cannot create %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    for (const auto& [data, size] : parts)
        ok = ok && std::fwrite(data, 1, size, file) == size;
    ok = ok && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const int writeError = errno;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        logf("capture: cannot write %s: %s", path.c_str(), std::strerror(writeError));
        std::remove(path.c_str());
    }
    return ok;
}

// PNG stores its numbers high byte first: 960 becomes 00 00 03 C0.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

// A picture to encode: its rows, top row first, each `stride` bytes after the one before (a
// negative stride reads a bottom-up frame as it came from GL).
struct PngEncoder::Rows {
    int width = 0;
    int height = 0;
    const uint8_t* top = nullptr;
    ptrdiff_t stride = 0;

    const uint8_t* row(int y) const { return top + stride * y; }
};

#ifdef ENG_HAVE_LIBDEFLATE

// An encoder's working memory, each buffer the size of the picture or so.
struct PngEncoder::Buffers {
    std::vector<uint8_t> straight[2];  // this row and the one above, straight colour
    std::vector<uint8_t> filtered;
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> head, tail;  // the chunks before and after the picture data
    libdeflate_compressor* deflater = nullptr;

    ~Buffers() {
        if (deflater != nullptr)
            libdeflate_free_compressor(deflater);
    }
};

namespace {

uint32_t chunkCrc(const char* type, const uint8_t* data, size_t size) {
    const uint32_t ofType = libdeflate_crc32(0, type, 4);
    // Given no buffer, libdeflate answers the starting value instead of carrying on.
    return size == 0 ? ofType : libdeflate_crc32(ofType, data, size);
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    appendBigEndian(out, uint32_t(size));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    appendBigEndian(out, chunkCrc(type, data, size));
}

}  // namespace

// Made for speed, the picture being the size of the screen: every row filtered by the row
// above, deflated whole by libdeflate at a low level -- several times quicker than libpng's
// default, in files about as small.
bool PngEncoder::write(const std::string& fullPath, const Rows& rows) {
    Buffers& b = *buffers_;
    const size_t rowBytes = size_t(rows.width) * 4;
    b.filtered.resize(size_t(rows.height) * (rowBytes + 1));
    b.straight[0].resize(rowBytes);
    b.straight[1].resize(rowBytes);
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* out = b.filtered.data() + size_t(y) * (rowBytes + 1);
        uint8_t* pixels = b.straight[y % 2].data();
        unpremultiplyRow(rows.row(y), rowBytes, pixels);
        if (y == 0) {
            out[0] = 0;
            std::memcpy(out + 1, pixels, rowBytes);
            continue;
        }
        const uint8_t* above = b.straight[(y + 1) % 2].data();
        out[0] = 2;
        for (size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = uint8_t(pixels[i] - above[i]);
    }
    if (b.deflater == nullptr)
        b.deflater = libdeflate_alloc_compressor(2);
    if (b.deflater == nullptr)
        return false;
    b.compressed.resize(libdeflate_zlib_compress_bound(b.deflater, b.filtered.size()));
    const size_t compressedSize = libdeflate_zlib_compress(
        b.deflater, b.filtered.data(), b.filtered.size(), b.compressed.data(), b.compressed.size());
    if (compressedSize == 0) {
        logf("capture: PNG encoding for %s failed", fullPath.c_str());
        return false;
    }
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    b.head.assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    appendBigEndian(header, uint32_t(rows.width));
    appendBigEndian(header, uint32_t(rows.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, filtered, progressive
    appendChunk(b.head, "IHDR", header.data(), header.size());
    // The picture data is written from where it was compressed, with its chunk's frame around it.
    appendBigEndian(b.head, uint32_t(compressedSize));
    b.head.insert(b.head.end(), {'I', 'D', 'A', 'T'});
    b.tail.clear();
    appendBigEndian(b.tail, chunkCrc("IDAT", b.compressed.data(), compressedSize));
    appendChunk(b.tail, "IEND", nullptr, 0);
    return writeInPlace(fullPath, {{b.head.data(), b.head.size()},
                                   {b.compressed.data(), compressedSize},
                                   {b.tail.data(), b.tail.size()}});
}

#else

struct PngEncoder::Buffers {
    std::vector<uint8_t> straight;
    std::vector<uint8_t> encoded;
};

bool PngEncoder::write(const std::string& fullPath, const Rows& rows) {
    Buffers& b = *buffers_;
    const size_t rowBytes = size_t(rows.width) * 4;
    b.straight.resize(rowBytes * size_t(rows.height));
    for (int y = 0; y < rows.height; ++y)
        unpremultiplyRow(rows.row(y), rowBytes, b.straight.data() + rowBytes * size_t(y));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(rows.width);
    image.height = png_uint_32(rows.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    bool encoded =
        png_image_write_get_memory_size(image, size, 0, b.straight.data(), 0, nullptr) != 0;
    if (encoded) {
        b.encoded.resize(size);
        encoded = png_image_write_to_memory(&image, b.encoded.data(), &size, 0, b.straight.data(),
                                            0, nullptr) != 0;
    }
    if (!encoded) {
        logf("capture: PNG encoding for %s failed", fullPath.c_str());
        return false;
    }
    return writeInPlace(fullPath, {{b.encoded.data(), size}});
}

#endif

PngEncoder::PngEncoder() : buffers_(std::make_unique<Buffers>()) {}

PngEncoder::~PngEncoder() = default;

bool PngEncoder::writeInPlace(const std::string& fullPath,
                              const std::vector<std::pair<const void*, size_t>>& parts) {
    // A name of this process's own: two processes capturing into one folder must not write
    // into, or rename away, each other's picture.
    const std::string temporary = fullPath + ".part-" + std::to_string(::getpid());
    if (!writeAll(temporary, parts))
        return false;
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        logf("capture: cannot move the picture into %s: %s", fullPath.c_str(),
             std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool PngEncoder::write(const std::string& fullPath, int width, int height, const uint8_t* rgba,
                       bool bottomUp) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        logf("capture: nothing to write to %s (%dx%d)", fullPath.c_str(), width, height);
        return false;
    }
    const auto rowBytes = ptrdiff_t(width) * 4;
    Rows rows{width, height, rgba, rowBytes};
    if (bottomUp) {
        rows.top = rgba + rowBytes * (height - 1);
        rows.stride = -rowBytes;
    }
    return write(fullPath, rows);
}

bool writePng(const std::string& fullPath, int width, int height, const uint8_t* rgba) {
    PngEncoder encoder;
    return encoder.write(fullPath, width, height, rgba, false);
}

namespace {

// The read-back buffers captures keep between one and the next (engine thread), so the frame
// that captures makes no fresh ones. The encoder's working memory, three times that, is the
// worker's and lives only while a picture is encoded: kept, it would add to the game's peak.
std::vector<std::vector<uint8_t>>& spareReadBacks() {
    static auto* spare = new std::vector<std::vector<uint8_t>>();
    return *spare;
}

void finish(const CaptureCompletion& completion, const std::string& fullPath, bool ok) {
    EventSink::emit("capture", {{"file", fullPath}, {"ok", ok}});
    if (completion)
        completion(ok, fullPath);
}

}  // namespace

void captureScreen(CaptureCompletion completion, std::string_view fileName) {
    std::string fullPath = render_files::writableFile(fileName);
    Director::instance().afterNextDraw(
        [completion = std::move(completion), fullPath = std::move(fullPath)]() mutable {
            Renderer* renderer = Director::instance().renderer();
            if (renderer == nullptr) {
                logf("capture: no renderer attached; %s not written", fullPath.c_str());
                finish(completion, fullPath, false);
                return;
            }
            // Only the read-back needs the GL context; the encoding and the write (with its fsync)
            // go to the worker, and the frame goes on.
            std::vector<std::vector<uint8_t>>& spare = spareReadBacks();
            auto pixels = std::make_shared<std::vector<uint8_t>>();
            if (!spare.empty()) {
                pixels->swap(spare.back());
                spare.pop_back();
            }
            renderer->readFrameBottomUp(*pixels);
            const int width = renderer->frameWidth();
            const int height = renderer->frameHeight();
            auto ok = std::make_shared<bool>(false);
            BackgroundWork::post(
                [pixels, width, height, fullPath, ok] {
                    PngEncoder encoder;
                    *ok = encoder.write(fullPath, width, height, pixels->data(), true);
                },
                [pixels, fullPath, ok, completion = std::move(completion)] {
                    spareReadBacks().push_back(std::move(*pixels));
                    finish(completion, fullPath, *ok);
                });
        });
}

}  // namespace eng
