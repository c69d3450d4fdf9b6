/*
 * Turns a switch's text into a typed value and words the same rules for the guide. A read fetches
 * the text with SwitchText, ParseSwitch picks the parser for the type, and Apply chooses between
 * the parsed value, the default and the caller's current value. Row describes the rule fields that
 * Apply and Normalise act on, so a changed rule has to be changed in both places. Nothing is kept
 * between reads except the row list.
 */
#include "Kit/RemoteSwitches.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "Kit/Velkit.h"
#include "Logger/Log.h"

namespace kit {
namespace {

bool Trims(Spelling spelling) {
    return spelling == Spelling::Trimmed || spelling == Spelling::Relaxed;
}
bool IgnoresCase(Spelling spelling) {
    return spelling == Spelling::AnyCase || spelling == Spelling::Relaxed;
}

// Under Relaxed " true " becomes "TRUE"; under AnyCase the blanks stay, so ParseBool then rejects
// it.
std::string Normalise(std::string_view text, Spelling spelling) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    if (Trims(spelling)) {
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    }
    std::string out(text);
    if (IgnoresCase(spelling))
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The whole text as a number in from_chars' form: no sign prefix, no padding.
template <class N>
std::optional<N> ParseNumber(std::string_view text) {
    N value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars may stop early: "60s" reads 60 and leaves "s", which counts as a failure here, as
    // does a number too large for the type. A leading minus is accepted.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Upper case only: "true" gets here as "TRUE" just when the switch's spelling ignores case. "1"
// does not parse.
std::optional<bool> ParseBool(const std::string& text) {
    if (text == "TRUE") return true;
    if (text == "FALSE") return false;
    return std::nullopt;
}

// Applies a switch's rules to one text. parse answers nullopt when the text does not parse.
template <class T, class V, class Parse>
V Apply(const RemoteSwitch<T>& s, std::string_view raw, const V& current, Parse parse,
        const char* what) {
    V fallback(s.fallback);
    // With QuilloInterstitialInterval and a current value of 3, "" gives 3 while "abc" goes on to
    // fail the parse and gives -1.
    if (raw.empty()) return s.keeps == Keeps::WhenEmpty ? current : fallback;
    std::optional<V> value = parse(Normalise(raw, s.spelling));
    if (!value) {
        if (!s.warning.empty())
            Orvane::Log::Warning(std::string(s.warning) + "\"" + std::string(raw) + "\" is not " +
                                 what);
        // With BannerRefreshTime and a current value of 30, "abc" warns and keeps 30, while "" has
        // already left above with 20.
        return s.keeps == Keeps::WhenUnparsable ? current : fallback;
    }
    // Text has no order against 0, so this must not be compiled for strings. The negated test also
    // sends NaN, which from_chars accepts for a float, to the default.
    if constexpr (std::is_arithmetic_v<V>)
        if (s.positiveOnly && !(*value > 0)) return fallback;
    return *value;
}

std::string Quote(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string FormatFallback(bool value) {
    return value ? "true" : "false";
}
std::string FormatFallback(int value) {
    return std::to_string(value);
}
std::string FormatFallback(float value) {
    char text[32];
    // %g drops trailing zeros: 20 is written "20", where std::to_string would give "20.000000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
std::string FormatFallback(std::string_view value) {
    return Quote(value);
}

// The argument's value is ignored; its type picks the overload.
const char* TypeWords(bool) {
    return "TRUE or FALSE";
}
const char* TypeWords(int) {
    return "integer";
}
const char* TypeWords(float) {
    return "seconds";
}
const char* TypeWords(std::string_view) {
    return "text";
}

// BannerRefreshTime, for example, reads "seconds, exactly; unreadable keeps the last value; 0 or
// less: the default; unreadable warns".
template <class T>
SwitchRow Row(const RemoteSwitch<T>& s) {
    std::string reading = TypeWords(s.fallback);
    if (IgnoresCase(s.spelling)) reading += ", any case";
    if (Trims(s.spelling)) reading += ", padding ignored";
    if (s.spelling == Spelling::Exact && !std::is_same_v<T, std::string_view>)
        reading += ", exactly";
    if (s.source == SwitchSource::RemoteThenLocal) reading += "; local value when empty";
    if (s.keeps == Keeps::WhenEmpty) reading += "; empty keeps the last value";
    if (s.keeps == Keeps::WhenUnparsable) reading += "; unreadable keeps the last value";
    if (s.positiveOnly) reading += "; 0 or less: the default";
    if (!s.warning.empty()) reading += "; unreadable warns";
    return {std::string(s.key), FormatFallback(s.fallback), reading};
}

}  // namespace

std::string SwitchText(std::string_view key, SwitchSource source) {
    std::string name(key);
    return source == SwitchSource::Remote ? Velkit::GetRemoteParameter(name)
                                          : Velkit::GetParameter(name);
}

bool ParseSwitch(const RemoteSwitch<bool>& s, std::string_view text, bool current) {
    return Apply(s, text, current, ParseBool, "TRUE or FALSE");
}
int ParseSwitch(const RemoteSwitch<int>& s, std::string_view text, int current) {
    return Apply(
        s, text, current, [](const std::string& t) { return ParseNumber<int>(t); }, "an integer");
}
float ParseSwitch(const RemoteSwitch<float>& s, std::string_view text, float current) {
    return Apply(
        s, text, current, [](const std::string& t) { return ParseNumber<float>(t); }, "a number");
}
// Text cannot fail to parse, so the default comes from an empty raw text alone.
std::string ParseSwitch(const RemoteSwitch<std::string_view>& s, std::string_view text,
                        const std::string& current) {
    return Apply(
        s, text, current, [](std::string t) { return std::optional<std::string>(std::move(t)); },
        "text");
}

// Nothing is trimmed, so " 6" gives nullopt. Negative numbers do parse; the caller has to check
// the range.
std::optional<float> ParseSeconds(std::string_view text) {
    return ParseNumber<float>(text);
}

std::span<const SwitchRow> RemoteSwitchRows() {
    using namespace switches;
    // Static because the returned span points into it. A new switch needs a row here, at its place
    // in the guide's order.
    static const std::vector<SwitchRow> rows = {
        Row(INTERSTITIALS_ACTIVE),
        Row(BANNERS_ACTIVE),
        Row(EMBEDDED_SQUARE_ACTIVE),
        Row(REVIEW_MODE_ANDROID),
        Row(INTERSTITIAL_AD_TIME_INTERVAL),
        Row(INTERSTITIAL_AD_FREQUENCY_INTERVAL),
        Row(INTERSTITIAL_AD_INTERVAL_DEPENDENCY),
        Row(SHOW_FIRST_INT_AT_PLACEMENT),
        Row(RV_RESET_INT_QUE),
        Row(QuilloInterstitialInterval),
        Row(QuilloRewardedInterval),
        Row(QuilloBannerInterval),
        Row(BannerRefreshTime),
        Row(VELKIT_DISABLE_SENDING_IMPRESSION_DATA_IS),
        Row(SOCIAL_TRACKING_IMPRESSION),
        Row(VELKIT_SHOW_IDFA_POPUP),
        Row(TESTER_GUI_ON),
    };
    return rows;
}

}  // namespace kit
