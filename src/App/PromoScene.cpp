#include "App/PromoScene.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "App/PromoSceneServer.h"

#include "Core/Core.h"
#include "CrossPromotion/CrossPromoService.h"
#include "Platform/Android/WebViewAdStandIn.h"
#include "Platform/Engine/Application.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/Time.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

namespace CP = Orvane::CrossPromotion;

class PromoShowcase final : public Component {
  public:
    void Start() override {
        std::string url;
        server_ = StartPromoSceneServer(url);
        if (url.empty()) return;
        Debug::Log("promo: server " + url);
        startedAt_ = std::chrono::steady_clock::now();
        startedAtEngine_ = Time::RealtimeSinceStartup();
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
        WaitForTheServerWhileHeadless();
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

    void OnDestroy() override { server_.reset(); }

  private:
    // Headless frames run far ahead of the real clock, and the server answers on the real
    // one: a short run would end before the queue and the creatives came back. Until both ads
    // are up, a headless frame waits for the real clock to catch up with the engine's, as a
    // window's frames would; a server that never answers is not waited for past a while.
    void WaitForTheServerWhileHeadless() const {
        using namespace std::chrono;
        constexpr auto kLongestWait = seconds(5);
        if (!Application::IsHeadless() || (interstitial_ && banner_)) return;
        const auto now = steady_clock::now();
        if (now - startedAt_ > kLongestWait) return;
        const duration<double> ahead =
            duration<double>(Time::RealtimeSinceStartup() - startedAtEngine_) - (now - startedAt_);
        if (ahead > duration<double>::zero())
            std::this_thread::sleep_for(std::min(duration_cast<microseconds>(ahead),
                                                 duration_cast<microseconds>(milliseconds(50))));
    }

    template <class Ad>
    void Show(const std::shared_ptr<Ad>& ad, const char* format) {
        if (!ad) return;
        std::string line = std::string("promo: ") + format + " " +
                           ad->CurrentlyDisplayedAdInfo().promotedAppId + " shown";
        // Subscribing comes before Show, so a Shown event raised during that call is still logged.
        // The line is captured by value because it has to outlive this function.
        connections_.push_back(ad->Shown.Subscribe([line] { Debug::Log(line); }));
        ad->Show();
    }

    static constexpr int kInterstitialFrames = 240;  // four seconds at 60 frames a second
    int framesShown_ = 0;
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    double startedAtEngine_ = 0;
    std::shared_ptr<void> server_;  // a test server of the scene's own, stopped with it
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
    // Anchor and pivot both sit at the top centre, so the title's upper edge lies 60 units below
    // the canvas top and its lower edge at 180.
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
