#pragma once
// Paints the placeholder pictures: a few anti-aliased shapes and a short label per picture,
// written as 8-bit RGBA PNG files.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

enum class ShapeKind { Rect, Round, Ellipse, Star, Diamond, Triangle, Arrow, Label };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    uint32_t rgba = 0xffffffff;
    // Box in pixels from the picture's top left; a width of 0 means the whole picture.
    float x = 0, y = 0, w = 0, h = 0;
    float line = 0;      // > 0: only an outline of this width
    bool flat = false;   // no shading and no darker rim
    std::string text;    // Label only
    float textSize = 0;  // Label only; 0 picks a size that fits
};

struct PictureSpec {
    std::string path;  // below the asset root
    int width = 0, height = 0;
    std::vector<Shape> shapes;
    std::string declaredAt;  // "file:line" or the first layout using it
};

class PicturePainter {
  public:
    explicit PicturePainter(std::string fontPath);
    ~PicturePainter();
    PicturePainter(const PicturePainter&) = delete;
    PicturePainter& operator=(const PicturePainter&) = delete;

    bool fontLoaded() const { return face_ != nullptr; }
    // PNG bytes of the picture; empty on failure.
    std::vector<uint8_t> paint(const PictureSpec& spec);

  private:
    void paintLabel(std::vector<float>& rgba, int width, int height, const Shape& shape);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

// The placeholder for a picture that no manifest declares: a rounded tile in a colour drawn
// from its name, labelled with the file's stem.
PictureSpec placeholderPicture(const std::string& path, const std::string& name, int width,
                               int height);

}  // namespace assetgen
