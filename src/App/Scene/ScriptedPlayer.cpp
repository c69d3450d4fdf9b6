/*
 * Plays the game through touches: it runs engine frames, finds widgets and scene objects, and
 * turns them into gestures made by hand_. Most touches pass through BeforeTouch, which waits
 * first, then through Play, which feeds the gesture to the touch input or the shared relay and
 * runs its frames. Time passes only through Frames, which also answers ads when the player is set
 * to do so, so any wait can close an ad on the way. The crafting and fight methods build on these
 * and judge success by reading the game managers after the touch. They expect their stage's
 * manager to exist already.
 */
#include "App/Scene/ScriptedPlayer.h"

#include <utility>
#include <vector>

#include "App/Scene/FightAutoplay.h"
#include "Game/Battle/FightGameplayManager.h"
#include "Game/Crafting/DropPaintingGameplayManager.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigurePackageShoppingManager.h"
#include "Game/Crafting/FigurePartsMergingGameplayManager.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/UI.h"

namespace ff::app {
namespace {

constexpr float kMostAdSeconds = 60;      // real time an ad may cover the game
constexpr float kHouseAdLookSeconds = 1;  // real time a player looks at a house ad first
constexpr int kPackageSwipes = 12;        // tears tried before the package counts as stuck

GamePlayManager* Game() {
    return GamePlayManager::Instance();
}

ScriptedPlayer::GestureRelay& Relay() {
    // One relay for all players, made on first use and empty until RelayGestures fills it.
    static ScriptedPlayer::GestureRelay relay;
    return relay;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(Engine& engine, PlayerDef def)
    : engine_(engine), def_(def), hand_(def.style, def.seed) {}

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

void ScriptedPlayer::Frames(int n) {
    for (int i = 0; i < n && !Quitting(); ++i) {
        if (hand_.IsHuman())
            engine_.Step(hand_.FrameTime(engine_.config().headlessDeltaTime));
        else
            engine_.Step();
        // Closing an ad plays a tap, which runs frames of its own, so a call may run more than `n`
        // frames.
        if (def_.answerAds) AnswerAd();
    }
}

void ScriptedPlayer::Seconds(float seconds) {
    // The condition never holds, so only the clock, the frame limit or a quit ends the wait.
    WaitUntil([] { return false; }, seconds);
}

bool ScriptedPlayer::WaitUntil(const std::function<bool()>& done, float seconds) {
    const float until = Time::time() + seconds;
    const float step = engine_.config().headlessDeltaTime;
    // Frames beyond the game time: a full-screen ad stops the game clock.
    const int most = static_cast<int>((seconds + kMostAdSeconds) / step);
    // The frame limit ends the loop if the game clock never moves again. With a step of 0.02 and
    // `seconds` at 1 it is about 3050 frames, where the game time alone needs about 50.
    for (int i = 0; i < most && Time::time() < until && !Quitting(); ++i) {
        if (done()) return true;
        Frames(1);
    }
    // Asked once more, since the last frame run may have fulfilled it; with `seconds` at zero this
    // is the only check.
    return done();
}

bool ScriptedPlayer::WaitForNoAd() {
    // Measured in real time, because the game clock may stand still under the ad.
    const double until = Time::RealtimeSinceStartup() + kMostAdSeconds;
    while (!Ad().name.empty() && Time::RealtimeSinceStartup() < until && !Quitting()) Frames(1);
    return Ad().name.empty();
}

bool ScriptedPlayer::Quitting() {
    return Application::IsQuitRequested();
}

void ScriptedPlayer::AnswerAd() {
    if (answering_) return;
    const FullScreenAd ad = Ad();
    if (!ad.closeButton) return;
    if (ad.isHouseAd) {
        // Nothing counts down on a house ad: a player looks at it a moment, then closes it.
        if (adSeen_.Get() != ad.closeButton) {
            // A different close button counts as a new ad and starts the look time again.
            adSeen_ = ad.closeButton;
            adSeenAt_ = Time::RealtimeSinceStartup();
        }
        if (Time::RealtimeSinceStartup() - adSeenAt_ < kHouseAdLookSeconds) return;
    }
    // The tap comes back here through Frames and also passes BeforeTouch. The flag turns both
    // away; without it the tap would wait for the very ad it is meant to close.
    answering_ = true;
    TapWidget(ad.closeButton);
    answering_ = false;
}

// ---------------------------------------------------------------------------------------------
// Touches
// ---------------------------------------------------------------------------------------------

void ScriptedPlayer::BeforeTouch() {
    if (answering_) return;  // closing the ad that is up
    // The reaction comes before the ad check, so an ad that appears during the pause is still
    // noticed.
    if (hand_.IsHuman()) Seconds(hand_.ReactionSeconds());
    if (def_.answerAds) WaitForNoAd();
}

void ScriptedPlayer::RelayGestures(GestureRelay relay) {
    Relay() = std::move(relay);
}

void ScriptedPlayer::Play(const TouchScript& script, int after) {
    if (Relay()) {
        Relay()(script);
        Frames(after);
        return;
    }
    Input::PlayScript(script);
    // PlayScript leaves the frames to be run here: a last touch at frame 20 with `after` at 2
    // makes 22. The relay branch runs only `after`, as the relay has already run the gesture
    // itself.
    Frames(script.LastFrame() + after);
}

void ScriptedPlayer::TapAt(Vector2 screen) {
    BeforeTouch();
    Play(hand_.Tap(screen), 3);
}

bool ScriptedPlayer::TapWidget(GameObject* widget) {
    Handle<GameObject> kept = widget;  // the wait before the touch may take it away
    BeforeTouch();
    return TapWidgetNow(kept.Get());
}

bool ScriptedPlayer::TapWidgetNow(GameObject* widget) {
    auto* rect =
        widget && widget->activeInHierarchy() ? widget->GetComponent<RectTransform>() : nullptr;
    if (!rect) return false;
    Play(hand_.Tap(hand_.PointIn(rect->ScreenRect())), 3);
    return true;
}

bool ScriptedPlayer::Tap(const std::string& name) {
    BeforeTouch();  // then looks the widget up: an ad that was up may have changed the screen
    return TapWidgetNow(engine_.scene().Find(name));
}

bool ScriptedPlayer::TapWhenReady(const std::string& name, float seconds) {
    auto ready = [&] {
        GameObject* o = engine_.scene().Find(name);
        if (!o || !o->activeInHierarchy()) return false;
        // A parent's scale shrinks the widget too, so the scales multiply up the chain: a button
        // at 1 in a panel at 0.5 gives 0.5 and is not ready yet.
        float scale = 1;
        for (Transform* t = &o->transform(); t; t = t->parent()) scale *= t->localScale().x;
        if (scale < 0.9f) return false;
        auto* b = o->GetComponent<Button>();
        return !b || b->interactable();
    };
    // Tap waits and looks the name up again, so it can still fail after the widget was ready.
    return WaitUntil(ready, seconds) && Tap(name);
}

void ScriptedPlayer::Drag(Vector2 from, Vector2 to, int frames, int hold) {
    BeforeTouch();
    Play(hand_.Drag(from, to, frames, hold));
}

bool ScriptedPlayer::Shows(const std::string& name) const {
    GameObject* o = engine_.scene().Find(name);
    return o && o->activeInHierarchy();
}

// ---------------------------------------------------------------------------------------------
// Crafting
// ---------------------------------------------------------------------------------------------

bool ScriptedPlayer::SelectHolder(CardHolder& holder) {
    TapAt(hand_.AimAt(*holder.gameObject(), 1.0f));
    auto* shop = Game() ? Game()->FigurePackageShoppingManager.Get() : nullptr;
    // Compared with this holder, so a tap that selected another one returns false.
    return shop && shop->SelectedCardHolder.Get() == &holder;
}

void ScriptedPlayer::SwipePackages() {
    // Across the front package, left to right, as a finger pushes it away.
    Drag(hand_.Near(Hand::FromReference({300, 1000}), 40),
         hand_.Near(Hand::FromReference({800, 1000}), 40), 5, 1);
    Seconds(0.8f);  // the front package slides away
}

bool ScriptedPlayer::OpenPackage() {
    auto* opening = Game()->FigurePackageOpeningGameplayManager.Get();
    for (int i = 0; i < kPackageSwipes; ++i) {
        Drag(hand_.Near(Hand::FromReference({200, 960}), 60),
             hand_.Near(Hand::FromReference({900, 960}), 60), 30, 1);
        // Read after each swipe has been played out; no current package counts as not open yet.
        if (opening->CurrentFigurePackage && opening->CurrentFigurePackage->IsOpened) {
            Seconds(2.0f);
            return true;
        }
    }
    return false;
}

bool ScriptedPlayer::MergeAllParts() {
    auto* merging = Game()->FigurePartsMergingGameplayManager.Get();
    // A part that cannot be selected yet is skipped and gets another chance in a later round. The
    // inner loop walks a copy, since each drag runs game frames in which the list may change.
    for (int round = 0; round < 4 && merging->IsActive; ++round)
        for (const auto& part : std::vector(merging->MergeableFigureParts)) {
            if (!merging->IsActive) break;
            if (!part || !part->IsSelectable || !part->gameObject()->activeInHierarchy()) continue;
            const Vector3 platform = merging->MergingPreview->transform().position();
            Drag(hand_.AimAt(*part->gameObject(), 0),
                 hand_.Near(Hand::ScreenOf(platform + Vector3{0, 0.7f, -0.4f}), 15), 20);
            Seconds(1.5f);
        }
    Seconds(1.0f);
    return !merging->IsActive;
}

void ScriptedPlayer::PaintPart(size_t pot, const PaintableFigurePart& part) {
    auto* painting = Game()->DropPaintingGameplayManager.Get();
    const Vector2 potAt = hand_.AimAt(*painting->ColorDropPalettes[pot]->gameObject(), 0);
    // The drop floats above the finger: the finger goes as far below the part.
    const Vector2 partAt = hand_.AimAt(*part.gameObject(), 0);
    const Vector2 aim = painting->AimPoint(partAt);
    // Mirrors the drop's lift below the part: with the part at y 800 and the aim point at 920, the
    // finger stops at 680 and the drop floats near 800.
    Drag(potAt, {partAt.x, partAt.y - (aim.y - partAt.y)}, 20);
    Seconds(0.5f);
}

void ScriptedPlayer::PoseEachPose() {
    auto* posing = Game()->FigurePosingGameplayManager.Get();
    // The current pose is asked for anew each time, so a drag that missed is repeated; eight drags
    // at most.
    for (int i = 0; i < 8 && posing->IsActive; ++i) {
        FigurePose* pose = posing->CurrentPose();
        if (!pose) break;
        Drag(hand_.AimAt(*pose->HoldObject, 0),
             hand_.Near(Hand::ScreenOf(pose->GetHoldObjectTargetPos(true)), 6), 40, 30);
        Seconds(1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// The fight
// ---------------------------------------------------------------------------------------------

bool ScriptedPlayer::PlayFight(float seconds, const std::function<void()>& playersTour) {
    bool playersTourSeen = false;
    const float until = Time::time() + seconds;
    const float step = engine_.config().headlessDeltaTime;
    // Twice the frames the game time needs, so the loop also ends when the clock stands still: 60
    // seconds at a step of 0.02 give about 6000.
    const int most = static_cast<int>(2 * seconds / step);
    for (int frames = 0; Time::time() < until && frames < most && !Quitting();) {
        FightGameplayManager* fight = FightGameplayManager::Instance();
        if (!fight || !Game()) return false;
        // An end time alone is not enough: the fight is played on until GameState is clear as
        // well.
        if (fight->FightEndTime >= 0 && !Game()->GameState) return true;
        if (!playersTourSeen && fight->TourStatus == FightGameplayManager::TourStatuses::Player) {
            playersTourSeen = true;
            if (playersTour) playersTour();
        }
        std::optional<TouchScript> gesture;
        // Under an ad no gesture is made; the single frame run below lets AnswerAd deal with it.
        if (!def_.answerAds || Ad().name.empty()) gesture = NextFightGesture(hand_);
        if (gesture) {
            Play(*gesture);
            // Matches what Play runs: the gesture up to its last touch and the two frames it adds
            // by default.
            frames += gesture->LastFrame() + 2;
        } else {
            Frames(1);
            ++frames;
        }
    }
    return false;
}

}  // namespace ff::app
