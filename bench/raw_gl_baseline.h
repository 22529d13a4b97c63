#pragma once
// What the raw OpenGL ES 2 baseline is made of, shared by the benchmarks that draw the renderer's
// quads again without it.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "eng/renderer.h"

namespace bench_support {

// A shader stage compiled from its source; the benchmarks check the picture, not the log.
inline GLuint compileShader(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// An index buffer of two triangles a quad and a vertex buffer sized for `quadCount` quads, both
// bound.
inline void createQuadBuffers(size_t quadCount, GLuint buffers[2]) {
    std::vector<uint16_t> indices(quadCount * 6);
    for (size_t q = 0; q < quadCount; ++q) {
        const auto b = uint16_t(q * 4);
        const uint16_t quad[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::copy(quad, quad + 6, &indices[q * 6]);
    }
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quadCount * sizeof(eng::Quad)), nullptr,
                 GL_DYNAMIC_DRAW);
}

}  // namespace bench_support
