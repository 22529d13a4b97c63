/*
 * Finds and reads files by name and prepares the folder the program writes to. A relative name is
 * tried under the asset root, then under each search path in the order added, and the first
 * regular file wins; isFileExist, readBytes and readText all go through that lookup. The settings
 * live in one shared FileUtils, and its folders are stored with a trailing slash so that paths can
 * be joined by plain concatenation. A missing or unreadable file gives an empty result.
 */
#include "eng/file_utils.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "eng/log.h"

namespace eng {
namespace {

// An empty path stays empty: as a prefix it means the working folder, while a lone slash would
// mean the root of the file system.
std::string withTrailingSlash(std::string_view path) {
    std::string result(path);
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

bool isRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts, while a folder does not.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// With HOME=/home/u and a program called demo this gives /home/u/.local/share/demo/. Without a
// usable variable it gives "./", which setWritablePath turns into an absolute path.
std::string defaultWritablePath() {
    std::string base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Relative values of XDG_DATA_HOME are to be ignored, as the base-directory rules say.
    if (dataHome != nullptr && isAbsolute(dataHome)) {
        base = dataHome;
    } else if (home != nullptr && isAbsolute(home)) {
        base = std::string(home) + "/.local/share";
    } else {
        return "./";
    }
    return withTrailingSlash(base) + program_invocation_short_name + "/";
}

FileUtils* gInstance = nullptr;

}  // namespace

// Signal 0 sends nothing and only tests whether the process exists; EPERM means it does but may
// not be signalled. Zero and negative numbers are refused first, since kill takes them as process
// groups.
bool isAnotherRunningProcess(long pid) {
    return pid > 0 && pid != long(::getpid()) && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool createDirectories(std::string_view path) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path), error);
    // Asks for the outcome instead of using the result of create_directories, which is false when
    // the folder was already there.
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

std::string executableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return self.parent_path().string();
}

std::string besideExecutable(std::string_view relative) {
    const std::string folder = executableFolder();
    if (folder.empty())
        return {};
    std::error_code error;
    // The ".." parts are resolved by text alone: /opt/app/bin with ../share gives /opt/app/share.
    const std::filesystem::path candidate =
        (std::filesystem::path(folder) / std::filesystem::path(relative)).lexically_normal();
    return std::filesystem::exists(candidate, error) ? candidate.string() : std::string();
}

FileUtils& FileUtils::instance() {
    if (gInstance == nullptr)
        gInstance = new FileUtils();
    return *gInstance;
}

// Clears the shared object in place, so references from instance() stay valid. With the writable
// path empty, the next writablePath() call chooses the default again.
void FileUtils::reset() {
    FileUtils& files = instance();
    files.assetRoot_.clear();
    files.searchPaths_.clear();
    files.writablePath_.clear();
}

void FileUtils::setAssetRoot(std::string_view root) {
    assetRoot_ = withTrailingSlash(root);
}

void FileUtils::addSearchPath(std::string_view path) {
    std::string entry = withTrailingSlash(path);
    // An empty entry would resolve to the asset root, which is searched first anyway. The slash is
    // added before the duplicate check, so "img" and "img/" count as one.
    if (entry.empty())
        return;
    if (std::find(searchPaths_.begin(), searchPaths_.end(), entry) != searchPaths_.end())
        return;
    searchPaths_.push_back(std::move(entry));
}

void FileUtils::clearSearchPaths() {
    searchPaths_.clear();
}

// Resolved at each lookup, so relative search paths follow a later change of the asset root.
std::string FileUtils::resolve(const std::string& searchPath) const {
    return isAbsolute(searchPath) ? searchPath : assetRoot_ + searchPath;
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::vector<std::string> paths;
    paths.reserve(searchPaths_.size() + 1);
    paths.push_back(assetRoot_);
    for (const std::string& path : searchPaths_)
        paths.push_back(resolve(path));
    return paths;
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (name.empty())
        return {};
    // An absolute name is taken as it stands and never looked for under the search paths.
    if (isAbsolute(name)) {
        std::string path(name);
        return isRegularFile(path) ? path : std::string{};
    }
    std::string candidate = assetRoot_ + std::string(name);
    if (isRegularFile(candidate))
        return candidate;
    for (const std::string& searchPath : searchPaths_) {
        candidate = resolve(searchPath);
        candidate += name;
        if (isRegularFile(candidate))
            return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(std::string_view name) const {
    return !fullPathForFilename(name).empty();
}

std::vector<uint8_t> FileUtils::readBytes(std::string_view name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty())
        return {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        logf("files: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error, so only ferror tells them apart, and it
    // must be asked before the file is closed. Bytes read before an error are thrown away.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        logf("files: cannot read %s", path.c_str());
        return {};
    }
    return bytes;
}

std::string FileUtils::readText(std::string_view name) const {
    std::vector<uint8_t> bytes = readBytes(name);
    return std::string(bytes.begin(), bytes.end());
}

// Chosen and created on first use. The path is returned even if the folder could not be created;
// that failure is only logged.
const std::string& FileUtils::writablePath() {
    if (writablePath_.empty())
        setWritablePath(defaultWritablePath());
    return writablePath_;
}

bool FileUtils::setWritablePath(std::string_view path) {
    // Files written there are found again by lookups that take a relative path as one under the
    // asset root: a relative folder (a relative or missing HOME) is fixed against the working
    // folder once, here.
    std::string folder(path.empty() ? std::string_view(".") : path);
    if (!isAbsolute(folder)) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (!error)
            folder = absolute.lexically_normal().string();
    }
    // Stored before the folder is created, so the new path is in force even when the result is
    // false.
    writablePath_ = withTrailingSlash(folder);
    if (createDirectories(writablePath_))
        return true;
    logf("files: cannot create the writable folder %s", writablePath_.c_str());
    return false;
}

}  // namespace eng
