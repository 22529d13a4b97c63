// Feeds arbitrary bytes to the particle loader as a particle file (XML property list or JSON),
// then runs the emitter for a few frames. Whatever the file says, an emitter never holds more
// particles than its maximum, and a frame always ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/particle_system.h"
#include "eng/scene.h"
#include "fuzz/scratch_folder.h"

namespace {

const std::filesystem::path& folder() {
    static const fuzzing::ScratchFolder scratch("quillmarr-particle-fuzz");
    return scratch.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeFile(folder() / "Fuzz.plist",
                       std::string_view(reinterpret_cast<const char*>(data), size));
    eng::Director::reset();
    eng::FileUtils::instance().setAssetRoot(folder().string());
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    eng::ParticleSystem* emitter = eng::ParticleSystem::create("Fuzz.plist");
    scene->addChild(emitter);
    for (int frame = 0; frame < 4; ++frame) {
        eng::Director::instance().stepFrame();
        if (emitter->particleCount() > size_t(std::max(0, emitter->def().maxParticles)))
            std::abort();
    }
    emitter->resetSystem();
    emitter->update(1.0f);
    emitter->stopSystem();
    emitter->update(1.0f / 30);
    eng::Director::reset();
    return 0;
}
