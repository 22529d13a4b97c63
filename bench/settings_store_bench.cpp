// What a settings write costs on the engine thread. The game writes on every touch, mostly a
// value the store already holds; a write that changes the store is handed to the background
// worker, which takes it to disk (temporary file, fsync, two renames, folder fsync) while the
// frame goes on. Both are measured: the engine thread's part, and the write with its way to disk.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "eng/file_utils.h"
#include "eng/settings_store.h"

namespace {

// A store of the game's size (about thirty keys) in a fresh folder of the temporary directory.
class StoreFolder {
  public:
    StoreFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        eng::FileUtils::instance().setWritablePath(path_);
        eng::SettingsStore& store = eng::SettingsStore::instance();
        store.reloadFromDisk();
        for (int i = 0; i < 30; ++i)
            store.setInt("key" + std::to_string(i), i);
        store.setString("rulesMetaResponce", std::string(2000, 'r'));
    }
    ~StoreFolder() {
        eng::SettingsStore::instance().flush();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::string path_;
};

void BM_ChangedWrite(benchmark::State& state) {
    StoreFolder folder;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    int value = 0;
    for (auto _ : state) {
        store.setInt("adData", ++value);
        // The disk's part is the worker's: one write at a time, as frames make them.
        state.PauseTiming();
        store.flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChangedWrite)->Unit(benchmark::kMicrosecond);

void BM_ChangedWriteToDisk(benchmark::State& state) {
    StoreFolder folder;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    int value = 0;
    for (auto _ : state) {
        store.setInt("adData", ++value);
        store.flush();
    }
}
BENCHMARK(BM_ChangedWriteToDisk)->Unit(benchmark::kMicrosecond);

void BM_UnchangedWrite(benchmark::State& state) {
    StoreFolder folder;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    for (auto _ : state)
        store.setBool("touchState", true);
}
BENCHMARK(BM_UnchangedWrite)->Unit(benchmark::kMicrosecond);

void BM_Read(benchmark::State& state) {
    StoreFolder folder;
    eng::SettingsStore& store = eng::SettingsStore::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getBool("touchState", true));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);

}  // namespace
