// The shop's card holders and the paint pots come with the remote content: any bytes must read
// or be refused with a message, and what reads must hold what the shop relies on.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "Game/Crafting/CraftingContentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    std::string error;
    auto crafting = ParseCraftingContent(fuzz::Text(data, size), "crafting.json", error);
    if (!crafting) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (crafting->holders.empty() || crafting->pots.empty()) __builtin_trap();
    std::set<std::string> names;
    for (const CardHolderDescription& holder : crafting->holders) {
        if (holder.packageCount < 1 || holder.price < 0) __builtin_trap();
        if (!holder.rewardedOnly && holder.price < 1) __builtin_trap();
        if (!holder.name.empty() && !names.insert(holder.name).second) __builtin_trap();
    }
    return 0;
}
