#include "eng/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "eng/gl_context.h"
#include "eng/log.h"
#include "eng/node.h"
#include "eng/shader_program.h"
#include "eng/texture.h"

namespace eng {

namespace {

// 16-bit indices reach 65536 vertices; longer batches are drawn in pieces of this many quads.
constexpr size_t kMaxQuadsPerDraw = 65536 / 4;

// Column-major, as GL wants it. Maps x from 0..width to -1..1, and y likewise with the origin at
// the bottom left: at width 800, x = 0 gives -1, 400 gives 0 and 800 gives 1.
std::array<float, 16> orthographic(float width, float height) {
    return {2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
}

enum class Kind : uint8_t { Quads, Custom, Target };

struct Command {
    Kind kind = Kind::Quads;
    float z = 0;
    uint32_t sequence = 0;
    QuadMaterial material;
    ColorMask mask;
    uint32_t first = 0;  // quads: first quad; custom: index of the work; target: group index
    uint32_t count = 0;
};

struct Target {
    uint32_t framebuffer = 0;
    int width = 0;
    int height = 0;
    std::array<float, 16> projection{};
    bool clear = false;
    Color4F clearColor;
    ColorMask clearMask;
};

// A rectangle in a target's pixels, origin bottom left.
struct PixelBox {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left >= right || bottom >= top; }
};

PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

// One draw call's worth of consecutive quads, or a command that is not a quad.
struct Step {
    Kind kind = Kind::Quads;
    uint32_t texture = 0;
    ShaderProgram* program = nullptr;
    BlendFunc blend;
    ColorMask mask;
    // Every fragment opaque and the blend writing the source as it is: drawn with blending
    // off, the same pixels for less of the rasteriser's time.
    bool opaque = false;
    uint32_t first = 0;  // quads: first quad in the group's staging; otherwise as Command
    uint32_t count = 0;
    // Quads whose pictures have transparent margins, with a blend that keeps what is below
    // where the picture is transparent, change pixels only inside this box: the rasteriser is
    // kept to it (scissor), so the margins cost nothing.
    bool clipped = false;
    PixelBox visible;
};

// Everything queued for one target. Groups are reused from one render to the next, so clear()
// empties the vectors and leaves the target fields for beginTarget() or render() to set.
struct Group {
    Target target;
    std::vector<Command> commands;
    std::vector<uint32_t> order;
    // The quads in drawing order. While they sit in one unbroken run of the queue's storage
    // (the usual case: nothing re-sorted, no other target in between) they are uploaded from
    // there; otherwise they are copied into `staging`.
    std::vector<Quad> staging;
    bool contiguous = true;
    uint32_t runStart = 0;
    uint32_t runEnd = 0;
    std::vector<Step> steps;

    uint32_t uploadCount() const {
        return contiguous ? runEnd - runStart : uint32_t(staging.size());
    }

    void clear() {
        commands.clear();
        order.clear();
        staging.clear();
        contiguous = true;
        runStart = runEnd = 0;
        steps.clear();
    }
};

bool g_skipsUnseen = true;
bool g_opaqueUnblended = true;
bool g_clipsTransparentMargins = true;

bool isOpaqueColor(const Quad& quad) {
    return quad.bottomLeft.color.a == 255 && quad.bottomRight.color.a == 255 &&
           quad.topLeft.color.a == 255 && quad.topRight.color.a == 255;
}

// With a fully opaque source these blends give the source itself.
bool writesSourceWhenOpaque(const BlendFunc& blend) {
    return (blend.src == BlendFactor::One || blend.src == BlendFactor::SrcAlpha) &&
           (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::Zero);
}

bool isTransparent(const Quad& quad) {
    const auto zero = [](const QuadVertex& vertex) {
        return vertex.color.r == 0 && vertex.color.g == 0 && vertex.color.b == 0 &&
               vertex.color.a == 0;
    };
    return zero(quad.bottomLeft) && zero(quad.bottomRight) && zero(quad.topLeft) &&
           zero(quad.topRight);
}

// Clip space is -1..1 on both axes; a quad whose corners all lie beyond one edge covers no
// pixel of the target.
bool isOutsideView(const Quad& quad, const std::array<float, 16>& projection) {
    const QuadVertex* corners[4] = {&quad.bottomLeft, &quad.bottomRight, &quad.topLeft,
                                    &quad.topRight};
    // Each flag means that all corners so far lie beyond that edge. Corners beyond different edges
    // do not count together: a large quad can have all of them outside and still cross the view.
    bool left = true, right = true, below = true, above = true;
    for (const QuadVertex* corner : corners) {
        const float x = projection[0] * corner->position.x + projection[4] * corner->position.y +
                        projection[12];
        const float y = projection[1] * corner->position.x + projection[5] * corner->position.y +
                        projection[13];
        left = left && x <= -1.0f;
        right = right && x >= 1.0f;
        below = below && y <= -1.0f;
        above = above && y >= 1.0f;
    }
    return left || right || below || above;
}

// An axis-aligned quad in a fully opaque colour over the whole view: with an opaque picture,
// the standard program and a blend that writes the source as it is, it hides all drawn before.
bool coversView(const Quad& quad, const std::array<float, 16>& projection) {
    if (!isOpaqueColor(quad))
        return false;
    const bool axisAligned = quad.bottomLeft.position.x == quad.topLeft.position.x &&
                             quad.bottomRight.position.x == quad.topRight.position.x &&
                             quad.bottomLeft.position.y == quad.bottomRight.position.y &&
                             quad.topLeft.position.y == quad.topRight.position.y;
    if (!axisAligned || projection[1] != 0.0f || projection[4] != 0.0f)
        return false;
    const auto clipX = [&](float x) { return projection[0] * x + projection[12]; };
    const auto clipY = [&](float y) { return projection[5] * y + projection[13]; };
    const float x0 = clipX(quad.bottomLeft.position.x), x1 = clipX(quad.bottomRight.position.x);
    const float y0 = clipY(quad.bottomLeft.position.y), y1 = clipY(quad.topLeft.position.y);
    return std::min(x0, x1) <= -1.0f && std::max(x0, x1) >= 1.0f && std::min(y0, y1) <= -1.0f &&
           std::max(y0, y1) >= 1.0f;
}

Vec2 toPixels(Vec2 design, const std::array<float, 16>& projection, int width, int height) {
    const float x = projection[0] * design.x + projection[4] * design.y + projection[12];
    const float y = projection[1] * design.x + projection[5] * design.y + projection[13];
    return {(x + 1.0f) * 0.5f * float(width), (y + 1.0f) * 0.5f * float(height)};
}

PixelBox boxAround(const Vec2* points, size_t count) {
    PixelBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (size_t i = 1; i < count; ++i) {
        box.left = std::min(box.left, points[i].x);
        box.right = std::max(box.right, points[i].x);
        box.bottom = std::min(box.bottom, points[i].y);
        box.top = std::max(box.top, points[i].y);
    }
    return box;
}

// Where a quad of `picture` can change a pixel of the target: the image of the picture's visible
// pixels -- widened by what linear sampling reaches from them -- within the quad. A quad that is
// not a parallelogram mapping its texture coordinates affinely gets its whole box.
PixelBox visiblePixels(const Quad& quad, const Texture& picture, const Target& target) {
    const QuadVertex& bl = quad.bottomLeft;
    const QuadVertex& br = quad.bottomRight;
    const QuadVertex& tl = quad.topLeft;
    const QuadVertex& tr = quad.topRight;
    const auto pixels = [&target](Vec2 design) {
        return toPixels(design, target.projection, target.width, target.height);
    };
    const Vec2 corners[4] = {pixels(bl.position), pixels(br.position), pixels(tl.position),
                             pixels(tr.position)};
    const PixelBox whole = boxAround(corners, 4);
    const Vec2 acrossTex = br.texCoord - bl.texCoord;
    const Vec2 upTex = tl.texCoord - bl.texCoord;
    const float det = acrossTex.x * upTex.y - acrossTex.y * upTex.x;
    const Vec2 texGap = tr.texCoord - (br.texCoord + upTex);
    const Vec2 positionGap = tr.position - (br.position + (tl.position - bl.position));
    const bool affine = std::abs(texGap.x) < 1e-4f && std::abs(texGap.y) < 1e-4f &&
                        std::abs(positionGap.x) < 0.01f && std::abs(positionGap.y) < 0.01f;
    if (!affine || std::abs(det) < 1e-12f)
        return whole;
    const Texture::PixelBounds bounds = picture.visibleBounds();
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return {};
    // A linearly sampled texel reaches half a texel beyond itself; one and a half is ample.
    constexpr float kReach = 1.5f;
    const float w = float(picture.pixelsWide()), h = float(picture.pixelsHigh());
    const Vec2 texCorners[4] = {bl.texCoord, br.texCoord, tl.texCoord, tr.texCoord};
    const PixelBox texBox = boxAround(texCorners, 4);
    const float s0 = std::max(texBox.left, (float(bounds.left) - kReach) / w);
    const float s1 = std::min(texBox.right, (float(bounds.right) + kReach) / w);
    const float t0 = std::max(texBox.bottom, (float(bounds.top) - kReach) / h);
    const float t1 = std::min(texBox.top, (float(bounds.bottom) + kReach) / h);
    if (s0 >= s1 || t0 >= t1)
        return {};
    const Vec2 across = br.position - bl.position;
    const Vec2 up = tl.position - bl.position;
    const auto at = [&](float s, float t) {
        const Vec2 d{s - bl.texCoord.x, t - bl.texCoord.y};
        const float alongAcross = (d.x * upTex.y - d.y * upTex.x) / det;
        const float alongUp = (acrossTex.x * d.y - acrossTex.y * d.x) / det;
        return pixels(bl.position + across * alongAcross + up * alongUp);
    };
    const Vec2 seen[4] = {at(s0, t0), at(s1, t0), at(s0, t1), at(s1, t1)};
    const PixelBox box = boxAround(seen, 4);
    return {std::max(box.left, whole.left), std::max(box.bottom, whole.bottom),
            std::min(box.right, whole.right), std::min(box.top, whole.top)};
}

bool hasTransparentMargin(const Texture& picture) {
    const Texture::PixelBounds bounds = picture.visibleBounds();
    return bounds.left > 0 || bounds.top > 0 || bounds.right < picture.pixelsWide() ||
           bounds.bottom < picture.pixelsHigh();
}

}  // namespace

void Renderer::setClipsTransparentMargins(bool on) {
    g_clipsTransparentMargins = on;
}

bool Renderer::clipsTransparentMargins() {
    return g_clipsTransparentMargins;
}

void Renderer::setSkipsUnseen(bool on) {
    g_skipsUnseen = on;
}

bool Renderer::skipsUnseen() {
    return g_skipsUnseen;
}

void Renderer::setOpaqueUnblended(bool on) {
    g_opaqueUnblended = on;
}

bool Renderer::opaqueUnblended() {
    return g_opaqueUnblended;
}

struct Renderer::Impl {
    std::vector<Group> groups{1};
    size_t groupCount = 1;
    std::vector<size_t> open{0};
    // The queued quads are the first quadsQueued; the vector only grows, so a steady frame
    // neither allocates nor initialises quads it then overwrites.
    std::vector<Quad> quads;
    size_t quadsQueued = 0;
    std::vector<std::function<void()>> customs;
    uint32_t sequence = 0;

    uint64_t contextGeneration = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    size_t vertexCapacityQuads = 0;
    // Which group's quads the buffer holds now. A nested target may overwrite them, and the
    // pointer comparison in drawBatch() then brings the outer group's quads back.
    const Group* vertexBufferHolds = nullptr;
    Texture* white = nullptr;
    ShaderProgram* standard = nullptr;

    const Target* executing = nullptr;
    // Grows with every bindTarget() and goes to ShaderProgram::use() with the projection, so one
    // value does not stand for two different bindings.
    uint64_t projectionStamp = 0;

    // GL state as last set here; invalid after custom commands, which may change anything.
    bool stateKnown = false;
    GLuint boundTexture = 0;
    BlendFunc boundBlend;
    bool blending = true;
    bool scissoring = false;
    std::array<int, 4> scissorBox{};
    ColorMask boundMask;
    uint32_t attributesAt = std::numeric_limits<uint32_t>::max();

    Stats stats;
    std::vector<Batch>* recording = nullptr;

    ~Impl() {
        if (white != nullptr)
            white->release();
        if (standard != nullptr)
            standard->release();
        if (contextGeneration == GLContext::generation() && vertexBuffer != 0) {
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
        }
    }

    Group& current() { return groups[open.back()]; }

    // Numbers the command in the order of calls, which settles ties in z when sorting.
    void push(Command command) {
        command.sequence = sequence++;
        current().commands.push_back(command);
    }

    void reset() {
        for (size_t i = 0; i < groupCount; ++i)
            groups[i].clear();
        groupCount = 1;
        open.assign(1, 0);
        quadsQueued = 0;
        customs.clear();
        sequence = 0;
    }

    void ensureObjects() {
        if (white == nullptr) {
            white = Texture::createWithPixels(1, 1, {255, 255, 255, 255}, "white");
            white->retain();
            standard = ShaderProgram::createFromSources(ShaderProgram::standardVertexSource(),
                                                        ShaderProgram::standardFragmentSource(),
                                                        "standard textured program");
            standard->retain();
        }
    }

    void ensureResources() {
        ensureObjects();
        // A new context knows none of the old buffers, so they are made afresh without deleting
        // the old names.
        if (contextGeneration == GLContext::generation() && vertexBuffer != 0)
            return;
        contextGeneration = GLContext::generation();
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        // The two triangles of a quad share its diagonal: quad 1 uses 4, 5, 6 and 6, 5, 7. The
        // last quad, 16383, starts at 65532 and ends at 65535, the top of the 16-bit range.
        std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
        for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
            const auto base = uint16_t(q * 4);
            // bottom-left, bottom-right, top-left, top-right
            const uint16_t quad[6] = {base,
                                      uint16_t(base + 1),
                                      uint16_t(base + 2),
                                      uint16_t(base + 2),
                                      uint16_t(base + 1),
                                      uint16_t(base + 3)};
            std::memcpy(&indices[q * 6], quad, sizeof quad);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
        // The new vertex buffer has no storage yet; a capacity of zero makes the next upload with
        // quads allocate it.
        vertexCapacityQuads = 0;
        vertexBufferHolds = nullptr;
        stateKnown = false;
    }

    void bindTarget(const Target& target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        executing = &target;
        ++projectionStamp;
    }

    void prepareState() {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        scissoring = false;
        scissorBox = {-1, -1, -1, -1};
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        blending = true;
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glEnableVertexAttribArray(ShaderProgram::kPositionLocation);
        glEnableVertexAttribArray(ShaderProgram::kColorLocation);
        glEnableVertexAttribArray(ShaderProgram::kTexCoordLocation);
        boundTexture = 0;
        attributesAt = std::numeric_limits<uint32_t>::max();
        glBlendFunc(GLenum(boundBlend.src), GLenum(boundBlend.dst));
        glColorMask(boundMask.red, boundMask.green, boundMask.blue, boundMask.alpha);
        stateKnown = true;
    }

    // Custom commands and whoever draws after a frame find blending on and no scissor, as they
    // always have.
    void blendAsBefore() {
        if (!blending) {
            glEnable(GL_BLEND);
            blending = true;
        }
        stopScissoring();
    }

    void stopScissoring() {
        if (scissoring) {
            glDisable(GL_SCISSOR_TEST);
            scissoring = false;
        }
    }

    // A clipped step's visible box in whole pixels, a pixel wider all round than the box for the
    // rounding of the rasteriser's edges, within the target; the whole target for other steps.
    // Zero wide or high when nothing of the step can be seen.
    static std::array<int, 4> scissorBoxOf(const Step& step, const Target& target) {
        if (!step.clipped)
            return {0, 0, target.width, target.height};
        if (step.visible.empty())
            return {0, 0, 0, 0};
        const int left = std::max(0, int(std::floor(step.visible.left)) - 1);
        const int bottom = std::max(0, int(std::floor(step.visible.bottom)) - 1);
        const int right = std::min(target.width, int(std::ceil(step.visible.right)) + 1);
        const int top = std::min(target.height, int(std::ceil(step.visible.top)) + 1);
        return {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
    }

    void scissorTo(const std::array<int, 4>& box, const Target& target) {
        const bool whole =
            box[0] == 0 && box[1] == 0 && box[2] == target.width && box[3] == target.height;
        if (whole != !scissoring) {
            if (whole)
                glDisable(GL_SCISSOR_TEST);
            else
                glEnable(GL_SCISSOR_TEST);
            scissoring = !whole;
        }
        if (scissoring && box != scissorBox) {
            glScissor(box[0], box[1], box[2], box[3]);
            scissorBox = box;
        }
    }

    void upload(const Group& group) {
        const size_t count = group.uploadCount();
        const Quad* source =
            group.contiguous ? quads.data() + group.runStart : group.staging.data();
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (count > vertexCapacityQuads) {
            // Doubling keeps slow growth from reallocating each time: a capacity of 100 becomes
            // 200 for 120 quads, but 300 for 300.
            vertexCapacityQuads = std::max(count, vertexCapacityQuads * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacityQuads * sizeof(Quad)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        if (count > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(Quad)), source);
        }
        vertexBufferHolds = &group;
        attributesAt = std::numeric_limits<uint32_t>::max();
    }

    // Fills the order with command indices and sorts them only when some z drops below the one
    // before. For z of 0, 5, 5, 0 the result is 0, 3, 1, 2, so equal depths keep their order of
    // calls.
    void sortOrder(Group& group) {
        group.order.resize(group.commands.size());
        bool sorted = true;
        for (uint32_t i = 0; i < group.order.size(); ++i) {
            group.order[i] = i;
            if (i > 0 && group.commands[i].z < group.commands[i - 1].z)
                sorted = false;
        }
        if (sorted)
            return;
        // Sorting indices on (z, sequence) is a stable sort that needs no scratch memory.
        const auto& commands = group.commands;
        std::sort(group.order.begin(), group.order.end(), [&commands](uint32_t a, uint32_t b) {
            if (commands[a].z != commands[b].z)
                return commands[a].z < commands[b].z;
            return commands[a].sequence < commands[b].sequence;
        });
    }

    // Adds a command's quads to what will be uploaded. Offsets handed out earlier stay valid when
    // the run breaks: with a run from 10 up to 14, a command starting at 20 first copies those
    // four quads to the front of the staging and then lands at offset 4, just as it would have in
    // the run.
    void appendQuads(Group& group, const Command& command) {
        if (group.contiguous) {
            if (group.runEnd == group.runStart) {
                group.runStart = group.runEnd = command.first;
            }
            if (command.first == group.runEnd) {
                group.runEnd += command.count;
                return;
            }
            group.staging.assign(quads.begin() + group.runStart, quads.begin() + group.runEnd);
            group.contiguous = false;
        }
        group.staging.insert(group.staging.end(), quads.begin() + command.first,
                             quads.begin() + command.first + command.count);
    }

    // What the standard program makes of a command's quads -- its vertices land where the
    // projection puts them, its colour is the texture times the vertex colour -- in one pass,
    // each quad looked at only as long as an answer is still open.
    struct QuadsSeen {
        // Each quad transparent over a blend that keeps what is below, or off the view.
        bool showNothing = false;
        // Each quad opaque, with a blend that then writes the source as it is.
        bool opaque = false;
        // The blend leaves the pixel below as it is where the source is transparent black.
        bool keepsBelow = false;
    };
    QuadsSeen look(const Command& command, const Target& target) const {
        const QuadMaterial& material = command.material;
        const BlendFactor dst = material.blend.dst;
        const bool keepsBelow = dst == BlendFactor::OneMinusSrcAlpha || dst == BlendFactor::One;
        const bool opaquePicture = material.texture == nullptr || material.texture->isOpaque();
        QuadsSeen seen{g_skipsUnseen,
                       g_opaqueUnblended && opaquePicture && writesSourceWhenOpaque(material.blend),
                       keepsBelow};
        const Quad* first = quads.data() + command.first;
        for (const Quad* quad = first; quad != first + command.count; ++quad) {
            if (seen.opaque && !isOpaqueColor(*quad))
                seen.opaque = false;
            if (seen.showNothing && !(keepsBelow && isTransparent(*quad)) &&
                !isOutsideView(*quad, target.projection))
                seen.showNothing = false;
            if (!seen.showNothing && !seen.opaque)
                break;
        }
        return seen;
    }

    PixelBox visibleBox(const Command& command, const Texture& picture,
                        const Target& target) const {
        PixelBox box;
        const Quad* first = quads.data() + command.first;
        for (const Quad* quad = first; quad != first + command.count; ++quad)
            box = unite(box, visiblePixels(*quad, picture, target));
        return box;
    }

    bool hidesAllBelow(const Command& command, const Target& target) const {
        const QuadMaterial& material = command.material;
        const bool standardProgram = material.program == nullptr || material.program == standard;
        const bool opaquePicture = material.texture == nullptr || material.texture->isOpaque();
        if (command.kind != Kind::Quads || !writesSourceWhenOpaque(material.blend) ||
            !standardProgram || !opaquePicture || !(command.mask == ColorMask::all()))
            return false;
        const Quad* first = quads.data() + command.first;
        return std::any_of(first, first + command.count,
                           [&](const Quad& quad) { return coversView(quad, target.projection); });
    }

    // Where in the group's order the quads start that something opaque drawn later over the whole
    // view hides, and where that cover is; both the order's size when nothing covers the view.
    // Hiding stops at a custom command or a target before the cover: they may read the pixels.
    std::pair<size_t, size_t> hiddenRange(const Group& group) const {
        const size_t none = group.order.size();
        if (!g_skipsUnseen)
            return {none, none};
        size_t cover = none;
        // Searches from the top, so the last cover wins. For quads A, a custom command, quads B,
        // cover C and quads D the result is {2, 3}: only B is dropped, since the callback may look
        // at A.
        for (size_t i = group.order.size(); i-- > 0;) {
            if (hidesAllBelow(group.commands[group.order[i]], group.target)) {
                cover = i;
                break;
            }
        }
        if (cover == none)
            return {none, none};
        size_t from = cover;
        while (from > 0 && group.commands[group.order[from - 1]].kind == Kind::Quads)
            --from;
        return {from, cover};
    }

    void planSteps(Group& group) {
        const auto [hiddenFrom, hiddenTo] = hiddenRange(group);
        for (size_t position = 0; position < group.order.size(); ++position) {
            const Command& command = group.commands[group.order[position]];
            stats.commands += 1;
            if (command.kind != Kind::Quads) {
                group.steps.push_back(
                    {command.kind, 0, nullptr, {}, {}, false, command.first, 0, false, {}});
                continue;
            }
            if (position >= hiddenFrom && position < hiddenTo) {
                stats.skippedQuads += command.count;
                continue;
            }
            Texture* texture =
                command.material.texture != nullptr ? command.material.texture : white;
            const uint32_t glTexture = texture->glName();
            if (glTexture == 0)
                continue;
            ShaderProgram* program = command.material.program;
            if (program == nullptr || !program->build())
                program = standard;
            const QuadsSeen seen = program == standard ? look(command, group.target) : QuadsSeen{};
            if (seen.showNothing) {
                stats.skippedQuads += command.count;
                continue;
            }
            const uint32_t first = group.uploadCount();
            appendQuads(group, command);
            stats.quads += command.count;
            const bool opaque = seen.opaque;
            const bool clipped = program == standard && seen.keepsBelow &&
                                 g_clipsTransparentMargins && hasTransparentMargin(*texture);
            const PixelBox visible =
                clipped ? visibleBox(command, *texture, group.target) : PixelBox{};
            if (!group.steps.empty()) {
                // A run is cut by its state only, never by opacity: a run with a translucent
                // quad in it keeps blending for all of it, so there are no more draw calls.
                Step& last = group.steps.back();
                if (last.kind == Kind::Quads && last.texture == glTexture &&
                    last.program == program && last.blend == command.material.blend &&
                    last.mask == command.mask) {
                    last.count += command.count;
                    last.opaque = last.opaque && opaque;
                    last.clipped = last.clipped && clipped;
                    last.visible = unite(last.visible, visible);
                    continue;
                }
            }
            group.steps.push_back({Kind::Quads, glTexture, program, command.material.blend,
                                   command.mask, opaque, first, command.count, clipped, visible});
        }
    }

    void drawBatch(const Group& group, const Step& step) {
        if (!stateKnown)
            prepareState();
        if (vertexBufferHolds != &group)
            upload(group);
        const Target& target = *executing;
        const std::array<int, 4> scissor = scissorBoxOf(step, target);
        if (scissor[2] == 0 || scissor[3] == 0)
            return;
        if (recording != nullptr) {
            Batch batch;
            batch.framebuffer = target.framebuffer;
            batch.width = target.width;
            batch.height = target.height;
            batch.projection = target.projection;
            batch.texture = step.texture;
            batch.standardProgram = step.program == standard;
            batch.blend = step.blend;
            batch.blending = !step.opaque;
            batch.mask = step.mask;
            batch.scissor = scissor;
            const Quad* source =
                group.contiguous ? quads.data() + group.runStart : group.staging.data();
            batch.quads.assign(source + step.first, source + step.first + step.count);
            recording->push_back(std::move(batch));
        }
        // Every batch: a custom command before it may have changed the program's uniforms.
        if (!step.program->use(target.projection, projectionStamp))
            return;
        if (boundTexture != step.texture) {
            glBindTexture(GL_TEXTURE_2D, step.texture);
            boundTexture = step.texture;
        }
        if (blending == step.opaque) {
            if (step.opaque)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
            blending = !step.opaque;
        }
        if (!(boundBlend == step.blend)) {
            glBlendFunc(GLenum(step.blend.src), GLenum(step.blend.dst));
            boundBlend = step.blend;
        }
        if (!(boundMask == step.mask)) {
            glColorMask(step.mask.red, step.mask.green, step.mask.blue, step.mask.alpha);
            boundMask = step.mask;
        }
        scissorTo(scissor, target);
        for (uint32_t done = 0; done < step.count;) {
            const uint32_t first = step.first + done;
            const auto count = uint32_t(std::min<size_t>(step.count - done, kMaxQuadsPerDraw));
            if (attributesAt != first) {
                const auto* base = reinterpret_cast<const char*>(size_t(first) * sizeof(Quad));
                glVertexAttribPointer(ShaderProgram::kPositionLocation, 2, GL_FLOAT, GL_FALSE,
                                      sizeof(QuadVertex), base + offsetof(QuadVertex, position));
                glVertexAttribPointer(ShaderProgram::kColorLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                      sizeof(QuadVertex), base + offsetof(QuadVertex, color));
                glVertexAttribPointer(ShaderProgram::kTexCoordLocation, 2, GL_FLOAT, GL_FALSE,
                                      sizeof(QuadVertex), base + offsetof(QuadVertex, texCoord));
                attributesAt = first;
            }
            glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
            stats.drawCalls += 1;
            done += count;
        }
    }

    void execute(size_t groupIndex) {
        Group& group = groups[groupIndex];
        const Target& target = group.target;
        bindTarget(target);
        if (target.clear) {
            // The scissor of the draw call before a target would cut its clear short.
            stopScissoring();
            const ColorMask& m = target.clearMask;
            glColorMask(m.red, m.green, m.blue, m.alpha);
            boundMask = m;
            glClearColor(target.clearColor.r, target.clearColor.g, target.clearColor.b,
                         target.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            if (recording != nullptr) {
                Batch batch;
                batch.framebuffer = target.framebuffer;
                batch.width = target.width;
                batch.height = target.height;
                batch.projection = target.projection;
                batch.clear = true;
                batch.clearColor = target.clearColor;
                batch.mask = m;
                recording->push_back(std::move(batch));
            }
        }
        sortOrder(group);
        planSteps(group);
        stateKnown = false;           // planning uploads textures, which changes the bound texture
        vertexBufferHolds = nullptr;  // the staging was rebuilt just now
        for (const Step& step : group.steps) {
            switch (step.kind) {
                case Kind::Quads:
                    drawBatch(group, step);
                    break;
                case Kind::Custom:
                    blendAsBefore();
                    customs[step.first]();
                    stateKnown = false;
                    vertexBufferHolds = nullptr;
                    break;
                case Kind::Target:
                    execute(step.first);
                    bindTarget(target);
                    stateKnown = false;
                    break;
            }
        }
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

// The caller owns the vector and must keep it alive while it is set here; null stops the
// recording.
void Renderer::recordBatches(std::vector<Batch>* batches) {
    impl_->recording = batches;
}

void Renderer::setFrameTarget(uint32_t framebuffer, int widthPixels, int heightPixels) {
    frameFramebuffer_ = framebuffer;
    frameWidth_ = widthPixels;
    frameHeight_ = heightPixels;
    // The target lives in the current context: pictures too large for it are refused from here on.
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    Texture::setMaxSide(maxTextureSize);
}

void Renderer::addQuads(const QuadMaterial& material, float globalZ, const Quad* quads,
                        size_t count) {
    if (count == 0)
        return;
    Quad* space = addQuads(material, globalZ, count);
    std::copy(quads, quads + count, space);
}

void Renderer::closeRun() {
    if (run_.next != nullptr)
        impl_->quadsQueued = size_t(run_.next - impl_->quads.data());
    run_ = {};
}

Quad* Renderer::addQuadsToNewRun(const QuadMaterial& material, float globalZ, size_t count) {
    closeRun();
    Impl& impl = *impl_;
    const auto first = uint32_t(impl.quadsQueued);
    impl.quadsQueued += count;
    if (impl.quads.size() < impl.quadsQueued)
        impl.quads.resize(std::max(impl.quadsQueued, impl.quads.size() * 2));
    // Quads right after quads of the same material, z-order and mask join their command: the
    // sort keeps them together whatever it does, and the plan then looks at one command, not
    // at one a sprite.
    std::vector<Command>& commands = impl.current().commands;
    const bool joins = !commands.empty() && commands.back().kind == Kind::Quads &&
                       commands.back().z == globalZ && commands.back().material == material &&
                       commands.back().mask == colorMask_ &&
                       commands.back().first + commands.back().count == first;
    if (joins)
        commands.back().count += uint32_t(count);
    else
        impl.push({Kind::Quads, globalZ, 0, material, colorMask_, first, uint32_t(count)});
    Quad* space = impl.quads.data() + first;
    run_ = {material, globalZ, &commands.back().count, space + count,
            impl.quads.size() - impl.quadsQueued};
    return space;
}

void Renderer::setColorMask(ColorMask mask) {
    closeRun();
    colorMask_ = mask;
}

void Renderer::addCustom(float globalZ, std::function<void()> command) {
    closeRun();
    const auto index = uint32_t(impl_->customs.size());
    impl_->customs.push_back(std::move(command));
    impl_->push({Kind::Custom, globalZ, 0, {}, colorMask_, index, 0});
}

void Renderer::beginTarget(uint32_t framebuffer, int width, int height, const Color4F* clear,
                           float globalZ) {
    closeRun();
    Impl& impl = *impl_;
    if (impl.groupCount == impl.groups.size())
        impl.groups.emplace_back();
    const size_t index = impl.groupCount++;
    Target& target = impl.groups[index].target;
    target.framebuffer = framebuffer;
    target.width = width;
    target.height = height;
    target.projection = orthographic(float(width), float(height));
    target.clear = clear != nullptr;
    if (clear != nullptr)
        target.clearColor = *clear;
    target.clearMask = colorMask_;
    impl.push({Kind::Target, globalZ, 0, {}, colorMask_, uint32_t(index), 0});
    impl.open.push_back(index);
}

void Renderer::endTarget() {
    closeRun();
    if (impl_->open.size() <= 1) {
        log("renderer: endTarget without a matching beginTarget");
        return;
    }
    impl_->open.pop_back();
}

void Renderer::render() {
    closeRun();
    Impl& impl = *impl_;
    if (impl.open.size() > 1) {
        log("renderer: an off-screen target was begun and not ended; ending it now");
        impl.open.resize(1);
    }
    impl.ensureResources();
    impl.stats = {};
    Target& root = impl.groups[0].target;
    root.framebuffer = frameFramebuffer_;
    root.width = frameWidth_;
    root.height = frameHeight_;
    root.projection = orthographic(designSize_.width, designSize_.height);
    impl.stateKnown = false;
    impl.execute(0);
    impl.blendAsBefore();
    root.clear = false;
    impl.executing = nullptr;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    impl.boundMask = ColorMask::all();
    stats_ = impl.stats;
    impl.reset();
}

void Renderer::renderFrame(Node* root, float fadeDarkness) {
    setColorMask(ColorMask::all());
    Target& rootTarget = impl_->groups[0].target;
    rootTarget.clear = true;
    rootTarget.clearColor = clearColor_;
    rootTarget.clearMask = ColorMask::all();
    if (root != nullptr)
        root->visit(*this, AffineTransform::identity());
    setColorMask(ColorMask::all());
    if (fadeDarkness > 0.0f) {
        const auto alpha = uint8_t(std::clamp(fadeDarkness, 0.0f, 1.0f) * 255.0f + 0.5f);
        const Color4B shade{0, 0, 0, alpha};
        const float w = designSize_.width, h = designSize_.height;
        const Quad overlay{{{0, 0}, shade, {0, 1}},
                           {{w, 0}, shade, {1, 1}},
                           {{0, h}, shade, {0, 0}},
                           {{w, h}, shade, {1, 0}}};
        // Above everything, whatever z-order the scene uses.
        addQuads(QuadMaterial{}, std::numeric_limits<float>::infinity(), &overlay, 1);
    }
    render();
    // A frame ends as a swap would end it: without a window nothing else hands the driver its
    // commands, and a software driver then keeps every frame's work queued.
    glFinish();
    ++framesDrawn_;
}

// Within a callback this reads the target being drawn; otherwise it binds the frame and leaves it
// bound. Rows come bottom first, and rgba must hold width * height * 4 bytes.
void Renderer::readPixels(int x, int y, int width, int height, uint8_t* rgba) const {
    if (impl_->executing == nullptr)
        glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void Renderer::readFrameBottomUp(std::vector<uint8_t>& rgba) const {
    rgba.resize(size_t(frameWidth_) * 4 * size_t(frameHeight_));
    if (rgba.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameWidth_, frameHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

std::vector<uint8_t> Renderer::readFrame() const {
    const size_t row = size_t(frameWidth_) * 4;
    std::vector<uint8_t> bottomUp;
    readFrameBottomUp(bottomUp);
    if (bottomUp.empty())
        return bottomUp;
    std::vector<uint8_t> topDown(bottomUp.size());
    for (int y = 0; y < frameHeight_; ++y) {
        std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(frameHeight_ - 1 - y) * row], row);
    }
    return topDown;
}

// Points to sixteen floats inside the renderer's own storage. Outside render() they are the
// frame's projection as the last render() left it. Read them before beginning another target,
// which can move the groups.
const float* Renderer::currentProjection() const {
    return impl_->executing != nullptr ? impl_->executing->projection.data()
                                       : impl_->groups[0].target.projection.data();
}

ShaderProgram* Renderer::standardProgram() {
    impl_->ensureObjects();
    return impl_->standard;
}

}  // namespace eng
