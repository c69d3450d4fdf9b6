#include <emscripten.h>

#include <cstring>
#include <exception>
#include <memory>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/StackTrace.h"

// Stack traces in the page: the browser's, with the names the build keeps.

namespace ff {
namespace {

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // The page's C++ runtime does not name the type of what it caught.
        return "an exception that is not a std::exception";
    }
}

}  // namespace

// The browser's own stack text ("    at name (file:line)" lines), from the caller on.
std::string CaptureStackTrace(int skip) {
    const int flags = EM_LOG_C_STACK | EM_LOG_DEMANGLE | EM_LOG_NO_PATHS | EM_LOG_FUNC_PARAMS;
    int size = emscripten_get_callstack(flags, nullptr, 0);
    if (size <= 0) return "  (no stack)\n";
    std::string text(static_cast<size_t>(size), '\0');
    emscripten_get_callstack(flags, text.data(), size);
    text.resize(std::strlen(text.c_str()));
    // The first line names this function; the ones to skip follow it.
    size_t start = 0;
    for (int line = 0; line < 1 + skip && start != std::string::npos; ++line) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "  (no stack)\n";
    text.erase(0, start);
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
}

// Throws are not recorded in the page (see ThrowHook.web.cpp).
std::string CurrentExceptionStackTrace() {
    return "  (thrown elsewhere; stack of the catch site)\n" + CaptureStackTrace(1);
}

namespace internal {

void LogCurrentException(std::string_view where) noexcept {
    try {
        std::string message = std::string(where) + " threw: " + CurrentExceptionText();
        Debug::LogException(message, CurrentExceptionStackTrace());
    } catch (...) {
        // Out of memory while reporting: nothing better to do than go on.
    }
}

}  // namespace internal

}  // namespace ff
