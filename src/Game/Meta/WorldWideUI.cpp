#include "Game/Meta/WorldWideUI.h"

// Sections: one row / the view's start-up / the animation / continue.

#include <algorithm>
#include <cmath>

#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/Utility.h"
#include "Game/Meta/HapticManager.h"
#include "Game/Meta/WorldWideRank.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/Time.h"
#include "Platform/Tween/Tween.h"

namespace R = WorldWideRank;

namespace {
constexpr float kRankPulseInterval = 0.2f;
}

// ---------------------------------------------------------------------------------------------
// One row
// ---------------------------------------------------------------------------------------------

void WorldWideUserContent::Initialize(bool isPlayer, int rankNo, const std::string& userName,
                                      float userPoint) {
    if (player) player->SetActive(isPlayer);
    if (fakeUser) fakeUser->SetActive(!isPlayer);
    rank = rankNo;
    if (rankNoText) rankNoText->SetText("#" + std::to_string(R::ShownRank(rank)));
    if (userNameText) userNameText->SetText(userName);
    SetPoint(userPoint);
    if (isPlayer && nameInputField) {
        nameInputField->SetCharacterLimit(R::kNameLimit);
        nameInputField->SetText(R::ToUpperUtf8(DataManager::PlayerName()));
    }
}

// Changes the text alone; `rank` keeps its value, so the animation can show passing numbers here.
void WorldWideUserContent::SetRank(int playerRank) {
    if (rankNoText) rankNoText->SetText("#" + std::to_string(R::ShownRank(playerRank)));
}

// Points are shown rounded down to a whole number, so 12.9 reads 12.
void WorldWideUserContent::SetPoint(float point) {
    if (userPointText)
        userPointText->SetText(std::to_string(static_cast<long long>(std::floor(point))));
}

// A rising player pushes the row one place down, from 500 to 501; a falling one lifts it to 499.
void WorldWideUserContent::ChangeRank(bool isInreasing) {
    if (isChanged) return;
    rank += isInreasing ? 1 : -1;
    SetRank(rank);
    isChanged = true;
}

// ---------------------------------------------------------------------------------------------
// The view's start-up
// ---------------------------------------------------------------------------------------------

void WorldWideUI::Start() {
    TakeSavedWin();
    CalulatePoint();
    totalSpawnContentCount = R::kRowCount;
    CalculateNewRank();
    SpawnUserContents();
    if (Continuebutton) Continuebutton->gameObject()->SetActive(false);
}

void WorldWideUI::TakeSavedWin() {
    GamePlayManager* game = GamePlayManager::Instance();
    if (const R::WinBooking* saved = game ? game->SavedWin() : nullptr) {
        win_ = *saved;
        return;
    }
    // The rank and score move only with a saved win; without one the board shows them still.
    ff::Debug::LogWarning(
        "WorldWideUI: shown without a saved win; the board shows the stored "
        "rank and score without moving them");
    win_.oldRank = win_.newRank = DataManager::WorldWideRank();
    win_.oldScoreTotal = DataManager::BattleScoreTotal();
    win_.fightScore = 0;
}

void WorldWideUI::CalulatePoint() {
    oldPoint = oldPointFake = static_cast<float>(win_.oldScoreTotal);
    newPoint = newPointFake = oldPoint + static_cast<float>(win_.fightScore);
    curremtSum = newPoint - oldPoint;
    isIncreasing = oldPoint < newPoint;
}

void WorldWideUI::CalculateNewRank() {
    oldRank = win_.oldRank;
    const bool moves = win_.newRank != win_.oldRank || win_.fightScore != 0;
    indexChangeAmount = moves ? R::IndexChange(isIncreasing) : 0;
    playerSpawnIndex = R::SpawnIndex(isIncreasing, oldRank);
    targetIndex = R::TargetIndex(playerSpawnIndex, indexChangeAmount, win_.newRank);
}

void WorldWideUI::SpawnUserContents() {
    // A missing text gives an empty list, and the rows are still made, without names.
    std::vector<std::string> names = ListExtentions::Shuffle(
        R::SplitNames(ff::Resources::LoadText("FakeUsernames").value_or("")));
    if (static_cast<int>(names.size()) < totalSpawnContentCount - 1)
        ff::Debug::LogError("WorldWideUI: FakeUsernames holds " + std::to_string(names.size()) +
                            " names; " + std::to_string(totalSpawnContentCount - 1) +
                            " are needed, the rest stay unnamed");
    startPointForFakeUser = newPoint + curremtSum + 10;
    const std::vector<float> scores =
        R::FakeScores(oldPoint, newPoint, playerSpawnIndex, targetIndex);
    ff::GameObject* parent = contentParent ? contentParent->gameObject() : gameObject();
    size_t nextName = 0, nextScore = 0;
    for (int index = 0; index < totalSpawnContentCount; ++index) {
        ff::GameObject* object = RowTemplate ? RowTemplate->Instantiate(parent) : nullptr;
        auto* row = object ? object->GetComponent<WorldWideUserContent>() : nullptr;
        if (!row) continue;
        object->SetName(index == playerSpawnIndex ? "PlayerRow" : "Row" + std::to_string(index));
        if (index == playerSpawnIndex) {
            playerContent = row;
            row->Initialize(true, oldRank, R::ToUpperUtf8(DataManager::PlayerName()), oldPoint);
            continue;
        }
        const std::string name = nextName < names.size() ? names[nextName++] : "";
        // Ranks run on from the player's old one: with rank 500 at row 90, row 89 gets 499 and row
        // 91 gets 501. The scores hold one entry for each row but the player's, so the index stays
        // in range.
        row->Initialize(false, oldRank + index - playerSpawnIndex, name, scores[nextScore++]);
        fakeUserContents.push_back(row);
    }
    // This list takes the player at the final place, while the scene's children are still in spawn
    // order. The clamp keeps the insertion valid when rows could not be made.
    const int insertAt = std::clamp(targetIndex, 0, static_cast<int>(fakeUserContents.size()));
    fakeUserContents.insert(fakeUserContents.begin() + insertAt, playerContent);
    if (contentParent) {
        ff::Vector2 p = contentParent->anchoredPosition();
        contentParent->SetAnchoredPosition({p.x, GetParentYForIndex(playerSpawnIndex)});
    }
    MovePlayerContent();
}

// The list's offset that brings row `index` to the view's fixed spot, two rows below the top. With
// height 120, spacing 10 and 100 rows, row 13 gives 129.99 * 13 - 260 = 1429.87. Without a layout
// the spacing counts as 0.
float WorldWideUI::GetParentYForIndex(int index) const {
    const float h = RowHeight;
    float s = 0;
    if (contentParent)
        if (auto* layout = contentParent->gameObject()->GetComponent<ff::VerticalLayout>())
            s = layout->spacing;
    const float n = static_cast<float>(std::max(totalSpawnContentCount, 1));
    return ((h * n + s * n - 1) / n) * static_cast<float>(index) - 2 * (h + s);
}

// ---------------------------------------------------------------------------------------------
// The animation
// ---------------------------------------------------------------------------------------------

void WorldWideUI::MovePlayerContent() {
    StartRoutine(Animate());
}

// Looks up the current child order, which closes up by one while the player's row is lifted out of
// the list.
WorldWideUserContent* WorldWideUI::RowAmongParent(int position) const {
    if (!contentParent) return nullptr;
    ff::GameObject* parent = contentParent->gameObject();
    if (position < 0 || position >= static_cast<int>(parent->childCount())) return nullptr;
    return parent->GetChild(static_cast<size_t>(position))->GetComponent<WorldWideUserContent>();
}

ff::Routine WorldWideUI::Animate() {
    ff::Handle<WorldWideUserContent> row = playerContent;
    if (row) ff::Tween::Scale(row->transform(), kPlayerScale, kGrowSeconds);
    co_await ff::WaitForSeconds{kGrowSeconds};
    // Above the list while the list moves.
    if (row) row->gameObject()->SetParent(gameObject(), true);

    const float startY = contentParent ? contentParent->anchoredPosition().y : 0;
    const float endY = GetParentYForIndex(targetIndex);
    const int newRank = win_.newRank;
    float elapsed = 0;
    int walked = playerSpawnIndex;
    while (true) {
        co_await ff::NextFrame{};
        elapsed = std::min(elapsed + ff::Time::DeltaTime(), kMoveSeconds);
        const float t = elapsed / kMoveSeconds;
        if (contentParent) {
            ff::Vector2 p = contentParent->anchoredPosition();
            contentParent->SetAnchoredPosition({p.x, startY + (endY - startY) * t});
        }
        if (row) {
            row->SetRank(static_cast<int>(std::lround(oldRank + (newRank - oldRank) * t)));
            row->SetPoint(oldPoint + (newPoint - oldPoint) * t);
        }
        if (HapticManager* haptics = HapticManager::Instance())
            haptics->GenerateHapticWithInterval(HapticManager::HapticType::LightImpact,
                                                kRankPulseInterval);
        const int reached =
            static_cast<int>(std::lround(playerSpawnIndex + (targetIndex - playerSpawnIndex) * t));
        const int dir = targetIndex < playerSpawnIndex ? -1 : 1;
        for (; walked != reached + dir && walked != targetIndex + dir; walked += dir)
            if (WorldWideUserContent* passed = RowAmongParent(walked))
                passed->ChangeRank(isIncreasing);
        if (elapsed >= kMoveSeconds) break;
    }
    if (row) {
        row->SetRank(newRank);
        row->SetPoint(newPoint);
    }
    if (row && contentParent) {
        row->gameObject()->SetParent(contentParent->gameObject(), false);
        row->gameObject()->SetSiblingIndex(targetIndex);
        ff::Tween::Scale(row->transform(), 1.0f, kGrowSeconds);
    }
    NumberRowsByPlace();
    if (Continuebutton) {
        ff::Transform& t = Continuebutton->transform();
        t.SetLocalScale(ff::Vector3::Zero());
        Continuebutton->gameObject()->SetActive(true);
        ff::Tween::Scale(t, 1.0f, kGrowSeconds).SetEase(ff::Ease::Linear);
    }
    settled_ = true;
}

void WorldWideUI::NumberRowsByPlace() {
    // Every row, not only the player's neighbours: rows the walk did not reach still showed
    // ranks around the old one, a jump of thousands between two neighbours.
    if (!contentParent) return;
    ff::GameObject* parent = contentParent->gameObject();
    for (size_t place = 0; place < parent->childCount(); ++place) {
        auto* r = parent->GetChild(place)->GetComponent<WorldWideUserContent>();
        if (!r) continue;
        r->rank = R::RankAtPlace(win_.newRank, targetIndex, static_cast<int>(place));
        r->SetRank(r->rank);
    }
}

// ---------------------------------------------------------------------------------------------
// Continue
// ---------------------------------------------------------------------------------------------

void WorldWideUI::OnContinueButton() {
    if (continued_) return;  // a double tap would add the fight's score twice
    continued_ = true;
    if (HapticManager* haptics = HapticManager::Instance())
        haptics->GenerateHaptic(HapticManager::HapticType::MediumImpact, 0.0f);
    {
        // The fight's score is in the total since the win was saved; only the name is new here.
        DataManager::Transaction save;
        if (playerContent && playerContent->nameInputField &&
            !playerContent->nameInputField->text().empty())
            DataManager::SetPlayerName(
                R::CutUtf8(playerContent->nameInputField->text(), R::kNameLimit));
        DataManager::SetBattleScoreOfLastFight(0);
        save.Commit();
    }
    if (GamePlayManager* game = GamePlayManager::Instance()) game->LoadMainMenu(true);
}
