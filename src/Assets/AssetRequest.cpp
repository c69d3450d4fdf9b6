/*
 * Carries an asset request to its end: cancelling goes through Finish, which records the outcome
 * once and then notifies through OnFinished, where the texture and bundle requests call their own
 * ended_ callback.
 */
#include "Assets/AssetRequest.h"

#include "Logger/Log.h"

namespace Orvane::Assets {

void AssetRequest::CancelDownload() {
    if (State != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    if (FileDownloadRequest) FileDownloadRequest->Cancel();
    // Does nothing if the cancel above has already finished this request.
    Finish(false, AssetsRequestStatusCode::ClientClosedRequest, "Client closed the request.");
}

void AssetRequest::Finish(bool successful, AssetsRequestStatusCode status, std::string error) {
    // The first outcome stands; later calls change nothing and notify nobody.
    if (IsDone) return;
    // Keeps the request alive if a callback drops the last outside reference.
    auto keep = shared_from_this();
    IsSuccessful = successful;
    StatusCode = status;
    Error = std::move(error);
    if (successful) {
        Log::Info("Asset request has been completed.");
    } else if (Error.empty()) {
        // A failure without an error text loses the status passed in.
        StatusCode = AssetsRequestStatusCode::UnknownError;
        Error = "Unknown texture request error.";
        Log::Error("Asset request finished with an unknown error.");
    } else {
        Log::ErrorFormat("Asset request finished with an error: \"{0}\".", Error);
    }
    Progress = 1.0f;
    IsDone = true;
    State = AssetRequestState::Idle;
    // Comes last, so the callback sees the final state.
    OnFinished();
}

void AssetRequest::ReportProgress(float progress) {
    Progress = progress;
    OnProgress();
}

void TextureRequest::OnFinished() {
    if (ended_) ended_(std::static_pointer_cast<TextureRequest>(shared_from_this()));
}

void BundleRequest::OnFinished() {
    if (ended_) ended_(std::static_pointer_cast<BundleRequest>(shared_from_this()));
}

}  // namespace Orvane::Assets
