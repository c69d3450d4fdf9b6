/*
 * Separates the read-only view of an answer from the class that stores it. The values are set at
 * construction and have no setters, so one object can be handed to several callers.
 */
#pragma once
// What the device says about its advertising identifier.

#include <optional>
#include <string>

namespace Orvane {

class IAdvertisingIdentifierStatus {
  public:
    virtual ~IAdvertisingIdentifierStatus() = default;
    [[nodiscard]] virtual bool IsSupported() const = 0;
    // Refers into the status object, so keep the shared pointer while using it. Empty when the
    // request failed or the platform gave no identifier.
    [[nodiscard]] virtual const std::string& AdvertisingIdentifier() const = 0;
    // Check this even when IsSupported is true: the Android listener reports an error together
    // with true.
    [[nodiscard]] virtual const std::optional<std::string>& ErrorMessage() const = 0;
};

class AdvertisingIdentifierStatus final : public IAdvertisingIdentifierStatus {
  public:
    AdvertisingIdentifierStatus(bool isSupported, std::string advertisingIdentifier,
                                std::optional<std::string> errorMessage)
        : isSupported_(isSupported),
          advertisingIdentifier_(std::move(advertisingIdentifier)),
          errorMessage_(std::move(errorMessage)) {}

    bool IsSupported() const override { return isSupported_; }
    const std::string& AdvertisingIdentifier() const override { return advertisingIdentifier_; }
    const std::optional<std::string>& ErrorMessage() const override { return errorMessage_; }

  private:
    bool isSupported_;
    std::string advertisingIdentifier_;
    std::optional<std::string> errorMessage_;
};

}  // namespace Orvane
