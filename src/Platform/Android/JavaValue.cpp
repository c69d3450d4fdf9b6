/*
 * Turns bridge values and call signatures into text for messages. A signature is built from the
 * kinds of the arguments alone, while DescribeJavaValue shows the contents.
 */
#include "Platform/Android/JavaValue.h"

#include <type_traits>

namespace ff::android {

// The variant's index picks the name, so the table must follow the order of JavaValue's
// alternatives: int32_t is index 2, "int". The assert compares only the counts; a reordering would
// compile and mislabel values.
const char* JavaKindName(const JavaValue& value) {
    static constexpr const char* names[] = {"null",   "boolean", "int",        "long",   "float",
                                            "double", "string",  "string map", "object", "proxy"};
    static_assert(std::size(names) == std::variant_size_v<JavaValue>);
    return names[value.index()];
}

std::string DescribeJavaCall(std::string_view method, const JavaArgs& args) {
    std::string out(method);
    out += '(';
    // A null listener still reads "proxy" here, since its kind is known even when the pointer is
    // empty.
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) out += ", ";
        out += JavaKindName(args[i]);
    }
    out += ')';
    return out;
}

std::string DescribeJavaValue(const JavaValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return '"' + v + '"';
            } else if constexpr (std::is_same_v<T, JavaStringMap>) {
                std::string out = "{";
                for (const auto& [key, text] : v) {
                    // Longer than the opening brace means that an entry is already there.
                    if (out.size() > 1) out += ", ";
                    out += key + ": " + text;
                }
                return out + "}";
            } else if constexpr (std::is_same_v<T, JavaObjectRef>) {
                return v ? v->ClassName() + " object" : "null";
            } else if constexpr (std::is_same_v<T, JavaProxyRef>) {
                return v ? v->InterfaceName() + " proxy" : "null";
            } else {
                // Only the four number kinds get here; floating ones print six decimals, so 0.5
                // reads 0.500000.
                return std::to_string(v);
            }
        },
        value);
}

}  // namespace ff::android
