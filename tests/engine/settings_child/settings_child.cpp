// A program of its own for the settings store tests that need a process of the game's:
//   settings_child count FOLDER   writes "counter" for ever, one more than the store held each
//                                 time, and prints every value once its write is on disk
//   settings_child read FOLDER    prints the store's "counter" (-1 without one); run as root, it
//                                 first becomes the unprivileged user "nobody"
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "eng/file_utils.h"
#include "eng/settings_store.h"

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string_view mode = argv[1];
    if (mode == "read" && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        return 3;
    eng::FileUtils::instance().setWritablePath(argv[2]);
    eng::SettingsStore& store = eng::SettingsStore::instance();
    store.reloadFromDisk();
    int counter = store.getInt("counter", -1);
    if (mode == "read") {
        std::printf("%d\n", counter);
        return 0;
    }
    if (mode != "count")
        return 2;
    for (counter = counter < 0 ? 0 : counter;;) {
        store.setInt("counter", ++counter);
        store.flush();
        std::printf("%d\n", counter);
        std::fflush(stdout);
    }
}
