#pragma once
// The records the house-ad service passes around: ad units, their configuration, the entries
// a waterfall source delivers, one queued ad and what a shown ad reports.

#include <map>
#include <string>

namespace Orvane::CrossPromotion {

enum class AdUnit { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

// "EmbeddedSquare", "Banner", ...; "Unknown" outside the four.
const char* AdUnitName(AdUnit unit);
[[nodiscard]] inline bool IsKnownAdUnit(AdUnit unit) {
    return static_cast<int>(unit) >= 0 && static_cast<int>(unit) <= 3;
}

enum class EmbeddedSquareBehaviourOnClick { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

struct AdUnitConfiguration {
    std::string defaultPlacementIdentifier = "default";
    int adsDownloadedInAdvance = 1;
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};

// The "CrossPromo" node.
struct CrossPromoConfigNode {
    static constexpr const char* ConfigKey = "CrossPromo";

    std::string waterfallsSource;
    AdUnitConfiguration embeddedSquareConfiguration{"default", 2};
    AdUnitConfiguration bannerConfiguration;
    AdUnitConfiguration interstitialConfiguration;
    AdUnitConfiguration rewardedConfiguration;
    int maximumConcurrentDownloads = 3;
    std::string iosSchemaTranslationUrl;
    // Plain http is refused unless this is set, and even then only for loopback hosts.
    bool allowPlainHttpForLocalTesting = false;
    // PEM certificates trusted for the server, creatives and tracking links; empty = system's.
    std::string caFile;

    // The node over the defaults; faults are logged and keep the default of their field.
    [[nodiscard]] static CrossPromoConfigNode Current();
    [[nodiscard]] const AdUnitConfiguration& For(AdUnit unit) const;
};

struct WaterfallEntry {
    std::string internalId;
    std::string targetPlacement;
    std::string hostAssetUrl;
    std::map<std::string, std::string> contentAssetsUrl;  // "video" is the creative
    std::string impressionUrl;
    std::string clickUrl;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
};

struct AdData {
    std::string internalIdentifier;
    std::string name;
    std::string remoteHostAssetUrl;
    std::string remoteContentAssetUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string localContentAssetUrl;
    std::string localHostAssetUrl;
    std::string creationId;
    std::string mediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
    // The platform could not show its creative: passed over for the rest of the run, so that one
    // broken file neither fails every show nor floods the log.
    bool showFailed = false;

    [[nodiscard]] bool HostAssetReady() const;
    [[nodiscard]] bool ContentAssetReady() const;
};

struct AdFilterArgs {
    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;
};

struct DisplayedAdInfo {
    std::string placementIdentifier;
    std::string creationId;
    std::string promotedAppId;
    std::string promotedAppName;
    std::string clickTrackingUrl;
    std::string impressionTrackingUrl;
    std::string promotedMediaType;
    std::string appStoreProductPageId;
    std::string alternativeClickUrl;
};

}  // namespace Orvane::CrossPromotion
