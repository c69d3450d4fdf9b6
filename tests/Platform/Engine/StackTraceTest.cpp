/*
 * Checks that a stack trace names the right functions, both for a caught exception and for a plain
 * capture. The helper functions throw, rethrow or capture, and the tests search the resulting text
 * for their names.
 */
#include "Platform/Engine/StackTrace.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace ff::testing {

// Outside any unnamed namespace, so that the dynamic symbol table has their names.
[[gnu::noinline]] void ThrowDeepInside() {
    throw std::out_of_range("deep");
}
// Kept out of line so that it has a stack frame of its own for the trace to name.
[[gnu::noinline]] void CallThatRethrows() {
    try {
        ThrowDeepInside();
    } catch (...) {
        throw;  // the stack of the first throw still holds
    }
}
[[gnu::noinline]] std::string TraceOfThisFunction() {
    return CaptureStackTrace();
}

namespace {

TEST(StackTraceTest, TheTraceOfACaughtExceptionNamesTheFunctionThatThrewNotTheCatcher) {
    std::string trace;
    try {
        CallThatRethrows();
    } catch (const std::exception&) {
        trace = CurrentExceptionStackTrace();
    }
    size_t thrower = trace.find("ff::testing::ThrowDeepInside()");
    size_t caller = trace.find("ff::testing::CallThatRethrows()");
    ASSERT_NE(thrower, std::string::npos) << trace;
    ASSERT_NE(caller, std::string::npos) << trace;
    // A lower position in the text means a deeper call.
    EXPECT_LT(thrower, caller);  // innermost first
    EXPECT_EQ(trace.find("thrown elsewhere"), std::string::npos);
}

TEST(StackTraceTest, AnExceptionThatWasNeverThrownFallsBackToTheCatchSiteAndSaysSo) {
    struct MadeNotThrown : std::exception {};
    std::string trace;
    try {
        // The pointer is made without a throw in this code, so there is no original throw site to
        // report.
        std::rethrow_exception(std::make_exception_ptr(MadeNotThrown{}));
    } catch (...) {
        trace = CurrentExceptionStackTrace();
    }
    EXPECT_NE(trace.find("thrown elsewhere"), std::string::npos) << trace;
}

TEST(StackTraceTest, TheCallersStackStartsAtTheCaller) {
    std::string trace = TraceOfThisFunction();
    // Searching backwards from position 0 can match only at the very start, so the capturing
    // function itself must not be listed first.
    EXPECT_EQ(trace.rfind("  at ff::testing::TraceOfThisFunction", 0), 0u) << trace;
}

}  // namespace
}  // namespace ff::testing
