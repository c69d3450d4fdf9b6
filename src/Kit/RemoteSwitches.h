#pragma once
// The remote switches of the kit and of the game's ad glue, in one typed table: key, type,
// default and how its text is read. Every read goes through Velkit's parameter look-up, at
// each use or, for the house-ad intervals, on every configuration load. docs/INTEGRATION.md
// lists the same rows in the same order (a test holds them together). Main thread only.
//
// Sections: 1. how a switch is read  2. the table  3. reading

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kit {

// ---------------------------------------------------------------------------------------------
// 1. How a switch is read

enum class SwitchSource {
    Remote,           // the remote configuration only
    RemoteThenLocal,  // the remote value when not empty, else the local configuration's
};

// What is forgiven in the text before it is parsed. Emptiness is judged on the raw text, so
// "  " is not empty but, once trimmed, does not parse as a number either.
enum class Spelling {
    Exact,    // the text as it stands
    Trimmed,  // surrounding white space ignored
    AnyCase,  // letters compared upper-cased
    Relaxed,  // both
};

// Which missing reading leaves the caller's current value instead of the default.
enum class Keeps {
    Nothing,         // empty and unparsable both give the default
    WhenEmpty,       // "" keeps the current value; unparsable gives the default
    WhenUnparsable,  // "" gives the default; unparsable keeps the current value
};

// Text switches are declared with string_view and read as std::string.
template <class T>
using SwitchValue = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;

template <class T>  // bool, int, float (seconds) or std::string_view (text)
struct RemoteSwitch {
    std::string_view key;
    T fallback;  // the default
    SwitchSource source = SwitchSource::Remote;
    Spelling spelling = Spelling::Exact;
    Keeps keeps = Keeps::Nothing;
    bool positiveOnly = false;   // 0 or less reads as the default
    std::string_view warning{};  // logged, with the text, when the text does not parse
};

// ---------------------------------------------------------------------------------------------
// 2. The table

namespace switches {

// The game's ad pacing: forgiving spelling, remote only, every miss gives the default.
inline constexpr RemoteSwitch<bool> INTERSTITIALS_ACTIVE{"INTERSTITIALS_ACTIVE", false,
                                                         SwitchSource::Remote, Spelling::Relaxed};
inline constexpr RemoteSwitch<bool> BANNERS_ACTIVE{"BANNERS_ACTIVE", false, SwitchSource::Remote,
                                                   Spelling::Relaxed};
inline constexpr RemoteSwitch<bool> EMBEDDED_SQUARE_ACTIVE{"EMBEDDED_SQUARE_ACTIVE", false,
                                                           SwitchSource::Remote, Spelling::Relaxed};
// Compared with the running version, so letters keep their case.
inline constexpr RemoteSwitch<std::string_view> REVIEW_MODE_ANDROID{
    "REVIEW_MODE_ANDROID", "", SwitchSource::Remote, Spelling::Trimmed};
inline constexpr RemoteSwitch<int> INTERSTITIAL_AD_TIME_INTERVAL{
    "INTERSTITIAL_AD_TIME_INTERVAL", 60, SwitchSource::Remote, Spelling::Trimmed};
inline constexpr RemoteSwitch<int> INTERSTITIAL_AD_FREQUENCY_INTERVAL{
    "INTERSTITIAL_AD_FREQUENCY_INTERVAL", 1, SwitchSource::Remote, Spelling::Trimmed};
inline constexpr RemoteSwitch<std::string_view> INTERSTITIAL_AD_INTERVAL_DEPENDENCY{
    "INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "AND", SwitchSource::Remote, Spelling::Relaxed};
inline constexpr RemoteSwitch<int> SHOW_FIRST_INT_AT_PLACEMENT{
    "SHOW_FIRST_INT_AT_PLACEMENT", 1, SwitchSource::Remote, Spelling::Trimmed};
inline constexpr RemoteSwitch<bool> RV_RESET_INT_QUE{"RV_RESET_INT_QUE", false,
                                                     SwitchSource::Remote, Spelling::Relaxed};

// The kit's house-ad mechanisms: exact spelling. An empty interval keeps the last one, so a
// later configuration without the key changes nothing; a non-number switches house ads off.
inline constexpr RemoteSwitch<int> QuilloInterstitialInterval{"QuilloInterstitialInterval", -1,
                                                              SwitchSource::RemoteThenLocal,
                                                              Spelling::Exact, Keeps::WhenEmpty};
inline constexpr RemoteSwitch<int> QuilloRewardedInterval{
    "QuilloRewardedInterval", -1, SwitchSource::RemoteThenLocal, Spelling::Exact, Keeps::WhenEmpty};
inline constexpr RemoteSwitch<int> QuilloBannerInterval{"QuilloBannerInterval",
                                                        0,
                                                        SwitchSource::Remote,
                                                        Spelling::Exact,
                                                        Keeps::Nothing,
                                                        false,
                                                        "kavo banner config parse error: "};
// A period of 0 or less would refresh every frame.
inline constexpr RemoteSwitch<float> BannerRefreshTime{"BannerRefreshTime",
                                                       20,
                                                       SwitchSource::Remote,
                                                       Spelling::Exact,
                                                       Keeps::WhenUnparsable,
                                                       true,
                                                       "quillo banner time refresh parse error: "};

// The kit's facade and provider.
inline constexpr RemoteSwitch<bool> VELKIT_DISABLE_SENDING_IMPRESSION_DATA_IS{
    "VELKIT_DISABLE_SENDING_IMPRESSION_DATA_IS", false, SwitchSource::RemoteThenLocal};
inline constexpr RemoteSwitch<bool> SOCIAL_TRACKING_IMPRESSION{
    "SOCIAL_TRACKING_IMPRESSION", false, SwitchSource::Remote, Spelling::AnyCase};
inline constexpr RemoteSwitch<bool> VELKIT_SHOW_IDFA_POPUP{
    "VELKIT_SHOW_IDFA_POPUP", true, SwitchSource::RemoteThenLocal, Spelling::AnyCase};
inline constexpr RemoteSwitch<bool> TESTER_GUI_ON{"TESTER_GUI_ON", false,
                                                  SwitchSource::RemoteThenLocal};

}  // namespace switches

// One line of the table as the guide shows it.
struct SwitchRow {
    std::string key;
    std::string fallback;  // the default as the guide writes it: false, 60, "AND"
    std::string reading;   // how the text is read, in words
};
// Every switch, in the guide's order.
std::span<const SwitchRow> RemoteSwitchRows();

// ---------------------------------------------------------------------------------------------
// 3. Reading

// The text of a switch: "" when absent. The one look-up behind every switch.
std::string SwitchText(std::string_view key, SwitchSource source);

// The value a text gives; current is what a Keeps rule leaves in place.
bool ParseSwitch(const RemoteSwitch<bool>& s, std::string_view text, bool current);
int ParseSwitch(const RemoteSwitch<int>& s, std::string_view text, int current);
float ParseSwitch(const RemoteSwitch<float>& s, std::string_view text, float current);
std::string ParseSwitch(const RemoteSwitch<std::string_view>& s, std::string_view text,
                        const std::string& current);

// The switch's value now; current is kept where the switch's Keeps rule says.
template <class T>
SwitchValue<T> ReadSwitch(const RemoteSwitch<T>& s, const SwitchValue<T>& current) {
    return ParseSwitch(s, SwitchText(s.key, s.source), current);
}
template <class T>
SwitchValue<T> ReadSwitch(const RemoteSwitch<T>& s) {
    return ReadSwitch(s, SwitchValue<T>(s.fallback));
}

// A local setting's text as a decimal number of seconds; nullopt when it does not parse.
std::optional<float> ParseSeconds(std::string_view text);

}  // namespace kit
