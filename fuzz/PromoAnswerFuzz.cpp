// The cross-promotion server's queue answer: any body must read or be refused, and every
// element that reads must turn into a waterfall entry or be refused with a reason.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QuilloConnector/QuilloPayloads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    namespace promo = Orvane::QuilloConnector;
    using Unit = Orvane::CrossPromotion::AdUnit;
    std::string error;
    std::vector<std::string> warnings;
    auto answer = promo::ReadQueueResponse(std::string(fuzz::Text(data, size)), error, warnings);
    if (!answer) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::pair<const std::optional<std::vector<promo::QueueElement>>*, Unit> lists[] = {
        {&answer->banners, Unit::Banner},
        {&answer->interstitials, Unit::Interstitial},
        {&answer->rewarded, Unit::Rewarded},
        {&answer->embeddedSquares, Unit::EmbeddedSquare}};
    for (const auto& [list, unit] : lists) {
        if (!*list) continue;
        for (const promo::QueueElement& element : **list) {
            std::string why;
            auto entry = promo::ToWaterfallEntry(element, unit, "<div>{}</div>", 320, why);
            if (!entry && why.empty()) __builtin_trap();
        }
    }
    return 0;
}
