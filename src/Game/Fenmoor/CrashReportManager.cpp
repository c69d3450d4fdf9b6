#include "Game/Fenmoor/CrashReportManager.h"

#include "CloudBridges/ICrashReportService.h"
#include "Core/Core.h"

namespace Fenmoor {

void CrashReportManager::OnInitialize() {
    logMessages_ =
        ff::Debug::SubscribeLogMessages(&CrashReportManager::ApplicationLogMessageReceived);
}

void CrashReportManager::OnDeinitialize() {
    logMessages_.Disconnect();
}

void CrashReportManager::ApplicationLogMessageReceived(const std::string& /*condition*/,
                                                       const std::string& stackTrace,
                                                       ff::LogType type) {
    // Only the stack goes out; the condition text stays in the local log. An exception logged
    // without a stack is still counted, under a marker.
    if (type != ff::LogType::Exception) return;
    if (auto crashReports = Orvane::Core::GetService<Orvane::ICrashReportService>())
        crashReports->LogMessage(stackTrace.empty() ? kNoStackTrace : stackTrace);
}

}  // namespace Fenmoor
