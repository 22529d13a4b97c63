#pragma once
// A node that shows a picture, or a rectangle of one. Its content size is the size of the
// rectangle shown. Colour and opacity (the node's, cascaded when enabled) tint the picture.
// A picture that cannot be loaded leaves an empty sprite: it draws nothing and has size 0,
// and the cache has already logged it and reported a `missing` event.

#include <string>
#include <string_view>

#include "eng/node.h"
#include "eng/renderer.h"

namespace eng {

class ShaderProgram;
class Texture;

class Sprite : public Node {
  public:
    // An empty sprite, to be given a texture later.
    static Sprite* create();
    // The picture by file name, found through the search paths.
    static Sprite* create(std::string_view picture);
    static Sprite* createWithTexture(Texture* texture);

    // Shows the whole picture; content size becomes the picture size. A missing picture keeps
    // what the sprite showed before.
    void setTexture(std::string_view picture);
    void setTexture(Texture* texture);
    Texture* texture() const { return texture_; }
    // The file name as the code gave it ("" when the texture came from elsewhere).
    const std::string& pictureName() const { return pictureName_; }

    // In picture pixels, origin at the picture's top-left corner. Sets the content size.
    void setTextureRect(const Rect& rect);
    Rect textureRect() const { return textureRect_; }
    void setFlippedX(bool flipped) {
        flippedX_ = flipped;
        quadDirty_ = true;
    }
    void setFlippedY(bool flipped) {
        flippedY_ = flipped;
        quadDirty_ = true;
    }
    void setContentSize(Size size) override;
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc blendFunc() const { return blend_; }
    // Null is the standard textured program. Retained.
    void setProgram(ShaderProgram* program);
    ShaderProgram* program() const { return program_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // The quad as it would be drawn with `nodeToWorld`, tinted by the displayed colour.
    Quad makeQuad(const AffineTransform& nodeToWorld) const;

    // Used by eng::create.
    Sprite() = default;
    bool init() override;
    bool init(std::string_view picture);
    bool init(Texture* texture);

  protected:
    ~Sprite() override;

  private:
    void showTexture(Texture* texture);
    Quad makeQuad(const AffineTransform& nodeToWorld, Color3B tint, unsigned alpha) const;

    Texture* texture_ = nullptr;        // retained
    ShaderProgram* program_ = nullptr;  // retained
    std::string pictureName_;
    Rect textureRect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_;

    // The quad last drawn and what it was made from: a sprite that neither it nor any ancestor
    // moved, recoloured or faded since sends the same vertices again without making them.
    // Everything else a quad depends on is the sprite's own and marks it dirty when set.
    Quad quad_;
    AffineTransform quadTransform_;
    Color4B quadShade_;  // the displayed colour and opacity
    bool quadDirty_ = true;
};

}  // namespace eng
