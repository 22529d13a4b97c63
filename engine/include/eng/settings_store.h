#pragma once
// The persistent key/value store: a flat map from key to a bool, a 32-bit integer or a string,
// kept as a JSON object in the writable folder ("settings.json").
//
// Every write goes to disk in the background (eng::BackgroundWork): the frame that makes it does
// not wait for the disk, and the write is on disk, or has failed and said so, when the frame
// ends -- before the next frame starts or anything acts on the game between frames (flush()
// waits for it at once). Writes reach the disk one by one in the order they were made. The
// file on disk is always a whole store:
// the new contents go to "settings.json.tmp-PID" (written, flushed, fsynced; a name of the
// writing process's own, so two processes never share one), the current main file
// gets a second name, "settings.json.bak" (a copy where there are no hard links), and the
// temporary file is renamed over the main one, so the main file is never absent. A process
// killed at any instant leaves the newest complete write or the one before it. At start-up a
// readable main file wins (leftover temporary files of processes that are gone are dropped); a
// main file that is missing or unusable gives way to the newest whole temporary file (the last
// write, stopped just before its rename), then to the backup, then to an empty store. Only regular
// files are opened, without waiting (a FIFO would block); a file that cannot be used is moved aside
// with a log line saying why: "settings.json.corrupt-N" for content that does not parse,
// "settings.json.unreadable-N" for a file that cannot be read at all (no permission, not a
// regular file, a dangling link).
//
// Writes happen on every touch of the game, so a write re-reads nothing and rewrites only one
// small file, and a write that changes nothing on disk is not written again. Every write, changed
// or not, is reported as a "set" event when it is made. Engine thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct json_t;

namespace eng {

struct StoreFiles;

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

    // Waits until the writes made so far are on disk or have failed (their log lines written).
    void flush();
    // False after a write that could not reach the disk (full or read-only folder); the value
    // is kept in memory and the next write tries again. Flushes first.
    bool isSavedToDisk();

  private:
    SettingsStore() = default;
    void ensureOpen();
    void load(const std::string& folder);
    void put(std::string_view key, json_t* value);
    // Hands the store as it is now to the worker.
    void save();

    std::string folder_;  // the writable folder the store was read from
    json_t* values_ = nullptr;
    bool saved_ = true;  // as of the last write that has settled
    std::shared_ptr<StoreFiles> files_;
};

}  // namespace eng
