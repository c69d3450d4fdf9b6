#pragma once
// Composite formatting of log messages: "{0} of {1}" with indexed placeholders, an optional
// alignment ("{0,8}", "{0,-8}") and format ("{0:F2}", "{1:X}"); "{{" and "}}" are braces.
//
// Arguments are passed by reference and type-erased, so a message that no output takes is
// never formatted. Formats understood: D<n> (integers, zero-padded), X<n>/x<n> (hex), F<n>
// (fixed), N<n> (fixed with thousands separators), P<n> (percent), E<n> (exponent). A
// placeholder that is malformed or names a missing argument is written as it stands.

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvane {

namespace detail {

void AppendText(std::string& out, std::string_view value, std::string_view formatting);
void AppendInt(std::string& out, long long value, std::string_view formatting);
void AppendUnsigned(std::string& out, unsigned long long value, std::string_view formatting);
void AppendDouble(std::string& out, double value, bool singlePrecision,
                  std::string_view formatting);

template <class T>
void AppendValue(std::string& out, const void* p, std::string_view formatting) {
    const T& v = *static_cast<const T*>(p);
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
        AppendText(out, v ? std::string_view(v) : std::string_view(), formatting);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        AppendText(out, std::string_view(v), formatting);
    } else if constexpr (std::is_same_v<T, bool>) {
        AppendText(out, v ? "True" : "False", formatting);
    } else if constexpr (std::is_same_v<T, char>) {
        AppendText(out, std::string_view(&v, 1), formatting);
    } else if constexpr (std::is_enum_v<T>) {
        AppendInt(out, static_cast<long long>(v), formatting);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        AppendInt(out, v, formatting);
    } else if constexpr (std::is_integral_v<T>) {
        AppendUnsigned(out, v, formatting);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendDouble(out, static_cast<double>(v), std::is_same_v<T, float>, formatting);
    } else if constexpr (requires { std::string_view(v.ToString()); }) {
        AppendText(out, std::string_view(v.ToString()), formatting);
    } else {
        static_assert(sizeof(T) == 0, "give the type a ToString() or pass its text");
    }
}

}  // namespace detail

// One argument of a composite format: a reference to the value and how to write it.
struct FormatArg {
    const void* value;
    void (*append)(std::string& out, const void* value, std::string_view formatting);

    template <class T>
    static FormatArg Of(const T& value) {
        return {&value, &detail::AppendValue<std::remove_cvref_t<T>>};  // arrays stay arrays
    }
};

// Appends `format` with its placeholders replaced by `args`.
void AppendFormatted(std::string& out, std::string_view format, const FormatArg* args,
                     size_t count);

template <class... Args>
std::string FormatMessage(std::string_view format, const Args&... args) {
    const FormatArg packed[sizeof...(Args) > 0 ? sizeof...(Args) : 1] = {FormatArg::Of(args)...};
    std::string out;
    AppendFormatted(out, format, packed, sizeof...(Args));
    return out;
}

}  // namespace Orvane
