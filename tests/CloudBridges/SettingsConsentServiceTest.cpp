/*
 * Checks a consent service that keeps statuses as integers in the settings store, one key per
 * consent type. The fixture subscribes before the test body runs and collects status changes in a
 * vector, so a test can compare stored integers, returned statuses and raised events. Asking shows
 * no view: the returned task is already done and carries the stored statuses.
 */
#include "Consent/SettingsConsentService.h"

#include "CloudBridges/CloudBridgesFixture.h"

namespace Orvane::test {
namespace {

class SettingsConsentServiceTest : public CloudBridgesTest {
  protected:
    void SetUp() override {
        CloudBridgesTest::SetUp();
        subscription = consent->SubscribeConsentStatusChanged(
            [this](ConsentType type, ConsentStatus status) { changes.emplace_back(type, status); });
    }
    std::vector<std::pair<ConsentType, ConsentStatus>> changes;
    ff::Connection subscription;
};

TEST_F(SettingsConsentServiceTest, AnswersTheStoredStatusGrantedWhenAbsentAndRejectsMasks) {
    EXPECT_EQ(consent->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
    // Stored integers read as 0 Unknown, 1 Granted, 2 Denied. A stored 0 therefore differs from a
    // missing key, which reads Granted.
    ff::Settings::SetInt("consent_status_Analytics", 2);
    EXPECT_EQ(consent->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
    ff::Settings::SetInt("consent_status_Profiling", 0);
    EXPECT_EQ(consent->GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown);

    for (ConsentType mask :
         {ConsentType::All, ConsentType::None, ConsentType::Analytics | ConsentType::Profiling}) {
        EXPECT_EQ(consent->GetConsentStatus(mask), ConsentStatus::Unknown);
    }
    EXPECT_EQ(log.Count({"GetConsentStatus invalid 'All'", "bitmask"}), 1);
    EXPECT_EQ(log.Count({"GetConsentStatus invalid 'Analytics, Profiling'"}), 1);
}

TEST_F(SettingsConsentServiceTest, SettingAMaskStoresEachTypeAndRaisesOnlyRealChanges) {
    // Storing 0 makes Analytics read Unknown, so granting it is a real change. Without this line
    // the missing key would already read Granted and no event would follow.
    ff::Settings::SetInt("consent_status_Analytics", 0);
    consent->SetConsentStatus(ConsentType::Analytics | ConsentType::Profiling,
                              ConsentStatus::Granted);
    EXPECT_EQ(ff::Settings::GetInt("consent_status_Analytics"), 1);
    EXPECT_EQ(ff::Settings::GetInt("consent_status_Profiling"), 1);
    // Profiling read Granted before (absent), so only Analytics changed.
    using Changes = std::vector<std::pair<ConsentType, ConsentStatus>>;
    EXPECT_EQ(changes, (Changes{{ConsentType::Analytics, ConsentStatus::Granted}}));

    // Repeating the current status adds no entry. After Disconnect the change to Denied is stored
    // but not heard, so the count stays at 1.
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
    subscription.Disconnect();
    consent->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(consent->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
}

TEST_F(SettingsConsentServiceTest, AskingAnswersTheStoredStatesWithoutAView) {
    ff::Settings::SetInt("consent_status_PrivacyPolicy", 2);
    auto task = consent->AskForConsentAsync(ConsentType::Analytics | ConsentType::PrivacyPolicy);
    ASSERT_TRUE(task.IsDone());
    ASSERT_TRUE(task.Result().ConsentsStates().has_value());
    // PrivacyPolicy comes first although the mask names Analytics first. Analytics has no key here
    // and so reads Granted.
    EXPECT_EQ(*task.Result().ConsentsStates(),
              (std::vector<ConsentState>{{ConsentType::PrivacyPolicy, ConsentStatus::Denied},
                                         {ConsentType::Analytics, ConsentStatus::Granted}}));
    auto unsupported = consent->AskForConsentAsync(static_cast<ConsentType>(64));
    EXPECT_EQ(unsupported.Result().Error(),
              std::optional<std::string>("Unable to ask for consent. Unsupported consent type."));
    EXPECT_TRUE(consent->OpenConsentManagementAsync().Result().Error().has_value());
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace Orvane::test
