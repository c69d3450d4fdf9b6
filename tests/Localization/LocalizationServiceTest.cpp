// Texts by key from one file per language, with English behind every language.

#include "Localization/LocalizationService.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Data/Json.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;

// The fixture scripts a fake Java side, so each test picks the device language that the locale
// provider reads.
class LocalizationServiceTest : public ::testing::Test {
  protected:
    // The locale provider is static and would carry this test's language into the next one.
    void TearDown() override { SystemLocaleProvider::ResetForTests(); }
    // Both answers must be scripted before Initialize, which asks Java for the default locale and
    // then for its language. A repeated call switches the language for services made afterwards.
    void SetLanguage(const std::string& language) {
        auto locale = ff::test::RecordingJavaBridge::Object(std::string(JavaNames::LocaleClass));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getDefault",
                                 ff::android::JavaObjectRef(locale));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getLanguage", language);
        SystemLocaleProvider::Initialize();
    }
    ff::test::EngineLogCapture log;
    ff::test::ScopedFakeJava java;
    ff::test::TempDataDir dir;
};

TEST_F(LocalizationServiceTest, TheDeviceLanguageIsReadAndEnglishFillsItsGaps) {
    dir.Write("en.json", R"({"title": "Notice", "only_en": "English only"})");
    dir.Write("de.json", R"({"title": "Hinweis"})");
    // The text ends after ten characters, so the parser misses a value at column 11, the "1:11"
    // looked for below.
    dir.Write("fr.json", R"({"title": )");  // broken
    struct Case {
        const char* device;
        const char* language;
        const char* title;
    };
    // The three cases are a language with its own file, one whose file does not parse, and one
    // with no file at all.
    for (const Case& c :
         {Case{"de", "de", "Hinweis"}, Case{"fr", "en", "Notice"}, Case{"ja", "en", "Notice"}}) {
        SetLanguage(c.device);
        // A new service per case picks up the language set just before.
        LocalizationService service(dir.path());
        service.Initialize();
        EXPECT_EQ(service.Language(), c.language) << c.device;
        EXPECT_EQ(service.GetString("title"), c.title) << c.device;
        EXPECT_EQ(service.GetString("only_en"), "English only") << c.device;
        EXPECT_EQ(service.GetString("nowhere"), "") << c.device;
    }
    EXPECT_EQ(log.Count({"fr.json", "1:11"}), 1);  // the broken file, with its place
    // The log spans the whole loop, so three lines mean one for each service.
    EXPECT_EQ(log.Count({"has no text for 'nowhere'"}), 3);
    // A language that is not shipped says so once, naming both languages.
    EXPECT_EQ(log.Count({"'ja'", "'en'"}), 1);
    EXPECT_EQ(log.Count({"'de'", "falls back"}), 0);
}

// Every shipped language has every text the English file has, so no player sees English in
// the middle of their own language.
TEST(ShippedLocalizationTest, EveryLanguageHasEveryEnglishKey) {
    std::filesystem::path dir = std::filesystem::path(FF_TEST_CONTENT_DIR) / "localization";
    auto english = LocalizationService::ReadFile((dir / "en.json").string(), true);
    // The result is dereferenced below, so the test has to stop here if English cannot be read.
    ASSERT_TRUE(english);
    int languages = 0;
    // The codes are listed by hand: a new language needs an entry here and a higher count at the
    // end.
    for (const char* code : {"de", "fr", "es", "pt", "it", "tr", "pl", "ru"}) {
        auto texts =
            LocalizationService::ReadFile((dir / (std::string(code) + ".json")).string(), true);
        ASSERT_TRUE(texts) << code;
        ++languages;
        // The check runs one way, so a key found only in a translation goes unnoticed.
        for (const auto& [key, text] : *english) {
            auto it = texts->find(key);
            ASSERT_NE(it, texts->end()) << code << " lacks " << key;
            EXPECT_FALSE(it->second.empty()) << code << " " << key;
        }
    }
    EXPECT_EQ(languages, 8);
}

}  // namespace
}  // namespace Orvane::test
