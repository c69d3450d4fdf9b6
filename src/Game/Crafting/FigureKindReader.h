#pragma once
// Reads one figure-kind file (content/figures/<kind>.json). The kind is a tree of pieces (the
// loose parts of the merging model and the bones of the rig), each made of primitive shapes;
// the builder makes all of the kind's models from that one tree, so their paintable parts
// stand in the same depth-first order. A file that breaks what the game relies on (a kind ID
// with "_", no fighter, a paintable shape left out of a model, a pose of an unknown piece) is
// refused as a whole with a message naming the file and the field.
//
// {
//   "id": "Knight", "name": "Knight",
//   "package": {"color": "#3b5998"},
//   "fighter": {"power": 12, "attack": "melee"},  // "ranged" needs "missile", "missileFrom"
//   "pieces": [{"name": "Legs", "position": [0, 0, 0], "shapes": [
//                 {"name": "LegL", "shape": "capsule", "position": [-0.2, 0.4, 0],
//                  "scale": [0.3, 0.4, 0.3], "color": "#8a8a8a"}]},
//              {"name": "Torso", "parent": "Legs", "position": [0, 0.9, 0], "shapes": [...]}],
//   "poses": [[{"bones": {"Torso": [0, 30, 0]}, "hold": [0.6, 1.4, -0.6],
//               "goal": [0.6, 2.4, -0.6]}]],
//   "enemies": [{"name": "Black Knight", "colors": {"LegL": "#222222"}}]
// }
// Shapes before "scale": a box of 1 x 1 x 1, a sphere and an upright cylinder 1 across and
// 1 high, an upright capsule 0.5 across and 1 high. Positions are scene units in the piece's
// space (y up, the front facing -z), "rotation" is in degrees; "paintable" defaults to true;
// "models" limits a shape that is not paintable to some of "merging", "painting", "posing" and
// "fighter" (default: all four).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

enum class FigureModelKind : uint8_t {
    Merging = 1,
    Painting = 2,
    Posing = 4,
    Fighter = 8,
};
inline constexpr uint8_t kAllFigureModels = 1 | 2 | 4 | 8;
const char* FigureModelName(FigureModelKind kind);

struct FigureShapeDescription {
    std::string name;
    std::string shape;        // box, sphere, capsule or cylinder
    ff::Vector3 position;     // in the piece's space
    ff::Vector3 eulerAngles;  // degrees
    ff::Vector3 scale{1, 1, 1};
    ff::Color color = ff::Color::White();
    bool paintable = true;
    uint8_t models = kAllFigureModels;  // FigureModelKind bits

    bool In(FigureModelKind kind) const { return (models & static_cast<uint8_t>(kind)) != 0; }
};

struct FigurePieceDescription {
    std::string name;
    std::string parent;    // empty for the root piece
    ff::Vector3 position;  // in the parent piece's space (the root's: on the ground)
    ff::Vector3 eulerAngles;
    std::vector<FigureShapeDescription> shapes;
};

struct FigurePoseDescription {
    std::map<std::string, ff::Vector3> bones;  // piece name -> local rotation, degrees
    ff::Vector3 hold;                          // the handle's start, in the figure's space
    ff::Vector3 goal;                          // the handle's goal
};

struct FigureEnemyDescription {
    std::string name;
    std::map<std::string, ff::Color> colors;  // shape name -> colour in this variant
};

struct FigureFighterDescription {
    int power = 0;  // base power, 1 or more
    bool ranged = false;
    std::optional<FigureShapeDescription> missile;  // ranged only
    std::string missileFrom;                        // ranged only: the piece the missile starts at
};

struct FigureKindDescription {
    std::string id;
    std::string name;
    ff::Color packageColor = ff::Color::White();
    FigureFighterDescription fighter;
    std::vector<FigurePieceDescription> pieces;  // the first is the root; parents come first
    std::vector<std::vector<FigurePoseDescription>> poseGroups;  // each one pose sequence
    std::vector<FigureEnemyDescription> enemies;

    // Piece indices in depth-first order of the tree (a parent before its children, siblings
    // in file order): the order of the models' paintable parts.
    std::vector<size_t> DepthFirstPieces() const;
    // Child piece indices of `piece`, in file order.
    std::vector<size_t> ChildrenOf(size_t piece) const;
};

// `source` names the file in messages. On failure returns nothing and sets `error`.
std::optional<FigureKindDescription> ParseFigureKind(std::string_view json, std::string_view source,
                                                     std::string& error);
