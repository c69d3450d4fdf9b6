#pragma once
// Debian ships the HTTP server's implementation as a library built without ThreadSanitizer, so
// the sanitizer cannot see its atomics and reports races between its own worker threads.
// Included by every server built on it; weak, so that a program with both servers links.

// GCC says so with __SANITIZE_THREAD__, clang through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define FF_HTTPLIB_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FF_HTTPLIB_UNDER_TSAN 1
#endif
#endif

#if defined(FF_HTTPLIB_UNDER_TSAN)
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
#endif
