#pragma once
// One entry of the phase table: what the camera, the scene objects and the stage do when the
// phase becomes current. Plain values filled from content/game/phases.json by the scene
// builder; object references are weak and read as absent once their object is gone.

#include <string>
#include <vector>

#include "Game/Flow/StageGameplayManagerBase.h"
#include "Platform/Engine/Engine.h"

// The phase numbers the code uses by value; the phase table must hold these six entries in
// this order. Plain ints, since the controller and the buttons pass phase numbers as ints.
namespace GamePhaseNo {
inline constexpr int Shop = 0;       // main screen and package shop
inline constexpr int Opening = 1;    // package opening, then parts merging in the same phase
inline constexpr int Painting = 2;   // drop painting
inline constexpr int Posing = 3;     // posing
inline constexpr int Fight = 4;      // the fight
inline constexpr int Inventory = 5;  // inventory and repair
}  // namespace GamePhaseNo

struct SceneObject {
    ff::Handle<ff::GameObject> Object;
    bool SetActiveBeforeCameraMovemet = false;  // shown before the camera moves, else after
};

struct GamePhaseStruct {
    std::string Name;  // designer label only
    std::vector<SceneObject> SceneObjects;
    bool SetActiveSceneObjectBeforeCameramMovement = false;  // kept for the designers; unused
    ff::Handle<ff::GameObject> CameraPos;                    // empty: the camera stays where it is
    float CameraFov = 60.0f;  // degrees, for every camera under the main camera
    bool InitializeBeforeCameraMovement = false;
    ff::Handle<StageGameplayManagerBase> StageGameplayManager;  // empty: no stage
    bool ShowMainCurrencyGroup = false;
    std::vector<ff::Handle<ff::GameObject>> WillBeHidedObjects;
    float Delay = 0.0f;  // seconds between the request and the switch
};
