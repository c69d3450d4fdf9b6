#pragma once
// Text helpers shared by the parser, the values and the reader (private to Platform/Data).

#include <cstddef>
#include <string>
#include <string_view>

namespace ff::data::internal {

// "a.b", "a[\"odd key\"]": keys that could be misread in a path are quoted.
void AppendKey(std::string& path, std::string_view key);
void AppendIndex(std::string& path, size_t index);

// `text` as a JSON string, with its quotes.
void AppendQuoted(std::string& out, std::string_view text);

// Shortest text that reads back as the same double ("179", "0.5").
std::string FormatNumber(double value);

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace ff::data::internal
