/*
 * Turns the crafting JSON into a CraftingDescription and checks ranges and names as it reads.
 * ParseCraftingContent passes ReadCrafting to the shared text reader, and ReadCrafting calls
 * ReadHolder for each holder; problems are reported on the field they concern.
 */
#include "Game/Crafting/CraftingContentReader.h"

#include <set>

#include "Game/Flow/ContentFields.h"
#include "Platform/Data/Json.h"

namespace {

using ff::data::Field;

constexpr int kMostPackages = 12;
constexpr int kMostPrice = 1000000;

void ReadHolder(Field h, CardHolderDescription& d) {
    if (!h.ExpectObject()) return;
    d.name = h["name"].String();
    // Has to be read before the price, whose allowed range depends on it.
    d.rewardedOnly = h["rewardedOnly"].Bool(false);
    // A holder sold for gold needs a price of 1 or more; a video-only one may leave it out.
    d.price = d.rewardedOnly ? h["price"].Int(0, {0, kMostPrice}) : h["price"].Int({1, kMostPrice});
    d.vip = h["vip"].Bool(false);
    d.packageCount = h["packageCount"].Int(4, {1, kMostPackages});
    for (Field kind : h["kinds"].OptionalItems()) d.kinds.push_back(kind.String());
    // Without a usable colour the description keeps its default.
    d.color = ff::ReadColor(h["color"], false).value_or(d.color);
}

void ReadCrafting(Field root, CraftingDescription& out) {
    if (!root.ExpectObject()) return;
    std::set<std::string> names;
    Field holders = root["holders"];
    for (Field h : holders.Items()) {
        // The holder is appended first and filled in place, so back() below is the one just read.
        ReadHolder(h, out.holders.emplace_back());
        // An empty name is not entered in the set, so two nameless holders are not reported as
        // duplicates of each other.
        if (!out.holders.back().name.empty() && !names.insert(out.holders.back().name).second)
            h["name"].Fail("is the name of an earlier holder; give each holder its own name");
    }
    if (holders.Exists() && out.holders.empty())
        holders.Fail("is empty; the shop needs at least one card holder");
    Field pots = root["pots"];
    for (Field p : pots.Items())
        if (auto color = ff::ReadColor(p, true)) out.pots.push_back(*color);
    if (pots.Exists() && out.pots.empty()) pots.Fail("is empty; painting needs at least one pot");
}

}  // namespace

std::optional<CraftingDescription> ParseCraftingContent(std::string_view text,
                                                        std::string_view source,
                                                        std::string& error) {
    return ff::data::ReadText<CraftingDescription>(text, source, ReadCrafting, error);
}
