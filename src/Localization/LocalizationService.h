#pragma once
// Texts from one JSON file per language, <streaming assets>/localization/<code>.json, each a flat
// object of keys to texts. At start the service takes the device language
// (SystemLocaleProvider); a language without a file falls back to English, and a key the
// language lacks is taken from English too. A malformed file is logged (file and fix) and
// counts as missing. Any thread may read after start.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Core/CoreService.h"
#include "Localization/ILocalizationService.h"

namespace Orvane {

class LocalizationService final : public CoreService, public ILocalizationService {
  public:
    static constexpr const char* FallbackLanguage = "en";
    using Texts = std::map<std::string, std::string, std::less<>>;

    // `directory` empty = <streaming assets>/localization.
    explicit LocalizationService(std::string directory = {});

    std::string GetString(const std::string& key) const override;
    std::string Language() const override;

    // One language file, or nothing (logged) when it is missing or malformed.
    [[nodiscard]] static std::optional<Texts> ReadFile(const std::string& path, bool logMissing);

  protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

  private:
    std::string directory_;
    mutable std::mutex mutex_;
    std::string language_;
    Texts texts_;
    Texts fallback_;
};

}  // namespace Orvane
