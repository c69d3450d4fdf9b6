#pragma once
// Reads the designer's phase table (content/game/phases.json): the camera anchors, the scene
// props, and one entry per phase with object names that the scene builder resolves. Bad or
// incomplete data is refused as a whole with a message naming the file, the entry and the
// field, so that a set-up fault never half-builds a scene.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

struct PhaseObjectDescription {
    std::string object;
    bool beforeCameraMovement = false;
};

struct PhaseDescription {
    std::string name;
    std::vector<PhaseObjectDescription> sceneObjects;
    bool setActiveSceneObjectBeforeCameraMovement = false;
    std::string cameraAnchor;  // empty: the camera stays
    float cameraFov = 60.0f;   // degrees, 1..179
    bool initializeBeforeCameraMovement = false;
    std::string stage;  // empty: no stage
    bool showMainCurrencyGroup = false;
    std::vector<std::string> hideObjects;
    float delay = 0.0f;  // seconds, 0 or more
};

struct AnchorDescription {
    std::string name;
    ff::Vector3 position;
    ff::Vector3 eulerAngles;  // degrees
};

// A box, sphere, capsule or cylinder that belongs to one or more phases.
struct PropDescription {
    std::string name;
    std::string shape;
    ff::Vector3 position;
    ff::Vector3 eulerAngles;
    ff::Vector3 scale{1, 1, 1};
    ff::Color color;
    bool active = true;  // as authored in the starting phase's arrangement
};

struct PhaseTableDescription {
    static constexpr int kPhaseCount = 6;

    int startPhase = 0;
    std::vector<AnchorDescription> anchors;
    std::vector<PropDescription> props;
    std::vector<PhaseDescription> phases;  // exactly kPhaseCount, indexed by phase number
};

// `source` names the data in messages. On failure returns nothing and sets `error`.
std::optional<PhaseTableDescription> ParsePhaseTable(std::string_view json, std::string_view source,
                                                     std::string& error);
