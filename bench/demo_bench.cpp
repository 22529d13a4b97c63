// The quillmarr program with the engine's comparison switches, so scripts/bench.sh measures the
// game's own demo both ways in one run:
//   --no-preload   each picture is decoded when its node asks (Layout::setPreloadsPictures)
//   --draw-unseen  quads that cannot change a pixel are drawn all the same
//                  (Renderer::setSkipsUnseen)
//   --blend-opaque quads that cover what is below are blended all the same
//                  (Renderer::setOpaqueUnblended)
//   --shade-margins the transparent margins of pictures are shaded all the same
//                  (Renderer::setClipsTransparentMargins)
// Everything else is quillmarr's command line (--autoplay, --frame-times FILE, ...).

#include <cstdio>
#include <string>
#include <vector>

#include "eng/layout.h"
#include "eng/renderer.h"
#include "host.h"
#include "options.h"

int main(int argc, char** argv) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--no-preload")
            eng::Layout::setPreloadsPictures(false);
        else if (argument == "--draw-unseen")
            eng::Renderer::setSkipsUnseen(false);
        else if (argument == "--blend-opaque")
            eng::Renderer::setOpaqueUnblended(false);
        else if (argument == "--shade-margins")
            eng::Renderer::setClipsTransparentMargins(false);
        else
            rest.push_back(argument);
    }
    app::CommandLine commandLine = app::parseCommandLine(rest);
    if (commandLine.action != app::CommandLine::Action::Run) {
        std::fprintf(stderr, "demo_bench: %s\n",
                     commandLine.error.empty() ? "only a run" : commandLine.error.c_str());
        return 2;
    }
    return app::Host(std::move(commandLine.options)).run();
}
