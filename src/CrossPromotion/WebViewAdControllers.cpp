/*
 * Hands out ads for the four units and routes what the platform reports about them back to the
 * right object. GetAdForPlacement gives each web view ad a fresh identifier and records it; the
 * platform's events carry that identifier, and the controller uses it to find the ad, fire its
 * events and finally forget it. Events enter through named messages, a Java listener or the static
 * HandleAdEvent functions, and reach the controller through a live pointer that is set only
 * between Initialize and Deinitialize. The embedded square takes no part in this routing.
 */
#include "CrossPromotion/WebViewAdControllers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "Core/Core.h"
#include "Core/ThreadUtility.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Logger/Log.h"
#include "NativeUtilities/NativeProxyReceiver.h"
#include "NativeUtilities/NativeProxyUtility.h"
#include "Platform/Android/WebViewAdNames.h"
#include "Platform/Engine/Random.h"

namespace Orvane::CrossPromotion {

namespace Names = ff::android::WebViewAdNames;

namespace {

// Platform events name an ad but no controller, so these pointers supply one. There is one per
// format: the controller initialized last receives the events, and null means none is running.
std::atomic<InterstitialController*> liveInterstitial{nullptr};
std::atomic<RewardedController*> liveRewarded{nullptr};
std::atomic<BannerController*> liveBanner{nullptr};

// Turns named platform messages, each with an ad identifier as its argument, into controller
// calls. The controller is looked up anew for each message, so one that arrives after Deinitialize
// is logged and dropped.
class InterstitialCommunication final : public NativeProxyReceiver {
  public:
    InterstitialCommunication() {
        Add("OnAdShown", [](auto& c, auto& id) { c.OnShown(id, true); });
        // Failure shares the handler with success; the flag selects the branch in OnShown.
        Add("OnAdFailedToShow", [](auto& c, auto& id) { c.OnShown(id, false); });
        Add("OnAdClicked", [](auto& c, auto& id) { c.OnClicked(id); });
        Add("OnAdHidden", [](auto& c, auto& id) { c.OnHidden(id); });
    }

  private:
    template <class F>
    void Add(const std::string& name, F f) {
        AddOperation(name, [name, f](const std::string& id) {
            Log::Info("[CP] Managed - " + name + " `" + id + "`");
            if (auto* c = InterstitialController::Live()) f(*c, id);
        });
    }
};

// Works like the interstitial's receiver, with two more endings: a banner can be replaced by
// another or unloaded. There is no message for hiding.
class BannerCommunication final : public NativeProxyReceiver {
  public:
    BannerCommunication() {
        Add("OnBannerShown", [](auto& c, auto& id) { c.OnShown(id, true); });
        Add("OnBannerFailedToShow", [](auto& c, auto& id) { c.OnShown(id, false); });
        Add("OnBannerClicked", [](auto& c, auto& id) { c.OnClicked(id); });
        Add("OnBannerOverriden", [](auto& c, auto& id) { c.OnOverridden(id); });
        Add("OnBannerUnloaded", [](auto& c, auto& id) { c.OnUnloaded(id); });
    }

  private:
    template <class F>
    void Add(const std::string& name, F f) {
        AddOperation(name, [name, f](const std::string& id) {
            Log::Info("[CP] Managed - " + name + " `" + id + "`");
            if (auto* c = BannerController::Live()) f(*c, id);
        });
    }
};

class RewardedAndroidListener final : public ff::android::JavaProxy {
  public:
    RewardedAndroidListener() : JavaProxy(std::string(Names::RewardedListener)) {}
    ff::android::JavaValue Invoke(std::string_view method,
                                  const ff::android::JavaArgs& args) override {
        // Anything but the one expected callback with its three arguments gets an empty value back
        // and is otherwise ignored.
        if (method != "OnAdEventReceived" || args.size() != 3) return {};
        auto text = [&](size_t i) {
            const std::string* s = ff::android::JavaAs<std::string>(args[i]);
            // An argument that is not a string becomes empty text instead of failing. Such data on
            // a "hidden" event reads as false in ParsePlatformBool, so no reward counts as earned.
            return s ? *s : std::string();
        };
        std::cout << "ENTER callback OnAndroidAdEventReceived: " << text(0) << " " << text(1) << " "
                  << text(2) << std::endl;
        // Called on the platform's thread. The ad's events start the rewarded mechanism's
        // routines and touch game objects, so they are handled on the main thread, in the order
        // they were reported, as the interstitial and banner messages are.
        ThreadUtility::ExecuteOnMainThread([adId = text(0), eventId = text(1), data = text(2)] {
            // The live controller is looked up when this runs, not when it is queued. If it was
            // deinitialized in between, the event ends as a logged error.
            RewardedController::HandleAdEvent(adId, eventId, data);
        });
        return {};
    }
};

// Logs the late event. The handlers discard the result through a void cast, which lets them warn
// and leave in a single return statement.
bool NoLongerAvailable(const char* event, const char* format) {
    Log::WarningFormat("Received an '{0}' event for {1} which is no longer available.", event,
                       format);
    return false;
}

void Unrecognized(const char* format, const std::string& adId, const std::string& eventId,
                  const std::string& data) {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for " + format + " with id " + adId +
               " and data: " + data);
}

}  // namespace

// Ignores case because only the word matters: "True" and "TRUE" give true, while "1", "yes", "
// true" and empty text give false.
bool ParsePlatformBool(const std::string& text) {
    std::string lower = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true";
}

template <class Ad>
std::shared_ptr<IAd> WebViewAdController<Ad>::GetAdForPlacement(const std::string& placement) {
    if (!IsAvailable()) return nullptr;
    auto queue = FindQueue(placement);
    if (!queue) return nullptr;
    auto next = GetNextReadyQueueElement(*queue, true, true);
    if (!next) return nullptr;
    // A new identifier per request keeps two ads made from the same queue entry apart, so an event
    // for one cannot reach the other.
    auto ad = std::make_shared<Ad>(ff::Random::NewGuid(), next->localHostAssetUrl,
                                   next->localContentAssetUrl, InfoFor(*next, placement));
    // One lock covers both maps, so the ad and the queue entry it came from are recorded together
    // under the same identifier.
    std::lock_guard lock(adsMutex_);
    ads_[ad->Identifier()] = ad;
    sources_[ad->Identifier()] = next;
    return ad;
}

// The member template is defined in this source file, so other files can link to it only for the
// formats instantiated here. A further web view format needs its own line.
template class WebViewAdController<Interstitial>;
template class WebViewAdController<Rewarded>;
template class WebViewAdController<Banner>;

// ---- interstitial ----

void InterstitialController::Initialize() {
    // Set before the receiver is registered, so that even the first message finds a controller.
    liveInterstitial = this;
    NativeProxyUtility::GetOrAddNativeProxy<InterstitialCommunication>(Names::InterstitialReceiver);
}

void InterstitialController::Deinitialize() {
    InterstitialController* self = this;
    // Clears the pointer only if it still names this controller. If A is initialized, then B, A's
    // teardown leaves B live. The local copy is needed because a failed exchange overwrites its
    // first argument with the current value.
    liveInterstitial.compare_exchange_strong(self, nullptr);
    NativeProxyUtility::RemoveNativeProxy(Names::InterstitialReceiver);
    AdUnitControllerBase::Deinitialize();
}

InterstitialController* InterstitialController::Live() {
    return liveInterstitial;
}

void InterstitialController::OnShown(const std::string& id, bool success) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("executed", "interstitial");
    if (success) {
        // The impression goes first, so it is already under way when Shown listeners run.
        ad->Impress();
        ad->Shown();
    } else {
        // Two different things share this name: the first call tells the controller which
        // identifier failed, the second fires the ad's event. The controller is updated before
        // listeners can react, for instance by asking for another ad.
        ShowFailed(id);
        ad->ShowFailed();
    }
}

void InterstitialController::OnClicked(const std::string& id) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("clicked", "interstitial");
    ad->Click();
}

void InterstitialController::OnHidden(const std::string& id) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("hidden", "interstitial");
    // Listeners hear of the hiding before the ad is retired, since a retired ad throws when used.
    // Forgetting comes last; a repeated event for the same identifier then only logs the warning.
    ad->Hidden();
    ad->Retire();
    Forget(id);
}

// Maps the platform's event words onto the handlers. The data text counts only for "shown", where
// it tells success from failure: "shown" with "False" ends in OnShown(adId, false) and fires
// ShowFailed.
void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    auto* c = Live();
    if (!c) return Log::Error("[CP] Interstitial event received, but the controller is not set!");
    if (eventId == "click")
        c->OnClicked(adId);
    else if (eventId == "hidden")
        c->OnHidden(adId);
    else if (eventId == "shown")
        c->OnShown(adId, ParsePlatformBool(data));
    else
        Unrecognized("interstitial", adId, eventId, data);
}

// ---- rewarded ----

void RewardedController::Initialize() {
    // No message receiver is registered for this format; its events come through the listener from
    // MakeListener.
    liveRewarded = this;
}

void RewardedController::Deinitialize() {
    RewardedController* self = this;
    liveRewarded.compare_exchange_strong(self, nullptr);
    AdUnitControllerBase::Deinitialize();
}

RewardedController* RewardedController::Live() {
    return liveRewarded;
}

ff::android::JavaProxyRef RewardedController::MakeListener() {
    // The listener holds no controller, so it may outlive this one: events go to whichever is live
    // when they are handled.
    return std::make_shared<RewardedAndroidListener>();
}

void RewardedController::OnShown(const std::string& id, bool success) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("executed", "rewarded");
    if (success) {
        ad->Impress();
        ad->Shown();
    } else {
        ShowFailed(id);
        ad->ShowFailed();
    }
}

void RewardedController::OnClicked(const std::string& id) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("clicked", "rewarded");
    ad->Click();
}

// The reward outcome arrives together with the hiding, so both are passed to the ad in one call
// before its identifier is forgotten.
void RewardedController::OnHidden(const std::string& id, bool earned) {
    auto ad = Find(id);
    if (!ad) return (void)NoLongerAvailable("hidden", "rewarded");
    ad->HideWithResult(earned);
    Forget(id);
}

// Here the data text has two meanings: for "shown" it is success, for "hidden" it is whether the
// reward was earned. "hidden" with "true" therefore calls OnHidden(adId, true).
void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    auto* c = Live();
    if (!c) return Log::Error("[CP] Rewarded event received, but the controller is not set!");
    if (eventId == "click")
        c->OnClicked(adId);
    else if (eventId == "hidden")
        c->OnHidden(adId, ParsePlatformBool(data));
    else if (eventId == "shown")
        c->OnShown(adId, ParsePlatformBool(data));
    else
        Unrecognized("rewarded", adId, eventId, data);
}

// ---- banner ----

void BannerController::Initialize() {
    liveBanner = this;
    (void)GetSupportedBannerSize();
    NativeProxyUtility::GetOrAddNativeProxy<BannerCommunication>(Names::BannerReceiver);
}

void BannerController::Deinitialize() {
    BannerController* self = this;
    liveBanner.compare_exchange_strong(self, nullptr);
    NativeProxyUtility::RemoveNativeProxy(Names::BannerReceiver);
    AdUnitControllerBase::Deinitialize();
}

BannerController* BannerController::Live() {
    return liveBanner;
}

BannerSize BannerController::GetSupportedBannerSize() {
    return {320, 50};
}

void BannerController::OnShown(const std::string& id, bool success) {
    auto ad = Find(id);
    // A banner event for an unknown identifier is dropped without the warning the full-screen
    // formats log.
    if (!ad) return;
    if (success) {
        ad->Impress();
        ad->Shown();
    } else {
        ShowFailed(id);
        ad->ShowFailed();
    }
}

void BannerController::OnClicked(const std::string& id) {
    if (auto ad = Find(id)) ad->Click();
}

void BannerController::OnOverridden(const std::string& id) {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // The replaced banner is retired but keeps its entry; the identifier is released when the
    // platform reports it unloaded.
    if (auto ad = Find(id)) ad->Retire();
}

void BannerController::OnUnloaded(const std::string& id) {
    // Only the bookkeeping ends here: no event fires and the ad is not retired by this step.
    Forget(id);
}

// A "hidden" event is merely logged, because hiding does not end a banner: its identifier stays
// known, and later clicks or shows still find the ad until "unloaded" arrives.
void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                     const std::string& data) {
    auto* c = Live();
    if (!c) return Log::Error("[CP] Banner event received, but the controller is not set!");
    if (eventId == "click")
        c->OnClicked(adId);
    else if (eventId == "hidden")
        Log::Info("[CP] Banner hidden.");
    else if (eventId == "shown")
        c->OnShown(adId, ParsePlatformBool(data));
    else if (eventId == "override")
        c->OnOverridden(adId);
    else if (eventId == "unloaded")
        c->OnUnloaded(adId);
    else
        Unrecognized("banner", adId, eventId, data);
}

// ---- embedded square ----

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    if (!IsAvailable()) return nullptr;
    auto queue = FindQueue(placement);
    if (!queue) return nullptr;
    auto next = GetNextReadyQueueElement(*queue, false, true);
    if (!next) return nullptr;
    // The square is not recorded under an identifier, since the game draws it and no platform
    // event has to find it again. The caller receives the only reference, and only the creative's
    // local address is passed, without a host page.
    return std::make_shared<EmbeddedSquare>(next->localContentAssetUrl, InfoFor(*next, placement));
}

}  // namespace Orvane::CrossPromotion
