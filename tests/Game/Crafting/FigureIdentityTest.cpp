#include <gtest/gtest.h>

#include "Game/Crafting/FigureIdentity.h"

namespace {

TEST(FigureIdentityTest, InstancePartAndKindIDsRoundTrip) {
    const std::string instance = FigureIdentity::MakeInstanceID("Knight", 12);
    EXPECT_EQ(instance, "Knight_12");
    EXPECT_EQ(FigureIdentity::KindOf(instance), "Knight");
    EXPECT_EQ(FigureIdentity::MakePartID(instance, 0), "Knight_12_0");
    EXPECT_EQ(FigureIdentity::MakePartID(instance, 10), "Knight_12_10");
    // A part ID still names its kind: the kind is the text before the first "_".
    EXPECT_EQ(FigureIdentity::KindOf("Knight_12_3"), "Knight");
    EXPECT_EQ(FigureIdentity::KindOf("Knight"), "Knight");
}

TEST(FigureIdentityTest, KindIDsThatWouldBreakTheRecordsAreRefused) {
    const std::pair<const char*, bool> cases[] = {
        {"Knight", true}, {"Dragon2", true},
        {"", false},      {"Sea_Dragon", false},  // its instances would read as kind "Sea"
        {"Bot#", false},                          // "#" separates the collection list
        {"Bot?", false},                          // "?" starts the power and dead-mark keys
        {"Bo\nt", false},
    };
    for (const auto& [id, ok] : cases)
        EXPECT_EQ(FigureIdentity::CheckKindID(id).empty(), ok) << "\"" << id << "\"";
}

}  // namespace
