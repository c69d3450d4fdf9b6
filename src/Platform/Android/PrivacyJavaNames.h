#pragma once
// Names on the Java side for privacy, advertising and the device (locale, installed packages,
// country): both the framework's callers and the desktop stand-ins use these.

#include <string_view>

namespace ff::android::JavaNames {

// The native privacy-policy popup: static ConfigureTosAndPrivacyPolicyPopup(boolean pause) and
// static boolean ShowTosAndPrivacyPolicyPopup(title, description, tosButton, ppButton,
// acknowledgeButton, tosUrl, ppUrl, cancelMessage). On accept it closes and sends
// PrivacyPopupClosedOperation to the receiver PrivacyPopupReceiver.
inline constexpr std::string_view PrivacyPopupClass = "com.orvane.privacy.TosAndPrivacyPolicyPopup";
inline constexpr std::string_view PrivacyPopupReceiver = "core_default_pp_tos_view";
inline constexpr std::string_view PrivacyPopupClosedOperation = "NativePopupClosed";

// The advertisements bridge: static getInstance(); on the instance
// determineAdvertisingInfo(listener), answered once, to that listener only, through
// onAdvertisingIdentifierStatusReceived(String adId, String errorMessage, boolean limitTracking).
inline constexpr std::string_view AdvertisementsClass =
    "com.orvane.advertisements.AdvertisementsBridge";
inline constexpr std::string_view AdvertisingInfoListener =
    "com.orvane.advertisements.AdvertisingInfoListener";
inline constexpr std::string_view DetermineAdvertisingInfo = "determineAdvertisingInfo";
inline constexpr std::string_view AdvertisingInfoReceived = "onAdvertisingIdentifierStatusReceived";

// java.util.Locale: static getDefault(); on the locale getLanguage() and getCountry().
inline constexpr std::string_view LocaleClass = "java.util.Locale";
// The application's package name: static getPackageName(). Its static getPackageManager()
// answers the package manager, whose getLaunchIntentForPackage(String) answers an intent, or
// null when no such app is installed.
inline constexpr std::string_view ApplicationInfoClass = "com.orvane.core.ApplicationInfo";
inline constexpr std::string_view GetPackageManager = "getPackageManager";
inline constexpr std::string_view PackageManagerClass = "android.content.pm.PackageManager";
inline constexpr std::string_view GetLaunchIntentForPackage = "getLaunchIntentForPackage";
inline constexpr std::string_view IntentClass = "android.content.Intent";

// The device's country: the static field "instance", whose getISOCountry() answers the
// ISO 3166-1 alpha-3 code ("DEU"), or "" when the device has none.
inline constexpr std::string_view CountryServiceClass = "com.orvane.core.CountryService";
inline constexpr std::string_view CountryServiceInstance = "instance";
inline constexpr std::string_view GetIsoCountry = "getISOCountry";

}  // namespace ff::android::JavaNames
