/*
 * Builds the paths, quoted strings and numbers that appear in messages and dumps, and checks UTF-8
 * sequences. The append functions add to the caller's string in place, so a path grows step by
 * step. AppendKey leans on AppendQuoted for keys that would make a path ambiguous.
 */
#include "Platform/Data/JsonText.h"

#include <charconv>

namespace ff::data::internal {

void AppendKey(std::string& path, std::string_view key) {
    // An empty key is quoted too, or it would leave no trace in the path. Adding "b" to "a" gives
    // a.b, while "b.c" gives a["b.c"], which cannot be mistaken for two steps.
    const bool plain = !key.empty() && key.find_first_of(".[]\"' \t\r\n") == std::string_view::npos;
    if (plain) {
        // The first key of a path takes no leading dot.
        if (!path.empty()) path += '.';
        path += key;
        return;
    }
    path += '[';
    AppendQuoted(path, key);
    path += ']';
}

void AppendIndex(std::string& path, size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
}

void AppendQuoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // char may be signed, which would make bytes from 0x80 up negative and send them into the
        // control-character branch. As unsigned they are copied as they are, so UTF-8 text stays
        // readable.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

std::string FormatNumber(double value) {
    char buffer[32];
    // to_chars ignores the locale, so the decimal sign is always a dot. It writes no terminating
    // zero, hence the string is built from the two pointers.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    // Lead byte: how many continuation bytes follow, and the allowed range of the first one
    // (tighter for the leads where overlong forms, surrogates or values past U+10FFFF begin).
    size_t length = 0;
    // Bounds for the second byte, which the branches below narrow where needed. After 0xE0, for
    // example, 0x80 to 0x9F would encode a value that fits in two bytes.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3, low = 0xA0;
    } else if (lead == 0xED) {
        length = 3, high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4, low = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        length = 4;
    } else if (lead == 0xF4) {
        length = 4, high = 0x8F;
    } else {
        return 0;
    }
    // Must come before any read past the lead byte, since the sequence may be cut off at the end
    // of the input.
    if (bytes.size() < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace ff::data::internal
