#pragma once
// The "CrossPromo.Quillo" node: where the cross-promotion server is and which units to ask for.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace Orvane::QuilloConnector {

struct QuilloConfigNode {
    static constexpr const char* ConfigKey = "CrossPromo.Quillo";
    static constexpr const char* DefaultServiceUrl = "https://crosspromo.figureforge.example/";

    std::string serviceUrl = DefaultServiceUrl;
    std::string bannerHtmlContainer = "https://crosspromo.figureforge.example/banner.html";
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa;
    float requestTimeoutSeconds = 20.0f;  // a server that never answers gives up after this

    // The node over the defaults (faults logged). A stored default address with plain http is
    // upgraded to https.
    [[nodiscard]] static QuilloConfigNode Current();
    // serviceUrl joined with `path` by exactly one "/".
    [[nodiscard]] std::string Endpoint(const std::string& path) const;
};

inline constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

// Waits `seconds` of engine time, then runs the job on the main thread. Tests replace it.
using RetryScheduler = std::function<void(double seconds, std::function<void()> job)>;
void SetRetryScheduler(RetryScheduler scheduler);  // null restores the engine's clock
void ScheduleRetry(double seconds, std::function<void()> job);

// Hosts under the reserved names that are guaranteed never to resolve ("example", "invalid"),
// such as the shipped placeholder address.
[[nodiscard]] bool IsPlaceholderHost(const std::string& host);

// A request body for the log, with the device identifiers replaced by "***".
[[nodiscard]] std::string MaskedBody(nlohmann::json payload);

}  // namespace Orvane::QuilloConnector
