#pragma once
// Names on the Java side that both the callers and the desktop stand-ins must agree on.

#include <string_view>

namespace ff::android::JavaNames {

// Cloud backend classes shipped with the app.
inline constexpr std::string_view RemoteConfigClass = "com.orvane.cloudvex.CloudvexRemoteConfig";
inline constexpr std::string_view AnalyticsClass = "com.orvane.cloudvex.CloudvexAnalytics";
inline constexpr std::string_view CrashReportsClass = "com.orvane.cloudvex.CloudvexCrashReports";
// The element type of the list that "getRemoteConfigs" answers (fields "key", "value").
inline constexpr std::string_view RemoteConfigValueClass = "com.orvane.cloudvex.RemoteConfigValue";

// Listener interfaces that C++ proxies implement.
inline constexpr std::string_view RemoteConfigListener = "com.orvane.cloudvex.RemoteConfigListener";
inline constexpr std::string_view AnalyticsListener = "com.orvane.cloudvex.AnalyticsListener";
// Instance operation that registers a listener on the remote-config and analytics objects.
inline constexpr std::string_view SetListener = "setListener";

// Platform classes.
inline constexpr std::string_view BundleClass = "android.os.Bundle";
inline constexpr std::string_view ExceptionClass = "java.lang.Exception";
inline constexpr std::string_view ArrayListClass = "java.util.ArrayList";

}  // namespace ff::android::JavaNames
