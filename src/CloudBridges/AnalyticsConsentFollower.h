#pragma once
// Follows the player's analytics consent for a cloud bridge: applies the status found at start
// (Granted true, Denied false, Unknown nothing) and every later change of the Analytics type,
// so that a consent given or revoked during the run reaches the backend too.

#include <functional>
#include <string>

#include "Platform/Engine/Event.h"

namespace Orvane {

class AnalyticsConsentFollower {
  public:
    using Apply = std::function<void(bool granted)>;

    // Looks the consent service up; without one logs a warning and sends nothing.
    void Start(const std::string& serviceName, Apply apply);
    void Stop() { subscription_.Disconnect(); }

  private:
    ff::Connection subscription_;
};

}  // namespace Orvane
