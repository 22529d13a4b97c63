// Feeds arbitrary text to the bridge's receiving path, as if the Java side had sent it, with
// every message name of the game registered on a live target, then steps a frame so that the
// dispatched handlers run and read their parameters, which never nest deeper than the bridge's
// bound. No JVM: answers that send (the banner height's "hideAd") find no Java side.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/scene.h"
#include "eng/value.h"
#include "fuzz/scratch_folder.h"

namespace {

// Walks the whole parameter value, so a value that was freed or half-built is touched, and
// checks that it nests no deeper than the bridge lets through: the parameters are the second
// level of the message.
size_t measure(const eng::Value& value, int level = 2) {
    if (level > NDKHelper::kMaxNesting &&
        (value.type() == eng::Value::Type::Map || value.type() == eng::Value::Type::Vector)) {
        std::abort();
    }
    size_t total = value.asString().size();
    for (const eng::Value& element : value.asValueVector()) {
        total += measure(element, level + 1);
    }
    for (const auto& [key, element] : value.asValueMap()) {
        total += key.size() + measure(element, level + 1);
    }
    return total;
}

class Receiver : public eng::Node {
  public:
    static Receiver* create() { return eng::create<Receiver>(); }
    void onAnswer(eng::Node* /*sender*/, void* params) {
        if (params != nullptr) {
            measured += measure(*static_cast<const eng::Value*>(params));
        }
    }
    size_t measured = 0;
};

void setUpOnce() {
    // The settings store writes on every banner-height reply; memory-backed storage keeps that
    // cheap.
    static const fuzzing::ScratchFolder folder("quillmarr-bridge-fuzz");
    eng::FileUtils::instance().setWritablePath(folder.path().string());
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("fuzz", eng::Size(960, 640)));
    director.setAnimationInterval(1.0 / 30.0);
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    Receiver* receiver = Receiver::create();
    scene->addChild(receiver);
    const SEL_CallFuncND handler = bridgeSelector(&Receiver::onAnswer);
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", handler, receiver);
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", handler, receiver);
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", handler, receiver);
    NDKHelper::AddSelector("", "", handler, receiver);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    NDKHelper::HandleMessageText(std::string_view(reinterpret_cast<const char*>(data), size));
    eng::Director::instance().stepFrame();
    return 0;
}
