#pragma once
// Screen capture: the frame buffer, as drawn at the end of the current frame, written as a PNG.
// The file is written under a temporary name and renamed into place, so a failed capture
// (unwritable folder, full disk) leaves no partial picture behind.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

using CaptureCompletion = std::function<void(bool succeeded, const std::string& fullPath)>;

// Captures after the current frame is drawn (the frame is drawn even if nothing else needs
// it). `fileName` is relative to the writable folder, or an absolute path taken as given.
// The completion runs once, on the engine thread, after the `capture` event {file, ok}.
void captureScreen(CaptureCompletion completion, std::string_view fileName);

// Writes top-row-first RGBA (premultiplied, as the frame holds it) to `fullPath` as a PNG,
// through a temporary file in the same folder. False, with a log line, on any failure.
bool writePng(const std::string& fullPath, int width, int height, const uint8_t* rgba);

}  // namespace eng
