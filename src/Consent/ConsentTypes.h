#pragma once
// Consent types (bit flags), statuses and the records that consent views answer with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvane {

enum class ConsentType : uint32_t {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};
constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool Contains(ConsentType mask, ConsentType type) {
    return type != ConsentType::None && (mask & type) == type;
}

// The five single types, in ascending value order.
inline constexpr ConsentType SingleConsentTypes[] = {
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

constexpr bool IsSingleConsentType(ConsentType type) {
    for (ConsentType single : SingleConsentTypes)
        if (single == type) return true;
    return false;
}

// "Analytics", ...; masks read as the names of their types joined by ", ".
std::string ConsentTypeName(ConsentType type);

enum class ConsentStatus : int {
    Unknown = 0,
    Granted = 1,
    Denied = 2,
};
const char* ConsentStatusName(ConsentStatus status);

struct ConsentState {
    ConsentType consentType;  // one single type
    ConsentStatus consentStatus;
    bool operator==(const ConsentState&) const = default;
};

// What a consent view finishes with: the states it collected, or an error.
class ConsentViewResult {
  public:
    explicit ConsentViewResult(std::vector<ConsentState> states) : states_(std::move(states)) {}
    explicit ConsentViewResult(std::string error) : error_(std::move(error)) {}

    [[nodiscard]] const std::optional<std::string>& Error() const { return error_; }
    [[nodiscard]] const std::optional<std::vector<ConsentState>>& ConsentsStates() const {
        return states_;
    }

  private:
    std::optional<std::string> error_;
    std::optional<std::vector<ConsentState>> states_;
};

}  // namespace Orvane
