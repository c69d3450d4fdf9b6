#pragma once
// Small helpers that several screens share: the pop-in animation, the compact number format
// of every amount on screen, and the list shuffle.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Engine/Engine.h"

class Utility {
  public:
    static constexpr float kPopOvershoot = 1.1f;    // times the normal size at the peak
    static constexpr float kSettleFraction = 0.4f;  // settle time as a part of `duration`

    // Pop-in: from nothing to 1.1 times the current scale in `duration` seconds, then back
    // to the current scale in 0.4 x `duration`. The caller starts the routine; it ends with
    // the animation. Animations already running on the object stop where they are, and a
    // partly grown scale becomes the normal size.
    static ff::Routine DoScale(ff::Transform& transform, float duration);

    // Compact amount text: up to 999 as is, then K, M, B and T with one or two digits after
    // the point, cut and never rounded (1999 -> "1.99K", 999999 -> "0.99M"). A negative
    // amount always keeps its "-", also when its leading part is 0.
    static std::string ToPriceText(int64_t amount);
    static std::string ToPriceText(int amount) { return ToPriceText(int64_t{amount}); }
    // Rounds up to a whole number first (0.2 -> "1").
    static std::string ToPriceText(float amount);
};

class ListExtentions {
  public:
    // A new list with the same elements in a random order, every order equally likely; the
    // input is not changed. Draws from the seeded random source.
    template <class T>
    static std::vector<T> Shuffle(const std::vector<T>& list) {
        struct Keyed {
            uint64_t high, low;  // a fresh 128-bit key per element
            size_t index;
        };
        std::vector<Keyed> keys;
        keys.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            keys.push_back({ff::Random::NextU64(), ff::Random::NextU64(), i});
        std::sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        std::vector<T> out;
        out.reserve(list.size());
        for (const Keyed& k : keys) out.push_back(list[k.index]);
        return out;
    }
};
