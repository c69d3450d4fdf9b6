/*
 * Turns the stored node into connection settings and holds small helpers for the code that talks
 * to the server. Current builds a fresh node on every call, and Endpoint derives request addresses
 * from it. ScheduleRetry goes through a replaceable scheduler, the one piece of shared state here,
 * guarded by a mutex.
 */
#include "QuilloConnector/QuilloConfig.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "Core/FrameworkConfig.h"
#include "Logger/Log.h"
#include "Platform/Android/EngineTimer.h"

namespace Orvane::QuilloConnector {

QuilloConfigNode QuilloConfigNode::Current() {
    QuilloConfigNode node;
    auto document = FrameworkConfig::GetNode(ConfigKey);
    if (!document) return node;
    ff::data::Reader reader(*document);
    ff::data::Field root = reader.Root();
    node.serviceUrl = root["serviceUrl"].String(node.serviceUrl);
    node.bannerHtmlContainer = root["bannerHtmlContainer"].String(node.bannerHtmlContainer);
    node.queryForBanners = root["queryForBanners"].Bool(true);
    node.queryForEmbeddedSquare = root["queryForEmbeddedSquare"].Bool(true);
    node.queryForInterstitials = root["queryForInterstitials"].Bool(true);
    node.queryForRewarded = root["queryForRewarded"].Bool(true);
    node.useDifferentAppIdInEditor = root["useDifferentAppIdInEditor"].Bool(false);
    node.applicationIdentifier = root["applicationIdentifier"].String("");
    node.editorIdfa = root["editorIdfa"].String("");
    node.requestTimeoutSeconds =
        root["requestTimeoutSeconds"].Float(node.requestTimeoutSeconds, {.min = 0.1, .max = 600});
    for (const auto& e : reader.errors()) Log::Warning(e.ToString() + "; its default is used");
    std::string plainDefault = "http://" + std::string(DefaultServiceUrl).substr(8);
    if (node.serviceUrl == plainDefault) node.serviceUrl = DefaultServiceUrl;
    return node;
}

// Slashes are trimmed on both sides of the joint: "host//" and "/api/queue" give "host/api/queue".
// A path that is empty or all slashes gives the base followed by one "/".
std::string QuilloConfigNode::Endpoint(const std::string& path) const {
    std::string base = serviceUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    size_t start = path.find_first_not_of('/');
    return base + "/" + (start == std::string::npos ? "" : path.substr(start));
}

namespace {
std::mutex schedulerMutex;
RetryScheduler scheduler;
}  // namespace

void SetRetryScheduler(RetryScheduler next) {
    std::lock_guard lock(schedulerMutex);
    scheduler = std::move(next);
}

void ScheduleRetry(double seconds, std::function<void()> job) {
    RetryScheduler current;
    {
        // The scheduler is copied under the lock and called after it is released, so a scheduler
        // that runs the job at once, or a job that schedules again, can't deadlock on this
        // non-recursive mutex.
        std::lock_guard lock(schedulerMutex);
        current = scheduler;
    }
    if (current)
        current(seconds, std::move(job));
    else
        ff::android::EngineTimer::After(seconds, std::move(job));
}

bool IsPlaceholderHost(const std::string& host) {
    for (const std::string name : {"example", "invalid"}) {
        if (host == name) return true;
        // The leading dot limits the match to whole labels: "shop.example" matches, while
        // "myexample" and "example.com" do not. The comparison is case-sensitive.
        const std::string suffix = "." + name;
        if (host.size() > suffix.size() &&
            host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

std::string MaskedBody(nlohmann::json payload) {
    // The payload is a copy, so the caller can still send the original. Null identifiers stay
    // null, which keeps "absent" and "masked" distinguishable in the log.
    for (const char* key : {"idfa", "idfv"})
        if (payload.contains(key) && payload[key].is_string()) payload[key] = "***";
    return payload.dump();
}

}  // namespace Orvane::QuilloConnector
