/*
 * Registers the cross promotion service and the ad source behind it, and can point both at another
 * server. The URL is stored first and read once RegisterHouseAds runs, which writes it into the
 * configuration nodes before it registers the service.
 */
#include "App/HouseAds.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/Transport.h"
#include "Platform/Engine/Debug.h"
#include "QuilloConnector/QuilloConfig.h"
#include "QuilloConnector/QuilloWaterfallSource.h"

namespace ff::app {
namespace {

namespace CP = Orvane::CrossPromotion;
namespace Quillo = Orvane::QuilloConnector;

std::string& ServerUrl() {
    static std::string url;
    return url;
}

// The shipped node with `changes` merged over it, so that nothing else in it is lost.
void MergeNode(const char* key, const nlohmann::json& changes) {
    // Starts from an empty object when the node is absent or not an object. Keys missing from
    // `changes` survive the merge, and a null value would remove its key. On a parse error the
    // stored node stays unchanged.
    nlohmann::json node = nlohmann::json::object();
    if (auto current = Orvane::FrameworkConfig::GetNode(key)) {
        nlohmann::json parsed = nlohmann::json::parse(current->root.Dump(), nullptr, false);
        if (parsed.is_object()) node = std::move(parsed);
    }
    node.merge_patch(changes);
    ff::data::Error error;
    auto document = ff::data::Parse(node.dump(), key, error);
    if (!document) {
        Debug::LogError(std::string("house ads: the ") + key +
                        " node cannot be set: " + error.message);
        return;
    }
    Orvane::FrameworkConfig::SetNode(key, std::make_shared<const ff::data::Document>(*document));
}

}  // namespace

// Has no effect on the configuration by itself, so call it before RegisterHouseAds.
void SetPromoServerUrl(std::string url) {
    ServerUrl() = std::move(url);
}

const std::string& PromoServerUrl() {
    return ServerUrl();
}

void PointHouseAdsAt(const std::string& url) {
    // Plain http is for a server on this machine only; the policy refuses anything else.
    const bool loopback = CP::IsLoopbackHost(CP::HostOf(url));
    MergeNode(CP::CrossPromoConfigNode::ConfigKey, {{"allowPlainHttpForLocalTesting", loopback}});
    // Paths are appended directly, so the base must end in exactly one added slash: "host" becomes
    // "host/", "host/" stays.
    const std::string base = !url.empty() && url.back() == '/' ? url : url + "/";
    MergeNode(Quillo::QuilloConfigNode::ConfigKey,
              {{"serviceUrl", base}, {"bannerHtmlContainer", base + "creatives/host.html"}});
}

void RegisterHouseAds() {
    // The static makes the type registration run once per process, however often this function is
    // called.
    static bool typesRegistered = [] {
        CP::RegisterCrossPromotionTypes();
        Quillo::QuilloWaterfallSource::Register();
        return true;
    }();
    (void)typesRegistered;
    if (!PromoServerUrl().empty()) PointHouseAdsAt(PromoServerUrl());
    if (!Orvane::Core::GetService<CP::CrossPromoService>())
        Orvane::Core::RegisterService(std::make_shared<CP::CrossPromoService>());
}

}  // namespace ff::app
