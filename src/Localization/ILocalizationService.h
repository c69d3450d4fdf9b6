#pragma once
// Texts by key in the player's language. Obtained with Core::GetService<ILocalizationService>();
// a build may have none.

#include <string>

namespace Orvane {

class ILocalizationService {
  public:
    virtual ~ILocalizationService() = default;
    // The text of `key` in the current language, else in English; empty when neither has it.
    [[nodiscard]] virtual std::string GetString(const std::string& key) const = 0;
    // The two-letter code of the language the texts come from ("ru").
    [[nodiscard]] virtual std::string Language() const = 0;
};

}  // namespace Orvane
