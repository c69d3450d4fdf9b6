#pragma once
// Link checks that both twins of AddressOpener share.

#include <string>
#include <string_view>

namespace ff::android::links {

// No control characters or spaces: a link is one argument and one log line.
[[nodiscard]] bool IsPrintableWithoutSpaces(std::string_view url);

// http, https or market, followed by something.
[[nodiscard]] bool IsWebOrStoreLink(std::string_view url);

// Case-insensitive for an all lower-case `prefix`.
[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The link as a log line may show it: at most 200 characters, control characters as '?'
// (links come from outside and must not forge lines).
[[nodiscard]] std::string ForLog(std::string_view url);

}  // namespace ff::android::links
