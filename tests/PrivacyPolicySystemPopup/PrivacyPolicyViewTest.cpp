// The privacy-policy view against a recording Java side: what it sends the native popup, how
// the close is read, and what happens when the popup cannot be shown.

#include "PrivacyPolicySystemPopup/PrivacyPolicyView.h"

#include <gtest/gtest.h>

#include "ApplicationMetadata/ApplicationMetadataService.h"
#include "ApplicationMetadata/SystemLocaleProvider.h"
#include "Core/Core.h"
#include "Core/FrameworkConfig.h"
#include "Localization/LocalizationService.h"
#include "NativeUtilities/NativeProxyUtility.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/RecordingJavaBridge.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "PrivacyPolicySystemPopup/PrivacyPolicyViewController.h"

namespace Orvane::test {
namespace {

namespace JavaNames = ff::android::JavaNames;
using ff::android::JavaArgs;

// Scripts the answers of a fake Java bridge, asks the view to show its popup and inspects the
// recorded calls and the returned task. StartServices must come before an ask, since it supplies
// the device language and the services behind the texts and addresses. Show calls Java and leaves
// a named receiver waiting; Close delivers the popup's message to that receiver, which completes
// the task. Whether a popup is showing is shared between view objects, so each ask has to end
// before the next can begin.
constexpr ConsentType PP = ConsentType::PrivacyPolicy;
constexpr ConsentType AN = ConsentType::Analytics;

// Puts one parsed JSON node into the framework configuration. A failed parse returns before the
// node is set, and the assertion ends only this helper, not its caller.
void SetNode(const char* key, const std::string& json) {
    ff::data::Error error;
    auto document = ff::data::Parse(json, key, error);
    ASSERT_TRUE(document) << error.ToString();
    FrameworkConfig::SetNode(key, std::make_shared<ff::data::Document>(*document));
}

class PrivacyPolicyViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::SceneManager::Reset();
        engine = std::make_unique<ff::Engine>();
        ff::Directories::SetStreamingAssets(FF_TEST_CONTENT_DIR);
        FrameworkConfig::Clear();
        // The Russian entry has a privacy address but no terms address, so a Russian device shows
        // the localized one beside the general one. Its code is upper case while the device
        // reports "ru", so the match must ignore case.
        SetNode(
            "core_applicationMetadata",
            R"({"privacyPolicyUrl": "https://example.org/pp", "termsOfServiceUrl": "https://example.org/tos",
                    "localizedUrls": [{"isoLanguageCode": "RU", "privacyPolicyUrl": "https://example.org/ru/pp"}]})");
        // The default is a popup that opens; a test that needs a failure changes the answer before
        // it asks.
        ShowAnswers(true);
    }
    void TearDown() override {
        Core::ShutDown(true);
        engine.reset();
        ff::SceneManager::Reset();
        FrameworkConfig::Clear();
        SystemLocaleProvider::ResetForTests();
        ff::Directories::SetStreamingAssets("");
    }
    // Sets what the Java show call returns, for the calls made from here on.
    void ShowAnswers(bool shown) {
        java.bridge->AnswerValue(std::string(JavaNames::PrivacyPopupClass),
                                 "ShowTosAndPrivacyPolicyPopup", shown);
    }
    // The device language as the platform reports it, and the services the view reads.
    void StartServices(const std::string& language, bool withLocalization) {
        // Java hands out a locale object first and the language is asked of that object, so both
        // answers are needed. They are set before the provider is initialized, or it would find no
        // language.
        auto locale = ff::test::RecordingJavaBridge::Object(std::string(JavaNames::LocaleClass));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getDefault",
                                 ff::android::JavaObjectRef(locale));
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getLanguage", language);
        java.bridge->AnswerValue(std::string(JavaNames::LocaleClass), "getCountry", std::string());
        SystemLocaleProvider::Initialize();
        // Leaving this service out stands for a project without the localization module.
        if (withLocalization) Core::RegisterService(std::make_shared<LocalizationService>());
        Core::RegisterService(std::make_shared<ApplicationMetadataService>());
        Core::Initialize();
    }
    // Returns the arguments of the recorded show calls in order, including those answered with
    // false.
    std::vector<JavaArgs> ShowCalls() {
        std::vector<JavaArgs> out;
        for (auto& call : java.bridge->CallsOf("ShowTosAndPrivacyPolicyPopup"))
            out.push_back(call.args);
        return out;
    }
    // Plays the Java side: the popup reports its closing by name to the receiver object, with an
    // empty message.
    static void Close() {
        NativeProxyUtility::Deliver(PrivacyPolicyView::ProxyObjectName, "NativePopupClosed", "");
    }
    // A removed receiver goes at the end of a frame, so the first step completes the removal and
    // the second runs with it gone.
    void Step() {
        engine->Step();
        engine->Step();
    }

    ff::test::EngineLogCapture log;
    // Created with the fixture object, before SetUp runs, so SetUp can already script its answers.
    ff::test::ScopedFakeJava java;
    std::unique_ptr<ff::Engine> engine;
};

// Analytics is asked with Denied and still ends Granted: the single button accepts the whole list,
// whatever the earlier statuses were.
TEST_F(PrivacyPolicyViewTest, OneAcknowledgeGrantsEveryAskedTypeAndASecondCloseDoesNothing) {
    StartServices("ru", true);
    PrivacyPolicyView view;
    auto task = view.Show({{PP, ConsentStatus::Unknown}, {AN, ConsentStatus::Denied}});
    ASSERT_EQ(ShowCalls().size(), 1u);
    // title, description, tos button, pp button, acknowledge, tos url, pp url, cancel message
    EXPECT_EQ(
        ShowCalls()[0],
        (JavaArgs{"Важное уведомление",
                  "Я подтверждаю, что прочитал(а) и принимаю Политику конфиденциальности и "
                  "Условия использования.",
                  "Условия использования", "Политика конфиденциальности", "Принять и продолжить",
                  "https://example.org/tos", "https://example.org/ru/pp",
                  "Сначала необходимо принять политику конфиденциальности."}));
    auto configure = java.bridge->CallsOf("ConfigureTosAndPrivacyPolicyPopup");
    ASSERT_EQ(configure.size(), 1u);
    // The flag is the pause setting, which is true when the configuration has no popup node.
    EXPECT_EQ(configure[0].args, (JavaArgs{true}));
    EXPECT_TRUE(PrivacyPolicyView::IsShowing());

    // A different view object is refused too, at once and without another Java call, because the
    // showing state does not belong to one view.
    auto second = PrivacyPolicyView().Show({{PP, ConsentStatus::Unknown}});
    ASSERT_TRUE(second.IsDone());
    EXPECT_EQ(second.Result().Error(),
              std::optional<std::string>("Can't show multiple consent screens at once"));
    EXPECT_EQ(ShowCalls().size(), 1u);

    Close();
    // The second close arrives before a frame has passed, when the receiver may still be waiting
    // for its removal, and must not disturb the finished task.
    Close();
    Step();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(
        *task.Result().ConsentsStates(),
        (std::vector<ConsentState>{{PP, ConsentStatus::Granted}, {AN, ConsentStatus::Granted}}));
    EXPECT_FALSE(PrivacyPolicyView::IsShowing());
    EXPECT_EQ(NativeProxyUtility::GetNativeProxy<PrivacyPolicyViewController>(
                  PrivacyPolicyView::ProxyObjectName),
              nullptr);
}

TEST_F(PrivacyPolicyViewTest, APopupThatCannotBeShownFailsAndLetsTheNextAskTry) {
    // A refused show call must finish the task without a frame step and clear the showing state,
    // or later asks would be turned away as duplicates.
    StartServices("en", true);
    ShowAnswers(false);
    auto failed = PrivacyPolicyView().Show({{PP, ConsentStatus::Unknown}});
    ASSERT_TRUE(failed.IsDone());
    EXPECT_EQ(failed.Result().Error(),
              std::optional<std::string>("Privacy policy popup could not be shown."));
    EXPECT_FALSE(PrivacyPolicyView::IsShowing());

    ShowAnswers(true);
    // Asks again before a frame has passed, so the old receiver and the new one share a name for a
    // moment. The temporary view is gone after this line, and the ask still has to complete.
    auto retried = PrivacyPolicyView().Show({{PP, ConsentStatus::Unknown}});
    EXPECT_EQ(ShowCalls().size(), 2u);
    Step();  // the failed ask's receiver goes at the end of the frame; the new one must stay
    Close();
    Step();
    ASSERT_TRUE(retried.IsDone());
    EXPECT_FALSE(retried.Result().Error());
}

// No close message is sent here; the loss of the receiver alone has to complete the task,
// otherwise the caller would wait without end.
TEST_F(PrivacyPolicyViewTest, AReceiverThatGoesEndsTheAskWithAnError) {
    StartServices("en", true);
    auto task = PrivacyPolicyView().Show({{PP, ConsentStatus::Unknown}});
    NativeProxyUtility::RemoveNativeProxy(PrivacyPolicyView::ProxyObjectName);
    Step();
    ASSERT_TRUE(task.IsDone());
    EXPECT_TRUE(task.Result().Error().has_value());
    EXPECT_FALSE(PrivacyPolicyView::IsShowing());
}

// Which texts the popup gets: keys through the localization service, or the built-in ones.
struct TextsCase {
    const char* name;
    bool withLocalization;
    bool useLocalizationModule;
    const char* expectedTitle;
    int errors;  // "There is no Localization module" lines
};

// Tries the four combinations of the module being present and being wanted, with a German device
// so that the localized title differs from the configured "Notice".
class PopupTextsTest : public PrivacyPolicyViewTest,
                       public ::testing::WithParamInterface<TextsCase> {};

TEST_P(PopupTextsTest, TextsComeFromTheConfiguredSource) {
    const TextsCase& c = GetParam();
    // Configured before the services start and the view is asked, with the pause flag off to show
    // that it reaches the Java call as false.
    SetNode("core.default_pp_screen",
            std::string(R"({"useLocalizationModule": )") +
                (c.useLocalizationModule ? "true" : "false") +
                R"(, "popupTitleText": "Notice", "pauseAppWhenDisplayingPopup": false})");
    StartServices("de", c.withLocalization);
    auto task = PrivacyPolicyView().Show({{PP, ConsentStatus::Unknown}});
    ASSERT_EQ(ShowCalls().size(), 1u);
    // The title is the first argument of the show call; the variant has to be read as a string
    // before comparing.
    EXPECT_EQ(std::get<std::string>(ShowCalls()[0][0]), c.expectedTitle);
    EXPECT_EQ(java.bridge->CallsOf("ConfigureTosAndPrivacyPolicyPopup")[0].args, (JavaArgs{false}));
    EXPECT_EQ(log.Count({"There is no Localization module in the project"}), c.errors);
    // Ends the ask so that no popup counts as showing when the test finishes.
    Close();
}

// An error is expected only when localization is wanted but absent. If it is switched off, the
// absence is no problem and nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupTextsTest,
    ::testing::Values(TextsCase{"localized", true, true, "Wichtiger Hinweis", 0},
                      TextsCase{"built_in_when_switched_off", true, false, "Notice", 0},
                      TextsCase{"built_in_without_the_module", false, true, "Notice", 1},
                      TextsCase{"quietly_built_in", false, false, "Notice", 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Needs no engine, Java side or services: this view completes at once. Denied stays Denied, unlike
// in the privacy view, where closing the popup grants what was asked.
TEST(AdvertisingIdentifierConsentViewTest, AnswersTheGivenStatesUnchanged) {
    AdvertisingIdentifierConsentView view;
    EXPECT_EQ(view.SupportedConsentTypes(), ConsentType::AdvertisingIdentifier);
    std::vector<ConsentState> states{{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}};
    auto task = view.Show(states);
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(*task.Result().ConsentsStates(), states);
}

}  // namespace
}  // namespace Orvane::test
