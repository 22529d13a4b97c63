// Loading a layout of 500 nodes with its timeline: building the tree, making the timeline and
// binding its tracks to the nodes. "Warm" reuses the parsed file (the usual case: a screen
// loads files it or an earlier screen loaded before); "cold" parses the file every time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/ref.h"
#include "eng/scene.h"
#include "eng/timeline.h"

namespace fs = std::filesystem;

namespace {

// 50 groups of 9 sprites and a plain node under each group: 1 + 50 + 450 = 501 nodes, and two
// tracks per group (position, opacity) plus one per sprite (scale): 550 tracks.
std::string bigLayout() {
    std::string children, tracks;
    for (int g = 0; g < 50; ++g) {
        std::string group = "G" + std::to_string(g);
        children += (g ? "," : "") + std::string(R"({"type":"node","name":")") + group +
                    R"(","pos":[)" + std::to_string(g * 19) + R"(,40],"children":[)";
        for (int s = 0; s < 9; ++s) {
            std::string sprite = "S" + std::to_string(s);
            children += (s ? "," : "") + std::string(R"({"type":"sprite","name":")") + sprite +
                        R"(","picture":"home.png","pos":[)" + std::to_string(s * 10) +
                        R"(,5],"opacity":200,"rot":5,"children":[]})";
            tracks +=
                R"(,{"node":")" + group + "/" + sprite +
                R"(","property":"scale","keys":[{"frame":0,"value":[1,1]},{"frame":30,"value":[1.2,1.2],"ease":"sineInOut"},{"frame":60,"value":[1,1]}]})";
        }
        children += R"(]})";
        tracks +=
            R"(,{"node":")" + group +
            R"(","property":"position","keys":[{"frame":0,"value":[0,0]},{"frame":60,"value":[10,40]}]})";
        tracks +=
            R"(,{"node":")" + group +
            R"(","property":"opacity","keys":[{"frame":0,"value":0},{"frame":20,"value":255}]})";
    }
    return R"({"format":"quillmarr-layout","version":1,"root":{"type":"node","name":"Big","size":[960,640],"children":[)" +
           children +
           R"(]},"timeline":{"duration":60,"animations":[{"name":"In","from":0,"to":60}],"tracks":[)" +
           tracks.substr(1) + "]}}";
}

struct Fixture {
    Fixture() {
        dir = fs::temp_directory_path() / ("qm_layout_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "Big.csb") << bigLayout();
        fs::copy_file(fs::path(QM_ASSET_DIR) / "misc/home.png", dir / "home.png",
                      fs::copy_options::overwrite_existing);
        eng::FileUtils::instance().setAssetRoot(dir.string());
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
    }
    ~Fixture() { fs::remove_all(dir); }

    void loadOnce() {
        eng::Node* node = eng::Layout::createNode("Big.csb");
        scene->addChild(node);
        eng::Timeline* timeline = eng::Timeline::create("Big.csb");
        node->runAction(timeline);
        timeline->gotoFrameAndPause(0);
        benchmark::DoNotOptimize(node);
        node->removeFromParent();
        eng::AutoreleasePool::drain();
    }

    fs::path dir;
    eng::Scene* scene = nullptr;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_LoadLayout500Warm(benchmark::State& state) {
    fixture().loadOnce();  // parses the file and decodes the picture once
    for (auto _ : state)
        fixture().loadOnce();
}
BENCHMARK(BM_LoadLayout500Warm)->Unit(benchmark::kMillisecond);

void BM_LoadLayout500Cold(benchmark::State& state) {
    for (auto _ : state) {
        eng::Layout::purgeCache();
        fixture().loadOnce();
    }
}
BENCHMARK(BM_LoadLayout500Cold)->Unit(benchmark::kMillisecond);

}  // namespace
