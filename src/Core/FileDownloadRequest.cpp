/*
 * Runs one file download from set-up to a single reported outcome. StartDownload checks the
 * destination, builds the HTTP request from the shared settings and hands it to the common client,
 * whose callbacks come back through OnProgress and OnCompleted. OnCompleted turns transfer errors
 * and HTTP statuses into a status code, and Succeed or Fail publishes it. These two compete for
 * finished_, so a later outcome is dropped without events. Result fields sit behind mutex_, while
 * flags and progress are atomics that can be polled from other threads.
 */
#include "Core/FileDownloadRequest.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Core/DownloadSettings.h"
#include "Core/ThreadUtility.h"
#include "Logger/Log.h"

namespace Orvane {
namespace fs = std::filesystem;

std::atomic<bool> FileDownloadRequest::DispatchEventsToMainThreadByDefault{false};

namespace {

constexpr const char* DiskFullLog = "Can't start download, because disk is full";
constexpr const char* DiskFullError = "There is no space on the disk to download the file";

// EDQUOT counts as full too: the user's quota can run out while the disk itself still has free
// blocks.
bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

}  // namespace

ff::net::HttpClient& FileDownloadRequest::SharedClient() {
    // The client is created on first use and never deleted, so no destructor runs at process exit
    // while its threads may be working. maxConcurrentTransfers is therefore read once; later
    // configuration changes do not reach it.
    static ff::net::HttpClient* client = [] {
        ff::net::HttpClientDef def;
        def.maxConcurrentTransfers = DownloadSettings::Current().maxConcurrentTransfers;
        return new ff::net::HttpClient(def);
    }();
    return *client;
}

// Copies the global dispatch default now, so changing that default later leaves this request as it
// is.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         int timeout)
    : DispatchEventsInMainThread(DispatchEventsToMainThreadByDefault.load()),
      fileUrl_(std::move(fileUrl)),
      destinationPath_(std::move(destinationPath)) {
    webClient_.timeout = timeout;
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         TargetDirectory targetDirectory, int timeout)
    : FileDownloadRequest(std::move(fileUrl),
                          FileUtility::GetGlobalPathToFile(destinationPath, targetDirectory),
                          timeout) {}

// fileUrl is copied rather than moved because it is used twice in one call, and the arguments have
// no fixed evaluation order.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, TargetDirectory targetDirectory,
                                         int timeout)
    : FileDownloadRequest(fileUrl, FileUtility::SafeFileNameFromUrl(fileUrl), targetDirectory,
                          timeout) {}

FileDownloaderStatusCode FileDownloadRequest::StatusCode() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string FileDownloadRequest::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string FileDownloadRequest::ContentType() const {
    std::lock_guard lock(mutex_);
    return contentType_;
}

long FileDownloadRequest::HttpStatus() const {
    std::lock_guard lock(mutex_);
    return httpStatus_;
}

// Checks the destination and makes its folder; false when the request already failed.
bool FileDownloadRequest::Prepare() {
    if (cancelRequested_.load()) {
        Fail(FileDownloaderStatusCode::WebRequestCanceled, "Request has been cancelled.");
        return false;
    }
    // GetGlobalPathToFile answers an empty path for something like "../x", and the constructors
    // cannot report that, so it becomes a failure here.
    if (destinationPath_.empty()) {
        Fail(FileDownloaderStatusCode::BadWebRequest,
             "The destination of " + fileUrl_ + " is not inside the app's directories.");
        return false;
    }
    std::error_code ec;
    if (!OverwriteIfExists && fs::exists(destinationPath_, ec)) {
        Fail(FileDownloaderStatusCode::FileAlreadyExist,
             "Destination target file (" + destinationPath_ +
                 ") exists. Set OverwriteIfExists to true, if you want to enable file "
                 "overwrites.");
        return false;
    }
    fs::path parent = fs::path(destinationPath_).parent_path();
    // The error_code overloads keep file system trouble from throwing out of StartDownload; it
    // ends as a status code and the usual events instead.
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
    if (ec) {
        if (IsDiskFull(ec.value())) {
            Log::Error(DiskFullLog);
            Fail(FileDownloaderStatusCode::NoSpaceOnDisk, DiskFullError);
        } else {
            Fail(FileDownloaderStatusCode::FileSaveFailed,
                 "Unhandled IO exception during file download.\n" + ec.message() + " ");
        }
        return false;
    }
    return true;
}

void FileDownloadRequest::StartDownload() {
    if (started_.exchange(true)) {
        Log::WarningFormat("The download of {0} has already been started.", fileUrl_);
        return;
    }
    // The request must already be owned by a shared_ptr, or shared_from_this throws. The
    // self-reference is taken before Prepare, and Fail or Succeed releases it.
    selfWhileRunning_ = shared_from_this();
    if (!Prepare()) return;

    DownloadSettings settings = DownloadSettings::Current();
    float timeout = static_cast<float>(webClient_.timeout) / 1000.0f;
    ff::net::HttpRequestDef def;
    def.url = fileUrl_;
    def.destinationFile = destinationPath_;
    def.headersTimeout = timeout;
    // Milliseconds become seconds: a stallTimeout of 1500 gives 1.5, while 0 falls back to the
    // request's own time-out, 60 by default.
    def.stallTimeout =
        settings.stallTimeout > 0 ? static_cast<float>(settings.stallTimeout) / 1000.0f : timeout;
    def.maxRedirects = settings.maxRedirects;
    def.maxBodyBytes = settings.maxFileBytes;
    def.caFile = CaFile ? *CaFile : settings.caFile;
    // Progress up to 1.0 gives at most 10 tenths, which is never above 10, so this start value
    // silences the log lines.
    if (!settings.logProgress) loggedTenths_ = 10;
    auto self = shared_from_this();
    ff::net::TransferCallbacks callbacks;
    callbacks.progress = [self](float p) { self->OnProgress(p); };
    callbacks.completed = [self](const ff::net::HttpResponse& r) { self->OnCompleted(r); };
    ff::net::HttpHandle handle = SharedClient().Start(std::move(def), std::move(callbacks));
    {
        // The handle is stored before the flag is read, while CancelDownload sets the flag before
        // it reads the handle. Whichever way the two interleave, at least one side sees the
        // other's write and cancels the real transfer.
        std::lock_guard lock(mutex_);
        handle_ = handle;
    }
    // A cancel that came while the transfer was being handed over.
    if (cancelRequested_.load()) handle.Cancel();
}

void FileDownloadRequest::CancelDownload() {
    cancelRequested_.store(true);
    ff::net::HttpHandle handle;
    {
        std::lock_guard lock(mutex_);
        handle = handle_;
    }
    handle.Cancel();
}

void FileDownloadRequest::OnProgress(float progress) {
    progress_.store(progress);
    // Truncation gives whole tenths: 0.37 becomes 3 and logs "30 %" if no higher step was logged.
    // A jump from 0.1 to 0.37 skips the 20 % line.
    int tenths = static_cast<int>(progress * 10.0f);
    if (tenths > loggedTenths_) {
        loggedTenths_ = tenths;
        Log::InfoFormat("Downloading {0}: {1} %", fileUrl_, std::to_string(tenths * 10));
    }
    Fire(DownloadProgressChanged);
    auto self = shared_from_this();
    // The value is captured by copy, so a queued listener gets the progress of this report, while
    // DownloadProgress() may already be further on.
    auto report = [self, progress] { self->DownloadProgressChangedTo.Invoke(progress); };
    if (DispatchEventsInMainThread) {
        ThreadUtility::ExecuteOnMainThread(report);
    } else {
        report();
    }
}

void FileDownloadRequest::OnCompleted(const ff::net::HttpResponse& response) {
    using ff::net::TransferError;
    {
        // Stored before any outcome is raised, so listeners of Failed can also read the answer's
        // status and content type.
        std::lock_guard lock(mutex_);
        contentType_ = response.contentType;
        httpStatus_ = response.status;
    }
    // A cancel is reported as such, whatever else went wrong at the same time.
    if (cancelRequested_.load() || response.error == TransferError::Canceled) {
        Fail(FileDownloaderStatusCode::WebRequestCanceled, "Request has been cancelled.");
        return;
    }
    switch (response.error) {
        case TransferError::None:
            break;
        case TransferError::Timeout:
            Fail(FileDownloaderStatusCode::Timeout, "Request timed out.");
            return;
        case TransferError::DiskFull:
            Log::Error(DiskFullLog);
            Fail(FileDownloaderStatusCode::NoSpaceOnDisk, DiskFullError);
            return;
        case TransferError::FileWrite:
            Fail(FileDownloaderStatusCode::FileSaveFailed,
                 "Unhandled IO exception during file download.\n" + response.errorMessage + " ");
            return;
        case TransferError::TooLarge:
            Fail(FileDownloaderStatusCode::BadWebRequest, response.errorMessage);
            return;
        default:
            // The status still matters for a broken transfer: 503 maps to ServerError, 200 to
            // UnknownError and 0 to BadWebRequest.
            Fail(StatusFromHttp(response.status), response.errorMessage);
            return;
    }
    // The transfer itself worked, but an answer such as 404 still counts as a failure.
    if (!response.IsHttpSuccess()) {
        Fail(StatusFromHttp(response.status),
             "The server answered " + std::to_string(response.status) + ".");
        return;
    }
    Succeed();
}

void FileDownloadRequest::Succeed() {
    if (finished_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        status_ = FileDownloaderStatusCode::Success;
        error_.clear();
    }
    progress_.store(1.0f);
    // Set only after the status is written, so a thread that sees Completed() reads the final
    // result.
    completed_.store(true);
    // Fired with mutex_ released: a listener that calls StatusCode() on this thread would
    // otherwise lock it a second time and deadlock.
    Fire(Succeded);
    Fire(Executed);
    selfWhileRunning_.reset();
}

void FileDownloadRequest::Fail(FileDownloaderStatusCode code, std::string message) {
    if (finished_.exchange(true)) return;
    // A failure must not read as Success, whatever code the caller passed.
    if (code == FileDownloaderStatusCode::Success) code = FileDownloaderStatusCode::UnknownError;
    Log::WarningFormat("Download of {0} failed: {1} ({2}). {3}", fileUrl_, GetName(code),
                       std::to_string(static_cast<int>(code)), message);
    {
        std::lock_guard lock(mutex_);
        status_ = code;
        error_ = std::move(message);
    }
    completed_.store(true);
    Fire(Failed);
    Fire(Executed);
    selfWhileRunning_.reset();
}

void FileDownloadRequest::Fire(ff::Event<>& event) {
    // The event is a member captured by reference, so the queued call holds the request too;
    // selfWhileRunning_ may be gone before the main thread gets to it.
    auto self = shared_from_this();
    auto invoke = [self, &event] { event.Invoke(); };
    if (DispatchEventsInMainThread) {
        ThreadUtility::ExecuteOnMainThread(invoke);
    } else {
        invoke();
    }
}

}  // namespace Orvane
