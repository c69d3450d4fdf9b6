/*
 * Carries impressions and clicks of shown ads to their tracking links and answers whether each was
 * handled. Clicks are split by the alternative address: the redirect target declines ads that have
 * one, and the default target, asked later because of its lower priority, takes them. Requests go
 * through Get(), which applies the transport policy first.
 */
#include "CrossPromotion/Targets.h"

#include "CrossPromotion/Transport.h"
#include "Logger/Log.h"
#include "Platform/Android/AddressOpener.h"
#include "Platform/Net/Http.h"

namespace Orvane::CrossPromotion {

namespace {

ff::Task<bool> Answer(bool value) {
    ff::TaskSource<bool> source;
    source.SetResult(value);
    return source.GetTask();
}

// Sends through the shared client unless the policy refuses the address (then status 0).
ff::Task<ff::net::HttpResponse> Get(const TransportPolicy& policy, const std::string& url,
                                    int maxRedirects) {
    // A refusal comes back as an ordinary failed response, so callers need no separate path for
    // it.
    if (std::string why = policy.Refusal(url); !why.empty()) {
        Log::WarningFormat("[cp] Not calling {0}: {1}", url, why);
        ff::TaskSource<ff::net::HttpResponse> refused;
        ff::net::HttpResponse response;
        response.error = ff::net::TransferError::ProtocolRefused;
        response.errorMessage = why;
        refused.SetResult(response);
        return refused.GetTask();
    }
    return ff::net::HttpClient::Shared().Send(policy.Request(url, maxRedirects));
}

// Each failure starts the next attempt at once from the continuation. The lambda copies its
// arguments because it outlives this call, and the copies of done complete the task that the
// caller already holds.
void SendImpression(TransportPolicy policy, std::string url, int attempt,
                    ff::TaskSource<bool> done) {
    Get(policy, url, 5).Then([=](const ff::net::HttpResponse& response) {
        if (response.Succeeded()) return (void)done.SetResult(true);
        Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
        if (attempt >= 3) return (void)done.SetResult(false);
        SendImpression(policy, url, attempt + 1, done);
    });
}

// A Location that is a path is taken relative to the address that answered it.
std::string Resolve(const std::string& base, const std::string& location) {
    if (location.empty() || location[0] != '/') return location;
    size_t scheme = base.find("://");
    // Starts past the slashes of the scheme. For https and a four-letter host, scheme is 5, the
    // search begins at 8 and finds the path at 12, so the first 12 characters are kept.
    size_t pathStart = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return base.substr(0, pathStart) + location;
}

}  // namespace

ff::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, const DisplayedAdInfo& info) {
    if (info.impressionTrackingUrl.empty()) return Answer(false);
    ff::TaskSource<bool> done;
    SendImpression(TransportPolicy::Current(), info.impressionTrackingUrl, 1, done);
    return done.GetTask();
}

std::string RedirectAndOpenStoreClickTarget::StoreAppLink(const std::string& destination) {
    // HostOf() lowercases the host, so letter case does not matter, but a subdomain or a longer
    // name does not match.
    if (HostOf(destination) != kStoreWebHost) return destination;
    size_t query = destination.find('?');
    return "market://details" + (query == std::string::npos ? "" : destination.substr(query));
}

ff::Task<bool> RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& info) {
    if (!info.alternativeClickUrl.empty() || info.clickTrackingUrl.empty()) return Answer(false);
    ff::TaskSource<bool> done;
    std::string tracking = info.clickTrackingUrl;
    // With 0 redirects the 302 itself is returned and its Location can be read and rewritten for
    // the store app.
    Get(TransportPolicy::Current(), tracking, 0).Then([=](const ff::net::HttpResponse& response) {
        // Answering false passes the click on to DefaultClickTarget, which opens the tracking link
        // directly.
        if (response.error != ff::net::TransferError::None) return (void)done.SetResult(false);
        std::string destination = tracking;
        if (response.status == 302) destination = Resolve(tracking, response.Header("Location"));
        done.SetResult(ff::android::AddressOpener::Open(StoreAppLink(destination)));
    });
    return done.GetTask();
}

ff::Task<bool> DefaultClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& info) {
    if (info.alternativeClickUrl.empty()) {
        if (info.clickTrackingUrl.empty()) return Answer(false);
        return Answer(ff::android::AddressOpener::Open(info.clickTrackingUrl));
    }
    ff::TaskSource<bool> done;
    // Opened before the tracking request, so the user does not wait for it. The answer is the
    // result of this opening; the outcome of the tracking call does not change it.
    bool opened = ff::android::AddressOpener::Open(info.alternativeClickUrl);
    if (info.clickTrackingUrl.empty()) return Answer(opened);
    Get(TransportPolicy::Current(), info.clickTrackingUrl, 5)
        .Then([=](const ff::net::HttpResponse&) { done.SetResult(opened); });
    return done.GetTask();
}

}  // namespace Orvane::CrossPromotion
