/*
 * Checks how AndroidCrashReportService turns its operations into Java calls on the crash-report
 * class. Each test starts the service through the core and compares the calls recorded by the fake
 * bridge. Plain operations become one static call each, an exception is first wrapped in a Java
 * object, and with the Java class absent the operation ends in a warning.
 */
#include "CloudBridges/AndroidCrashReportService.h"

#include <stdexcept>

#include "CloudBridges/CloudBridgesFixture.h"
#include "Platform/Android/JavaClassNames.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;

class CrashReportServiceTest : public CloudBridgesTest {};

// A type of its own, so that finding its name in the message proves the thrown type was reported
// and not just std::runtime_error.
struct ParseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(CrashReportServiceTest, EachOperationIsOneStaticCallWithTypedArguments) {
    auto service = std::make_shared<AndroidCrashReportService>();
    Core::RegisterService(service);
    Core::Initialize();
    // Removes what start-up recorded, so that call i lines up with expected[i].
    java.bridge->ClearCalls();

    ICrashReportService& crash = *service;
    crash.SetCustomKey("text", std::string_view("v"));
    // A pointer converts to bool by a standard conversion, which overload resolution prefers to
    // the user-defined one to string_view.
    crash.SetCustomKey("literal", "lit");  // text, not a bool
    crash.SetCustomKey("count", int32_t{4});
    crash.SetCustomKey("ratio", 0.25f);
    crash.SetCustomKey("flag", true);
    crash.LogMessage("stack");
    crash.SetUserId("player-2");
    crash.SetCollectionEnabled(false);

    struct Expected {
        const char* method;
        JavaArgs args;
    };
    const Expected expected[] = {
        {"setCustomKey", {"text", "v"}},
        {"setCustomKey", {"literal", "lit"}},
        {"setCustomKey", {"count", int32_t{4}}},
        {"setCustomKey", {"ratio", 0.25f}},
        {"setCustomKey", {"flag", true}},
        {"logMessage", {"stack"}},
        {"setUserId", {"player-2"}},
        {"setCollectionEnabled", {false}},
    };
    auto calls = java.bridge->Calls();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].kind, "static");
        EXPECT_EQ(calls[i].className, JavaNames::CrashReportsClass);
        EXPECT_EQ(calls[i].member, expected[i].method);
        // Compares the kind of value too: 4 has to arrive as an int32_t and 0.25 as a float.
        EXPECT_EQ(calls[i].args, expected[i].args);
    }
}

TEST_F(CrashReportServiceTest, AnExceptionTravelsAsAJavaExceptionNamingItsType) {
    auto service = std::make_shared<AndroidCrashReportService>();
    Core::RegisterService(service);
    Core::Initialize();
    java.bridge->ClearCalls();
    service->LogException(ParseFailure("bad node"));

    auto calls = java.bridge->Calls();
    // The Java exception is created first and then passed to logException.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "new");
    EXPECT_EQ(calls[0].className, JavaNames::ExceptionClass);
    ASSERT_EQ(calls[0].args.size(), 1u);
    const std::string& message = std::get<std::string>(calls[0].args[0]);
    // Searched for rather than compared whole, so text before the type name, such as a namespace,
    // is accepted.
    EXPECT_NE(message.find("ParseFailure: bad node"), std::string::npos) << message;
    EXPECT_EQ(calls[1].member, "logException");
    ASSERT_EQ(calls[1].args.size(), 1u);
    EXPECT_NE(ff::android::JavaAsObject(calls[1].args[0]), nullptr);
}

TEST_F(CrashReportServiceTest, WithoutTheJavaClassOperationsAreDroppedWithAWarning) {
    // Set before Initialize, because the service looks for the class when it starts and logs its
    // absence there.
    java.bridge->SetMissingClass(std::string(JavaNames::CrashReportsClass));
    auto service = std::make_shared<AndroidCrashReportService>();
    Core::RegisterService(service);
    Core::Initialize();
    service->LogMessage("lost");
    EXPECT_TRUE(java.bridge->CallsOf("logMessage").empty());
    EXPECT_EQ(log.Count({"could not find the Java crash-report class"}), 1);
    // The operation itself logs a second, separate warning that names what was lost.
    EXPECT_EQ(log.Count({"logMessage was not sent"}), 1);
}

}  // namespace
}  // namespace Orvane::test
