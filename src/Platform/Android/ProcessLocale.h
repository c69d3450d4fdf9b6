#pragma once
// The locale this process runs in, as the runtime's current culture reads it: the fall-back
// of layers above when the device has no default locale. Device facts (the device's locale,
// packages, identifiers) come through the Java bridge instead.

#include <string>

namespace ff::android {

struct LocaleCodes {
    std::string language;  // lower case, "" when absent
    std::string country;   // upper case, "" when absent
};

class ProcessLocale {
  public:
    // From LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8"); empty for C/POSIX. Thread-safe.
    [[nodiscard]] static std::string Name();

    // Splits "de_DE.UTF-8" or "de-DE" into "de" and "DE" (either may come back empty).
    [[nodiscard]] static LocaleCodes Split(const std::string& locale);
};

}  // namespace ff::android
