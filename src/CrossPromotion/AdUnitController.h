#pragma once
// One ad unit's placement queues: filled from the waterfall source, creatives fetched ahead
// of display, and the next ready ad of a placement picked in rotation. Ads whose files are
// missing are remembered and offered first once their files arrive; an ad whose download
// failed is passed over, so one bad creative never holds up the ones after it.
//
// Threads: each queue's lists and indices are guarded by its own lock; waterfalls are handed
// over whole, under the controller's lock, so a delivery on another thread never changes a
// queue that a reader holds.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CrossPromotion/AdFilter.h"
#include "CrossPromotion/AssetsDownloadManager.h"
#include "CrossPromotion/CrossPromoTypes.h"
#include "CrossPromotion/IAd.h"

namespace Orvane::CrossPromotion {

class IAdUnitController {
  public:
    virtual ~IAdUnitController() = default;
    [[nodiscard]] virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    [[nodiscard]] virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
    [[nodiscard]] virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

struct AdQueue {
    std::string placementId;
    std::vector<std::shared_ptr<AdData>> queue;
    int currentAdIndex = 0;
    std::vector<int> notReadyElements;
    std::mutex queueLock;
    bool isAnyAdReady = false;
};

// What a controller needs from its service; set before Initialize.
struct AdUnitContext {
    std::shared_ptr<IAdFilter> filter;
    std::shared_ptr<AssetsDownloadManager> downloads;
    AdUnitConfiguration configuration;
};

class AdUnitControllerBase : public IAdUnitController {
  public:
    explicit AdUnitControllerBase(AdUnit unit) : unit_(unit) {}

    [[nodiscard]] AdUnit SupportedAdUnit() const { return unit_; }
    void SetContext(AdUnitContext context);

    [[nodiscard]] bool IsAvailable() const override;
    void Initialize() override {}
    void Deinitialize() override;
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    [[nodiscard]] bool IsAdAvailableForPlacement(const std::string& placement) override;
    // An empty placement is an argument error (std::invalid_argument).
    void AdvanceQueue(const std::string& placement) override;

    // A creative failed: every placement fetches the next eligible ad's files instead.
    void OnDownloadFailed();
    // The platform could not show `ad`: it is never handed out again, and the placement
    // fetches the next eligible ad's files.
    void OnShowFailed(const std::shared_ptr<AdData>& ad);

    // The placement's queue in its current order (copies), for tests and tools.
    [[nodiscard]] std::vector<AdData> QueueSnapshot(const std::string& placement);

  protected:
    [[nodiscard]] std::shared_ptr<AdQueue> FindQueue(const std::string& placement);
    [[nodiscard]] std::shared_ptr<AdData> GetNextReadyQueueElement(AdQueue& queue, bool requireHost,
                                                                   bool requireContent);
    [[nodiscard]] static DisplayedAdInfo InfoFor(const AdData& ad, const std::string& placement);

  private:
    void StartDownloadingAssets(AdQueue& queue, int count);
    void QueueNextAdForDownload(AdQueue& queue);
    // Under the queue's lock.
    bool IsAdReadyAtIndex(AdQueue& queue, int index, bool addToNotReady, bool requireHost,
                          bool requireContent);
    bool Passes(const AdData& ad) const;
    bool Recorded(const AdQueue& queue, int index) const;

    AdUnit unit_;
    AdUnitContext context_;
    mutable std::mutex mutex_;  // guards queues_ and available_
    std::map<std::string, std::shared_ptr<AdQueue>> queues_;
    bool available_ = false;
};

}  // namespace Orvane::CrossPromotion
