#include "eng/settings_store.h"

#include <fcntl.h>
#include <jansson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/background_work.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/utf8.h"

namespace eng {

// The store's files in one folder, as the worker writes them. While writes are handed over only
// the worker touches them; the engine thread only once every write has settled.
struct StoreFiles {
    std::string folder;
    std::string onDisk;         // what the main file holds, as last read or written
    bool backupWarned = false;  // a backup that cannot be made is said once
};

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

// Each process writes under temporary names of its own ("settings.json.tmp-PID"), so two
// processes writing one store (the data folder's lock keeps out a second copy of the game, not
// every program that may open the store) never write into, rename or drop each other's file.
std::string ownTemporary(const std::string& name) {
    return name + ".tmp-" + std::to_string(::getpid());
}

// True for the temporary file of a process still running (not this one): its write may not
// have reached its rename yet.
bool ofAnotherLiveProcess(const std::string& temporary) {
    const size_t dash = temporary.rfind(".tmp-");
    return dash != std::string::npos &&
           isAnotherRunningProcess(std::strtol(temporary.c_str() + dash + 5, nullptr, 10));
}

// The temporary files of `name`'s writes that never got as far as their rename: "NAME.tmp" (as
// earlier builds named it for every process) and "NAME.tmp-PID" of processes that are gone.
std::vector<std::string> unfinishedWrites(const std::string& name) {
    const std::filesystem::path path(name);
    const std::string stem = path.filename().string() + ".tmp";
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(path.parent_path(), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        if (file != stem && file.rfind(stem + "-", 0) != 0)
            continue;
        const std::string full = entry->path().string();
        if (!ofAnotherLiveProcess(full))
            found.push_back(full);
    }
    return found;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// What reading one of the store's files gave.
struct FileRead {
    enum class Outcome { Values, Missing, Unreadable, Corrupt };
    Outcome outcome = Outcome::Missing;
    json_t* values = nullptr;  // the caller's, with Values
    std::string reason;        // why not, with Unreadable and Corrupt
    std::string bytes;         // the file, with Values
};

FileRead unreadable(std::string reason) {
    return {FileRead::Outcome::Unreadable, nullptr, std::move(reason), {}};
}

std::string fileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

FileRead readFile(const std::string& path) {
    // Non-blocking: opening a FIFO to read would wait for a writer, and hang the launch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return exists(path) ? unreadable("a symbolic link to a file that does not exist")
                                : FileRead{};
        }
        return unreadable(errno == EACCES ? "permission denied" : errnoText());
    }
    struct stat info {};
    std::string bytes;
    std::string problem;
    if (::fstat(fd, &info) != 0) {
        problem = errnoText();
    } else if (!S_ISREG(info.st_mode)) {
        problem = "not a regular file but " + fileKind(info.st_mode);
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                problem = errnoText();
                break;
            }
            if (got == 0)
                break;
            bytes.append(buffer, size_t(got));
        }
    }
    ::close(fd);
    if (!problem.empty())
        return unreadable(problem);
    json_error_t parseError;
    json_t* root = json_loadb(bytes.data(), bytes.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL,
                              &parseError);
    if (root == nullptr) {
        return {FileRead::Outcome::Corrupt,
                nullptr,
                "line " + std::to_string(parseError.line) + ": " + parseError.text,
                {}};
    }
    if (!json_is_object(root)) {
        json_decref(root);
        return {FileRead::Outcome::Corrupt, nullptr, "not a JSON object", {}};
    }
    return {FileRead::Outcome::Values, root, {}, std::move(bytes)};
}

// Keeps a file the store cannot use out of its way, under a name that says which trouble it was.
void moveAside(const std::string& path, const FileRead& read) {
    const bool corrupt = read.outcome == FileRead::Outcome::Corrupt;
    const std::string stem = path + (corrupt ? ".corrupt-" : ".unreadable-");
    std::string aside;
    for (int n = 1;; ++n) {
        aside = stem + std::to_string(n);
        if (!exists(aside))
            break;
    }
    const std::string problem =
        path + (corrupt ? " is corrupt (" + read.reason + ")" : " cannot be read: " + read.reason);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        logTagged(kTag, problem + "; moved aside to " + aside);
    } else {
        logTagged(kTag, problem + "; it cannot be moved aside either (" + errnoText() +
                            ") and will be replaced");
    }
}

// What one write did, for the engine thread: whether the store reached the disk and the log
// lines to write there.
struct WriteOutcome {
    bool saved = false;
    std::vector<std::string> lines;
};

// The backup is a second name for the current main file, given before the main file is
// replaced; the main file itself is never moved. Should it ever turn out unreadable, the backup
// is what the write before left.
void keepBackup(StoreFiles& files, const std::string& main, std::vector<std::string>& lines) {
    if (files.onDisk.empty())
        return;  // the first write: there is nothing to keep yet
    const std::string backup = main + ".bak";
    const std::string link = ownTemporary(backup);
    ::unlink(link.c_str());
    bool kept = ::link(main.c_str(), link.c_str()) == 0;
    if (!kept && errno == ENOENT)
        return;  // the main file is gone (its folder was removed): nothing to keep
    // A file system without hard links (the web build's) gets a copy of what the main file holds.
    if (!kept) {
        const int fd = ::open(link.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            kept = writeAll(fd, files.onDisk.data(), files.onDisk.size()) && ::fsync(fd) == 0;
            ::close(fd);
        }
    }
    if (kept && ::rename(link.c_str(), backup.c_str()) == 0)
        return;
    const std::string why = errnoText();
    ::unlink(link.c_str());
    if (!files.backupWarned) {
        files.backupWarned = true;
        lines.push_back("cannot keep a backup of " + main + ": " + why);
    }
}

// The contents to the temporary file (written, fsynced), the main file's second name to the
// backup, the temporary file renamed over the main one, the folder synced.
bool writeFiles(StoreFiles& files, const std::string& contents, std::vector<std::string>& lines) {
    const std::string main = files.folder + std::string(SettingsStore::kFileName);
    const std::string temporary = ownTemporary(main);
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int fd = ::open(temporary.c_str(), flags, 0644);
    // The folder may have been removed under the running game; it is made again.
    if (fd < 0 && errno == ENOENT && createDirectories(files.folder)) {
        fd = ::open(temporary.c_str(), flags, 0644);
    }
    if (fd < 0) {
        lines.push_back("cannot write " + temporary + ": " + errnoText());
        return false;
    }
    const bool written = writeAll(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
    const std::string writeError = written ? std::string{} : errnoText();
    ::close(fd);
    if (!written) {
        lines.push_back("cannot write " + temporary + ": " + writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    keepBackup(files, main, lines);
    // One rename replaces the main file, so at no instant is there none.
    if (::rename(temporary.c_str(), main.c_str()) != 0) {
        lines.push_back("cannot replace " + main + ": " + errnoText());
        ::unlink(temporary.c_str());
        return false;
    }
    // The renames themselves are durable only once the folder is synced.
    const int folderFd = ::open(files.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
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

void SettingsStore::load(const std::string& folder) {
    // The writes handed over so far reach the files first, of whichever folder they were for.
    flush();
    if (values_ != nullptr)
        json_decref(values_);
    values_ = nullptr;
    folder_ = folder;
    saved_ = true;
    files_ = std::make_shared<StoreFiles>();
    files_->folder = folder;
    const std::string main = folder + std::string(kFileName);
    const std::string backup = main + ".bak";
    // Second names for the backup that a process gone never renamed; nothing to recover.
    for (const std::string& link : unfinishedWrites(backup))
        ::unlink(link.c_str());
    const auto drop = [](const std::string& temporary) {
        if (::unlink(temporary.c_str()) == 0)
            logTagged(kTag, "dropped the unfinished write " + temporary);
    };
    const std::vector<std::string> unfinished = unfinishedWrites(main);

    const FileRead current = readFile(main);
    if (current.outcome == FileRead::Outcome::Values) {
        values_ = current.values;
        files_->onDisk = current.bytes;
        // Writes that did not get as far as replacing the main file; the store they were to
        // replace is what their callers last saw saved.
        for (const std::string& temporary : unfinished)
            drop(temporary);
        return;
    }
    if (current.outcome != FileRead::Outcome::Missing)
        moveAside(main, current);

    // The main file is replaced in one rename, so a whole temporary file is newer than any
    // main file there was: the last write, stopped just before its rename. Of several (each of
    // a process killed in its turn), the one written last.
    FileRead pending;
    std::string recovered;
    std::filesystem::file_time_type newest;
    for (const std::string& temporary : unfinished) {
        FileRead read = readFile(temporary);
        std::error_code error;
        const auto written = std::filesystem::last_write_time(temporary, error);
        if (read.outcome == FileRead::Outcome::Values &&
            (recovered.empty() || (!error && written > newest))) {
            if (pending.values != nullptr)
                json_decref(pending.values);
            pending = std::move(read);
            recovered = temporary;
            newest = written;
        } else if (read.values != nullptr) {
            json_decref(read.values);
        }
    }
    for (const std::string& temporary : unfinished) {
        if (temporary != recovered)
            drop(temporary);
    }
    if (!recovered.empty()) {
        values_ = pending.values;
        logTagged(kTag, "recovered the store from the finished write " + recovered);
        // Put back in place before the game goes on, as the start of a run has always done.
        save();
        flush();
        if (exists(main))
            ::unlink(recovered.c_str());
        return;
    }

    const FileRead previous = readFile(backup);
    if (previous.outcome == FileRead::Outcome::Values) {
        values_ = previous.values;
        logTagged(kTag, "restored the store from " + backup);
        save();
        flush();
        return;
    }
    if (previous.outcome != FileRead::Outcome::Missing)
        moveAside(backup, previous);
    values_ = json_object();
    if (current.outcome != FileRead::Outcome::Missing)
        logTagged(kTag, "starting from an empty store");
}

void SettingsStore::save() {
    char* text = json_dumps(values_, JSON_INDENT(1));
    if (text == nullptr) {
        logTagged(kTag, "cannot encode the store");
        saved_ = false;
        return;
    }
    std::string contents(text);
    std::free(text);
    contents += '\n';
    auto outcome = std::make_shared<WriteOutcome>();
    BackgroundWork::post(
        [files = files_, contents = std::move(contents), outcome]() mutable {
            outcome->saved = writeFiles(*files, contents, outcome->lines);
            if (outcome->saved)
                files->onDisk = std::move(contents);
        },
        [this, outcome] {
            saved_ = outcome->saved;
            for (const std::string& line : outcome->lines)
                logTagged(kTag, line);
        });
}

void SettingsStore::flush() {
    BackgroundWork::settle();
}

bool SettingsStore::isSavedToDisk() {
    flush();
    return saved_;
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
