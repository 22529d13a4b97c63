#pragma once
// One process at a time in the writable folder. Two copies of the game in one folder (a double
// click that launched it twice) would overwrite each other's settings, captures and photos; the
// first copy holds an exclusive lock on the file ".quillmarr.lock" in the folder, which the
// system lets go of however the process ends (kill -9 included), so no stale lock can remain.

#include <memory>
#include <string>

namespace eng {

class FolderLock {
  public:
    enum class Outcome { Locked, HeldByAnother, Unavailable };

    // Locks `folder` (which must exist) and drops the "NAME.part-PID" files that processes which
    // are gone left there. HeldByAnother: another process holds it, and `holder`
    // gets its process id as it wrote it ("" when unknown). Unavailable: the lock file cannot be
    // made (a read-only folder, say); `problem` says why.
    static Outcome acquire(const std::string& folder, std::unique_ptr<FolderLock>& lock,
                           std::string* holder, std::string* problem);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    static constexpr const char* kFileName = ".quillmarr.lock";

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace eng
