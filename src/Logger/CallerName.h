#pragma once
// Dotted names of calling code and of types, the text that category rules match against.

#include <cstddef>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Orvane {

// Writes the dotted caller name ("Orvane.Ads.AdsService.Show") of a compiler function
// signature (std::source_location::function_name()) into `out`, truncated at `capacity - 1`
// and always terminated; returns its length (0 when no name can be found). Namespaces,
// classes and the method are kept; template arguments, return type, parameters, lambdas and
// anonymous namespaces are dropped. Allocates nothing.
size_t DottedCallerName(std::string_view functionSignature, char* out, size_t capacity);

// The same name for a signature that lives for the whole run (a source_location's), from a
// per-function cache: parsed once, then found without lock or allocation. When the cache is
// full the name is parsed into `fallback` instead. The view stays valid for the whole run
// (or as long as `fallback`).
std::string_view CachedDottedCallerName(const char* functionSignature, char* fallback,
                                        size_t capacity);

// Same as above, into a string; for tests and tools.
std::string DottedCallerName(std::string_view functionSignature);

// The full dotted name of a type ("Orvane.FilteredLogger.ConsoleOutput"), template
// arguments dropped.
std::string DottedTypeName(const std::type_info& type);

// The last part of DottedTypeName ("ConsoleOutput").
std::string ShortTypeName(const std::type_info& type);

}  // namespace Orvane
