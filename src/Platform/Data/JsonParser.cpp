// Strict JSON to Value, by recursive descent. The depth is checked before each step down,
// so the recursion is bounded by ParseOptions::maxDepth whatever the input.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "Platform/Data/Json.h"
#include "Platform/Data/JsonText.h"

namespace ff::data {
namespace internal {

// One Parser reads one text: call Run once, then TakeError if it answered false. The parse methods
// share the cursor and answer false on the first fault, which their callers pass straight up. A
// failed parse leaves `depth_` and `path_` as they stood, so the object can't be run again.
class Parser {
  public:
    Parser(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    bool Run(Value& root) {
        // Moves `pos_` directly, not through Advance, so the first character after the mark is
        // still at column 1.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark some editors write
        if (!ParseValue(root)) return false;
        SkipSpace();
        if (!AtEnd())
            return Fail(Here(), "expected the end of the text after the value, got " + Describe());
        return true;
    }

    // Moves the stored path and message out, so call it once, after Run has answered false.
    Error TakeError(std::string_view source) {
        return {std::string(source), errorPosition_, std::move(errorPath_),
                std::move(errorMessage_)};
    }

  private:
    // A step of the path to the value being parsed, for messages.
    struct Segment {
        // Borrowed from the member that ParseObject is filling; the step is popped before that
        // member moves away.
        const std::string* key = nullptr;  // null for an array item
        size_t index = 0;
    };
    // Below this count a plain scan of the members finds a repeat, without filling a map.
    // ParseObject and CheckRepeat must use the same threshold, since the map is empty until it is
    // reached.
    static constexpr size_t kIndexedMembers = 16;  // from here on, repeats are found by a map

    // ----- cursor

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Needs a byte at the cursor, so AtEnd must be false. Unsigned, because bytes from 0x80 up
    // would be negative in a signed char, which std::isdigit and std::isalnum do not accept.
    unsigned char Peek() const { return static_cast<unsigned char>(text_[pos_]); }
    Position Here() const { return {line_, column_}; }

    // Keeps line and column in step with the bytes passed; `bytes` must not reach beyond the text.
    // The two bytes of "é" raise the column by one: the lead byte 0xC3 counts, the continuation
    // byte 0xA9 does not.
    void Advance(size_t bytes = 1) {
        for (size_t end = pos_ + bytes; pos_ < end; ++pos_) {
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++column_;  // continuation bytes belong to the character before
            }
        }
    }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            Advance();
    }

    // What stands at the cursor, for "expected X, got Y".
    std::string Describe() const {
        if (AtEnd()) return "the end of the text";
        const unsigned char c = Peek();
        if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text_.substr(pos_));
            if (length == 0) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", c);
                return std::string("the byte ") + hex + ", which is not UTF-8";
            }
            return "'" + std::string(text_.substr(pos_, length)) + "'";
        }
        if (c < 0x20) return "a control character";
        if (std::isalnum(c) || c == '_') {
            size_t end = pos_;
            while (end < text_.size() && end - pos_ < 20 &&
                   (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
                ++end;
            return "'" + std::string(text_.substr(pos_, end - pos_)) + "'";
        }
        return "'" + std::string(1, static_cast<char>(c)) + "'";
    }

    bool Fail(Position at, std::string message) {
        errorPosition_ = at;
        errorMessage_ = std::move(message);
        // Built now, while the keys that `path_` points to are still alive in the ParseObject
        // calls on the stack; once those return, the pointers dangle.
        errorPath_ = PathText();
        return false;
    }

    // Long paths (deep nesting) keep their first and last steps.
    std::string PathText() const {
        constexpr size_t kEnds = 4;
        std::string path;
        // Up to 12 steps are written whole. With 20, steps 0 to 3 are written, then at i = 4 the
        // dots, and i jumps to 16, so steps 16 to 19 follow.
        for (size_t i = 0; i < path_.size(); ++i) {
            if (path_.size() > 3 * kEnds && i == kEnds) {
                path += "...";
                i = path_.size() - kEnds;
            }
            if (path_[i].key)
                AppendKey(path, *path_[i].key);
            else
                AppendIndex(path, path_[i].index);
        }
        return path;
    }

    // ----- values

    bool ParseValue(Value& out) {
        SkipSpace();
        if (AtEnd()) return Fail(Here(), "expected a value, got the end of the text");
        out.position_ = Here();
        switch (Peek()) {
            case '{':
                return ParseObject(out);
            case '[':
                return ParseArray(out);
            case '"':
                out.type_ = Value::Type::String;
                return ParseString(out.text_);
            case 't':
                // Type and flag are set before the word is checked; on a mismatch Parse drops the
                // whole tree, so the early write does not show.
                out.type_ = Value::Type::Bool;
                out.bool_ = true;
                return ParseWord("true");
            case 'f':
                out.type_ = Value::Type::Bool;
                return ParseWord("false");
            case 'n':
                return ParseWord("null");
            default:
                if (Peek() == '-' || std::isdigit(Peek())) return ParseNumber(out);
                return Fail(Here(), "expected a value, got " + Describe());
        }
    }

    bool ParseWord(std::string_view word) {
        // Takes one byte more than the word, if there is one, to see whether the word ends there:
        // "true," passes, while "trueish" and "true_" are refused. At the end of the text the
        // slice is just the word, which also counts as ended.
        const size_t length = std::min(text_.size() - pos_, word.size() + 1);
        std::string_view next = text_.substr(pos_, length);
        const bool ends =
            next.size() == word.size() ||
            !(std::isalnum(static_cast<unsigned char>(next.back())) || next.back() == '_');
        if (next.substr(0, word.size()) != word || !ends)
            return Fail(Here(), "expected a value, got " + Describe());
        Advance(word.size());
        return true;
    }

    bool Enter() {
        // Counts the level the cursor is about to enter; ParseArray and ParseObject count it back
        // down on success. With a limit of 1, "[]" passes and "[[]]" is refused at its second
        // bracket, before that bracket is consumed.
        if (++depth_ > maxDepth_)
            return Fail(Here(), "nested deeper than " + std::to_string(maxDepth_) +
                                    " levels of arrays and objects");
        return true;
    }

    bool ParseArray(Value& out) {
        if (!Enter()) return false;
        out.type_ = Value::Type::Array;
        Advance();  // [
        SkipSpace();
        if (!AtEnd() && Peek() == ']') {
            Advance();
            --depth_;
            return true;
        }
        for (;;) {
            path_.push_back({nullptr, out.items_.size()});
            out.items_.emplace_back();
            // The reference to the last item stays good through the recursion, which appends to
            // that item's own vectors and not to `out.items_`.
            if (!ParseValue(out.items_.back())) return false;
            path_.pop_back();
            SkipSpace();
            if (!AtEnd() && Peek() == ',') {
                Advance();
                // Goes straight to ParseValue, so a trailing comma as in "[1,]" fails there on the
                // ']'.
                continue;
            }
            if (!AtEnd() && Peek() == ']') break;
            return Fail(Here(), "expected ',' or ']' after an array item, got " + Describe());
        }
        Advance();
        --depth_;
        return true;
    }

    bool ParseObject(Value& out) {
        if (!Enter()) return false;
        out.type_ = Value::Type::Object;
        Advance();  // {
        SkipSpace();
        if (!AtEnd() && Peek() == '}') {
            Advance();
            --depth_;
            return true;
        }
        std::unordered_map<std::string, size_t> index;  // key to member, for large objects
        for (;;) {
            // Also reached after a comma, so {"a":1,} is refused for want of a key.
            SkipSpace();
            if (AtEnd() || Peek() != '"')
                return Fail(Here(), "expected a key in double quotes, got " + Describe());
            Value::Member member;
            member.keyPosition = Here();
            if (!ParseString(member.key)) return false;
            // Points at the loop's local `member`, so the step has to be popped before the member
            // is moved into `out.members_` below.
            path_.push_back({&member.key});
            if (!CheckRepeat(out, index, member)) return false;
            SkipSpace();
            if (AtEnd() || Peek() != ':')
                return Fail(Here(), "expected ':' after the key, got " + Describe());
            Advance();
            if (!ParseValue(member.value)) return false;
            path_.pop_back();
            out.members_.push_back(std::move(member));
            // The 16th member fills the map from all members so far, and each later one adds
            // itself. The 17th key is thus the first that CheckRepeat looks up in the map.
            if (out.members_.size() == kIndexedMembers) {
                for (size_t i = 0; i < out.members_.size(); ++i)
                    index.emplace(out.members_[i].key, i);
            } else if (out.members_.size() > kIndexedMembers) {
                index.emplace(out.members_.back().key, out.members_.size() - 1);
            }
            SkipSpace();
            if (!AtEnd() && Peek() == ',') {
                Advance();
                continue;
            }
            if (!AtEnd() && Peek() == '}') break;
            return Fail(Here(), "expected ',' or '}' after a member, got " + Describe());
        }
        Advance();
        --depth_;
        return true;
    }

    bool CheckRepeat(const Value& object, const std::unordered_map<std::string, size_t>& index,
                     const Value::Member& member) {
        const Value::Member* first = nullptr;
        if (object.members_.size() < kIndexedMembers) {
            for (const Value::Member& m : object.members_)
                if (m.key == member.key) first = &m;
        } else if (auto it = index.find(member.key); it != index.end()) {
            first = &object.members_[it->second];
        }
        if (!first) return true;
        return Fail(member.keyPosition, "the key repeats (first at line " +
                                            std::to_string(first->keyPosition.line) + ", column " +
                                            std::to_string(first->keyPosition.column) +
                                            "); keep one of them");
    }

    // ----- strings

    bool ParseString(std::string& out) {
        const Position start = Here();
        Advance();  // "
        for (;;) {
            if (AtEnd()) return Fail(start, "the string that starts here has no closing quote");
            const unsigned char c = Peek();
            if (c == '"') {
                Advance();
                return true;
            }
            if (c == '\\') {
                if (!ParseEscape(out)) return false;
                continue;
            }
            // Covers raw line breaks too, so an unclosed string that meets one is refused here and
            // not as lacking a closing quote.
            if (c < 0x20)
                return Fail(Here(),
                            "a control character in a string; write it as an escape "
                            "such as \\n or \\t");
            const size_t length = Utf8SequenceLength(text_.substr(pos_));
            if (length == 0) return Fail(Here(), "invalid UTF-8 in a string");
            out.append(text_.substr(pos_, length));
            Advance(length);
        }
    }

    bool ParseEscape(std::string& out) {
        const Position at = Here();
        Advance();  // backslash
        if (AtEnd()) return Fail(at, "the escape is cut off by the end of the text");
        const char c = static_cast<char>(Peek());
        Advance();
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return ParseUnicodeEscape(at, out);
            default:
                return Fail(at,
                            "unknown escape; use one of \\\" \\\\ \\/ \\b \\f \\n \\r \\t "
                            "\\uXXXX");
        }
    }

    // Moves the cursor only when all four are hex digits; on failure `value` may hold part of the
    // number. "00e9" gives 0xE9.
    bool ReadHex4(uint32_t& value) {
        if (text_.size() - pos_ < 4) return false;
        value = 0;
        for (size_t i = 0; i < 4; ++i) {
            const char h = text_[pos_ + i];
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= static_cast<uint32_t>(h - 'A' + 10);
            else
                return false;
        }
        Advance(4);
        return true;
    }

    // After "\u": four hex digits, and a second escape for a surrogate pair.
    bool ParseUnicodeEscape(Position at, std::string& out) {
        uint32_t code = 0;
        if (!ReadHex4(code)) return Fail(at, "\\u needs four hex digits");
        if (code >= 0xDC00 && code <= 0xDFFF)
            return Fail(at, "\\u escape of a lone low surrogate; pair it with a high one");
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u")
                return Fail(at, "\\u high surrogate without a pair");
            Advance(2);
            if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF)
                return Fail(at, "\\u high surrogate without a low one after it");
            // Each half carries 10 bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    // Writes one to four bytes by the size of `code`: 0xE9 becomes 0xC3 0xA9. ParseUnicodeEscape
    // has ruled out surrogates and can't go past 0x10FFFF, so there is no check here.
    static void AppendUtf8(std::string& out, uint32_t code) {
        auto put = [&](uint32_t byte) { out += static_cast<char>(byte); };
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }

    // ----- numbers

    bool SkipDigits() {
        const size_t start = pos_;
        while (!AtEnd() && std::isdigit(Peek())) Advance();
        // False when no digit was there, which lets ParseNumber refuse "1." and "1e".
        return pos_ > start;
    }

    // Walks the JSON grammar first and converts afterwards, because std::from_chars by itself
    // takes forms JSON forbids, such as "01", "1." and "inf".
    bool ParseNumber(Value& out) {
        const Position start = Here();
        const size_t begin = pos_;
        if (Peek() == '-') Advance();
        if (AtEnd() || !std::isdigit(Peek()))
            return Fail(Here(), "expected a digit after '-', got " + Describe());
        // A leading zero stands alone: "0", "-0" and "0.5" pass, "01" does not.
        if (Peek() == '0') {
            Advance();
            if (!AtEnd() && std::isdigit(Peek()))
                return Fail(start, "a number must not start with 0; leave out the leading zeros");
        } else {
            SkipDigits();
        }
        if (!AtEnd() && Peek() == '.') {
            Advance();
            if (!SkipDigits())
                return Fail(Here(), "expected a digit after the decimal point, got " + Describe());
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            Advance();
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) Advance();
            if (!SkipDigits())
                return Fail(Here(), "expected a digit in the exponent, got " + Describe());
        }
        const std::string_view lexeme = text_.substr(begin, pos_ - begin);
        double value = 0;
        auto [end, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
        // Reported for both ends of the range with `value` left unchanged, so the text itself has
        // to tell 1e999 from 1e-999.
        if (ec == std::errc::result_out_of_range) {
            if (Overflows(lexeme)) {
                std::string shown(lexeme.substr(0, 24));
                if (shown.size() < lexeme.size()) shown += "...";
                return Fail(start, "the number " + shown +
                                       " is too large for a double; JSON numbers must be finite");
            }
            value = lexeme[0] == '-' ? -0.0 : 0.0;  // too small: it reads as zero
        } else if (ec != std::errc() || end != lexeme.data() + lexeme.size()) {
            return Fail(start, "unreadable number");
        }
        out.type_ = Value::Type::Number;
        out.number_ = value;
        out.text_ = lexeme;
        return true;
    }

    // For a number out of a double's range: true when too large, false when too small. The
    // decimal exponent of its first significant digit tells which.
    static bool Overflows(std::string_view lexeme) {
        size_t i = lexeme[0] == '-' ? 1 : 0;
        // Starts one below zero so that the first significant digit before the point brings it to
        // 0; "123" gives 2. In "0.001" the zero before the point changes nothing and the two after
        // it lower it to -3, matching 10^-3.
        int64_t magnitude = -1;
        bool seenPoint = false, significant = false;
        for (; i < lexeme.size() && lexeme[i] != 'e' && lexeme[i] != 'E'; ++i) {
            if (lexeme[i] == '.') {
                seenPoint = true;
                continue;
            }
            if (!significant && lexeme[i] == '0') {
                if (seenPoint) --magnitude;
                continue;
            }
            significant = true;
            if (!seenPoint) ++magnitude;
        }
        int64_t exponent = 0;
        if (i < lexeme.size()) {
            ++i;
            bool negative = false;
            if (lexeme[i] == '+' || lexeme[i] == '-') negative = lexeme[i++] == '-';
            // Capped on each round, so that a long exponent can't overflow: the product stays near
            // 10^10, well inside 64 bits.
            for (; i < lexeme.size(); ++i)
                exponent = std::min<int64_t>(exponent * 10 + (lexeme[i] - '0'), 1'000'000'000);
            if (negative) exponent = -exponent;
        }
        // The caller passes numbers already known to be out of range, so the sign of the sum
        // decides: 1e999 gives 0 + 999, 0.001e-400 gives -3 - 400.
        return magnitude + exponent > 0;
    }

    // A view: the caller's text has to outlive the parser. The Values hold copies of what they
    // need.
    std::string_view text_;
    size_t pos_ = 0;
    uint32_t line_ = 1;
    uint32_t column_ = 1;
    int maxDepth_;
    int depth_ = 0;
    std::vector<Segment> path_;
    Position errorPosition_;
    std::string errorPath_;
    std::string errorMessage_;
};

}  // namespace internal

std::optional<Document> Parse(std::string_view text, std::string_view source, Error& error,
                              const ParseOptions& options) {
    // Brings any request into range: 0 becomes 1, and 10000 becomes 4096.
    const int depth = std::clamp(options.maxDepth, 1, kMaxDepthCeiling);
    internal::Parser parser(text, depth);
    Document document{std::string(source), {}, {}};
    if (!parser.Run(document.root)) {
        error = parser.TakeError(source);
        return std::nullopt;
    }
    return document;
}

std::optional<Document> ParseFile(const std::string& path, Error& error,
                                  const ParseOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Line and column stay 0, which stands for an unknown position.
        error = {path, {}, {}, std::string("cannot be opened (") + std::strerror(errno) + ")"};
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = {path, {}, {}, "cannot be read"};
        return std::nullopt;
    }
    // `text` ends with this function; the document can outlast it because it owns copies of its
    // strings.
    return Parse(text, path, error, options);
}

}  // namespace ff::data
