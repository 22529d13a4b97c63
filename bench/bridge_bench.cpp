// What one bridge message costs: encoding it, sending it through the JVM to the Java class (a
// FindClass and a static call per message), and receiving an answer (parse, registry walk,
// conversion, dispatch one frame later).

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/scene.h"

namespace {

// The text holds a two-byte and a four-byte UTF-8 character, so encoding is measured on more than
// plain ASCII.
const eng::Value kParams(eng::ValueMap{{"bundleid", eng::Value("loadADMob")},
                                       {"text", eng::Value("caf\xC3\xA9 \xF0\x9F\x98\x80")}});

// Counts the calls that reach it, which shows whether messages were really dispatched.
class Receiver : public eng::Node {
  public:
    static Receiver* create() { return eng::create<Receiver>(); }
    void onAnswer(eng::Node* /*sender*/, void* /*params*/) { ++answers; }
    int answers = 0;
};

void BM_EncodeMessage(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeBridgeMessage("loadAdMobBanner", kParams));
    }
}
BENCHMARK(BM_EncodeMessage);

void BM_SendThroughTheJvm(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count; the
    // static starts the Java side only on the first call and remembers the result.
    static const bool started = JavaSide::start(JavaSideDef{});
    if (!started) {
        state.SkipWithError("no Java side");
        return;
    }
    for (auto _ : state) {
        SendMessageWithParams("requestAdMobInterstitial", kParams);
    }
}
BENCHMARK(BM_SendThroughTheJvm);

void BM_ReceiveAndDispatch(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "quillmarr-bridge-bench";
    eng::FileUtils::instance().setWritablePath(folder.string());
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("bench", eng::Size(960, 640)));
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    Receiver* receiver = Receiver::create();
    scene->addChild(receiver);
    // Clears the group first, so a selector left by an earlier call cannot receive the message
    // too.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", bridgeSelector(&Receiver::onAnswer),
                           receiver);
    const std::string text =
        R"({"calling_method_name":"returnFromAD","calling_method_params":{"a":[1,2.5,true],"b":"x"}})";
    for (auto _ : state) {
        NDKHelper::HandleMessageText(text);
        // The message is dispatched during this frame, so each iteration pays for one whole
        // delivery and none pile up.
        director.stepFrame();
    }
    // Equals the iteration count when every message arrived. It is read, and the selector removed,
    // before the reset takes down the director running the receiver's scene.
    state.counters["answers"] = receiver->answers;
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    eng::Director::reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReceiveAndDispatch);

}  // namespace
