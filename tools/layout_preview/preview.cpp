// qm_layout_preview OUT.png LAYOUT [FRAME] [NODE-PATH=FILE:FRAME ...] [--seconds S]
// Draws a generated layout as the game places it (at (480, 320), anchor (0.5, 0.5), on a 960 x
// 640 screen) into a PNG: for reading a layout's look while writing its source. FRAME stops the
// layout's own timeline there; NODE-PATH=FILE:FRAME does the same for a nested part's timeline
// (Girl1=Girl1.csb:75), and NODE-PATH=FILE:ANIMATION plays that animation; --seconds S plays
// S seconds of simulated time before the picture is taken.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/capture.h"
#include "eng/director.h"
#include "eng/file_utils.h"
#include "eng/gl_context.h"
#include "eng/layout.h"
#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "eng/timeline.h"

namespace {

void runTimeline(eng::Node* node, const std::string& file, const std::string& where) {
    eng::Timeline* timeline = eng::Timeline::create(file);
    node->runAction(timeline);
    char* end = nullptr;
    long frame = std::strtol(where.c_str(), &end, 10);
    if (!where.empty() && *end == '\0') {
        timeline->gotoFrameAndPause(int(frame));
    } else {
        timeline->play(where, true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: qm_layout_preview OUT.png LAYOUT [FRAME|ANIMATION] "
                     "[PATH=FILE:FRAME|ANIMATION ...] [--seconds S]\n");
        return 2;
    }
    auto context = eng::HeadlessGLContext::create(960, 640);
    if (!context) {
        std::fprintf(stderr, "qm_layout_preview: no headless GL context\n");
        return 1;
    }
    context->makeCurrent();
    eng::Renderer renderer;
    renderer.setFrameTarget(context->framebuffer(), 960, 640);
    eng::Director::reset();
    eng::Director::instance().setRenderer(&renderer);
    auto& files = eng::FileUtils::instance();
    files.setAssetRoot(QM_ASSET_DIR);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop"}) {
        files.addSearchPath(path);
    }
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    eng::Node* layout = eng::Layout::createNode(argv[2]);
    if (layout == nullptr)
        return 1;
    layout->setPosition(480, 320);
    layout->setAnchorPoint({0.5f, 0.5f});
    scene->addChild(layout);

    double seconds = 0;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (size_t eq = arg.find('='); eq != std::string::npos) {
            size_t colon = arg.find(':', eq);
            eng::Node* part = eng::Layout::findNode(layout, arg.substr(0, eq), argv[2]);
            if (part && colon != std::string::npos) {
                runTimeline(part, arg.substr(eq + 1, colon - eq - 1), arg.substr(colon + 1));
            }
        } else {
            runTimeline(layout, argv[2], arg);
        }
    }
    eng::Director::instance().stepSeconds(seconds);
    bool ok = false;
    eng::captureScreen([&](bool succeeded, const std::string&) { ok = succeeded; },
                       std::filesystem::absolute(argv[1]).string());
    eng::Director::instance().stepFrame();
    eng::Director::instance().setRenderer(nullptr);
    eng::Director::reset();
    return ok ? 0 : 1;
}
