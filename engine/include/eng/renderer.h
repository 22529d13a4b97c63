#pragma once
// Draws a node tree with OpenGL ES 2. A frame has three phases:
//   1. queue: the tree is visited and every node submits commands (quads, custom work);
//   2. sort: commands are ordered by global z-order, ties keeping scene order;
//   3. execute: consecutive quads sharing texture, program, blend and colour mask become one
//      draw call; custom commands run where they sit in the order; the fade overlay comes last.
//      A draw call whose quads are all opaque pictures in opaque colours, with a blend that then
//      writes the source as it is, goes with blending off: the same pixels, far cheaper to fill
//      for a software rasteriser.
// Commands queued between beginTarget and endTarget draw into an off-screen target; the whole
// group executes at its place in the parent's order. render() executes what is queued now,
// outside a frame (a pixel test draws and reads back synchronously this way).
// The renderer does not own the GL context; whoever does (the headless context, a window)
// makes it current and tells the renderer which framebuffer a frame goes to.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "eng/math.h"

namespace eng {

class Node;
class ShaderProgram;
class Texture;

// The GL blend factors by their GL values, so this header needs no GL headers.
enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SrcColor = 0x0300,
    OneMinusSrcColor = 0x0301,
    SrcAlpha = 0x0302,
    OneMinusSrcAlpha = 0x0303,
    DstAlpha = 0x0304,
    OneMinusDstAlpha = 0x0305,
    DstColor = 0x0306,
    OneMinusDstColor = 0x0307,
};

// Colours are premultiplied everywhere (textures and vertex colours), so "normal" blending is
// One / OneMinusSrcAlpha and additive is One / One.
struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    static constexpr BlendFunc premultipliedAlpha() { return {}; }
    static constexpr BlendFunc additive() { return {BlendFactor::One, BlendFactor::One}; }
    static constexpr BlendFunc opaque() { return {BlendFactor::One, BlendFactor::Zero}; }
    constexpr bool operator==(const BlendFunc&) const = default;
};

struct ColorMask {
    bool red = true, green = true, blue = true, alpha = true;
    static constexpr ColorMask all() { return {}; }
    constexpr bool operator==(const ColorMask&) const = default;
};

// Attribute locations 0, 1, 2 of every program (see shader_program.h).
struct QuadVertex {
    Vec2 position;  // world (design) units
    Color4B color;  // premultiplied
    Vec2 texCoord;  // 0..1, t = 0 at the top row of a picture
};

struct Quad {
    QuadVertex bottomLeft, bottomRight, topLeft, topRight;
};

// What a run of quads is drawn with. A null texture draws solid vertex colour; a null program
// is the standard textured program.
// No padding: the renderer compares materials by their bits.
struct QuadMaterial {
    Texture* texture = nullptr;
    ShaderProgram* program = nullptr;
    BlendFunc blend;

    constexpr QuadMaterial(Texture* t = nullptr, ShaderProgram* p = nullptr, BlendFunc b = {})
        : texture(t), program(p), blend(b) {}
    bool operator==(const QuadMaterial&) const = default;
};
static_assert(sizeof(QuadMaterial) == 2 * sizeof(void*) + sizeof(BlendFunc));

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- frames -------------------------------------------------------------------------------
    // Where frames go: a framebuffer object (0 is a window's own) and its size in pixels. The
    // context's maximum texture size becomes the bound on picture files (Texture::maxSide).
    void setFrameTarget(uint32_t framebuffer, int widthPixels, int heightPixels);
    uint32_t frameFramebuffer() const { return frameFramebuffer_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }
    // The design area stretched onto the whole frame (exact fit). 960 x 640 by default.
    void setDesignSize(Size design) { designSize_ = design; }
    Size designSize() const { return designSize_; }
    void setClearColor(Color4F color) { clearColor_ = color; }
    // Clears, draws `root` (may be null) and darkens everything by `fadeDarkness` (0..1).
    // Every frame starts with all colour channels writable.
    void renderFrame(Node* root, float fadeDarkness);

    // --- queueing (from Node::draw) -----------------------------------------------------------
    void addQuads(const QuadMaterial& material, float globalZ, const Quad* quads, size_t count);
    // Space for `count` quads to fill in place, valid until the next add.
    Quad* addQuads(const QuadMaterial& material, float globalZ, size_t count) {
        // Compared by their bits: the same bits are the same material and z-order.
        if (count == 1 && run_.room > 0 && std::memcmp(&run_.z, &globalZ, sizeof globalZ) == 0 &&
            std::memcmp(&run_.material, &material, sizeof material) == 0) {
            --run_.room;
            ++*run_.count;
            return run_.next++;
        }
        return addQuadsToNewRun(material, globalZ, count);
    }
    // Runs during execution, at its place in the order, with the current target bound.
    void addCustom(float globalZ, std::function<void()> command);
    // Commands queued from now on write only these channels (a clear of a target too).
    void setColorMask(ColorMask mask);
    ColorMask colorMask() const { return colorMask_; }

    // Commands queued until endTarget draw into `framebuffer` (width x height pixels, one
    // design unit per pixel, origin bottom left), cleared first when `clear` is given.
    void beginTarget(uint32_t framebuffer, int width, int height, const Color4F* clear,
                     float globalZ = 0.0f);
    void endTarget();
    // Executes everything queued so far and empties the queue.
    void render();

    // --- pixels -------------------------------------------------------------------------------
    // From the target being drawn into (inside a custom command) or else the frame: 8-bit
    // RGBA, rows from the bottom up, as GL stores them.
    void readPixels(int x, int y, int width, int height, uint8_t* rgba) const;
    // The whole last frame, top row first.
    std::vector<uint8_t> readFrame() const;
    // The whole last frame into `rgba` (resized to fit, its memory reused), rows from the bottom
    // up as GL stores them.
    void readFrameBottomUp(std::vector<uint8_t>& rgba) const;

    // The projection of the target being drawn into (column-major 4x4), for custom commands
    // that draw with programs of their own.
    const float* currentProjection() const;

    // The standard textured program (position, colour, texture coordinates).
    ShaderProgram* standardProgram();

    struct Stats {
        size_t commands = 0;
        size_t quads = 0;
        size_t drawCalls = 0;
        // Quads left out because they would not change a pixel (see setSkipsUnseen).
        size_t skippedQuads = 0;
    };
    // On by default: runs of quads that cannot change a pixel are not sent to GL -- drawn by the
    // standard program either fully transparent (every vertex colour zero) over a blend that
    // keeps what is below, or wholly outside the view -- nor quads of a target that a quad drawn
    // later hides: one over the whole view, axis-aligned, of an opaque picture (or none) in an
    // opaque colour, with the standard program and a blend that writes the source as it is
    // (custom commands and targets in between stop the hiding). Off draws everything, for
    // comparisons.
    static void setSkipsUnseen(bool on);
    static bool skipsUnseen();
    // On by default: a draw call of opaque quads goes with blending off (see above). Off blends
    // everything, for comparisons.
    static void setOpaqueUnblended(bool on);
    static bool opaqueUnblended();
    // On by default: a draw call of standard-program quads of pictures with transparent margins,
    // with a blend that keeps what is below a transparent source, is kept (scissored) to the
    // pixels its visible part can reach, so the rasteriser does not shade the margins. Off
    // shades every pixel of every quad, for comparisons.
    static void setClipsTransparentMargins(bool on);
    static bool clipsTransparentMargins();
    // What a frame sends to GL, in order, so a benchmark can send the same with raw GL: each
    // target's clear and each batch of quads with its state. Custom commands are not recorded.
    struct Batch {
        uint32_t framebuffer = 0;
        int width = 0, height = 0;
        std::array<float, 16> projection{};
        bool clear = false;  // a clear of the target (clearColor, mask), no quads
        Color4F clearColor;
        uint32_t texture = 0;  // GL name
        bool standardProgram = true;
        BlendFunc blend;
        bool blending = true;  // false: every fragment opaque, drawn with blending off
        ColorMask mask;
        // x, y, width, height in the target's pixels; the quads change no pixel outside it.
        std::array<int, 4> scissor{};
        std::vector<Quad> quads;
    };
    // Frames append to `batches` until this is called with null.
    void recordBatches(std::vector<Batch>* batches);

    // Totals of the last renderFrame or render.
    const Stats& lastStats() const { return stats_; }
    // How many times renderFrame has run, so a host can tell whether a step drew.
    uint64_t framesDrawn() const { return framesDrawn_; }

  private:
    // The command the last quads joined, while quads of the same material and z-order may join
    // it too, into room the queue has already: a sprite a frame then costs a comparison and a
    // copy. Anything else queued, a target begun or ended, a mask set or a frame rendered
    // closes it.
    struct OpenRun {
        QuadMaterial material;
        float z = 0;
        uint32_t* count = nullptr;
        Quad* next = nullptr;
        size_t room = 0;
    };
    Quad* addQuadsToNewRun(const QuadMaterial& material, float globalZ, size_t count);
    void closeRun();

    OpenRun run_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint32_t frameFramebuffer_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    Size designSize_{960, 640};
    Color4F clearColor_{0, 0, 0, 1};
    ColorMask colorMask_;
    Stats stats_;
    uint64_t framesDrawn_ = 0;
};

}  // namespace eng
