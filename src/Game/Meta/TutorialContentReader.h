#pragma once
// Reads the tutorial content (content/game/tutorial.json): the hint objects the builder makes
// (texts, arrows, hands, blockers), which of them serve as the tutorial's named pointers, and
// the step list.
//
// {
//   "hints": [
//     {"name": "HolderText", "kind": "text", "parent": "CardHolderSelectingPanel",
//      "position": [0, -150], "size": [900, 110], "text": "Tap the blue holder"},
//     {"name": "HolderHand", "kind": "hand", "world": true, "parent": "ShopHolders",
//      "position": [-2.2, 3.4, -0.6], "angle": 180, "scale": 0.5},
//     {"name": "ShopBlocker", "kind": "blocker", "parent": "Phase0Panel", "size": [1040, 420]}
//   ],
//   "pointers": {"merging": "MergingHand", "cardHolderBlocker": "HolderBlocker"},
//   "steps": [
//     {"show": ["HolderText", "HolderHand"], "showAfter": 0.3},
//     {"hide": ["HolderText"], "show": ["BuyArrow"], "save": true, "hand": "merging"}
//   ]
// }
//
// Every hint starts hidden. "parent" names a scene object the builders registered, or a path
// below one ("Phase2Panel/DoneButton"); a world hint without one sits at the scene's root (the
// moving hands, whose place the tutorial sets). Screen hints ("world" false) are placed in canvas
// units from the parent's centre; world hints in scene units from the parent. "angle" turns a
// hand or an arrow from pointing down, counter-clockwise in degrees. A step's "show" and "hide"
// name hints or scene objects; "hand" starts one of the four moving hands when the step's
// objects are shown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

enum class TutorialHintKind {
    Text,     // a label on a dark plate
    Arrow,    // a bobbing arrow
    Hand,     // a pointing hand; in the world it is drawn over the scene
    Blocker,  // takes touches: a screen rectangle over buttons, or a box in the world
};

struct TutorialHintDescription {
    std::string name;
    TutorialHintKind kind = TutorialHintKind::Text;
    bool world = false;
    std::string parent;
    ff::Vector3 position;           // canvas units (x, y) or scene units (x, y, z)
    ff::Vector3 size{600, 120, 0};  // canvas units, or scene units for a world blocker
    std::string text;               // a text hint's words, or a screen arrow's or hand's caption
    ff::Vector3 textAt{0, 160, 0};  // a caption's centre from the tip, canvas units
    float angle = 0;                // degrees
    float scale = 1;
    ff::Color color = ff::Color::FromHex(0xFFE14D);
};

enum class TutorialHand { None, Merging, Posing, FightPlacement, FightAttack };

struct TutorialStepDescription {
    bool save = false;
    float showAfter = 0;  // seconds
    std::vector<std::string> show;
    float hideAfter = 0;  // seconds
    std::vector<std::string> hide;
    TutorialHand hand = TutorialHand::None;
};

// The tutorial's named objects, each a hint name or empty.
struct TutorialPointers {
    std::string merging, painting, posing, fightPlacement, fightAttack;
    std::string repairFirst01, repairFirst02, repairSecond;
    std::string cardHolderBlocker;
};

struct TutorialDescription {
    static constexpr int kFirstLevelSteps = 16;

    std::vector<TutorialHintDescription> hints;
    TutorialPointers pointers;
    std::vector<TutorialStepDescription> steps;  // at least the first level's
};

// `source` names the file in messages. On failure returns nothing and sets `error`.
std::optional<TutorialDescription> ParseTutorialContent(std::string_view text,
                                                        std::string_view source,
                                                        std::string& error);
