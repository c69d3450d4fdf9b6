#pragma once
// The kit's local configuration: a property list whose root is a dictionary, read into text
// values (strings as they are, booleans "TRUE"/"FALSE", numbers in decimal).

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

using LocalConfiguration = std::map<std::string, std::string>;

// Nothing (and `error` says why, naming `source`) when the text does not parse as a property
// list or its root is not a dictionary.
std::optional<LocalConfiguration> ParseLocalConfiguration(std::string_view text,
                                                          std::string_view source,
                                                          std::string& error);
// content/Android/AndroidConfiguration.plist
std::string LocalConfigurationPath();

}  // namespace kit
