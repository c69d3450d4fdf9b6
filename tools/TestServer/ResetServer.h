#pragma once
// A server on 127.0.0.1 that resets every connection: it reads the request, then closes the
// socket with a zero linger time, so that the client sees "connection reset by peer" rather
// than an answer. For the network fault tests; an HTTP server cannot answer like this.

#include <atomic>
#include <string>
#include <thread>

namespace ff::tools {

class ResetServer {
  public:
    ResetServer() = default;
    ~ResetServer();  // stops
    ResetServer(const ResetServer&) = delete;
    ResetServer& operator=(const ResetServer&) = delete;

    // Listens on a free loopback port; false (with a line on standard error) when it cannot.
    bool Start();
    void Stop();

    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port>"
    [[nodiscard]] size_t ResetCount() const { return resets_.load(); }

  private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> resets_{0};
    std::thread thread_;
};

}  // namespace ff::tools
