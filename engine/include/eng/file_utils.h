#pragma once
// Where files come from and where they go. Assets are read-only and found through an ordered list
// of search paths: the asset root itself first, then every added path in the order it was added,
// so a bare name such as "soundOn.png" is found in whichever folder holds it first. What the game
// writes (settings, captures, downloads) goes to the writable folder, a setting of the host.
// Engine thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileUtils {
  public:
    static FileUtils& instance();

    // The root of the asset tree and the first search path. Relative search paths are resolved
    // against it at lookup time, so the root may be set before or after they are added.
    void setAssetRoot(std::string_view root);
    const std::string& assetRoot() const { return assetRoot_; }

    // Appends a search path (relative to the asset root, or absolute). Adding a path that is
    // already on the list changes nothing, so it keeps its first position.
    void addSearchPath(std::string_view path);
    // Drops every added path; the asset root stays.
    void clearSearchPaths();
    // Every search path in lookup order as a directory ending in '/', the asset root first.
    std::vector<std::string> searchPaths() const;

    // The first existing file named `name` in search-path order; an absolute name is taken as it
    // is. "" when no such file exists.
    std::string fullPathForFilename(std::string_view name) const;
    bool isFileExist(std::string_view name) const;
    // The whole file, found as fullPathForFilename finds it; empty when missing or unreadable
    // (an unreadable file also gets a log line).
    std::vector<uint8_t> readBytes(std::string_view name) const;
    std::string readText(std::string_view name) const;

    // The writable folder, ending in '/'. Until the host sets one it is
    // $XDG_DATA_HOME/<program name>/ (or ~/.local/share/<program name>/), created on first use.
    const std::string& writablePath();
    // Sets the writable folder and creates it (with its parents) when missing. Returns false,
    // with a log line, when it cannot be created; the folder is set all the same so that the
    // failure shows up where files are written.
    bool setWritablePath(std::string_view path);

    // Back to a fresh state: no asset root, no search paths, the default writable folder.
    static void reset();

  private:
    FileUtils() = default;
    std::string resolve(const std::string& searchPath) const;

    std::string assetRoot_;
    std::vector<std::string> searchPaths_;  // as given to addSearchPath
    std::string writablePath_;
};

// Creates `path` and every missing parent. True when the folder exists afterwards.
bool createDirectories(std::string_view path);

// Temporary files carry the id of the process writing them ("NAME.tmp-PID", "NAME.part-PID"):
// true when that process is another one still running, so its file is a write in progress.
bool isAnotherRunningProcess(long pid);

// The folder of the running program's own file, so an installed or unpacked copy finds what it
// ships beside itself; empty where the platform cannot tell.
std::string executableFolder();

// `relative` taken from the running program's folder when something exists there, else "".
std::string besideExecutable(std::string_view relative);

}  // namespace eng
