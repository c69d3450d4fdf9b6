// The device locale with its fall-backs, the links chosen by its language, and the shipped
// pages they lead to.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "ApplicationMetadata/ApplicationMetadataService.h"
#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Core/FrameworkConfig.h"
#include "Platform/Android/AddressOpener.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Storage/Directories.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;

// A row holds the two strings the fake platform locale answers and what must come out of them.
// "PT" with "br" must give culture "pt-BR" and region "BR", so the case of either part as
// delivered does not matter.
struct LocaleCase {
    const char* name;
    const char* language;
    const char* country;
    const char* culture;  // expected name
    const char* region;   // expected, or "*" for the process's region
};

// The locale provider is process-wide state while the fake bridge belongs to each test object.
// TearDown runs before the members are destroyed, so the reset happens with the bridge still in
// place, and the next row starts from the invariant culture again.
class SystemLocaleTest : public ::testing::TestWithParam<LocaleCase> {
  protected:
    void TearDown() override { SystemLocaleProvider::ResetForTests(); }
    ff::test::ScopedFakeJava java;
};

TEST_P(SystemLocaleTest, ThePlatformLocaleFallsBackPartByPart) {
    const LocaleCase& c = GetParam();
    // Read before Initialize, which may replace it. Rows marked "*" compare against this value,
    // because it depends on the machine the test runs on.
    RegionInfo processRegion = SystemLocaleProvider::Region();
    // All three answers must be set before Initialize asks for them: getDefault hands out this
    // object, and getLanguage and getCountry supply its parts.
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
    // "ru" with "XX" must leave the region as it was before the start, while "de" with "DE" must
    // set "DE" whatever the machine's own region is.
    EXPECT_EQ(SystemLocaleProvider::Region().twoLetterISORegionName,
              region == "*" ? processRegion.twoLetterISORegionName : region);
}

// Each part falls back without taking the other along. An unknown or empty country drops out of
// the culture name and leaves the region alone; an unknown language empties the culture name, yet
// its valid country "PL" still sets the region.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLocaleTest,
    ::testing::Values(LocaleCase{"language_and_country", "de", "DE", "de-DE", "DE"},
                      LocaleCase{"upper_case_language", "PT", "br", "pt-BR", "BR"},
                      LocaleCase{"unknown_country", "ru", "XX", "ru", "*"},
                      LocaleCase{"no_country", "tr", "", "tr", "*"},
                      LocaleCase{"unknown_language", "qq", "PL", "", "PL"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Start parses a node, puts it into the framework configuration and goes on to StartConfigured,
// which answers the device language and starts the service. Configuration, locale and content
// folder are all static, so TearDown has to undo each of them. A test that starts twice calls
// service.Deinitialize in between.
class MetadataLinksTest : public ::testing::Test {
  protected:
    void TearDown() override {
        FrameworkConfig::Clear();
        SystemLocaleProvider::ResetForTests();
        ff::Directories::SetStreamingAssets("");
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
    void Start(const std::string& language, const std::string& node) {
        ff::data::Error error;
        auto document = ff::data::Parse(node, "core_applicationMetadata", error);
        ASSERT_TRUE(document) << error.ToString();
        FrameworkConfig::SetNode("core_applicationMetadata",
                                 std::make_shared<ff::data::Document>(*document));
        StartConfigured(language);
    }
    // With the node already in the framework configuration.
    void StartConfigured(const std::string& language) {
        // Only the language is answered, no country, since the entries in localizedUrls are keyed
        // by language code alone.
        auto locale = ff::test::RecordingJavaBridge::Object(std::string(JavaNames::LocaleClass));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getDefault",
                                 ff::android::JavaObjectRef(locale));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getLanguage", language);
        java.bridge->AnswerValue(std::string(JavaNames::ApplicationInfoClass), "getPackageName",
                                 std::string("com.example.game"));
        // The locale provider goes first, so the device language is known by the time the service
        // starts.
        SystemLocaleProvider::Initialize();
        service.Initialize();
    }
    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    // Declared last and therefore destroyed first, while the fake bridge and the log capture still
    // exist.
    ApplicationMetadataService service;
};

// The gaps are deliberate: "DE" is in upper case to test the matching, "fr" has no terms link so
// that one link falls back alone, and a language such as "it" has no entry at all.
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
    // The same service object is started again below, so it is stopped first.
    service.Deinitialize();
    Start("it", kLinks);
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/pp");
    service.Deinitialize();
    // An empty list behaves like a list without a match: even "de" gets the top-level link.
    Start("de", R"({"privacyPolicyUrl": "https://x.org/pp", "localizedUrls": []})");
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/pp");
}

TEST_F(MetadataLinksTest, ALinkWithoutSchemeIsAPageOfTheContentFolder) {
    ff::test::TempDataDir content;
    std::filesystem::create_directories(content.File("pages"));
    // Only the privacy page is written. The terms page configured below stays absent, which is
    // what the log check relies on.
    content.Write("pages/pp.html", "<html></html>");
    ff::Directories::SetStreamingAssets(content.path());
    // The "de" entry replaces only the privacy link, so the terms link falls back to the top-level
    // relative path and becomes a file address.
    Start("de", R"({"privacyPolicyUrl": "pages/pp.html", "termsOfServiceUrl": "pages/tos.html",
        "localizedUrls": [{"isoLanguageCode": "de", "privacyPolicyUrl": "https://x.org/de/pp"}]})");
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "https://x.org/de/pp");
    std::string terms = service.GetTermsOfServiceUrl();
    // The address is built although the page does not exist; the log line is what reports the gap.
    EXPECT_EQ(terms, "file://" + content.path() + "/pages/tos.html");
    // Counted after the getter has run, so a second report caused by reading the link would show
    // up here.
    EXPECT_EQ(log.Count({"'pages/tos.html'", "no page"}), 1) << "the missing page, once at start";
    EXPECT_EQ(log.Count({"pages/pp.html"}), 0);
    service.Deinitialize();
    Start("it", R"({"privacyPolicyUrl": "pages/pp.html"})");
    EXPECT_EQ(service.GetPrivacyPolicyUrl(), "file://" + content.path() + "/pages/pp.html");
    EXPECT_TRUE(ff::android::AddressOpener::IsAllowed(service.GetPrivacyPolicyUrl()));
    // An absent link must stay empty and not be joined to the content folder, which would yield
    // the address of the folder itself.
    EXPECT_EQ(service.GetTermsOfServiceUrl(), "") << "nothing configured stays nothing";
    // The temporary folder is destroyed when this body ends, before TearDown runs, so the static
    // path to it is cleared here.
    ff::Directories::SetStreamingAssets("");
}

// A file that cannot be opened reads as an empty string, not as an error, so callers must check
// the text themselves.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file a file:// address names (the opener's escapes undone).
std::filesystem::path FileOf(const std::string& address) {
    EXPECT_EQ(address.rfind("file://", 0), 0u) << address;
    std::string path;
    for (size_t i = 7; i < address.size(); ++i) {
        if (address[i] == '%' && i + 2 < address.size()) {
            path += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += address[i];
        }
    }
    return path;
}

// Both tests of the shipped content walk this list. A language added here needs its own folder
// with both pages, and "ja" must stay out because it serves as the language without pages.
constexpr const char* kShippedLanguages[] = {"en", "de", "fr", "es", "pt", "it", "tr", "pl", "ru"};

// The shipped configuration: each shipped language opens its own two pages, any other
// language the English ones, and the opener takes every one of them.
TEST_F(MetadataLinksTest, TheShippedNodeOpensThePagesOfTheDeviceLanguage) {
    ASSERT_TRUE(
        FrameworkConfig::LoadFile(std::string(FF_TEST_CONTENT_DIR) + "/framework_config.json").ok);
    std::vector<std::string> languages(std::begin(kShippedLanguages), std::end(kShippedLanguages));
    languages.push_back("ja");
    // A set, so two languages leading to the same page would make it smaller. Nine languages with
    // two pages each must give 18 entries; "ja" is left out because it repeats the English
    // addresses.
    std::set<std::string> addresses;
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        StartConfigured(language);
        std::string page = language == "ja" ? "en" : language;
        for (const std::string& address :
             {service.GetPrivacyPolicyUrl(), service.GetTermsOfServiceUrl()}) {
            EXPECT_TRUE(ff::android::AddressOpener::IsAllowed(address)) << address;
            std::filesystem::path file = FileOf(address);
            EXPECT_EQ(file.parent_path().filename(), page) << address;
            // The folder name alone does not prove the content: an English page copied into the
            // "de" folder passes the check above but fails on its lang attribute here.
            EXPECT_NE(Read(file).find("<html lang=\"" + page + "\">"), std::string::npos) << file;
            if (language != "ja") addresses.insert(address);
        }
        service.Deinitialize();
    }
    EXPECT_EQ(addresses.size(), 2 * std::size(kShippedLanguages))
        << "no two languages share a page";
    EXPECT_EQ(log.Count({"no page"}), 0);
}

// The pages open on a phone from the file alone: the phone's width, nothing fetched from
// elsewhere, and every link between them leads to a page that exists.
TEST(ShippedPagesTest, EachPageStandsAloneAndItsLinksLeadToPages) {
    namespace fs = std::filesystem;
    const fs::path legal = fs::path(FF_TEST_CONTENT_DIR) / "legal";
    // Group 2 is the link target. The raw string needs the "re" delimiter because the pattern
    // itself contains a closing bracket followed by a quote, which would end a plain raw string
    // early.
    const std::regex reference(R"re((href|src)="([^"]*)")re");
    for (const char* language : kShippedLanguages) {
        for (const char* name : {"privacy-policy.html", "terms-of-service.html"}) {
            const fs::path page = legal / language / name;
            SCOPED_TRACE(page.string());
            std::string html = Read(page);
            // A missing page reads as empty text, on which the checks for forbidden content below
            // would pass, so the test stops here.
            ASSERT_FALSE(html.empty());
            EXPECT_NE(html.find(R"(<meta name="viewport" content="width=device-width)"),
                      std::string::npos);
            EXPECT_NE(html.find(R"(<meta charset="utf-8">)"), std::string::npos);
            // These are the two ways a style sheet pulls in another resource; the loop below
            // covers href and src.
            EXPECT_EQ(html.find("url("), std::string::npos);
            EXPECT_EQ(html.find("@import"), std::string::npos);
            EXPECT_NE(html.find("@figureforge.example"), std::string::npos) << "a contact";
            for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
                 it != std::sregex_iterator(); ++it) {
                std::string target = (*it)[2];
                // A mail link contains a colon and names no file, so it would fail both checks
                // below.
                if (target.rfind("mailto:", 0) == 0) continue;
                EXPECT_EQ(target.find(':'), std::string::npos)
                    << "fetched from elsewhere: " << target;
                // Resolved from the page's own folder, so a relative step into another language's
                // folder works. The target is taken literally as a file name, so links must carry
                // no "#" part or query.
                EXPECT_TRUE(fs::is_regular_file(page.parent_path() / target)) << target;
            }
        }
    }
}

// UpgradeVersion returns whether it changed something: true while the retired endpoint is replaced
// by the default, false on a second call.
TEST(ApplicationMetadataConfigNodeTest, TheRetiredEndpointIsUpgradedOnce) {
    ApplicationMetadataConfigNode node;
    node.advertisingAttributionReportEndpoint =
        ApplicationMetadataConfigNode::RetiredAttributionReportEndpoint;
    EXPECT_TRUE(node.UpgradeVersion());
    EXPECT_EQ(node.advertisingAttributionReportEndpoint,
              ApplicationMetadataConfigNode::DefaultAttributionReportEndpoint);
    EXPECT_FALSE(node.UpgradeVersion());
    // An endpoint of the game's own is neither the retired nor the default one, and must not be
    // reported as upgraded.
    node.advertisingAttributionReportEndpoint = "https://own.example/report";
    EXPECT_FALSE(node.UpgradeVersion());
}

}  // namespace
}  // namespace Orvane::test
