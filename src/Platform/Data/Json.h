#pragma once
// The one JSON reader for content files, stored records and outside answers. This is the
// public header of the folder; writing JSON stays with nlohmann-json.
//
// Sections: 1. positions and errors  2. Value and Document  3. parsing  4. Field and Reader
// (typed access that collects errors)  5. ReadText / ReadFile
//
// Reading a new content kind is one function that fills a struct from a `Field`:
//
//   struct ShopDescription { std::string title; float price = 0; Rarity rarity; ... };
//
//   void ReadShop(ff::data::Field root, ShopDescription& out) {
//       out.title = root["title"].String();                      // required
//       out.price = root["price"].Float(0.0f, {.min = 0});      // optional, default 0, >= 0
//       out.rarity = root["rarity"].Enum<Rarity>({{"common", Rarity::Common},
//                                                 {"rare", Rarity::Rare}});
//       for (ff::data::Field card : root["cards"].Items())      // required array
//           out.cards.push_back(card["name"].String());
//       if (out.cards.size() > 12) root["cards"].Fail("holds more than 12 cards; split it");
//   }
//
//   std::string error;
//   auto shop = ff::data::ReadFile<ShopDescription>(path, ReadShop, error);
//   if (!shop) Debug::LogError(error);   // every fault, one per line:
//   // content/shop.json:14:20: cards[2].name: expected a string, got 7
//
// Rules that hold throughout:
// - Syntax is strict JSON (RFC 8259) in UTF-8, one value per text. Refused with a position:
//   nesting deeper than `ParseOptions::maxDepth` (checked before going deeper, so no input can
//   exhaust the stack), numbers that overflow a double (1e999), a key repeated in one object,
//   invalid UTF-8, control characters in strings, and anything after the value.
// - Positions are 1-based lines and columns; columns count characters, not bytes.
// - Field reads never throw. A read that fails records an error (path, position, what was
//   expected, what was found) and answers the fallback, or an empty value when required.
//   Only the first error at a path (or under it) is kept, so one wrong object gives one line.
// - A null member counts as absent: optional reads answer their fallback.
// - A Field refers into its Document; keep the Document alive while reading.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ff::data {

namespace internal {
class Parser;
}

// ---------------------------------------------------------------------------------------------
// 1. Positions and errors

struct Position {
    uint32_t line = 0;    // 1-based; 0 when unknown (a file that could not be read)
    uint32_t column = 0;  // 1-based, in characters
};

struct Error {
    std::string source;  // the file or the name given for the text
    Position position;
    std::string path;     // "phases[2].camera.fov"; empty for the text as a whole
    std::string message;  // what was expected and what was found

    // "source:line:column: path: message", leaving out what is unknown.
    [[nodiscard]] std::string ToString() const;
};

// ---------------------------------------------------------------------------------------------
// 2. Value and Document

class Value {
  public:
    enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };
    struct Member;

    Value() = default;  // null

    [[nodiscard]] Type type() const noexcept { return type_; }
    [[nodiscard]] bool IsNull() const noexcept { return type_ == Type::Null; }
    [[nodiscard]] bool IsBool() const noexcept { return type_ == Type::Bool; }
    [[nodiscard]] bool IsNumber() const noexcept { return type_ == Type::Number; }
    [[nodiscard]] bool IsString() const noexcept { return type_ == Type::String; }
    [[nodiscard]] bool IsArray() const noexcept { return type_ == Type::Array; }
    [[nodiscard]] bool IsObject() const noexcept { return type_ == Type::Object; }
    [[nodiscard]] Position position() const noexcept { return position_; }  // its first character

    // Each answers an empty value (false, 0, "", none) for a value of another type.
    [[nodiscard]] bool AsBool() const noexcept { return type_ == Type::Bool && bool_; }
    [[nodiscard]] double AsNumber() const noexcept { return number_; }  // always finite
    [[nodiscard]] const std::string& AsString() const noexcept;
    [[nodiscard]] const std::vector<Value>& Items() const noexcept { return items_; }
    [[nodiscard]] const std::vector<Member>& Members() const noexcept;  // in file order
    // The member under `key`; null when absent or when this is no object.
    [[nodiscard]] const Value* Find(std::string_view key) const noexcept;
    // A number exactly as written ("1.50", "7"), so that passing it on changes nothing.
    [[nodiscard]] std::string_view NumberText() const noexcept;
    // A whole number that fits 64 bits exactly ("7", "7.0", "7e2"); none otherwise.
    [[nodiscard]] std::optional<int64_t> AsWholeNumber() const noexcept;

    // Compact JSON text; numbers as written.
    [[nodiscard]] std::string Dump() const;
    // "a string", "an array", ... for messages.
    [[nodiscard]] const char* TypeName() const noexcept;

    // Same content; positions do not count.
    friend bool operator==(const Value& a, const Value& b) noexcept;

  private:
    friend class internal::Parser;

    Type type_ = Type::Null;
    bool bool_ = false;
    Position position_;
    double number_ = 0;
    std::string text_;  // a string's content, or a number's source text
    std::vector<Value> items_;
    std::vector<Member> members_;
};

struct Value::Member {
    std::string key;
    Position keyPosition;
    Value value;
};

// A parsed text: its root value and where it came from.
struct Document {
    std::string source;    // named in every message
    std::string rootPath;  // the root's path in messages; empty at top level, a node's key else
    Value root;
};

// ---------------------------------------------------------------------------------------------
// 3. Parsing

// Deep enough for any content or record; shallow enough that walking the tree cannot
// exhaust a thread's stack.
inline constexpr int kMaxDepth = 256;
// No per-call limit goes past this one: each level costs stack while parsing and freeing.
inline constexpr int kMaxDepthCeiling = 4096;

struct ParseOptions {
    int maxDepth = kMaxDepth;  // arrays and objects nested in one another, 1..kMaxDepthCeiling
};

// On failure answers nothing and fills `error`.
[[nodiscard]] std::optional<Document> Parse(std::string_view text, std::string_view source,
                                            Error& error, const ParseOptions& options = {});
// The same for a file; `path` is the source in messages.
[[nodiscard]] std::optional<Document> ParseFile(const std::string& path, Error& error,
                                                const ParseOptions& options = {});

// ---------------------------------------------------------------------------------------------
// 4. Field and Reader

class Reader;

// Bounds for number reads; both inclusive.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};

template <class E>
struct Choice {
    std::string_view name;
    E value;
};

// A place in a document, which may be absent. Cheap to copy; valid while its Reader and
// Document are.
class Field {
  public:
    // Present and not null.
    [[nodiscard]] bool Exists() const noexcept { return value_ != nullptr; }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }
    // Its own position; for an absent field, that of the nearest object around it.
    [[nodiscard]] Position position() const noexcept { return position_; }
    // The key of an object member (from Members()), else empty.
    [[nodiscard]] std::string_view key() const noexcept { return key_; }
    // The raw value, for reads the typed ones do not cover; null when absent.
    [[nodiscard]] const Value* value() const noexcept { return value_; }

    // A member or an item. Reading into a present value of the wrong type is an error.
    [[nodiscard]] Field operator[](std::string_view key) const;
    [[nodiscard]] Field operator[](size_t index) const;

    // Required reads: absence is an error. Reads with a fallback: absence gives the fallback.
    std::string String() const;
    std::string String(std::string_view fallback) const;
    bool Bool() const;
    bool Bool(bool fallback) const;
    double Number(Range range = {}) const;
    double Number(double fallback, Range range = {}) const;
    float Float(Range range = {}) const;  // also refused when beyond a float's range
    float Float(float fallback, Range range = {}) const;
    int Int(Range range = {}) const;  // a whole number within int
    int Int(int fallback, Range range = {}) const;
    int64_t Int64(Range range = {}) const;
    int64_t Int64(int64_t fallback, Range range = {}) const;
    template <class E>
    E Enum(std::initializer_list<Choice<E>> choices) const;
    template <class E>
    E Enum(std::initializer_list<Choice<E>> choices, E fallback) const;

    // The items of an array, each with its path. Required: absence is an error.
    std::vector<Field> Items() const;
    std::vector<Field> OptionalItems() const;
    // The members of an object in file order, each with its key().
    std::vector<Field> Members() const;
    std::vector<Field> OptionalMembers() const;

    // Checks the type without reading; false (and an error) when absent or of another type.
    bool ExpectObject() const;
    bool ExpectArray() const;

    // Records a fault of the caller's own at this field ("is not in \"anchors\"; add it").
    void Fail(std::string message) const;
    // For types of the caller's own (a colour, a vector): "missing; expected <what>" when
    // absent, else "expected <what>, got <the value>".
    void FailExpecting(std::string_view what) const;

  private:
    friend class Reader;
    Field(Reader* reader, const Value* value, Position position, std::string path)
        : reader_(reader), value_(value), position_(position), path_(std::move(path)) {}

    // The value when present and of `type`; else null, with an error when it is of another
    // type, or absent and `required`.
    const Value* Typed(Value::Type type, std::string_view expected, bool required) const;
    void ReportMissing(std::string_view expected) const;
    void ReportWrong(std::string_view expected) const;
    std::optional<double> ReadNumber(Range range, bool whole, Range limits, bool required) const;
    int Choose(std::span<const std::string_view> names, bool required) const;
    std::vector<Field> Children(Value::Type type, bool required) const;

    Reader* reader_ = nullptr;
    const Value* value_ = nullptr;
    Position position_;
    std::string path_;
    std::string key_;
    // For an absent field: the path of the outermost absent field above it (or its own),
    // and what that one was expected to be, so that one missing object gives one message.
    std::string missingPath_;
    std::string_view missingExpected_;
};

// Collects the errors of one read of one document.
class Reader {
  public:
    static constexpr size_t kMaxErrors = 20;  // kept; the rest are counted

    explicit Reader(const Document& document);
    Reader(const Reader&) = delete;  // Fields point at their Reader
    Reader& operator=(const Reader&) = delete;

    [[nodiscard]] Field Root();
    [[nodiscard]] bool ok() const noexcept { return errors_.empty(); }
    [[nodiscard]] const std::vector<Error>& errors() const noexcept { return errors_; }
    // Every error, one per line.
    [[nodiscard]] std::string Message() const;

  private:
    friend class Field;
    // `blocksInside`: later faults at or under `path` are left out (its value is missing or of
    // the wrong type, so they add nothing).
    void Report(const std::string& path, Position position, std::string message, bool blocksInside);

    const Document& document_;
    std::vector<Error> errors_;
    std::vector<std::string> blocked_;
    size_t dropped_ = 0;
};

template <class E>
E Field::Enum(std::initializer_list<Choice<E>> choices) const {
    std::vector<std::string_view> names;
    for (const Choice<E>& c : choices) names.push_back(c.name);
    int index = Choose(names, true);
    return choices.begin()[index < 0 ? 0 : index].value;
}

template <class E>
E Field::Enum(std::initializer_list<Choice<E>> choices, E fallback) const {
    std::vector<std::string_view> names;
    for (const Choice<E>& c : choices) names.push_back(c.name);
    int index = Choose(names, false);
    return index < 0 ? fallback : choices.begin()[index].value;
}

// ---------------------------------------------------------------------------------------------
// 5. ReadText / ReadFile: parse, then `fill(Field root, T& out)`. Nothing, and `error` set to
// every fault one per line, when the text or any field is wrong.

template <class T, class Fill>
std::optional<T> ReadDocument(const Document& document, Fill&& fill, std::string& error) {
    Reader reader(document);
    T out{};
    fill(reader.Root(), out);
    if (!reader.ok()) {
        error = reader.Message();
        return std::nullopt;
    }
    return out;
}

template <class T, class Fill>
std::optional<T> ReadText(std::string_view text, std::string_view source, Fill&& fill,
                          std::string& error, const ParseOptions& options = {}) {
    Error parseError;
    auto document = Parse(text, source, parseError, options);
    if (!document) {
        error = parseError.ToString();
        return std::nullopt;
    }
    return ReadDocument<T>(*document, fill, error);
}

template <class T, class Fill>
std::optional<T> ReadFile(const std::string& path, Fill&& fill, std::string& error,
                          const ParseOptions& options = {}) {
    Error parseError;
    auto document = ParseFile(path, parseError, options);
    if (!document) {
        error = parseError.ToString();
        return std::nullopt;
    }
    return ReadDocument<T>(*document, fill, error);
}

}  // namespace ff::data
