// The worker: one network thread and one curl multi handle for every transfer of one client,
// and one file thread that finishes the downloads' files.
//
// Sections: transfer state, curl callbacks, finishing a transfer, the worker loop, the
// public surface.

#include <curl/curl.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Platform/Net/Http.h"

namespace ff::net {
namespace internal {

using Clock = std::chrono::steady_clock;

// Wakes the worker from another thread; outlives the client for handles that are kept.
struct Waker {
    // Guards multi against the worker, which swaps the handle in CloseIdleIfAsked and clears it in
    // ~Worker. Without the lock a wake could reach a handle that was just cleaned up.
    std::mutex mutex;
    CURLM* multi = nullptr;
    // A wake sent while the worker is not polling is not lost: curl makes the next curl_multi_poll
    // return at once.
    void Wake() {
        std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }
};

// ---------------------------------------------------------------------------------------
// Transfer state
// ---------------------------------------------------------------------------------------

struct Transfer {
    HttpRequestDef request;
    TransferCallbacks callbacks;
    // Weak, so a handle kept after the client is gone does not hold the waker; Cancel then finds
    // nothing to lock and skips the wake.
    std::weak_ptr<Waker> waker;
    // A request, not a result: the transfer still has to end through Complete, which turns the
    // flag into Canceled.
    std::atomic<bool> cancelRequested{false};
    // Set in Complete just before the completion is called, so IsDone is already true inside that
    // callback.
    std::atomic<bool> done{false};

    // The network thread's only from here on; a download's file thread's once it ended.
    CURL* easy = nullptr;
    // curl does not copy this list, so it must live until the easy handle is cleaned up.
    curl_slist* headerList = nullptr;
    FILE* file = nullptr;
    // Empty while no temporary file exists; SettleFile then has nothing to do.
    std::string tempPath;
    HttpResponse response;
    Clock::time_point started;
    // Renewed by header lines and body chunks; stallTimeout is measured from here.
    Clock::time_point lastBytes;
    // Chooses the time limit in CheckDeadlines: headersTimeout while false, stallTimeout once
    // true.
    bool headersComplete = false;
    TransferError localError = TransferError::None;  // set by our callbacks to abort
    std::string localMessage;
    // Below 0 so that a first report of 0 still counts as a change.
    float lastProgress = -1.0f;
    // curl writes here through a raw pointer, so the Transfer must stay at one address while the
    // easy handle exists.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    [[nodiscard]] bool ToFile() const { return !request.destinationFile.empty(); }
    // A result of 0 means no limit. Without maxBodyBytes a download is unlimited, while a memory
    // body may hold 64 << 20 = 67108864 bytes.
    [[nodiscard]] int64_t BodyLimit() const {
        if (request.maxBodyBytes > 0) return request.maxBodyBytes;
        return ToFile() ? 0 : int64_t{64} << 20;
    }
    // The first reason is kept; later ones are often just consequences of it.
    void Abort(TransferError error, std::string message) {
        if (localError != TransferError::None) return;
        localError = error;
        localMessage = std::move(message);
    }
};

}  // namespace internal

using internal::Clock;
using internal::Transfer;

namespace {

std::once_flag curlInitOnce;

// Run from each Worker's constructor, possibly on different threads, hence call_once. Ignoring
// SIGPIPE applies to the whole process, not just to this client.
void InitCurlOnce() {
    std::call_once(curlInitOnce, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // TLS writes to a closed peer must fail with an error, not end the process.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 127 can have, so
        // both sides are cast first.
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    // Text made up of blanks gives an empty string; " text/html\r\n" gives "text/html".
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

float Seconds(Clock::duration d) {
    return std::chrono::duration<float>(d).count();
}

// ---------------------------------------------------------------------------------------
// curl callbacks (worker thread)
// ---------------------------------------------------------------------------------------

void ReportProgress(Transfer& t, float progress) {
    if (!t.callbacks.progress) return;
    // With a step of 0.01 and 0.50 reported last, 0.505 is dropped and 0.52 passes. A progress of
    // 1 skips this test, so the end is reported however small the last change was.
    if (progress < 1.0f && progress - t.lastProgress < t.request.progressStep) return;
    // Keeps 1 from being reported twice when OnBody already reached it and Complete reports it
    // again.
    if (progress <= t.lastProgress) return;
    t.lastProgress = progress;
    t.callbacks.progress(progress);
}

// Runs at the blank line after each header block, so more than once when there are redirects or
// interim answers. Returning before headersComplete is set keeps headersTimeout running, measured
// from the start of the whole chain.
void OnHeadersComplete(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    if (status < 200) return;  // an interim answer; the real one follows
    bool redirect = status >= 300 && status < 400 && !t.response.Header("Location").empty();
    if (redirect) return;  // curl follows it (or fails with too many redirects)
    t.headersComplete = true;
    curl_off_t length = -1;
    // curl gives -1 when no length was announced. That passes the test below, and OnBody then
    // enforces the limit by counting.
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    t.response.contentLength = length;
    int64_t limit = t.BodyLimit();
    if (limit > 0 && length > limit && t.response.IsHttpSuccess()) {
        t.Abort(TransferError::TooLarge, "The announced body of " + std::to_string(length) +
                                             " bytes is larger than the limit of " +
                                             std::to_string(limit) + " bytes.");
    }
}

// curl passes one complete header line per call and takes a return value other than its length as
// an error. Returning 0 therefore ends the transfer, with the real reason kept in localError for
// OutcomeFromCurl.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t length = size * count;
    // The data is not zero-terminated, so its end must come from the length.
    std::string_view line(data, length);
    t.lastBytes = Clock::now();
    if (t.cancelRequested.load(std::memory_order_relaxed)) {
        t.Abort(TransferError::Canceled, "Request has been cancelled.");
        return 0;
    }
    if (StartsWithNoCase(line, "HTTP/")) {
        // A new answer (after a redirect or an interim answer) replaces the last one's headers.
        t.response.headers.clear();
        t.response.contentType.clear();
        // Puts the transfer back under headersTimeout until the new answer's own headers are in.
        t.headersComplete = false;
    } else if (line == "\r\n" || line == "\n") {
        OnHeadersComplete(t);
        if (t.localError != TransferError::None) return 0;
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Type")) t.response.contentType = value;
        t.response.headers.emplace_back(std::move(name), std::move(value));
    }
    return length;
}

bool WriteToFile(Transfer& t, const char* data, size_t length) {
    if (std::fwrite(data, 1, length, t.file) == length) return true;
    // Saved at once, because building the message may change errno.
    int error = errno;
    if (error == ENOSPC || error == EDQUOT) {
        t.Abort(TransferError::DiskFull, "No space left on the disk writing " + t.tempPath + ".");
    } else {
        t.Abort(TransferError::FileWrite,
                "Could not write " + t.tempPath + ": " + std::strerror(error) + ".");
    }
    return false;
}

// Called for each chunk of body. The order matters: the limit is tested before the chunk is
// counted or stored, and progress is reported after that.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t length = size * count;
    t.lastBytes = Clock::now();
    if (t.cancelRequested.load(std::memory_order_relaxed)) {
        t.Abort(TransferError::Canceled, "Request has been cancelled.");
        return 0;
    }
    if (!t.headersComplete) OnHeadersComplete(t);  // answers without a blank line (HTTP/0.9)
    int64_t limit = t.BodyLimit();
    // With a limit of 1000 and 900 bytes received, a chunk of 200 is refused whole and the count
    // stays at 900.
    if (limit > 0 && t.response.bytesReceived + static_cast<int64_t>(length) > limit) {
        t.Abort(TransferError::TooLarge,
                "The body is larger than the limit of " + std::to_string(limit) + " bytes.");
        return 0;
    }
    t.response.bytesReceived += static_cast<int64_t>(length);
    if (!t.ToFile()) {
        t.response.body.append(data, length);
    } else if (t.response.IsHttpSuccess() && !WriteToFile(t, data, length)) {
        return 0;  // error bodies of downloads are not kept
    }
    // Without an announced length there is no fraction to report; the single report of 1 then
    // comes from Complete.
    if (t.response.IsHttpSuccess() && t.response.contentLength > 0) {
        ReportProgress(t, std::min(1.0f, static_cast<float>(t.response.bytesReceived) /
                                             static_cast<float>(t.response.contentLength)));
    }
    return length;
}

// Used when none of our callbacks aborted. Codes without a case of their own become Other, and the
// message tells them apart.
TransferError FromCurl(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return TransferError::None;
        case CURLE_OPERATION_TIMEDOUT:
            return TransferError::Timeout;
        case CURLE_TOO_MANY_REDIRECTS:
            return TransferError::TooManyRedirects;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return TransferError::ProtocolRefused;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferError::Connect;
        case CURLE_PARTIAL_FILE:
            return TransferError::Truncated;
        case CURLE_FILESIZE_EXCEEDED:
            return TransferError::TooLarge;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return TransferError::Tls;
        default:
            return TransferError::Other;
    }
}

// ---------------------------------------------------------------------------------------
// Finishing a transfer: the network side on the network thread, the file and the completion
// on the file thread for a download (else on the network thread, or on the caller's thread
// when the transfer never started)
// ---------------------------------------------------------------------------------------

void RemoveTemporaryFile(Transfer& t) {
    // SettleFile may have closed the stream already; file is null then and just the path is left
    // to remove.
    if (t.file) {
        std::fclose(t.file);
        t.file = nullptr;
    }
    if (!t.tempPath.empty()) std::remove(t.tempPath.c_str());
}

// Renames the temporary file over the destination when the body is whole; else removes it.
void SettleFile(Transfer& t) {
    // Leaves out memory requests and downloads that ended before SetUp created their file.
    if (!t.ToFile() || t.tempPath.empty()) return;
    HttpResponse& r = t.response;
    // An unannounced length (-1) counts as whole. With 900 of 1000 announced bytes, a 2xx answer
    // without an earlier error becomes Truncated below, and the destination is not touched.
    bool whole = r.contentLength < 0 || r.bytesReceived == r.contentLength;
    if (r.error == TransferError::None && r.IsHttpSuccess() && !whole) {
        r.error = TransferError::Truncated;
        r.errorMessage = "Received " + std::to_string(r.bytesReceived) + " of " +
                         std::to_string(r.contentLength) + " bytes.";
    }
    if (r.error != TransferError::None || !r.IsHttpSuccess()) {
        RemoveTemporaryFile(t);
        return;
    }
    // fwrite may have filled no more than the stream buffer, so a full disk can first show up
    // here. Flush and close are both checked before the rename, so a failed write never replaces
    // the destination.
    bool flushed = std::fflush(t.file) == 0;
    int flushError = errno;
    bool closed = std::fclose(t.file) == 0;
    // fclose ends the stream even when it fails, so RemoveTemporaryFile must not close it again.
    t.file = nullptr;
    if (!flushed || !closed) {
        r.error = flushError == ENOSPC || flushError == EDQUOT ? TransferError::DiskFull
                                                               : TransferError::FileWrite;
        r.errorMessage =
            "Could not finish writing " + t.tempPath + ": " + std::strerror(flushError) + ".";
        RemoveTemporaryFile(t);
        return;
    }
    // Both paths are in the same directory, so an existing destination is replaced in one step and
    // a reader finds either the old file or the new one.
    if (std::rename(t.tempPath.c_str(), t.request.destinationFile.c_str()) != 0) {
        r.error = TransferError::FileWrite;
        r.errorMessage = "Could not move the download to " + t.request.destinationFile + ": " +
                         std::strerror(errno) + ".";
        RemoveTemporaryFile(t);
        return;
    }
    r.fileWritten = true;
}

// Curl lets go of the transfer (network thread).
void Release(Transfer& t) {
    if (t.easy) {
        char* url = nullptr;
        // The string belongs to the easy handle, so it is copied before the cleanup below.
        if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
            t.response.effectiveUrl = url;
        curl_easy_cleanup(t.easy);
    }
    t.easy = nullptr;
    // Freed after the easy handle, which refers to the list until its cleanup.
    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
}

// Settles the file and calls back; once the transfer is off the network.
void Complete(Transfer& t, TransferError error, std::string message) {
    // A cancel wins over whatever else ended the transfer, up to the file's last step.
    if (t.cancelRequested.load()) {
        error = TransferError::Canceled;
        message = "Request has been cancelled.";
    }
    t.response.error = error;
    t.response.errorMessage = error == TransferError::None ? std::string() : std::move(message);
    // Comes after the error is set, because it decides from that whether to keep the file, and
    // before Succeeded is asked, because it can turn a good transfer into Truncated, DiskFull or
    // FileWrite.
    SettleFile(t);
    if (t.response.Succeeded()) ReportProgress(t, 1.0f);
    // Moved out so that whatever the callbacks captured is let go after this call, even if a
    // handle keeps the Transfer alive.
    auto completed = std::move(t.callbacks.completed);
    t.callbacks = {};
    t.done.store(true);
    if (completed) completed(t.response);
}

// How curl ended the transfer, ours first: our callbacks abort with a reason of their own.
std::pair<TransferError, std::string> OutcomeFromCurl(Transfer& t, CURLcode code) {
    // Stays 0 when no answer came; the status noted by the header callback is then left as it is.
    long status = 0;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status) t.response.status = status;
    // When a callback returned 0, curl reports just a general write error, which FromCurl would
    // turn into Other.
    if (t.localError != TransferError::None) return {t.localError, t.localMessage};
    std::string message;
    // The error buffer holds the more detailed text but may be empty; curl's general text for the
    // code is used then.
    if (code != CURLE_OK) message = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    return {FromCurl(code), std::move(message)};
}

// The downloads' file steps, in the order their transfers ended.
struct FileWork {
    // Guards jobs and stopping. Jobs run without it, so the network thread can post while a file
    // step is slow.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;

    FileWork() {
        thread = std::thread([this] { Run(); });
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    // Runs every step posted so far, then ends the thread.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }
    void Run() {
        pthread_setname_np(pthread_self(), "ff-http-files");
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // After the wait, an empty queue means stopping is set. With jobs left the loop goes
            // on, so those posted before Stop still run.
            if (jobs.empty()) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // its transfer goes here, not under the lock
            lock.lock();
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// The worker loop
// ---------------------------------------------------------------------------------------

struct HttpClient::Worker {
    HttpClientDef def;
    // Shared, because a Cancel on another thread may be holding it while the worker is destroyed.
    std::shared_ptr<internal::Waker> waker = std::make_shared<internal::Waker>();
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<Transfer>> active;  // worker thread only

    mutable std::mutex mutex;  // guards the fields below
    std::condition_variable idleClosed;
    std::deque<std::shared_ptr<Transfer>> pending;
    size_t running = 0;   // active.size(), readable from other threads
    size_t settling = 0;  // downloads off the network whose file step has not completed
    bool stopping = false;
    // Stays true until CloseIdleIfAsked or StopAll clears it; CloseIdleConnections waits for that.
    bool closeIdleRequested = false;
    std::thread thread;
    FileWork files;

    explicit Worker(HttpClientDef d) : def(std::move(d)) {
        InitCurlOnce();
        multi = curl_multi_init();
        // Needs no lock, since neither the thread nor a handle exists yet.
        waker->multi = multi;
        // Started in the constructor body, when the members, files included, are already built;
        // Run uses them at once.
        thread = std::thread([this] { Run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        waker->Wake();
        // Run ends with StopAll, which may still post file steps, so the file thread can be
        // stopped only after this join.
        if (thread.joinable()) thread.join();
        files.Stop();  // the network thread posts no more: the downloads that ended complete
        {
            std::lock_guard lock(waker->mutex);
            // The file steps wake the worker as well, so the handle is cleared after they ended
            // and before curl frees it. A late Cancel then finds null.
            waker->multi = nullptr;
        }
        curl_multi_cleanup(multi);
    }

    // Runs on the network thread. False means the transfer has already been completed, so Admit
    // must not add it to active.
    bool SetUp(Transfer& t) {
        t.started = t.lastBytes = Clock::now();
        if (t.ToFile()) {
            // Shared by the clients of the process, hence atomic. Two downloads to a.png get names
            // such as a.png.part1 and a.png.part2, so they never write into the same file.
            static std::atomic<uint64_t> serial{0};
            t.tempPath = t.request.destinationFile + ".part" + std::to_string(++serial);
            // The x makes fopen fail if the name already exists instead of emptying that file.
            t.file = std::fopen(t.tempPath.c_str(), "wbx");
            if (!t.file) {
                int error = errno;
                // No file was made, so SettleFile must find nothing to remove. Complete is called
                // directly, as there is no curl handle for End to take down.
                t.tempPath.clear();
                Complete(t, error == ENOSPC ? TransferError::DiskFull : TransferError::FileWrite,
                         "Could not create a file beside " + t.request.destinationFile + ": " +
                             std::strerror(error) + ".");
                return false;
            }
            // Large writes: the stream buffer, not the disk, takes each network chunk.
            std::setvbuf(t.file, nullptr, _IOFBF, 256 * 1024);
        }
        t.easy = curl_easy_init();
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A secure request never follows a redirect down to plain http.
        bool secure = t.request.url.rfind("https://", 0) == 0;
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.request.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(t.request.maxRedirects));
        // Keeps curl from using signals for time-outs, which is not sound in a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!t.request.caFile.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, t.request.caFile.c_str());
        // Limits the connecting phase inside curl, while CheckDeadlines covers the whole wait for
        // headers. At least 1 ms, because 0 would select curl's own default.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max(1.0f, t.request.headersTimeout * 1000.0f)));
        curl_easy_setopt(e, CURLOPT_USERAGENT, def.userAgent.c_str());
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Lets CollectFinished get from curl's message back to the Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // curl_slist_append copies the text, so the temporary string may go at the end of the
        // statement.
        for (const auto& [name, value] : t.request.headers)
            t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
        if (t.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        if (!t.request.body.empty() || t.request.method == "POST") {
            // The explicit size lets the body contain zero bytes, and lets a POST without a body
            // send a length of 0.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t.request.body.size()));
            // curl keeps the pointer and makes no copy, so request.body must not change until
            // Release.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.c_str());
        }
        // Tells curl to expect no body; otherwise it would wait for the length that a HEAD answer
        // may announce.
        if (t.request.method == "HEAD") curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (t.request.method != "GET" && t.request.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.request.method.c_str());
        curl_multi_add_handle(multi, e);
        return true;
    }

    // Ends a transfer that was set up: a download's file step and completion go to the file
    // thread, so that a slow disk holds up no other transfer.
    void End(const std::shared_ptr<Transfer>& t, TransferError error, std::string message) {
        // The easy handle leaves the multi handle before Release cleans it up. Both happen here on
        // the network thread, so the file thread never touches curl.
        if (t->easy) curl_multi_remove_handle(multi, t->easy);
        Release(*t);
        // True for memory requests, which have no disk work and complete right here.
        if (!t->file) {
            Complete(*t, error, std::move(message));
            return;
        }
        {
            std::lock_guard lock(mutex);
            // Counted before the job is posted; otherwise the file thread could lower the count
            // first.
            ++settling;
        }
        files.Post([this, t, error, message = std::move(message)]() mutable {
            if (def.beforeFileStep) def.beforeFileStep(t->request.destinationFile);
            // Runs without the mutex, so the completion may call Start or ActiveCount, which take
            // it.
            Complete(*t, error, std::move(message));
            {
                std::lock_guard lock(mutex);
                // Lowered after the completion has run, so CloseIdleConnections also waits for
                // that callback.
                --settling;
            }
            waker->Wake();  // a close of idle connections may wait for the last one
        });
    }

    // Moves waiting transfers in while there is room; false once the client is stopping.
    bool Admit() {
        // Transfers are picked under the lock but set up after it: opening a file can be slow, and
        // a completion may call Start, which needs the same mutex.
        std::vector<std::shared_ptr<Transfer>> admitted;
        bool stop;
        {
            std::lock_guard lock(mutex);
            stop = stopping;
            // With 8 allowed, 6 active and 5 waiting, two are taken from the front and three stay
            // in line.
            while (!stop && !pending.empty() &&
                   active.size() + admitted.size() <
                       static_cast<size_t>(def.maxConcurrentTransfers)) {
                admitted.push_back(std::move(pending.front()));
                pending.pop_front();
            }
            // Updated under the same lock that empties pending, so ActiveCount does not miss
            // transfers on their way between the two lists.
            running = active.size() + admitted.size();
        }
        for (auto& t : admitted) {
            if (t->cancelRequested.load()) {
                // Cancelled while waiting, so neither a file nor a curl handle was made. Complete
                // fills in the message.
                Complete(*t, TransferError::Canceled, {});
            } else if (SetUp(*t)) {
                active.push_back(std::move(t));
            }
        }
        return !stop;
    }

    // The pointer serves just for comparison. Callers hold a shared_ptr of their own, since
    // erasing may drop the last other reference.
    void Drop(const Transfer* done) {
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [done](const auto& t) { return t.get() == done; }),
                     active.end());
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            // Read before End, because removing the easy handle makes the message invalid.
            CURLcode code = message->data.result;
            auto it = std::find_if(active.begin(), active.end(),
                                   [raw](const auto& t) { return t.get() == raw; });
            if (it == active.end()) continue;
            std::shared_ptr<Transfer> t = *it;
            Drop(raw);
            auto [error, text] = OutcomeFromCurl(*t, code);
            End(t, error, std::move(text));
        }
    }

    // Cancels and time-outs; whichever the worker sees first ends the transfer.
    void CheckDeadlines() {
        Clock::time_point now = Clock::now();
        // Collected first, because Drop changes active and would upset the loop that walks it.
        std::vector<std::pair<std::shared_ptr<Transfer>, std::string>> ended;
        for (const auto& t : active) {
            if (t->cancelRequested.load()) {
                ended.emplace_back(t, std::string());
            } else if (!t->headersComplete &&
                       Seconds(now - t->started) > t->request.headersTimeout) {
                ended.emplace_back(
                    t, "No answer within " + std::to_string(t->request.headersTimeout) + " s.");
            } else if (t->headersComplete &&
                       Seconds(now - t->lastBytes) > t->request.stallTimeout) {
                ended.emplace_back(
                    t, "No data for " + std::to_string(t->request.stallTimeout) + " s.");
            }
        }
        for (auto& [t, message] : ended) {
            Drop(t.get());
            // Cancelled transfers are passed on as Timeout with an empty text too; Complete sees
            // cancelRequested and makes them Canceled.
            End(t, TransferError::Timeout, std::move(message));
        }
    }

    void CloseIdleIfAsked() {
        // Takes mutex first and waker->mutex second. Other code lets go of mutex before it calls
        // Wake, so the two are never taken in the opposite order.
        std::lock_guard lock(mutex);
        // The multi handle may be replaced only while no easy handle is attached to it. If
        // something is still busy the request stays set and is tried again in a later round.
        if (!closeIdleRequested || !active.empty() || !pending.empty() || settling) return;
        // A fresh multi handle starts with an empty connection cache.
        {
            std::lock_guard wake(waker->mutex);
            curl_multi_cleanup(multi);
            multi = curl_multi_init();
            waker->multi = multi;
        }
        closeIdleRequested = false;
        idleClosed.notify_all();
    }

    void StopAll() {
        std::deque<std::shared_ptr<Transfer>> waiting;
        {
            // Taken out under the lock so that the completions below run without it. Stopping is
            // already set, so Start adds nothing more to pending.
            std::lock_guard lock(mutex);
            waiting.swap(pending);
        }
        // End leaves active alone, which is why this loop can walk it and clear it afterwards.
        for (auto& t : active) End(t, TransferError::Canceled, "The HTTP client stopped.");
        active.clear();
        for (auto& t : waiting) Complete(*t, TransferError::Canceled, "The HTTP client stopped.");
        std::lock_guard lock(mutex);
        running = 0;
        // Frees callers still waiting in CloseIdleConnections, as no later round will serve them.
        closeIdleRequested = false;
        idleClosed.notify_all();
    }

    // Each round admits waiting transfers, lets curl move data, ends what finished or ran out of
    // time, then sleeps until there is traffic, a wake or the poll limit. Curl callbacks run
    // inside curl_multi_perform, so a slow progress callback delays the other transfers.
    void Run() {
        pthread_setname_np(pthread_self(), "ff-http");
        while (Admit()) {
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            CollectFinished();
            CheckDeadlines();
            CloseIdleIfAsked();
            {
                std::lock_guard lock(mutex);
                // Brings the count back in line after transfers ended or failed in SetUp.
                running = active.size();
                if (!pending.empty() &&
                    active.size() < static_cast<size_t>(def.maxConcurrentTransfers))
                    continue;  // room was made: admit at once
            }
            // Short waits while transfers run, so deadlines are seen within 50 ms.
            curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
        }
        StopAll();
    }
};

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

// Returns the first match, so of several headers with one name the later ones are found only in
// headers.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

void HttpHandle::Cancel() const {
    // A finished transfer keeps its result, and an empty handle is ignored.
    if (!transfer_ || transfer_->done.load()) return;
    // Set before the wake, so the round that the wake starts already sees it.
    transfer_->cancelRequested.store(true);
    if (auto waker = transfer_->waker.lock()) waker->Wake();
}

// An empty handle is reported as not done.
bool HttpHandle::IsDone() const {
    return transfer_ && transfer_->done.load();
}

HttpClient::HttpClient(HttpClientDef def) : worker_(std::make_unique<Worker>(std::move(def))) {}

HttpClient::~HttpClient() = default;

HttpClient& HttpClient::Shared() {
    // Never destroyed: transfers may still complete while static objects go away at exit.
    static HttpClient* shared = new HttpClient();
    return *shared;
}

// When a request is refused, its completion has already run by the time the caller gets the
// handle.
HttpHandle HttpClient::Start(HttpRequestDef request, TransferCallbacks callbacks) {
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->callbacks = std::move(callbacks);
    t->waker = worker_->waker;
    HttpHandle handle(t);
    const std::string& url = t->request.url;
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        Complete(*t, TransferError::ProtocolRefused,
                 "Only http and https addresses are fetched, not \"" + url + "\".");
        return handle;
    }
    {
        std::lock_guard lock(worker_->mutex);
        // Tested under the mutex that ~Worker holds to set it: a request is either queued in time
        // for StopAll to end it, or completed below. A null t marks it as queued.
        if (!worker_->stopping) {
            worker_->pending.push_back(t);
            t = nullptr;
        }
    }
    if (t) {
        Complete(*t, TransferError::Canceled, "The HTTP client stopped.");
        return handle;
    }
    worker_->waker->Wake();
    return handle;
}

// Clearing destinationFile makes it a memory request whatever the caller set. The lambda holds a
// copy of source, so this relies on copies sharing one result with the Task returned here.
Task<HttpResponse> HttpClient::Send(HttpRequestDef request) {
    TaskSource<HttpResponse> source;
    request.destinationFile.clear();
    TransferCallbacks callbacks;
    callbacks.completed = [source](const HttpResponse& r) { source.SetResult(r); };
    Start(std::move(request), std::move(callbacks));
    return source.GetTask();
}

// The three counts are read under one lock: on the network, waiting, and in the file step.
size_t HttpClient::ActiveCount() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->running + worker_->pending.size() + worker_->settling;
}

void HttpClient::CloseIdleConnections() {
    std::unique_lock lock(worker_->mutex);
    // A stopping worker may already be past StopAll, and then nobody would clear the request.
    if (worker_->stopping) return;
    worker_->closeIdleRequested = true;
    // The network thread needs this mutex to serve the request, so it is not held during the wake.
    lock.unlock();
    worker_->waker->Wake();
    lock.lock();
    worker_->idleClosed.wait(lock, [this] { return !worker_->closeIdleRequested; });
}

}  // namespace ff::net
