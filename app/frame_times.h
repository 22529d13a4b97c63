#pragma once
// --frame-times FILE: one line a frame with what the frame cost on this machine, for the
// benchmarks (scripts/bench.sh). Tab-separated, after one header line:
//   frame   the director's frame number
//   end_s   when the frame ended, seconds since the Unix epoch (so a launcher that noted its own
//           start can tell the time to the first frame)
//   wall_ms the frame's wall time: window events, the director's step and the present
//   cpu_ms  the engine thread's CPU time in it
//   proc_cpu_ms  the whole process's CPU time in it: the engine thread, the driver's
//           rasteriser threads and the picture decoders (a frame that waits on a busy machine
//           shows a long wall time but not more CPU)
//   drawn   1 when the frame was drawn
//   quads, skipped, draw_calls  the renderer's totals of a drawn frame (0 otherwise)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace eng {
class Renderer;
}

namespace app {

class FrameTimes {
  public:
    // Null, with the reason in `error`, when the file cannot be written.
    static std::unique_ptr<FrameTimes> open(const std::string& path, std::string* error);
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Around one frame; `renderer` may be null. afterStep comes right after the director's
    // step, before anything else draws over the frame.
    void begin(const eng::Renderer* renderer);
    void afterStep(const eng::Renderer* renderer);
    void end(uint64_t frame);

  private:
    FrameTimes(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    // Once: the measures stop at the first write that fails.
    void reportFailure();

    std::FILE* file_;
    std::string path_;
    bool failed_ = false;  // a write failed, and the log said so
    double wallStart_ = 0;
    double cpuStart_ = 0;
    double processCpuStart_ = 0;
    uint64_t framesDrawnBefore_ = 0;
    bool drawn_ = false;
    size_t quads_ = 0, skipped_ = 0, drawCalls_ = 0;
};

}  // namespace app
