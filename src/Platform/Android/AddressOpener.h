#pragma once
// The system's open-address facility: hands a link to the desktop's opener (xdg-open), started
// directly with the link as its one argument, never through a shell.
//
// Only http, https and the store scheme (market) are opened; anything else (file, javascript,
// intent, a link that starts with '-') is refused with a log line, since links come from
// configuration and servers that the program does not control.

#include <functional>
#include <string>
#include <string_view>

namespace ff::android {

class AddressOpener {
  public:
    // Whether the link may be opened: an allowed scheme followed by "://" (market: "market://")
    // and no control characters or spaces.
    [[nodiscard]] static bool IsAllowed(std::string_view url);

    // Opens the link; false (logged) when it is refused or the opener cannot be started.
    // Thread-safe; does not wait for the opener to finish.
    static bool Open(const std::string& url);

    // Replaces the program that opens allowed links (tests record them); null restores the
    // desktop's opener.
    using Launcher = std::function<bool(const std::string& url)>;
    static void SetLauncher(Launcher launcher);
};

}  // namespace ff::android
