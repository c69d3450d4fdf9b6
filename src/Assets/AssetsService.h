#pragma once
// The remote-assets service: downloads into the persistent data directory with a record
// beside each file, reuses up-to-date files, loads textures and bundles, and cleans the cache
// when it starts.
//
// Cache layout (relative to the persistent data directory):
//   AssetBundles/<resource>[/<variant>]      configured resources, one name per variant
//   AssetBundles/<...>.meta                  the record of each
//   Temp/<name>_<hash><extension>            temporary resources, with Temp/<name>_<hash>.meta
// Every name that comes from the configuration or an address is checked to stay inside its
// folder; a resource whose path would leave it is refused with an error.
//
// Cleaning at start keeps every file the configuration names, deletes the others, and drops
// temporary files unused for longer than the retention. When the "CoreAssets" node is missing
// or unreadable the configured part of the cache is left alone, so a broken configuration
// never wipes it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Assets/AssetsConfig.h"
#include "Assets/IAssetsService.h"
#include "Core/CoreService.h"

namespace Orvane::Assets {

class AssetsService final : public CoreService, public IAssetsService {
  public:
    AssetsService() = default;

    void DownloadTemporaryResource(const std::string& url, uint32_t resourceVersion,
                                   Progress progressChangedTo, FileCallback succeeded,
                                   FileCallback failed) override;
    void DownloadTemporaryResourceTrusting(const std::string& url, uint32_t resourceVersion,
                                           const std::string& caFile, FileCallback succeeded,
                                           FileCallback failed) override;
    bool IsTemporaryResourceUpToDate(const std::string& url, uint32_t resourceVersion) override;
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;
    void DeleteTemporaryResource(const std::string& url) override;
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url,
                                                         uint32_t resourceVersion,
                                                         TextureRequest::Ended ended,
                                                         Progress progressUpdated) override;
    std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url,
                                                       uint32_t resourceVersion,
                                                       BundleRequest::Ended ended,
                                                       Progress progressUpdated) override;

    std::string GetCachedResourcePath(const std::string& resource, Variant variant) override;
    bool IsDownloadingResource(const std::string& resource, Variant variant) override;
    std::shared_ptr<AssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                            Variant variant) override;
    void CancelDownload(const std::string& resource, Variant variant) override;
    bool IsResourceUpToDate(const std::string& resource, Variant variant) override;
    bool IsBundleUpToDate(const std::string& resource, Variant variant) override;
    void DeleteCachedResource(const std::string& resource, Variant variant) override;
    void DeleteCachedBundle(const std::string& resource, Variant variant) override;
    void DownloadResource(const std::string& resource, Variant variant, Progress progress,
                          RequestCallback succeeded, RequestCallback failed) override;
    void DownloadBundle(const std::string& resource, Variant variant, Progress progress,
                        RequestCallback succeeded, RequestCallback failed) override;
    std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, Variant variant,
                                                TextureRequest::Ended ended,
                                                Progress progress) override;
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, Variant variant,
                                              BundleRequest::Ended ended,
                                              Progress progress) override;

    void AddDefaultVariant(const std::string& variantIdentifier) override;
    std::vector<std::string> GetDefaultVariants() const override { return defaultVariants_; }

    // Downloads every configured variant that is not up to date (the cache filled ahead of
    // use); `done` gets how many downloads succeeded and failed once all have ended.
    void DownloadConfiguredResources(std::function<void(int succeeded, int failed)> done);

    // The relative base of a temporary resource: "Temp/<name>_<hash>".
    [[nodiscard]] static std::string TemporaryBasePath(const std::string& url);
    // The configuration in use (defaults before Initialize).
    [[nodiscard]] const AssetsConfigNode& Config() const { return config_; }

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    void StartTemporaryDownload(const std::string& url, uint32_t version, Progress progress,
                                FileCallback succeeded, FileCallback failed,
                                const std::optional<std::string>& caFile);

    struct Choice {
        AssetsResource* resource = nullptr;
        AssetsResourceVariant* variant = nullptr;
        std::string error;      // set when nothing was chosen
        std::string cachePath;  // relative; empty when it would leave the cache
    };

    Choice Choose(const std::string& resource, const Variant& variant);
    std::string VariantCachePath(const AssetsResource& resource,
                                 const AssetsResourceVariant& variant) const;
    std::string ServerUrl(const AssetsResourceVariant& variant, std::string& error) const;
    bool HasShippedCopy(const AssetsResourceVariant& variant) const;
    bool IsVariantUpToDate(const Choice& choice);
    // A temporary resource from the cache when up to date, else downloaded first.
    void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                       uint32_t version);
    void LoadVariant(const std::shared_ptr<AssetRequest>& request, const Choice& choice,
                     bool isBundle);
    void DownloadVariant(const Choice& choice, Progress progress, RequestCallback succeeded,
                         RequestCallback failed);
    // Static: download callbacks may outlive the service; `alive` tells whether it still runs.
    static void LoadFile(const std::shared_ptr<AssetRequest>& request, const std::string& fullPath,
                         std::weak_ptr<bool> alive);
    static void LoadBundleInSteps(const std::shared_ptr<BundleRequest>& request,
                                  std::shared_ptr<AssetBundle> bundle, std::weak_ptr<bool> alive);
    void CleanCache(bool configReadable);

    AssetsConfigNode config_;
    std::vector<std::string> defaultVariants_;
    std::shared_ptr<bool> alive_;  // reset at shut-down; bundle loads in flight check it
};

}  // namespace Orvane::Assets
