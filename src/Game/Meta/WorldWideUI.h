#pragma once
// The world rank view shown after a won level: 100 rows of made-up players around the
// player's row, which grows, slides to its new place while its rank and score count, and
// settles; then the continue button ends the level.

#include <string>
#include <vector>

#include "Game/Meta/WorldWideRank.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

class WorldWideUserContent : public ff::Component {
  public:
    ff::Handle<ff::GameObject> player;
    ff::Handle<ff::GameObject> fakeUser;
    ff::Handle<ff::Text> rankNoText;
    ff::Handle<ff::Text> userNameText;
    ff::Handle<ff::Text> userPointText;
    int rank = 0;
    bool isChanged = false;
    ff::Handle<ff::InputField> nameInputField;  // on the player's row

    void Initialize(bool isPlayer, int rank, const std::string& userName, float userPoint);
    void SetRank(int playerRank);
    void SetPoint(float point);
    void ChangeRank(bool isInreasing);  // the first call per row only
};

class WorldWideUI : public ff::Component {
  public:
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kMoveSeconds = 1.0f;  // after the growth
    static constexpr float kPlayerScale = 1.2f;

    ff::PrefabRef RowTemplate;  // an object with a WorldWideUserContent
    float RowHeight = 120;      // canvas units of one row
    std::vector<ff::Handle<WorldWideUserContent>> fakeUserContents;
    ff::Handle<ff::RectTransform> contentParent;  // laid out by a VerticalLayout
    ff::Handle<WorldWideUserContent> playerContent;
    int totalSpawnContentCount = 0;
    int playerSpawnIndex = 0;
    ff::Handle<ff::Button> Continuebutton;
    int indexChangeAmount = 0;
    int targetIndex = 0;
    int oldRank = 0;
    float oldPointFake = 0, oldPoint = 0, newPoint = 0, newPointFake = 0;
    float startPointForFakeUser = 0, curremtSum = 0;
    bool isIncreasing = false;

    void OnContinueButton();

    void CalulatePoint();
    void CalculateNewRank();
    void SpawnUserContents();
    float GetParentYForIndex(int index) const;
    void MovePlayerContent();

    bool IsSettled() const { return settled_; }

  protected:
    void Start() override;

  private:
    ff::Routine Animate();
    void TakeSavedWin();
    void NumberRowsByPlace();
    WorldWideUserContent* RowAmongParent(int position) const;

    WorldWideRank::WinBooking win_;  // what the win saved; shown, never written here
    bool settled_ = false;
    bool continued_ = false;
};
