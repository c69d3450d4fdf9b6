#pragma once
// The HTTP client: asynchronous requests and downloads to file over libcurl.
//
//   ff::net::HttpClient& client = ff::net::HttpClient::Shared();
//   auto handle = client.Start({.url = "http://127.0.0.1:8472/a.png",
//                               .destinationFile = "/data/Temp/a.png"},
//                              {.progress = [](float p) {...}, .completed = [](auto& r) {...}});
//   handle.Cancel();                                  // completes as TransferError::Canceled
//   client.Send({.url = "..."}).Then([](const HttpResponse& r) {...});   // main thread
//
// Sections: request definition, response, callbacks and handle, the client.
//
// Threads: one network thread per client drives every transfer through one curl multi
// handle, so connections are reused and no thread is started per request. A second thread per
// client finishes the downloads (flushes, renames or removes their files, then completes
// them), so that a slow disk holds up no transfer still on the network. Progress callbacks
// run on the network thread, completions on the file thread for downloads and on the network
// thread for memory requests: keep them short and hand anything that touches game objects to
// the main thread (ff::MainThread or a Task).
//
// Files: a download never writes its destination directly. The body goes to a temporary
// file beside it ("<destination>.part<N>"), which is renamed over the destination only when
// the server answered 2xx and sent the whole announced length; otherwise it is deleted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/Task.h"

namespace ff::net {

// ---------------------------------------------------------------------------------------
// Request definition
// ---------------------------------------------------------------------------------------

struct HttpRequestDef {
    std::string url;  // http:// or https:// only; other schemes are refused
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;              // sent when not empty (POST, PUT, ...)
    std::string destinationFile;   // absolute; empty keeps the body in memory
    float headersTimeout = 60.0f;  // seconds from start until the response headers are in
    float stallTimeout = 60.0f;    // seconds the body may go without a byte arriving
    int maxRedirects = 5;          // 0 refuses every redirect
    int64_t maxBodyBytes = 0;      // bytes; 0 = no limit (memory bodies: 64 MiB)
    float progressStep = 0.01f;    // smallest change of progress (0 to 1) that is reported
    std::string caFile;            // PEM file of the certificates to trust; empty = the system's
};

// ---------------------------------------------------------------------------------------
// Response
// ---------------------------------------------------------------------------------------

enum class TransferError {
    None,              // the exchange finished; look at `status`
    Canceled,          // HttpHandle::Cancel or the client shut down
    Timeout,           // no headers within headersTimeout, or the body stalled
    Connect,           // the host could not be resolved or reached
    TooManyRedirects,  // more than maxRedirects
    ProtocolRefused,   // a scheme other than http or https, also on a redirect
    Tls,               // the peer's certificate or the handshake failed
    Truncated,         // the connection ended before the announced length
    TooLarge,          // the body is larger than maxBodyBytes
    DiskFull,          // no space left while writing the file
    FileWrite,         // the temporary file could not be created, written or renamed
    Other,             // any other transport failure (see errorMessage)
};

const char* TransferErrorName(TransferError error);

struct HttpResponse {
    long status = 0;  // HTTP status of the last answer; 0 when none came
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // of the last answer, in order
    std::string body;                                          // memory requests only
    int64_t bytesReceived = 0;                                 // body bytes of the last answer
    int64_t contentLength = -1;  // announced length; -1 when not announced
    std::string effectiveUrl;    // after redirects
    TransferError error = TransferError::None;
    std::string errorMessage;  // empty when error is None
    bool fileWritten = false;  // the destination file now holds this body

    [[nodiscard]] bool IsHttpSuccess() const { return status >= 200 && status < 300; }
    [[nodiscard]] bool Succeeded() const { return error == TransferError::None && IsHttpSuccess(); }
    // The value of a header of the last answer (case-insensitive name), or empty.
    [[nodiscard]] std::string Header(std::string_view name) const;
};

// ---------------------------------------------------------------------------------------
// Callbacks and handle
// ---------------------------------------------------------------------------------------

struct TransferCallbacks {
    std::function<void(float progress)> progress;        // network thread; 0 to 1
    std::function<void(const HttpResponse&)> completed;  // a client thread; exactly once
};

namespace internal {
struct Transfer;
}

// Refers to one transfer; copies refer to the same one. Empty handles do nothing.
class HttpHandle {
  public:
    HttpHandle() = default;
    explicit HttpHandle(std::shared_ptr<internal::Transfer> transfer)
        : transfer_(std::move(transfer)) {}
    // Thread-safe. The transfer completes as Canceled unless it already completed.
    void Cancel() const;
    [[nodiscard]] bool IsDone() const;
    [[nodiscard]] bool IsValid() const { return transfer_ != nullptr; }

  private:
    std::shared_ptr<internal::Transfer> transfer_;
};

// ---------------------------------------------------------------------------------------
// The client
// ---------------------------------------------------------------------------------------

struct HttpClientDef {
    int maxConcurrentTransfers = 8;  // further requests wait in order
    std::string userAgent = "FigureForge/1.0";
    // Runs on the file thread before each download's file is settled, with its destination:
    // lets a test stand in for a slow disk.
    std::function<void(const std::string& destination)> beforeFileStep;
};

class HttpClient {
  public:
    explicit HttpClient(HttpClientDef def = {});
    // Cancels every transfer still on the network and lets the downloads already off it
    // finish their files; every completion runs before it returns. Not from one of its own
    // callbacks.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client; lives until the process ends.
    static HttpClient& Shared();

    // Thread-safe. A request that cannot start (bad URL, client stopping) completes at once
    // on the calling thread.
    HttpHandle Start(HttpRequestDef request, TransferCallbacks callbacks);

    // A memory request whose answer arrives on the main thread (through the Task).
    Task<HttpResponse> Send(HttpRequestDef request);

    // Transfers running, waiting or finishing their files (a snapshot).
    [[nodiscard]] size_t ActiveCount() const;
    // Closes kept-alive connections once no transfer runs and every download finished its
    // file; returns after the network thread did it. Never from a progress or completion
    // callback (the client would wait for itself).
    void CloseIdleConnections();

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace ff::net
