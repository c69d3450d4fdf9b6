#pragma once
// The three overlay screens of a level: start (the level number), play, and the end screen,
// switched on the phase controller's start and end notifications.

#include "Game/Flow/SceneSingleton.h"
#include "Platform/Engine/Engine.h"
#include "Platform/UI/UI.h"

class UIGameEnd;

// The level's number until the player first touches the scene.
class UIGameStart : public ff::Component {
  public:
    ff::Handle<ff::Text> levelNoText;

    void SetUI();
    void OnStartButtonTap();

  protected:
    void Start() override;

  private:
    ff::Connection touch_;
};

// Shown and hidden as a whole.
class UIGamePlay : public ff::Component {};

class UIManager : public ff::Component, public SceneSingleton<UIManager> {
  public:
    ff::Handle<::UIGameStart> UIGameStart;
    ff::Handle<::UIGamePlay> UIGamePlay;
    ff::Handle<::UIGameEnd> UIGameEnd;
    float gameEndDelayTime = 0.75f;

    void GameStarted();
    void GameEnded(bool isWin);

  protected:
    void Awake() override;
    void Start() override;

  private:
    ff::Routine ShowEndLater(bool isWin);
    ff::Connection started_;
    ff::Connection ended_;
};
