#pragma once
// A file server on 127.0.0.1 that also answers with faults on purpose, for tests, benchmarks
// and `ffassets --serve`.
//
//   /files/<path>                  the file under the root, Content-Type from its extension
//   /untyped/<path>                the same without a Content-Type header
//   /drip/<path>?chunk=N&every=MS  the file in N-byte pieces, one every MS milliseconds
//   /status/<code>                 an empty answer with that status (404, 500, 503, ...)
//   /stall?after=N&length=L        announces L bytes, sends N, then sends nothing more
//   /silent                        accepts the request and never answers
//   /truncated?length=L            announces L bytes, sends half, closes the connection
//   /huge?length=L                 announces L bytes (default 64 GiB) and streams zeros
//   /redirect-loop                 redirects to itself, for ever
//   /redirect-scheme               redirects to an ftp:// address
//   /redirect/<path>               redirects to /files/<path>
//   /echo                          any method; answers the request body back
//
// Every answer that waits checks the server's stop flag, so Stop() never hangs on one.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace ff::tools {

struct FaultServerDef {
    std::string root;          // folder served under /files; empty serves nothing
    int port = 0;              // 0 = any free port
    int threads = 32;          // stalled answers each hold one
    bool logRequests = false;  // one line per request on standard error
    std::string tlsCertFile;   // PEM; with tlsKeyFile, serves https instead of http
    std::string tlsKeyFile;
};

class FaultServer {
  public:
    FaultServer();
    ~FaultServer();  // stops
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    // Binds 127.0.0.1 and serves on a thread of its own; false (with a line on standard
    // error) when the port cannot be bound.
    bool Start(FaultServerDef def);
    void Stop();

    [[nodiscard]] int Port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (https with a certificate)
    [[nodiscard]] std::string Url(const std::string& path) const;
    [[nodiscard]] size_t RequestCount() const { return requests_.load(); }

  private:
    struct Impl;
    bool Bind(FaultServerDef def);
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::atomic<size_t> requests_{0};
};

}  // namespace ff::tools
