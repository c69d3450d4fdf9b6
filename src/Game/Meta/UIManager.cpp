/*
 * Switches a level's overlay screens. UIManager listens to the game controller: a start shows the
 * play screen, and an end hides it and, after a delay, activates and fills the end screen.
 * UIGameStart shows the level number and removes itself at the first touch, opening the play
 * screen on its own.
 */
#include "Game/Meta/UIManager.h"

#include "Game/Flow/DataManager.h"
#include "Game/Flow/GamePlayManager.h"
#include "Game/Flow/TouchManager.h"
#include "Game/Meta/GameText.h"
#include "Game/Meta/UIGameEnd.h"

void UIGameStart::Start() {
    SetUI();
    if (TovinTools::TouchManager* touch = TovinTools::TouchManager::Instance()) {
        // The callback holds a handle and tests it, so a touch after this component is gone does
        // nothing.
        ff::Handle<UIGameStart> self = this;
        touch_ = touch->OnTouch.Subscribe([self] {
            if (self) self->OnStartButtonTap();
        });
    }
}

void UIGameStart::SetUI() {
    if (levelNoText)
        levelNoText->SetText(GameText::Get("level_banner", "Level {0}",
                                           {std::to_string(DataManager::CurrentLevel() + 1)}));
}

// The controller has started the level with the scene; the tap only clears this screen, so
// that the level's start is not reported twice.
void UIGameStart::OnStartButtonTap() {
    // Disconnected first, so one touch is all this screen reacts to.
    touch_.Disconnect();
    if (!gameObject()->activeSelf()) return;
    gameObject()->SetActive(false);
    UIManager* ui = UIManager::Instance();
    // A late tap must not bring the play screen up beside an active end screen.
    if (ui && ui->UIGamePlay && !(ui->UIGameEnd && ui->UIGameEnd->gameObject()->activeSelf()))
        ui->UIGamePlay->gameObject()->SetActive(true);
}

void UIManager::Awake() {
    RegisterInstance(this);
}

void UIManager::Start() {
    GamePlayManager* game = GamePlayManager::Instance();
    if (!game) return;
    ff::Handle<UIManager> self = this;
    started_ = game->OnGameStart.Subscribe([self] {
        if (self) self->GameStarted();
    });
    ended_ = game->OnLevelEnd.Subscribe([self](bool isWin) {
        if (self) self->GameEnded(isWin);
    });
}

void UIManager::GameStarted() {
    if (UIGameStart) UIGameStart->gameObject()->SetActive(false);
    if (UIGamePlay) UIGamePlay->gameObject()->SetActive(true);
    if (UIGameEnd) UIGameEnd->gameObject()->SetActive(false);
}

void UIManager::GameEnded(bool isWin) {
    StartRoutine(ShowEndLater(isWin));
}

ff::Routine UIManager::ShowEndLater(bool isWin) {
    if (UIGamePlay) UIGamePlay->gameObject()->SetActive(false);
    co_await ff::WaitForSeconds{gameEndDelayTime};
    // Tested after the wait, as the screen may have gone during it.
    if (!UIGameEnd) co_return;
    UIGameEnd->gameObject()->SetActive(true);
    UIGameEnd->Initialize(isWin);
}
