/*
 * Hands a line to eng::log, printing it itself first when logOnConsole() is false.
 */
#include "notice.h"

#include <cstdio>

#include "eng/log.h"

namespace app {

void notice(const std::string& text) {
    if (!eng::logOnConsole())
        std::fprintf(stderr, "%s\n", text.c_str());
    eng::log(text);
}

}  // namespace app
