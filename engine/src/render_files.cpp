/*
 * Gives loaders path lookup, whole-text reading and writable paths through the shared FileUtils
 * instance.
 */
#include "render_files.h"

#include "eng/file_utils.h"

namespace eng::render_files {

std::string find(std::string_view fileName) {
    if (fileName.empty())
        return {};
    return FileUtils::instance().fullPathForFilename(fileName);
}

bool readText(const std::string& fullPath, std::string& text) {
    // Tells a missing file, which leaves text untouched, from an empty one, which returns true.
    if (!FileUtils::instance().isFileExist(fullPath))
        return false;
    text = FileUtils::instance().readText(fullPath);
    return true;
}

std::string writableFile(std::string_view fileName) {
    if (!fileName.empty() && fileName.front() == '/')
        return std::string(fileName);
    return FileUtils::instance().writablePath() + std::string(fileName);
}

}  // namespace eng::render_files
