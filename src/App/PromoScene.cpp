#include "App/PromoScene.h"

#include <memory>

#include "App/PromoServerProcess.h"

#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Storage/Directories.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

namespace CP = Orvane::CrossPromotion;

class PromoShowcase final : public Component {
  public:
    void Start() override {
        std::string url = PromoServerUrl();
        if (url.empty()) {
            server_ = std::make_unique<PromoServerProcess>();
            std::string error;
            if (!server_->Start(Directories::Data() + "/promo_server", error)) {
                Debug::LogError("promo: the test server did not start: " + error);
                server_.reset();
                return;
            }
            url = server_->Url();
        }
        Debug::Log("promo: server " + url);
        auto service = Orvane::Core::GetService<CP::CrossPromoService>();
        if (!server_ && service) return;  // the program pointed it at the named server
        PointHouseAdsAt(url);
        RegisterHouseAds();
        // Already running on the shipped configuration: a restart reads the new nodes and
        // asks the scene's server for the queue.
        if (service && service->IsInitialized()) {
            service->Deinitialize();
            service->Initialize();
        }
    }

    void Update() override {
        auto service = Orvane::Core::GetService<CP::CrossPromoService>();
        if (!service || !service->IsInitialized()) return;
        if (!interstitial_ && service->IsAdAvailable(CP::AdUnit::Interstitial))
            Show(interstitial_ = service->GetAd<CP::Interstitial>(), "interstitial");
        if (!banner_ && service->IsAdAvailable(CP::AdUnit::Banner))
            Show(banner_ = service->GetAd<CP::Banner>(), "banner");
        // The interstitial closes by itself after a while, leaving the banner to be seen.
        auto* overlay =
            ff::android::WebViewAdOverlay::Current(ff::android::WebViewAdFormat::Interstitial);
        if (!overlay) return;
        if (++framesShown_ == kInterstitialFrames) {
            overlay->PressClose();
            Debug::Log("promo: interstitial closed");
        }
    }

    void OnDestroy() override {
        if (server_) server_->Stop();
    }

  private:
    template <class Ad>
    void Show(const std::shared_ptr<Ad>& ad, const char* format) {
        if (!ad) return;
        std::string line = std::string("promo: ") + format + " " +
                           ad->CurrentlyDisplayedAdInfo().promotedAppId + " shown";
        connections_.push_back(ad->Shown.Subscribe([line] { Debug::Log(line); }));
        ad->Show();
    }

    static constexpr int kInterstitialFrames = 240;  // four seconds at 60 frames a second
    int framesShown_ = 0;
    std::unique_ptr<PromoServerProcess> server_;
    std::shared_ptr<CP::Interstitial> interstitial_;
    std::shared_ptr<CP::Banner> banner_;
    std::vector<Connection> connections_;
};

void BuildPromoScene(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    canvas->AddComponent<Canvas>();
    GameObject* backdrop = GameObject::Create("Backdrop", canvas);
    auto* rect = backdrop->AddComponent<RectTransform>();
    rect->Stretch();
    backdrop->AddComponent<Image>()->SetColor(Color::FromHex(0x22303F));
    GameObject* title = GameObject::Create("Title", canvas);
    auto* titleRect = title->AddComponent<RectTransform>();
    titleRect->SetAnchor({0.5f, 1});
    titleRect->SetPivot({0.5f, 1});
    titleRect->SetAnchoredPosition({0, -60});
    titleRect->SetSizeDelta({1000, 120});
    auto* text = title->AddComponent<Text>();
    text->SetText("House ads");
    text->SetFontSize(72);
    text->SetColor(Color::White());
    scene.CreateObject("Promo Showcase")->AddComponent<PromoShowcase>();
}

}  // namespace

void RegisterPromoScene() {
    SceneManager::RegisterScene(kPromoSceneName, BuildPromoScene);
}

}  // namespace ff::app
