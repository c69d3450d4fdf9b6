/*
 * Wraps one file download and turns its outcome into a cached file plus a ".meta" record. Start
 * subscribes to the download's events and launches it; OnExecuted then moves the staging file into
 * place, writes the record, sets the final state and calls one of the two callbacks. A request
 * runs once: Start refuses a request that is started or done, and FinalizeAsCached completes one
 * without any download. Objects must be owned by a shared_ptr, since Start and OnExecuted call
 * shared_from_this.
 */
#include "Assets/AssetFileDownloadRequest.h"

#include <cstdio>
#include <filesystem>

#include "Assets/AssetMetadata.h"
#include "Logger/Log.h"

namespace Orvane::Assets {
namespace fs = std::filesystem;

namespace {

std::string Persistent(const std::string& relative) {
    return FileUtility::GetGlobalPathToFile(relative, TargetDirectory::PersistentDataPath);
}

}  // namespace

AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string savePath,
                                                   uint32_t version, int timeout,
                                                   bool appendExtension)
    : url_(std::move(url)),
      savePath_(std::move(savePath)),
      version_(version),
      timeout_(timeout),
      appendExtension_(appendExtension),
      status_(AnalyzeFileDownloaderStatusCode(FileDownloaderStatusCode::UnknownError)) {
    // The staging name; the cached file is replaced only from a whole download.
    download_ = std::make_shared<FileDownloadRequest>(
        url_, savePath_ + ".download", TargetDirectory::PersistentDataPath, timeout_);
    download_->OverwriteIfExists = true;
    // The request's fields have no lock of their own, so the events are asked for on the main
    // thread, where Start is called too.
    download_->DispatchEventsInMainThread = true;
}

// This is the staging path; the final file's relative path is in DownloadedFileLocation.
std::string AssetFileDownloadRequest::DestinationPath() const {
    return download_->DestinationPath();
}

std::string AssetFileDownloadRequest::Error() const {
    // A message from the saving step takes precedence. Otherwise the download's own error is
    // given, but only once it has completed; until then the result is empty.
    return error_.empty() && download_->Completed() ? download_->Error() : error_;
}

// Calls no callback and leaves started_ false; a later Start is refused because done_ is set.
void AssetFileDownloadRequest::FinalizeAsCached(std::string location) {
    location_ = std::move(location);
    Finalize(true, AnalyzeFileDownloaderStatusCode(FileDownloaderStatusCode::Success));
}

void AssetFileDownloadRequest::Start(std::function<void(float)> progress, Callback succeeded,
                                     Callback failed) {
    // Tested before started_, because a finished download has both flags set. A refused Start
    // calls neither of the callbacks it was given.
    if (done_) {
        Log::Error("The download process has already been finalized.");
        return;
    }
    if (started_) {
        Log::Error("The download process has already been started");
        return;
    }
    started_ = true;
    progress_ = std::move(progress);
    succeeded_ = std::move(succeeded);
    failed_ = std::move(failed);
    // The progress handler holds only a weak reference, so it does not keep the request alive.
    std::weak_ptr<AssetFileDownloadRequest> weak = weak_from_this();
    progressConnection_ = download_->DownloadProgressChangedTo.Subscribe([weak](float p) {
        if (auto self = weak.lock(); self && self->progress_) self->progress_(p);
    });
    auto self = shared_from_this();  // kept by the connection until the outcome
    // Subscribed before StartDownload, so that the outcome cannot arrive unheard.
    executedConnection_ = download_->Executed.Subscribe([self] { self->OnExecuted(); });
    download_->StartDownload();
}

void AssetFileDownloadRequest::SetCaFile(std::string caFile) {
    download_->CaFile = std::move(caFile);
}

void AssetFileDownloadRequest::Cancel() {
    download_->CancelDownload();
}

void AssetFileDownloadRequest::OnExecuted() {
    // Disconnecting may release the reference captured in Start, which can be the last one. This
    // copy keeps the object alive to the end and is what the callbacks receive.
    auto keep = shared_from_this();
    executedConnection_.Disconnect();
    progressConnection_.Disconnect();
    // The callbacks usually hold whoever holds this request: let go of them before calling.
    Callback succeeded = std::move(succeeded_), failed = std::move(failed_);
    // A moved-from std::function has an unspecified value, so both are emptied explicitly.
    succeeded_ = failed_ = nullptr;
    progress_ = nullptr;
    std::string staging = download_->DestinationPath();
    if (download_->StatusCode() != FileDownloaderStatusCode::Success) {
        std::remove(staging.c_str());
        // The state is final before the callback runs, so the callback can already read IsDone and
        // StatusCode.
        Finalize(false, AnalyzeFileDownloaderStatusCode(download_->StatusCode()));
        if (failed) failed(keep);
        return;
    }
    AssetMetadata meta;
    meta.fileVersion = version_;
    meta.mimeType = download_->ContentType();
    std::string extension = AssetMetadata::ExtensionForMimeType(meta.mimeType);
    meta.fileExtension = appendExtension_ ? extension : std::string();
    // For savePath_ "a/b" the staging file is "a/b.download" and the record "a/b.meta". The
    // record's name leaves out the extension, so it is found whatever type the data has.
    std::string finalRelative = savePath_ + meta.fileExtension;
    std::string finalPath = Persistent(finalRelative);
    std::string metaPath = Persistent(savePath_ + ".meta");
    // Read before meta.Write replaces the record, since the old extension is needed for the
    // clean-up below.
    auto previous = AssetMetadata::Read(metaPath);
    std::error_code ec;
    // rename() replaces the old data in one step; the record follows, so a crash in between
    // leaves an old record beside new data, which reads as out of date and downloads again.
    bool moved = !finalPath.empty() && std::rename(staging.c_str(), finalPath.c_str()) == 0;
    bool recorded = moved && !metaPath.empty() && meta.Write(metaPath);
    if (!moved || !recorded) {
        // After a successful move nothing is left under the staging name, so only a failed move
        // needs this.
        if (!moved) std::remove(staging.c_str());
        Log::ErrorFormat(
            "Could not create meta file for asset '{0}' in version '{1}'. The file "
            "might be corrupted.",
            savePath_, std::to_string(version_));
        error_ = moved
                     ? "Meta file cannot be created for \"" + finalPath + "\"."
                     : "Meta file cannot be created for non existing file: \"" + finalPath + "\".";
        Finalize(false, AssetsRequestStatusCode::ResourceSaveFailed);
        if (failed) failed(keep);
        return;
    }
    // The rename replaces only a file of the same name. If the extension changed, the old data
    // file would stay behind with no record pointing to it. With equal extensions this step must
    // be skipped, or it would delete the new file. A failed removal goes into `ec` and does not
    // fail the request.
    if (previous && previous->fileExtension != meta.fileExtension) {
        std::string stale = Persistent(savePath_ + previous->fileExtension);
        if (!stale.empty()) fs::remove(stale, ec);
    }
    location_ = finalRelative;
    Finalize(true, AnalyzeFileDownloaderStatusCode(FileDownloaderStatusCode::Success));
    if (succeeded) succeeded(keep);
}

// After construction, these three fields change only here, so done_ is never set without a
// matching result and status.
void AssetFileDownloadRequest::Finalize(bool successful, AssetsRequestStatusCode status) {
    done_ = true;
    successful_ = successful;
    status_ = status;
}

}  // namespace Orvane::Assets
