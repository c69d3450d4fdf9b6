#pragma once
// Debian ships the HTTP server's implementation as a library built without ThreadSanitizer, so
// the sanitizer cannot see its atomics and reports races between its own worker threads.
// Included by every server built on it; weak, so that a program with both servers links.

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((weak)) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}
#endif
