#pragma once
// The persistent key/value store: a flat map from key to a bool, a 32-bit integer or a string,
// kept as a JSON object in the writable folder ("settings.json").
//
// Every write goes to disk before it returns, and the file on disk is always a whole store:
// the new contents go to "settings.json.tmp" (written, flushed, fsynced), the current file becomes
// "settings.json.bak", and the temporary file is renamed over the main one. A crash at any point
// leaves either the new store or the one before it readable; a leftover temporary file is never
// trusted. A main file that cannot be read is moved aside to "settings.json.corrupt-N" with a log
// line, and the store falls back to the backup, or starts empty when there is none.
//
// Writes happen on every touch of the game, so a write re-reads nothing and rewrites only one
// small file, and a write that changes nothing on disk is not written again. Every write, changed
// or not, is reported as a "set" event. Engine thread only.

#include <cstdint>
#include <string>
#include <string_view>

struct json_t;

namespace eng {

class SettingsStore {
  public:
    static SettingsStore& instance();

    static constexpr std::string_view kFileName = "settings.json";

    // A key that is absent, or holds a value of another type, reads as the default.
    bool getBool(std::string_view key, bool defaultValue = false);
    int getInt(std::string_view key, int defaultValue = 0);
    std::string getString(std::string_view key, std::string_view defaultValue = {});
    bool has(std::string_view key);

    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);

    // The store follows the writable folder: the first use after FileUtils::setWritablePath
    // reads the store of the new folder. reloadFromDisk reads the current folder's file again,
    // as a restart of the program would.
    void reloadFromDisk();
    // The file the store is kept in.
    std::string filePath();

    // False after a write that could not reach the disk (full or read-only folder); the value
    // is kept in memory and the next write tries again.
    bool isSavedToDisk() const { return saved_; }

  private:
    SettingsStore() = default;
    void ensureOpen();
    void load(const std::string& folder);
    // The object in `path`; null when the file is missing (`error` empty) or unreadable.
    json_t* readFile(const std::string& path, std::string& error);
    void moveAside(const std::string& path, const std::string& reason);
    void put(std::string_view key, json_t* value);
    bool save();

    std::string folder_;  // the writable folder the store was read from
    json_t* values_ = nullptr;
    bool saved_ = true;
};

}  // namespace eng
