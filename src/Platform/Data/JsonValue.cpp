/*
 * Holds the read side of a JSON value: typed access, exact whole numbers, comparison and writing
 * back as text, plus the formatting of errors. Accessors that meet the wrong type return something
 * empty and do not fail, so callers check type() when the difference matters. A number keeps both
 * its source text and its numeric value. The text serves Dump and exact integers, the value serves
 * comparison.
 */
#include <charconv>

#include "Platform/Data/Json.h"
#include "Platform/Data/JsonText.h"

namespace ff::data {
namespace {

// Writes compact JSON without spaces, members in stored order. Numbers go out as they were
// written, so 1.50 stays 1.50 and long integers lose no digits. It recurses once per nesting
// level.
void DumpTo(const Value& value, std::string& out) {
    switch (value.type()) {
        case Value::Type::Null:
            out += "null";
            break;
        case Value::Type::Bool:
            out += value.AsBool() ? "true" : "false";
            break;
        case Value::Type::Number:
            out += value.NumberText();
            break;
        case Value::Type::String:
            internal::AppendQuoted(out, value.AsString());
            break;
        case Value::Type::Array:
            out += '[';
            for (size_t i = 0; i < value.Items().size(); ++i) {
                if (i) out += ',';
                DumpTo(value.Items()[i], out);
            }
            out += ']';
            break;
        case Value::Type::Object:
            out += '{';
            for (size_t i = 0; i < value.Members().size(); ++i) {
                if (i) out += ',';
                internal::AppendQuoted(out, value.Members()[i].key);
                out += ':';
                DumpTo(value.Members()[i].value, out);
            }
            out += '}';
            break;
    }
}

}  // namespace

// Gives "source:line:column: path: message", leaving out the position when the line is not above
// zero and the path when it is empty.
std::string Error::ToString() const {
    std::string text = source;
    if (position.line > 0)
        text += ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
    text += ": ";
    if (!path.empty()) text += path + ": ";
    return text + message;
}

const std::string& Value::AsString() const noexcept {
    // Static because a reference is returned, which must stay valid after the call. The type test
    // is needed as text_ also holds the digits of a number.
    static const std::string kEmpty;
    return type_ == Type::String ? text_ : kEmpty;
}

const std::vector<Value::Member>& Value::Members() const noexcept {
    return members_;
}

// Searches in order and returns the first match, so the cost grows with the number of members. The
// pointer leads into members_ and is valid only as long as that vector is left unchanged.
const Value* Value::Find(std::string_view key) const noexcept {
    for (const Member& m : members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

std::string_view Value::NumberText() const noexcept {
    return type_ == Type::Number ? std::string_view(text_) : std::string_view();
}

// Gives the number as int64_t when it is whole and fits, however it is spelled: 1e3 gives 1000,
// while 2.5 and 9223372036854775808 give nothing.
std::optional<int64_t> Value::AsWholeNumber() const noexcept {
    if (type_ != Type::Number) return std::nullopt;
    if (text_.find_first_of(".eE") == std::string::npos) {
        // Written as an integer: read it exactly, beyond a double's 53 bits.
        int64_t whole = 0;
        auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), whole);
        // Both tests are needed: ec catches overflow, and the end pointer shows that the whole
        // text was used.
        if (ec == std::errc() && end == text_.data() + text_.size()) return whole;
        return std::nullopt;
    }
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // Guards the cast below, which is undefined outside the int64_t range. The upper end is
    // excluded because 2^63 does not fit while -2^63 does, and the negated form also turns away
    // NaN.
    if (!(number_ >= -kLimit && number_ < kLimit)) return std::nullopt;
    const auto whole = static_cast<int64_t>(number_);
    // The cast drops any fraction, so converting back shows whether there was one: 2.5 becomes 2,
    // and 2.0 differs from 2.5.
    if (static_cast<double>(whole) != number_) return std::nullopt;
    return whole;
}

std::string Value::Dump() const {
    std::string out;
    DumpTo(*this, out);
    return out;
}

// The names are worded to fit after "expected" and "got" in the reader's messages.
const char* Value::TypeName() const noexcept {
    switch (type_) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "true or false";
        case Type::Number:
            return "a number";
        case Type::String:
            return "a string";
        case Type::Array:
            return "an array";
        case Type::Object:
            return "an object";
    }
    return "a value";
}

// Numbers compare by value and not by text, so 1 and 1.0 are equal. Member order counts:
// {"a":1,"b":2} differs from {"b":2,"a":1}.
bool operator==(const Value& a, const Value& b) noexcept {
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case Value::Type::Null:
            return true;
        case Value::Type::Bool:
            return a.bool_ == b.bool_;
        case Value::Type::Number:
            return a.number_ == b.number_;
        case Value::Type::String:
            return a.text_ == b.text_;
        case Value::Type::Array:
            return a.items_ == b.items_;
        case Value::Type::Object:
            if (a.members_.size() != b.members_.size()) return false;
            for (size_t i = 0; i < a.members_.size(); ++i)
                if (a.members_[i].key != b.members_[i].key ||
                    !(a.members_[i].value == b.members_[i].value))
                    return false;
            return true;
    }
    return false;
}

}  // namespace ff::data
