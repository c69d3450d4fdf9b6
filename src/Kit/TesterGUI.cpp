/*
 * Watches touches for the unlock taps while closed and, once open, only refreshes a status line
 * and leaves taps to the buttons. Update feeds new touches to OnTap, which maps each to a corner
 * and moves unlockProgress_; the last match calls Open, which builds the screen on first use and
 * shows it. Close hides the screen without destroying it, so later openings reuse it. The buttons
 * run the entries of Actions, and RefreshStatus reads readiness from the ads provider.
 */
#include "Kit/TesterGUI.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "Kit/Velkit.h"
#include "Logger/Log.h"
#include "Platform/Input/Input.h"
#include "Platform/UI/UI.h"

namespace kit {
namespace {

// Above the game and its banner, below the full-screen ads it asks for, so that an ad shown
// from here is seen over it.
constexpr int kSortingOrder = 28500;
constexpr ff::Vector2 kButtonSize{760, 118};
constexpr float kButtonGap = 136;
constexpr double kStatusEverySeconds = 0.5;

ff::RectTransform* AddRect(ff::GameObject* parent, const char* name, ff::Vector2 position,
                           ff::Vector2 size) {
    auto* rect = ff::GameObject::Create(name, parent)->AddComponent<ff::RectTransform>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

ff::Text* AddText(ff::GameObject* parent, const char* name, const std::string& text, float size,
                  ff::Vector2 position, ff::Vector2 box) {
    auto* label = AddRect(parent, name, position, box)->gameObject()->AddComponent<ff::Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(ff::Color::White());
    // Labels do not catch taps; otherwise the text drawn over a button could take the press meant
    // for it.
    label->SetRaycastTarget(false);
    return label;
}

struct Action {
    const char* name;   // object name, for tests and scripts
    const char* label;  // what the tester reads
    std::function<void()> run;
};

// What each button does: the facade's own operations, nothing the game would not call.
std::vector<Action> Actions(ff::Handle<TesterGUI> self) {
    // The list order is the order on screen from top to bottom. Build centres the column for eight
    // entries, so adding or removing one means changing the 3.5 there.
    return {
        {"Show Interstitial Button", "Show interstitial",
         [] { Velkit::ShowInterstitial(TesterGUI::Placement); }},
        {"Show Rewarded Button", "Show rewarded video",
         [] { Velkit::ShowRewarded(TesterGUI::Placement); }},
        {"Show Banner Button", "Show banner", [] { Velkit::ShowBanner(); }},
        {"Hide Banner Button", "Hide banner", [] { Velkit::HideBanner(); }},
        {"Crash Message Button", "Crash report: message",
         [] { Velkit::CrashReportLogMessage("Tester overlay: test message"); }},
        {"Crash Exception Button", "Crash report: exception",
         [] {
             Velkit::CrashReportLogException(std::runtime_error("Tester overlay: test exception"));
         }},
        {"Crash Key Button", "Crash report: custom key",
         [] { Velkit::CrashReportSetCustomKey("Tester overlay", std::string("pressed")); }},
        {"Close Tester Button", "Close",
         [self] {
             if (auto* gui = self.Get()) gui->Close();
         }},
    };
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

TesterGUI::Corner TesterGUI::CornerOf(ff::Vector2 point, int screenWidth, int screenHeight) {
    // The shorter side sets the size, so corners are equally large in portrait and landscape. At
    // 1080 x 1920 the square is about 162 pixels, and a tap at (100, 1800) is TopLeft because 1800
    // lies above 1758.
    const float side = CornerShare * static_cast<float>(std::min(screenWidth, screenHeight));
    const bool left = point.x <= side;
    const bool right = point.x >= static_cast<float>(screenWidth) - side;
    const bool bottom = point.y <= side;
    const bool top = point.y >= static_cast<float>(screenHeight) - side;
    if (top && left) return Corner::TopLeft;
    if (top && right) return Corner::TopRight;
    if (bottom && left) return Corner::BottomLeft;
    if (bottom && right) return Corner::BottomRight;
    return Corner::None;
}

bool TesterGUI::IsOpen() const {
    // The handle is empty before the first Open, which counts as closed.
    const ff::GameObject* screen = screen_.Get();
    return screen && screen->activeSelf();
}

void TesterGUI::Open() {
    if (!screen_) Build();
    screen_->SetActive(true);
    // Progress goes back to 0 because OnTap uses it as an index into UnlockSequence, and after the
    // last tap it equals the sequence's length.
    unlockProgress_ = 0;
    RefreshStatus();
    Orvane::Log::Info("Velkit :: tester overlay opened");
}

void TesterGUI::Close() {
    if (auto* screen = screen_.Get()) screen->SetActive(false);
    unlockProgress_ = 0;
}

void TesterGUI::Update() {
    if (IsOpen()) {
        if (ff::Time::RealtimeSinceStartup() >= nextStatusAt_) RefreshStatus();
        return;  // taps now belong to the screen's buttons
    }
    // Only touches that began in this frame count, so a finger held or dragged is one tap.
    for (const ff::Touch& touch : ff::Input::Touches())
        if (touch.phase == ff::TouchPhase::Began) OnTap(touch.position);
}

void TesterGUI::OnTap(ff::Vector2 position) {
    const double now = ff::Time::RealtimeSinceStartup();
    // A slow tap resets the count and is then judged as a possible first tap: 2 s after the last
    // one, top-left gives progress 1 and top-right gives 0. A gap of exactly MaxGapSeconds is
    // still in time.
    if (unlockProgress_ > 0 && now - lastTapAt_ > MaxGapSeconds) unlockProgress_ = 0;
    lastTapAt_ = now;
    const Corner corner = CornerOf(position, ff::Screen::Width(), ff::Screen::Height());
    // Left, left, right, left, right still opens the screen: the second left does not match index
    // 1, but it restarts the count at 1.
    if (corner == UnlockSequence[unlockProgress_])
        ++unlockProgress_;
    else  // a miss; it may still be the first tap of a new try
        unlockProgress_ = corner == UnlockSequence[0] ? 1 : 0;
    if (unlockProgress_ == std::size(UnlockSequence)) Open();
}

void TesterGUI::Build() {
    ff::GameObject* root = ff::GameObject::Create(ScreenName, gameObject());
    root->AddComponent<ff::RectTransform>();
    root->AddComponent<ff::Canvas>()->SetSortingOrder(kSortingOrder);
    screen_ = root;

    // The dimmed backdrop takes the taps that miss a button.
    ff::RectTransform* dim = AddRect(root, "Backdrop", {}, {});
    dim->Stretch();
    dim->gameObject()->AddComponent<ff::Image>()->SetColor({0.05f, 0.07f, 0.1f, 0.88f});
    auto* backdrop = dim->gameObject()->AddComponent<ff::Button>();
    backdrop->pressedColor = ff::Color::White();

    // With eight buttons 136 apart the centres run from 476 down to -476, so the column is centred
    // on 0; the title and the status line sit above it at 666 and 566.
    const float top = 3.5f * kButtonGap;  // the column of buttons sits in the middle
    AddText(root, "Title", "Velkit tester", 72, {0, top + 190}, {1000, 110});
    status_ = AddText(root, "Status", "", 38, {0, top + 90}, {1000, 70})->gameObject();

    float y = top;
    for (Action& action : Actions(this)) {
        ff::RectTransform* rect = AddRect(root, action.name, {0, y}, kButtonSize);
        rect->gameObject()->AddComponent<ff::Image>()->SetColor(ff::Color::FromHex(0x2E5C8A));
        auto* button = rect->gameObject()->AddComponent<ff::Button>();
        button->onClick().AddListener(std::move(action.run));
        AddText(rect->gameObject(), "Label", action.label, 46, {}, kButtonSize);
        y -= kButtonGap;
    }
}

// The provider's own readiness: the mechanisms' answers would also fetch house ads.
void TesterGUI::RefreshStatus() {
    auto* text = status_ ? status_->GetComponent<ff::Text>() : nullptr;
    if (!text) return;
    Velkit* velkit = Velkit::Instance();
    // A missing facade or provider reads as "no" in both readiness fields.
    IAdsProvider* provider = velkit ? velkit->adsProvider() : nullptr;
    std::string status =
        std::string("ads started: ") + YesNo(Velkit::InitializationComplete()) +
        "   interstitial: " + YesNo(provider && provider->IsInterstitialReady(Placement)) +
        "   video: " + YesNo(provider && provider->IsVideoAvailable(Placement));
    // The timer moves on at each refresh, while the label is touched only when the text has
    // changed.
    nextStatusAt_ = ff::Time::RealtimeSinceStartup() + kStatusEverySeconds;
    if (status != statusText_) {
        statusText_ = status;
        text->SetText(status);
    }
}

}  // namespace kit
