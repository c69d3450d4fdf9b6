/*
 * Decides whether a link may be opened and hands an allowed one to a child process or a
 * replacement launcher. Open checks the link, copies the launcher under the lock, then calls it or
 * spawns the opener. A detached thread per child waits for its end, logs a failure and lowers the
 * running count that WaitForOpeners watches. ShippedPageAddress builds percent-encoded file
 * addresses, which IsAllowed decodes again and checks against the content folder.
 */
#include "Platform/Android/AddressOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/Android/AddressLinks.h"
#include "Platform/Engine/Debug.h"
#include "Platform/Storage/Directories.h"

extern char** environ;

namespace ff::android {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOpener = "xdg-open";
constexpr std::string_view kFileScheme = "file://";

// The mutex guards both the launcher and the count. An empty launcher selects the desktop's
// opener.
struct OpenerState {
    std::mutex mutex;
    std::condition_variable ended;
    AddressOpener::Launcher launcher;
    int running = 0;  // openers not yet reaped
};
OpenerState& State() {
    static OpenerState* state = new OpenerState();  // never destroyed: reapers may outlive exit
    return *state;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each %XX into its byte: "%2F" gives 2 * 16 + 15 = 47, a slash. Gives nullopt when an
// escape is cut short, is not hex or is %00, since a zero byte would end the path early in C file
// calls.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The bounds test comes first, so that a '%' among the last two characters is never read
        // past the end.
        int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A file:// link names a regular file inside the content folder once links and ".." are
// followed; nothing else of the disk may be opened.
bool IsShippedFile(std::string_view url) {
    if (!links::StartsWithNoCase(url, kFileScheme)) return false;
    auto path = PercentDecoded(url.substr(kFileScheme.size()));
    if (!path || path->empty() || path->front() != '/') return false;
    std::error_code error;
    // canonical also fails for a path that does not exist, so a missing page is refused here.
    fs::path file = fs::canonical(*path, error);
    if (error || !fs::is_regular_file(file, error)) return false;
    fs::path content = fs::canonical(Directories::StreamingAssets(), error);
    if (error) return false;
    // Compares whole path components, not characters: with the content folder /game/data, the file
    // /game/data2/a differs at "data2" and is refused.
    return std::mismatch(content.begin(), content.end(), file.begin(), file.end()).first ==
           content.end();
}

// xdg-open's documented exit statuses.
const char* OpenerFailure(int status) {
    switch (status) {
        case 3:
            return "no browser or other program for it was found";
        case 4:
            return "the program it was given to failed";
        default:
            return "the opener failed";
    }
}

void Reap(pid_t pid, const std::string& url) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::string reason = WIFEXITED(status)
                                 ? std::string(OpenerFailure(code)) + " (" + kOpener +
                                       " ended with status " + std::to_string(code) + ")"
                                 : std::string(kOpener) + " was stopped by a signal";
        Debug::LogWarning("Opening '" + links::ForLog(url) + "' failed: " + reason);
    }
    // Lowered only after the warning above is written, so a waiter that sees zero knows that each
    // failure has been logged.
    OpenerState& state = State();
    std::lock_guard lock(state.mutex);
    --state.running;
    state.ended.notify_all();
}

// posix_spawnp runs the opener with argv as given: the link cannot become a shell command or
// an option. Its input and output are /dev/null: without a browser it tries one program after
// another and prints a line for each, and a text browser must not take the terminal. The child
// is reaped on a thread of its own, which reports a failure and leaves no zombie behind.
bool SpawnDesktopOpener(const std::string& url) {
    std::string program = kOpener;
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why strerror gets this value and not
    // errno.
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Debug::LogWarning("Opening '" + links::ForLog(url) + "' failed: cannot start " + kOpener +
                          " (" + std::strerror(error) + "); install xdg-utils and a browser");
        return false;
    }
    {
        // Counted before the reaping thread starts; otherwise its decrement could come first, or a
        // waiter could see zero while the opener still runs.
        OpenerState& state = State();
        std::lock_guard lock(state.mutex);
        ++state.running;
    }
    // The thread takes its own copy of the link, as the caller's string may be gone before the
    // opener ends.
    std::thread(Reap, pid, url).detach();
    return true;
}

// Works byte by byte and keeps slashes: a space becomes %20 and a UTF-8 "ü" becomes %C3%BC. The
// address thus passes the check for spaces, and PercentDecoded restores the same path.
std::string PercentEncodedPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        // ASCII by hand: isalnum follows the process locale.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace

bool AddressOpener::IsAllowed(std::string_view url) {
    if (!links::IsPrintableWithoutSpaces(url)) return false;
    return links::IsWebOrStoreLink(url) || IsShippedFile(url);
}

std::string AddressOpener::ShippedPageAddress(const std::string& relativePath) {
    std::error_code error;
    fs::path content = fs::absolute(Directories::StreamingAssets(), error);
    if (error) content = Directories::StreamingAssets();
    // Normalized as text only, so the page need not exist yet; whether it exists and lies inside
    // the content folder is checked when it is opened.
    fs::path file = (content / relativePath).lexically_normal();
    return std::string(kFileScheme) + PercentEncodedPath(file.generic_string());
}

bool AddressOpener::Open(const std::string& url) {
    if (!IsAllowed(url)) {
        Debug::LogWarning("Opening a link refused: '" + links::ForLog(url) +
                          "' is not an http, https or market link nor a page of the game");
        return false;
    }
    Launcher launcher;
    {
        // Copied so that the call below runs without the lock: SpawnDesktopOpener takes the same
        // mutex, and a launcher may itself call SetLauncher.
        std::lock_guard lock(State().mutex);
        launcher = State().launcher;
    }
    return launcher ? launcher(url) : SpawnDesktopOpener(url);
}

bool AddressOpener::WaitForOpeners(std::chrono::milliseconds timeout) {
    OpenerState& state = State();
    std::unique_lock lock(state.mutex);
    // The predicate is tested before waiting, so with nothing running this returns true at once,
    // even for a zero timeout.
    return state.ended.wait_for(lock, timeout, [&] { return state.running == 0; });
}

void AddressOpener::SetLauncher(Launcher launcher) {
    std::lock_guard lock(State().mutex);
    State().launcher = std::move(launcher);
}

}  // namespace ff::android
