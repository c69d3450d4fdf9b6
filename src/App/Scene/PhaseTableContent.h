#pragma once
// The phase table's content kind (content/game/phases.json): the camera anchors and props it
// describes, and the phase controller's phases with their object names resolved.

#include <optional>

#include "App/Scene/GameContent.h"
#include "App/Scene/GameStages.h"

class GamePlayManager;
namespace ff {
class Camera;
}

namespace ff::app {

inline constexpr const char* kPhaseTableFile = "game/phases.json";

// Reads and checks the table; a fault goes into `content` and nothing is returned.
std::optional<PhaseTableDescription> LoadPhaseTable(GameContent& content);

// The anchors (under "Camera Anchors") and props (under "Props"), registered in `names`.
struct PhaseTableObjects {
    GameObject* anchors = nullptr;
    GameObject* props = nullptr;
};
PhaseTableObjects BuildAnchorsAndProps(Scene& scene, const PhaseTableDescription& table,
                                       SceneNames& names);

// Fills the controller's phases from the table. Every name that does not resolve is a fault in
// `content`; on any fault the controller is left without phases, since a half-resolved table
// would switch to wrong arrangements.
bool FillPhases(const PhaseTableDescription& table, const GameStages& stages,
                const SceneNames& names, GamePlayManager& game, GameContent& content);

// The scene is authored in the starting phase's arrangement: its objects shown, the other
// phases' objects hidden, the cameras on its anchor with its field of view.
void ArrangeStartingPhase(GamePlayManager& game, Camera& camera);

}  // namespace ff::app
