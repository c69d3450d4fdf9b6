#include "Game/Battle/FightGameplayManager.h"

// Sections: start and camera / loading the player's figures / tours / deaths / revive.

#include <algorithm>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/EnemySideFightManager.h"
#include "Game/Battle/Figure.h"
#include "Game/Battle/FigureInventoryManager.h"
#include "Game/Crafting/FigureIdentity.h"
#include "Game/Crafting/FigurePosingGameplayManager.h"
#include "Game/Crafting/FigureSO.h"
#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/CurrencyManager.h"
#include "Game/Meta/TutorialManager.h"
#include "Platform/Render/Camera.h"
#include "Platform/Tween/Tween.h"
#include "Platform/UI/UI.h"

namespace {

constexpr float kBannerPopSeconds = 0.25f;
constexpr float kShrinkSeconds = 0.4f;
constexpr float kSinkSeconds = 0.2f;
constexpr float kSinkDepth = 2.0f;
constexpr int kCoinsPerPrize = 5;

// The camera named by the game manager goes first; the engine's main camera is the fallback, and
// the result can still be null, which the callers check.
ff::Camera* MainCamera() {
    if (GamePlayManager* game = GamePlayManager::Instance())
        if (ff::Camera* camera = game->mainCam.Get()) return camera;
    return ff::Camera::main();
}

// Does nothing when the figure is not in the list, so callers need not check first.
void Erase(std::vector<ff::Handle<Figure>>& list, const Figure* figure) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [figure](const ff::Handle<Figure>& f) { return f == figure; }),
               list.end());
}

bool Contains(const std::vector<ff::Handle<Figure>>& list, const Figure* figure) {
    return std::any_of(list.begin(), list.end(),
                       [figure](const ff::Handle<Figure>& f) { return f == figure; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and camera
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::DestroyThePosedFigure() {
    // The fighters stand for the figure from here on; the posing model would stay in the
    // scene (and in view) for the whole fight.
    GamePlayManager* game = GamePlayManager::Instance();
    ::FigurePosingGameplayManager* posing =
        game ? game->FigurePosingGameplayManager.Get() : nullptr;
    if (!posing) return;
    if (PosingFigure* posed = posing->CurrentFigure.Get()) ff::Destroy(posed->gameObject());
    posing->CurrentFigure.Reset();
}

void FightGameplayManager::Initialize() {
    if (IsActive) return;
    IsActive = true;
    NotifyInitialized();
    FightStartTime = ff::Time::time();
    DestroyThePosedFigure();
    {
        // Both belong to the fight that starts: a kill between them would pair a cleared score
        // with the last fight's losses.
        DataManager::Transaction save;
        DataManager::SetBattleScoreOfLastFight(0);
        DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(false);
        save.Commit();
    }
    ::EnemySideFightManager* enemies = EnemySideFightManager.Get();
    if (!enemies || Maps.empty()) {
        ff::Debug::LogError(
            "FightGameplayManager: the scene has no enemy side or no map; the "
            "fight cannot start");
        return;
    }
    enemies->Initialize();
    const int mapNo =
        enemies->CurrentEnemySideFightPattern ? enemies->CurrentEnemySideFightPattern->MapNo : 0;
    for (const ff::Handle<Map>& map : Maps)
        if (map) map->gameObject()->SetActive(false);
    if (mapNo < 0 || mapNo >= static_cast<int>(Maps.size()) || !Maps[mapNo]) {
        ff::Debug::LogError("FightGameplayManager: the line-up names map " + std::to_string(mapNo) +
                            ", which the scene does not have");
        return;
    }
    CurrentMap = Maps[mapNo];
    CurrentMap->gameObject()->SetActive(true);
    enemies->SpawnEnemySide();
    TourStatus = TourStatuses::Placement;
    StartRoutine(CameraRoutine());
    SubscribeTouch(&FightGameplayManager::OnTouchBegan, &FightGameplayManager::OnTouchMoved,
                   &FightGameplayManager::OnTouchEnded);
}

void FightGameplayManager::MoveCamera(const ff::GameObject* anchor) {
    ff::Camera* camera = MainCamera();
    if (!camera || !anchor) return;
    // A camera move that is still running would pull against the new one, for instance when
    // placement is completed early.
    ff::Tween::Kill(camera->transform());
    ff::Tween::Move(camera->transform(), anchor->transform().position(), kCameraSeconds);
    ff::Tween::Rotate(camera->transform(), anchor->transform().rotation(), kCameraSeconds);
}

ff::Routine FightGameplayManager::CameraRoutine() {
    co_await ff::WaitForSeconds{kCameraDelay};
    MoveCamera(PlacementCamPos.Get());
    for (const ff::Handle<Map>& map : Maps)
        if (map && map != CurrentMap)
            if (ff::GameObject* slots = map->MapSlotsGroup.Get()) slots->SetActive(false);
    // Waits out the camera move, so the panel and the figures appear once the camera has arrived.
    co_await ff::WaitForSeconds{kCameraSeconds};
    SetActive(PlacementTourUIPanel, true);
    LoadPlayerFigures();
    AdvanceFirstLevelTutorial();
}

// ---------------------------------------------------------------------------------------------
// Loading the player's figures
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::LoadPlayerFigures() {
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    Map* map = CurrentMap.Get();
    if (!inventory || !map) return;
    const std::vector<std::string> ids = inventory->GetSavedFigureIDs();
    // Walks the saved IDs from the last to the first, so the latest entries fill the limited
    // places. Dead figures and unknown kinds are passed over without using up a place.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (static_cast<int>(PlayerSideFigureInventory.size()) >= kMostPlayerFigures) break;
        const std::string& id = *it;
        if (inventory->GetFigureIsDeadStatus(id)) continue;
        // A record of a kind this build does not know cannot fight; it stays in the collection.
        const ff::PrefabRef prefab = inventory->FindFigureTemplate(id);
        if (!prefab) {
            ff::Debug::LogWarning("FightGameplayManager: no fighter template for figure " + id +
                                  "; it sits this fight out");
            continue;
        }
        // The number of figures loaded so far is also the next spawn point, which leaves no gaps.
        // With IDs A, B, C, D and C dead, D stands on point 0, B on point 1 and A on point 2.
        const size_t n = PlayerSideFigureInventory.size();
        if (n >= map->PlayerSideSpawnPoints.size() || !map->PlayerSideSpawnPoints[n]) {
            ff::Debug::LogError("FightGameplayManager: the map has too few spawn points");
            break;
        }
        const ff::GameObject* prototype = prefab->Prototype();
        ff::GameObject* object = prefab->Instantiate(
            map->gameObject(), map->PlayerSideSpawnPoints[n]->transform().position(),
            prototype->transform().rotation());
        auto* figure = object->GetComponent<Figure>();
        // Connected before Initialize, so the figure has its fight callbacks from the start.
        HookUp(*figure);
        PlayerSideFigureInventory.emplace_back(figure);
        figure->Initialize(id, true, inventory->GetFigurePower(id));
    }
}

void FightGameplayManager::CompletePlacementTour() {
    if (IsPlacementCompleted || TourStatus != TourStatuses::Placement) return;
    // Set first, because the figures read this flag through the callback from HookUp, and it also
    // stops a second call from starting another first tour.
    IsPlacementCompleted = true;
    if (Map* map = CurrentMap.Get()) MoveCamera(map->FightCamPos.Get());
    for (const ff::Handle<Figure>& figure : PlayerSideFigureInventory) {
        // Figures that were placed stay; the loop clears away only those left at their spawn
        // points.
        if (!figure || Contains(PlayerSideInGameFigures, figure.Get())) continue;
        ff::Transform& t = figure->transform();
        ff::Tween::Kill(t);
        // Without its collider a figure that is shrinking away can no longer be hit by collision
        // queries.
        if (ff::Collider* collider = figure->capsuleCollider.Get()) collider->SetEnabled(false);
        // The callback runs after this loop has ended, so it gets its own handle instead of the
        // loop's reference and checks that the figure still exists before sinking it.
        ff::Handle<Figure> f = figure;
        ff::Tween::Scale(t, 0.0f, kShrinkSeconds).OnComplete([f] {
            if (f)
                ff::Tween::Move(f->transform(),
                                f->transform().position() - ff::Vector3::Up() * kSinkDepth,
                                kSinkSeconds);
        });
    }
    SetActive(PlacementTourUIPanel, false);
    SetActive(FightTourUIPanel, true);
    PassTourTo(TourStatuses::Player, true);
}

// ---------------------------------------------------------------------------------------------
// Tours
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::DoAttackWithSelectedFigureToTargetFigure(Figure& selected,
                                                                    Figure& target) {
    ++ToursPlayed;
    // The order is given: "Your turn" would stay up over the blow, and after the last enemy's
    // fall it would ask for a move there is none of.
    SetActive(PlayerTourInfoTextObject, false);
    selected.Attack(target);
    PassTourTo(TourStatuses::Enemy, false);
}

void FightGameplayManager::PassTourTo(TourStatuses tourStatus, bool firstTour) {
    StartRoutine(TourRoutine(tourStatus, firstTour));
}

ff::Routine FightGameplayManager::TourRoutine(TourStatuses tourStatus, bool firstTour) {
    // Only the first tour opens without a pause. The lists are read after the wait, so deaths that
    // happen during the pause still decide the fight.
    if (!firstTour) co_await ff::WaitForSeconds{ff::Random::Range(kTourPauseMin, kTourPauseMax)};
    GamePlayManager* game = GamePlayManager::Instance();
    ::EnemySideFightManager* enemies = EnemySideFightManager.Get();
    const bool enemiesLeft = enemies && !enemies->EnemySideInGameFigures.empty();
    if (!enemiesLeft || PlayerSideInGameFigures.empty())
        SetActive(FightTourUIPanel, false);  // the end screen follows; no tour is next
    // Tested before the player's side, so a fight in which both sides have fallen counts as won.
    if (!enemiesLeft) {
        AdvanceFirstLevelTutorial();
        TourStatus = TourStatuses::Wait;
        FightEndTime = ff::Time::time();
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->ShowMainCurrencyGroup();
        if (game) game->LevelCompleted();
        co_return;
    }
    if (PlayerSideInGameFigures.empty()) {
        TourStatus = TourStatuses::Wait;
        FightEndTime = ff::Time::time();
        if (game) game->LevelFailed();
        co_return;
    }
    // Reached only with figures on both sides, which also means that the enemy manager is not null
    // below.
    TourStatus = tourStatus;
    switch (tourStatus) {
        case TourStatuses::Player:
            SetActive(PlayerTourInfoTextObject, true);
            SetActive(EnemyTourInfoTextObject, false);
            PopIn(PlayerTourInfoTextObject);
            break;
        case TourStatuses::Enemy:
            ++ToursPlayed;
            // The enemy's attack already requests the player's tour here, but that routine waits
            // out its pause first, so the enemy banner set below is shown before the player's.
            enemies->EnemyTurnBegan();
            SetActive(EnemyTourInfoTextObject, true);
            SetActive(PlayerTourInfoTextObject, false);
            PopIn(EnemyTourInfoTextObject);
            break;
        default:
            SetActive(FightTourUIPanel, false);
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Deaths
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::AFigureDied(Figure& figure, MapSlot* mapSlot) {
    if (figure.IsPlayerSide) {
        // The dead mark, the loss flag and the score of one death are saved together.
        DataManager::Transaction save;
        if (FigureInventoryManager* inventory = FigureInventoryManager::Instance())
            inventory->SaveFigureIsDeadStatus(figure.ID, true);
        DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(true);
        // The upper bound is excluded, so the loss is 40 to 50 points per point of starting power:
        // a figure that started with 5 costs 200 to 250.
        DataManager::SetBattleScoreOfLastFight(DataManager::BattleScoreOfLastFight() -
                                               figure.StartPower * ff::Random::Range(40, 51));
        save.Commit();
        // Hidden and not destroyed, because ContinueGameWithRewarded still reads its ID, its slot
        // and its parent object.
        figure.gameObject()->SetActive(false);
        Erase(PlayerSideInGameFigures, &figure);
        PlayerSideDiedFigures.emplace_back(&figure);
        return;
    }
    const ff::Vector3 deathPoint = mapSlot ? mapSlot->PlacementPosition() : figure.HomePosition();
    BattleEffects::Spawn(GoldDropParticleTemplate,
                         figure.transform().position() + ff::Vector3::Up());
    // The figure goes now; what the payment needs is taken while it is still here.
    int prize = 0;
    if (::EnemySideFightManager* enemies = EnemySideFightManager.Get()) {
        if (const EnemySideFightPatternSO* pattern = enemies->CurrentEnemySideFightPattern)
            for (const EnemySideFightPatternSO::EnemyInfo& info : pattern->EnemyInfos)
                if (info.FigureSO && info.FigureSO->ID == figure.ID) {
                    prize = info.Prize;
                    break;
                }
        // Removed from the list now, so the next tour check no longer counts this enemy.
        Erase(enemies->EnemySideInGameFigures, &figure);
    }
    // Counted as soon as the enemy falls and taken off again when PayPrize credits it, which keeps
    // PrizeOfFight steady: 40 credited and 20 on the way give 60 both before and after the
    // payment.
    prizesOnTheWay_ += prize;
    StartRoutine(PayPrize(deathPoint, prize));
    // A defeated enemy is worth 80 to 100 points per point of starting power, so one that started
    // with 5 adds 400 to 500.
    DataManager::SetBattleScoreOfLastFight(DataManager::BattleScoreOfLastFight() +
                                           figure.StartPower * ff::Random::Range(80, 101));
    ff::Destroy(figure.gameObject());
}

// Takes the position and the prize by value, since the enemy is destroyed long before the delay is
// over.
ff::Routine FightGameplayManager::PayPrize(ff::Vector3 at, int prize) {
    co_await ff::WaitForSeconds{kPrizeDelay};
    prizesOnTheWay_ -= prize;
    CurrencyManager* currency = CurrencyManager::Instance();
    if (!currency) co_return;
    currency->ShowInGameCurrencyGroup();
    currency->InGameCurrency += prize;
    ff::Camera* camera = MainCamera();
    const ff::Vector3 screen = camera ? camera->WorldToScreenPoint(at) : ff::Vector3{};
    // The third argument is a whole-number division: a prize of 20 gives 4, and a prize below 5
    // gives 0.
    currency->InceraseCurrencyWithEffect(screen, prize, prize / kCoinsPerPrize, true);
}

int FightGameplayManager::PrizeOfFight() const {
    CurrencyManager* currency = CurrencyManager::Instance();
    // An enemy that fell to a counter blow late in the last tour is paid after the win.
    return (currency ? currency->InGameCurrency : 0) + prizesOnTheWay_;
}

// ---------------------------------------------------------------------------------------------
// Revive
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::ContinueGameWithRewarded() {
    // Only a lost fight can be continued.
    if (TourStatus != TourStatuses::Wait || !PlayerSideInGameFigures.empty() ||
        PlayerSideDiedFigures.empty())
        return;
    // The cleared loss and the revived figures are saved as one: a kill in between would leave
    // dead figures that nothing leads the player to repair.
    DataManager::Transaction save;
    DataManager::SetIsSomePlayerSideFiguresDiedInLastFight(false);
    DataManager::SetLoadInventoryForRepair(false);
    FigureInventoryManager* inventory = FigureInventoryManager::Instance();
    // The fallen objects are not woken up again. Each is replaced by a new copy of its template on
    // the slot where it stood, with the power read from the inventory.
    for (const ff::Handle<Figure>& fallen : PlayerSideDiedFigures) {
        Figure* dead = fallen.Get();
        MapSlot* slot = dead ? dead->MapSlot.Get() : nullptr;
        const ff::PrefabRef prefab =
            inventory && dead ? inventory->FindFigureTemplate(dead->ID) : nullptr;
        if (!slot || !prefab) continue;  // an unknown kind cannot come back
        ff::GameObject* object =
            prefab->Instantiate(dead->gameObject()->parent(), slot->PlacementPosition(),
                                prefab->Prototype()->transform().rotation());
        auto* figure = object->GetComponent<Figure>();
        HookUp(*figure);
        PlayerSideInGameFigures.emplace_back(figure);
        figure->Initialize(dead->ID, true, inventory->GetFigurePower(dead->ID));
        slot->AFigurePlacemented(figure);
        figure->PlacementedToAMapSlot(*slot);
        // Cleared only once the replacement stands on its slot, so a figure skipped above keeps
        // its dead mark.
        inventory->SaveFigureIsDeadStatus(dead->ID, false);
    }
    save.Commit();
    SetActive(EnemyTourInfoTextObject, false);
    // Set directly and not through PassTourTo, so the player can act without a pause and no end
    // check runs in between.
    TourStatus = TourStatuses::Player;
    // Takes back the end time that the defeat had recorded, as the fight goes on.
    FightEndTime = -1.0f;
    SetActive(PlayerTourInfoTextObject, true);
    SetActive(FightTourUIPanel, true);
    // With this list empty the guard at the top refuses another revive until a further figure has
    // died.
    PlayerSideDiedFigures.clear();
    if (GamePlayManager* game = GamePlayManager::Instance()) game->GameStarted();
    if (ff::Button* button = FailRewardedButton.Get()) button->SetInteractable(true);
}

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

void FightGameplayManager::HookUp(Figure& figure) {
    // The callbacks hold a handle and not a bare pointer, because a figure may outlive this
    // manager. Once the manager is gone, a death is ignored and placement reads as not completed.
    ff::Handle<FightGameplayManager> self = this;
    figure.Fight.died = [self](Figure& f, MapSlot* slot) {
        if (self) self->AFigureDied(f, slot);
    };
    figure.Fight.isPlacementCompleted = [self] { return self && self->IsPlacementCompleted; };
    figure.Fight.placementParticle = PlacementParticle;
}

bool FightGameplayManager::IsGameRunning() const {
    GamePlayManager* game = GamePlayManager::Instance();
    return game && game->GameState;
}

bool FightGameplayManager::IsInFirstLevelTutorial() {
    return TutorialManager::IsInTutorialNow() && GamePlayManager::LevelInPlay() == 0;
}

// Moves the tutorial on by one step, once when the player's figures have been loaded and once when
// the fight is won. Outside the tutorial of level 0 it does nothing.
void FightGameplayManager::AdvanceFirstLevelTutorial() {
    if (!IsInFirstLevelTutorial()) return;
    TutorialManager::Instance()->NextTutorialStep();
}

// Accepts an empty handle, so a panel or text that the scene does not have is simply skipped.
void FightGameplayManager::SetActive(const ff::Handle<ff::GameObject>& object, bool active) const {
    if (ff::GameObject* o = object.Get()) o->SetActive(active);
}

// The scaling runs as a routine of this manager, not of the banner. Callers activate the banner
// first, so that the effect can be seen.
void FightGameplayManager::PopIn(const ff::Handle<ff::GameObject>& object) {
    if (ff::GameObject* o = object.Get())
        StartRoutine(Utility::DoScale(o->transform(), kBannerPopSeconds));
}
