#pragma once
// The designer data the game scene is built from, read from content/game/ (the streaming
// assets folder), one member per content kind.
//
// Adding a content kind: write its reader in the game layer (text in, a description struct
// out, errors that name the file, the field and the fix; see Game/Flow/PhaseTableReader.h),
// then here a member for its description, and a file beside this one (like
// PhaseTableContent.h) with its loader and its builder, which turns the description into scene
// objects. LoadGameContent and the recipe in GameScene.cpp call them. Builders register objects
// that other content refers to by name in SceneNames. This header includes no builder, so that
// the builders can include it without a circle.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Game/Battle/BattleContentReader.h"
#include "Game/Battle/InventoryContentReader.h"
#include "Game/Crafting/CraftingContentReader.h"
#include "Game/Flow/PhaseTableReader.h"
#include "Game/Meta/TutorialContentReader.h"
#include "Platform/Engine/Engine.h"

namespace ff::app {

struct FigureKindSet;

struct GameContent {
    std::optional<PhaseTableDescription> phaseTable;  // game/phases.json
    // figures/*.json; a refused file is left out (logged), only no kind at all is a fault.
    // Kept for the program's run.
    const FigureKindSet* figureKinds = nullptr;
    std::optional<BattleDescription> battle;      // battle/maps.json and battle/lineups.json
    std::optional<CraftingDescription> crafting;  // game/crafting.json
    std::optional<InventoryShelvesDescription> inventory;  // inventory/shelves.json
    std::optional<TutorialDescription> tutorial;           // game/tutorial.json

    // Set-up faults met while reading or building, each naming the file, the field and the fix.
    std::vector<std::string> faults;
    bool HasFaults() const { return !faults.empty(); }
};

// Scene objects by the names content uses for them (props, panels, screen groups).
using SceneNames = std::map<std::string, GameObject*, std::less<>>;

// Logs a set-up fault and keeps it for the screen.
void AddFault(GameContent& content, std::string fault);

// The whole text of a file, or nothing when it cannot be opened.
std::optional<std::string> ReadContentText(const std::string& path);

// The full path of a file of the content folder.
std::string ContentFilePath(std::string_view file);

// Reads `file` of the content folder and hands its text and full path to
// `parse(text, path, error)`, which gives a description or nothing with an error. A file that
// cannot be read or is refused is kept as a set-up fault, named by `what`.
template <class Parse>
auto LoadContentFile(GameContent& content, std::string_view file, std::string_view what,
                     Parse parse)
    -> std::invoke_result_t<Parse, const std::string&, const std::string&, std::string&> {
    const std::string path = ContentFilePath(file);
    const std::optional<std::string> text = ReadContentText(path);
    if (!text) {
        AddFault(content, "cannot read the " + std::string(what) + " " + path +
                              "; the content folder is missing or incomplete");
        return std::nullopt;
    }
    std::string error;
    auto description = parse(*text, path, error);
    if (!description) AddFault(content, std::string(what) + " refused: " + error);
    return description;
}

}  // namespace ff::app
