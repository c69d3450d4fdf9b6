/*
 * Checks how the logger turns compiler-written function signatures and type names into dotted
 * names, the form its category rules are written in. A table of fixed signatures covers the shapes
 * a compiler may print, and real call sites, recorded by LogText, show that the running compiler's
 * own output is handled as well. The remaining tests cover writing into a bounded buffer and
 * naming a type from its typeid.
 */
#include "Logger/CallerName.h"

#include <gtest/gtest.h>

#include "Logger/Logger.h"

namespace Orvane::Ads {
// A template, so the recorded signatures carry template arguments that must not end up in the
// dotted name.
template <class T>
struct Banner {
    // The LogText is gone once the statement ends, so the recorded pointer must refer to text that
    // outlives it.
    static const char* Where() { return LogText("x").function; }
    static const char* FromLambda() {
        return [] { return LogText("x").function; }();
    }
};
}  // namespace Orvane::Ads

namespace {
// Sits in an unnamed namespace outside any other, so nothing but the function's own name should be
// left.
const char* FreeFunctionInAnonymousNamespace() {
    return Orvane::LogText("x").function;
}
}  // namespace

namespace Orvane {
namespace {

struct SignatureCase {
    const char* signature;
    const char* dotted;
};

class DottedCallerNameTest : public ::testing::TestWithParam<SignatureCase> {};

// In "void Orvane::Ads::Queue<T>::Push(const T&) [with T = int]" the return type, <T>, the
// parameter list and the bracketed tail go, leaving "Orvane.Ads.Queue.Push". A lambda is named
// after the method around it. Operators need care: the "<" in operator< opens no template list,
// and the first "()" of operator() is part of the name.
TEST_P(DottedCallerNameTest, KeepsNamespacesClassAndMethodOnly) {
    EXPECT_EQ(DottedCallerName(GetParam().signature), GetParam().dotted);
}

// Signatures as GCC and Clang print them for std::source_location::function_name().
INSTANTIATE_TEST_SUITE_P(
    Signatures, DottedCallerNameTest,
    ::testing::Values(
        SignatureCase{"void Orvane::Ads::AdsService::Show(int)", "Orvane.Ads.AdsService.Show"},
        SignatureCase{"void Orvane::Ads::Queue<T>::Push(const T&) [with T = int]",
                      "Orvane.Ads.Queue.Push"},
        SignatureCase{"std::map<int, std::basic_string<char> > A::B::C::Get() const", "A.B.C.Get"},
        SignatureCase{"const char *A::Name()", "A.Name"},
        SignatureCase{"static const char* {anonymous}::Helper::Make()", "Helper.Make"},
        SignatureCase{"void (anonymous namespace)::Helper::Make()", "Helper.Make"},
        SignatureCase{"Orvane::Ads::AdsService::AdsService()", "Orvane.Ads.AdsService.AdsService"},
        SignatureCase{"Orvane::Ads::AdsService::Show(int)::<lambda()>",
                      "Orvane.Ads.AdsService.Show"},
        SignatureCase{"auto Orvane::Ads::AdsService::Show(int)::(lambda at a.cpp:3:5)::"
                      "operator()() const",
                      "Orvane.Ads.AdsService.Show"},
        SignatureCase{"bool Orvane::Money::operator<(const Orvane::Money&) const",
                      "Orvane.Money.operator<"},
        SignatureCase{"void Orvane::Functor::operator()(int)", "Orvane.Functor.operator()"},
        SignatureCase{"Orvane::Id::operator int() const", "Orvane.Id.operator int"},
        SignatureCase{"int main()", "main"}, SignatureCase{"", ""},
        SignatureCase{"no parameter list", ""}));

TEST(DottedCallerNameTest, RecordsTheRealCallSite) {
    EXPECT_EQ(DottedCallerName(Ads::Banner<int>::Where()), "Orvane.Ads.Banner.Where");
    EXPECT_EQ(DottedCallerName(Ads::Banner<int>::FromLambda()), "Orvane.Ads.Banner.FromLambda");
    EXPECT_EQ(DottedCallerName(FreeFunctionInAnonymousNamespace()),
              "FreeFunctionInAnonymousNamespace");
}

TEST(DottedCallerNameTest, TruncatesIntoTheBufferWithoutOverrun) {
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 'z');
    // The size passed is 6 though the buffer has 8 bytes, so the bytes behind it can show an
    // overrun. Five characters of "Orvane.Ads.Show" and the terminator fit, and the length
    // returned is that of the shortened text.
    size_t length = DottedCallerName("void Orvane::Ads::Show()", buffer, 6);
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(buffer, "Orvan");
    EXPECT_EQ(buffer[6], 'z');
}

TEST(DottedTypeNameTest, DropsTemplateArgumentsAndUsesDots) {
    EXPECT_EQ(DottedTypeName(typeid(ConsoleOutput)), "Orvane.ConsoleOutput");
    // std::string is itself a template with arguments of its own, so nested angle brackets have to
    // be dropped as a whole.
    EXPECT_EQ(DottedTypeName(typeid(Ads::Banner<std::string>)), "Orvane.Ads.Banner");
    EXPECT_EQ(ShortTypeName(typeid(Ads::Banner<int>)), "Banner");
}

}  // namespace
}  // namespace Orvane
