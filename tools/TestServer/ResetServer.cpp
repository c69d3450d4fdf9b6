/*
 * Accepts loopback connections one at a time on a background thread and ends each with a TCP
 * reset. Start opens the listener and stores the port before it launches the thread; Stop raises
 * the flag, joins the thread and only then closes the listener. The descriptor and port are
 * therefore written only while no thread runs, and the stop flag and reset counter, which both
 * sides touch, are atomic.
 */
#include "TestServer/ResetServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace ff::tools {

ResetServer::~ResetServer() {
    Stop();
}

bool ResetServer::Start() {
    Stop();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so bind picks a free one and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "reset server: cannot listen on 127.0.0.1: %s\n",
                     std::strerror(errno));
        Stop();
        return false;
    }
    port_ = ntohs(address.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ResetServer::Serve() {
    while (!stopping_.load()) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;  // looks at the stop flag now and then
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // The request first, so that the reset comes as the answer and not as a refusal.
        char buffer[4096];
        pollfd readable{client, POLLIN, 0};
        // A client that sends nothing is reset after a second, which also bounds how long Stop can
        // wait here.
        if (::poll(&readable, 1, 1000) > 0) (void)::recv(client, buffer, sizeof buffer, 0);
        linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(client);
        resets_.fetch_add(1);
    }
}

void ResetServer::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    port_ = 0;
}

std::string ResetServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace ff::tools
