/*
 * Turns a message with numbered placeholders into text, appending everything to one caller-owned
 * string. AppendFormatted walks the format once, ParsePlaceholder splits each placeholder into
 * index, alignment and format, and AppendAligned calls the argument's type-erased writer and pads
 * the result. Those writers end in AppendText, AppendInt, AppendUnsigned or AppendDouble, which
 * read the format letter through ParseFormatting and build digits with std::to_chars, so the C
 * locale plays no part. No state is kept between calls.
 */
#include "Logger/MessageFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Orvane {
namespace detail {
namespace {

// A parsed numeric format such as "F2" or "x4". The letter is stored in upper case, so the writers
// compare one case only and look at `lower` where it shows in the output.
struct NumericFormat {
    char kind = 0;       // 0 = none, else the upper-case letter of the format
    bool lower = false;  // "x" rather than "X"
    int precision = -1;  // -1 = the format's default
};

// "x4" gives kind 'X', lower true, precision 4. A letter no writer handles is kept as it is and
// ends in each writer's default form.
NumericFormat ParseFormatting(std::string_view formatting) {
    NumericFormat parsed;
    if (formatting.empty()) return parsed;
    char c = formatting[0];
    parsed.lower = c >= 'a' && c <= 'z';
    parsed.kind = parsed.lower ? static_cast<char>(c - 'a' + 'A') : c;
    if (formatting.size() > 1) {
        int value = 0;
        auto [end, ec] =
            std::from_chars(formatting.data() + 1, formatting.data() + formatting.size(), value);
        // The number must run to the end of the text: "F2" passes, while "F2a" and "F100" drop the
        // whole format rather than just the precision.
        if (ec == std::errc() && end == formatting.data() + formatting.size() && value <= 99) {
            parsed.precision = value;
        } else {
            parsed.kind = 0;  // not a format we know: write the default form
        }
    }
    return parsed;
}

// 32 characters hold any 64-bit value in the two bases used here: at most 20 digits in base 10 and
// 16 in base 16. to_chars writes lower-case letters, so upper case is made here.
void AppendDigits(std::string& out, unsigned long long value, int base, bool lower) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    for (char* p = buffer; p < end; ++p) {
        out.push_back(!lower && *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p);
    }
}

// The digits go in first and the zeros are inserted before them, since the length is known only
// afterwards: 10 in base 16 with minDigits 4 gives "A", then "000A". A minDigits of zero or less,
// including the -1 of an absent precision, pads nothing.
void AppendZeroPadded(std::string& out, unsigned long long value, int base, bool lower,
                      int minDigits) {
    size_t start = out.size();
    AppendDigits(out, value, base, lower);
    size_t written = out.size() - start;
    if (minDigits > 0 && written < static_cast<size_t>(minDigits)) {
        out.insert(start, static_cast<size_t>(minDigits) - written, '0');
    }
}

// Inserts "," between groups of three digits of the integer part that starts at `start`.
void GroupThousands(std::string& out, size_t start) {
    size_t end = out.find('.', start);
    if (end == std::string::npos) end = out.size();
    // Goes from right to left, so an inserted comma never shifts a position still to be visited.
    // For "1234567.89" commas go in at 4 and then 1, giving "1,234,567.89". The strict comparison
    // keeps a comma from landing before the first digit of "123".
    for (size_t i = end; i > start + 3; i -= 3) out.insert(i - 3, 1, ',');
}

void AppendFixed(std::string& out, double value, int precision) {
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// The exponent after the "e" of a to_chars scientific text (which is not terminated).
int ExponentOf(std::string_view text, size_t e) {
    int exponent = 0;
    const char* begin = text.data() + e + 1;
    // from_chars accepts a minus sign but not a plus, so the plus of "e+07" has to be skipped or
    // the exponent would stay 0.
    if (begin < text.data() + text.size() && *begin == '+') ++begin;
    std::from_chars(begin, text.data() + text.size(), exponent);
    return exponent;
}

void AppendExponent(std::string& out, int exponent, int minDigits) {
    out.push_back(exponent < 0 ? '-' : '+');
    AppendZeroPadded(out, static_cast<unsigned long long>(std::abs(exponent)), 10, false,
                     minDigits);
}

// The shortest text that reads back as the same value, laid out as a general format with
// `precision` significant digits would be: plain digits unless the exponent is at least the
// precision or below -4.
void AppendShortest(std::string& out, double value, int precision) {
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    // Only the digits and the exponent of the scientific text are used; the layout is rebuilt
    // below. `precision` chooses between plain and exponent form and never rounds, so all the
    // digits needed to read the value back are kept.
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int exponent = ExponentOf(text, e);
    bool negative = mantissa.front() == '-';
    if (negative) mantissa.remove_prefix(1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits.push_back(c);
    }
    if (negative) out.push_back('-');
    // With precision 15, 1e15 has exponent 15 and becomes "1E+15", while 1e14 is still written out
    // in plain digits.
    if (exponent >= precision || exponent < -4) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        AppendExponent(out, exponent, 2);
    } else if (exponent < 0) {
        out.append("0.");
        // 0.00012 arrives as digits "12" with exponent -4, so three zeros follow the point.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        // An exponent of 3 means four integer digits. "12" is filled up to "1200", and "12345" is
        // split into "1234.5".
        size_t integerDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out.append(digits);
            out.append(integerDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, integerDigits);
            out.push_back('.');
            out.append(digits, integerDigits);
        }
    }
}

// The exponent has at least three digits here, against two in AppendShortest: 12345.678 with
// precision 2 gives "1.23E+004".
void AppendScientific(std::string& out, double value, int precision, bool lower) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::scientific, precision);
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    size_t e = text.find('e');
    out.append(text.substr(0, e));
    out.push_back(lower ? 'e' : 'E');
    AppendExponent(out, ExponentOf(text, e), 3);
}

}  // namespace

// Text has no formats of its own, so "{0:F2}" with a string argument writes the string unchanged.
// Alignment still applies, as AppendAligned does that afterwards.
void AppendText(std::string& out, std::string_view value, std::string_view) {
    out.append(value);
}

void AppendInt(std::string& out, long long value, std::string_view formatting) {
    NumericFormat parsed = ParseFormatting(formatting);
    if (parsed.kind == 'X') {
        // Hex shows the two's complement bits of the value widened to 64 bits, so -1 is sixteen F
        // digits whatever the width of the argument's type.
        AppendZeroPadded(out, static_cast<unsigned long long>(value), 16, parsed.lower,
                         parsed.precision);
        return;
    }
    if (parsed.kind == 'F' || parsed.kind == 'N' || parsed.kind == 'P' || parsed.kind == 'E') {
        // The original format text is handed on and parsed again there. The conversion to double
        // can round integers beyond 2^53.
        AppendDouble(out, static_cast<double>(value), false, formatting);
        return;
    }
    // Subtracting in unsigned arithmetic also works for the lowest long long, whose positive
    // counterpart does not fit in the signed type.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The sign goes out before the padded digits, so zeros land after it and do not count it: -5
    // with "D3" is "-005".
    if (value < 0) out.push_back('-');
    AppendZeroPadded(out, magnitude, 10, false, parsed.kind == 'D' ? parsed.precision : 0);
}

void AppendUnsigned(std::string& out, unsigned long long value, std::string_view formatting) {
    NumericFormat parsed = ParseFormatting(formatting);
    if (parsed.kind == 'X') {
        AppendZeroPadded(out, value, 16, parsed.lower, parsed.precision);
    } else if (parsed.kind == 'F' || parsed.kind == 'N' || parsed.kind == 'P' ||
               parsed.kind == 'E') {
        AppendDouble(out, static_cast<double>(value), false, formatting);
    } else {
        AppendZeroPadded(out, value, 10, false, parsed.kind == 'D' ? parsed.precision : 0);
    }
}

void AppendDouble(std::string& out, double value, bool singlePrecision,
                  std::string_view formatting) {
    // NaN and infinities have to leave before the formats are applied: to_chars gives them no
    // exponent, which AppendShortest relies on finding.
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    NumericFormat parsed = ParseFormatting(formatting);
    int precision = parsed.precision < 0 ? 2 : parsed.precision;
    switch (parsed.kind) {
        case 'F':
            AppendFixed(out, value, precision);
            return;
        case 'N': {
            // Grouping starts after a minus sign. If the sign counted as a digit, -123456 would
            // come out as "-,123,456".
            size_t start = out.size() + (value < 0 ? 1 : 0);
            AppendFixed(out, value, precision);
            GroupThousands(out, start);
            return;
        }
        case 'P': {
            size_t start = out.size() + (value < 0 ? 1 : 0);
            // The value is scaled before rounding, so the precision applies to the percentage:
            // 0.1234 gives "12.34 %".
            AppendFixed(out, value * 100.0, precision);
            GroupThousands(out, start);
            out.append(" %");
            return;
        }
        case 'E':
            AppendScientific(out, value, parsed.precision < 0 ? 6 : parsed.precision, parsed.lower);
            return;
        default:
            // Also reached by letters that mean nothing for a floating-point value, such as D and
            // X.
            if (singlePrecision) {
                // Shortest text of the float itself, not of its widened double.
                char buffer[32];
                auto [end, ec] =
                    std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value),
                                  std::chars_format::scientific);
                // 0.1f widened to double would print as 0.10000000149011612. Its shortest float
                // text reads back as the double 0.1, which prints as "0.1".
                double reparsed = 0;
                std::from_chars(buffer, end, reparsed);
                AppendShortest(out, reparsed, 7);
            } else {
                AppendShortest(out, value, 15);
            }
            return;
    }
}

}  // namespace detail

namespace {

// `formatting` is a view into the message format, so a Placeholder must not outlive that text.
struct Placeholder {
    size_t index = 0;
    int alignment = 0;  // > 0 pads on the left, < 0 on the right
    std::string_view formatting;
    size_t end = 0;  // one past the closing brace
};

// Parses "{index[,alignment][:format]}" starting at the "{" at `open`.
bool ParsePlaceholder(std::string_view format, size_t open, Placeholder& out) {
    // On failure `out` may be partly filled, so the caller must use it only when the result is
    // true.
    size_t close = format.find('}', open);
    if (close == std::string_view::npos) return false;
    std::string_view body = format.substr(open + 1, close - open - 1);
    // The colon is split off before the comma is looked for, so a comma inside the format part is
    // not taken for an alignment. "{0,8:F2}" gives formatting "F2", alignment 8 and index 0.
    size_t colon = body.find(':');
    if (colon != std::string_view::npos) {
        out.formatting = body.substr(colon + 1);
        body = body.substr(0, colon);
    }
    std::string_view alignment;
    if (size_t comma = body.find(','); comma != std::string_view::npos) {
        alignment = body.substr(comma + 1);
        body = body.substr(0, comma);
    }
    // from_chars does not skip spaces, so "{ 0 , 8 }" parses only because both parts are trimmed.
    // The format part is left as written.
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    };
    body = trim(body);
    alignment = trim(alignment);
    auto [indexEnd, indexError] =
        std::from_chars(body.data(), body.data() + body.size(), out.index);
    // The index must be digits and nothing else: "{}", "{0x}" and "{-1}" all fail here, the last
    // because the target type is unsigned.
    if (body.empty() || indexError != std::errc() || indexEnd != body.data() + body.size()) {
        return false;
    }
    if (!alignment.empty()) {
        auto [alignEnd, alignError] =
            std::from_chars(alignment.data(), alignment.data() + alignment.size(), out.alignment);
        if (alignError != std::errc() || alignEnd != alignment.data() + alignment.size()) {
            return false;
        }
    }
    out.end = close + 1;
    return true;
}

// The value is written first and padded afterwards, since its length is not known before. Width
// counts chars, so a multi-byte UTF-8 character takes up more than one. Longer text is never cut.
void AppendAligned(std::string& out, const FormatArg& arg, const Placeholder& placeholder) {
    size_t start = out.size();
    arg.append(out, arg.value, placeholder.formatting);
    size_t width = static_cast<size_t>(std::abs(placeholder.alignment));
    size_t written = out.size() - start;
    if (written >= width) return;
    if (placeholder.alignment > 0) {
        out.insert(start, width - written, ' ');
    } else {
        out.append(width - written, ' ');
    }
}

}  // namespace

// Argument text goes straight to `out` and is not scanned again, so braces inside a value stay as
// they are. Each branch moves `i` forward, which is what ends the loop.
void AppendFormatted(std::string& out, std::string_view format, const FormatArg* args,
                     size_t count) {
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            out.push_back('}');
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            size_t next = format.find_first_of("{}", i);
            if (next == std::string_view::npos) next = format.size();
            out.append(format.substr(i, next - i));
            i = next;
            continue;
        }
        // Must come before the placeholder parse, which would otherwise try to read the second
        // brace as part of an index.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        Placeholder placeholder;
        if (ParsePlaceholder(format, i, placeholder) && placeholder.index < count) {
            AppendAligned(out, args[placeholder.index], placeholder);
            i = placeholder.end;
        } else {
            // Only the brace is consumed and the rest follows as ordinary text: "{7}" with two
            // arguments comes out as "{7}".
            out.push_back('{');  // written as it stands
            ++i;
        }
    }
}

}  // namespace Orvane
