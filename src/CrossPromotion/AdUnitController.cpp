#include "CrossPromotion/AdUnitController.h"

#include <algorithm>
#include <stdexcept>

#include "Logger/Log.h"

namespace Orvane::CrossPromotion {

namespace {
constexpr float kCreativePriority = 2.0f;
}

void AdUnitControllerBase::SetContext(AdUnitContext context) {
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

bool AdUnitControllerBase::IsAvailable() const {
    std::lock_guard lock(mutex_);
    return available_;
}

void AdUnitControllerBase::Deinitialize() {
    std::lock_guard lock(mutex_);
    queues_.clear();
    available_ = false;
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    const char* name = AdUnitName(unit_);
    Log::InfoFormat("[CP] Received waterfalls for {0}. Entries: {1}", name, entries.size());
    std::map<std::string, std::shared_ptr<AdQueue>> queues;
    for (const WaterfallEntry& entry : entries) {
        auto video = entry.contentAssetsUrl.find("video");
        if (video == entry.contentAssetsUrl.end() || video->second.empty()) {
            Log::WarningFormat("[CP] Skipping the {0} ad of {1}: it has no creative address", name,
                               entry.internalId);
            continue;
        }
        auto& queue = queues[entry.targetPlacement];
        if (!queue) {
            queue = std::make_shared<AdQueue>();
            queue->placementId = entry.targetPlacement;
        }
        auto ad = std::make_shared<AdData>();
        ad->internalIdentifier = entry.internalId;
        ad->name = entry.displayName;
        ad->remoteHostAssetUrl = entry.hostAssetUrl;
        ad->remoteContentAssetUrl = video->second;
        ad->impressionUrl = entry.impressionUrl;
        ad->clickUrl = entry.clickUrl;
        ad->creationId = entry.creationId;
        ad->mediaType = entry.mediaType;
        ad->appStoreProductPageId = entry.appStoreProductPageId;
        ad->alternativeClickUrl = entry.alternativeClickUrl;
        queue->queue.push_back(std::move(ad));
    }
    Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", name);
    int inAdvance;
    {
        std::lock_guard lock(mutex_);
        queues_ = queues;  // the whole set at once: readers hold the queues they took
        inAdvance = context_.configuration.adsDownloadedInAdvance;
    }
    for (auto& [placement, queue] : queues) StartDownloadingAssets(*queue, inAdvance);
    std::lock_guard lock(mutex_);
    available_ = true;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    if (!IsAvailable()) return false;
    auto queue = FindQueue(placement);
    return queue && GetNextReadyQueueElement(*queue, false, true) != nullptr;
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) throw std::invalid_argument("placement");
    auto queue = FindQueue(placement);
    if (!queue) return;
    {
        std::lock_guard lock(queue->queueLock);
        ++queue->currentAdIndex;
    }
    QueueNextAdForDownload(*queue);
}

void AdUnitControllerBase::OnDownloadFailed() {
    std::vector<std::shared_ptr<AdQueue>> queues;
    {
        std::lock_guard lock(mutex_);
        for (auto& [placement, queue] : queues_) queues.push_back(queue);
    }
    for (auto& queue : queues) QueueNextAdForDownload(*queue);
}

void AdUnitControllerBase::OnShowFailed(const std::shared_ptr<AdData>& ad) {
    if (!ad) return;
    std::vector<std::shared_ptr<AdQueue>> queues;
    {
        std::lock_guard lock(mutex_);
        for (auto& [placement, queue] : queues_) queues.push_back(queue);
    }
    for (auto& queue : queues) {
        bool mine = false;
        {
            std::lock_guard lock(queue->queueLock);
            for (auto& queued : queue->queue) mine = mine || queued == ad;
            if (mine && !ad->showFailed) {
                ad->showFailed = true;
                Log::WarningFormat(
                    "[CP] The {0} creative of {1} could not be shown; it is passed over from now "
                    "on.",
                    AdUnitName(unit_), ad->internalIdentifier);
            }
        }
        if (mine) QueueNextAdForDownload(*queue);
    }
}

std::vector<AdData> AdUnitControllerBase::QueueSnapshot(const std::string& placement) {
    std::vector<AdData> out;
    if (auto queue = FindQueue(placement)) {
        std::lock_guard lock(queue->queueLock);
        for (auto& ad : queue->queue) out.push_back(*ad);
    }
    return out;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::FindQueue(const std::string& placement) {
    std::lock_guard lock(mutex_);
    auto found = queues_.find(placement);
    return found == queues_.end() ? nullptr : found->second;
}

void AdUnitControllerBase::StartDownloadingAssets(AdQueue& queue, int count) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", queue.placementId);
    size_t length;
    {
        std::lock_guard lock(queue.queueLock);
        length = queue.queue.size();
    }
    int steps = std::min(count, static_cast<int>(length));
    for (int i = 0; i < steps; ++i) QueueNextAdForDownload(queue);
}

void AdUnitControllerBase::QueueNextAdForDownload(AdQueue& queue) {
    std::shared_ptr<AssetsDownloadManager> downloads;
    {
        std::lock_guard lock(mutex_);
        downloads = context_.downloads;
    }
    if (!downloads) return;
    // Chosen under the queue's lock, queued after it: a cached file completes at once and
    // its completion reads the queue.
    struct File {
        std::string url;
        bool isContent;
        std::shared_ptr<AdData> ad;
    };
    std::vector<File> files;
    {
        std::lock_guard lock(queue.queueLock);
        for (auto& ad : queue.queue) {
            if (ad->showFailed || (ad->ContentAssetReady() && ad->HostAssetReady())) continue;
            if (!Passes(*ad)) continue;
            // Files already asked for are joined (an ad sharing a creative gets its path) but do
            // not end the walk: only a file never requested does, so a failed or slow creative
            // never holds up the ads behind it.
            bool fresh = false;
            for (auto [url, isContent] : {std::pair{ad->remoteContentAssetUrl, true},
                                          std::pair{ad->remoteHostAssetUrl, false}}) {
                bool missing = isContent ? !ad->ContentAssetReady() : !ad->HostAssetReady();
                if (!missing) continue;
                fresh = fresh || !downloads->IsRequested(url);
                files.push_back({url, isContent, ad});
            }
            if (fresh) break;
        }
    }
    for (const File& file : files)
        downloads->QueueAssetDownload(file.url, file.isContent, file.ad, kCreativePriority);
}

bool AdUnitControllerBase::Passes(const AdData& ad) const {
    std::shared_ptr<IAdFilter> filter;
    {
        std::lock_guard lock(mutex_);
        filter = context_.filter;
    }
    AdFilterArgs args{ad.internalIdentifier, ad.internalIdentifier, "", "", ad.name};
    return !filter || filter->CanShowAd(args);
}

bool AdUnitControllerBase::Recorded(const AdQueue& queue, int index) const {
    return std::find(queue.notReadyElements.begin(), queue.notReadyElements.end(), index) !=
           queue.notReadyElements.end();
}

bool AdUnitControllerBase::IsAdReadyAtIndex(AdQueue& queue, int index, bool addToNotReady,
                                            bool requireHost, bool requireContent) {
    const AdData& ad = *queue.queue[static_cast<size_t>(index)];
    if (requireHost && ad.remoteHostAssetUrl.empty()) return false;
    if (requireContent && ad.remoteContentAssetUrl.empty()) return false;
    if (ad.showFailed || !Passes(ad)) return false;
    if (ad.ContentAssetReady() && ad.HostAssetReady()) return true;
    if (addToNotReady && !Recorded(queue, index)) queue.notReadyElements.push_back(index);
    return false;
}

std::shared_ptr<AdData> AdUnitControllerBase::GetNextReadyQueueElement(AdQueue& queue,
                                                                       bool requireHost,
                                                                       bool requireContent) {
    std::lock_guard lock(queue.queueLock);
    int size = static_cast<int>(queue.queue.size());
    if (!queue.isAnyAdReady) {
        for (int i = 0; i < size && !queue.isAnyAdReady; ++i)
            queue.isAnyAdReady = IsAdReadyAtIndex(queue, i, false, requireHost, requireContent);
        if (!queue.isAnyAdReady) return nullptr;
    }
    if (queue.currentAdIndex >= size) queue.currentAdIndex = 0;
    for (auto it = queue.notReadyElements.begin(); it != queue.notReadyElements.end(); ++it) {
        int index = *it;
        if (IsAdReadyAtIndex(queue, index, false, requireHost, requireContent)) {
            queue.notReadyElements.erase(it);
            return queue.queue[static_cast<size_t>(index)];
        }
    }
    for (int step = 0; step < size; ++step) {
        int index = queue.currentAdIndex;
        if (!Recorded(queue, index) &&
            IsAdReadyAtIndex(queue, index, true, requireHost, requireContent))
            return queue.queue[static_cast<size_t>(index)];
        queue.currentAdIndex = (queue.currentAdIndex + 1) % size;
    }
    return nullptr;
}

DisplayedAdInfo AdUnitControllerBase::InfoFor(const AdData& ad, const std::string& placement) {
    return {placement,
            ad.creationId,
            ad.internalIdentifier,
            ad.name,
            ad.clickUrl,
            ad.impressionUrl,
            ad.mediaType,
            ad.appStoreProductPageId,
            ad.alternativeClickUrl};
}

}  // namespace Orvane::CrossPromotion
