// The client in a page: the browser's fetch carries every transfer. The page has one thread,
// so the browser's callbacks run between frames on it: progress and completions arrive on the
// main thread, outside any frame (callers that post to the main thread still may).
//
// The browser follows redirects itself: a request that allows none is sent with
// `redirect: "manual"` and a redirect then fails as TooManyRedirects; any other limit is the
// browser's own (20). TLS is the browser's too, so `caFile` is not read. Time-outs run on the
// browser's timers (real time, as the network's answers do). The browser also queues the
// requests over its own limit per server, so every transfer is handed to it at once.
//
// Sections: transfer state, the browser side, finishing a transfer, the public surface.

#include <emscripten.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "Platform/Net/Http.h"

namespace ff::net {
namespace internal {

// ---------------------------------------------------------------------------------------
// Transfer state
// ---------------------------------------------------------------------------------------

struct Transfer {
    HttpRequestDef request;
    TransferCallbacks callbacks;
    // Key in Running() and in the page's own table. Launch hands out ids from 1, so 0 marks a
    // transfer that was refused before it reached the browser.
    int id = 0;
    std::atomic<bool> done{false};
    FILE* file = nullptr;
    // Stays empty until a 2xx answer to a file download arrives, which tells Complete whether
    // there is a temporary file to move or remove.
    std::string tempPath;
    HttpResponse response;
    float lastProgress = -1.0f;

    [[nodiscard]] bool ToFile() const { return !request.destinationFile.empty(); }
    // The request's own limit wins. Without one, a download to a file has no limit (0), and a body
    // held in memory may reach 64 << 20 = 67,108,864 bytes.
    [[nodiscard]] int64_t BodyLimit() const {
        if (request.maxBodyBytes > 0) return request.maxBodyBytes;
        return ToFile() ? 0 : int64_t{64} << 20;
    }
};

}  // namespace internal

using internal::Transfer;

namespace {

// Owns each transfer the browser is working on, for all clients together, so a caller that drops
// its handle does not end the transfer. The page's callbacks and the client's destructor erase an
// entry before they complete its transfer.
std::map<int, std::shared_ptr<Transfer>>& Running() {
    static auto* running = new std::map<int, std::shared_ptr<Transfer>>();
    return *running;
}

// Only `text` is folded to lower case, so `prefix` has to be given in lower case. The cast keeps
// bytes above 127 from reaching std::tolower as negative values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// ---------------------------------------------------------------------------------------
// The browser side
// ---------------------------------------------------------------------------------------

// Error codes the page hands back, in TransferError's order.
EM_JS(void, BrowserFetchStart,
      (int id, const char* url, const char* method, const char* headerLines, const char* body,
       int bodyLength, double headersTimeoutMs, double stallTimeoutMs, int allowRedirects),
      {
          var transfers = Module.figforgeTransfers = Module.figforgeTransfers || {};
          var controller = new AbortController();
          var state = {controller : controller, timer : 0, ended : false, reason : 0};
          transfers[id] = state;
          function end(error, message) {
              if (state.ended) return;
              state.ended = true;
              clearTimeout(state.timer);
              delete transfers[id];
              var text = stringToNewUTF8(message || "");
              Module._ff_web_fetch_done(id, error, text);
              _free(text);
          }
          function arm(ms, error) {
              // One timer serves both waits: each call replaces the one before, and a time of 0 or
              // less leaves none running.
              clearTimeout(state.timer);
              if (ms > 0)
                  state.timer = setTimeout(
                      function() {
                          // The abort rejects the pending promise in the same way whatever caused
                          // it, so the cause is noted first for failed() to read.
                          state.reason = error;
                          controller.abort();
                      },
                      ms);
          }
          state.end = end;
          var headers = new Headers();
          UTF8ToString(headerLines).split("\n").forEach(function(line) {
              var colon = line.indexOf(":");
              if (colon > 0) headers.append(line.slice(0, colon), line.slice(colon + 1).trim());
          });
          var init = {
              method : UTF8ToString(method),
              headers : headers,
              signal : controller.signal,
              redirect : allowRedirects ? "follow" : "manual",
              credentials : "omit",
              cache : "no-store"
          };
          if (bodyLength > 0) init.body = HEAPU8.slice(body, body + bodyLength);
          arm(headersTimeoutMs, 2);
          fetch(UTF8ToString(url), init)
              .then(
                  function(response) {
                      // With a manual redirect the browser hides the answer: its status reads 0
                      // and its headers are empty, so the type has to be tested.
                      if (response.type == "opaqueredirect") {
                          end(4, "The server redirected and no redirect is allowed.");
                          return;
                      }
                      var lines = "";
                      response.headers.forEach(
                          function(value, name) { lines += name + ": " + value + "\n"; });
                      var length = response.headers.get("content-length");
                      var linesPtr = stringToNewUTF8(lines), urlPtr = stringToNewUTF8(response.url);
                      // A missing length goes over as -1, which turns off both the early size
                      // check and progress. The url is the one reached after redirects.
                      var go = Module._ff_web_fetch_headers(id, response.status, linesPtr,
                                                            length == null ? -1 : Number(length),
                                                            urlPtr);
                      _free(linesPtr);
                      _free(urlPtr);
                      if (!go) {
                          controller.abort();
                          return;
                      }
                      if (!response.body) {
                          end(0, "");
                          return;
                      }
                      var reader = response.body.getReader();
                      // Replaces the headers timer. From here the limit is on the gap between
                      // chunks, not on the whole body: with 30 seconds, a ten-minute download
                      // passes if no gap reaches 30 seconds.
                      arm(stallTimeoutMs, 2);
                      function pump() {
                          reader.read().then(
                              function(chunk) {
                                  if (state.ended) return;
                                  if (chunk.done) {
                                      end(0, "");
                                      return;
                                  }
                                  arm(stallTimeoutMs, 2);
                                  // The chunk lives outside the program's heap and is copied in
                                  // for the call. The allocation comes before HEAPU8 is read,
                                  // since growing the heap replaces that view.
                                  var bytes = chunk.value, ptr = _malloc(bytes.length);
                                  HEAPU8.set(bytes, ptr);
                                  var more = Module._ff_web_fetch_chunk(id, ptr, bytes.length);
                                  _free(ptr);
                                  if (more)
                                      pump();
                                  else
                                      controller.abort();
                              },
                              function(error) {
                                  state.inBody = true;
                                  failed(error);
                              });
                      }
                      pump();
                  },
                  failed);
          function failed(error) {
              // The noted reason is tested first: time-outs and cancels both abort the controller,
              // so the test for an aborted signal would otherwise swallow them.
              if (state.reason == 2)
                  end(2, "The server did not answer in time.");
              else if (state.reason == 1)
                  end(1, "The transfer was canceled.");
              else if (controller.signal.aborted)
                  end(-1, "");
              else if (state.inBody)
                  end(7, "The body broke off: " + (error && error.message ? error.message : error));
              else
                  end(3, "The browser could not fetch it: " +
                             (error && error.message ? error.message : error));
          }
      });

// Only asks the page to stop. The abort rejects the pending fetch or read, and failed() then
// reports code 1 through ff_web_fetch_done after this call has returned. An id that has already
// ended is ignored.
EM_JS(void, BrowserFetchCancel, (int id), {
    var state = Module.figforgeTransfers && Module.figforgeTransfers[id];
    if (!state) return;
    state.reason = 1;
    state.controller.abort();
});

// ---------------------------------------------------------------------------------------
// Finishing a transfer
// ---------------------------------------------------------------------------------------

void Complete(Transfer& t, TransferError error, std::string message) {
    // Only the first call has any effect, so the completed callback runs at most once per
    // transfer.
    if (t.done.exchange(true)) return;
    if (t.file) {
        std::fclose(t.file);
        t.file = nullptr;
    }
    HttpResponse& r = t.response;
    r.error = error;
    r.errorMessage = error == TransferError::None ? std::string() : std::move(message);
    // An empty tempPath means that no file was tried: the transfer failed before its headers were
    // accepted, or the answer was not 2xx. The destination is then left as it was.
    if (t.ToFile() && !t.tempPath.empty()) {
        std::error_code ec;
        // The browser checks the length itself (a body cut short fails the read, which
        // completes as Truncated); what it hands over is decoded, so a compressed answer's
        // announced length is not the size of what was written.
        if (error == TransferError::None && r.IsHttpSuccess()) {
            // The destination is touched only here, after the transfer has succeeded, so an older
            // file there survives a failed or canceled download.
            std::filesystem::rename(t.tempPath, t.request.destinationFile, ec);
            if (ec) {
                r.error = TransferError::FileWrite;
                r.errorMessage = "Cannot move the download to " + t.request.destinationFile + ": " +
                                 ec.message();
                // The message above has to be built first, because this call overwrites ec.
                std::filesystem::remove(t.tempPath, ec);
            } else {
                r.fileWritten = true;
            }
        } else {
            std::filesystem::remove(t.tempPath, ec);
        }
    }
    if (t.callbacks.completed) t.callbacks.completed(r);
}

// Hands out a shared pointer, so the transfer outlives the erase from Running() that its callers
// do before they complete it.
std::shared_ptr<Transfer> Find(int id) {
    auto it = Running().find(id);
    return it == Running().end() ? nullptr : it->second;
}

void Report(Transfer& t) {
    if (!t.callbacks.progress || t.response.contentLength <= 0) return;
    float progress =
        static_cast<float>(t.response.bytesReceived) / static_cast<float>(t.response.contentLength);
    // Received bytes are counted after decoding, so a compressed answer can pass its announced
    // length: 3000 bytes received of 1000 announced give 3, cut to 1.
    if (progress > 1) progress = 1;
    // With a step of 0.1 and a last report of 0.5, 0.55 is held back and 0.62 goes out. A full 1
    // passes whatever the step.
    if (progress - t.lastProgress < t.request.progressStep && progress < 1) return;
    t.lastProgress = progress;
    t.callbacks.progress(progress);
}

bool OpenTempFile(Transfer& t) {
    // The number keeps two downloads to the same destination apart: "a.bin.part1" for one,
    // "a.bin.part2" for the next.
    static int serial = 0;
    t.tempPath = t.request.destinationFile + ".part" + std::to_string(++serial);
    t.file = std::fopen(t.tempPath.c_str(), "wb");
    return t.file != nullptr;
}

std::vector<std::pair<std::string, std::string>> ParseHeaderLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> headers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Cuts at the first ": ", so "etag: x: y" gives "etag" and "x: y"; a line without it is
        // skipped.
        if (size_t colon = line.find(": "); colon != std::string::npos)
            headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        start = end + 1;
    }
    return headers;
}

}  // namespace

// The page calls these three back; the return values tell it whether to go on.
extern "C" {

EMSCRIPTEN_KEEPALIVE int ff_web_fetch_headers(int id, int status, const char* headerLines,
                                              double contentLength, const char* url) {
    auto t = Find(id);
    if (!t) return 0;
    HttpResponse& r = t->response;
    r.status = status;
    r.headers = ParseHeaderLines(headerLines);
    r.contentType = r.Header("content-type");
    r.contentLength = static_cast<int64_t>(contentLength);
    r.effectiveUrl = url;
    const int64_t limit = t->BodyLimit();
    // Refuses an oversized body before any of it is read: with a limit of 1000, an announced 1001
    // ends here and 1000 goes on. An unknown length (-1) passes, and ff_web_fetch_chunk counts
    // instead.
    if (limit > 0 && r.contentLength > limit) {
        Running().erase(id);
        Complete(*t, TransferError::TooLarge,
                 "The body of " + std::to_string(r.contentLength) + " bytes is over the limit of " +
                     std::to_string(limit) + ".");
        return 0;
    }
    // Only a 2xx body becomes the file; another answer's body is read and dropped.
    if (t->ToFile() && r.IsHttpSuccess() && !OpenTempFile(*t)) {
        Running().erase(id);
        Complete(*t, TransferError::FileWrite,
                 "Cannot create " + t->tempPath + ": " + std::strerror(errno));
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE int ff_web_fetch_chunk(int id, const uint8_t* data, int length) {
    auto t = Find(id);
    if (!t) return 0;
    HttpResponse& r = t->response;
    r.bytesReceived += length;
    const int64_t limit = t->BodyLimit();
    // Tested before anything is stored, so the chunk that crosses the limit never reaches the file
    // or the body. This catches bodies with no announced length and those that grow when decoded.
    if (limit > 0 && r.bytesReceived > limit) {
        Running().erase(id);
        Complete(*t, TransferError::TooLarge,
                 "The body is over the limit of " + std::to_string(limit) + " bytes.");
        return 0;
    }
    if (t->file) {
        if (std::fwrite(data, 1, static_cast<size_t>(length), t->file) !=
            static_cast<size_t>(length)) {
            const bool full = errno == ENOSPC;
            Running().erase(id);
            Complete(*t, full ? TransferError::DiskFull : TransferError::FileWrite,
                     "Cannot write " + t->tempPath + ": " + std::strerror(errno));
            return 0;
        }
    } else if (!t->ToFile()) {
        // Reached only without a destination file. A download answered with 404, say, has no open
        // file and is not kept here either; its bytes only count toward the limit and progress.
        r.body.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
    Report(*t);
    return 1;
}

// error: the TransferError's number, or -1 when C++ already completed the transfer.
EMSCRIPTEN_KEEPALIVE void ff_web_fetch_done(int id, int error, const char* message) {
    auto t = Find(id);
    if (!t) return;
    Running().erase(id);
    if (error < 0) return;
    Complete(*t, static_cast<TransferError>(error), message);
}

}  // extern "C"

// ---------------------------------------------------------------------------------------
// The public surface
// ---------------------------------------------------------------------------------------

const char* TransferErrorName(TransferError error) {
    switch (error) {
        case TransferError::None:
            return "None";
        case TransferError::Canceled:
            return "Canceled";
        case TransferError::Timeout:
            return "Timeout";
        case TransferError::Connect:
            return "Connect";
        case TransferError::TooManyRedirects:
            return "TooManyRedirects";
        case TransferError::ProtocolRefused:
            return "ProtocolRefused";
        case TransferError::Tls:
            return "Tls";
        case TransferError::Truncated:
            return "Truncated";
        case TransferError::TooLarge:
            return "TooLarge";
        case TransferError::DiskFull:
            return "DiskFull";
        case TransferError::FileWrite:
            return "FileWrite";
        case TransferError::Other:
            return "Other";
    }
    return "Other";
}

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

void HttpHandle::Cancel() const {
    // The transfer is usually not done when this returns: the Canceled result comes through the
    // completed callback once the page has reacted. An empty handle, or one whose transfer has
    // finished, is ignored.
    if (!transfer_ || transfer_->done.load()) return;
    BrowserFetchCancel(transfer_->id);
}

bool HttpHandle::IsDone() const {
    return transfer_ && transfer_->done.load();
}

struct HttpClient::Worker {
    HttpClientDef def;
    std::vector<std::weak_ptr<Transfer>> transfers;  // this client's, until they complete
    // Set by the destructor, so that a completed callback which calls Start on this client gets
    // Canceled and does not add to the list being walked.
    bool stopping = false;
};

namespace {
void Launch(const std::shared_ptr<Transfer>& t, const HttpClientDef& def) {
    static int nextId = 0;
    t->id = ++nextId;
    Running()[t->id] = t;
    std::string lines = "User-Agent: " + def.userAgent + "\n";
    // Browsers set the User-Agent themselves; they drop this one without a word.
    for (const auto& [name, value] : t->request.headers) lines += name + ": " + value + "\n";
    const HttpRequestDef& q = t->request;
    // The page decodes the strings and copies the body before this call returns, so `lines` may be
    // a local. Times go from seconds to milliseconds: 2.5 becomes 2500.
    BrowserFetchStart(t->id, q.url.c_str(), q.method.c_str(), lines.c_str(), q.body.data(),
                      static_cast<int>(q.body.size()), q.headersTimeout * 1000.0,
                      q.stallTimeout * 1000.0, q.maxRedirects > 0 ? 1 : 0);
}
}  // namespace

HttpClient::HttpClient(HttpClientDef def) : worker_(std::make_unique<Worker>()) {
    worker_->def = std::move(def);
}

HttpClient::~HttpClient() {
    worker_->stopping = true;
    for (const auto& weak : worker_->transfers) {
        auto t = weak.lock();
        if (!t || t->done.load()) continue;
        // Erased first, so the page's later report of the abort finds no transfer. Complete then
        // runs the callback here, while the client still exists.
        Running().erase(t->id);
        BrowserFetchCancel(t->id);
        Complete(*t, TransferError::Canceled, "The HTTP client stopped.");
    }
}

HttpClient& HttpClient::Shared() {
    static HttpClient* shared = new HttpClient();
    return *shared;
}

HttpHandle HttpClient::Start(HttpRequestDef request, TransferCallbacks callbacks) {
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->callbacks = std::move(callbacks);
    HttpHandle handle(t);
    const std::string& url = t->request.url;
    // A refused address completes at once: the callback runs inside Start, before the caller has
    // its handle.
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        Complete(*t, TransferError::ProtocolRefused,
                 "Only http and https addresses are fetched, not \"" + url + "\".");
        return handle;
    }
    if (worker_->stopping) {
        Complete(*t, TransferError::Canceled, "The HTTP client stopped.");
        return handle;
    }
    // Drops finished entries at each start; the list would otherwise grow with every request.
    std::erase_if(worker_->transfers, [](const auto& weak) {
        auto held = weak.lock();
        return !held || held->done.load();
    });
    worker_->transfers.push_back(t);
    Launch(t, worker_->def);
    return handle;
}

Task<HttpResponse> HttpClient::Send(HttpRequestDef request) {
    TaskSource<HttpResponse> source;
    // The body has to come back in the response, so it is kept in memory, under the 64 MiB default
    // unless the request sets its own limit.
    request.destinationFile.clear();
    TransferCallbacks callbacks;
    // Failures set a result too, so the caller has to read `error`. For a refused address this
    // happens inside Start, before GetTask is called.
    callbacks.completed = [source](const HttpResponse& r) { source.SetResult(r); };
    Start(std::move(request), std::move(callbacks));
    return source.GetTask();
}

size_t HttpClient::ActiveCount() const {
    size_t active = 0;
    for (const auto& weak : worker_->transfers)
        if (auto t = weak.lock(); t && !t->done.load()) ++active;
    return active;
}

// The browser keeps its connections itself.
void HttpClient::CloseIdleConnections() {}

}  // namespace ff::net
