#include "Platform/Android/AddressOpener.h"

#include <emscripten.h>

#include <cctype>
#include <mutex>

#include "Platform/Engine/Debug.h"

// In a page a link opens in a new tab of the browser, without access back to this page.

namespace ff::android {
namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}
AddressOpener::Launcher& CustomLauncher() {
    static AddressOpener::Launcher launcher;
    return launcher;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

EM_JS(int, OpenInNewTab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With noopener the browser gives no handle back even when the tab opened; a blocked
    // popup throws or is refused silently, which the page cannot tell apart.
    return 1;
});

bool OpenInBrowser(const std::string& url) {
    return OpenInNewTab(url.c_str()) != 0;
}

}  // namespace

bool AddressOpener::IsAllowed(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    for (std::string_view prefix : {"http://", "https://", "market://"})
        if (StartsWithNoCase(url, prefix) && url.size() > prefix.size()) return true;
    return false;
}

bool AddressOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        // The link is outside input: its control characters must not forge log lines.
        std::string shown = url.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        Debug::LogWarning("Opening a link refused: '" + shown +
                          "' is not an http, https or market link");
        return false;
    }
    Launcher launcher;
    {
        std::lock_guard lock(Mutex());
        launcher = CustomLauncher();
    }
    return launcher ? launcher(url) : OpenInBrowser(url);
}

void AddressOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(Mutex());
    CustomLauncher() = std::move(launcher);
}

}  // namespace ff::android
