// Feeds arbitrary bytes to the settings store as the files it finds at start-up: the main file,
// and (split off at the first and second NUL byte) a leftover temporary file and the backup.
// Whatever they hold, the store starts, reads, and afterwards keeps a write across a restart.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "eng/file_utils.h"
#include "eng/settings_store.h"
#include "fuzz/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fuzzing::ScratchFolder scratch("quillmarr-settings-fuzz");
    return scratch.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    fs::remove_all(folder());
    fs::create_directories(folder());
    for (const char* name : {"settings.json", "settings.json.tmp", "settings.json.bak"}) {
        const size_t end = rest.find('\0');
        fuzzing::writeFile(folder() / name, rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    eng::FileUtils::instance().setWritablePath(folder().string());
    eng::SettingsStore& store = eng::SettingsStore::instance();
    store.reloadFromDisk();
    (void)store.getBool("soundState", true);
    (void)store.getInt("useCase", 2);
    (void)store.getString("rulesMetaResponce", "NULL");
    store.setInt("fuzzCounter", 7);
    store.setString("rulesExitMetaResponce", rest);
    const bool saved = store.isSavedToDisk();
    store.reloadFromDisk();
    if (saved && store.getInt("fuzzCounter") != 7)
        std::abort();
    return 0;
}
