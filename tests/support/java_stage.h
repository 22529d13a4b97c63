#pragma once
// The desktop Java side for the tests that speak to it over real JNI. It is started once for the
// whole test program, whichever test asks first: a process can create only one JVM.

#include "bridge/JavaSide.h"

namespace testing_support {

inline bool javaSideStarted() {
    static const bool started = JavaSide::start(JavaSideDef{});
    return started;
}

}  // namespace testing_support
