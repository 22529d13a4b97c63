#pragma once
// One page of the demo's shots: each shot shrunk to a thumbnail with its name beneath, in the
// order the shots were taken, five to a row.

#include <cstdint>
#include <string>
#include <vector>

namespace app {

class ContactSheet {
  public:
    static constexpr int kColumns = 5;
    static constexpr int kThumbWidth = 240;
    static constexpr int kLabelHeight = 24;
    static constexpr int kGap = 8;

    // `rgba` is a frame of `width` x `height` pixels, top row first.
    void add(std::string label, int width, int height, const std::vector<uint8_t>& rgba);
    bool empty() const { return thumbs_.empty(); }
    // Writes the page as PNG; false, with a log line, when it cannot. Labels are drawn with the
    // system's DejaVu Sans; without it the page has none, and a log line says so.
    bool write(const std::string& file) const;

  private:
    struct Thumb {
        std::string label;
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
    };
    std::vector<Thumb> thumbs_;
};

}  // namespace app
