/*
 * Builds the one-line record of an ad decision from its type, placement, outcome and reason, and
 * writes it to the log at info level.
 */
#include "Kit/DecisionLog.h"

#include <string>

#include "Logger/Log.h"

namespace kit {

const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::Interstitial:
            return "interstitial";
        case AdType::Rewarded:
            return "rewarded";
        case AdType::Banner:
            return "banner";
    }
    return "interstitial";
}

void LogAdDecision(AdType type, std::string_view placement, AdOutcome outcome,
                   std::string_view reason) {
    // Indexed by the value of AdOutcome, so the order must match the enum: Skipped is 1 and picks
    // "skipped".
    static constexpr const char* kOutcomes[] = {"shown", "skipped", "failed"};
    std::string line = "ad decision: ";
    line += AdTypeName(type);
    line += ' ';
    // A dash holds the place of an empty placement, as banners pass.
    line += placement.empty() ? std::string_view("-") : placement;
    line += ' ';
    line += kOutcomes[static_cast<int>(outcome)];
    line += ": ";
    line += reason;
    Orvane::Log::Info(line);
}

}  // namespace kit
