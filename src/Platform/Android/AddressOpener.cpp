#include "Platform/Android/AddressOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/Engine/Debug.h"

extern char** environ;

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

// posix_spawnp runs the opener with argv as given: the link cannot become a shell command or
// an option. The child is reaped on a thread of its own so that no zombie stays behind.
bool SpawnDesktopOpener(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Debug::LogError(std::string("Opening a link failed: cannot start xdg-open (") +
                        std::strerror(error) + "); install xdg-utils");
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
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
    return launcher ? launcher(url) : SpawnDesktopOpener(url);
}

void AddressOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(Mutex());
    CustomLauncher() = std::move(launcher);
}

}  // namespace ff::android
