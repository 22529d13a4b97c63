#pragma once
// How the renderer's loaders find and read their files.

#include <string>
#include <string_view>

namespace eng::render_files {

// The full path of a file name on the search paths; "" when there is none.
std::string find(std::string_view fileName);
bool readText(const std::string& fullPath, std::string& text);
// A name in the writable folder; an absolute path as it is.
std::string writableFile(std::string_view fileName);

}  // namespace eng::render_files
