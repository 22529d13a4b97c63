// A real game frame both ways: each screen's main layout from the shipped asset tree, drawn by
// the renderer, and the very batches the renderer sent (recorded with Renderer::recordBatches)
// sent again with raw OpenGL ES 2 from one prepared vertex buffer, the clears included. Both
// finish the GL work (glFinish) inside the timed loop; the baseline must draw the same picture.

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/shader_program.h"
#include "raw_gl_baseline.h"

namespace {

// One layout a screen: the main menu, scene selection and every gameplay scene's main layout.
const char* const kLayouts[] = {
    "MainMenu.csb",      "SelectionScence.csb", "ClassRoom.csb",
    "ItemMagazine.csb",  "HairStyling.csb",     "Spa.csb",
    "MakeUp.csb",        "TailorShop.csb",      "ShoesMaking.csb",
    "JewalryMaking.csb", "PartyScene.csb",
};

// Built on first use and shared by all benchmarks here. Its 960x640 size is repeated in
// readFrame() and in both setFrameTarget() calls, so they must change together.
eng::HeadlessGLContext& context() {
    static std::unique_ptr<eng::HeadlessGLContext> shared = [] {
        auto made = eng::HeadlessGLContext::create(960, 640);
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setAssetRoot(QM_ASSET_DIR);
        for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop"})
            files.addSearchPath(path);
        return made;
    }();
    // Neither benchmark can draw without a context, so the whole run stops.
    if (!shared) {
        std::fprintf(stderr, "no headless GL context\n");
        std::abort();
    }
    return *shared;
}

// The caller owns one reference to the returned root and must release() it on every way out. If
// the layout cannot be created, the root stays empty and the frame shows none of it.
eng::Node* layoutFrame(const char* file) {
    eng::Node* root = eng::Node::create();
    if (eng::Node* layout = eng::Layout::createNode(file))
        root->addChild(layout);
    root->retain();
    return root;
}

// Reads the shared framebuffer as 960 * 640 * 4 = 2457600 bytes, four per pixel with no row
// padding. It leaves that framebuffer bound, and it must follow directly on the frame to be
// captured.
std::vector<uint8_t> readFrame() {
    std::vector<uint8_t> rgba(960 * 640 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, context().framebuffer());
    glReadPixels(0, 0, 960, 640, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// state.range(0) is the index into kLayouts. The tree does not change between iterations, so the
// counters from the last frame describe each timed one.
void rendererGameFrame(benchmark::State& state) {
    context().makeCurrent();
    eng::Renderer renderer;
    renderer.setFrameTarget(context().framebuffer(), 960, 640);
    eng::Node* root = layoutFrame(kLayouts[state.range(0)]);
    renderer.renderFrame(root, 0);  // the first frame uploads the pictures
    for (auto _ : state)
        renderer.renderFrame(root, 0);
    state.SetLabel(kLayouts[state.range(0)]);
    state.counters["quads"] = double(renderer.lastStats().quads);
    state.counters["drawCalls"] = double(renderer.lastStats().drawCalls);
    root->release();
}

// Records the batches of one renderer frame, checks that replaying them with plain GL gives the
// same pixels, and only then times the replay. Walking the tree and building batches are left out
// of the timed part, so the gap to rendererGameFrame shows what the renderer adds.
void rawGlesGameFrame(benchmark::State& state) {
    context().makeCurrent();
    eng::Renderer renderer;
    renderer.setFrameTarget(context().framebuffer(), 960, 640);
    eng::Node* root = layoutFrame(kLayouts[state.range(0)]);
    std::vector<eng::Renderer::Batch> batches;
    // This first frame gets the picture uploads out of the way before the one that is recorded.
    renderer.renderFrame(root, 0);
    renderer.recordBatches(&batches);
    renderer.renderFrame(root, 0);
    // Recording stops at once: the renderer was given the address of a local vector that is
    // destroyed before the renderer is.
    renderer.recordBatches(nullptr);
    const std::vector<uint8_t> expected = readFrame();
    for (const eng::Renderer::Batch& batch : batches) {
        // The replay has only the standard shaders, so a batch drawn with another program would
        // come out different. Clears use no program and pass. No GL objects exist yet, so the root
        // is all there is to release.
        if (!batch.clear && !batch.standardProgram) {
            state.SkipWithError("a batch of another program: not replayed");
            root->release();
            return;
        }
    }

    GLuint program = glCreateProgram();
    glAttachShader(program, bench_support::compileShader(
                                GL_VERTEX_SHADER, eng::ShaderProgram::standardVertexSource()));
    glAttachShader(program, bench_support::compileShader(
                                GL_FRAGMENT_SHADER, eng::ShaderProgram::standardFragmentSource()));
    // Locations take effect at link time, so they are bound before glLinkProgram. The numbers 0, 1
    // and 2 are the ones drawFrame enables and points at the vertex fields.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    const GLint projectionAt = glGetUniformLocation(program, "u_projection");

    std::vector<eng::Quad> quads;
    std::vector<size_t> firstQuad;
    for (const eng::Renderer::Batch& batch : batches) {
        // Remembers where each batch starts in the joined array: batches of 3, 0 and 5 quads start
        // at 0, 3 and 3, with 8 quads in total.
        firstQuad.push_back(quads.size());
        quads.insert(quads.end(), batch.quads.begin(), batch.quads.end());
    }
    GLuint buffers[2];
    bench_support::createQuadBuffers(quads.size(), buffers);
    const auto stride = GLsizei(sizeof(eng::QuadVertex));
    // One replayed frame. It sets up its own program, buffers and attributes each time, so it does
    // not depend on the state left by the renderer or by readFrame().
    auto drawFrame = [&] {
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // The vertices are uploaded anew for each frame, so that transfer is part of the measured
        // time.
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads.size() * sizeof(eng::Quad)),
                        quads.data());
        for (GLuint a = 0; a < 3; ++a)
            glEnableVertexAttribArray(a);
        glEnable(GL_BLEND);
        for (size_t i = 0; i < batches.size(); ++i) {
            const eng::Renderer::Batch& batch = batches[i];
            glBindFramebuffer(GL_FRAMEBUFFER, batch.framebuffer);
            glViewport(0, 0, batch.width, batch.height);
            // Set before the clear, because glClear obeys the colour mask too.
            glColorMask(batch.mask.red, batch.mask.green, batch.mask.blue, batch.mask.alpha);
            if (batch.clear) {
                glClearColor(batch.clearColor.r, batch.clearColor.g, batch.clearColor.b,
                             batch.clearColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                continue;
            }
            glUniformMatrix4fv(projectionAt, 1, GL_FALSE, batch.projection.data());
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            glBlendFunc(GLenum(batch.blend.src), GLenum(batch.blend.dst));
            // Blending follows the recorded flag batch by batch; the blend function alone does not
            // tell whether the renderer had it on.
            if (batch.blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            // A scissor box covering the whole target cuts nothing, so the test is turned off for
            // it.
            const std::array<int, 4> whole{0, 0, batch.width, batch.height};
            if (batch.scissor == whole) {
                glDisable(GL_SCISSOR_TEST);
            } else {
                glEnable(GL_SCISSOR_TEST);
                glScissor(batch.scissor[0], batch.scissor[1], batch.scissor[2], batch.scissor[3]);
            }
            // Indices are 16 bits wide and a quad has 4 vertices, so one draw reaches at most
            // 65536 / 4 = 16384 quads. A batch of 20000 is drawn as 16384 and then 3616.
            for (size_t done = 0; done < batch.quads.size(); done += 16384) {
                const size_t count = std::min<size_t>(batch.quads.size() - done, 16384);
                // A byte offset into the bound vertex buffer, passed as a pointer as GL expects.
                // Each draw uses the index buffer from its start, so the attribute pointers have
                // to move to the first quad of the piece.
                const auto* base =
                    reinterpret_cast<const char*>((firstQuad[i] + done) * sizeof(eng::Quad));
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                      base + offsetof(eng::QuadVertex, position));
                glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                      base + offsetof(eng::QuadVertex, color));
                glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                      base + offsetof(eng::QuadVertex, texCoord));
                glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
            }
        }
        // Put back so that the last batch's scissor box and mask do not limit a clear at the start
        // of the next replay.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Waits until the GL work is done; otherwise the loop would time little more than issuing
        // the calls.
        glFinish();
    };
    // An untimed replay for the comparison, which is exact to the byte. On a mismatch the timed
    // loop is not run, but the cleanup below still is.
    drawFrame();
    if (readFrame() != expected) {
        state.SkipWithError("the baseline does not draw the renderer's picture");
    } else {
        for (auto _ : state)
            drawFrame();
    }
    state.SetLabel(kLayouts[state.range(0)]);
    // Clears are counted here as well as draws.
    state.counters["batches"] = double(batches.size());
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    root->release();
}

// Real time: most of a frame is the rasteriser's threads, so the main thread's CPU alone would
// stretch each run many times over and still say little about the frame.
BENCHMARK(rendererGameFrame)
    ->DenseRange(0, std::size(kLayouts) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// DenseRange includes its upper end, hence the size minus one: indices 0 to 10 for the eleven
// layouts. The range matches rendererGameFrame's, so results with the same index belong together.
BENCHMARK(rawGlesGameFrame)
    ->DenseRange(0, std::size(kLayouts) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
