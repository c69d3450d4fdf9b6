#include "Kit/CrossPromo.h"

namespace kit {
namespace {
CrossPromoAds::Source& TheSource() {
    static CrossPromoAds::Source source;
    return source;
}
}  // namespace

void CrossPromoAds::SetSource(Source source) {
    TheSource() = std::move(source);
}

std::shared_ptr<ICrossPromoAd> CrossPromoAds::GetAd(AdUnit unit) {
    return TheSource() ? TheSource()(unit) : nullptr;
}

}  // namespace kit
