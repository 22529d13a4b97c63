#pragma once
// Renders the SVG picture sources with librsvg into 8-bit RGBA PNG files. Text in pictures is set
// only with the font files handed to useOnlyFonts, so that the same sources give the same bytes
// whatever fonts the machine has.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Makes these font files the only fonts text in pictures can use, the first one preferred and
// the others taking the characters it lacks. Call it once, before any rendering; false with
// `error` naming the file that cannot be loaded.
bool useOnlyFonts(const std::vector<std::string>& fontFiles, std::string& error);

struct RenderedPicture {
    std::vector<uint8_t> png;  // empty when the source is wrong
    int width = 0, height = 0;
    std::string error;  // what is wrong with the source
};

// The picture at the SVG's own width and height, which must be whole pixels from 1 to 4096.
// Thread-safe: each call parses and renders on its own.
RenderedPicture renderSvg(std::string_view svg);

// The SVG of the labelled tile that stands in for a picture no source draws: a rounded tile in a
// colour drawn from its name, labelled with the file's stem.
std::string placeholderSvg(const std::string& name, int width, int height);

}  // namespace assetgen
