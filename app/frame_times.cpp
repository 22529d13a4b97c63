#include "frame_times.h"

#include <time.h>

#include "eng/classic_numbers.h"
#include "eng/renderer.h"

namespace app {

namespace {

double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

std::unique_ptr<FrameTimes> FrameTimes::open(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot write the frame times " + path;
        return nullptr;
    }
    std::fputs("frame\tend_s\twall_ms\tcpu_ms\tproc_cpu_ms\tdrawn\tquads\tskipped\tdraw_calls\n",
               file);
    return std::unique_ptr<FrameTimes>(new FrameTimes(file));
}

FrameTimes::~FrameTimes() {
    std::fclose(file_);
}

void FrameTimes::begin(const eng::Renderer* renderer) {
    framesDrawnBefore_ = renderer != nullptr ? renderer->framesDrawn() : 0;
    cpuStart_ = seconds(CLOCK_THREAD_CPUTIME_ID);
    processCpuStart_ = seconds(CLOCK_PROCESS_CPUTIME_ID);
    wallStart_ = seconds(CLOCK_MONOTONIC);
}

void FrameTimes::afterStep(const eng::Renderer* renderer) {
    drawn_ = renderer != nullptr && renderer->framesDrawn() != framesDrawnBefore_;
    quads_ = drawn_ ? renderer->lastStats().quads : 0;
    skipped_ = drawn_ ? renderer->lastStats().skippedQuads : 0;
    drawCalls_ = drawn_ ? renderer->lastStats().drawCalls : 0;
}

void FrameTimes::end(uint64_t frame) {
    const double wallEnd = seconds(CLOCK_MONOTONIC);
    const double cpuEnd = seconds(CLOCK_THREAD_CPUTIME_ID);
    const double processCpuEnd = seconds(CLOCK_PROCESS_CPUTIME_ID);
    eng::ClassicNumbers classic;
    std::fprintf(file_, "%llu\t%.6f\t%.3f\t%.3f\t%.3f\t%d\t%zu\t%zu\t%zu\n",
                 static_cast<unsigned long long>(frame), seconds(CLOCK_REALTIME),
                 (wallEnd - wallStart_) * 1e3, (cpuEnd - cpuStart_) * 1e3,
                 (processCpuEnd - processCpuStart_) * 1e3, drawn_ ? 1 : 0, quads_, skipped_,
                 drawCalls_);
}

}  // namespace app
