#pragma once
// The device's language and region, determined once at start-up (before the services that
// read them) from the platform's default locale, else from the process locale.

#include <string>

namespace Orvane {

struct CultureInfo {
    std::string name;      // "de-DE", "de", or "" for the invariant culture
    std::string language;  // two-letter ISO 639-1 code, lower case; "" when invariant
    [[nodiscard]] std::string TwoLetterISOLanguageName() const { return language; }
    [[nodiscard]] bool IsInvariant() const { return language.empty(); }
};

struct RegionInfo {
    std::string twoLetterISORegionName;  // "DE"; "" when unknown
};

class SystemLocaleProvider {
  public:
    // Asks the platform's default locale: region from its country when that is a valid
    // region (else the current region), culture from language-country, else the language
    // alone, else unchanged. Without a platform locale, the process's culture and region.
    static void Initialize();

    // Before Initialize: the invariant culture and the process's region. Thread-safe.
    [[nodiscard]] static CultureInfo Culture();
    [[nodiscard]] static RegionInfo Region();

    // Whether the codes name a real language (ISO 639-1) or region (ISO 3166-1 alpha-2).
    [[nodiscard]] static bool IsValidLanguage(const std::string& code);
    [[nodiscard]] static bool IsValidRegion(const std::string& code);

    // Applies a language and country code to `culture` and `region` with the fall-backs above.
    static void Resolve(const std::string& language, const std::string& country,
                        CultureInfo& culture, RegionInfo& region);

    static void ResetForTests();
};

}  // namespace Orvane
