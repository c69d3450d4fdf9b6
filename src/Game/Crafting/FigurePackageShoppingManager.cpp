/*
 * Runs the package shop from the touch on a holder to the recorded purchase. Each CardHolder fills
 * its own stack and answers for its price, while the manager tracks one SelectedCardHolder and one
 * SelectedFigurePackage. A touch selects a holder, buying by gold or video leads to
 * EnterPackageSelection, and swipes there send the front package to the back. Gold is taken only
 * when SelectFigurePackage calls RecordPurchase, not when the buy button is pressed. The flags
 * IsActive, IsInPackageSelectingCase and waitingForVideo_ decide which input counts at each point.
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
#include "Game/Flow/TouchManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"

namespace {

using ff::GameObject;
using HapticType = HapticManager::HapticType;

constexpr const char* kRewardedPlacement = "BuyPackageRewarded";
constexpr float kPulseScale = 1.1f;
constexpr float kPulseHalfCycle = 0.5f;

void Haptic(HapticType type) {
    if (HapticManager* h = HapticManager::Instance()) h->GenerateHaptic(type, 0);
}

// Empty handles are skipped, so a scene may leave optional panels and effects unassigned.
void SetActive(const ff::Handle<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void NextTutorialStep() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->NextTutorialStep();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CardHolder

int CardHolder::Price() const {
    // Reads the price from the template itself, so it is known before any package has been
    // created. Without a template the price is 0.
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
    const ff::Vector3 first =
        FirstPackagePos ? FirstPackagePos->transform().localPosition() : ff::Vector3{};
    // Index 0 is the front. With the default offset of 0.25 in z, index 3 lies 0.75 behind the
    // first position.
    return first + OffsetBetweenPackages * static_cast<float>(index);
}

void CardHolder::Initialize() {
    // Start also calls this method, so the flag keeps a second call from picking new kinds for
    // packages already shown.
    if (filled_) return;
    filled_ = true;
    // Packages placed in the holder beforehand are kept; only an empty stack is filled from the
    // template.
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
        // With kinds A, B and C and a neighbour of kind B, the pick is between A and C. The first
        // package has no neighbour and picks from the full list. A single possible kind stays in,
        // as removing it would leave nothing to pick.
        if (i > 0 && kinds.size() > 1) std::erase(kinds, previous);
        const FigureSO* kind =
            kinds.empty()
                ? nullptr
                : kinds[static_cast<size_t>(ff::Random::Range(0, static_cast<int>(kinds.size())))];
        // The kind is null when the holder has no possible kinds, so ShowKind has to accept that.
        if (FigurePackages[i]) FigurePackages[i]->ShowKind(kind);
        previous = kind;
    }
    if (ff::TextMesh* price = PriceText.Get()) price->SetText(PriceLabel());
}

std::string CardHolder::PriceLabel() const {
    return IsOnlyRewarded() ? kVideoPriceText : Utility::ToPriceText(Price());
}

void CardHolder::Selected() {
    SetActive(SelectedEffectGroup, true);
}
void CardHolder::UnSelected() {
    SetActive(SelectedEffectGroup, false);
}

void CardHolder::UpdateOrder() {
    // The place in FigurePackages is the place in the stack. When the front package has been
    // erased, the one that was at index 1 is now at 0 and slides forward by one offset.
    for (size_t i = 0; i < FigurePackages.size(); ++i)
        if (FigurePackage* p = FigurePackages[i].Get()) {
            // A quick second change may come while the last slide is still running; without this,
            // two tweens would pull at the same package.
            ff::Tween::Kill(p->transform());
            ff::Tween::LocalMove(p->transform(), LocalSlot(i), kReorderSeconds);
        }
}

// ---------------------------------------------------------------------------------------------
// FigurePackageShoppingManager

void FigurePackageShoppingManager::Initialize() {
    ++InitializeCount;
    // Pulses the fight button when the gold does not cover the first holder's price; the other
    // holders are not looked at. Having exactly the price is enough to leave the button still.
    if (!CardHolders.empty() && CardHolders.front() &&
        DataManager::Currency() < CardHolders.front()->Price())
        if (GameObject* fight = FightButton.Get()) {
            ff::Tween::Kill(fight->transform());
            // The yoyo goes to 1.1 in half a second and back in another, so one pulse lasts a
            // second. A loop count of -1 repeats it without end.
            ff::Tween::Scale(fight->transform(), kPulseScale, kPulseHalfCycle)
                .SetLoops(-1, ff::LoopType::Yoyo)
                .SetEase(ff::Ease::InOutSine);
        }
    IsActive = true;
    if (auto* touch = TovinTools::TouchManager::Instance()) {
        // Drops the connections of an earlier Initialize, so that one touch is not handled twice.
        touch_.clear();
        touch_.push_back(touch->onTouchBegan.Subscribe(
            [this](const TovinTools::TouchInput& t) { OnTouchBegan(t); }));
        touch_.push_back(touch->onTouchMoved.Subscribe(
            [this](const TovinTools::TouchInput& t) { OnTouchMoved(t); }));
    }
}

void FigurePackageShoppingManager::UnSubscribeTouch() {
    // Works on the touch manager's listeners; touch_ itself is emptied by the next Initialize or
    // by OnDestroy.
    if (auto* touch = TovinTools::TouchManager::Instance()) touch->ClearTouchListeners();
}

bool FigurePackageShoppingManager::IsPointerOverUIObject() {
    return ff::EventSystem::Current().IsPointerOverUI();
}

void FigurePackageShoppingManager::OnTouchBegan(const TovinTools::TouchInput& touch) {
    GamePlayManager* game = GamePlayManager::Instance();
    // Selection stays locked while a video runs: the reward callback opens whichever holder is
    // selected at that moment, so it must still be the one the player chose.
    ff::Camera* camera = Cam ? Cam.Get() : ff::Camera::main();
    if (!game || !game->GameState || IsInPackageSelectingCase || !IsActive || !camera ||
        waitingForVideo_)
        return;
    ff::RaycastHit hit;
    if (!ff::Physics::Raycast(camera->ScreenPointToRay(touch.ScreenPosition), hit)) return;
    // Searches upwards from the object hit, so touching a package or another child of a holder
    // selects the holder too. Touching the selected holder again changes nothing.
    auto* holder = hit.gameObject->GetComponentInParent<CardHolder>();
    if (!holder || holder == SelectedCardHolder.Get()) return;
    SelectHolder(*holder);
}

void FigurePackageShoppingManager::SelectHolder(CardHolder& holder) {
    Haptic(HapticType::LightImpact);
    SetActive(CardHolderSelectingPanel, false);
    SetActive(CardHolderSelectedPanel, true);
    if (CardHolder* previous = SelectedCardHolder.Get()) previous->UnSelected();
    // Has to be set before RestoreBuyButtons, which reads the price from the selected holder.
    SelectedCardHolder = &holder;
    holder.Selected();
    if (ff::Text* price = SelectedCardHolderPriceText.Get()) price->SetText(holder.PriceLabel());
    if (ff::Button* currency = BuyCardWithCurrencyButton.Get())
        currency->gameObject()->SetActive(!holder.IsOnlyRewarded());
    RestoreBuyButtons();
    NextTutorialStep();
}

void FigurePackageShoppingManager::RestoreBuyButtons() {
    CardHolder* holder = SelectedCardHolder.Get();
    if (ff::Button* video = BuyCardWithRewardedButton.Get()) video->SetInteractable(true);
    // The currency button needs a selected holder and at least its price in gold, whereas the
    // video button is always enabled again.
    if (ff::Button* currency = BuyCardWithCurrencyButton.Get())
        currency->SetInteractable(holder && DataManager::Currency() >= holder->Price());
}

// Starts a purchase but charges nothing. With gold it goes straight to the package selection; with
// a video it waits for one of the three callbacks below.
void FigurePackageShoppingManager::BuyPackageFromSelectedCardHolder(bool isRewarded) {
    CardHolder* holder = SelectedCardHolder.Get();
    if (!holder || IsInPackageSelectingCase || waitingForVideo_ || !IsActive) return;
    if (!isRewarded && (holder->IsOnlyRewarded() || DataManager::Currency() < holder->Price()))
        return;
    // Both buttons are locked at once to keep a second press out. Each path that does not lead on
    // to the selection has to call RestoreBuyButtons.
    if (ff::Button* b = BuyCardWithCurrencyButton.Get()) b->SetInteractable(false);
    if (ff::Button* b = BuyCardWithRewardedButton.Get()) b->SetInteractable(false);
    // Clears the mark of an earlier video, which would make a purchase with gold free of charge in
    // SelectFigurePackage.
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
    // Set before the call, so that a callback arriving at once is not overwritten and the shop
    // left waiting.
    waitingForVideo_ = true;
    // The callbacks may arrive after this object is gone. They hold a handle and test it instead
    // of relying on a captured this.
    ff::Handle<FigurePackageShoppingManager> self = this;
    ads->WatchRewardAd(
        kRewardedPlacement,
        [self] {
            if (!self) return;
            self->waitingForVideo_ = false;
            // Only the reward callback sets this mark, which later brings the charge down to 0.
            // The other two end the wait and unlock the buttons.
            self->isBuyingWithRewarded_ = true;
            self->EnterPackageSelection();
        },
        [self] {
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

void FigurePackageShoppingManager::EnterPackageSelection() {
    CardHolder* holder = SelectedCardHolder.Get();
    if (!holder) return;
    if (ff::Button* b = BuyCardWithCurrencyButton.Get()) b->SetInteractable(false);
    if (ff::Button* b = BuyCardWithRewardedButton.Get()) b->SetInteractable(false);
    SetActive(FightButton, false);
    SetActive(InventoryButton, false);
    Haptic(HapticType::MediumImpact);
    IsInPackageSelectingCase = true;
    SetActive(CardHolderSelectedPanel, false);
    SetActive(CardHolderSelectingPanel, false);
    if (ff::TextMesh* price = holder->PriceText.Get()) price->gameObject()->SetActive(false);
    SetActive(holder->SelectedEffectGroup, false);
    SetActive(holder->VIPEffectGroup, false);
    // Hides the canvas of each holder, the selected one included, but switches off only the other
    // holders, since the chosen stack has to stay in view.
    for (const auto& other : CardHolders) {
        if (!other) continue;
        SetActive(other->Canvas, false);
        if (other.Get() != holder) other->gameObject()->SetActive(false);
    }
    for (const auto& p : holder->FigurePackages)
        if (p) SetActive(p->PreviewSpriteRenderer, true);

    ff::Transform& h = holder->transform();
    ff::Vector3 centre = h.localPosition();
    // Only x changes: the holder slides sideways to the middle of its parent and keeps its height
    // and depth.
    centre.x = 0;
    ff::Tween::LocalMove(h, centre, kSelectionSeconds).SetEase(ff::Ease::InOutSine);
    ff::Camera* camera = Cam ? Cam.Get() : ff::Camera::main();
    GameObject* anchor = PackageSelectingCamPos.Get();
    ff::Handle<FigurePackageShoppingManager> self = this;
    // Shared by both ways out of this method: called directly when there is no camera or anchor to
    // move to, otherwise when the camera has arrived. Swipes and picks need the
    // SelectedFigurePackage that ShowFrontPackage sets here.
    auto arrived = [self] {
        if (!self) return;
        SetActive(self->PackageSelectingPanel, true);
        self->ShowFrontPackage();
    };
    if (!camera || !anchor) {
        arrived();
        return;
    }
    ff::Transform& c = camera->transform();
    ff::Tween::Kill(c);
    // Both camera tweens last equally long, so the completion hangs on the move alone and runs
    // once.
    ff::Tween::Rotate(c, anchor->transform().rotation(), kSelectionSeconds)
        .SetEase(ff::Ease::InOutSine);
    ff::Tween::Move(c, anchor->transform().position(), kSelectionSeconds)
        .SetEase(ff::Ease::InOutSine)
        .OnComplete(arrived);
}

void FigurePackageShoppingManager::ShowFrontPackage() {
    CardHolder* holder = SelectedCardHolder.Get();
    // An empty stack leaves no selected package, which makes OnTouchMoved and SelectFigurePackage
    // return early.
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
    CardHolder* holder = SelectedCardHolder.Get();
    if (!IsInPackageSelectingCase || !SelectedFigurePackage || !holder) return;
    const ff::Vector2 delta = touch.DeltaScreenPosition;
    if (ff::EventSystem::Current().IsPointerOverUI(touch.ScreenPosition)) return;
    // A swipe must be fast and nearly level. A delta of (30, 10) has length 31.6 and a share of
    // 0.95, so it counts; (30, 20) has only 0.83 and is ignored. The length test comes first and
    // also rules out a division by zero.
    if (delta.Length() <= kSwipeMinimum ||
        std::fabs((delta.x / delta.Length())) <= kSwipeHorizontal)
        return;
    // The package moves against the sign of the swipe: a positive delta.x sends it 3 units towards
    // negative local x.
    const float d = delta.x > 0 ? -1.0f : 1.0f;
    Haptic(HapticType::MediumImpact);
    FigurePackage* front = SelectedFigurePackage.Get();
    // Taken out before UpdateOrder, so the rest close up while the front package is still sliding
    // away. It is back in the list only when the slide ends.
    std::erase(holder->FigurePackages, SelectedFigurePackage);
    holder->UpdateOrder();
    // Blocks both another swipe and a pick until ShowFrontPackage names the new front at the end
    // of the slide.
    SelectedFigurePackage = nullptr;
    ff::Transform& t = front->transform();
    ff::Tween::Kill(t);
    ff::Handle<FigurePackageShoppingManager> self = this;
    ff::Handle<CardHolder> h = holder;
    ff::Handle<FigurePackage> p = front;
    ff::Tween::LocalMove(t, t.localPosition() + ff::Vector3{kSwipeDistance * d, 0, 0},
                         CardHolder::kReorderSeconds)
        .OnComplete([self, h, p] {
            if (!self || !h || !p) return;
            h->FigurePackages.push_back(p);
            // Its place at the back is the last slot of the stack, counted from 0.
            p->transform().SetLocalPosition(h->LocalSlot(h->FigurePackages.size() - 1));
            self->ShowFrontPackage();
        });
    // The tutorial moves on with the first swipe only; later ones just turn the stack.
    if (!isAtLeastACardSwiped_) NextTutorialStep();
    isAtLeastACardSwiped_ = true;
}

std::string FigurePackageShoppingManager::RecordPurchase(FigureInventoryManager& inventory,
                                                         const FigureSO& kind, int charge) {
    // Checked before the transaction opens, so a lack of gold touches no data. A charge equal to
    // the gold owned passes and leaves 0.
    if (DataManager::Currency() < charge) return {};
    // Price, serial number, inventory entry and power are saved as one: a kill in between
    // must neither take the gold without the figure nor hand out a figure for free.
    DataManager::Transaction purchase;
    const std::string id = inventory.CreateFigureRecord(kind);
    if (id.empty()) return {};  // rolls back: no gold is taken
    // A purchase paid by video comes with a charge of 0 and skips the currency altogether.
    if (charge > 0) {
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->DecreaseCurrency(charge);
        else
            DataManager::SetCurrency(DataManager::Currency() - charge);
    }
    purchase.Commit();
    return id;
}

void FigurePackageShoppingManager::SelectFigurePackage() {
    FigurePackage* package = SelectedFigurePackage.Get();
    CardHolder* holder = SelectedCardHolder.Get();
    GamePlayManager* game = GamePlayManager::Instance();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!package || !holder || !IsActive || !game || !inventory || !package->FigureSO) return;
    const int price = holder->Price();
    // The gold is checked again, as it was only compared and not reserved when the buy button was
    // pressed.
    if (!isBuyingWithRewarded_ && DataManager::Currency() < price) return;
    Haptic(HapticType::MediumImpact);
    if (TutorialManager::IsInTutorialNow()) NextTutorialStep();

    const std::string id =
        RecordPurchase(*inventory, *package->FigureSO, isBuyingWithRewarded_ ? 0 : price);
    // Nothing was saved, so the shop stays active and the player can try again.
    if (id.empty()) return;
    // Turned off as soon as the purchase stands; a second tap would otherwise buy the same package
    // again.
    IsActive = false;
    // The figure and its ID are in place before the phase changes, so whatever reacts to the new
    // phase can read them.
    game->CurrentFigureSO = package->FigureSO;
    game->CurrentFigureID = id;
    SetActive(PackageSelectingPanel, false);
    IsInPackageSelectingCase = false;
    game->ChangeGamePhase(1);

    // The package leaves the stack for good, so a later UpdateOrder cannot pull it back to the
    // shelf.
    std::erase(holder->FigurePackages, SelectedFigurePackage);
    FigurePackageOpeningGameplayManager* opening = Opening.Get();
    GameObject* anchor = opening ? opening->PackageOpeningPos.Get() : nullptr;
    if (!opening) return;
    ff::Transform& t = package->transform();
    // The package may still be sliding to its slot after a swipe, and that tween would drag it
    // away from the opening position.
    ff::Tween::Kill(t);
    if (anchor) {
        package->gameObject()->SetParent(anchor->parent(), true);
        t.SetRotation(anchor->transform().rotation());
        t.SetPosition(anchor->transform().position());
        // The package now shares the anchor's parent, so the same local scale gives it the same
        // size as the anchor.
        t.SetLocalScale(anchor->transform().localScale());
    }
    opening->CurrentFigurePackage = package;
}
