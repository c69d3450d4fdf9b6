#pragma once
// One line per ad decision, so that an integrator can read why an ad did or did not show:
//   ad decision: <interstitial|rewarded|banner> <placement> <shown|skipped|failed>: <reason>

#include <string_view>

#include "Kit/IAdsProvider.h"

namespace kit {

enum class AdOutcome { Shown, Skipped, Failed };

void LogAdDecision(AdType type, std::string_view placement, AdOutcome outcome,
                   std::string_view reason);

}  // namespace kit
