// qm-promo-server: serves a promotion folder on 127.0.0.1 for running the game against it.
//   qm-promo-server [--root DIR] [--port N] [--fault KIND] [--fault-on TEXT] [--stall S]
// KIND: none, 404, 500, stall, truncate, not-png, oversize. --fault-on limits the fault to paths
// containing TEXT (for instance ".png" to spoil the pictures but not the rules). Ctrl-C stops it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "promo_server.h"

namespace {

int usage(FILE* to) {
    std::fprintf(to,
                 "usage: qm-promo-server [--root DIR] [--port N] [--fault none|404|500|stall|"
                 "truncate|not-png|oversize] [--fault-on TEXT] [--stall SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    qmtools::PromoServerDef def;
    def.root = QM_PROMO_SAMPLE_DIR;
    def.port = 8090;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            usage(stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return usage(stderr);
        const std::string value = argv[++i];
        if (option == "--root") {
            def.root = value;
        } else if (option == "--port") {
            def.port = std::atoi(value.c_str());
        } else if (option == "--fault") {
            if (!qmtools::parsePromoFault(value, def.fault))
                return usage(stderr);
        } else if (option == "--fault-on") {
            def.faultPathContains = value;
        } else if (option == "--stall") {
            def.stallSeconds = std::atoi(value.c_str());
        } else {
            return usage(stderr);
        }
    }
    qmtools::PromoServer server(def);
    std::printf(
        "serving %s on http://127.0.0.1:%d (run the game with --promo-server 127.0.0.1:%d)\n",
        def.root.c_str(), def.port, def.port);
    std::fflush(stdout);
    if (!server.run()) {
        std::fprintf(stderr, "qm-promo-server: cannot listen on 127.0.0.1:%d\n", def.port);
        return 1;
    }
    return 0;
}
