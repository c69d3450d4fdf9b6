// The JSON reader under everything from outside: any bytes must parse or be refused, and what
// parses must write back to text that reads as the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/Data/Json.h"

namespace {

// Every typed read on every field, so that the reader meets every kind of value.
void ReadAll(ff::data::Field field) {
    (void)field.String("");
    (void)field.Bool(false);
    (void)field.Number(0.0);
    (void)field.Float(0.0f, {.min = -1, .max = 1});
    (void)field.Int(0);
    (void)field.Int64(0);
    for (ff::data::Field item : field.OptionalItems()) ReadAll(item);
    for (ff::data::Field member : field.OptionalMembers()) ReadAll(member);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ff::data::Error error;
    auto document = ff::data::Parse(text, "fuzz", error, {.maxDepth = 64});
    if (!document) {
        if (error.message.empty() || error.position.line == 0) __builtin_trap();
        return 0;
    }
    auto again = ff::data::Parse(document->root.Dump(), "again", error, {.maxDepth = 64});
    if (!again || !(again->root == document->root)) __builtin_trap();
    ff::data::Reader reader(*document);
    ReadAll(reader.Root());
    (void)reader.Message();
    return 0;
}
