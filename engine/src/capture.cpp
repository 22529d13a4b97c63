#include "eng/capture.h"

#include <png.h>
#include <unistd.h>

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
    bool ok = std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0 &&
              fsync(fileno(file)) == 0;
    const int writeError = errno;
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok) {
        logf("capture: cannot write %s: %s", path.c_str(), std::strerror(writeError));
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

bool writePng(const std::string& fullPath, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        logf("capture: nothing to write to %s (%dx%d)", fullPath.c_str(), width, height);
        return false;
    }
    const std::vector<uint8_t> straight = unpremultiplied(rgba, size_t(width) * size_t(height) * 4);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, straight.data(), 0, nullptr)) {
        logf("capture: PNG encoding for %s failed (%s)", fullPath.c_str(), image.message);
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, straight.data(), 0, nullptr)) {
        logf("capture: PNG encoding for %s failed (%s)", fullPath.c_str(), image.message);
        return false;
    }
    const std::string temporary = fullPath + ".part";
    if (!writeAll(temporary, encoded.data(), size))
        return false;
    if (std::rename(temporary.c_str(), fullPath.c_str()) != 0) {
        logf("capture: cannot move the picture into %s: %s", fullPath.c_str(),
             std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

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
