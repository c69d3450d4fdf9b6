#pragma once
// The remote-assets service as the rest of the program reaches it (Core::GetService).
//
// Configured resources are named in the "CoreAssets" node and cached under "AssetBundles";
// temporary resources are any address, cached under "Temp" and dropped after a while unused.
// Operations on configured resources take the resource identifier and, optionally, a variant
// identifier; without one the resource's default variant choice applies.
//
// Threads: main thread only. Callbacks run on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Assets/AssetFileDownloadRequest.h"
#include "Assets/AssetRequest.h"

namespace Orvane::Assets {

class IAssetsService {
  public:
    using Progress = std::function<void(float)>;
    using FileCallback = std::function<void(std::shared_ptr<AssetFileDownloadRequest>)>;
    using RequestCallback = std::function<void(std::shared_ptr<AssetRequest>)>;
    using Variant = std::optional<std::string>;

    virtual ~IAssetsService() = default;

    // ---- temporary resources ----
    // `failed` gets null for an empty address.
    virtual void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                           Progress progressChangedTo = {},
                                           FileCallback succeeded = {},
                                           FileCallback failed = {}) = 0;
    // The same for a caller with a transport policy of its own: the download trusts the
    // certificates of `caFile` (empty = the system's) in place of the downloads' setting.
    virtual void DownloadTemporaryResourceTrusting(const std::string& url, uint32_t resourceVersion,
                                                   const std::string& caFile,
                                                   FileCallback succeeded, FileCallback failed) = 0;
    virtual bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) = 0;
    // Full path of the cached file; nothing when it has no record.
    virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;
    virtual void DeleteTemporaryResource(const std::string& url) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url,
                                                                 uint32_t resourceVersion,
                                                                 TextureRequest::Ended ended = {},
                                                                 Progress progressUpdated = {}) = 0;
    virtual std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url,
                                                               uint32_t resourceVersion,
                                                               BundleRequest::Ended ended = {},
                                                               Progress progressUpdated = {}) = 0;

    // ---- configured resources ----
    // Empty when the resource or variant is unknown (logged).
    virtual std::string GetCachedResourcePath(const std::string& resource,
                                              Variant variant = {}) = 0;
    virtual bool IsDownloadingResource(const std::string& resource, Variant variant = {}) = 0;
    virtual std::shared_ptr<AssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                                    Variant variant = {}) = 0;
    virtual void CancelDownload(const std::string& resource, Variant variant = {}) = 0;
    virtual bool IsResourceUpToDate(const std::string& resource, Variant variant = {}) = 0;
    virtual bool IsBundleUpToDate(const std::string& resource, Variant variant = {}) = 0;
    virtual void DeleteCachedResource(const std::string& resource, Variant variant = {}) = 0;
    virtual void DeleteCachedBundle(const std::string& resource, Variant variant = {}) = 0;
    virtual void DownloadResource(const std::string& resource, Variant variant = {},
                                  Progress progress = {}, RequestCallback succeeded = {},
                                  RequestCallback failed = {}) = 0;
    virtual void DownloadBundle(const std::string& resource, Variant variant = {},
                                Progress progress = {}, RequestCallback succeeded = {},
                                RequestCallback failed = {}) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource,
                                                        Variant variant = {},
                                                        TextureRequest::Ended ended = {},
                                                        Progress progress = {}) = 0;
    virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource,
                                                      Variant variant = {},
                                                      BundleRequest::Ended ended = {},
                                                      Progress progress = {}) = 0;

    virtual void AddDefaultVariant(const std::string& variantIdentifier) = 0;
    virtual std::vector<std::string> GetDefaultVariants() const = 0;
};

}  // namespace Orvane::Assets
