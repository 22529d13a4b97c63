#pragma once
// Frames stepped the way a script run steps them: each frame begins only when no transfer is in
// flight, so results arrive on the next frame; the wall-clock bound only catches a hang.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "eng/director.h"
#include "eng/network_activity.h"

namespace net_testing {

inline constexpr std::chrono::seconds kHangLimit{20};

// Steps frames until every result has been delivered, so that nothing more can follow.
// Returns the number of frames stepped.
inline int settle() {
    int frames = 0;
    do {
        EXPECT_TRUE(eng::NetworkActivity::waitUntilIdleFor(kHangLimit)) << "a transfer hung";
        eng::Director::instance().stepFrame();
        ++frames;
    } while (eng::NetworkActivity::undelivered() > 0);
    return frames;
}

// Transfer threads of this process (the engine names them "eng-transfer"), to show that none is
// left behind.
inline int transferThreadCount() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "eng-transfer")
            ++count;
    }
    return count;
}

// The count once it has reached `expected`, or whatever it is when the hang limit passes. A
// joined thread can linger in /proc for a moment after join returns: the kernel wakes the joiner
// before it removes the finished task.
inline int transferThreadCountSettlingAt(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    int count = transferThreadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        count = transferThreadCount();
    }
    return count;
}

// A port on 127.0.0.1 that nothing listens on: bound once by the system's choice, then closed,
// so a connection to it is refused at once.
inline int closedPort() {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(sock);
    return ntohs(address.sin_port);
}

}  // namespace net_testing
