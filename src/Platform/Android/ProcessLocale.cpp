/*
 * Reads the process locale from environment variables and splits such a name into a lower-case
 * language and an upper-case country.
 */
#include "Platform/Android/ProcessLocale.h"

#include <cctype>
#include <cstdlib>

namespace ff::android {

std::string ProcessLocale::Name() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale = value;
        // A C locale ends the search: LC_ALL=C answers "" even when LANG is de_DE.
        if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "";
        return locale;
    }
    return "";
}

LocaleCodes ProcessLocale::Split(const std::string& locale) {
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    size_t sep = base.find_first_of("_-");
    // Without a separator the whole base is the language: "de" gives "de" and "".
    LocaleCodes codes{base.substr(0, sep), sep == std::string::npos ? "" : base.substr(sep + 1)};
    for (char& c : codes.language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : codes.country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return codes;
}

}  // namespace ff::android
