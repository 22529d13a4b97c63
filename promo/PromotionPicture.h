#pragma once
// Whether a downloaded promotion picture can be shown: its download flag alone does not say, as
// a server may answer a picture's address with a page, a broken file or one too large to draw.

#include <string>

namespace promo {

// The picture at `path` decodes (it is then in the texture cache). A path of "NULL" (nothing
// received) does not, silently; any other that does not writes a log line.
bool isShowablePicture(const std::string& path);

// The exit dialogs' picture has arrived: flagged complete and showable. Otherwise they show the
// default dialog, as for a picture that never came.
bool exitPictureArrived();

}  // namespace promo
