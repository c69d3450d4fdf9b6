#include "CrossPromotion/AssetsDownloadManager.h"

#include <algorithm>

#include "Assets/AssetFileDownloadRequest.h"
#include "Assets/IAssetsService.h"
#include "Core/Core.h"
#include "CrossPromotion/Transport.h"
#include "Logger/Log.h"

namespace Orvane::CrossPromotion {

AssetsDownloadManager::AssetsDownloadManager(ServiceLookup lookup) : lookup_(std::move(lookup)) {
    if (!lookup_) lookup_ = [] { return Core::GetService<Assets::IAssetsService>(); };
}

void AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               std::shared_ptr<AdData> element, float priority) {
    std::string alreadyThere;
    {
        std::lock_guard lock(mutex_);
        auto found = requests_.find(remoteUrl);
        if (found != requests_.end()) {
            AssetRequest& request = found->second;
            bool known = false;
            for (auto& [weak, flag] : request.elements)
                known = known || (flag == isContent && weak.lock() == element);
            if (!known) request.elements.emplace_back(element, isContent);
            if (!request.localUrl.empty()) {
                alreadyThere = request.localUrl;
            } else if (auto current = queue_.PriorityOf(remoteUrl)) {
                queue_.ChangePriority(remoteUrl, std::min(*current * 0.5f, priority * 0.5f));
            }
        } else {
            AssetRequest request;
            request.remoteUrl = remoteUrl;
            request.isContent = isContent;
            request.elements.emplace_back(element, isContent);
            requests_.emplace(remoteUrl, std::move(request));
            queue_.Push(remoteUrl, priority);
        }
    }
    if (!alreadyThere.empty() && element) Assign(*element, isContent, alreadyThere);
    StartNext();
}

bool AssetsDownloadManager::IsQueued(const std::string& assetUrl) const {
    std::lock_guard lock(mutex_);
    return queue_.Contains(assetUrl);
}

bool AssetsDownloadManager::IsRequested(const std::string& assetUrl) const {
    std::lock_guard lock(mutex_);
    return requests_.count(assetUrl) != 0;
}

void AssetsDownloadManager::StopAllDownloads() {
    std::lock_guard lock(mutex_);
    queue_.Clear();
}

void AssetsDownloadManager::SetFailureListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(mutex_);
    failureListener_ = std::move(listener);
}

void AssetsDownloadManager::SetMaximumActiveDownloads(int value) {
    {
        std::lock_guard lock(mutex_);
        maximumActiveDownloads_ = std::max(1, value);
    }
    StartNext();
}

int AssetsDownloadManager::MaximumActiveDownloads() const {
    std::lock_guard lock(mutex_);
    return maximumActiveDownloads_;
}

int AssetsDownloadManager::ActiveDownloads() const {
    std::lock_guard lock(mutex_);
    return activeDownloads_;
}

std::optional<float> AssetsDownloadManager::WaitingPriority(const std::string& assetUrl) const {
    std::lock_guard lock(mutex_);
    return queue_.PriorityOf(assetUrl);
}

void AssetsDownloadManager::StartNext() {
    std::string url;
    {
        std::lock_guard lock(mutex_);
        if (activeDownloads_ >= maximumActiveDownloads_ || queue_.Empty()) return;
        url = *queue_.Pop();
        ++activeDownloads_;
        requests_[url].isBeingDownloaded = true;
    }
    // Creatives come from the addresses of the server's answer: they follow the same rules as
    // the queue request, scheme and trusted certificates alike.
    TransportPolicy policy = TransportPolicy::Current();
    if (std::string why = policy.Refusal(url); !why.empty()) return OnFailed(url, why);
    auto service = lookup_();
    if (!service) return OnFailed(url, "the assets service is not available");
    std::weak_ptr<bool> alive = alive_;
    // Outside the lock: a file already in the cache completes inside this call.
    service->DownloadTemporaryResourceTrusting(
        url, 1, policy.caFile,
        [this, alive, url, service](std::shared_ptr<Assets::AssetFileDownloadRequest>) {
            if (alive.expired()) return;
            // Where the file really is: the cache adds the extension of the answer's type.
            OnSucceeded(url, service->GetCachedTemporaryResourcePath(url).value_or(""));
        },
        [this, alive, url](std::shared_ptr<Assets::AssetFileDownloadRequest> request) {
            if (!alive.expired()) OnFailed(url, request ? request->Error() : "");
        });
}

void AssetsDownloadManager::OnSucceeded(const std::string& remoteUrl, std::string localPath) {
    Log::InfoFormat("[CP] Received asset {0} {1}", remoteUrl, localPath);
    std::vector<std::pair<std::shared_ptr<AdData>, bool>> waiting;
    {
        std::lock_guard lock(mutex_);
        auto found = requests_.find(remoteUrl);
        if (found == requests_.end()) {
            Log::WarningFormat("[CP] Could not find matching request for url {0}", remoteUrl);
        } else {
            found->second.localUrl = localPath;
            for (auto& [weak, isContent] : found->second.elements)
                if (auto element = weak.lock()) waiting.emplace_back(element, isContent);
        }
        --activeDownloads_;
    }
    for (auto& [element, isContent] : waiting) Assign(*element, isContent, localPath);
    StartNext();
}

void AssetsDownloadManager::OnFailed(const std::string& remoteUrl, const std::string& reason) {
    std::function<void(const std::string&)> listener;
    {
        std::lock_guard lock(mutex_);
        listener = failureListener_;
        --activeDownloads_;
        // Stays registered: the same address is not fetched again in this run.
        requests_[remoteUrl].failed = true;
    }
    if (reason.empty())
        Log::ErrorFormat("[CP] Could not download asset {0}", remoteUrl);
    else
        Log::ErrorFormat("[CP] Could not download asset {0}: {1}", remoteUrl, reason);
    StartNext();
    if (listener) listener(remoteUrl);
}

void AssetsDownloadManager::Assign(AdData& element, bool isContent, const std::string& localPath) {
    (isContent ? element.localContentAssetUrl : element.localHostAssetUrl) = localPath;
}

}  // namespace Orvane::CrossPromotion
