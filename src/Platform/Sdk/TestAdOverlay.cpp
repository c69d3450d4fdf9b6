/*
 * Builds the test ads as UI objects in code and turns button presses or elapsed time into
 * callbacks. Show stores the setup and the start time, then builds the canvas; from then on Update
 * recomputes the countdown from the real clock, refreshes the label and the close button, and
 * closes the ad itself when the setup asks for that. Manual and automatic closing both go through
 * PressClose, so the same closing rule holds for both. The banner is a single hidden strip,
 * created once and then only switched on and off.
 */
#include "Platform/Sdk/TestAdOverlay.h"

#include <cmath>

#include "Platform/UI/UI.h"

namespace ff::sdk {
namespace {

constexpr int kSortingOrder = 29000;  // above the game, below the privacy popup
constexpr Vector2 kBannerSize{1080, TestBannerOverlay::Height};

// These function-local statics hold handles, not owning pointers: the scene objects own the
// components, and callers test Get() for null.
Handle<TestAdOverlay>& CurrentOverlay() {
    static Handle<TestAdOverlay> current;
    return current;
}
Handle<TestBannerOverlay>& CurrentBanner() {
    static Handle<TestBannerOverlay> current;
    return current;
}

RectTransform* AddRect(GameObject* parent, const char* name, Vector2 position, Vector2 size) {
    auto* rect = GameObject::Create(name, parent)->AddComponent<RectTransform>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

Text* AddText(GameObject* parent, const char* name, const std::string& text, float size,
              Color color, Vector2 position, Vector2 box) {
    auto* label = AddRect(parent, name, position, box)->gameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetRaycastTarget(false);
    return label;
}

GameObject* AddCanvas(GameObject* root, int order) {
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->SetSortingOrder(order);
    root->DontDestroyOnLoad();
    return root;
}

}  // namespace

// A closed overlay is no longer reported, even if its object has not gone yet, so a caller never
// gets an ad that has already answered.
TestAdOverlay* TestAdOverlay::Current() {
    TestAdOverlay* overlay = CurrentOverlay().Get();
    return overlay && !overlay->closed_ ? overlay : nullptr;
}

TestAdOverlay* TestAdOverlay::Show(Setup setup) {
    auto* overlay = GameObject::Create(ObjectName)->AddComponent<TestAdOverlay>();
    // The setup and the start time must be in place before Build, because Build ends with a call
    // to Update, which reads both.
    overlay->setup_ = std::move(setup);
    overlay->shownAt_ = Time::RealtimeSinceStartup();
    overlay->Build();
    CurrentOverlay() = overlay;
    return overlay;
}

void TestAdOverlay::Build() {
    GameObject* root = AddCanvas(gameObject(), kSortingOrder);
    bool rewarded = setup_.kind == TestAdKind::Rewarded;

    RectTransform* screen = AddRect(root, "Ad", {}, {});
    screen->Stretch();
    screen->gameObject()->AddComponent<Image>()->SetColor(rewarded ? Color::FromHex(0x3B1F5C)
                                                                   : Color::FromHex(0x14425E));
    // The button listeners hold a handle and look the overlay up at each press, so a press that
    // arrives after the object is gone does nothing.
    Handle<TestAdOverlay> self = this;
    auto* adButton = screen->gameObject()->AddComponent<Button>();
    adButton->pressedColor = Color::White();
    adButton->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressAd();
    });

    AddText(root, "Title", rewarded ? "Test rewarded video" : "Test interstitial", 86,
            Color::White(), {0, 420}, {1000, 140});
    AddText(root, "Placement", "placement: " + (setup_.placement.empty() ? "-" : setup_.placement),
            44, Color::FromHex(0xC8D2E0), {0, 280}, {1000, 80});
    countdown_ = AddText(root, "Countdown", "", 64, Color::FromHex(0xFFD166), {0, 0}, {1000, 120})
                     ->gameObject();

    RectTransform* close = AddRect(root, "Close Button", {-90, -90}, {130, 130});
    close->SetAnchor({1, 1});
    close->gameObject()->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
    auto* closeButton = close->gameObject()->AddComponent<Button>();
    closeButton->onClick().AddListener([self] {
        if (auto* o = self.Get()) o->PressClose();
    });
    AddText(close->gameObject(), "Label", "X", 70, Color::White(), {}, {130, 130});
    closeButton_ = close->gameObject();
    // Sets the countdown text and the close button's state at once instead of leaving them blank
    // until the first frame.
    Update();
}

// Derived from the start time instead of being counted down, so uneven frames add no drift. With 5
// seconds set, 2 seconds after showing gives 3, and 7 seconds after gives 0, not -2.
double TestAdOverlay::SecondsLeft() const {
    double left = setup_.seconds - (Time::RealtimeSinceStartup() - shownAt_);
    return left > 0 ? left : 0;
}

bool TestAdOverlay::CanClose() const {
    return !closed_ && (setup_.kind == TestAdKind::Rewarded || SecondsLeft() <= 0);
}

void TestAdOverlay::Update() {
    if (closed_) return;
    double left = SecondsLeft();
    bool rewarded = setup_.kind == TestAdKind::Rewarded;
    if (auto* text = countdown_ ? countdown_->GetComponent<Text>() : nullptr) {
        // Rounded up so that the label does not show 0 while time remains: 4.2 seconds left reads
        // 5, and 0.1 reads 1.
        int whole = static_cast<int>(std::ceil(left));
        if (rewarded)
            text->SetText(left > 0 ? "Reward in " + std::to_string(whole) + " s" : "Reward earned");
        else
            text->SetText(left > 0 ? "Close in " + std::to_string(whole) + " s" : "");
    }
    if (auto* button = closeButton_ ? closeButton_->GetComponent<Button>() : nullptr)
        button->SetInteractable(CanClose());

    double shownFor = Time::RealtimeSinceStartup() - shownAt_;
    // With CloseEarly, a 15-second rewarded video and a 1-second early close, the second branch
    // fires about 1 second in, with 14 left. It requires time left because a close after the
    // countdown would count as watched. With None no branch matches and the ad waits for a tap.
    if (setup_.answer == OverlayAnswer::WatchToEnd && left <= 0)
        PressClose();
    else if (setup_.answer == OverlayAnswer::CloseEarly && rewarded &&
             shownFor >= setup_.closeEarlyAfterSeconds && left > 0)
        PressClose();
    else if (setup_.answer == OverlayAnswer::CloseEarly && !rewarded && left <= 0)
        PressClose();  // an interstitial cannot be left before its countdown ends
}

void TestAdOverlay::PressClose() {
    if (!CanClose()) return;
    Close();
}

void TestAdOverlay::PressAd() {
    if (!closed_ && setup_.clicked) setup_.clicked();
}

void TestAdOverlay::Close() {
    // Set first, so that Update, PressClose and PressAd all do nothing from here on and the ad
    // reports its end only once.
    closed_ = true;
    bool watched = SecondsLeft() <= 0;
    // Moved out of the component before Destroy, so the call below does not depend on the object
    // still existing. It runs last, when Current() already returns null, so the callback can tell
    // that no ad is up.
    auto closed = std::move(setup_.closed);
    Destroy(gameObject());
    if (closed) closed(watched);
}

TestBannerOverlay* TestBannerOverlay::Current() {
    return CurrentBanner().Get();
}

TestBannerOverlay* TestBannerOverlay::Create(std::string adUnitId, std::function<void()> clicked) {
    // There is one banner at a time: a second call returns the existing strip and ignores the new
    // id and callback.
    if (auto* existing = Current()) return existing;
    // One below the full-screen ads, so an interstitial or rewarded video covers the banner.
    GameObject* root = AddCanvas(GameObject::Create(ObjectName), kSortingOrder - 1);
    auto* banner = root->AddComponent<TestBannerOverlay>();
    banner->clicked_ = std::move(clicked);
    // The strip is anchored to the middle of the bottom edge and raised by half its height, 85 of
    // 170 units.
    RectTransform* strip = AddRect(root, "Strip", {0, kBannerSize.y / 2}, kBannerSize);
    strip->SetAnchor({0.5f, 0});
    strip->gameObject()->AddComponent<Image>()->SetColor(Color::FromHex(0xF4F1E8));
    Handle<TestBannerOverlay> self = banner;
    auto* button = strip->gameObject()->AddComponent<Button>();
    button->onClick().AddListener([self] {
        if (auto* b = self.Get()) b->PressBanner();
    });
    AddText(strip->gameObject(), "Label", "Test banner  " + adUnitId, 46, Color::FromHex(0x1B2233),
            {}, kBannerSize);
    CurrentBanner() = banner;
    // The banner starts hidden; SetVisible(true) is what brings it up.
    root->SetActive(false);
    return banner;
}

void TestBannerOverlay::SetVisible(bool visible) {
    gameObject()->SetActive(visible);
}
bool TestBannerOverlay::IsVisible() const {
    return gameObject()->activeSelf();
}
void TestBannerOverlay::PressBanner() {
    if (clicked_) clicked_();
}

}  // namespace ff::sdk
