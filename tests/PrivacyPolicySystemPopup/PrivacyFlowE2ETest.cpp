// The privacy flow end to end, headless, through the desktop stand-ins: the popup on a fresh
// install, no popup on the next launch, changes reaching listeners on the main thread, and a
// device that never says whether ad tracking is limited.

#include "PrivacyPolicySystemPopup/PrivacyFlowFixture.h"

#include "Advertisements/AdvertisementsService.h"
#include "Platform/Android/AddressOpener.h"
#include "Platform/UI/UI.h"

namespace Orvane::test {
namespace {

using ff::android::PrivacyPopupOverlay;

// Launches the framework on the fixture's simulated device and steps engine frames until the
// consent statuses settle, then checks statuses, stored values, the popup overlay and what
// listeners heard. A launch goes through StartFramework and ends with StopFramework; the settings
// backend stays in place between the two, so a second launch sees the first one's answers unless
// the test installs a fresh memory store. Device behaviour comes from JSON written before the
// launch, and time is counted in engine frames, 60 to a second. Stored values read 1 for Granted,
// 2 for Denied and -1 when nothing was written.
constexpr ConsentType kAskedTypes[] = {ConsentType::PrivacyPolicy, ConsentType::Analytics,
                                       ConsentType::Profiling, ConsentType::Over16YearsOld};

// Counts the popup through its log line, so one that opened and closed between two looks at the
// overlay still counts.
int PopupsShown(ff::test::EngineLogCapture& log) {
    return log.Count({"using view Orvane.PrivacyPolicySystemPopup.PrivacyPolicyView."});
}

// Both launches share one settings store, which is what lets the second one know the answers of
// the first.
TEST_F(PrivacyFlowTest, AFreshInstallAnswersThePopupAndTheNextLaunchDoesNotAskAgain) {
    StartFramework();
    ASSERT_TRUE(RunUntil([] { return PrivacyPopupOverlay::Current() != nullptr; }));
    EXPECT_EQ(PrivacyPopupOverlay::Current()->texts().title, "Important Notice");
    EXPECT_EQ(PrivacyPopupOverlay::Current()->texts().ppUrl,
              ff::android::AddressOpener::ShippedPageAddress("legal/en/privacy-policy.html"));
    EXPECT_EQ(ff::Time::TimeScale(), 0.0f);  // the game waits while the popup is up
    for (ConsentType type : kAskedTypes) EXPECT_EQ(Status(type), ConsentStatus::Unknown);

    // Over16YearsOld is the last of the four types to be answered, so once it leaves Unknown the
    // others can be checked without further waiting.
    ASSERT_TRUE(
        RunUntil([] { return Status(ConsentType::Over16YearsOld) != ConsentStatus::Unknown; }));
    for (ConsentType type : kAskedTypes) EXPECT_EQ(Status(type), ConsentStatus::Granted);
    for (const char* type :
         {"PrivacyPolicy", "Analytics", "Profiling", "Over16YearsOld", "AdvertisingIdentifier"})
        EXPECT_EQ(Stored(type), 1) << type;
    // Six frames (0.1 * 60 + 0.5, cut to 6) let the overlay go, since it is removed at the end of
    // a frame and not at the moment of the answer.
    RunSeconds(0.1f);
    EXPECT_EQ(PrivacyPopupOverlay::Current(), nullptr);
    EXPECT_EQ(ff::Time::TimeScale(), 1.0f);
    EXPECT_EQ(PopupsShown(log), 1);

    StopFramework();
    StartFramework();
    bool popupSeen = false;
    // Looks on every one of 180 frames, three seconds, because the default device answer accepts
    // the popup by itself and a single look at the end could miss it.
    for (int frame = 0; frame < 180; ++frame) {
        engine->Step();
        popupSeen = popupSeen || PrivacyPopupOverlay::Current() != nullptr;
    }
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(PopupsShown(log), 1);
    for (ConsentType type : kAskedTypes) EXPECT_EQ(Status(type), ConsentStatus::Granted);
}

// The cases cover a locale with a hyphen, one with an underscore and an encoding suffix, and a
// language without its own texts, ja-JP, which gets the English title and pages.
TEST_F(PrivacyFlowTest, TheDeviceLanguageChoosesTheTextsAndThePagesTheButtonsOpen) {
    std::vector<std::string> opened;
    // The launcher records the address instead of opening it, and returns true to report success.
    // It holds a reference to the local list, so it is taken out again before the test ends.
    ff::android::AddressOpener::SetLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* locale;
        const char* title;
        const char* pages;  // folder of the content
    };
    for (const Case& c : {Case{"ru-RU", "Важное уведомление", "legal/ru/"},
                          Case{"pl_PL.UTF-8", "Ważna informacja", "legal/pl/"},
                          Case{"ja-JP", "Important Notice", "legal/en/"}}) {
        // A new store for each locale makes each launch a fresh install; with the previous one
        // kept, the popup would depend on what was stored before.
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        // With the answer "none" the popup stays up unanswered, which leaves time to click its
        // buttons.
        WriteDevice(R"({"privacyPopupAnswer": "none"})");
        ff::android::DesktopDevice::SetLocaleOverride(c.locale);
        StartFramework();
        ASSERT_TRUE(RunUntil([] { return PrivacyPopupOverlay::Current() != nullptr; })) << c.locale;
        EXPECT_EQ(PrivacyPopupOverlay::Current()->texts().title, c.title);
        opened.clear();
        // The click order matters: the expected list below has the privacy policy first and the
        // terms second.
        for (const char* button : {"Privacy Policy Button", "Terms of Service Button"})
            PrivacyPopupOverlay::Current()
                ->gameObject()
                ->FindDescendant(button)
                ->GetComponent<ff::Button>()
                ->Click();
        const std::string pages = c.pages;
        EXPECT_EQ(
            opened,
            (std::vector<std::string>{
                ff::android::AddressOpener::ShippedPageAddress(pages + "privacy-policy.html"),
                ff::android::AddressOpener::ShippedPageAddress(pages + "terms-of-service.html")}))
            << c.locale;
        StopFramework();
    }
    ff::android::AddressOpener::SetLauncher(nullptr);
    EXPECT_EQ(log.Count({"Opening a link refused"}), 0);
}

// The answer a headless run gives is set in the device settings; the same settings answer on
// the same frame every time.
struct HeadlessCase {
    const char* name;
    const char* device;
    ConsentStatus expected;
    bool cancelMessageShown;
};

// Runs the same fresh install twice per case and compares the frame of the answer, which shows
// that the timing depends on engine frames and not on the wall clock.
class HeadlessAnswerTest : public PrivacyFlowTest,
                           public ::testing::WithParamInterface<HeadlessCase> {
  protected:
    // Frame on which PrivacyPolicy was answered (-1: never within four seconds).
    int RunFreshInstall() {
        ff::Settings::UseBackend(ff::MakeMemorySettings());
        StartFramework();
        // The frame counter is read after the launch and subtracted later, so the result is
        // relative to this launch and two runs in one engine can be compared.
        uint64_t start = ff::Time::FrameCount();
        int answered = -1;
        // The limit of 240 frames is four seconds, enough for the case that accepts after 2.5
        // seconds, which is 150 frames.
        for (int frame = 0; frame < 240 && answered < 0; ++frame) {
            engine->Step();
            if (Status(ConsentType::PrivacyPolicy) != ConsentStatus::Unknown)
                answered = static_cast<int>(ff::Time::FrameCount() - start);
        }
        return answered;
    }
};

TEST_P(HeadlessAnswerTest, TheDeviceSettingChoosesTheAnswerAndRunsRepeat) {
    const HeadlessCase& c = GetParam();
    WriteDevice(c.device);
    int first = RunFreshInstall();
    EXPECT_EQ(Status(ConsentType::PrivacyPolicy), c.expected);
    auto* overlay = PrivacyPopupOverlay::Current();
    // A missing overlay counts as no message shown, which is the expected state after an accepted
    // popup has closed.
    EXPECT_EQ(overlay && overlay->IsCancelMessageShown(), c.cancelMessageShown);
    StopFramework();
    // The store is replaced inside RunFreshInstall while the device file stays, so only the
    // answers are forgotten. For "leave" and "none" both runs give -1.
    EXPECT_EQ(RunFreshInstall(), first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadlessAnswerTest,
    ::testing::Values(HeadlessCase{"default_accepts", "{}", ConsentStatus::Granted, false},
                      HeadlessCase{"accept_later", R"({"privacyPopupAnswerAfterSeconds": 2.5})",
                                   ConsentStatus::Granted, false},
                      HeadlessCase{"leave_shows_the_cancel_message",
                                   R"({"privacyPopupAnswer": "leave"})", ConsentStatus::Unknown,
                                   true},
                      HeadlessCase{"none_leaves_it_up", R"({"privacyPopupAnswer": "none"})",
                                   ConsentStatus::Unknown, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Follows two launches: the first reports all five consents, the second only the one that differs
// from what was stored.
TEST_F(PrivacyFlowTest, ChangesReachListenersOnTheMainThreadAndTheAnalyticsBackend) {
    std::vector<std::tuple<ConsentType, ConsentStatus, bool>> changes;
    auto listen = [&] {
        return Core::GetService<IConsentService>()->SubscribeConsentStatusChanged(
            [&](ConsentType type, ConsentStatus status) {
                // The thread is tested inside the callback, so the third value tells where the
                // listener was called and not where the list is read.
                changes.emplace_back(type, status, ff::MainThread::IsMainThread());
            });
    };
    // The consent service has to be registered before listen can fetch it. StartFramework
    // registers again, and the subscription must survive that for the list below to fill.
    PrivacyServices::Register();
    ff::Connection subscription = listen();  // before start, as the kit subscribes
    StartFramework();
    ASSERT_TRUE(RunUntil([] { return Status(ConsentType::Analytics) == ConsentStatus::Granted; }));
    using Change = std::tuple<ConsentType, ConsentStatus, bool>;
    // The wait ends on Analytics alone, yet Profiling and Over16YearsOld are expected too, so the
    // popup's four answers must all be reported by the end of that frame. The identifier comes
    // first because the device answers it without the popup.
    EXPECT_EQ(changes, (std::vector<Change>{
                           {ConsentType::AdvertisingIdentifier, ConsentStatus::Granted, true},
                           {ConsentType::PrivacyPolicy, ConsentStatus::Granted, true},
                           {ConsentType::Analytics, ConsentStatus::Granted, true},
                           {ConsentType::Profiling, ConsentStatus::Granted, true},
                           {ConsentType::Over16YearsOld, ConsentStatus::Granted, true}}));
    auto records = ff::test::ReadJsonLines(data.File("analytics.jsonl"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["type"], "consent");
    EXPECT_EQ(records.back()["granted"], true);

    // Next launch: the player has turned on limit ad tracking meanwhile.
    StopFramework();
    changes.clear();
    WriteDevice(R"({"limitAdTracking": true})");
    PrivacyServices::Register();
    // The shutdown ended the earlier service, so the listener subscribes anew; it writes to the
    // same list, which was cleared above.
    subscription = listen();
    StartFramework();
    ASSERT_TRUE(RunUntil(
        [] { return Status(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied; }));
    // The four popup consents are loaded as Granted and do not change, so they are not reported
    // again.
    EXPECT_EQ(
        changes,
        (std::vector<Change>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied, true}}));
    EXPECT_EQ(Stored("AdvertisingIdentifier"), 2);
}

// A device whose advertising bridge fails or never answers: nobody waits for ever, the
// identifier consent reads Denied for the run, nothing of it is stored, and the popup still
// comes.
struct BrokenDeviceCase {
    const char* name;
    const char* device;
    float identifierAfterSeconds;  // when the identifier request finishes
    const char* error;
};

// Checks a window around the expected moment: the request is still open half a second before it
// and finished half a second after.
class BrokenDeviceTest : public PrivacyFlowTest,
                         public ::testing::WithParamInterface<BrokenDeviceCase> {};

TEST_P(BrokenDeviceTest, TheIdentifierAnswersAnErrorAndTheConsentReadsDeniedUnstored) {
    const BrokenDeviceCase& c = GetParam();
    WriteDevice(c.device);
    StartFramework();
    auto task = Core::GetService<IAdvertisementsService>()->GetAdvertisingIdentifierStatusAsync();
    // For 10 seconds this runs 570 frames. For 0.2 seconds the argument is -0.3, which gives a
    // negative frame count and no step at all, so the checks below look at the request just after
    // it was made.
    RunSeconds(c.identifierAfterSeconds - 0.5f);
    EXPECT_FALSE(task.IsDone());
    EXPECT_EQ(Status(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
    RunSeconds(1.0f);
    ASSERT_TRUE(task.IsDone());
    // A failed request still yields a result object; the failure is carried in its error message,
    // beside an empty identifier.
    ASSERT_NE(task.Result(), nullptr);
    ASSERT_TRUE(task.Result()->ErrorMessage().has_value());
    EXPECT_NE(task.Result()->ErrorMessage()->find(c.error), std::string::npos)
        << *task.Result()->ErrorMessage();
    EXPECT_TRUE(task.Result()->AdvertisingIdentifier().empty());

    EXPECT_EQ(Status(ConsentType::AdvertisingIdentifier), ConsentStatus::Denied);
    // Denied holds for this run only: -1 shows that no value was written for the identifier.
    EXPECT_EQ(Stored("AdvertisingIdentifier"), -1);
    ASSERT_TRUE(
        RunUntil([] { return Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted; }));
    // Checked again because the popup's answers have been saved by now, and that must not write
    // the identifier along with them.
    EXPECT_EQ(Stored("AdvertisingIdentifier"), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDeviceTest,
    ::testing::Values(BrokenDeviceCase{"never_answers", R"({"advertisingInfoAnswers": false})",
                                       10.0f, "timed out"},
                      BrokenDeviceCase{"answers_an_error",
                                       R"({"advertisingInfoError": "services missing"})", 0.2f,
                                       "services missing"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace Orvane::test
