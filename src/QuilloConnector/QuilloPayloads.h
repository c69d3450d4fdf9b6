#pragma once
// The cross-promotion server's wire formats: the queue request and answer, and the impression
// event. Answers are read field by field; an element that lacks what its unit needs is logged
// and left out, and never reaches a queue.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CrossPromotion/CrossPromoTypes.h"

namespace Orvane::QuilloConnector {

struct QueuePayload {
    std::string idfa;
    std::string appId;
    std::string regionCode;
    std::string deviceLanguage;
    std::vector<std::string> adUnits;  // "banner", "video", "interstitial", "rewarded"
    [[nodiscard]] nlohmann::json ToJson() const;
};

struct EventPayload {
    std::string idfa;
    std::string appId;
    std::string adUnitType;  // "default" for embedded squares
    std::string promotedAppName, promotedAppId, promotedAppType, clickTrackingUrl, assetUrl;
    [[nodiscard]] nlohmann::json ToJson() const;
};

struct QueueElement {
    std::string appId, appStoreProductPageId, alternativeClickUrl, appName, clickUrl, impressionUrl,
        mediaType;
    std::map<std::string, std::string> assets;
};

struct QueueResponse {
    std::string appId;
    // Absent lists stay unset; present ones hold the elements that could be read.
    std::optional<std::vector<QueueElement>> banners, interstitials, rewarded, embeddedSquares;
};

// Nothing (and `error` set) when the text is no JSON object; bad elements are dropped with a
// line each in `warnings`.
[[nodiscard]] std::optional<QueueResponse> ReadQueueResponse(const std::string& body,
                                                             std::string& error,
                                                             std::vector<std::string>& warnings);

// The waterfall entry of one element for `unit`; nothing (with `why`) when a needed asset
// address is missing.
[[nodiscard]] std::optional<CrossPromotion::WaterfallEntry> ToWaterfallEntry(
    const QueueElement& element, CrossPromotion::AdUnit unit,
    const std::string& bannerHtmlContainer, int supportedBannerWidth, std::string& why);

[[nodiscard]] const char* AdUnitTypeName(CrossPromotion::AdUnit unit);

}  // namespace Orvane::QuilloConnector
