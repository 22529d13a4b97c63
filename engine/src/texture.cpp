#include "eng/texture.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <cstring>

#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/log.h"

namespace eng {

namespace {

// Until a renderer reports its own limit, the side every GLES 2 device of the game draws.
int g_maxSide = 4096;

void premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        if (alpha == 255)
            continue;
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = uint8_t((rgba[i + c] * alpha + 127) / 255);
    }
}

}  // namespace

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
    return createFromPngData(bytes.data(), bytes.size(), fullPath);
}

bool Texture::decodePng(const uint8_t* data, size_t size, Pixels* out, std::string* error) {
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

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                   std::string_view label) {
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
    return texture;
}

Texture* Texture::createForGpuTexture(uint32_t glName, int width, int height) {
    Texture* texture = eng::create<Texture>();
    texture->width_ = width;
    texture->height_ = height;
    texture->glName_ = glName;
    texture->uploadedInContext_ = GLContext::generation();
    texture->ownsGlName_ = false;
    return texture;
}

Color4B Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::setSmooth(bool smooth) {
    if (smooth == smooth_)
        return;
    smooth_ = smooth;
    samplingDirty_ = true;
}

uint32_t Texture::glName() {
    if (width_ == 0 || height_ == 0)
        return 0;
    const bool stale = uploadedInContext_ != GLContext::generation();
    if (!ownsGlName_)
        return stale ? 0 : glName_;
    if (stale || glName_ == 0) {
        glName_ = 0;
        glGenTextures(1, &glName_);
        glBindTexture(GL_TEXTURE_2D, glName_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        uploadedInContext_ = GLContext::generation();
        samplingDirty_ = true;
    }
    if (samplingDirty_) {
        glBindTexture(GL_TEXTURE_2D, glName_);
        const GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        samplingDirty_ = false;
    }
    return glName_;
}

void Texture::releaseGpu() {
    // A name from a context that is gone must not be deleted in the current one.
    if (ownsGlName_ && glName_ != 0 && uploadedInContext_ == GLContext::generation()) {
        glDeleteTextures(1, &glName_);
    }
    glName_ = 0;
}

}  // namespace eng
