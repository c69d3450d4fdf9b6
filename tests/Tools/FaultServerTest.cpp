// The loopback test server takes a burst of connections at once: with the HTTP library's
// backlog of 5, the sixth of eight clients connecting together lost its SYN and waited a whole
// second for the kernel's retry, which made download timings swing tenfold.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>

#include "TestServer/FaultServer.h"

namespace ff::tools {
namespace {

// The backlog of the process's socket listening on `port` (the kernel reports it in the
// `tcpi_sacked` field of a listening socket's TCP_INFO); -1 when there is none.
int ListenBacklogOf(int port) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t size = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ntohs(address.sin_port) != port)
            continue;
        tcp_info info{};
        socklen_t infoSize = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) != 0) return -1;
        return static_cast<int>(info.tcpi_sacked);
    }
    return -1;
}

TEST(FaultServerTest, ListensWithRoomForABurstOfConnections) {
    FaultServer server;
    ASSERT_TRUE(server.Start({}));
    EXPECT_GE(ListenBacklogOf(server.Port()), 64);
}

}  // namespace
}  // namespace ff::tools
