#pragma once
// Screen capture: the frame buffer, as drawn at the end of the current frame, written as a PNG.
// The file is written under a temporary name and renamed into place, so a failed capture
// (unwritable folder, full disk) leaves no partial picture behind.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

using CaptureCompletion = std::function<void(bool succeeded, const std::string& fullPath)>;

// Captures after the current frame is drawn (the frame is drawn even if nothing else needs
// it). `fileName` is relative to the writable folder, or an absolute path taken as given.
// The frame is read back then; the encoding and the write (with its fsync) are handed to the
// worker (eng::BackgroundWork), so the frame does not wait for them. The completion runs
// once, on the engine thread, after the `capture` event {file, ok}, both when the worker's
// report is settled: before the next frame, in the time of the frame that was captured.
void captureScreen(CaptureCompletion completion, std::string_view fileName);

// Writes top-row-first RGBA (premultiplied, as the frame holds it) to `fullPath` as a PNG,
// through a temporary file in the same folder. False, with a log line, on any failure.
bool writePng(const std::string& fullPath, int width, int height, const uint8_t* rgba);

// Writes PNGs as writePng does, from rows in either order; its working memory is kept from one
// picture to the next while it lives. One thread at a time.
class PngEncoder {
  public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;
    // `bottomUp`: the rows come bottom row first, as GL reads them back.
    bool write(const std::string& fullPath, int width, int height, const uint8_t* rgba,
               bool bottomUp);

  private:
    struct Buffers;
    struct Rows;
    bool write(const std::string& fullPath, const Rows& rows);
    static bool writeInPlace(const std::string& fullPath,
                             const std::vector<std::pair<const void*, size_t>>& parts);
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace eng
