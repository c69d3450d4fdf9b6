#include "Game/Flow/Utility.h"

#include <cmath>

#include "Platform/Tween/Tween.h"

ff::Routine Utility::DoScale(ff::Transform& transform, float duration) {
    ff::Tween::Kill(transform);
    const ff::Vector3 normal = transform.localScale();
    transform.SetLocalScale(ff::Vector3::Zero());
    ff::Sequence pop = ff::Tween::NewSequence();
    pop.Append(ff::Tween::Scale(transform, normal * kPopOvershoot, duration))
        .Append(ff::Tween::Scale(transform, normal, duration * kSettleFraction));
    co_await pop.WaitForEnd();
}

namespace {

// One row of the format: amounts up to `limit` (magnitude) show `magnitude / unit`, then
// `digits` decimals taken from the remainder, then the suffix.
struct PriceRow {
    uint64_t limit;
    uint64_t unit;
    int digits;
    const char* suffix;
};

constexpr uint64_t kThousand = 1000;
constexpr uint64_t kMillion = kThousand * kThousand;
constexpr uint64_t kBillion = kMillion * kThousand;
constexpr uint64_t kTrillion = kBillion * kThousand;

constexpr PriceRow kPriceRows[] = {
    {9998, kThousand, 2, "K"},          {999998, kThousand, 1, "K"},
    {9999998, kMillion, 2, "M"},        {999999998, kMillion, 1, "M"},
    {9999999998, kBillion, 2, "B"},     {999999999998, kBillion, 1, "B"},
    {9999999999998, kTrillion, 2, "T"}, {UINT64_MAX, kTrillion, 1, "T"},
};

}  // namespace

std::string Utility::ToPriceText(int64_t amount) {
    // The magnitude as unsigned, so that the most negative amount has digits too.
    const uint64_t magnitude =
        amount < 0 ? uint64_t{0} - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const std::string sign = amount < 0 ? "-" : "";
    if (magnitude <= 999) return sign + std::to_string(magnitude);
    for (const PriceRow& row : kPriceRows) {
        if (magnitude > row.limit) continue;
        std::string text = sign + std::to_string(magnitude / row.unit) + ".";
        uint64_t place = row.unit / 10;
        for (int d = 0; d < row.digits; ++d, place /= 10)
            text += static_cast<char>('0' + (magnitude % row.unit) / place % 10);
        return text + row.suffix;
    }
    return sign + std::to_string(magnitude);  // not reached: the last row takes everything
}

std::string Utility::ToPriceText(float amount) {
    if (std::isnan(amount)) return ToPriceText(int64_t{0});
    const double up = std::ceil(static_cast<double>(amount));
    // Past the range of a 64-bit amount the text is the largest amount's.
    if (up >= 9.2e18) return ToPriceText(INT64_MAX);
    if (up <= -9.2e18) return ToPriceText(INT64_MIN);
    return ToPriceText(static_cast<int64_t>(up));
}
