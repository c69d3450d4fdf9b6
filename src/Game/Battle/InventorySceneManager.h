#pragma once
// The inventory phase: the collection standing on shelf walls, browsed wall by wall; a
// figure picked for a close view can be repaired when dead or powered up when alive, for
// gold, for a rewarded video, or free in the tutorials. After a lost fight only the dead
// figures are put on the shelves.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Game/Flow/SceneSingleton.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/UI.h"

class FigureInventoryManager;
class InventoryFigureHolder;
class InventoryFigureWall;
class InventorySceneMovementController;

// Columns (x) and rows (y) of holders on one wall.
struct ShelfGrid {
    int x = 3;
    int y = 2;
};

class InventorySceneManager : public StageGameplayManagerBase,
                              public SceneSingleton<InventorySceneManager> {
  public:
    static constexpr float kCameraSeconds = 0.5f;
    static constexpr float kEffectSeconds = 4.0f;
    static constexpr int kFreePowerUpLimit = 6;

    ff::Handle<::InventorySceneMovementController> InventorySceneMovementController;
    ff::Handle<ff::Camera> mainCam;
    ff::Handle<ff::GameObject> DefaultCamPos;
    ff::Handle<InventoryFigureWall> FirstFigureWall;
    ff::PrefabRef
        FigureWallTemplate;  // the recipe of the first wall; further walls are built by it
    float XDistanceBetweenWalls = 10;
    ff::Vector3 DistanceBetweenFigures{2, 2, 0};
    ShelfGrid ColumnAndRowCountPerGroup;
    ff::Handle<ff::GameObject> FigureWallsPanel;
    // One entry per wall; only the walls in view are built, the others read as empty.
    std::vector<ff::Handle<InventoryFigureWall>> FigureWalls;
    ff::PrefabRef FigureHolderTemplate;       // an object with an InventoryFigureHolder
    ff::Handle<ff::GameObject> HolderParent;  // at the world origin; the manager's parent if unset
    // One entry per shelved figure, in shelf order; only the holders of the walls in view are
    // built (with their figures), the others read as empty.
    std::vector<ff::Handle<InventoryFigureHolder>> InventoryFigureHolders;
    ff::Handle<InventoryFigureHolder> SelectedFigureHolder;
    ff::Handle<ff::GameObject> FigureInViewPanel;
    ff::Handle<ff::GameObject> InViewRepairButtonsGroup;
    ff::Handle<ff::Button> InViewRepairPurchaseButton;
    ff::Handle<ff::Button> InViewRepairRewardedButton;
    ff::Handle<ff::GameObject> InViewPowerUpButtonsGroup;
    ff::Handle<ff::Button> InViewPowerUpPurchaseButton;
    ff::Handle<ff::Button> InViewPowerUpRewardButton;
    ff::Handle<ff::Text> InViewPowerText;
    int RepairPriceForInViewFigure = 0;
    ff::Handle<ff::Text> RepairPriceText;
    int PowerUpPriceForInViewFigure = 0;
    ff::Handle<ff::Text> PowerUpPriceText;
    ff::PrefabRef RepairParticleTemplate;
    ff::PrefabRef PowerUpParticleTemplate;
    bool OnlySpawnedDiedFigures = false;
    ff::Handle<ff::GameObject> RepairForFreeButtonObject;
    // The price of the package a kind comes in, for the repair price; a kind it does not know
    // (or without it) costs DefaultPackagePrice.
    std::function<std::optional<int>(const std::string& kind)> PackagePriceOf;
    int DefaultPackagePrice = 100;

    void Initialize() override;
    void SpawnInventory();
    void SpawnFigureHolder(int indexNo, const std::string& figureID,
                           const std::string& figureTemplateID, int figurePower);
    void AFigureHolderSelected(InventoryFigureHolder& figureHolder);
    void RefreshPrices(int power);
    void ExitFromFigureView();
    void RepairSelectedFigure(bool isRewarded);
    void PowerUpSelectedFigure(bool isRewarded);
    void RepairForFree();
    void FreePowerUp();
    void Repair();
    void PowerUp(std::optional<int> powerLimit);
    int CalculateRepairPrice(const std::string& figureTemplateID, int power) const;
    static int CalculatePowerUpPrice(int power);

    // The shelf place of holder `index`: wall, column and row.
    struct Place {
        int wall, column, row;
    };
    static Place PlaceOf(int index, ShelfGrid grid);
    // Walls needed for `figures` with `perWall` places each; always at least one.
    static int WallsFor(int figures, int perWall);

    // Builds walls `first` to `last` (clamped) with their holders and takes down every other
    // wall but the one of the figure in close view: what is built follows what the camera can
    // see, not how many figures are owned.
    void ShowWalls(int first, int last);
    int FirstShownWall() const { return shownFirst_; }
    int LastShownWall() const { return shownLast_; }

  protected:
    void Awake() override;

  private:
    void MoveCamera(ff::Vector3 position, ff::Quaternion rotation, std::function<void()> done);
    void OnCloseViewReached();
    void SetHoldersShown(bool shown);
    void GiveRepairButtonsBack();
    void GivePowerUpButtonsBack();
    void PlayEffect(const ff::PrefabRef& effect);
    void SubscribeHolderTaps();
    int StoredPowerOfSelected() const;
    void BuildWall(int wall);
    void TakeDownWall(int wall);
    int PlacesPerWall() const;

    void ShelveCollection(const FigureInventoryManager& inventory, bool onlyDead);
    std::string ShelvedId(int index) const;

    struct Shelved {
        uint32_t offset, length;  // of the ID in shelvedText_
    };
    std::string shelvedText_;       // the collection as it was when the shelves were built
    std::vector<Shelved> shelved_;  // the IDs on the shelves, in shelf order
    int shownFirst_ = 0;            // walls built, first to last
    int shownLast_ = -1;
};
