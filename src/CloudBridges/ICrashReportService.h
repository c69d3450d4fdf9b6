#pragma once
// Crash reports for the cloud backend: custom keys, log lines and caught exceptions.

#include <cstdint>
#include <exception>
#include <string_view>

namespace Orvane {

class ICrashReportService {
  public:
    virtual ~ICrashReportService() = default;

    virtual void SetCustomKey(std::string_view key, std::string_view value) = 0;
    virtual void SetCustomKey(std::string_view key, int32_t value) = 0;
    virtual void SetCustomKey(std::string_view key, float value) = 0;
    virtual void SetCustomKey(std::string_view key, bool value) = 0;
    // A literal is text, not a bool.
    void SetCustomKey(std::string_view key, const char* value) {
        SetCustomKey(key, std::string_view(value ? value : ""));
    }

    virtual void LogMessage(std::string_view message) = 0;
    virtual void SetUserId(std::string_view identifier) = 0;
    // Carried to the backend as a Java exception whose message is "<C++ type>: <what()>".
    virtual void LogException(const std::exception& exception) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
};

}  // namespace Orvane
