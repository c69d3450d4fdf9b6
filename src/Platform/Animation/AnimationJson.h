#pragma once
// Controllers and their clips from designer data (JSON), so that animations live in
// content/ rather than in code:
//
//   {
//     "name": "Package",
//     "parameters": [{"name": "SpeedMultiplier", "type": "float", "default": 1},
//                    {"name": "Jiggle", "type": "trigger"}],
//     "clips": [{"name": "Open", "length": 1.0, "loop": false,
//                "curves": [{"path": "Lid", "property": "position",
//                            "keys": [[0, 0, 0, 0], [1, 0, 1, 0]]},
//                           {"path": "Lid", "property": "rotation", "interpolation": "constant",
//                            "keys": [[0, 0, 0, 0], [0.5, 90, 0, 0]]}],
//                "events": [{"time": 0.8, "function": "SetIsOpenedStatusTrue"}]}],
//     "states": [{"name": "Open", "clip": "Open", "speed": 1, "speedParameter":
//     "SpeedMultiplier"}], "defaultState": "Open", "transitions": [{"from": "Idle", "to": "Jiggle",
//     "duration": 0.1,
//                      "conditions": [{"mode": "if", "parameter": "Jiggle"}]}]
//   }
//
// Keys are [time, x, y, z]: a position or scale, or Euler degrees for "rotation". Parameter
// types: "float", "int", "bool", "trigger". Condition modes: "if", "ifNot", "greater",
// "less", "equals", "notEqual". A transition without "from" starts from any state; one with
// "exitTime" waits for that normalised time. Only "name" and "states" are required.

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Animation/AnimatorController.h"

namespace ff {

class AnimationJson {
  public:
    // Null, with an error naming the member at fault, when the text is no valid controller.
    static std::shared_ptr<AnimatorController> ReadController(std::string_view text,
                                                              std::string_view source = "json");
    // The same from a file (a path in content/, usually).
    static std::shared_ptr<AnimatorController> LoadController(const std::string& path);
};

}  // namespace ff
