/*
 * Reads typed values out of a parsed JSON document and gathers the faults met on the way, so one
 * run can report several. Root gives the first Field, the index operators walk to deeper ones, and
 * a typed read returns the value or a default. A Field with a null value_ is absent but still
 * carries a path and position, so a chain of lookups can run on and the final read decides whether
 * absence is a fault. Fields report through the Reader they point to, which must outlive them. A
 * wrong or missing value silences later faults at or below its path.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Data/Json.h"
#include "Platform/Data/JsonText.h"

namespace ff::data {
namespace {

// The lower end is -max() because numeric_limits<float>::min() is the smallest positive normal
// float, not the most negative one.
constexpr Range kFloatLimits{-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
constexpr Range kIntLimits{static_cast<double>(std::numeric_limits<int>::min()),
                           static_cast<double>(std::numeric_limits<int>::max())};
// The upper literal has no exact double and rounds to 2^63. INT64_MAX converted to double rounds
// the same way, so it still passes the inclusive check; 2^63 itself is turned away earlier by
// AsWholeNumber.
constexpr Range kInt64Limits{-9223372036854775808.0, 9223372036854775807.0};

// `path` is `base` or lies inside it ("a.b" and "a[1]" lie inside "a"; "ab" does not).
bool IsWithin(std::string_view path, std::string_view base) {
    // An empty base is the top of the document, so a fault there covers every path.
    if (base.empty()) return true;
    if (path.substr(0, base.size()) != base) return false;
    // The size comparison comes first: it ensures that path[base.size()] exists when the next
    // tests read it.
    return path.size() == base.size() || path[base.size()] == '.' || path[base.size()] == '[';
}

// A present value as the message shows it: strings quoted and cut, containers by kind.
std::string Shown(const Value& value) {
    constexpr size_t kLongest = 40;
    switch (value.type()) {
        case Value::Type::String: {
            std::string_view text = value.AsString();
            if (text.size() <= kLongest) {
                std::string out;
                internal::AppendQuoted(out, text);
                return out;
            }
            // Cutting in the middle of a UTF-8 character would put broken text in the message, so
            // step back while the first dropped byte is a continuation byte (10xxxxxx). With a
            // two-byte character at bytes 39 and 40, cut goes from 40 to 39 and the whole
            // character is left out.
            size_t cut = kLongest;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            std::string out;
            internal::AppendQuoted(out, text.substr(0, cut));
            return out + "...";
        }
        case Value::Type::Number:
            return std::string(value.NumberText());
        case Value::Type::Bool:
            return value.AsBool() ? "true" : "false";
        default:
            return value.TypeName();
    }
}

// An infinite end of a range means no limit on that side and is left out of the message.
bool Bounded(double bound) {
    return std::isfinite(bound);
}

// Words the range for an error message: {0, 10} with whole set gives "a whole number from 0 to
// 10", and {0, infinity} gives "a whole number of 0 or more".
std::string NumberExpectation(Range range, bool whole) {
    std::string kind = whole ? "a whole number" : "a number";
    const std::string low = internal::FormatNumber(range.min);
    const std::string high = internal::FormatNumber(range.max);
    if (Bounded(range.min) && Bounded(range.max)) return kind + " from " + low + " to " + high;
    if (Bounded(range.min)) return kind + " of " + low + " or more";
    if (Bounded(range.max)) return kind + " of " + high + " or less";
    return kind;
}

// Both ends belong to the range. A NaN fails both comparisons and so counts as outside.
bool Inside(double value, Range range) {
    return value >= range.min && value <= range.max;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reader

Reader::Reader(const Document& document) : document_(document) {}

// A null root is handled like a missing value, so a required read of it says "missing" and an
// optional one takes its fallback. missingPath_ must be set on every absent Field, since
// ReportMissing files its error there.
Field Reader::Root() {
    const Value& root = document_.root;
    Field field(this, root.IsNull() ? nullptr : &root, root.position(), document_.rootPath);
    if (root.IsNull()) field.missingPath_ = field.path_;
    return field;
}

std::string Reader::Message() const {
    std::string text;
    for (const Error& e : errors_) {
        if (!text.empty()) text += '\n';
        text += e.ToString();
    }
    // The count covers errors past kMaxErrors, but not those silenced by a blocked path, which
    // Report drops before counting.
    if (dropped_ > 0) text += "\n... and " + std::to_string(dropped_) + " more";
    return text;
}

void Reader::Report(const std::string& path, Position position, std::string message,
                    bool blocksInside) {
    for (const std::string& blocked : blocked_)
        if (IsWithin(path, blocked)) return;  // the fault above already explains this one
    // The path is recorded before the limit is checked, so even an error that is itself dropped
    // keeps its followers from swelling the dropped count. It must come after the loop above, or
    // the error would block itself.
    if (blocksInside) blocked_.push_back(path);
    if (errors_.size() >= kMaxErrors) {
        ++dropped_;
        return;
    }
    errors_.push_back({document_.source, position, path, std::move(message)});
}

// ---------------------------------------------------------------------------------------------
// Field: navigation

Field Field::operator[](std::string_view key) const {
    // Never fails outright: the result is either the member or an absent Field with the full path.
    // A missing or null member is no fault yet, because the caller may read it with a fallback.
    // Indexing a value that is not an object is reported at once.
    std::string path = path_;
    internal::AppendKey(path, key);
    if (value_ && value_->IsObject()) {
        if (const Value* member = value_->Find(key)) {
            if (!member->IsNull()) {
                Field child(reader_, member, member->position(), std::move(path));
                child.key_ = key;
                return child;
            }
            // An explicit null counts as absent, but its own position is known and points the
            // error closer than the object's start.
            Field absent(reader_, nullptr, member->position(), std::move(path));
            absent.missingPath_ = absent.path_;
            return absent;
        }
        // The key is not there at all, so the nearest position to show is that of the enclosing
        // object.
        Field absent(reader_, nullptr, position_, std::move(path));
        absent.missingPath_ = absent.path_;
        return absent;
    }
    if (value_) ReportWrong("an object");
    Field absent(reader_, nullptr, position_, std::move(path));
    // Keeps the outermost gap through a chain. In an empty document with an empty root path,
    // ["a"]["b"].Int() reports "a" as missing and expecting an object, not "a.b" as missing a
    // number. When value_ has the wrong type, the path is the one ReportWrong has just blocked, so
    // a later required read below it adds no second error.
    absent.missingPath_ = value_ ? path_ : missingPath_;
    absent.missingExpected_ = value_ || missingExpected_.empty() ? "an object" : missingExpected_;
    return absent;
}

// Follows the same rules as the key lookup: an index past the end or a null item gives an absent
// Field, and a value that is not an array is reported at once. A null item takes the array's
// position here.
Field Field::operator[](size_t index) const {
    std::string path = path_;
    internal::AppendIndex(path, index);
    if (value_ && value_->IsArray()) {
        if (index < value_->Items().size() && !value_->Items()[index].IsNull()) {
            const Value& item = value_->Items()[index];
            return Field(reader_, &item, item.position(), std::move(path));
        }
        Field absent(reader_, nullptr, position_, std::move(path));
        absent.missingPath_ = absent.path_;
        return absent;
    }
    if (value_) ReportWrong("an array");
    Field absent(reader_, nullptr, position_, std::move(path));
    absent.missingPath_ = value_ ? path_ : missingPath_;
    absent.missingExpected_ = value_ || missingExpected_.empty() ? "an array" : missingExpected_;
    return absent;
}

// Returns one Field per element, in document order, and null elements stay in as absent Fields so
// that indexes and counts match the text. The result is empty for an empty container, but also
// when Typed finds the value absent or of the wrong type.
std::vector<Field> Field::Children(Value::Type type, bool required) const {
    std::vector<Field> children;
    const Value* container =
        Typed(type, type == Value::Type::Array ? "an array" : "an object", required);
    if (!container) return children;
    if (type == Value::Type::Array) {
        children.reserve(container->Items().size());
        for (size_t i = 0; i < container->Items().size(); ++i) children.push_back((*this)[i]);
        return children;
    }
    children.reserve(container->Members().size());
    for (const Value::Member& m : container->Members()) {
        children.push_back((*this)[m.key]);
        // The lookup leaves key_ unset on an absent Field, so it is set here to let a null member
        // still carry its key.
        children.back().key_ = m.key;
    }
    return children;
}

std::vector<Field> Field::Items() const {
    return Children(Value::Type::Array, true);
}
std::vector<Field> Field::OptionalItems() const {
    return Children(Value::Type::Array, false);
}
std::vector<Field> Field::Members() const {
    return Children(Value::Type::Object, true);
}
std::vector<Field> Field::OptionalMembers() const {
    return Children(Value::Type::Object, false);
}

bool Field::ExpectObject() const {
    return Typed(Value::Type::Object, "an object", true);
}
bool Field::ExpectArray() const {
    return Typed(Value::Type::Array, "an array", true);
}

// ---------------------------------------------------------------------------------------------
// Field: errors

void Field::Fail(std::string message) const {
    // Does not block the path, so several failed checks on one value, or on values inside it, can
    // each be reported. It is still silent when the path is already blocked.
    reader_->Report(path_, position_, std::move(message), false);
}

void Field::FailExpecting(std::string_view what) const {
    if (value_)
        ReportWrong(what);
    else
        ReportMissing(what);
}

void Field::ReportMissing(std::string_view expected) const {
    // An expectation left by an earlier lookup wins over the caller's, because it describes the
    // container at missingPath_ and not the value inside it.
    const std::string_view what = missingExpected_.empty() ? expected : missingExpected_;
    reader_->Report(missingPath_, position_, "missing; expected " + std::string(what), true);
}

// Needs a non-null value_, since the message shows what was found. The callers test for that
// first.
void Field::ReportWrong(std::string_view expected) const {
    reader_->Report(path_, position_,
                    "expected " + std::string(expected) + ", got " + Shown(*value_), true);
}

// Being optional excuses absence, not a wrong type: with required false, a missing value gives
// null silently, while a number where a string belongs is still reported.
const Value* Field::Typed(Value::Type type, std::string_view expected, bool required) const {
    if (!value_) {
        if (required) ReportMissing(expected);
        return nullptr;
    }
    if (value_->type() != type) {
        ReportWrong(expected);
        return nullptr;
    }
    return value_;
}

// ---------------------------------------------------------------------------------------------
// Field: typed reads

std::string Field::String() const {
    const Value* v = Typed(Value::Type::String, "a string", true);
    return v ? v->AsString() : std::string();
}

std::string Field::String(std::string_view fallback) const {
    const Value* v = Typed(Value::Type::String, "a string", false);
    // The fallback is also returned after a wrong type has been reported, so getting it does not
    // prove that the value was absent.
    return v ? v->AsString() : std::string(fallback);
}

bool Field::Bool() const {
    const Value* v = Typed(Value::Type::Bool, "true or false", true);
    return v && v->AsBool();
}

bool Field::Bool(bool fallback) const {
    const Value* v = Typed(Value::Type::Bool, "true or false", false);
    return v ? v->AsBool() : fallback;
}

// Checks in order: type, wholeness, the caller's range, then the limits of the C++ type that will
// hold the result. Returns nothing on failure, and the fault has then been reported unless the
// value was absent and optional.
std::optional<double> Field::ReadNumber(Range range, bool whole, Range limits,
                                        bool required) const {
    if (!value_ || !value_->IsNumber()) {
        // Reached for an absent or non-number value, so Typed returns null here and is called just
        // for its report.
        Typed(Value::Type::Number, NumberExpectation(range, whole), required);
        return std::nullopt;
    }
    double number = value_->AsNumber();
    if (whole) {
        // Wholeness goes by value and not by spelling: 3.0 and 1e3 pass, 2.5 does not.
        const auto exact = value_->AsWholeNumber();
        if (!exact) {
            ReportWrong(NumberExpectation(range, whole));
            return std::nullopt;
        }
        number = static_cast<double>(*exact);
    }
    if (!Inside(number, range)) {
        ReportWrong(NumberExpectation(range, whole));
        return std::nullopt;
    }
    if (!Inside(number, limits)) {
        // The value suits the caller's range but not the result type, so the message gives the
        // overlap of both. For Int with a range of 0 and up, 3000000000 yields "a whole number
        // from 0 to 2147483647".
        ReportWrong(NumberExpectation(
            {std::max(range.min, limits.min), std::min(range.max, limits.max)}, whole));
        return std::nullopt;
    }
    return number;
}

double Field::Number(Range range) const {
    // A failed required read gives 0 even when 0 lies outside the range, so callers must look at
    // the reader's errors before relying on it.
    return ReadNumber(range, false, {}, true).value_or(0.0);
}

double Field::Number(double fallback, Range range) const {
    return ReadNumber(range, false, {}, false).value_or(fallback);
}

float Field::Float(Range range) const {
    // The float limits are checked before the cast, because converting a double beyond the float
    // range is undefined.
    return static_cast<float>(ReadNumber(range, false, kFloatLimits, true).value_or(0.0));
}

float Field::Float(float fallback, Range range) const {
    const auto number = ReadNumber(range, false, kFloatLimits, false);
    // The fallback is returned untouched and is not checked against the range.
    return number ? static_cast<float>(*number) : fallback;
}

int Field::Int(Range range) const {
    return static_cast<int>(ReadNumber(range, true, kIntLimits, true).value_or(0.0));
}

int Field::Int(int fallback, Range range) const {
    const auto number = ReadNumber(range, true, kIntLimits, false);
    return number ? static_cast<int>(*number) : fallback;
}

int64_t Field::Int64(Range range) const {
    // Read again from the text: a double would round numbers past 2^53.
    if (!ReadNumber(range, true, kInt64Limits, true)) return 0;
    // A successful ReadNumber has shown that value_ is set and holds a whole number, so the null
    // check is not repeated.
    return value_->AsWholeNumber().value_or(0);
}

int64_t Field::Int64(int64_t fallback, Range range) const {
    if (!ReadNumber(range, true, kInt64Limits, false)) return fallback;
    return value_->AsWholeNumber().value_or(fallback);
}

// Returns the index of the matching name, so the order of names must agree with what the caller
// maps the index to. The match is exact, including case, and -1 means absent or faulty.
int Field::Choose(std::span<const std::string_view> names, bool required) const {
    auto expectation = [&] {
        // With a single name the text is just that name in quotes; with two it reads like: one of
        // "a", "b".
        std::string text = names.size() == 1 ? "" : "one of ";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i) text += ", ";
            internal::AppendQuoted(text, names[i]);
        }
        return text;
    };
    if (!value_ || !value_->IsString()) {
        Typed(Value::Type::String, expectation(), required);
        return -1;
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == value_->AsString()) return static_cast<int>(i);
    ReportWrong(expectation());
    return -1;
}

}  // namespace ff::data
