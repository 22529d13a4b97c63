/*
 * Counts GL context constructions and destructions, so a changed generation number shows that
 * contexts came or went.
 */
#include <atomic>

#include "eng/gl_context.h"

namespace eng {

namespace {
std::atomic<uint64_t> contextGeneration{0};
}

GLContext::GLContext() {
    ++contextGeneration;
}

GLContext::~GLContext() {
    ++contextGeneration;
}

uint64_t GLContext::generation() {
    return contextGeneration.load();
}

}  // namespace eng
