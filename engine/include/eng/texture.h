#pragma once
// A picture the renderer can draw. Pictures decode on the CPU (libpng) into premultiplied RGBA
// and reach the GPU only when first drawn, so sprites, sizes and texture rectangles work in
// tests that never create a GL context. The CPU copy is kept -- pixel queries need no read-back,
// and a texture survives its GL context being replaced (it uploads again into the new one) --
// except for pictures of the asset tree, which read their file again for either.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class Texture : public Ref {
  public:
    // Decodes a PNG file (any colour type or bit depth). Null, with a log line naming the file
    // and libpng's reason, when the file cannot be read or decoded, or when its header announces
    // a side longer than maxSide() (nothing is decoded then).
    static Texture* createFromPngFile(const std::string& fullPath);
    static Texture* createFromPngData(const uint8_t* data, size_t size, std::string_view label);
    // The decoding alone, without logging, safe on any thread: premultiplied RGBA pixels, or
    // nothing with `error` saying why (the same checks as createFromPngData).
    struct Pixels {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    static bool decodePng(const uint8_t* data, size_t size, Pixels* out, std::string* error);
    // `rgba` holds width * height * 4 bytes of premultiplied colour, top row first.
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                     std::string_view label = {});
    // A picture decoded from `fullPath` elsewhere (on a decoding thread). Like
    // createFromPngFile's, a picture of the asset tree keeps no CPU copy once uploaded.
    static Texture* createFromDecodedFile(Pixels pixels, const std::string& fullPath);
    // A texture whose pixels live only on the GPU (a render target's colour buffer). The
    // texture does not own the GL name.
    static Texture* createForGpuTexture(uint32_t glName, int width, int height);

    // The longest side a picture file may have: the renderer's maximum texture size, which a
    // renderer sets when it gets its frame target (4096 until then). Values below 1 are ignored.
    static void setMaxSide(int pixels);
    static int maxSide();

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // In design units; one pixel is one unit (the content scale factor is 1).
    Size contentSize() const { return {float(width_), float(height_)}; }
    // The file or label it came from.
    const std::string& label() const { return label_; }

    // Premultiplied RGBA, top row first; empty for GPU-only textures.
    const std::vector<uint8_t>& pixels() const;
    // The pixel at (x, y) counted from the top-left corner; transparent black outside.
    Color4B pixelAt(int x, int y) const;

    // The GL texture, uploaded on the first call in the current context. Needs a current
    // context; returns 0 for an empty texture.
    uint32_t glName();
    // Sampling: smooth (linear) by default; nearest keeps pixel art and test patterns crisp.
    void setSmooth(bool smooth);
    bool isSmooth() const { return smooth_; }
    // Every pixel fully opaque (known for pictures with pixels; false for GPU-only textures), so
    // a quad showing it in an opaque colour hides whatever is below.
    bool isOpaque() const { return opaque_; }
    // The smallest rectangle of pixels (from the top-left corner) outside which every pixel is
    // transparent black, so that drawing it anywhere else with a blend that keeps what is below
    // changes nothing; the whole picture for GPU-only textures, empty for a blank picture.
    struct PixelBounds {
        int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    };
    PixelBounds visibleBounds() const { return visible_; }
    // Whether the pixels are in the current GL context already (glName() uploads them).
    bool isUploaded() const;

    // Used by eng::create.
    Texture();
    bool init() { return true; }

  protected:
    ~Texture() override;

  private:
    void releaseGpu();

    int width_ = 0;
    int height_ = 0;
    std::string label_;
    // Reads the file again for a picture whose CPU copy was let go.
    void restorePixels() const;

    mutable std::vector<uint8_t> pixels_;
    // A file of the asset tree, which does not change while the game runs: the CPU copy goes
    // once the picture is uploaded (the driver holds it then) and comes back from the file when
    // pixels are asked for or a new context needs them.
    std::string assetFile_;
    uint32_t glName_ = 0;
    uint64_t uploadedInContext_ = 0;  // GLContext generation of glName_
    bool ownsGlName_ = true;
    bool smooth_ = true;
    bool opaque_ = false;
    PixelBounds visible_;
    bool samplingDirty_ = false;
};

}  // namespace eng
