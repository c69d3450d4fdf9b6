/*
 * Lays the saved collection out on shelf walls and runs the close view in which one figure is
 * repaired or powered up. The collection text becomes a list of places, and ShowWalls builds
 * holders for the walls in view and takes the others down, so an index means the same place in
 * shelved_ and InventoryFigureHolders. A tap sets SelectedFigureHolder, which the close view, the
 * prices and both kinds of payment act on. Gold and the change it buys are written in one
 * transaction; rewarded ads bring the change through callbacks.
 */
#include "Game/Battle/InventorySceneManager.h"

// Sections: shelves / close view / repair / power-up.

#include <algorithm>
#include <cmath>

#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Battle/InventoryFigureHolder.h"
#include "Game/Battle/InventorySceneMovementController.h"
#include "Game/Fenmoor/InGameAdsManager.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/SoundManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Physics/Physics.h"
#include "Platform/Tween/Tween.h"

namespace {

constexpr float kTapSlopPixels = 20;  // a touch that moved further is a swipe, not a tap

void SetShown(const ff::Handle<ff::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetInteractable(const ff::Handle<ff::Button>& button, bool interactable) {
    if (button) button->SetInteractable(interactable);
}

bool RepairTutorialPending() {
    TutorialManager* tutorial = TutorialManager::Instance();
    // True implies that a tutorial manager exists, so callers use its pointer afterwards without
    // testing it again.
    return tutorial && tutorial->IsInRepairTutorial && !DataManager::IsRepairTutorialCompleted();
}

}  // namespace

void InventorySceneManager::Awake() {
    RegisterInstance(this);
    if (!mainCam) mainCam = ff::Camera::main();
}

// ---------------------------------------------------------------------------------------------
// Shelves
// ---------------------------------------------------------------------------------------------

InventorySceneManager::Place InventorySceneManager::PlaceOf(int index, ShelfGrid grid) {
    // Places run along a row first, then up, then on to the next wall. With 3 columns and 2 rows,
    // index 7 gives wall 1, column 1, row 0. The lower bounds of 1 keep an empty grid from
    // dividing by zero.
    const int perWall = std::max(grid.x * grid.y, 1);
    const int columns = std::max(grid.x, 1);
    return {index / perWall, index % columns, (index / columns) % std::max(grid.y, 1)};
}

int InventorySceneManager::WallsFor(int figures, int perWall) {
    perWall = std::max(perWall, 1);
    // Rounds up: 7 figures at 6 per wall need 2 walls. No figures still give one wall.
    return std::max(1, (figures + perWall - 1) / perWall);
}

void InventorySceneManager::Initialize() {
    NotifyInitialized();
    if (!mainCam) mainCam = ff::Camera::main();
    // SpawnInventory has to come before the movement controller starts, since it hands over the
    // walls and the current index. Holders already there are kept.
    if (InventoryFigureHolders.empty()) SpawnInventory();
    SubscribeHolderTaps();
    if (InventorySceneMovementController) InventorySceneMovementController->Initialize();
}

void InventorySceneManager::SpawnInventory() {
    // Later walls are placed relative to the first one, so it survives the clearing.
    for (const auto& wall : FigureWalls)
        if (wall && wall != FirstFigureWall) ff::Destroy(wall->gameObject());
    for (const auto& holder : InventoryFigureHolders)
        if (holder) ff::Destroy(holder->gameObject());
    FigureWalls.clear();
    InventoryFigureHolders.clear();
    shelved_.clear();
    // A range from 0 to -1 is empty, so the first ShowWalls has no old wall to take down.
    shownFirst_ = 0;
    shownLast_ = -1;
    SelectedFigureHolder = nullptr;

    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    // The request is good for one load: it is read here and cleared further down, so the next load
    // shows the full collection unless it is set again.
    const bool onlyDead = DataManager::LoadInventoryForRepair();
    if (inventory) ShelveCollection(*inventory, onlyDead);

    if (FirstFigureWall) {
        // Room for every wall is made now, but apart from the first the handles stay empty until
        // BuildWall fills them. Without a wall template the list shrinks back to one wall.
        FigureWalls.resize(WallsFor(static_cast<int>(shelved_.size()), PlacesPerWall()));
        FigureWalls[0] = FirstFigureWall;
        if (!FigureWallTemplate) FigureWalls.resize(1);
    }
    // One empty place per shelved figure; the index links it to the entry in shelved_.
    InventoryFigureHolders.resize(shelved_.size());
    if (InventorySceneMovementController) {
        SetShown(InventorySceneMovementController->ArrowsPanel, FigureWalls.size() > 1);
        InventorySceneMovementController->InventorySceneManager = this;
        InventorySceneMovementController->CurrentWallIndex = 0;
    }
    ShowWalls(0, 0);
    if (onlyDead) OnlySpawnedDiedFigures = true;
    DataManager::SetLoadInventoryForRepair(false);
    if (InventorySceneMovementController) {
        InventorySceneMovementController->RefreshButtonStatus();
        InventorySceneMovementController->SubscribeTouch();
    }
}

// The IDs are kept as pieces of one copy of the collection text: a collection of thousands
// costs one string, not one per figure.
void InventorySceneManager::ShelveCollection(const FigureInventoryManager& inventory,
                                             bool onlyDead) {
    // The offsets stored in shelved_ point into this copy, so the two have to be replaced
    // together.
    shelvedText_ = inventory.GetSavedInventoryInfo();
    const std::string_view text = shelvedText_;
    // Remembers the answer per kind, so the templates are searched once for a kind and not once
    // for a figure.
    std::vector<std::pair<std::string_view, bool>> kinds;  // kind, has a template
    std::string deadKey;
    // With "a_1##b_2" the pieces are "a_1", an empty one and "b_2". A last piece without its mark
    // runs to the end of the text, and start then lies past it, which ends the loop.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('#', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view id = text.substr(start, end - start);
        const size_t offset = start;
        start = end + 1;
        // Empty pieces are dropped before counting, so six figures need six places.
        if (id.empty()) continue;
        if (onlyDead) {
            deadKey.assign(id);
            if (!inventory.GetFigureIsDeadStatus(deadKey)) continue;
        }
        // A kind without a template is left off and leaves no gap on the shelf.
        const std::string_view kind = id.substr(0, id.find('_'));
        auto known = std::find_if(kinds.begin(), kinds.end(),
                                  [&](const auto& k) { return k.first == kind; });
        if (known == kinds.end())
            known = kinds.insert(
                kinds.end(), {kind, inventory.FindFigureTemplate(std::string(kind)) != nullptr});
        if (known->second)
            shelved_.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(id.size())});
        else
            ff::Debug::LogWarning("InventorySceneManager: no fighter template for kind \"" +
                                  std::string(kind) + "\"; " + std::string(id) + " is not shown");
    }
}

std::string InventorySceneManager::ShelvedId(int index) const {
    const Shelved& piece = shelved_[index];
    return shelvedText_.substr(piece.offset, piece.length);
}

int InventorySceneManager::PlacesPerWall() const {
    // Has to agree with the wall size in PlaceOf, or figures would be built for one wall and
    // placed on another.
    return std::max(ColumnAndRowCountPerGroup.x * ColumnAndRowCountPerGroup.y, 1);
}

void InventorySceneManager::ShowWalls(int first, int last) {
    const int walls = static_cast<int>(FigureWalls.size());
    // A request may reach past either end: with 3 walls, -1 to 1 becomes 0 to 1 and 2 to 5 becomes
    // 2 to 2.
    first = std::clamp(first, 0, std::max(walls - 1, 0));
    last = std::clamp(last, first, std::max(walls - 1, 0));
    // The figure in close view stays, and its wall with it.
    if (SelectedFigureHolder) {
        // The range stays unbroken: asking for walls 3 to 4 with the selected figure on wall 1
        // keeps 1 to 4.
        const auto at = std::find(InventoryFigureHolders.begin(), InventoryFigureHolders.end(),
                                  SelectedFigureHolder);
        if (at != InventoryFigureHolders.end()) {
            const int wall = PlaceOf(static_cast<int>(at - InventoryFigureHolders.begin()),
                                     ColumnAndRowCountPerGroup)
                                 .wall;
            first = std::min(first, wall);
            last = std::max(last, wall);
        }
    }
    // Old walls go before new ones come. Walls in both ranges pass through BuildWall too, which
    // adds just what is absent.
    for (int wall = shownFirst_; wall <= shownLast_; ++wall)
        if (wall < first || wall > last) TakeDownWall(wall);
    for (int wall = first; wall <= last; ++wall) BuildWall(wall);
    shownFirst_ = first;
    shownLast_ = last;
    // The controller keeps its own list of the handles, which is out of date once a wall has been
    // built or destroyed.
    if (InventorySceneMovementController)
        InventorySceneMovementController->FigureWalls = FigureWalls;
}

void InventorySceneManager::BuildWall(int wall) {
    if (wall < 0 || wall >= static_cast<int>(FigureWalls.size())) return;
    if (!FigureWalls[wall] && wall > 0 && FigureWallTemplate && FirstFigureWall) {
        ff::GameObject* firstWall = FirstFigureWall->gameObject();
        ff::GameObject* copy = FigureWallTemplate->Instantiate(firstWall->parent());
        copy->SetName(firstWall->name() + " " + std::to_string(wall));
        // Measured from the first wall and not from the neighbour, which may be taken down. At a
        // spacing of 16, wall 2 stands 32 along x.
        copy->transform().SetPositionAndRotation(
            firstWall->transform().position() +
                ff::Vector3{1, 0, 0} * (XDistanceBetweenWalls * static_cast<float>(wall)),
            firstWall->transform().rotation());
        FigureWalls[wall] = copy->GetComponent<InventoryFigureWall>();
    }
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!FigureWalls[wall] || !inventory) return;
    const int perWall = PlacesPerWall();
    // The last wall may be partly filled: with 7 figures and 6 places, wall 1 covers index 6
    // alone.
    const int end = std::min(static_cast<int>(shelved_.size()), (wall + 1) * perWall);
    for (int index = wall * perWall; index < end; ++index) {
        if (InventoryFigureHolders[index]) continue;
        const std::string id = ShelvedId(index);
        // The kind is the part of the ID before the first underscore, or the whole ID without one.
        // The power comes from the record, so a wall built again shows the current value.
        SpawnFigureHolder(index, id, id.substr(0, id.find('_')), inventory->GetFigurePower(id));
    }
}

void InventorySceneManager::TakeDownWall(int wall) {
    if (wall < 0 || wall >= static_cast<int>(FigureWalls.size())) return;
    const int perWall = PlacesPerWall();
    const int end = std::min(static_cast<int>(InventoryFigureHolders.size()), (wall + 1) * perWall);
    for (int index = wall * perWall; index < end; ++index) {
        if (InventoryFigureHolders[index]) ff::Destroy(InventoryFigureHolders[index]->gameObject());
        // An empty handle is what makes BuildWall spawn this holder again when the wall returns.
        InventoryFigureHolders[index] = nullptr;
    }
    if (FigureWalls[wall] && FigureWalls[wall] != FirstFigureWall) {
        ff::Destroy(FigureWalls[wall]->gameObject());
        FigureWalls[wall] = nullptr;
    }
}

void InventorySceneManager::SpawnFigureHolder(int indexNo, const std::string& figureID,
                                              const std::string& figureTemplateID,
                                              int figurePower) {
    if (!FigureHolderTemplate) return;
    const Place place = PlaceOf(indexNo, ColumnAndRowCountPerGroup);
    if (place.wall >= static_cast<int>(FigureWalls.size()) || !FigureWalls[place.wall]) return;
    InventoryFigureWall* wall = FigureWalls[place.wall].Get();
    ff::GameObject* object = FigureHolderTemplate->Instantiate(
        HolderParent ? HolderParent.Get() : gameObject()->parent());
    auto* holder = object ? object->GetComponent<InventoryFigureHolder>() : nullptr;
    // An object without the component is removed at once, so it does not stay behind without an
    // entry in the list.
    if (!holder) {
        if (object) ff::Destroy(object);
        return;
    }
    ff::Vector3 at = wall->FirstFigurePos ? wall->FirstFigurePos->transform().position()
                                          : wall->transform().position();
    // At a spacing of 3 by 2.5, column 2 and row 1 stand 6 along x from the first place and 2.5
    // above it.
    at.x += static_cast<float>(place.column) * DistanceBetweenFigures.x;
    at.y += static_cast<float>(place.row) * DistanceBetweenFigures.y;
    object->transform().SetLocalPosition(at);
    object->SetName("FigureHolder " + figureID);
    ff::Handle<InventorySceneManager> self = this;
    holder->OnSelected = [self](InventoryFigureHolder& h) {
        if (self) self->AFigureHolderSelected(h);
    };
    if (!holder->Initialize(figureID, figureTemplateID, figurePower)) {
        ff::Destroy(object);
        return;
    }
    if (indexNo >= static_cast<int>(InventoryFigureHolders.size()))
        InventoryFigureHolders.resize(indexNo + 1);
    InventoryFigureHolders[indexNo] = holder;
}

void InventorySceneManager::SubscribeHolderTaps() {
    TovinTools::TouchManager* touch = TovinTools::TouchManager::Instance();
    if (!touch) return;
    ff::Handle<InventorySceneManager> self = this;
    touch->onTouchEnded.AddListener([self](TovinTools::TouchInput input) {
        if (!self || !self->gameObject()->activeInHierarchy()) return;
        // Only where the finger went down and where it came up are compared, so a path that
        // wanders and returns still counts as a tap, as does a move of exactly 20 pixels.
        const ff::Vector2 moved = input.ScreenPosition - input.FirstScreenPosition;
        if (std::hypot(moved.x, moved.y) > kTapSlopPixels) return;
        ff::Camera* camera = self->mainCam ? self->mainCam.Get() : ff::Camera::main();
        ff::RaycastHit hit;
        if (!camera || !ff::Physics::Raycast(camera->ScreenPointToRay(input.ScreenPosition), hit))
            return;
        // The collider that was hit may sit on a child, so the holder is looked for upward from
        // it.
        if (auto* holder = hit.gameObject->GetComponentInParent<InventoryFigureHolder>())
            holder->SelectThisFigureHolder();
    });
}

// ---------------------------------------------------------------------------------------------
// Close view
// ---------------------------------------------------------------------------------------------

int InventorySceneManager::StoredPowerOfSelected() const {
    // Asks the record and not the holder's FigurePower, since PowerUp saves to the record and
    // leaves that field alone.
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    return inventory && SelectedFigureHolder ? inventory->GetFigurePower(SelectedFigureHolder->ID)
                                             : 0;
}

void InventorySceneManager::MoveCamera(ff::Vector3 position, ff::Quaternion rotation,
                                       std::function<void()> done) {
    ff::Camera* camera = mainCam ? mainCam.Get() : ff::Camera::main();
    if (!camera) {
        // With no camera to wait for, the follow-up runs at once; otherwise the close view would
        // never open and a selection would never end.
        done();
        return;
    }
    ff::Tween::Kill(camera->transform());
    ff::Tween::Rotate(camera->transform(), rotation, kCameraSeconds);
    ff::Tween::Move(camera->transform(), position, kCameraSeconds).OnComplete(std::move(done));
}

void InventorySceneManager::AFigureHolderSelected(InventoryFigureHolder& figureHolder) {
    // The selection lasts until the camera is back at the shelves, so a tap made during the return
    // flight is ignored too.
    if (SelectedFigureHolder) return;
    Haptic(HapticManager::HapticType::MediumImpact);
    SoundManager::Play(SoundEffect::Tap);
    TutorialManager* tutorial = TutorialManager::Instance();
    if (tutorial && tutorial->IsInTutorial) {
        tutorial->NextTutorialStep();
    } else if (RepairTutorialPending()) {
        SetShown(tutorial->First01RepairHandTutorial, false);
        SetShown(tutorial->First02RepairHandTutorial, false);
    }
    SetShown(FigureWallsPanel, false);
    // Set before the power and the prices are worked out, as both read the selection.
    SelectedFigureHolder = &figureHolder;
    SetShown(figureHolder.GeneralCanvas, false);
    const int power = StoredPowerOfSelected();
    if (InViewPowerText)
        InViewPowerText->SetText(
            GameText::Get("inventory_power", "Power: {0}", {std::to_string(power)}));
    RefreshPrices(power);
    ff::GameObject* anchor =
        figureHolder.CamPos ? figureHolder.CamPos.Get() : figureHolder.gameObject();
    ff::Handle<InventorySceneManager> self = this;
    MoveCamera(anchor->transform().position(), anchor->transform().rotation(), [self] {
        if (self) self->OnCloseViewReached();
    });
}

void InventorySceneManager::OnCloseViewReached() {
    InventoryFigureHolder* selected = SelectedFigureHolder.Get();
    if (!selected) return;
    if (RepairTutorialPending()) {
        TutorialManager::Instance()->ShowSecondStepOfRepairTutorial();
        SetShown(RepairForFreeButtonObject, true);
    }
    // Done on arrival, when the camera is close, and undone by SetHoldersShown on leaving.
    for (const auto& holder : InventoryFigureHolders)
        if (holder && holder != SelectedFigureHolder) holder->gameObject()->SetActive(false);
    const bool dead = selected->IsDead();
    SetShown(InViewRepairButtonsGroup, dead);
    SetShown(InViewPowerUpButtonsGroup, !dead);
    SetShown(FigureInViewPanel, true);
}

void InventorySceneManager::RefreshPrices(int power) {
    // Both prices are kept in fields, so a payment charges what was worked out here. Gold equal to
    // the price is enough. Repair and PowerUp end with this call, which also turns back on the
    // buttons that the payment had disabled.
    const std::string kind = SelectedFigureHolder ? SelectedFigureHolder->FigureTemplateID : "";
    RepairPriceForInViewFigure = CalculateRepairPrice(kind, power);
    PowerUpPriceForInViewFigure = CalculatePowerUpPrice(power);
    if (RepairPriceText) RepairPriceText->SetText(Utility::ToPriceText(RepairPriceForInViewFigure));
    if (PowerUpPriceText)
        PowerUpPriceText->SetText(Utility::ToPriceText(PowerUpPriceForInViewFigure));
    const int gold = DataManager::Currency();
    SetInteractable(InViewRepairPurchaseButton, gold >= RepairPriceForInViewFigure);
    SetInteractable(InViewPowerUpPurchaseButton, gold >= PowerUpPriceForInViewFigure);
    SetInteractable(InViewRepairRewardedButton, true);
    SetInteractable(InViewPowerUpRewardButton, true);
}

void InventorySceneManager::SetHoldersShown(bool shown) {
    for (const auto& holder : InventoryFigureHolders)
        if (holder) holder->gameObject()->SetActive(shown);
}

void InventorySceneManager::ExitFromFigureView() {
    InventoryFigureHolder* selected = SelectedFigureHolder.Get();
    if (!selected) return;
    SetHoldersShown(true);
    SetShown(FigureInViewPanel, false);
    const int power = StoredPowerOfSelected();
    RefreshPrices(power);
    // A power-up writes to the record and the close view, so the shelf label catches up here.
    if (selected->PowerText) selected->PowerText->SetText(std::to_string(power));
    SetShown(selected->GeneralCanvas, true);
    const ff::Quaternion rotation =
        DefaultCamPos ? DefaultCamPos->transform().rotation() : ff::Quaternion::Identity();
    const ff::Vector3 position = InventorySceneMovementController
                                     ? InventorySceneMovementController->GetLastCamPos()
                                     : ff::Vector3{};
    ff::Handle<InventorySceneManager> self = this;
    MoveCamera(position, rotation, [self] {
        if (!self) return;
        SetShown(self->FigureWallsPanel, true);
        self->SelectedFigureHolder = nullptr;
    });
}

void InventorySceneManager::PlayEffect(const ff::PrefabRef& effect) {
    InventoryFigureHolder* selected = SelectedFigureHolder.Get();
    if (!effect || !selected) return;
    ff::GameObject* point =
        selected->FigureSpawnPos ? selected->FigureSpawnPos.Get() : selected->gameObject();
    // No parent is given, so the effect outlives the figure that Repair destroys right after; it
    // is removed by time.
    ff::GameObject* played =
        effect->Instantiate(nullptr, point->transform().position(), point->transform().rotation());
    if (played) DestroyLater(played, kEffectSeconds);
}

int InventorySceneManager::CalculateRepairPrice(const std::string& figureTemplateID,
                                                int power) const {
    std::optional<int> known = PackagePriceOf ? PackagePriceOf(figureTemplateID) : std::nullopt;
    // A package of 250 and a power of 3 give 62 + 75 = 137. A kind without a known price counts
    // with DefaultPackagePrice.
    const int packagePrice = known.value_or(DefaultPackagePrice);
    return packagePrice / 4 + 25 * power;  // a quarter of the package, rounded down
}

int InventorySceneManager::CalculatePowerUpPrice(int power) {
    // Each point adds 25: a figure of power 4 costs 200 to raise, the next step 225.
    return 100 + 25 * power;
}

// ---------------------------------------------------------------------------------------------
// Repair
// ---------------------------------------------------------------------------------------------

void InventorySceneManager::GiveRepairButtonsBack() {
    SetInteractable(InViewRepairRewardedButton, true);
    // Gold is compared again here, so giving the button back does not offer a repair that the
    // player cannot afford.
    SetInteractable(InViewRepairPurchaseButton,
                    DataManager::Currency() >= RepairPriceForInViewFigure);
}

void InventorySceneManager::RepairSelectedFigure(bool isRewarded) {
    if (!SelectedFigureHolder || !SelectedFigureHolder->IsDead()) return;
    // Both ways to pay are shut until this one is settled, so a second press on them does not
    // start another payment while an ad is open.
    SetInteractable(InViewRepairPurchaseButton, false);
    SetInteractable(InViewRepairRewardedButton, false);
    if (!isRewarded) {
        if (DataManager::Currency() < RepairPriceForInViewFigure) {
            GiveRepairButtonsBack();
            return;
        }
        DataManager::Transaction save;  // the gold and the repair, or neither
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->DecreaseCurrency(RepairPriceForInViewFigure);
        else
            DataManager::SetCurrency(DataManager::Currency() - RepairPriceForInViewFigure);
        // Runs inside the open transaction. The buttons come back through RefreshPrices at its
        // end.
        Repair();
        save.Commit();
        return;
    }
    InGameAdsManager* ads = InGameAdsManager::Instance();
    ff::Handle<InventorySceneManager> self = this;
    if (!ads) {
        GiveRepairButtonsBack();
        return;
    }
    // The first callback grants the repair; the other two change nothing but the buttons, the last
    // one after a notice about the ad. Repair looks at the selection again, which may have changed
    // while the ad ran.
    ads->WatchRewardAd(
        "RepairRewarded",
        [self] {
            if (self) self->Repair();
        },
        [self] {
            if (self) self->GiveRepairButtonsBack();
        },
        [self] {
            if (!self) return;
            if (InGameAdsManager* a = InGameAdsManager::Instance()) a->ShowFailedAdInfo();
            self->GiveRepairButtonsBack();
        });
}

void InventorySceneManager::Repair() {
    InventoryFigureHolder* selected = SelectedFigureHolder.Get();
    if (!selected || !selected->IsDead()) return;
    Haptic(HapticManager::HapticType::MediumImpact);
    // The mark is cleared before the holder is set up again, so Initialize works from a record
    // that says alive.
    selected->SetIsDead(false);
    PlayEffect(RepairParticleTemplate);
    SoundManager::Play(SoundEffect::Repair);
    // The broken model has to go first, since Initialize puts a new figure on the holder.
    if (selected->Figure) ff::Destroy(selected->Figure->gameObject());
    selected->Initialize(selected->ID, selected->FigureTemplateID, selected->FigurePower);
    SetShown(InViewRepairButtonsGroup, false);
    SetShown(InViewPowerUpButtonsGroup, true);
    RefreshPrices(StoredPowerOfSelected());
}

void InventorySceneManager::RepairForFree() {
    // The tutorial's end and the repair it gives are one change: a kill between them would
    // use up the free repair without repairing.
    DataManager::Transaction save;
    if (!DataManager::IsRepairTutorialCompleted()) {
        SetShown(InViewRepairPurchaseButton ? InViewRepairPurchaseButton->gameObject() : nullptr,
                 true);
        SetShown(InViewRepairRewardedButton ? InViewRepairRewardedButton->gameObject() : nullptr,
                 true);
        SetShown(RepairForFreeButtonObject, false);
        if (TutorialManager* tutorial = TutorialManager::Instance()) {
            SetShown(tutorial->SecondRepairHandTutorial, false);
            SetShown(tutorial->ExitFigureViewInventoryButtonObject, true);
            SetShown(tutorial->ExitInventoryButtonObject, true);
            // With this and the completed flag below, RepairTutorialPending turns false and later
            // close views skip the tutorial steps.
            tutorial->IsInRepairTutorial = false;
        }
        DataManager::SetIsRepairTutorialCompleted(true);
    }
    Repair();
    save.Commit();
}

// ---------------------------------------------------------------------------------------------
// Power-up
// ---------------------------------------------------------------------------------------------

void InventorySceneManager::GivePowerUpButtonsBack() {
    SetInteractable(InViewPowerUpRewardButton, true);
    SetInteractable(InViewPowerUpPurchaseButton,
                    DataManager::Currency() >= PowerUpPriceForInViewFigure);
}

void InventorySceneManager::PowerUpSelectedFigure(bool isRewarded) {
    // The mirror of the repair: a dead figure cannot be powered up, and a living one cannot be
    // repaired.
    if (!SelectedFigureHolder || SelectedFigureHolder->IsDead()) return;
    SetInteractable(InViewPowerUpPurchaseButton, false);
    SetInteractable(InViewPowerUpRewardButton, false);
    if (!isRewarded) {
        if (DataManager::Currency() < PowerUpPriceForInViewFigure) {
            GivePowerUpButtonsBack();
            return;
        }
        DataManager::Transaction save;
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->DecreaseCurrency(PowerUpPriceForInViewFigure);
        else
            DataManager::SetCurrency(DataManager::Currency() - PowerUpPriceForInViewFigure);
        PowerUp(std::nullopt);
        save.Commit();
        return;
    }
    InGameAdsManager* ads = InGameAdsManager::Instance();
    ff::Handle<InventorySceneManager> self = this;
    if (!ads) {
        GivePowerUpButtonsBack();
        return;
    }
    ads->WatchRewardAd(
        "PowerUpRewarded",
        [self] {
            if (!self) return;
            // The buttons are given back at the old price first; PowerUp then sets them by the
            // new, higher one. Should it return early, they are still usable.
            self->GivePowerUpButtonsBack();
            self->PowerUp(std::nullopt);
        },
        [self] {
            if (self) self->GivePowerUpButtonsBack();
        },
        [self] {
            if (!self) return;
            if (InGameAdsManager* a = InGameAdsManager::Instance()) a->ShowFailedAdInfo();
            self->GivePowerUpButtonsBack();
        });
}

void InventorySceneManager::PowerUp(std::optional<int> powerLimit) {
    InventoryFigureHolder* selected = SelectedFigureHolder.Get();
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    if (!selected || selected->IsDead() || !inventory) return;
    Haptic(HapticManager::HapticType::MediumImpact);
    const int stored = inventory->GetFigurePower(selected->ID);
    // One point at a time. With a limit of 10, a stored 4 becomes 5, 10 stays 10, and 12 stays 12
    // because the stored power is the floor.
    int power = stored + 1;
    // A limit caps the raise; it never takes power away.
    if (powerLimit && *powerLimit < power) power = std::max(stored, *powerLimit);
    inventory->SaveFigurePower(selected->ID, power);
    if (InViewPowerText)
        InViewPowerText->SetText(
            GameText::Get("inventory_power", "Power: {0}", {std::to_string(power)}));
    PlayEffect(PowerUpParticleTemplate);
    SoundManager::Play(SoundEffect::PowerUp);
    RefreshPrices(power);
}

void InventorySceneManager::FreePowerUp() {
    if (TutorialManager* tutorial = TutorialManager::Instance();
        tutorial && tutorial->IsInTutorial) {
        // One press takes the tutorial two steps on.
        tutorial->NextTutorialStep();
        tutorial->NextTutorialStep();
    }
    // Costs no gold; for a living figure at the limit the effects still play but the power stays.
    PowerUp(kFreePowerUpLimit);
}
