#pragma once
// One download into the assets cache: the file goes to a staging name, and only once it is
// whole does it replace the cached file, with its record written last. A failed download
// leaves the cached file and its record as they were.

#include <functional>
#include <memory>
#include <string>

#include "Assets/AssetsRequestStatusCode.h"
#include "Core/FileDownloadRequest.h"
#include "Platform/Engine/Event.h"

namespace Orvane::Assets {

class AssetFileDownloadRequest : public std::enable_shared_from_this<AssetFileDownloadRequest> {
  public:
    using Callback = std::function<void(std::shared_ptr<AssetFileDownloadRequest>)>;

    // savePath is relative to the persistent data directory. With `appendExtension` the data
    // file takes the extension of the answer's Content-Type (temporary files); without, the
    // data file is savePath itself (configured resources are looked up by that one name).
    AssetFileDownloadRequest(std::string url, std::string savePath, uint32_t version, int timeout,
                             bool appendExtension);

    // Main thread. Refused (logged) when done or started before.
    void Start(std::function<void(float)> progress, Callback succeeded, Callback failed);
    // Before Start: trust the certificates of `caFile` (empty = the system's) in place of the
    // downloads' setting.
    void SetCaFile(std::string caFile);
    void Cancel();
    // Marks a request for a file that is already up to date as done and successful.
    void FinalizeAsCached(std::string location);

    const std::string& SavePath() const { return savePath_; }
    uint32_t Version() const { return version_; }
    bool IsDone() const { return done_; }
    bool IsSuccessful() const { return successful_; }
    bool WasStarted() const { return started_; }
    AssetsRequestStatusCode StatusCode() const { return status_; }
    // Relative path of the final file once successful.
    const std::string& DownloadedFileLocation() const { return location_; }
    const std::string& FileUrl() const { return url_; }
    std::string DestinationPath() const;
    std::string Error() const;

  private:
    void OnExecuted();
    void Finalize(bool successful, AssetsRequestStatusCode status);

    std::string url_;
    std::string savePath_;
    uint32_t version_;
    int timeout_;
    bool appendExtension_;
    std::shared_ptr<FileDownloadRequest> download_;
    ff::Connection progressConnection_, executedConnection_;
    bool started_ = false;
    bool done_ = false;
    bool successful_ = false;
    AssetsRequestStatusCode status_;
    std::string location_;
    std::string error_;
    std::function<void(float)> progress_;
    Callback succeeded_, failed_;
};

}  // namespace Orvane::Assets
