/*
 * Reports ads, ad revenue and the install source to analytics, and stores the lifetime revenue and
 * the ad network in the settings. Analytics is looked up for each report, which is dropped when
 * the service is absent. AttributionProvider::Initialize starts the attribution SDK and a time-out
 * side by side, and both end in one of the two answer methods, which raise ReceivedConversionData.
 * GetLifetimeRevenue has to run before the first IncreaseLifetimeRevenue, or the stored total is
 * overwritten by one counted from 0.
 */
#include "Kit/Trackers.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "CloudBridges/IAnalyticsService.h"
#include "Consent/IConsentService.h"
#include "Core/Core.h"
#include "Kit/SdkCoreModules.h"
#include "Logger/Log.h"
#include "Platform/Sdk/Sdks.h"
#include "Platform/Storage/Settings.h"
#include "nlohmann/json.hpp"

namespace kit {
namespace {

std::shared_ptr<Orvane::IAnalyticsService> Analytics() {
    return Orvane::Core::GetService<Orvane::IAnalyticsService>();
}

// Must stay in ascending order: IncreaseLifetimeRevenue walks it with one index and stops at the
// first floor not exceeded.
constexpr double kRevenueFloors[] = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0};

// to_chars writes the shortest form, so 0.1 becomes "0_1" and 1.0 becomes "1". The result is part
// of an event name, so another format would rename the events.
std::string FloorName(double floor) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, floor);
    std::string text(buffer, end);
    for (char& c : text)
        if (c == '.') c = '_';
    return text;
}

// The analytics instance id ties the install to the player's analytics profile: an attribution
// partner gets it only when the player agreed to analytics.
bool AnalyticsConsentGranted() {
    auto consent = Orvane::Core::GetService<Orvane::IConsentService>();
    return consent && consent->GetConsentStatus(Orvane::ConsentType::Analytics) ==
                          Orvane::ConsentStatus::Granted;
}

std::string ModuleVersion(const std::string& module) {
    const std::string& entry = SdkCoreModules::Get(module);
    return entry.substr(0, entry.find('/'));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnalyticsTracker

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
    auto analytics = Analytics();
    if (adType == AdType::Banner || !analytics) return;
    analytics->LogEvent("ad",
                        {{"ad_type", std::string(AdTypeName(adType))}, {"ad_location", placement}});
    // A rewarded display sends two events, "ad" and then "ad_video".
    if (adType == AdType::Rewarded) analytics->LogEvent("ad_video", {{"ad_location", placement}});
}

void AnalyticsTracker::TrackFill(AdType adType) {
    auto analytics = Analytics();
    if (adType == AdType::Banner || !analytics) return;
    analytics->LogEvent("ad_fill", {{"ad_type", std::string(AdTypeName(adType))}});
}

// The device's connection is not probed on the desktop (no outside address is reached); a
// failure is reported one frame later, as it is after a probe.
void AnalyticsTracker::TrackAdFail(AdType adType, const std::string& placement) {
    if (adType == AdType::Banner) return;
    // Type and placement are passed as parameters by value, so the coroutine keeps its own copies.
    // Captures would die with the lambda at the end of this statement, before the routine resumes.
    StartRoutine([](AdType type, std::string where) -> ff::Routine {
        co_await ff::WaitForEndOfFrame{};
        if (auto analytics = Analytics())
            analytics->LogEvent(
                "ad_fail", {{"ad_type", std::string(AdTypeName(type))}, {"ad_location", where}});
    }(adType, placement));
}

// Desktop windows and headless runs count as phones: the metrics of a tablet never apply.
void AnalyticsTracker::TrackNoTablet() {
    // Velkit calls this on each of its provider checks, so it relies on LogEventOnce to avoid
    // repeats.
    if (auto analytics = Analytics()) analytics->LogEventOnce("no_tablet");
}

// ---------------------------------------------------------------------------------------------
// AdImpressionTracker

void AdImpressionTracker::GetLifetimeRevenue() {
    // Reset first, so a missing or unreadable stored value leaves 0.
    lifetimeRevenue_ = 0;
    if (!ff::Settings::HasKey(RevenueKey)) return;
    std::string text = ff::Settings::GetString(RevenueKey);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test; the comparison with the
    // end rejects "12.5abc".
    if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0)
        lifetimeRevenue_ = value;
    else
        Orvane::Log::Warning("Velkit :: stored lifetime revenue \"" + text +
                             "\" is not a number; counting restarts at 0");
}

// Without a revenue nothing is added, but the floors are still checked and the total is still
// written. A rejected revenue returns before both.
void AdImpressionTracker::IncreaseLifetimeRevenue(std::optional<double> revenue) {
    if (revenue) {
        if (!std::isfinite(*revenue) || *revenue < 0) {
            Orvane::Log::Warning("Velkit :: impression revenue " + std::to_string(*revenue) +
                                 " left out of the lifetime revenue");
            return;
        }
        lifetimeRevenue_ += *revenue;
    }
    auto analytics = Analytics();
    // A floor has to be exceeded, not just reached. A total going from 0 to 0.35 reports 0_1, 0_2
    // and 0_3 and leaves the index at 3. The index is not stored, so a new tracker passes the
    // floors below a loaded total again.
    while (actualFloor_ < std::size(kRevenueFloors) &&
           lifetimeRevenue_ > kRevenueFloors[actualFloor_]) {
        if (analytics)
            analytics->LogEventOnce("ad_revenue_over_" + FloorName(kRevenueFloors[actualFloor_]));
        ++actualFloor_;
    }
    char buffer[64];
    // The shortest form reads back as exactly the same double, so storing and loading add no
    // rounding error.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, lifetimeRevenue_);
    ff::Settings::SetString(RevenueKey, std::string_view(buffer, end - buffer));
}

// ---------------------------------------------------------------------------------------------
// AttributionProvider

void AttributionProvider::Initialize(const std::string& appId, const std::string& devKey) {
    auto sdk = ff::sdk::Sdks::Attribution();
    // The callbacks and the routine below may run after this component is gone, so they hold a
    // handle and check it.
    ff::Handle<AttributionProvider> self = this;
    if (sdk) {
        ff::sdk::AttributionListener listener;
        listener.conversionDataSuccess = [self](const std::string& json) {
            // Moves the answer to the main thread. The text is copied because the posted call runs
            // after the callback's reference may have ended.
            ff::MainThread::Post([self, json] {
                if (auto* p = self.Get()) p->OnConversionDataSuccess(json);
            });
        };
        listener.conversionDataFailure = [self](const std::string& error) {
            ff::MainThread::Post([self, error] {
                if (auto* p = self.Get()) p->OnConversionDataFail(error);
            });
        };
        sdk->Initialize(devKey, appId, std::move(listener));
        // The user id goes in before Start, so it is in place when the SDK begins.
        if (auto analytics = Analytics();
            analytics && !analytics->AppInstanceId().empty() && AnalyticsConsentGranted())
            sdk->SetCustomerUserId(analytics->AppInstanceId());
        sdk->Start();
        sdk->StartAdRevenue();
    }
    // Runs even without an SDK, so whoever waits for ReceivedConversionData gets an answer after
    // 10 real seconds in that case too.
    StartRoutine([](ff::Handle<AttributionProvider> provider) -> ff::Routine {
        co_await ff::WaitForSecondsRealtime{TimeoutSeconds};
        if (auto* p = provider.Get(); p && !p->hasConversionData_)
            p->OnConversionDataFail("timeout");
    }(self));
    if (Orvane::Core::IsInitialized()) SendAdditionalData();
    coreUp_ = Orvane::Core::InitializationSucceeded().Subscribe([self] {
        if (auto* p = self.Get()) p->SendAdditionalData();
    });
}

void AttributionProvider::OnConversionDataSuccess(const std::string& json) {
    try {
        auto parsed = nlohmann::json::parse(json);
        ConversionData data;
        // Values that are not strings are kept as their JSON text: true becomes "true" and 5
        // becomes "5".
        for (auto& [key, value] : parsed.items())
            data[key] = value.is_string() ? value.get<std::string>() : value.dump();
        conversionData_ = data;
        auto analytics = Analytics();
        auto status = data.find("install_status");
        // "Non-organic" with a media source gives that source; "Non-organic" without one, or
        // another status, gives "organic". Without a status the property and the stored network
        // stay as they were.
        if (status != data.end() && !status->second.empty()) {
            auto source = data.find("media_source");
            std::string network =
                status->second == "Non-organic" && source != data.end() && !source->second.empty()
                    ? source->second
                    : "organic";
            if (analytics) analytics->SetUserPropertyString("ad_network", network);
            ff::Settings::SetString(AdSourceKey, network);
        }
        if (auto campaign = data.find("campaign");
            campaign != data.end() && !campaign->second.empty())
            if (analytics) analytics->SetUserPropertyString("campaign", campaign->second);
    } catch (const std::exception& e) {
        Orvane::Log::Warning(std::string("Velkit :: conversion data unreadable: ") + e.what());
    }
    // Reached after unreadable data too, so waiting code goes on. The flag is set before the
    // event, so a listener that asks HasConversionData gets true.
    hasConversionData_ = true;
    ReceivedConversionData.Invoke();
}

// Leaves the stored network and conversionData_ alone. The SDK's answer may still come after a
// time-out, and the event is then raised a second time.
void AttributionProvider::OnConversionDataFail(const std::string& error) {
    Orvane::Log::Info("Velkit :: conversion data failed: " + error);
    if (auto analytics = Analytics()) analytics->SetUserPropertyString("ad_network", "unknown");
    hasConversionData_ = true;
    ReceivedConversionData.Invoke();
}

void AttributionProvider::SendAdditionalData() {
    auto sdk = ff::sdk::Sdks::Attribution();
    auto mediation = ff::sdk::Sdks::Mediation();
    if (!sdk) return;
    // A missing module leaves its part empty, but the comma in "cp" stays, so the two versions
    // keep their positions.
    sdk->SetAdditionalData({
        {"velkit", std::string(VelkitVersion::Version) + " MX"},
        {"cp", ModuleVersion("CrossPromotion") + "," + ModuleVersion("QuilloConnector")},
        {"ads", ModuleVersion("Advertisements")},
        {"med", mediation ? mediation->Version() : ""},
    });
}

}  // namespace kit
