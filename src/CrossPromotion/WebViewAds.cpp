/*
 * Implements the ads that the web view displays, calling static Java methods to show them and
 * CrossPromoService to track them. Show gets its JSON contents from PrepareShow, which refuses a
 * retired ad, and hands them over through CallPlatform. The outcome arrives later through the
 * controllers, which call Impress and Click and raise the remaining events.
 */
#include "CrossPromotion/WebViewAds.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "CrossPromotion/WebViewAdControllers.h"
#include "Logger/Log.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/WebViewAdNames.h"

namespace Orvane::CrossPromotion {

namespace Names = ff::android::WebViewAdNames;

namespace {

// When the class is not found the call is skipped without an error to the caller.
void CallPlatform(std::string_view className, std::string_view method, ff::android::JavaArgs args) {
    auto bridge = ff::android::Java::Bridge();
    auto javaClass = bridge->FindClass(className);
    if (javaClass) bridge->CallStatic(javaClass, method, args);
}

}  // namespace

WebViewAd::WebViewAd(AdUnit unit, std::string identifier, std::string localHostAssetUrl,
                     std::string localContentAssetUrl, DisplayedAdInfo info)
    : unit_(unit),
      identifier_(std::move(identifier)),
      localHostAssetUrl_(std::move(localHostAssetUrl)),
      localContentAssetUrl_(std::move(localContentAssetUrl)),
      info_(std::move(info)) {}

std::string WebViewAd::DisplayContents() const {
    return nlohmann::json{{"$asset_path_0$", localContentAssetUrl_}}.dump();
}

std::string WebViewAd::PrepareShow(const char* format) {
    if (isDestroyed_) throw std::logic_error(kDisposedMessage);
    std::string contents = DisplayContents();
    Log::Info("[CP] Show " + std::string(format) + " with id " + identifier_ + ".\nHost asset " +
              localHostAssetUrl_ + "\nContents:" + contents);
    return contents;
}

void WebViewAd::Impress() {
    if (impressionTracked_) return;
    // Set before the service is looked up, so repeated shown reports count once and an impression
    // made without a service is not tried again.
    impressionTracked_ = true;
    if (auto service = Core::GetService<CrossPromoService>())
        service->ExecuteImpression(unit_, info_);
}

// Clicked is raised only when the service's work completes, whatever its bool result. The weak
// pointer keeps a pending click from extending the ad's life; if the ad is gone by then, no event
// follows. Standard exceptions, including the one for a missing service, are logged rather than
// passed on.
void WebViewAd::Click() {
    try {
        auto service = Core::GetService<CrossPromoService>();
        if (!service) throw std::runtime_error("the cross-promotion service is not available");
        std::weak_ptr<WebViewAd> weak = weak_from_this();
        service->ExecuteClickAsync(unit_, info_).Then([weak](const bool&) {
            if (auto self = weak.lock()) self->Clicked();
        });
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", e.what());
    }
}

void Interstitial::Show() {
    std::string contents = PrepareShow("interstitial");
    CallPlatform(Names::InterstitialClass, "ShowInterstitial",
                 {identifier_, localHostAssetUrl_, contents});
}

void Interstitial::Hide() {
    Hidden();
    Retire();
}

void Rewarded::Show() {
    std::string contents = PrepareShow("rewarded");
    CallPlatform(Names::RewardedClass, "ShowRewarded",
                 {identifier_, localHostAssetUrl_, contents, RewardedController::MakeListener()});
}

// The ad is retired and the reward stored before any event, so handlers can already rely on
// IsDestroyed() and GrantReward(). HiddenWithResult comes before Hidden.
void Rewarded::HideWithResult(bool earned) {
    Retire();
    grantReward_ = earned;
    HiddenWithResult(earned);
    Hidden();
}

void Banner::Show() {
    std::string contents = PrepareShow("banner");
    CallPlatform(Names::BannerClass, "ShowBanner", {identifier_, localHostAssetUrl_, contents});
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    // No identifier is passed, so the call does not say which banner is meant.
    CallPlatform(Names::BannerClass, "HideBanner", {});
    Hidden();
}

void Banner::Destroy() {
    // Retiring first makes Show() throw from here on; the controller lets go of the banner when
    // the unloaded report arrives.
    Retire();
    CallPlatform(Names::BannerClass, "UnloadBanner", {});
}

}  // namespace Orvane::CrossPromotion
