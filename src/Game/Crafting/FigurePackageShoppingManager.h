#pragma once
// Phase 0: card holders on a shelf, each with a stack of packages at one price. The player
// touches a holder, buys with gold or a rewarded video, swipes through the packages and picks
// one; the pick charges the price, records the figure and hands the package to the opening.

#include <memory>
#include <string>
#include <vector>

#include "Game/Crafting/FigurePackage.h"
#include "Game/Flow/SceneSingleton.h"
#include "Game/Flow/StageGameplayManagerBase.h"
#include "Game/Flow/TouchInput.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Render/Render.h"
#include "Platform/UI/UI.h"

class FigureSO;
class FigureInventoryManager;
class FigurePackageOpeningGameplayManager;

// One holder on the shelf.
class CardHolder : public ff::Component {
  public:
    static constexpr float kReorderSeconds = 0.6f;
    // The price label of a video-only holder: a video pays, no gold.
    static constexpr const char* kVideoPriceText = "Video";

    ff::PrefabRef FigurePackageTemplate;  // its FigurePackage gives price and video-only
    ff::Vector3 OffsetBetweenPackages{0, 0, 0.25f};
    int PackageCount = 4;
    ff::Handle<ff::GameObject> FirstPackagePos;
    std::vector<ff::Handle<FigurePackage>> FigurePackages;  // front first
    std::vector<const FigureSO*> PossibleFigureSOs;
    ff::Handle<ff::GameObject> Canvas;
    ff::Handle<ff::TextMesh> PriceText;
    ff::Handle<ff::GameObject> SelectedEffectGroup;
    ff::Handle<ff::GameObject> VIPEffectGroup;

    // Fills the stack (when empty) and gives every package a kind, never the same kind twice
    // in a row unless only one is possible.
    void Initialize();
    void Selected();
    void UnSelected();
    // Slides the packages to their places in the stack.
    void UpdateOrder();

    int Price() const;
    bool IsOnlyRewarded() const;
    std::string PriceLabel() const;  // the price as shown, or kVideoPriceText
    ff::Vector3 LocalSlot(size_t index) const;

  protected:
    void Start() override { Initialize(); }

  private:
    bool filled_ = false;
};

class FigurePackageShoppingManager : public StageGameplayManagerBase {
  public:
    // Swipes are judged in shares of the screen width and seconds, so that a swipe counts
    // the same at any frame rate and on any screen. Let go, a drag flips the front package
    // when it went far enough, or when it was a flick: some way, and fast at the end.
    static constexpr float kSwipeFlipShare = 0.2f;      // travel that flips, of the width
    static constexpr float kSwipeFlickShare = 0.05f;    // least travel of a flick
    static constexpr float kSwipeFlickSpeed = 1.5f;     // widths per second at the release
    static constexpr float kSwipeSpeedWindow = 0.1f;    // seconds the release speed spans
    static constexpr float kSwipeStillSeconds = 0.05f;  // still this long: no flick
    static constexpr float kSwipeHorizontal = 0.8f;     // least x share of the travel
    static constexpr float kSwipeDistance = 3.0f;       // how far the front package slides away
    static constexpr float kSwipeReturnSeconds = 0.2f;  // a drag not taken springs back
    static constexpr float kSelectionSeconds = 0.7f;

    bool IsActive = false;
    ff::Handle<ff::Camera> Cam;
    ff::Handle<ff::GameObject> PackageSelectingCamPos;
    ff::Handle<ff::GameObject> CardHolderSelectingPanel;
    ff::Handle<ff::GameObject> CardHolderSelectedPanel;
    ff::Handle<ff::Text> SelectedCardHolderPriceText;
    ff::Handle<ff::GameObject> PackageSelectingPanel;
    ff::Handle<ff::Image> PackagePicture;  // the front package's picture, while flipping
    ff::Handle<ff::GameObject> FightButton;
    ff::Handle<ff::GameObject> InventoryButton;
    std::vector<ff::Handle<CardHolder>> CardHolders;
    ff::Handle<CardHolder> SelectedCardHolder;
    ff::Handle<ff::Button> BuyCardWithCurrencyButton;
    ff::Handle<ff::Button> BuyCardWithRewardedButton;
    bool IsInPackageSelectingCase = false;
    ff::Handle<FigurePackage> SelectedFigurePackage;
    ff::Handle<FigurePackageOpeningGameplayManager> Opening;

    void Initialize() override;
    void BuyPackageFromSelectedCardHolder(bool isRewarded);
    void SelectFigurePackage();
    static bool IsPointerOverUIObject();
    // Charges `charge` (0 after a video) and records a new figure of `kind`, all saved as one.
    // The instance ID, or empty (nothing saved) when the gold does not cover it.
    static std::string RecordPurchase(FigureInventoryManager& inventory, const FigureSO& kind,
                                      int charge);
    bool isBuyingWithRewarded() const { return isBuyingWithRewarded_; }

  private:
    void OnTouchBegan(const TovinTools::TouchInput& touch);
    void OnTouchMoved(const TovinTools::TouchInput& touch);
    void OnTouchEnded(const TovinTools::TouchInput& touch);
    // The front package under the finger: it follows the finger's sideways travel.
    void FollowFinger(float travel);
    bool IsSwipeTaken(const TovinTools::TouchInput& touch) const;
    float ReleaseSpeed() const;  // screen widths per second, signed
    void FlipFrontPackage(float direction);
    void ReturnFrontPackage();
    void SelectHolder(CardHolder& holder);
    void RestoreBuyButtons();
    void EnterPackageSelection();
    void ShowFrontPackage();

    // The drag of the front package, from its touch's start to its end.
    struct Sample {
        float seconds;  // since the drag began
        float x;        // screen pixels
    };
    bool isDraggingPackage_ = false;
    ff::Vector3 dragStartPosition_;  // the front package's world position at the start
    float dragSeconds_ = 0.0f;
    std::vector<Sample> dragSamples_;  // where it moved, over kSwipeSpeedWindow and a little more
    bool isAtLeastACardSwiped_ = false;
    bool isBuyingWithRewarded_ = false;
    bool waitingForVideo_ = false;
};
