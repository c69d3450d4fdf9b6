#pragma once
// One file download: from an address into a file of the app's directories, with progress, a
// time-out and a status code.
//
//   auto request = std::make_shared<FileDownloadRequest>(url, "Temp/x.png",
//                                                        TargetDirectory::PersistentDataPath);
//   request->DispatchEventsInMainThread = true;
//   auto done = request->Executed.Subscribe([request] { ... request->StatusCode() ... });
//   request->StartDownload();
//
// The body is written to a temporary file beside the destination and renamed over it only
// when the server answered 2xx with the whole announced length, so the destination never
// holds half a file; every failure leaves the destination as it was.
//
// Time-outs: `timeout` bounds connecting and waiting for the answer's headers; once the body
// flows, the download only fails when no byte arrives for the stall limit (the same time-out
// unless "CoreDownloads" sets stallTimeout), so a slow but steady download finishes.
//
// Threads: the transfer runs on the shared download client. Progress events fire on its
// network thread and the outcome on its file thread (after the file is in place), unless
// DispatchEventsInMainThread is set, then from the main-thread queue. Subscribe before
// StartDownload. The request keeps itself alive until Executed has fired.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Core/FileDownloaderStatusCode.h"
#include "Core/FileUtility.h"
#include "Platform/Engine/Event.h"
#include "Platform/Net/Http.h"

namespace Orvane {

// The HTTP side of one request.
struct CoreWebClient {
    static constexpr int DefaultTimeout = 60000;
    int timeout = DefaultTimeout;  // milliseconds
};

class FileDownloadRequest : public std::enable_shared_from_this<FileDownloadRequest> {
  public:
    // The default of DispatchEventsInMainThread for requests made from now on.
    static std::atomic<bool> DispatchEventsToMainThreadByDefault;

    // destinationPath is absolute (used as given).
    FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                        int timeout = CoreWebClient::DefaultTimeout);
    // destinationPath is relative to targetDirectory and must stay inside it.
    FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                        TargetDirectory targetDirectory,
                        int timeout = CoreWebClient::DefaultTimeout);
    // The destination is the address's file name (reduced to a safe one) in targetDirectory.
    FileDownloadRequest(std::string fileUrl, TargetDirectory targetDirectory,
                        int timeout = CoreWebClient::DefaultTimeout);

    // Listener lists, fired in this order: progress while data arrives, then Succeded or
    // Failed, then Executed; each outcome exactly once.
    ff::Event<float> DownloadProgressChangedTo;
    ff::Event<> DownloadProgressChanged;
    ff::Event<> Succeded;
    ff::Event<> Failed;
    ff::Event<> Executed;

    bool OverwriteIfExists = false;   // set before StartDownload
    bool DispatchEventsInMainThread;  // set before StartDownload
    // Set before StartDownload: the certificates to trust for this download (empty = the
    // system's) in place of the "CoreDownloads" setting, for a caller with a policy of its own.
    std::optional<std::string> CaFile;

    // The client all file downloads share (its threads live as long as the process).
    static ff::net::HttpClient& SharedClient();

    void StartDownload();   // once; a second call is warned about and ignored
    void CancelDownload();  // thread-safe; before StartDownload it makes the start fail

    [[nodiscard]] const std::string& FileUrl() const { return fileUrl_; }
    [[nodiscard]] const std::string& DestinationPath() const { return destinationPath_; }
    [[nodiscard]] CoreWebClient& WebClient() { return webClient_; }
    [[nodiscard]] float DownloadProgress() const { return progress_.load(); }
    [[nodiscard]] bool Completed() const { return completed_.load(); }
    [[nodiscard]] bool IsStarted() const { return started_.load(); }
    // Valid once Completed is true.
    [[nodiscard]] FileDownloaderStatusCode StatusCode() const;
    [[nodiscard]] std::string Error() const;
    [[nodiscard]] std::string ContentType() const;  // of the answer; empty when none came
    [[nodiscard]] long HttpStatus() const;          // 0 when no answer came

  private:
    void OnProgress(float progress);
    void OnCompleted(const ff::net::HttpResponse& response);
    void Succeed();
    void Fail(FileDownloaderStatusCode code, std::string message);
    void Fire(ff::Event<>& event);
    bool Prepare();

    std::string fileUrl_;
    std::string destinationPath_;
    CoreWebClient webClient_;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> started_{false};
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> finished_{false};   // the first outcome wins
    std::atomic<bool> completed_{false};  // the outcome is readable
    int loggedTenths_ = 0;                // the client's threads, one after the other

    mutable std::mutex mutex_;  // guards the fields below
    FileDownloaderStatusCode status_ = FileDownloaderStatusCode::UnknownError;
    std::string error_;
    std::string contentType_;
    long httpStatus_ = 0;
    ff::net::HttpHandle handle_;
    std::shared_ptr<FileDownloadRequest> selfWhileRunning_;
};

}  // namespace Orvane
