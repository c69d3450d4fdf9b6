#pragma once
// A request to get a resource into memory: a texture or an asset bundle, downloaded first
// when the cache has no up-to-date copy. Requests go Idle -> Downloading -> Loading -> Idle
// (done). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Assets/AssetBundle.h"
#include "Assets/AssetFileDownloadRequest.h"
#include "Assets/AssetsRequestStatusCode.h"
#include "Platform/Render/Texture.h"

namespace Orvane::Assets {

enum class AssetRequestState { Idle = 0, Downloading = 1, Loading = 2 };

class AssetRequest : public std::enable_shared_from_this<AssetRequest> {
  public:
    virtual ~AssetRequest() = default;

    std::shared_ptr<AssetFileDownloadRequest> FileDownloadRequest;  // while or after downloading
    AssetRequestState State = AssetRequestState::Idle;
    bool IsDone = false;
    bool IsSuccessful = false;
    std::string Error;
    AssetsRequestStatusCode StatusCode = AssetsRequestStatusCode::Success;
    float Progress = 0.0f;  // 0 to 1

    // Only while downloading: cancels the download and finishes as failed (499).
    void CancelDownload();

    // Ends the request (logged), sets progress 1, done and idle, then calls the finished
    // callbacks. A second call does nothing.
    void Finish(bool successful, AssetsRequestStatusCode status = AssetsRequestStatusCode::Success,
                std::string error = {});
    void ReportProgress(float progress);

  protected:
    virtual void OnFinished() {}
    virtual void OnProgress() {}
};

class TextureRequest final : public AssetRequest {
  public:
    using Ended = std::function<void(std::shared_ptr<TextureRequest>)>;
    using ProgressUpdated = std::function<void(float)>;
    TextureRequest(Ended ended, ProgressUpdated progress)
        : ended_(std::move(ended)), progress_(std::move(progress)) {}

    std::shared_ptr<ff::Texture> LoadedTexture;

  private:
    void OnFinished() override;
    void OnProgress() override {
        if (progress_) progress_(Progress);
    }
    Ended ended_;
    ProgressUpdated progress_;
};

class BundleRequest final : public AssetRequest {
  public:
    using Ended = std::function<void(std::shared_ptr<BundleRequest>)>;
    using ProgressUpdated = std::function<void(float)>;
    BundleRequest(Ended ended, ProgressUpdated progress)
        : ended_(std::move(ended)), progress_(std::move(progress)) {}

    std::shared_ptr<AssetBundle> Bundle;

  private:
    void OnFinished() override;
    void OnProgress() override {
        if (progress_) progress_(Progress);
    }
    Ended ended_;
    ProgressUpdated progress_;
};

using ITextureRequest = TextureRequest;
using IBundleRequest = BundleRequest;
using IAssetRequest = AssetRequest;

}  // namespace Orvane::Assets
