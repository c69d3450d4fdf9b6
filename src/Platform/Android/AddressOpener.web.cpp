#include "Platform/Android/AddressOpener.h"

#include <emscripten.h>

#include <mutex>

#include "Platform/Android/AddressLinks.h"
#include "Platform/Engine/Debug.h"

// In a page a link opens in a new tab of the browser, without access back to this page. The
// game's own pages sit beside index.html, so their relative path is their address.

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

// "legal/de/privacy-policy.html": names, each of letters, digits, '.', '_' or '-', joined by
// '/'; no "." or ".." and nothing that could read as a scheme, a host or an option.
bool IsRelativePage(std::string_view url) {
    if (url.empty() || url.front() == '-') return false;
    size_t start = 0;
    while (start <= url.size()) {
        size_t end = url.find('/', start);
        if (end == std::string_view::npos) end = url.size();
        std::string_view name = url.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        for (char c : name) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
            if (!plain) return false;
        }
        start = end + 1;
    }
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
    if (!links::IsPrintableWithoutSpaces(url)) return false;
    return links::IsWebOrStoreLink(url) || IsRelativePage(url);
}

std::string AddressOpener::ShippedPageAddress(const std::string& relativePath) {
    return relativePath;
}

bool AddressOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Debug::LogWarning("Opening a link refused: '" + links::ForLog(url) +
                          "' is not an http, https or market link nor a page of the game");
        return false;
    }
    Launcher launcher;
    {
        std::lock_guard lock(Mutex());
        launcher = CustomLauncher();
    }
    return launcher ? launcher(url) : OpenInBrowser(url);
}

bool AddressOpener::WaitForOpeners(std::chrono::milliseconds) {
    return true;  // window.open leaves nothing running to wait for
}

void AddressOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(Mutex());
    CustomLauncher() = std::move(launcher);
}

}  // namespace ff::android
