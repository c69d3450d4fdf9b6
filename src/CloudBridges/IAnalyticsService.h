#pragma once
// Analytics events and user properties for the cloud backend.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Orvane {

// The kinds of parameter value the backend takes; no other kind can be passed.
using AnalyticsValue = std::variant<bool, int32_t, int64_t, float, double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

class IAnalyticsService {
  public:
    virtual ~IAnalyticsService() = default;

    // Empty until the backend answers. Thread-safe.
    [[nodiscard]] virtual std::string AppInstanceId() const = 0;
    virtual void SetAppInstanceId(std::string appInstanceId) = 0;

    virtual void LogEvent(std::string_view eventName) = 0;
    virtual void LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) = 0;
    // Sends the event at most once per install: the mark "event_<name>_tracked" in the
    // settings store survives restarts, and is set before the event is sent.
    virtual void LogEventOnce(std::string_view eventName) = 0;

    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void SetUserPropertyString(std::string_view name, std::string_view propertyString) = 0;
};

}  // namespace Orvane
