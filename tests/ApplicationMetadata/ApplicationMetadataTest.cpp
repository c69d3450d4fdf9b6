// The device locale with its fall-backs, and the links chosen by its language.

#include <gtest/gtest.h>

#include "ApplicationMetadata/ApplicationMetadataService.h"
#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Core/FrameworkConfig.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;

struct LocaleCase {
    const char* name;
    const char* language;
    const char* country;
    const char* culture;  // expected name
    const char* region;   // expected, or "*" for the process's region
};

class SystemLocaleTest : public ::testing::TestWithParam<LocaleCase> {
  protected:
    void TearDown() override { SystemLocaleProvider::ResetForTests(); }
    ff::test::ScopedFakeJava java;
};

TEST_P(SystemLocaleTest, ThePlatformLocaleFallsBackPartByPart) {
    const LocaleCase& c = GetParam();
    RegionInfo processRegion = SystemLocaleProvider::Region();
    auto locale = ff::test::RecordingJavaBridge::Object(std::string(JavaNames::LocaleClass));
    java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getDefault",
                             ff::android::JavaObjectRef(locale));
    java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getLanguage",
                             std::string(c.language));
    java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getCountry",
                             std::string(c.country));
    EXPECT_TRUE(SystemLocaleProvider::Culture().IsInvariant()) << "invariant before start";
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::Culture().name, c.culture);
    std::string region = c.region;
    EXPECT_EQ(SystemLocaleProvider::Region().twoLetterISORegionName,
              region == "*" ? processRegion.twoLetterISORegionName : region);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLocaleTest,
    ::testing::Values(LocaleCase{"language_and_country", "de", "DE", "de-DE", "DE"},
                      LocaleCase{"upper_case_language", "PT", "br", "pt-BR", "BR"},
                      LocaleCase{"unknown_country", "ru", "XX", "ru", "*"},
                      LocaleCase{"no_country", "tr", "", "tr", "*"},
                      LocaleCase{"unknown_language", "qq", "PL", "", "PL"}),
    [](const auto& tested) { return std::string(tested.param.name); });

class MetadataLinksTest : public ::testing::Test {
  protected:
    void TearDown() override {
        FrameworkConfig::Clear();
        SystemLocaleProvider::ResetForTests();
    }
    void Start(const std::string& language, const std::string& node) {
        auto locale = ff::test::RecordingJavaBridge::Object(std::string(JavaNames::LocaleClass));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getDefault",
                                 ff::android::JavaObjectRef(locale));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getLanguage", language);
        java.bridge->AnswerValue(std::string(JavaNames::ApplicationInfoClass), "getPackageName",
                                 std::string("com.example.game"));
        SystemLocaleProvider::Initialize();
        ff::data::Error error;
        auto document = ff::data::Parse(node, "core_applicationMetadata", error);
        ASSERT_TRUE(document) << error.ToString();
        FrameworkConfig::SetNode("core_applicationMetadata",
                                 std::make_shared<ff::data::Document>(*document));
        service.Initialize();
    }
    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    ApplicationMetadataService service;
};

constexpr const char* kLinks = R"({
    "privacyPolicyUrl": "https://x.org/pp", "termsOfServiceUrl": "https://x.org/tos",
    "localizedUrls": [
        {"isoLanguageCode": "DE", "privacyPolicyUrl": "https://x.org/de/pp", "termsOfServiceUrl": "https://x.org/de/tos"},
        {"isoLanguageCode": "fr", "privacyPolicyUrl": "https://x.org/fr/pp"}]})";

TEST_F(MetadataLinksTest, TheDeviceLanguagePicksItsEntryCaseInsensitively) {
    Start("de", kLinks);
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/de/pp");
    EXPECT_EQ(service.GetTermsOfServiceUrl(), "https://x.org/de/tos");
    EXPECT_EQ(service.StoreApplicationIdentifier(), "com.example.game");
}

TEST_F(MetadataLinksTest, OtherLanguagesAndMissingLinksGetTheDefaults) {
    Start("fr", kLinks);
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/fr/pp");
    EXPECT_EQ(service.GetTermsOfServiceUrl(), "https://x.org/tos");  // the entry has none
    service.Deinitialize();
    Start("it", kLinks);
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/pp");
    service.Deinitialize();
    Start("de", R"({"privacyPolicyUrl": "https://x.org/pp", "localizedUrls": []})");
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/pp");
}

TEST(ApplicationMetadataConfigNodeTest, TheRetiredEndpointIsUpgradedOnce) {
    ApplicationMetadataConfigNode node;
    node.advertisingAttributionReportEndpoint =
        ApplicationMetadataConfigNode::RetiredAttributionReportEndpoint;
    EXPECT_TRUE(node.UpgradeVersion());
    EXPECT_EQ(node.advertisingAttributionReportEndpoint,
              ApplicationMetadataConfigNode::DefaultAttributionReportEndpoint);
    EXPECT_FALSE(node.UpgradeVersion());
    node.advertisingAttributionReportEndpoint = "https://own.example/report";
    EXPECT_FALSE(node.UpgradeVersion());
}

}  // namespace
}  // namespace Orvane::test
