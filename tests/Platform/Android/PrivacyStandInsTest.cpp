// The desktop's privacy popup overlay and the device stand-ins.

#include <gtest/gtest.h>

#include "Platform/Android/AddressOpener.h"
#include "Platform/Android/Android.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Android/DesktopDevice.h"
#include "Platform/Android/IsoCountryCodes.h"
#include "Platform/Android/PrivacyJavaNames.h"
#include "Platform/Android/PrivacyPopupStandIn.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/UI/UI.h"

namespace ff::android {
namespace {

class PrivacyPopupStandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::Reset();
        Directories::Configure(data.path());
        engine = std::make_unique<Engine>();
        bridge = std::make_shared<DesktopJavaBridge>(
            DesktopJavaOptions{.answerDelay = std::chrono::milliseconds(200),
                               .dataDir = data.path(),
                               .publishedRemoteConfig = {}});
        // Ties Java time to engine frames, so a delayed answer falls due after a number of Steps,
        // not after wall time.
        clock = Java::FollowEngineClock(*engine);
        Java::SetBridge(bridge);
        // Keeps receiver and operation only; the message argument is not recorded.
        router = ReceiverMessages::SetRouter(
            [this](const std::string& receiver, const std::string& operation, const std::string&) {
                messages.push_back(receiver + "." + operation);
            });
        // Records the address instead of opening it, and returns true to report success.
        AddressOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        Audio::Reset();
    }
    // The launcher and router lambdas capture this, so they are removed while the fixture still
    // exists. The clock connection goes before the engine it follows, and the bridge is
    // uninstalled before the fixture drops its own reference.
    void TearDown() override {
        AddressOpener::SetLauncher(nullptr);
        router.Disconnect();
        clock.Disconnect();
        Java::SetBridge(nullptr);
        bridge.reset();
        engine.reset();
        SceneManager::Reset();
        Audio::Reset();
    }
    // Takes two calls, as the pause choice is configured first and the show call then uses it. The
    // eight strings are positional, with the terms address before the policy address. The result
    // is true when a popup opened and false when one was already up.
    JavaValue Show(bool pause) {
        auto popup = bridge->FindClass(JavaNames::PrivacyPopupClass);
        bridge->CallStatic(popup, "ConfigureTosAndPrivacyPolicyPopup", {pause});
        return bridge->CallStatic(
            popup, "ShowTosAndPrivacyPolicyPopup",
            {std::string("Title"), std::string("Text"), std::string("Terms"), std::string("Policy"),
             std::string("Accept"), std::string("https://x.org/tos"),
             std::string("https://x.org/pp"), std::string("Accept first")});
    }
    // The overlay must be showing, since Current() is dereferenced unchecked. An unknown name, or
    // an object without a Button, gives null.
    static Button* ButtonNamed(const char* name) {
        GameObject* object = PrivacyPopupOverlay::Current()->gameObject()->FindDescendant(name);
        return object ? object->GetComponent<Button>() : nullptr;
    }
    void Step(int frames = 2) {
        for (int i = 0; i < frames; ++i) engine->Step();
    }

    test::EngineLogCapture log;
    test::TempDataDir data;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<DesktopJavaBridge> bridge;
    Connection clock, router;
    std::vector<std::string> messages, opened;
};

TEST_F(PrivacyPopupStandInTest, TheOverlayOpensLinksWarnsOnLeavingAndReportsTheAccept) {
    // Half speed instead of 1, so that bringing back the earlier scale can be told from simply
    // setting it to 1.
    Time::SetTimeScale(0.5f);
    EXPECT_EQ(Show(true), JavaValue{true});
    ASSERT_NE(PrivacyPopupOverlay::Current(), nullptr);
    // This refused call comes when time already stands at 0. The 0.5 expected after the accept
    // shows that it did not replace the remembered scale.
    EXPECT_EQ(Show(true), JavaValue{false}) << "one popup at a time";
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Audio::IsPaused());

    // Policy is clicked before terms, the reverse of the argument order, so swapped addresses
    // would show in the list.
    ButtonNamed("Privacy Policy Button")->Click();
    ButtonNamed("Terms of Service Button")->Click();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://x.org/pp", "https://x.org/tos"}));
    EXPECT_FALSE(PrivacyPopupOverlay::Current()->IsCancelMessageShown());
    // A click beside the popup only brings up the warning: the overlay stays and no message goes
    // out.
    ButtonNamed("Dim")->Click();
    EXPECT_TRUE(PrivacyPopupOverlay::Current()->IsCancelMessageShown());
    EXPECT_TRUE(messages.empty());

    ButtonNamed("Accept Button")->Click();
    // Time and sound must be back right after the click, before any frame runs. The overlay's
    // removal and the closing message are checked only after Step.
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    EXPECT_FALSE(Audio::IsPaused());
    Step();
    EXPECT_EQ(PrivacyPopupOverlay::Current(), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"core_default_pp_tos_view.NativePopupClosed"}));
    // The time scale is global and TearDown leaves it alone; the next test expects to start at 1.
    Time::SetTimeScale(1);
}

TEST_F(PrivacyPopupStandInTest, WithoutPauseTheGameRunsOnAndTheOverlayIsAboveEveryCanvas) {
    GameObject* game = GameObject::Create("Game Canvas");
    game->AddComponent<RectTransform>();
    // A high order for a game canvas. The overlay must still come last in AllCanvases, the place
    // of the topmost canvas.
    game->AddComponent<Canvas>()->SetSortingOrder(500);
    Show(false);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(Audio::IsPaused());
    auto canvases = Canvas::AllCanvases();
    ASSERT_FALSE(canvases.empty());
    EXPECT_EQ(canvases.back()->gameObject(), PrivacyPopupOverlay::Current()->gameObject());
}

TEST_F(PrivacyPopupStandInTest, TheAdvertisementsBridgeAnswersFromTheDeviceSettingsOnItsClock) {
    // The file's 0.5 s must win over the bridge's 200 ms. At 60 frames a second that is 30 frames
    // against 12, so no answer after 29 frames and one after 31 tells them apart.
    data.Write(DesktopDevice::FileName, R"({"limitAdTracking": true, "answerDelaySeconds": 0.5})");
    // Keeps the arguments of every callback whatever its operation name. The lock is there because
    // Invoke may be called from another thread than the test's.
    struct Recorder final : JavaProxy {
        Recorder() : JavaProxy("listener") {}
        JavaValue Invoke(std::string_view, const JavaArgs& args) override {
            std::lock_guard lock(mutex);
            answers.push_back(args);
            return {};
        }
        std::mutex mutex;
        std::vector<JavaArgs> answers;
    };
    auto listener = std::make_shared<Recorder>();
    auto ads = bridge->FindClass(JavaNames::AdvertisementsClass);
    auto instance = JavaAsObject(bridge->CallStatic(ads, "getInstance"));
    bridge->Call(instance, JavaNames::DetermineAdvertisingInfo, {JavaProxyRef(listener)});
    Step(29);
    EXPECT_TRUE(listener->answers.empty());
    Step(2);
    ASSERT_EQ(listener->answers.size(), 1u);
    const JavaArgs& answer = listener->answers[0];
    // A copy, because the second answer may reallocate the vector that the reference above points
    // into.
    std::string id = std::get<std::string>(answer.at(0));
    EXPECT_EQ(id.size(), 36u);  // a GUID, kept for the next requests
    EXPECT_EQ(answer.at(1), JavaValue{std::string()});
    EXPECT_EQ(answer.at(2), JavaValue{true});
    bridge->Call(instance, JavaNames::DetermineAdvertisingInfo, {JavaProxyRef(listener)});
    Step(32);
    ASSERT_EQ(listener->answers.size(), 2u);
    EXPECT_EQ(listener->answers[1].at(0), JavaValue{id});
}

// What the framework and the kit learn of the device comes only through these answers.
TEST_F(PrivacyPopupStandInTest, ThePackageManagerAndTheCountryServiceAnswerFromTheDeviceSettings) {
    data.Write(DesktopDevice::FileName,
               R"({"locale": "de-AT", "installedPackages": ["com.example.installed"]})");
    auto app = bridge->FindClass(JavaNames::ApplicationInfoClass);
    auto manager = JavaAsObject(bridge->CallStatic(app, JavaNames::GetPackageManager));
    ASSERT_TRUE(manager);
    // True only when a launch intent object comes back; a package that is not installed yields a
    // null reference.
    auto launchIntent = [&](const std::string& package) {
        return JavaAsObject(bridge->Call(manager, JavaNames::GetLaunchIntentForPackage, {package}));
    };
    EXPECT_TRUE(launchIntent("com.example.installed"));
    EXPECT_FALSE(launchIntent("com.example.other"));

    // Looks up the class and its instance on each call, so every check below goes the whole way
    // from the static field to the answer.
    auto country = [&] {
        auto service = bridge->FindClass(JavaNames::CountryServiceClass);
        auto instance =
            JavaAsObject(bridge->GetStaticField(service, JavaNames::CountryServiceInstance));
        return instance ? bridge->Call(instance, JavaNames::GetIsoCountry) : JavaValue{};
    };
    // The locale's country part is turned into its three-letter code: de-AT gives AT, then AUT.
    EXPECT_EQ(country(), JavaValue{std::string("AUT")});
    DesktopDevice::SetLocaleOverride("pt_BR");  // --locale wins over the file
    EXPECT_EQ(country(), JavaValue{std::string("BRA")});
    DesktopDevice::SetLocaleOverride("ru");  // no country: none
    EXPECT_EQ(country(), JavaValue{std::string()});
    DesktopDevice::SetLocaleOverride("");
    // The new file lists no packages, so the package found earlier must now be missing, through
    // the same manager object.
    data.Write(DesktopDevice::FileName, "{}");
    EXPECT_FALSE(launchIntent("com.example.installed")) << "read again on every call";
}

TEST(IsoCountryCodesTest, EveryCountryHasBothCodesAndOthersHaveNone) {
    struct Case {
        const char* alpha2;
        const char* alpha3;
    };
    // Rows with an empty alpha3 are inputs that must yield nothing, such as the lower-case "de".
    // They are checked in one direction only, as there is no code to look up in reverse.
    for (const Case& c : {Case{"DE", "DEU"}, Case{"AD", "AND"}, Case{"ZW", "ZWE"},
                          Case{"GB", "GBR"}, Case{"XK", ""}, Case{"de", ""}, Case{"", ""}}) {
        EXPECT_EQ(IsoCountryCodes::Alpha3(c.alpha2), c.alpha3) << c.alpha2;
        if (*c.alpha3) {
            EXPECT_EQ(IsoCountryCodes::Alpha2(c.alpha3), c.alpha2) << c.alpha3;
        }
    }
    for (const char* notAlpha3 : {"DE", "DEUX", "deu", "ADA"})
        EXPECT_EQ(IsoCountryCodes::Alpha2(notAlpha3), "") << notAlpha3;
}

TEST(DesktopDeviceTest, LocalesSplitIntoLanguageAndCountry) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    for (const Case& c :
         {Case{"de_DE.UTF-8", "de", "DE"}, Case{"pt-br", "pt", "BR"}, Case{"ru", "ru", ""},
          Case{"sr_RS@latin", "sr", "RS"}, Case{"", "", ""}}) {
        // Declared inside the loop so that a country left from the row before cannot hide a
        // missing write, as for "ru" after "pt-br".
        std::string language, country;
        DesktopDevice::SplitLocale(c.locale, language, country);
        EXPECT_EQ(language, c.language) << c.locale;
        EXPECT_EQ(country, c.country) << c.locale;
    }
}

}  // namespace
}  // namespace ff::android
