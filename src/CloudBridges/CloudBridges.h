#pragma once
// The cloud bridges (public header of the folder): remote configuration, analytics and crash
// reports, each a framework service behind its interface.
//
//   CloudBridges::RegisterServices();   // once at start-up, after the consent service
//   auto remote = Core::GetService<IRemoteConfigService>();

#include "CloudBridges/AndroidAnalyticsService.h"
#include "CloudBridges/AndroidCrashReportService.h"
#include "CloudBridges/AndroidRemoteConfigService.h"
#include "CloudBridges/IAnalyticsService.h"
#include "CloudBridges/ICrashReportService.h"
#include "CloudBridges/IRemoteConfigService.h"

namespace Orvane::CloudBridges {

// Registers the three services with the core (each at most once).
void RegisterServices();

}  // namespace Orvane::CloudBridges
