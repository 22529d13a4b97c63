#include "eng/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "eng/file_utils.h"

namespace eng {
namespace {

// Only the holder of the lock writes in the folder now: what processes that are gone were
// writing under names of their own ("NAME.part-PID", a capture or a download killed half way)
// never became a file, and is dropped.
void dropUnfinishedParts(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const size_t at = name.rfind(".part-");
        if (at == std::string::npos)
            continue;
        char* digitsEnd = nullptr;
        const long pid = std::strtol(name.c_str() + at + 6, &digitsEnd, 10);
        if (*digitsEnd != '\0' || pid <= 0 || pid == long(::getpid()) ||
            isAnotherRunningProcess(pid))
            continue;
        std::error_code ignored;
        std::filesystem::remove(entry->path(), ignored);
    }
}

}  // namespace

FolderLock::Outcome FolderLock::acquire(const std::string& folder,
                                        std::unique_ptr<FolderLock>& lock, std::string* holder,
                                        std::string* problem) {
    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (problem != nullptr)
            *problem = "cannot open " + path + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
            if (holder != nullptr)
                *holder = std::string(text, length > 0 ? size_t(length) : 0);
            ::close(fd);
            return Outcome::HeldByAnother;
        }
        ::close(fd);
        if (problem != nullptr)
            *problem = "cannot lock " + path + ": " + std::strerror(error);
        return Outcome::Unavailable;
    }
    // Who holds it, for the message the next copy gives.
    const std::string pid = std::to_string(::getpid());
    [[maybe_unused]] const bool noted =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    lock.reset(new FolderLock(fd));
    dropUnfinishedParts(folder);
    return Outcome::Locked;
}

FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace eng
