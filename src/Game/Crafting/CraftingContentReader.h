#pragma once
// Reads the crafting content (content/game/crafting.json): the card holders of the shop and
// the paint pots of the painting stage.
//
// {
//   "holders": [
//     {"name": "Common", "price": 100, "kinds": ["Knight", "Archer"], "packageCount": 4,
//      "color": "#3b82c4"},
//     {"name": "Video", "rewardedOnly": true, "kinds": ["Robot"]},
//     {"name": "Royal", "price": 400, "vip": true, "kinds": ["Dragon", "Wizard"]}
//   ],
//   "pots": ["#e53935", "#fdd835", "#43a047", "#1e88e5", "#8e24aa", "#fb8c00"]
// }
// "price" is required (1 or more) unless the holder is "rewardedOnly". "kinds" name figure-kind
// IDs; an empty list (or none) offers every shipped kind. The first
// holder is the one whose price decides whether the shop sends the player to fight first.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Math.h"

struct CardHolderDescription {
    std::string name;
    int price = 0;
    bool rewardedOnly = false;
    bool vip = false;
    int packageCount = 4;
    std::vector<std::string> kinds;
    ff::Color color = ff::Color::FromHex(0x3b82c4);
};

struct CraftingDescription {
    std::vector<CardHolderDescription> holders;  // at least one
    std::vector<ff::Color> pots;                 // at least one
};

// `source` names the file in messages. On failure returns nothing and sets `error`.
std::optional<CraftingDescription> ParseCraftingContent(std::string_view text,
                                                        std::string_view source,
                                                        std::string& error);
