// Feeds arbitrary bytes to the engine's PNG loader, as a damaged asset tree or a hostile
// promotion server's picture could reach it, through its public entry. A picture either decodes
// into exactly its width * height RGBA pixels, no side longer than the renderer draws, or gives
// no texture and a log line; never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "eng/ref.h"
#include "eng/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (eng::Texture* texture = eng::Texture::createFromPngData(data, size, "fuzz.png")) {
        const int width = texture->pixelsWide();
        const int height = texture->pixelsHigh();
        if (texture->pixels().size() != size_t(width) * size_t(height) * 4)
            std::abort();
        // The header's sides are checked against the renderer's limit before decoding.
        if (width > eng::Texture::maxSide() || height > eng::Texture::maxSide())
            std::abort();
        // The corners, read through the same lookup the pixel hit test uses.
        (void)texture->pixelAt(0, 0);
        (void)texture->pixelAt(width - 1, height - 1);
    }
    eng::AutoreleasePool::drain();
    return 0;
}
