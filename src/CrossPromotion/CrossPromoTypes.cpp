/*
 * Builds the house-ad settings from their configuration node and answers questions about the
 * shared records, such as a unit's name or whether an ad's files are on disk. Current() starts
 * from the struct's defaults and lays the node's fields over them, so a missing node or field
 * leaves its default standing. Readiness is looked up on disk at each call, not remembered.
 */
#include "CrossPromotion/CrossPromoTypes.h"

#include <filesystem>

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"

namespace Orvane::CrossPromotion {

const char* AdUnitName(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return "EmbeddedSquare";
        case AdUnit::Banner:
            return "Banner";
        case AdUnit::Interstitial:
            return "Interstitial";
        case AdUnit::Rewarded:
            return "Rewarded";
    }
    return "Unknown";
}

namespace {

// The values already in out serve as fallbacks, so each unit keeps its own: without the field, the
// embedded square stays at 2 ads in advance and the others at 1.
void ReadUnit(ff::data::Field field, AdUnitConfiguration& out) {
    out.defaultPlacementIdentifier =
        field["defaultPlacementIdentifier"].String(out.defaultPlacementIdentifier);
    out.adsDownloadedInAdvance =
        field["adsDownloadedInAdvance"].Int(out.adsDownloadedInAdvance, {.min = 0, .max = 100});
    // The range matches the enumerators 0 to 2, which keeps the cast from yielding a value that
    // click handling has no case for.
    out.behaviourOnClick =
        static_cast<EmbeddedSquareBehaviourOnClick>(field["behaviourOnClick"].Int(
            static_cast<int>(out.behaviourOnClick), {.min = 0, .max = 2}));
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

CrossPromoConfigNode CrossPromoConfigNode::Current() {
    CrossPromoConfigNode node;
    auto document = FrameworkConfig::GetNode(ConfigKey);
    if (!document) return node;
    ff::data::Reader reader(*document);
    ff::data::Field root = reader.Root();
    node.waterfallsSource = root["waterfallsSource"].String(node.waterfallsSource);
    ReadUnit(root["embeddedSquareConfiguration"], node.embeddedSquareConfiguration);
    ReadUnit(root["bannerConfiguration"], node.bannerConfiguration);
    ReadUnit(root["interstitialConfiguration"], node.interstitialConfiguration);
    ReadUnit(root["rewardedConfiguration"], node.rewardedConfiguration);
    node.maximumConcurrentDownloads = root["maximumConcurrentDownloads"].Int(
        node.maximumConcurrentDownloads, {.min = 1, .max = 64});
    node.iosSchemaTranslationUrl = root["iosSchemaTranslationUrl"].String("");
    node.allowPlainHttpForLocalTesting = root["allowPlainHttpForLocalTesting"].Bool(false);
    node.caFile = root["caFile"].String("");
    // Errors gather while fields are read, so this loop has to follow the last read.
    for (const auto& e : reader.errors()) Log::Warning(e.ToString() + "; its default is used");
    return node;
}

const AdUnitConfiguration& CrossPromoConfigNode::For(AdUnit unit) const {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return embeddedSquareConfiguration;
        case AdUnit::Banner:
            return bannerConfiguration;
        case AdUnit::Interstitial:
            return interstitialConfiguration;
        case AdUnit::Rewarded:
            break;
    }
    return rewardedConfiguration;
}

// With no remote file there is nothing to wait for, so the ad counts as ready; with one, an empty
// local path means not ready.
bool AdData::HostAssetReady() const {
    return remoteHostAssetUrl.empty() || FileExists(localHostAssetUrl);
}

bool AdData::ContentAssetReady() const {
    return remoteContentAssetUrl.empty() || FileExists(localContentAssetUrl);
}

}  // namespace Orvane::CrossPromotion
