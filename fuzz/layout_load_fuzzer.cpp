// Feeds arbitrary bytes to the layout loader as a layout file (and as the file a second layout
// nests), builds the tree, runs its timeline on it and plays every animation it names for a
// few frames. A malformed file must give no node and a diagnostic, never a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "eng/timeline.h"
#include "fuzz/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fuzzing::ScratchFolder scratch("quillmarr-layout-fuzz");
    static const bool outer = [] {
        std::ofstream(scratch.path() / "Outer.csb")
            << R"({"format":"quillmarr-layout","version":1,"root":{"type":"node","name":"Outer",)"
               R"("children":[{"type":"layout","name":"In","file":"Fuzz.csb","pos":[5,5]}]}})";
        return true;
    }();
    (void)outer;
    return scratch.path();
}

void exercise(const char* file, eng::Scene* scene) {
    eng::Node* node = eng::Layout::createNode(file);
    if (node == nullptr)
        return;
    scene->addChild(node);
    eng::Timeline* timeline = eng::Timeline::create(file);
    node->runAction(timeline);
    timeline->gotoFrameAndPause(timeline->duration() / 2);
    for (const char* name : {"a", "Go", "In", "x"})
        timeline->play(name, true);
    timeline->setTimeSpeed(3);
    eng::Director::instance().stepFrames(3);
    node->removeFromParent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeFile(folder() / "Fuzz.csb",
                       std::string_view(reinterpret_cast<const char*>(data), size));
    eng::Director::reset();
    eng::FileUtils::instance().setAssetRoot(folder().string());
    eng::Layout::purgeCache();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    exercise("Fuzz.csb", scene);
    exercise("Outer.csb", scene);
    eng::Director::reset();
    return 0;
}
