// A program of its own for the gallery's kill test: starts the desktop Java side and asks it to
// save the captured picture of WRITABLE into GALLERY for ever, printing "saved" each time the
// message has returned.
//   gallery_child WRITABLE GALLERY
#include <cstdio>

#include "bridge/JavaSide.h"
#include "bridge/NDKHelper.h"
#include "eng/file_utils.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    eng::FileUtils::instance().setWritablePath(argv[1]);
    JavaSideDef def;
    def.writableFolder = argv[1];
    def.galleryFolder = argv[2];
    if (!JavaSide::start(def))
        return 3;
    for (;;) {
        SendMessageWithParams("savePhoto");
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
