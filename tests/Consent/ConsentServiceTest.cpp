// The consent service over scripted views and memory stores: view order, unsupported types,
// applying only real changes, the automatic ask, and one ask at a time.

#include "Consent/ConsentService.h"

#include <gtest/gtest.h>

#include "Consent/ConsentFakes.h"
#include "Core/FrameworkConfig.h"
#include "Core/ReflectionUtility.h"
#include "Platform/Android/BridgeTestUtil.h"
#include "Platform/Engine/MainThread.h"

namespace Orvane::test {
namespace {

using Change = std::pair<ConsentType, ConsentStatus>;
// Each type is one bit. The configurations below write PP as 1, AN as 2, PR as 4 and AD as 8, so a
// consentType of 3 means PP | AN.
constexpr ConsentType PP = ConsentType::PrivacyPolicy;
constexpr ConsentType AN = ConsentType::Analytics;
constexpr ConsentType PR = ConsentType::Profiling;
constexpr ConsentType AD = ConsentType::AdvertisingIdentifier;

// Works on a copy, so passing the states of a recorded Show leaves the record as it was.
std::vector<ConsentState> Granted(std::vector<ConsentState> states) {
    for (auto& s : states) s.consentStatus = ConsentStatus::Granted;
    return states;
}

class ConsentServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ff::MainThread::BindToCurrentThread();
        // Runs callbacks left over from an earlier test before Shows() is cleared, so they cannot
        // add a view to this test's list.
        ff::MainThread::Pump();
        Shows().clear();
        // Registered with a former name as well, because kTwoViews refers to this view by both
        // names.
        ReflectionUtility::Register<IConsentView, PolicyView>(
            {.fullName = kPolicyView, .formerNames = {"Old.PolicyView"}});
        ReflectionUtility::Register<IConsentView, IdentifierView>(
            {.fullName = kIdentifierView, .formerNames = {}});
        ReflectionUtility::Register<IConsentView, NarrowView>(
            {.fullName = kNarrowView, .formerNames = {}});
    }
    void TearDown() override {
        // Some tests stop the service themselves, hence the check. The Pump after the reset runs
        // work still posted while the registry and the configuration exist; both are cleared after
        // it.
        if (service && service->IsInitialized()) service->Deinitialize();
        service.reset();
        Pump();
        ReflectionUtility::ClearForTests();
        FrameworkConfig::Clear();
        Shows().clear();
    }

    // Starts a service with `consentNode` as its configuration (null: none).
    void Start(const char* consentNode) {
        if (consentNode) {
            ff::data::Error error;
            auto document = ff::data::Parse(consentNode, "consent", error);
            ASSERT_TRUE(document) << error.ToString();
            FrameworkConfig::SetNode("consent", std::make_shared<ff::data::Document>(*document));
        } else {
            FrameworkConfig::SetNode("consent", nullptr);
        }
        // The factory ignores its argument and hands out the fixture's stores. It reads the
        // members when it is called, so a test can replace identifier and call Start again to play
        // a second launch on the same store.
        service = std::make_shared<ConsentService>([this](const std::string&) {
            return std::make_unique<ConsentStatusController>(store, identifier);
        });
        // Subscribed before Initialize, so changes raised while the service starts are recorded
        // too.
        subscription = service->SubscribeConsentStatusChanged(
            [this](ConsentType type, ConsentStatus status) { changes.emplace_back(type, status); });
        service->Initialize();
        Pump();
    }
    static void Pump() {
        // Several rounds, because a callback run in one may post more work, such as opening the
        // next view after an answer.
        for (int i = 0; i < 4; ++i) ff::MainThread::Pump();
    }
    static std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (auto& show : Shows()) names.push_back(show.view);
        return names;
    }
    // The states come by value: the argument is often taken from Shows() itself, and a further
    // Show may grow that vector and move its elements.
    static void Answer(size_t index, std::vector<ConsentState> states) {
        Shows().at(index).done.SetResult(ConsentViewResult(std::move(states)));
        Pump();
    }

    // The identifier view is listed first so that priority order can be told from listing order.
    // Types 3 and 4 name the same view, once by its former name and once by its present one, and
    // so merge into the mask 3 | 4 = 7. The entry for 4 does not ask automatically by itself.
    static constexpr const char* kTwoViews = R"({
        "consentTypeViewConfigurations": [
            {"consentType": 8, "consentViewTypeName": "Test.IdentifierView", "askForConsentAutomatically": true},
            {"consentType": 3, "consentViewTypeName": "Old.PolicyView", "askForConsentAutomatically": true},
            {"consentType": 4, "consentViewTypeName": "Test.PolicyView"}
        ]})";

    ff::test::EngineLogCapture log;
    std::shared_ptr<MemoryStatusData> store = std::make_shared<MemoryStatusData>();
    std::shared_ptr<ScriptedIdentifierData> identifier = std::make_shared<ScriptedIdentifierData>();
    std::shared_ptr<ConsentService> service;
    std::vector<Change> changes;
    ff::Connection subscription;
};

TEST_F(ConsentServiceTest, ViewsAreMergedByNameAndAskedInPriorityOrder) {
    identifier->status = ConsentStatus::Granted;  // answered: the automatic ask skips it
    Start(kTwoViews);
    ASSERT_EQ(service->consentViewsInfo().size(), 2u);
    // The merged entry keeps the name written in the first of its two entries, while the view that
    // opens records its present name, Test.PolicyView.
    EXPECT_EQ(service->consentViewsInfo()[0].viewTypeName, "Old.PolicyView");
    EXPECT_EQ(service->consentViewsInfo()[0].mask, PP | AN | PR);
    EXPECT_EQ(service->supportedConsentTypes(), PP | AN | PR | AD);

    // The automatic ask covers the view's whole mask, Profiling included.
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{kPolicyView}));
    EXPECT_EQ(Shows()[0].states, (std::vector<ConsentState>{{PP, ConsentStatus::Unknown},
                                                            {AN, ConsentStatus::Unknown},
                                                            {PR, ConsentStatus::Unknown}}));
    // Three answers give two changes: Profiling was Unknown and stays so. One save covers the
    // whole answer.
    Answer(
        0,
        {{PP, ConsentStatus::Granted}, {AN, ConsentStatus::Denied}, {PR, ConsentStatus::Unknown}});
    EXPECT_EQ(changes,
              (std::vector<Change>{{PP, ConsentStatus::Granted}, {AN, ConsentStatus::Denied}}));
    EXPECT_EQ(store->saves, 1);

    // Asking for both kinds shows the policy view before the identifier view.
    auto task = service->AskForConsentAsync(AD | AN);
    Pump();
    // The identifier view opens after the policy view is answered, so Shows()[2] exists only once
    // this answer has been handled.
    Answer(1, Shows()[1].states);
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{kPolicyView, kPolicyView, kIdentifierView}));
    Answer(2, Shows()[2].states);
    ASSERT_TRUE(task.IsDone());
    EXPECT_FALSE(task.Result().Error());
    EXPECT_EQ(store->saves, 1);  // the same answers again change nothing and save nothing
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ConsentServiceTest, RequestsOutsideTheConfiguredTypesFailAtOnceAndAskNothing) {
    Start(
        R"({"consentTypeViewConfigurations": [{"consentType": 1, "consentViewTypeName": "Test.PolicyView"}]})");
    // PP | AD has one supported bit and one that is not: the whole request is refused, not cut
    // down to PP. The tasks are done without a Pump.
    for (ConsentType mask : {AN, PP | AD, ConsentType::None}) {
        auto task = service->AskForConsentAsync(mask);
        ASSERT_TRUE(task.IsDone());
        EXPECT_EQ(
            task.Result().Error(),
            std::optional<std::string>("Unable to ask for consent. Unsupported consent type."));
    }
    EXPECT_TRUE(Shows().empty());
    EXPECT_EQ(log.Count({"unable to ask for consent of type 'PrivacyPolicy, AdvertisingIdentifier'",
                         "Supported consent types are 'PrivacyPolicy'"}),
              1);
    auto management = service->OpenConsentManagementAsync();
    EXPECT_EQ(management.Result().Error(),
              std::optional<std::string>("Configuration consent view is not configured."));
}

TEST_F(ConsentServiceTest, AViewThatCannotAskForItsMaskOrFailsChangesNothing) {
    Start(R"({"consentTypeViewConfigurations": [
        {"consentType": 3, "consentViewTypeName": "Test.NarrowView"},
        {"consentType": 4, "consentViewTypeName": "Test.PolicyView"},
        {"consentType": 8, "consentViewTypeName": "No.SuchView"}]})");
    // An entry whose view is not registered is logged and left out, so AD is not supported, while
    // the other two entries still give 3 | 4 = 7.
    EXPECT_EQ(log.Count({"consent view type 'No.SuchView' not found"}), 1);
    EXPECT_EQ(service->supportedConsentTypes(), PP | AN | PR);

    // The view can ask for 1 but is configured for 3. The mismatch shows when asking, not at the
    // start, and fails even a request for PP alone, which the view does support.
    auto misconfigured = service->AskForConsentAsync(PP);
    Pump();
    ASSERT_TRUE(misconfigured.IsDone());
    EXPECT_EQ(misconfigured.Result().Error(),
              std::optional<std::string>("Configuration error. Invalid consent type for view."));
    EXPECT_TRUE(Shows().empty());

    auto failing = service->AskForConsentAsync(PR);
    Pump();
    // An error from the view reaches the caller unchanged, and no status is applied or saved.
    Shows().at(0).done.SetResult(ConsentViewResult(std::string("closed")));
    Pump();
    EXPECT_EQ(failing.Result().Error(), std::optional<std::string>("closed"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(store->saves, 0);
}

TEST_F(ConsentServiceTest, AsksRunOneAtATimeInTheOrderTheyWereMade) {
    Start(kTwoViews);  // the automatic ask shows the policy view at once
    // Four views open in all: 0 and 1 belong to the automatic ask, 2 to the first request and 3 to
    // the second. Both requests are made while view 0 is open.
    auto first = service->AskForConsentAsync(PP);
    auto second = service->AskForConsentAsync(AN);
    Pump();
    EXPECT_EQ(Shows().size(), 1u);
    Answer(0, Granted(Shows()[0].states));
    // The automatic ask then shows the identifier view; the requests wait their turn.
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{kPolicyView, kIdentifierView}));
    EXPECT_FALSE(first.IsDone());
    Answer(1, Shows()[1].states);
    ASSERT_EQ(Shows().size(), 3u);
    EXPECT_FALSE(second.IsDone());
    Answer(2, Shows()[2].states);
    // Handling answer 2 finishes the first request and, in the same Pump, opens the view for the
    // second.
    ASSERT_TRUE(first.IsDone());
    ASSERT_EQ(Shows().size(), 4u);
    Answer(
        3,
        {{PP, ConsentStatus::Granted}, {AN, ConsentStatus::Denied}, {PR, ConsentStatus::Granted}});
    ASSERT_TRUE(second.IsDone());
    // Analytics was granted by answer 0 and is denied by answer 3, so the latest answer counts.
    EXPECT_EQ(service->GetConsentStatus(AN), ConsentStatus::Denied);
}

TEST_F(ConsentServiceTest, TheAutomaticAskWaitsForTheDeviceAndAsksOnlyWhatIsUnknown) {
    // With the device not ready, its wait stays open and holds back the automatic ask, although
    // Start has pumped.
    identifier->ready = false;
    store->statuses[PP] = ConsentStatus::Granted;
    Start(kTwoViews);
    EXPECT_TRUE(Shows().empty());
    identifier->Answer(ConsentStatus::Denied);
    Pump();
    EXPECT_EQ(changes, (std::vector<Change>{{AD, ConsentStatus::Denied}}));
    // One unknown type is enough to show the view, though PP is already granted. The identifier
    // view is skipped because the device has answered Denied.
    ASSERT_EQ(ShownNames(), (std::vector<std::string>{kPolicyView}));  // Analytics is unknown
    Answer(0, Granted(Shows()[0].states));
    service->Deinitialize();

    // The next launch: everything answered, nothing is shown.
    changes.clear();
    // The new identifier reports Denied from the start and raises no event. The store is kept, so
    // it plays the part of what the first launch saved.
    identifier = std::make_shared<ScriptedIdentifierData>();
    identifier->status = ConsentStatus::Denied;
    Start(kTwoViews);
    // The one view counted here is from the first launch.
    EXPECT_EQ(Shows().size(), 1u);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ConsentServiceTest, StatusesRouteToTheirStoresAndMasksAreRefusedForReading) {
    Start(kTwoViews);
    // The mask is split by type: AN and PR go to the store, AD goes to the identifier data, which
    // counts the call and keeps its own status.
    service->SetConsentStatus(AN | PR | AD, ConsentStatus::Granted);
    EXPECT_EQ(store->statuses[AN], ConsentStatus::Granted);
    EXPECT_EQ(store->statuses[PR], ConsentStatus::Granted);
    // Uses count because indexing the map with AD would insert the very entry that must be absent.
    EXPECT_EQ(store->statuses.count(AD), 0u);
    EXPECT_EQ(identifier->ignoredSets, 1);
    EXPECT_TRUE(changes.empty());  // setting is not answering: no event, no save
    EXPECT_EQ(service->GetConsentStatus(AN), ConsentStatus::Granted);
    for (ConsentType mask : {ConsentType::All, ConsentType::None, AN | PR})
        EXPECT_EQ(service->GetConsentStatus(mask), ConsentStatus::Unknown);
    EXPECT_EQ(log.Count({"GetConsentStatus invalid 'All'", "bitmask"}), 1);
}

TEST_F(ConsentServiceTest, WithoutItsNodeTheServiceAnswersUnknownAndErrors) {
    Start(nullptr);
    EXPECT_EQ(log.Count({"'ConsentConfigNode' is not set up. This is required for ConsentService"}),
              1);
    EXPECT_EQ(service->GetConsentStatus(PP), ConsentStatus::Unknown);
    // Result is read without a Pump, so the refusal has to be ready when the call returns.
    EXPECT_TRUE(service->AskForConsentAsync(PP).Result().Error().has_value());
}

TEST_F(ConsentServiceTest, StoppingFinishesTheAskUnderWayAndThoseWaiting) {
    identifier->ready = false;
    Start(kTwoViews);
    // This request queues behind the automatic ask, which is itself waiting for the device.
    // Deinitialize must finish it directly, as no Pump runs before the check.
    auto waiting = service->AskForConsentAsync(PP);
    service->Deinitialize();
    ASSERT_TRUE(waiting.IsDone());
    EXPECT_EQ(waiting.Result().Error(), std::optional<std::string>("Consent service stopped."));
    identifier->Answer(ConsentStatus::Granted);  // a late answer finds nobody to serve
    Pump();
    EXPECT_TRUE(Shows().empty());
}

}  // namespace
}  // namespace Orvane::test
