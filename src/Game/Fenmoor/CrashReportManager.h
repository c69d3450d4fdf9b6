#pragma once
// Forwards every exception of the engine's log to the cloud crash reports: the entry's stack
// text goes out as a crash-log message, never the entry's own text. Other entries (messages,
// warnings, errors, asserts) stay local. A framework service: the core starts and stops it.
//
// The hook runs on whichever thread logged, while the engine's log is busy with that entry;
// it only hands the text on, and the crash-report service is thread-safe.

#include <string>

#include "Core/CoreService.h"
#include "Platform/Engine/Debug.h"

namespace Fenmoor {

class CrashReportManager final : public Orvane::CoreService {
  public:
    // Sent for an exception that was logged without its stack.
    static constexpr const char* kNoStackTrace = "(no stack trace)";

    static void ApplicationLogMessageReceived(const std::string& condition,
                                              const std::string& stackTrace, ff::LogType type);

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    ff::Connection logMessages_;
};

}  // namespace Fenmoor
