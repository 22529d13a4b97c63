#include "render_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace eng::render_files {

std::string find(std::string_view fileName) {
    std::error_code error;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, error))
        return {};
    return std::filesystem::absolute(fileName, error).lexically_normal().string();
}

bool readText(const std::string& fullPath, std::string& text) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace eng::render_files
