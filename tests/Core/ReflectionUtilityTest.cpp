/*
 * Checks a registry that maps type names to factories, grouped by interface and optionally tied to
 * a platform. The fixture fills it with three stores that differ in the text Kind returns, so a
 * test can tell which one was created. The registry is static, so it is emptied both before and
 * after each test.
 */
#include "Core/ReflectionUtility.h"

#include <gtest/gtest.h>

namespace Orvane {
namespace {

class IStore {
  public:
    virtual ~IStore() = default;
    virtual const char* Kind() const = 0;
};
class MemoryStore final : public IStore {
  public:
    const char* Kind() const override { return "memory"; }
};
class PhoneStore final : public IStore {
  public:
    const char* Kind() const override { return "phone"; }
};
class DesktopStore final : public IStore {
  public:
    const char* Kind() const override { return "desktop"; }
};
// Nothing is registered for this interface, which makes it the case where lookups must come back
// empty.
class IOther {
  public:
    virtual ~IOther() = default;
};

class ReflectionUtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clearing first drops registrations made elsewhere in the process, which would upset the
        // exact counts and lists below.
        ReflectionUtility::ClearForTests();
        // Names no platform, so it is listed for any of them. The former name keeps resolving to
        // the current one.
        ReflectionUtility::Register<IStore, MemoryStore>(
            {.fullName = "Orvane.Stores.MemoryStore", .formerNames = {"Orvane.OldMemoryStore"}});
        ReflectionUtility::Register<IStore, PhoneStore>({.fullName = "Orvane.Stores.PhoneStore",
                                                         .formerNames = {},
                                                         .platform = RuntimePlatform::Android});
        ReflectionUtility::Register<IStore, DesktopStore>({.fullName = "Orvane.Stores.DesktopStore",
                                                           .formerNames = {},
                                                           .platform = RuntimePlatform::Desktop});
    }
    void TearDown() override { ReflectionUtility::ClearForTests(); }
};

TEST_F(ReflectionUtilityTest, ResolvesCurrentAndFormerNamesAndCreatesFreshInstances) {
    EXPECT_EQ(ReflectionUtility::ResolveTypeName("Orvane.OldMemoryStore"),
              "Orvane.Stores.MemoryStore");
    EXPECT_EQ(ReflectionUtility::ResolveTypeName("Orvane.Stores.PhoneStore"),
              "Orvane.Stores.PhoneStore");
    // An unknown name resolves to an empty string, and creating from it gives null.
    EXPECT_EQ(ReflectionUtility::ResolveTypeName("Unknown"), "");

    auto a = ReflectionUtility::CreateInstance<IStore>("Orvane.OldMemoryStore");
    auto b = ReflectionUtility::CreateInstance<IStore>("Orvane.Stores.MemoryStore");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->Kind(), "memory");
    // The old and new names lead to the same type, but each call builds a separate object.
    EXPECT_NE(a, b);
    EXPECT_EQ(ReflectionUtility::CreateInstance<IStore>("Unknown"), nullptr);
    // A name registered for another interface does not resolve for this one.
    EXPECT_EQ(ReflectionUtility::CreateInstance<IOther>("Orvane.Stores.MemoryStore"), nullptr);
}

TEST_F(ReflectionUtilityTest, ListsImplementationsAndPicksTheOneForTheRunningPlatform) {
    EXPECT_EQ(ReflectionUtility::ImplementationsOf<IStore>().size(), 3u);
    // The Android list also holds the memory store, since it has no platform of its own, and
    // leaves out the desktop one.
    EXPECT_EQ(ReflectionUtility::ImplementationsOf<IStore>(RuntimePlatform::Android),
              (std::vector<std::string>{"Orvane.Stores.MemoryStore", "Orvane.Stores.PhoneStore"}));

    // Both the memory and the desktop store fit here; the one registered for the exact platform
    // wins over the general one. This expects Desktop to be the current platform until it is set
    // otherwise.
    EXPECT_STREQ(ReflectionUtility::CreateForCurrentPlatform<IStore>()->Kind(), "desktop");
    ReflectionUtility::SetCurrentPlatform(RuntimePlatform::Android);
    EXPECT_STREQ(ReflectionUtility::CreateForCurrentPlatform<IStore>()->Kind(), "phone");
    EXPECT_EQ(ReflectionUtility::CreateForCurrentPlatform<IOther>(), nullptr);
}

}  // namespace
}  // namespace Orvane
