#pragma once
// Stack traces with function names, for logged exceptions and broken expectations.
//
// Every C++ throw on any thread records the stack where it was thrown (a few microseconds,
// paid only by a throw), so that the code that catches it can say which function threw, not
// only where it was caught. Names come from the dynamic symbol table: executables link with
// -rdynamic (the engine library asks for it); functions with internal linkage show as
// module+offset.

#include <string>
#include <string_view>

namespace ff {

// The stack where the exception now being handled was thrown, one frame a line, innermost
// first. Call it inside a catch block; falls back to the stack of the catch site (said so
// on the first line) when the throw was not recorded.
std::string CurrentExceptionStackTrace();

// The caller's stack, one frame a line; `skip` leaves out that many innermost frames.
std::string CaptureStackTrace(int skip = 0);

namespace internal {
// Logs the exception now being handled as an Exception with its stack trace:
// "<where> threw: <what>". Call it inside a catch block.
void LogCurrentException(std::string_view where) noexcept;

// Runs `call`; an exception from it is logged (naming `where`) and does not go further.
// Answers false when it threw.
template <class F>
bool CallGuarded(const char* where, F&& call) noexcept {
    try {
        call();
        return true;
    } catch (...) {
        LogCurrentException(where);
        return false;
    }
}
}  // namespace internal

}  // namespace ff
