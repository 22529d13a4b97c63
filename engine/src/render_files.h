#pragma once
// How the renderer's loaders find and read their files.

#include <string>
#include <string_view>

namespace eng::render_files {

// The full path of a file name on the search paths; "" when there is none.
std::string find(std::string_view fileName);
bool readText(const std::string& fullPath, std::string& text);

}  // namespace eng::render_files
