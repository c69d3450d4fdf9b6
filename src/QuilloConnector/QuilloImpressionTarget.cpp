/*
 * Posts an event to the cross-promotion server for a displayed house ad, with the advertising
 * identifier only where consent permits it. Initialize caches the package name and starts from the
 * zero identifier, which an asynchronous fetch replaces later, so an impression that comes first
 * goes out with zeros. ExecuteImpression reads consent anew on each display and answers its caller
 * before the request ends; the server's reply only reaches the log.
 */
#include "QuilloConnector/QuilloImpressionTarget.h"

#include "Advertisements/AdvertisementsService.h"
#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "CrossPromotion/Transport.h"
#include "Logger/Log.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Net/Http.h"
#include "QuilloConnector/QuilloConfig.h"
#include "QuilloConnector/QuilloPayloads.h"

namespace Orvane::QuilloConnector {
namespace {

// The application's package identifier, as the platform reports it; "" without one.
std::string PackageName() {
    namespace android = ff::android;
    auto bridge = android::Java::Bridge();
    auto appClass = bridge->FindClass(android::JavaNames::ApplicationInfoClass);
    if (!appClass) return {};
    android::JavaValue value = bridge->CallStatic(appClass, "getPackageName");
    const std::string* name = android::JavaAs<std::string>(value);
    return name ? *name : std::string();
}

}  // namespace

void QuilloImpressionTarget::Initialize() {
    appId_ = PackageName();
    *idfa_ = kZeroIdentifier;
    auto consent = Core::GetService<IConsentService>();
    if (!consent) {
        Log::Warning(
            "[quillo] Consent Service implementation is not available in project. App might be "
            "liable for using IDFA w/o consent.");
        FetchIdentifier();
        return;
    }
    // Covers a grant that already stands, while the subscription below covers one given later. A
    // withdrawal needs no handler, because ExecuteImpression checks the status itself before it
    // uses the identifier.
    if (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Granted)
        FetchIdentifier();
    consentConnection_ =
        consent->SubscribeConsentStatusChanged([this](ConsentType type, ConsentStatus status) {
            if (type == ConsentType::AdvertisingIdentifier && status == ConsentStatus::Granted)
                FetchIdentifier();
        });
}

// The consent handler captures `this`; once disconnected, a later grant starts no fetch. A fetch
// already under way is not cancelled and may still write the identifier.
void QuilloImpressionTarget::Deinitialize() {
    consentConnection_.Disconnect();
}

void QuilloImpressionTarget::FetchIdentifier() {
    auto ads = Core::GetService<IAdvertisementsService>();
    if (!ads) return;
    // The continuation holds the string weakly and not `this`, so an answer that arrives after the
    // target is destroyed finds nothing to lock and is dropped.
    std::weak_ptr<std::string> weak = idfa_;
    ads->GetAdvertisingIdentifierStatusAsync().Then(
        [weak](const AdvertisingIdentifierStatusPtr& s) {
            auto idfa = weak.lock();
            if (!idfa || !s) return;
            if (s->IsSupported() && !s->ErrorMessage() && !s->AdvertisingIdentifier().empty())
                *idfa = s->AdvertisingIdentifier();
            else if (s->ErrorMessage())
                Log::Error("[quillo] There was an error fetching advertising identifier " +
                           *s->ErrorMessage());
        });
}

ff::Task<bool> QuilloImpressionTarget::ExecuteImpression(
    CrossPromotion::AdUnit unit, const CrossPromotion::DisplayedAdInfo& info) {
    ff::TaskSource<bool> answer;
    auto consent = Core::GetService<IConsentService>();
    // False means this target did not take the display: the ad has its own tracking link, or
    // analytics is denied. An Unknown status, or no consent service at all, does not stop the
    // event.
    if (!info.impressionTrackingUrl.empty() ||
        (consent && consent->GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Denied)) {
        answer.SetResult(false);
        return answer.GetTask();
    }
    // Stricter than the analytics check: with a consent service present, Unknown sends zeros just
    // as Denied does, even if an identifier was fetched earlier.
    bool idGranted = !consent || consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) ==
                                     ConsentStatus::Granted;
    EventPayload payload;
    payload.idfa = idGranted ? *idfa_ : kZeroIdentifier;
    payload.appId = appId_;
    payload.adUnitType = AdUnitTypeName(unit);
    payload.promotedAppName = info.promotedAppName;
    payload.promotedAppId = info.promotedAppId;
    payload.promotedAppType = info.promotedMediaType;
    payload.clickTrackingUrl = info.clickTrackingUrl;
    payload.assetUrl = info.creationId;
    nlohmann::json json = payload.ToJson();

    std::string url = QuilloConfigNode::Current().Endpoint("api/event");
    auto policy = CrossPromotion::TransportPolicy::Current();
    // Settled before the address is checked or anything is sent, so true says that the target took
    // the display, not that the server received it.
    answer.SetResult(true);
    if (std::string why = policy.Refusal(url); !why.empty()) {
        Log::WarningFormat(
            "[quillo] Failed to send impression event.\nException:{0}\nMessage:\n{1}", "transport",
            why);
        return answer.GetTask();
    }
    ff::net::HttpRequestDef request = policy.Request(url, 0);
    request.method = "POST";
    request.body = json.dump();
    request.headers.push_back({"Content-Type", "application/json"});
    // Masked ahead of the send, so that the continuation can log the payload without the device
    // identifiers and without needing the target to be alive.
    std::string masked = MaskedBody(json);
    ff::net::HttpClient::Shared().Send(request).Then([masked](const ff::net::HttpResponse& r) {
        if (r.error != ff::net::TransferError::None)
            Log::WarningFormat(
                "[quillo] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                ff::net::TransferErrorName(r.error), r.errorMessage);
        else if (!r.IsHttpSuccess())
            Log::ErrorFormat(
                "[quillo] Impression event failed server-side.\nHttp "
                "code:{0}\nMessage:\n{1}\nPayload: "
                "{2}",
                r.status, r.body, masked);
    });
    return answer.GetTask();
}

}  // namespace Orvane::QuilloConnector
