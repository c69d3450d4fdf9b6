/*
 * Text tests and a log-ready copy for links, all stateless; the web and store check builds on the
 * prefix test.
 */
#include "Platform/Android/AddressLinks.h"

#include <cctype>

namespace ff::android::links {

bool IsPrintableWithoutSpaces(std::string_view url) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative where char is signed,
    // which would refuse them.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsWebOrStoreLink(std::string_view url) {
    for (std::string_view prefix : {"http://", "https://", "market://"})
        if (StartsWithNoCase(url, prefix) && url.size() > prefix.size()) return true;
    return false;
}

std::string ForLog(std::string_view url) {
    std::string shown(url.substr(0, 200));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

}  // namespace ff::android::links
