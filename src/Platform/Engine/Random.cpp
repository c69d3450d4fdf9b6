/*
 * Produces the program's random numbers and GUID text from one shared 256-bit state. Every draw
 * goes through NextU64, which reads and advances that state, so a seed fixes the whole sequence
 * and one extra draw shifts the results of all later ones. The state fills itself on first use as
 * InitState(0) would, and nothing locks it.
 */
#include "Platform/Engine/Random.h"

#include <cstdio>

namespace ff {
namespace {

// xoshiro256**: fast, small state, and the same sequence on every platform for a seed.
struct State {
    uint64_t s[4];
};

// Steps x by a constant and returns a mixed copy, so any seed, even 0, yields four different state
// words. An all-zero state would make NextU64 return 0 forever.
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

State& TheState() {
    static State state = [] {
        State s{};
        uint64_t seed = 0;
        for (auto& word : s.s) word = SplitMix64(seed);
        return s;
    }();
    return state;
}

}  // namespace

void Random::InitState(uint64_t seed) {
    State& st = TheState();
    for (auto& word : st.s) word = SplitMix64(seed);
}

uint64_t Random::NextU64() {
    uint64_t* s = TheState().s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits before subtracting, since two ints can lie 2^32 - 1 apart. Range(-2, 3)
    // has span 5; a draw of 14 leaves 14 % 5 = 4 and returns 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely whatever the span.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = NextU64();
    while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

std::string Random::NewGuid() {
    uint64_t hi = NextU64(), lo = NextU64();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

}  // namespace ff
