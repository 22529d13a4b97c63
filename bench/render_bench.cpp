// One frame of N sprites from 8 textures at 960 x 640, headless, drawn by the renderer and, as
// the baseline, by raw OpenGL ES 2 with one draw call per texture. Both finish the GL work
// (glFinish) inside the timed loop, so the figures are real drawing, not queued commands.
// The sprites are in texture order, the order a scene built from sprite sheets has, so both
// sides draw the same picture.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "eng/gl_context.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/shader_program.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "raw_gl_baseline.h"

// Every allocation of the program is counted, to show that a steady frame makes none.
std::atomic<size_t> allocations{0};

// The replacements pair malloc with free themselves; g++ cannot see that and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The calling thread's CPU time: the renderer's own work (and the driver's on this thread), which
// wall time hides behind the rasteriser's threads.
double threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Main-thread CPU a frame, as a counter beside the wall time.
class MainThreadCpu {
  public:
    explicit MainThreadCpu(benchmark::State& state) : state_(state) {}
    void start() { began_ = threadCpuMicroseconds(); }
    void stop() {
        state_.counters["mainThreadCpuUs"] =
            benchmark::Counter((threadCpuMicroseconds() - began_) / double(state_.iterations()));
    }

  private:
    benchmark::State& state_;
    double began_ = 0;
};

// One timed frame, in a function of its own, so that the frames alone can be counted in
// instructions, which load does not change (valgrind --tool=callgrind
// --toggle-collect='*timedFrame*'; one instance of it for each side).
template <class Frame>
[[gnu::noinline]] void timedFrame(const Frame& frame) {
    frame();
}

constexpr int kTextures = 8;
constexpr int kTextureSize = 32;

struct Scene {
    eng::Node* root = nullptr;
    std::vector<eng::Quad> quads;     // the same quads, in drawing order, for the baseline
    std::vector<int> firstOfTexture;  // kTextures + 1 entries
};

eng::HeadlessGLContext& context() {
    static std::unique_ptr<eng::HeadlessGLContext> shared =
        eng::HeadlessGLContext::create(960, 640);
    if (!shared) {
        std::fprintf(stderr, "no headless GL context\n");
        std::abort();
    }
    return *shared;
}

std::vector<eng::Texture*>& textures() {
    static std::vector<eng::Texture*> all = [] {
        std::vector<eng::Texture*> made;
        for (int t = 0; t < kTextures; ++t) {
            std::vector<uint8_t> rgba(kTextureSize * kTextureSize * 4);
            for (int y = 0; y < kTextureSize; ++y) {
                for (int x = 0; x < kTextureSize; ++x) {
                    // A disc with a soft edge, so blending does real work.
                    const float dx = x - 15.5f, dy = y - 15.5f;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    const auto a = uint8_t(d < 14 ? 255 : d < 16 ? (16 - d) * 127 : 0);
                    uint8_t* p = &rgba[size_t(y * kTextureSize + x) * 4];
                    p[0] = uint8_t((t * 37 % 256) * a / 255);
                    p[1] = uint8_t((t * 91 % 256) * a / 255);
                    p[2] = uint8_t((255 - t * 23) * a / 255);
                    p[3] = a;
                }
            }
            eng::Texture* texture =
                eng::Texture::createWithPixels(kTextureSize, kTextureSize, std::move(rgba));
            texture->retain();
            made.push_back(texture);
        }
        return made;
    }();
    return all;
}

Scene buildScene(int count) {
    Scene scene;
    scene.root = eng::Node::create();
    scene.root->retain();
    uint32_t seed = 12345;
    auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    for (int t = 0; t <= kTextures; ++t)
        scene.firstOfTexture.push_back(count * t / kTextures);
    for (int i = 0; i < count; ++i) {
        const int t = i * kTextures / count;
        eng::Sprite* sprite = eng::Sprite::createWithTexture(textures()[size_t(t)]);
        sprite->setPosition(16 + next(928), 16 + next(608));
        sprite->setRotation(next(360));
        scene.root->addChild(sprite);
        scene.quads.push_back(sprite->makeQuad(sprite->nodeToWorldTransform()));
    }
    return scene;
}

void rendererFrame(benchmark::State& state) {
    context().makeCurrent();
    eng::Renderer renderer;
    renderer.setFrameTarget(context().framebuffer(), 960, 640);
    Scene scene = buildScene(int(state.range(0)));
    renderer.renderFrame(scene.root, 0);  // first frame uploads the textures
    glFinish();
    const size_t allocationsBefore = allocations.load();
    MainThreadCpu cpu(state);
    cpu.start();
    for (auto _ : state) {
        timedFrame([&] {
            renderer.renderFrame(scene.root, 0);
            glFinish();
        });
    }
    cpu.stop();
    state.counters["drawCalls"] = double(renderer.lastStats().drawCalls);
    state.counters["allocationsPerFrame"] =
        double(allocations.load() - allocationsBefore) / double(state.iterations());
    scene.root->release();
}

std::vector<uint8_t> readFrame() {
    std::vector<uint8_t> rgba(960 * 640 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, context().framebuffer());
    glReadPixels(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// What the renderer draws of the scene, to check that the baseline draws the same.
std::vector<uint8_t> rendererPicture(const Scene& scene) {
    eng::Renderer renderer;
    renderer.setFrameTarget(context().framebuffer(), 960, 640);
    renderer.renderFrame(scene.root, 0);
    return readFrame();
}

void rawGlesFrame(benchmark::State& state) {
    context().makeCurrent();
    Scene scene = buildScene(int(state.range(0)));
    GLuint program = glCreateProgram();
    glAttachShader(program, bench_support::compileShader(
                                GL_VERTEX_SHADER, eng::ShaderProgram::standardVertexSource()));
    glAttachShader(program, bench_support::compileShader(
                                GL_FRAGMENT_SHADER, eng::ShaderProgram::standardFragmentSource()));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);
    const float projection[16] = {2.0f / 960, 0, 0,  0, 0,  2.0f / 640, 0, 0,
                                  0,          0, -1, 0, -1, -1,         0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    std::vector<GLuint> names;
    for (eng::Texture* t : textures())
        names.push_back(t->glName());
    const size_t count = scene.quads.size();
    GLuint buffers[2];
    bench_support::createQuadBuffers(count, buffers);
    const auto stride = GLsizei(sizeof(eng::QuadVertex));
    // Each texture's quads start at vertex 0 of their own range, so the driver fetches only the
    // vertices a draw call uses.
    auto pointAttributesAt = [stride](size_t firstQuad) {
        const auto* base = reinterpret_cast<const char*>(firstQuad * sizeof(eng::Quad));
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(eng::QuadVertex, position));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(eng::QuadVertex, color));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(eng::QuadVertex, texCoord));
    };
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindFramebuffer(GL_FRAMEBUFFER, context().framebuffer());
    glViewport(0, 0, 960, 640);
    auto drawFrame = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count * sizeof(eng::Quad)),
                        scene.quads.data());
        for (int t = 0; t < kTextures; ++t) {
            const int first = scene.firstOfTexture[size_t(t)];
            const int quads = scene.firstOfTexture[size_t(t) + 1] - first;
            if (quads == 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, names[size_t(t)]);
            pointAttributesAt(size_t(first));
            glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    };
    drawFrame();
    if (readFrame() != rendererPicture(scene)) {
        state.SkipWithError("the baseline does not draw the renderer's picture");
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glUseProgram(program);
    for (GLuint a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindFramebuffer(GL_FRAMEBUFFER, context().framebuffer());
    glViewport(0, 0, 960, 640);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    MainThreadCpu cpu(state);
    cpu.start();
    for (auto _ : state)
        timedFrame(drawFrame);
    cpu.stop();
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    scene.root->release();
}

BENCHMARK(rendererFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawGlesFrame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
