/*
 * Fills the core's slots for remote configuration, analytics and crash reports, skipping a slot
 * already taken, so a service registered earlier keeps its place.
 */
#include "CloudBridges/CloudBridges.h"

#include "Core/Core.h"

namespace Orvane::CloudBridges {

void RegisterServices() {
    if (!Core::GetService<IRemoteConfigService>())
        Core::RegisterService(std::make_shared<AndroidRemoteConfigService>());
    if (!Core::GetService<IAnalyticsService>())
        Core::RegisterService(std::make_shared<AndroidAnalyticsService>());
    if (!Core::GetService<ICrashReportService>())
        Core::RegisterService(std::make_shared<AndroidCrashReportService>());
}

}  // namespace Orvane::CloudBridges
