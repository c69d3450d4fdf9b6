#pragma once
// Fetches the creatives (videos, pictures, host pages) that the ad queues need, a few at a
// time and most urgent first, as temporary resources of the assets service. Each address is
// fetched once per run; every ad waiting for it gets the local path of the file as stored.
// Addresses follow the house-ad transport policy (Transport.h), as the queue request does: a
// refused one fails without a request, and the rest trust the policy's certificates.
//
// Threads: the assets service calls back on the main thread, and so should callers. The lock
// is never held while the assets service is called, since a cached file completes at once.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPromotion/CrossPromoTypes.h"
#include "CrossPromotion/FloatPriorityQueue.h"

namespace Orvane::Assets {
class IAssetsService;
}

namespace Orvane::CrossPromotion {

class AssetsDownloadManager {
  public:
    using ServiceLookup = std::function<std::shared_ptr<Assets::IAssetsService>()>;

    // Without a lookup the assets service registered with the core is used.
    explicit AssetsDownloadManager(ServiceLookup lookup = {});

    void QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                            std::shared_ptr<AdData> element, float priority);
    // Waiting for a download slot (running and finished ones do not count).
    [[nodiscard]] bool IsQueued(const std::string& assetUrl) const;
    // Known at all: waiting, running, finished or failed.
    [[nodiscard]] bool IsRequested(const std::string& assetUrl) const;
    // Empties the waiting queue; running downloads finish normally.
    void StopAllDownloads();

    // Called (main thread, no lock held) after a download failed, so that the queues can fetch
    // the next ad's files in its place.
    void SetFailureListener(std::function<void(const std::string& remoteUrl)> listener);

    void SetMaximumActiveDownloads(int value);
    [[nodiscard]] int MaximumActiveDownloads() const;
    [[nodiscard]] int ActiveDownloads() const;
    [[nodiscard]] std::optional<float> WaitingPriority(const std::string& assetUrl) const;

  private:
    struct AssetRequest {
        std::string remoteUrl;
        std::string localUrl;  // empty until downloaded
        bool isContent = true;
        bool isBeingDownloaded = false;
        bool failed = false;
        // each waiting ad, and whether the file is its creative (else its host page)
        std::vector<std::pair<std::weak_ptr<AdData>, bool>> elements;
    };

    void StartNext();
    void OnSucceeded(const std::string& remoteUrl, std::string localPath);
    void OnFailed(const std::string& remoteUrl, const std::string& reason);
    static void Assign(AdData& element, bool isContent, const std::string& localPath);

    ServiceLookup lookup_;
    std::function<void(const std::string&)> failureListener_;
    mutable std::mutex mutex_;
    std::map<std::string, AssetRequest> requests_;
    FloatPriorityQueue<std::string> queue_;
    int activeDownloads_ = 0;
    int maximumActiveDownloads_ = 3;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Orvane::CrossPromotion
