#include "eng/settings_store.h"

#include <fcntl.h>
#include <jansson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/utf8.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "settings";

SettingsStore* gInstance = nullptr;

std::string errnoText() {
    return std::strerror(errno);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    if (gInstance == nullptr)
        gInstance = new SettingsStore();
    return *gInstance;
}

std::string SettingsStore::filePath() {
    return FileUtils::instance().writablePath() + std::string(kFileName);
}

void SettingsStore::ensureOpen() {
    const std::string& folder = FileUtils::instance().writablePath();
    if (values_ == nullptr || folder != folder_)
        load(folder);
}

void SettingsStore::reloadFromDisk() {
    load(FileUtils::instance().writablePath());
}

json_t* SettingsStore::readFile(const std::string& path, std::string& error) {
    error.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno != ENOENT)
            error = errnoText();
        return nullptr;
    }
    json_error_t parseError;
    json_t* root = json_loadf(file, JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &parseError);
    std::fclose(file);
    if (root == nullptr) {
        error = "line " + std::to_string(parseError.line) + ": " + parseError.text;
        return nullptr;
    }
    if (!json_is_object(root)) {
        json_decref(root);
        error = "not a JSON object";
        return nullptr;
    }
    return root;
}

void SettingsStore::moveAside(const std::string& path, const std::string& reason) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".corrupt-" + std::to_string(n);
        if (!exists(aside))
            break;
    }
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        logTagged(kTag, path + " cannot be read (" + reason + "); moved aside to " + aside);
    } else {
        logTagged(kTag, path + " cannot be read (" + reason + ") nor moved aside (" + errnoText() +
                            "); it will be overwritten");
    }
}

void SettingsStore::load(const std::string& folder) {
    if (values_ != nullptr)
        json_decref(values_);
    values_ = nullptr;
    folder_ = folder;
    saved_ = true;
    const std::string main = folder + std::string(kFileName);
    const std::string backup = main + ".bak";
    const std::string temporary = main + ".tmp";

    // A temporary file only survives a write that never finished; the store it was meant to
    // replace is still in place.
    if (::unlink(temporary.c_str()) == 0) {
        logTagged(kTag, "dropped the unfinished write " + temporary);
    }

    std::string error;
    values_ = readFile(main, error);
    if (values_ != nullptr)
        return;
    bool mainPresent = exists(main);
    if (mainPresent)
        moveAside(main, error);

    values_ = readFile(backup, error);
    if (values_ != nullptr) {
        logTagged(kTag, "restored the store from " + backup);
        save();
        return;
    }
    if (!error.empty() && exists(backup))
        moveAside(backup, error);
    values_ = json_object();
    if (mainPresent)
        logTagged(kTag, "starting from an empty store");
}

bool SettingsStore::save() {
    const std::string main = folder_ + std::string(kFileName);
    const std::string backup = main + ".bak";
    const std::string temporary = main + ".tmp";

    char* text = json_dumps(values_, JSON_INDENT(1));
    if (text == nullptr) {
        logTagged(kTag, "cannot encode the store");
        return saved_ = false;
    }
    std::string contents(text);
    std::free(text);
    contents += '\n';

    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0644);
    // The folder may have been removed under the running game; it is made again.
    if (fd < 0 && errno == ENOENT && createDirectories(folder_)) {
        fd = ::open(temporary.c_str(), flags, 0644);
    }
    if (fd < 0) {
        logTagged(kTag, "cannot write " + temporary + ": " + errnoText());
        return saved_ = false;
    }
    bool written = writeAll(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
    std::string writeError = written ? std::string{} : errnoText();
    ::close(fd);
    if (!written) {
        logTagged(kTag, "cannot write " + temporary + ": " + writeError);
        ::unlink(temporary.c_str());
        return saved_ = false;
    }
    // The current store becomes the backup; should the main file ever turn out unreadable, the
    // backup is what the previous write left.
    if (::rename(main.c_str(), backup.c_str()) != 0 && errno != ENOENT) {
        logTagged(kTag, "cannot keep a backup of " + main + ": " + errnoText());
    }
    if (::rename(temporary.c_str(), main.c_str()) != 0) {
        logTagged(kTag, "cannot replace " + main + ": " + errnoText());
        ::unlink(temporary.c_str());
        return saved_ = false;
    }
    // The renames themselves are durable only once the folder is synced.
    int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return saved_ = true;
}

void SettingsStore::put(std::string_view key, json_t* value) {
    ensureOpen();
    const std::string name(key);
    json_t* current = json_object_get(values_, name.c_str());
    if (current != nullptr && saved_ && json_equal(current, value)) {
        json_decref(value);
        return;
    }
    json_object_set_new(values_, name.c_str(), value);
    save();
}

bool SettingsStore::has(std::string_view key) {
    ensureOpen();
    return json_object_get(values_, std::string(key).c_str()) != nullptr;
}

bool SettingsStore::getBool(std::string_view key, bool defaultValue) {
    ensureOpen();
    json_t* value = json_object_get(values_, std::string(key).c_str());
    return json_is_boolean(value) ? json_is_true(value) : defaultValue;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) {
    ensureOpen();
    json_t* value = json_object_get(values_, std::string(key).c_str());
    if (!json_is_integer(value))
        return defaultValue;
    json_int_t number = json_integer_value(value);
    return number >= INT_MIN && number <= INT_MAX ? static_cast<int>(number) : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) {
    ensureOpen();
    json_t* value = json_object_get(values_, std::string(key).c_str());
    if (!json_is_string(value))
        return std::string(defaultValue);
    return std::string(json_string_value(value), json_string_length(value));
}

void SettingsStore::setBool(std::string_view key, bool value) {
    put(key, json_boolean(value));
    EventSink::emit("set", {{"key", key}, {"value", value}});
}

void SettingsStore::setInt(std::string_view key, int value) {
    put(key, json_integer(value));
    EventSink::emit("set", {{"key", key}, {"value", value}});
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    // JSON text must be UTF-8, and a file holding anything else could not be read back: one
    // stray byte in a string from the network would cost the whole store at the next start.
    std::string text = validUtf8(value);
    if (text != value) {
        logTagged(kTag,
                  "the value of \"" + std::string(key) + "\" is not UTF-8; stray bytes replaced");
    }
    put(key, json_stringn(text.data(), text.size()));
    EventSink::emit("set", {{"key", key}, {"value", text}});
}

}  // namespace eng
