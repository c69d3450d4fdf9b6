#pragma once
// The one seedable random source of the program (`--seed`). Main thread only.

#include <cstdint>
#include <string>

namespace ff {

class Random {
  public:
    static void InitState(uint64_t seed);
    // Whole number in [minInclusive, maxExclusive); returns minInclusive for an empty range.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1]
    static bool Chance(float probability) { return Value() < probability; }
    // Random version-4 GUID text, lower-case, 36 characters.
    static std::string NewGuid();
    static uint64_t NextU64();
};

}  // namespace ff
