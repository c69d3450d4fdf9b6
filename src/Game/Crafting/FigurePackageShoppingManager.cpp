/*
 * Runs the shop stage as a chain of touches and button calls. A ray from the touch finds a holder,
 * a buy call checks the gold or plays a video, and the camera then moves in on that holder's
 * stack, where drags flip packages from front to back. Entering the selection costs nothing; gold
 * leaves when a package is picked, in the same transaction that records the figure. IsActive,
 * IsInPackageSelectingCase and waitingForVideo_ gate the steps, so calls that arrive in the wrong
 * state return early. Tween and video callbacks hold handles and check them before use.
 */
#include "Game/Crafting/FigurePackageShoppingManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigureIdentity.h"
#include "Game/Crafting/FigurePackageOpeningGameplayManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Engine/Application.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace {

using ff::GameObject;
using HapticType = HapticManager::HapticType;

constexpr const char* kRewardedPlacement = "BuyPackageRewarded";
constexpr float kPulseScale = 1.1f;
constexpr float kPulseHalfCycle = 0.5f;

// Ignores an empty handle, so callers can pass scene references that were not set.
void SetActive(const ff::Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CardHolder

int CardHolder::Price() const {
    // Read from the template, not from a stacked package, so the price is known even while the
    // stack is empty. Without a template or a FigurePackage on it, the price is 0.
    const FigurePackage* p = FigurePackageTemplate
                                 ? FigurePackageTemplate->PrototypeComponent<FigurePackage>()
                                 : nullptr;
    return p ? p->Price : 0;
}

bool CardHolder::IsOnlyRewarded() const {
    const FigurePackage* p = FigurePackageTemplate
                                 ? FigurePackageTemplate->PrototypeComponent<FigurePackage>()
                                 : nullptr;
    return p && p->IsOnlyRewarded;
}

ff::Vector3 CardHolder::LocalSlot(size_t index) const {
    // With the default offset of 0.25 in z, index 3 lies 0.75 behind the first slot. Without
    // FirstPackagePos the stack starts at the holder's own origin.
    const ff::Vector3 first =
        FirstPackagePos ? FirstPackagePos->transform().localPosition() : ff::Vector3{};
    return first + OffsetBetweenPackages * static_cast<float>(index);
}

void CardHolder::Initialize() {
    // Start calls this too, and a second run would draw new kinds for packages that already show
    // one.
    if (filled_) return;
    filled_ = true;
    // Packages already listed are kept as they are; the template only fills an empty stack.
    if (FigurePackages.empty() && FigurePackageTemplate) {
        const ff::Transform* first = FirstPackagePos ? &FirstPackagePos->transform() : nullptr;
        for (int i = 0; i < PackageCount; ++i) {
            GameObject* object = FigurePackageTemplate->Instantiate(gameObject());
            ff::Transform& t = object->transform();
            if (first) {
                t.SetLocalRotation(first->localRotation());
                t.SetLocalScale(first->localScale());
            }
            t.SetLocalPosition(LocalSlot(static_cast<size_t>(i)));
            if (auto* package = object->GetComponent<FigurePackage>())
                FigurePackages.emplace_back(package);
        }
    }
    const FigureSO* previous = nullptr;
    for (size_t i = 0; i < FigurePackages.size(); ++i) {
        // A fresh copy per package: only the neighbour's kind is left out.
        std::vector<const FigureSO*> kinds = PossibleFigureSOs;
        // Given kinds A, B and C after a neighbour of kind B, the draw is between A and C. With a
        // single possible kind nothing is removed, as the list would end up empty.
        if (i > 0 && kinds.size() > 1) std::erase(kinds, previous);
        const FigureSO* kind =
            kinds.empty()
                ? nullptr
                : kinds[static_cast<size_t>(ff::Random::Range(0, static_cast<int>(kinds.size())))];
        if (FigurePackages[i]) FigurePackages[i]->ShowKind(kind);
        previous = kind;
    }
    if (ff::TextMesh* price = PriceText.Get()) price->SetText(PriceLabel());
}

std::string CardHolder::PriceLabel() const {
    return IsOnlyRewarded() ? GameText::Get("shop_price_video", kVideoPriceText)
                            : Utility::ToPriceText(Price());
}

void CardHolder::Selected() {
    SetActive(SelectedEffectGroup, true);
}
void CardHolder::UnSelected() {
    SetActive(SelectedEffectGroup, false);
}

void CardHolder::UpdateOrder() {
    for (size_t i = 0; i < FigurePackages.size(); ++i)
        if (FigurePackage* p = FigurePackages[i].Get()) {
            // A package may still be sliding from the previous flip. Ending that tween first keeps
            // two moves from pulling at the same transform.
            ff::Tween::Kill(p->transform());
            ff::Tween::LocalMove(p->transform(), LocalSlot(i), kReorderSeconds);
        }
}

// ---------------------------------------------------------------------------------------------
// FigurePackageShoppingManager

void FigurePackageShoppingManager::Initialize() {
    NotifyInitialized();
    // The fight button pulses when the gold does not cover the first holder's price; the other
    // holders are not looked at. The loop count of -1 repeats without end, and Yoyo plays each
    // second half backwards, so a full pulse takes two half cycles, one second.
    if (!CardHolders.empty() && CardHolders.front() &&
        DataManager::Currency() < CardHolders.front()->Price())
        if (GameObject* fight = FightButton.Get()) {
            ff::Tween::Kill(fight->transform());
            ff::Tween::Scale(fight->transform(), kPulseScale, kPulseHalfCycle)
                .SetLoops(-1, ff::LoopType::Yoyo)
                .SetEase(ff::Ease::InOutSine);
        }
    // Opens the stage for choosing a holder, buying and picking. SelectFigurePackage clears it
    // once a purchase has gone through.
    IsActive = true;
    SubscribeTouch(&FigurePackageShoppingManager::OnTouchBegan,
                   &FigurePackageShoppingManager::OnTouchMoved,
                   &FigurePackageShoppingManager::OnTouchEnded);
}

bool FigurePackageShoppingManager::IsPointerOverUIObject() {
    return ff::EventSystem::Current().IsPointerOverUI();
}

void FigurePackageShoppingManager::OnTouchBegan(const TovinTools::TouchInput& touch) {
    isDraggingPackage_ = false;
    // During package selection a touch outside the UI grabs the front package. A touch on the UI
    // falls through to the checks below, which turn it away because IsInPackageSelectingCase is
    // set.
    if (IsInPackageSelectingCase && SelectedFigurePackage &&
        !ff::EventSystem::Current().IsPointerOverUI(touch.ScreenPosition)) {
        ff::Transform& t = SelectedFigurePackage->transform();
        ff::Tween::Kill(t);  // it may still be sliding to the front
        // Put at its resting place before the drag start is stored, or a package caught in
        // mid-slide would be dragged from a position that is not its slot.
        t.SetLocalPosition(SelectedCardHolder ? SelectedCardHolder->LocalSlot(0)
                                              : t.localPosition());
        isDraggingPackage_ = true;
        dragStartPosition_ = t.position();
        dragSeconds_ = 0.0f;
        // The list is never empty during a drag, which OnTouchMoved relies on when it reads the
        // last sample.
        dragSamples_.assign(1, Sample{0.0f, touch.ScreenPosition.x});
        return;
    }
    GamePlayManager* game = GamePlayManager::Instance();
    ff::Camera* camera = Cam ? Cam.Get() : ff::Camera::main();
    if (!game || !game->GameState || IsInPackageSelectingCase || !IsActive || !camera ||
        waitingForVideo_)
        return;
    ff::RaycastHit hit;
    if (!ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit)) return;
    // The collider that was hit may sit on a child of the holder, so the search goes up the
    // parents. Touching the holder already selected does nothing, which keeps the sound and the
    // tutorial step from repeating.
    auto* holder = hit.gameObject->GetComponentInParent<CardHolder>();
    if (!holder || holder == SelectedCardHolder.Get()) return;
    SelectHolder(*holder);
}

void FigurePackageShoppingManager::SelectHolder(CardHolder& holder) {
    Haptic(HapticType::LightImpact);
    SoundManager::Play(SoundEffect::Tap);
    SetActive(CardHolderSelectingPanel, false);
    SetActive(CardHolderSelectedPanel, true);
    if (CardHolder* previous = SelectedCardHolder.Get()) previous->UnSelected();
    SelectedCardHolder = &holder;
    holder.Selected();
    if (ff::Text* price = SelectedCardHolderPriceText.Get()) price->SetText(holder.PriceLabel());
    if (ff::Button* currency = BuyCardWithCurrencyButton.Get())
        currency->gameObject()->SetActive(!holder.IsOnlyRewarded());
    // Needs SelectedCardHolder to be set already, because the currency button is judged by that
    // holder's price.
    RestoreBuyButtons();
    NextTutorialStep();
}

// Puts both buttons back to what the current gold allows. It is the way back whenever a purchase
// attempt ends before the package selection.
void FigurePackageShoppingManager::RestoreBuyButtons() {
    CardHolder* holder = SelectedCardHolder.Get();
    if (ff::Button* video = BuyCardWithRewardedButton.Get()) video->SetInteractable(true);
    if (ff::Button* currency = BuyCardWithCurrencyButton.Get())
        currency->SetInteractable(holder && DataManager::Currency() >= holder->Price());
}

// Starts a purchase but takes no gold: the gold path only checks that the price is covered, and
// SelectFigurePackage charges it later. The video path goes on in one of three callbacks.
void FigurePackageShoppingManager::BuyPackageFromSelectedCardHolder(bool isRewarded) {
    CardHolder* holder = SelectedCardHolder.Get();
    if (!holder || IsInPackageSelectingCase || waitingForVideo_ || !IsActive) return;
    if (!isRewarded && (holder->IsOnlyRewarded() || DataManager::Currency() < holder->Price()))
        return;
    if (ff::Button* b = BuyCardWithCurrencyButton.Get()) b->SetInteractable(false);
    if (ff::Button* b = BuyCardWithRewardedButton.Get()) b->SetInteractable(false);
    // Cleared at each new attempt, so that a video watched earlier cannot make a gold purchase
    // free.
    isBuyingWithRewarded_ = false;
    if (!isRewarded) {
        if (DataManager::Currency() >= holder->Price()) EnterPackageSelection();
        return;
    }
    InGameAdsManager* ads = InGameAdsManager::Instance();
    if (!ads) {
        RestoreBuyButtons();
        return;
    }
    // While this is set, neither another buy nor another holder is accepted, so the holder
    // selected when the video ends is the one it was watched for.
    waitingForVideo_ = true;
    ff::Handle<FigurePackageShoppingManager> self = this;
    ads->WatchRewardAd(
        kRewardedPlacement,
        [self] {
            if (!self) return;
            self->waitingForVideo_ = false;
            // Must be set before the pick, where it turns the charge into 0.
            self->isBuyingWithRewarded_ = true;
            self->EnterPackageSelection();
        },
        [self] {
            // This ending only gives the buttons back; the next one also shows the failed-ad
            // notice.
            if (!self) return;
            self->waitingForVideo_ = false;
            self->RestoreBuyButtons();
        },
        [self] {
            if (!self) return;
            self->waitingForVideo_ = false;
            if (InGameAdsManager* a = InGameAdsManager::Instance()) a->ShowFailedAdInfo();
            self->RestoreBuyButtons();
        });
}

// Clears the shelf down to the chosen holder and moves it and the camera into place. Reached from
// both ways of paying.
void FigurePackageShoppingManager::EnterPackageSelection() {
    CardHolder* holder = SelectedCardHolder.Get();
    if (!holder) return;
    if (ff::Button* b = BuyCardWithCurrencyButton.Get()) b->SetInteractable(false);
    if (ff::Button* b = BuyCardWithRewardedButton.Get()) b->SetInteractable(false);
    SetActive(FightButton, false);
    SetActive(InventoryButton, false);
    Haptic(HapticType::MediumImpact);
    // Set before the camera arrives, so holders cannot be touched during the move. Dragging has to
    // wait for ShowFrontPackage, which sets the package to drag.
    IsInPackageSelectingCase = true;
    SetActive(CardHolderSelectedPanel, false);
    SetActive(CardHolderSelectingPanel, false);
    if (ff::TextMesh* price = holder->PriceText.Get()) price->gameObject()->SetActive(false);
    SetActive(holder->SelectedEffectGroup, false);
    SetActive(holder->VIPEffectGroup, false);
    for (const auto& other : CardHolders) {
        if (!other) continue;
        SetActive(other->Canvas, false);
        if (other.Get() != holder) other->gameObject()->SetActive(false);
    }
    for (const auto& p : holder->FigurePackages)
        if (p) SetActive(p->PreviewSpriteRenderer, true);

    ff::Transform& h = holder->transform();
    ff::Vector3 centre = h.localPosition();
    // Only x changes, so the holder slides sideways to the middle of its parent and keeps its
    // height and depth.
    centre.x = 0;
    ff::Tween::LocalMove(h, centre, kSelectionSeconds).SetEase(ff::Ease::InOutSine);
    ff::Camera* camera = Cam ? Cam.Get() : ff::Camera::main();
    GameObject* anchor = PackageSelectingCamPos.Get();
    ff::Handle<FigurePackageShoppingManager> self = this;
    auto arrived = [self] {
        if (!self) return;
        SetActive(self->PackageSelectingPanel, true);
        self->ShowFrontPackage();
    };
    // With no camera to move or no place to move it to, the selection opens at once instead of
    // waiting for a tween that would never finish.
    if (!camera || !anchor) {
        arrived();
        return;
    }
    ff::Transform& c = camera->transform();
    // Has to come before both camera tweens; between them it would stop the rotation just started.
    // Both last equally long, so the end of the move alone can signal the arrival.
    ff::Tween::Kill(c);
    ff::Tween::Rotate(c, anchor->transform().rotation(), kSelectionSeconds)
        .SetEase(ff::Ease::InOutSine);
    ff::Tween::Move(c, anchor->transform().position(), kSelectionSeconds)
        .SetEase(ff::Ease::InOutSine)
        .OnComplete(arrived);
}

void FigurePackageShoppingManager::ShowFrontPackage() {
    CardHolder* holder = SelectedCardHolder.Get();
    // An empty stack gives no selected package, which hides the picture and makes touches and
    // picks do nothing until a package is back.
    SelectedFigurePackage =
        holder && !holder->FigurePackages.empty() ? holder->FigurePackages.front() : nullptr;
    if (ff::Image* picture = PackagePicture.Get()) {
        FigurePackage* front = SelectedFigurePackage.Get();
        const bool shown = front && front->FigureSO && front->FigureSO->PreviewSprite;
        picture->gameObject()->SetActive(shown);
        if (shown) picture->SetTexture(front->FigureSO->PreviewSprite);
    }
}

void FigurePackageShoppingManager::OnTouchMoved(const TovinTools::TouchInput& touch) {
    if (!isDraggingPackage_) return;
    // The selection can end while the finger is still down, for example when the package is
    // picked.
    if (!IsInPackageSelectingCase || !SelectedFigurePackage) {
        isDraggingPackage_ = false;
        return;
    }
    // Time runs on in frames without movement too, which is how ReleaseSpeed can tell that the
    // finger rested before lifting. Unscaled time keeps the speed independent of the game's time
    // scale.
    dragSeconds_ += ff::Time::UnscaledDeltaTime();
    // Only frames in which the finger moved count: a frame that brought no new position
    // (a still finger, a mouse slower than the frame rate) says nothing about its speed.
    if (touch.ScreenPosition.x != dragSamples_.back().x) {
        // With samples at 0, 0.04, 0.08 and 0.12 and a new one at 0.16, the window starts at 0.06.
        // The sample at 0 is dropped and 0.04 stays, since the next, 0.08, lies inside the window.
        dragSamples_.push_back({dragSeconds_, touch.ScreenPosition.x});
        // Keep one sample at or before the window's start, so that the window is spanned.
        while (dragSamples_.size() > 2 &&
               dragSamples_[1].seconds <= dragSeconds_ - kSwipeSpeedWindow)
            dragSamples_.erase(dragSamples_.begin());
    }
    FollowFinger(touch.ScreenPosition.x - touch.FirstScreenPosition.x);
}

void FigurePackageShoppingManager::FollowFinger(float travel) {
    ff::Camera* camera = Cam ? Cam.Get() : ff::Camera::main();
    FigurePackage* front = SelectedFigurePackage.Get();
    if (!camera || !front) return;
    // The whole travel is added to the fixed start each time, so no error builds up from frame to
    // frame. Keeping y and z leaves the package at its height on the screen and its distance from
    // the camera.
    const ff::Vector3 start = camera->WorldToScreenPoint(dragStartPosition_);
    front->transform().SetPosition(
        camera->ScreenToWorldPoint({start.x + travel, start.y, start.z}));
}

float FigurePackageShoppingManager::ReleaseSpeed() const {
    // One sample means the finger never moved sideways, and there is no time span to divide by.
    if (dragSamples_.size() < 2) return 0.0f;
    const Sample& last = dragSamples_.back();
    // A finger that stopped before it lifted made no flick.
    if (dragSeconds_ - last.seconds > kSwipeStillSeconds) return 0.0f;
    size_t from = 0;  // the latest sample at or before the window's start, else the first
    while (from + 2 < dragSamples_.size() &&
           dragSamples_[from + 1].seconds <= last.seconds - kSwipeSpeedWindow)
        ++from;
    const Sample& first = dragSamples_[from];
    const float seconds = last.seconds - first.seconds;
    // On a screen 1000 pixels wide, 200 pixels in 0.1 seconds give 200 / 1000 / 0.1 = 2 widths per
    // second, enough for a flick. The lower bound of 1 prevents a division by zero.
    const float width = static_cast<float>(std::max(1, ff::Screen::Width()));
    return seconds > 0.0f ? (last.x - first.x) / width / seconds : 0.0f;
}

bool FigurePackageShoppingManager::IsSwipeTaken(const TovinTools::TouchInput& touch) const {
    const ff::Vector2 travel = touch.ScreenPosition - touch.FirstScreenPosition;
    const float length = travel.Length();
    // A travel of 60 across and 80 down has an x share of 0.6 and is refused; 90 across and 40
    // down gives about 0.91 and passes. The length is tested first because a touch without travel
    // would divide by zero.
    if (length <= 0.0f || std::fabs(travel.x) / length < kSwipeHorizontal) return false;
    const float share = std::fabs(travel.x) / static_cast<float>(std::max(1, ff::Screen::Width()));
    // At a width of 1000 pixels, 200 pixels flip at any speed, 100 pixels need a flick, and 30
    // pixels spring back however fast they were.
    if (share >= kSwipeFlipShare) return true;
    const float speed = ReleaseSpeed();
    // A flick counts in the direction it travelled.
    return share >= kSwipeFlickShare && std::fabs(speed) >= kSwipeFlickSpeed &&
           (speed > 0.0f) == (travel.x > 0.0f);
}

void FigurePackageShoppingManager::OnTouchEnded(const TovinTools::TouchInput& touch) {
    if (!isDraggingPackage_) return;
    // Cleared before the other checks, so the drag is over whichever way this returns.
    isDraggingPackage_ = false;
    if (!IsInPackageSelectingCase || !SelectedFigurePackage || !SelectedCardHolder) return;
    if (!IsSwipeTaken(touch)) {
        ReturnFrontPackage();
        return;
    }
    const float travel = touch.ScreenPosition.x - touch.FirstScreenPosition.x;
    // Travel to the right passes -1, which sends the package towards negative x in the holder's
    // space.
    FlipFrontPackage(travel > 0 ? -1.0f : 1.0f);
}

void FigurePackageShoppingManager::ReturnFrontPackage() {
    FigurePackage* front = SelectedFigurePackage.Get();
    CardHolder* holder = SelectedCardHolder.Get();
    if (!front || !holder) return;
    ff::Tween::Kill(front->transform());
    ff::Tween::LocalMove(front->transform(), holder->LocalSlot(0), kSwipeReturnSeconds);
}

void FigurePackageShoppingManager::FlipFrontPackage(float direction) {
    CardHolder* holder = SelectedCardHolder.Get();
    // Fetched now because ShowFrontPackage below makes SelectedFigurePackage point to the next
    // package, while this one still has to be moved.
    FigurePackage* front = SelectedFigurePackage.Get();
    if (!holder || !front) return;
    Haptic(HapticType::MediumImpact);
    SoundManager::Play(SoundEffect::PackageFlip);
    // Taken out before UpdateOrder, so the others close up and this one is not pulled back to a
    // slot. A stack A, B, C, D becomes B, C, D with B at slot 0, and A joins again at slot 3 when
    // its slide ends.
    std::erase(holder->FigurePackages, SelectedFigurePackage);
    holder->UpdateOrder();
    // The next one can be flipped or taken at once, while this one slides to the back.
    ShowFrontPackage();
    ff::Transform& t = front->transform();
    ff::Tween::Kill(t);
    ff::Handle<FigurePackageShoppingManager> self = this;
    ff::Handle<CardHolder> h = holder;
    ff::Handle<FigurePackage> p = front;
    // On from where the finger left it, out to the side.
    ff::Tween::LocalMove(t, holder->LocalSlot(0) + ff::Vector3{kSwipeDistance * direction, 0, 0},
                         CardHolder::kReorderSeconds)
        .OnComplete([self, h, p] {
            if (!self || !h || !p) return;
            h->FigurePackages.push_back(p);
            // Its place at the back is the last slot of the stack, counted from 0.
            p->transform().SetLocalPosition(h->LocalSlot(h->FigurePackages.size() - 1));
            if (!self->SelectedFigurePackage) self->ShowFrontPackage();  // it was the last
        });
    // Only the first flip moves the tutorial on; later ones leave it alone.
    if (!isAtLeastACardSwiped_) NextTutorialStep();
    isAtLeastACardSwiped_ = true;
}

std::string FigurePackageShoppingManager::RecordPurchase(FigureInventoryManager& inventory,
                                                         const FigureSO& kind, int charge) {
    if (DataManager::Currency() < charge) return {};
    // Price, serial number, inventory entry and power are saved as one: a kill in between
    // must neither take the gold without the figure nor hand out a figure for free.
    DataManager::Transaction purchase;
    // The record comes before the charge, so a failed record returns without a commit and the gold
    // stays untouched.
    const std::string id = inventory.CreateFigureRecord(kind);
    if (id.empty()) return {};  // rolls back: no gold is taken
    // A figure paid for by video arrives with a charge of 0 and skips the currency altogether.
    if (charge > 0) {
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->DecreaseCurrency(charge);
        else
            DataManager::SetCurrency(DataManager::Currency() - charge);
    }
    purchase.Commit();
    return id;
}

// Completes the purchase. Everything that can refuse is checked before the tutorial, the gold or
// the phase changes, and the package reaches the opening stage only after the record is saved.
void FigurePackageShoppingManager::SelectFigurePackage() {
    FigurePackage* package = SelectedFigurePackage.Get();
    CardHolder* holder = SelectedCardHolder.Get();
    GamePlayManager* game = GamePlayManager::Instance();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!package || !holder || !IsActive || !game || !inventory || !package->FigureSO) return;
    const int price = holder->Price();
    // Checked again at the pick, since entering the selection reserved no gold. A watched video
    // makes the price irrelevant.
    if (!isBuyingWithRewarded_ && DataManager::Currency() < price) return;
    Haptic(HapticType::MediumImpact);
    if (TutorialManager::IsInTutorialNow()) NextTutorialStep();

    const std::string id =
        RecordPurchase(*inventory, *package->FigureSO, isBuyingWithRewarded_ ? 0 : price);
    if (id.empty()) return;
    SoundManager::Play(SoundEffect::Purchase);
    // Closed only after the purchase is recorded: a refused one leaves the player free to try
    // again, while a second press after success cannot charge twice.
    IsActive = false;
    // Both are set before the phase changes, so whatever reacts to the change already finds the
    // new figure.
    game->CurrentFigureSO = package->FigureSO;
    game->CurrentFigureID = id;
    SetActive(PackageSelectingPanel, false);
    IsInPackageSelectingCase = false;
    game->ChangeGamePhase(GamePhaseNo::Opening);

    std::erase(holder->FigurePackages, SelectedFigurePackage);
    FigurePackageOpeningGameplayManager* opening = Opening.Get();
    GameObject* anchor = opening ? opening->PackageOpeningPos.Get() : nullptr;
    if (!opening) return;
    ff::Transform& t = package->transform();
    // The package may still be sliding to the front, and a running tween would pull it away from
    // the place set below.
    ff::Tween::Kill(t);
    if (anchor) {
        package->gameObject()->SetParent(anchor->parent(), true);
        // Package and anchor share a parent by now, so the anchor's local scale can be copied as
        // it is.
        t.SetRotation(anchor->transform().rotation());
        t.SetPosition(anchor->transform().position());
        t.SetLocalScale(anchor->transform().localScale());
    }
    // From here the opening stage holds the package; it is no longer in the holder's stack.
    opening->CurrentFigurePackage = package;
}
