/*
 * Writes a tab-separated line of timings and drawing counts per measured frame. A frame is
 * measured by calling begin, afterStep and end in that order: begin stores the starting clocks and
 * the count of frames drawn, afterStep notes what was drawn, and end writes the differences. After
 * the first failed write the failure is reported once and no further lines are written.
 */
#include "frame_times.h"

#include <time.h>

#include <cerrno>
#include <cstring>

#include "eng/classic_numbers.h"
#include "eng/renderer.h"
#include "notice.h"

namespace app {

namespace {

// A double still resolves a present-day CLOCK_REALTIME value to under a microsecond, enough for
// the six decimals of end_s.
double seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

// `error` must not be null, since both failure paths write to it.
std::unique_ptr<FrameTimes> FrameTimes::open(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot write the frame times " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Line by line, so a write that fails (a full disk) is noticed in the frame it fails in,
    // and one that cannot be made at all before the run starts.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    if (std::fputs(
            "frame\tend_s\twall_ms\tcpu_ms\tproc_cpu_ms\tdrawn\tquads\tskipped\tdraw_calls\n",
            file) < 0 ||
        std::fflush(file) != 0) {
        *error = "cannot write the frame times " + path + ": " + std::strerror(errno);
        std::fclose(file);
        return nullptr;
    }
    return std::unique_ptr<FrameTimes>(new FrameTimes(file, path));
}

FrameTimes::~FrameTimes() {
    if (std::fclose(file_) != 0)
        reportFailure();
}

// Reads errno, so it has to be called straight after the call that failed.
void FrameTimes::reportFailure() {
    if (failed_)
        return;
    failed_ = true;
    notice("quillmarr: cannot write the frame times " + path_ + ": " + std::strerror(errno) +
           "; the rest of the run goes unmeasured");
}

void FrameTimes::begin(const eng::Renderer* renderer) {
    framesDrawnBefore_ = renderer != nullptr ? renderer->framesDrawn() : 0;
    cpuStart_ = seconds(CLOCK_THREAD_CPUTIME_ID);
    processCpuStart_ = seconds(CLOCK_PROCESS_CPUTIME_ID);
    // The wall clock is read last here and first in end, which keeps the other clock readings out
    // of the wall time.
    wallStart_ = seconds(CLOCK_MONOTONIC);
}

void FrameTimes::afterStep(const eng::Renderer* renderer) {
    // Without a new frame the renderer's last figures would belong to an earlier one, so zeros are
    // noted instead. A null renderer counts as not drawn, which also guards the lines below.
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
    if (failed_)
        return;
    // Durations come from the monotonic clock, so setting the system time shifts end_s but not
    // wall_ms. The factor turns seconds into milliseconds: 0.0167 prints as 16.700.
    if (std::fprintf(file_, "%llu\t%.6f\t%.3f\t%.3f\t%.3f\t%d\t%zu\t%zu\t%zu\n",
                     static_cast<unsigned long long>(frame), seconds(CLOCK_REALTIME),
                     (wallEnd - wallStart_) * 1e3, (cpuEnd - cpuStart_) * 1e3,
                     (processCpuEnd - processCpuStart_) * 1e3, drawn_ ? 1 : 0, quads_, skipped_,
                     drawCalls_) < 0) {
        reportFailure();
    }
}

}  // namespace app
