// Feeds arbitrary bytes to the particle loader as a particle file (XML property list or JSON),
// then runs the emitter for a few frames. Whatever the file says, an emitter never holds more
// particles than its maximum, and a frame always ends.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/particle_system.h"
#include "eng/scene.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path path = [] {
        fs::path p = fs::temp_directory_path() / ("qm_particle_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(folder() / "Fuzz.plist", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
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
