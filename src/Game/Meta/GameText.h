#pragma once
// The words the player reads, by key, in the player's language. They come from the framework's
// localization service when the build has one; without it, or for a key no language file
// holds, the English text given at the call is shown. Look texts up when a screen is built or
// changes, not every frame: each lookup makes a new string.
// The scene builder and the game's own components (the level banner, a figure's power) both
// word texts, the latter as play goes on, so the lookup lives here, below both, and reaches the
// service through the core's service registry downwards.

#include <initializer_list>
#include <string>
#include <string_view>

namespace GameText {

// The text of `key`, or `english` when no language file has it.
std::string Get(std::string_view key, std::string_view english);

// `pattern` with "{0}", "{1}", ... replaced by the arguments in that order, so that each
// language places a number where its grammar wants it ("Level {0}", "{0}. Level"). A
// placeholder without an argument stays as written.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// Get and Format in one.
std::string Get(std::string_view key, std::string_view english,
                std::initializer_list<std::string_view> arguments);

}  // namespace GameText
