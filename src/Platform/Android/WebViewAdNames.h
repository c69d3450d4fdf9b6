#pragma once
// The web-view ad component on the Java side: one class per format with static calls that take
// texts, and the receiver objects its reports go to (operation name, the ad's identifier).

#include <string_view>

namespace ff::android::WebViewAdNames {

inline constexpr std::string_view InterstitialClass = "com.orvane.webviewads.InterstitialAds";
inline constexpr std::string_view RewardedClass = "com.orvane.webviewads.RewardedAds";
inline constexpr std::string_view BannerClass = "com.orvane.webviewads.BannerAds";
// The listener interface handed over with each rewarded show: OnAdEventReceived(id, event, data).
inline constexpr std::string_view RewardedListener = "com.orvane.webviewads.AdEventListener";

inline constexpr std::string_view InterstitialReceiver = "core_CrossPromo_Interstitials";
inline constexpr std::string_view BannerReceiver = "core_CrossPromo_banners";

}  // namespace ff::android::WebViewAdNames
