#pragma once
// The system's open-address facility: hands a link to the desktop's opener (xdg-open), started
// directly with the link as its one argument, never through a shell, its output discarded. An
// opener that cannot be started or that fails (no browser) is reported in one log line that
// names the link.
//
// Opened: http, https and the store scheme (market), and the game's own pages: on the desktop a
// file:// address of a file inside the content folder, in the browser a page beside the game's
// page (a relative path). Anything else (other files, javascript, intent, a link that starts
// with '-') is refused with a log line, since links come from configuration and servers that
// the program does not control.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ff::android {

class AddressOpener {
  public:
    // Whether the link may be opened: an allowed scheme followed by "://" (market: "market://")
    // or a shipped page as above, with no control characters or spaces.
    [[nodiscard]] static bool IsAllowed(std::string_view url);

    // The address of a page shipped in the content folder, given by its path relative to that
    // folder ("legal/de/privacy-policy.html"): on the desktop the file:// address of the file,
    // in the browser the path itself, which the browser resolves beside the game's page.
    [[nodiscard]] static std::string ShippedPageAddress(const std::string& relativePath);

    // Opens the link; false (logged) when it is refused or the opener cannot be started. An
    // opener that starts and then fails is logged when it ends. Thread-safe; does not wait for
    // the opener to finish.
    static bool Open(const std::string& url);

    // Waits until every opener started so far has ended and been reported, at most `timeout`;
    // true when none is left (tests).
    static bool WaitForOpeners(std::chrono::milliseconds timeout);

    // Replaces the program that opens allowed links (tests record them); null restores the
    // desktop's opener.
    using Launcher = std::function<bool(const std::string& url)>;
    static void SetLauncher(Launcher launcher);
};

}  // namespace ff::android
