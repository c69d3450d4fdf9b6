/*
 * Converts between the server's JSON and the connector's types. The two ToJson methods build
 * request bodies. In the other direction ReadQueueResponse parses the answer, ReadList collects
 * the readable elements of each list, and ToWaterfallEntry later maps one element to an entry for
 * a given unit. Problems are handed back as text through the error, warnings and why parameters,
 * which leaves logging to the caller.
 */
#include "QuilloConnector/QuilloPayloads.h"

#include "Platform/Data/Json.h"

namespace Orvane::QuilloConnector {

using CrossPromotion::AdUnit;

// "idfv" is sent as an explicit null, so the key is present in the body even though the payload
// has no such field.
nlohmann::json QueuePayload::ToJson() const {
    return {{"idfa", idfa},
            {"idfv", nullptr},
            {"appId", appId},
            {"regionCode", regionCode},
            {"deviceLanguage", deviceLanguage},
            {"adUnits", adUnits}};
}

nlohmann::json EventPayload::ToJson() const {
    return {{"idfa", idfa},
            {"idfv", nullptr},
            {"appId", appId},
            {"eventType", "display"},
            {"adUnitType", adUnitType},
            {"promotedAppName", promotedAppName},
            {"promotedAppId", promotedAppId},
            {"promotedAppType", promotedAppType},
            {"clickTrackingUrl", clickTrackingUrl},
            {"assetUrl", assetUrl}};
}

// These names belong to the impression event. The queue request has its own: an embedded square is
// "default" here but "video" there.
const char* AdUnitTypeName(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare:
            return "default";
        case AdUnit::Banner:
            return "banner";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::Rewarded:
            return "rewarded";
    }
    return "default";
}

namespace {

// Reads one list; an element with a wrong field is dropped with its own message.
std::optional<std::vector<QueueElement>> ReadList(const ff::data::Document& document,
                                                  const ff::data::Value* list,
                                                  const std::string& name,
                                                  std::vector<std::string>& warnings) {
    // An absent or null list stays unset, while a value of another type gives an empty list and a
    // warning.
    if (!list || list->IsNull()) return std::nullopt;
    std::vector<QueueElement> out;
    if (!list->IsArray()) {
        warnings.push_back("queueAdUnits." + name + " is not a list; it is ignored");
        return out;
    }
    for (size_t i = 0; i < list->Items().size(); ++i) {
        // Wrapping each element in its own document gives it its own reader, so an error drops
        // that element alone, and the path in the message names it, for example
        // "queueAdUnits.banners[2]".
        ff::data::Document one{document.source,
                               "queueAdUnits." + name + "[" + std::to_string(i) + "]",
                               list->Items()[i]};
        ff::data::Reader reader(one);
        ff::data::Field root = reader.Root();
        QueueElement e;
        e.appId = root["appId"].String();
        // These fields fall back to an empty text when absent, but a value of the wrong kind is
        // still recorded by the reader and costs the whole element below.
        e.appStoreProductPageId = root["appStoreProductPageId"].String("");
        e.alternativeClickUrl = root["alternativeClickUrl"].String("");
        e.appName = root["appName"].String("");
        e.clickUrl = root["clickUrl"].String("");
        e.impressionUrl = root["impressionUrl"].String("");
        e.mediaType = root["mediaType"].String("");
        for (ff::data::Field asset : root["assets"].Members())
            e.assets[std::string(asset.key())] = asset.String();
        if (!reader.ok()) {
            warnings.push_back("[quillo] Skipping a queue element: " + reader.Message());
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

std::optional<QueueResponse> ReadQueueResponse(const std::string& body, std::string& error,
                                               std::vector<std::string>& warnings) {
    ff::data::Error parseError;
    auto document = ff::data::Parse(body, "queue response", parseError);
    if (!document) {
        error = parseError.ToString();
        return std::nullopt;
    }
    if (!document->root.IsObject()) {
        error = "queue response: expected an object, got " + std::string(document->root.TypeName());
        return std::nullopt;
    }
    QueueResponse response;
    const ff::data::Value* appId = document->root.Find("appId");
    response.appId = appId ? appId->AsString() : "";
    const ff::data::Value* units = document->root.Find("queueAdUnits");
    // A missing or null "queueAdUnits" is accepted silently and leaves all four lists unset;
    // another non-object value adds a warning. Either way the response is returned.
    if (units && units->IsObject()) {
        response.banners = ReadList(*document, units->Find("banners"), "banners", warnings);
        response.interstitials =
            ReadList(*document, units->Find("interstitials"), "interstitials", warnings);
        response.rewarded = ReadList(*document, units->Find("rewarded"), "rewarded", warnings);
        response.embeddedSquares =
            ReadList(*document, units->Find("embeddedSquares"), "embeddedSquares", warnings);
    } else if (units && !units->IsNull()) {
        warnings.push_back("[quillo] queueAdUnits is not an object; it is ignored");
    }
    return response;
}

std::optional<CrossPromotion::WaterfallEntry> ToWaterfallEntry(
    const QueueElement& element, AdUnit unit, const std::string& bannerHtmlContainer,
    int supportedBannerWidth, std::string& why) {
    // A missing asset comes back as an empty text, so the checks below treat absent and empty
    // addresses alike.
    auto asset = [&](const char* key) {
        auto found = element.assets.find(key);
        return found == element.assets.end() ? std::string() : found->second;
    };
    CrossPromotion::WaterfallEntry entry;
    entry.internalId = element.appId;
    entry.targetPlacement = "default";
    std::string creative;
    const char* needed = "videoUrl";
    switch (unit) {
        case AdUnit::Banner:
            // The wide creative needs more than 700: a supported width of 728 picks
            // "ipadBannerUrl", while 320 or exactly 700 picks "standardBannerUrl". The chosen key
            // is kept in needed for the failure message.
            needed = supportedBannerWidth > 700 ? "ipadBannerUrl" : "standardBannerUrl";
            creative = asset(needed);
            entry.hostAssetUrl = bannerHtmlContainer;
            break;
        case AdUnit::Interstitial:
        case AdUnit::Rewarded:
            creative = asset("videoUrl");
            entry.hostAssetUrl = asset("htmlUrl");
            // Full-screen units need both a page and a video. The page is checked first, so when
            // both are missing the reason names "htmlUrl".
            if (entry.hostAssetUrl.empty()) {
                why = "it has no \"htmlUrl\" asset";
                return std::nullopt;
            }
            break;
        // No host page is set for this unit; the video alone is enough.
        case AdUnit::EmbeddedSquare:
            creative = asset("videoUrl");
            break;
    }
    if (creative.empty()) {
        why = std::string("it has no \"") + needed + "\" asset";
        return std::nullopt;
    }
    // The creative is stored under "video" for every unit, including banners, and its address
    // doubles as the creation id.
    entry.contentAssetsUrl["video"] = creative;
    entry.creationId = creative;
    entry.impressionUrl = element.impressionUrl;
    entry.clickUrl = element.clickUrl;
    entry.displayName = element.appName;
    entry.mediaType = element.mediaType;
    entry.appStoreProductPageId = element.appStoreProductPageId;
    entry.alternativeClickUrl = element.alternativeClickUrl;
    return entry;
}

}  // namespace Orvane::QuilloConnector
