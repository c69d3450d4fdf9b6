#pragma once
// Severities, priorities and the optional context object of a log message.

#include <cstdint>
#include <string_view>

namespace Orvane {

// Bit flags: a mask of severities selects which messages pass.
enum class Severity : uint8_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};
constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Overlaps(Severity a, Severity b) {
    return (a & b) != Severity::None;
}

// Higher is more important; forms without a priority use 0.
using Priority = uint32_t;

// The scene object a message is about; the engine-log output names it beside the message.
// Holds a view: valid for the duration of the logging call only.
struct LogContext {
    constexpr LogContext() = default;
    constexpr explicit LogContext(std::string_view objectName) : name(objectName) {}
    std::string_view name;  // empty = no context
    [[nodiscard]] constexpr bool IsSet() const { return !name.empty(); }
};

}  // namespace Orvane
