#include "Kit/LocalConfiguration.h"

#include <plist/plist.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Storage/Directories.h"

namespace kit {
namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// Nothing for a string that holds a NUL byte: no text value can carry one, and the library's
// copying getter aborts the program on it.
std::optional<std::string> TextForm(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* value = plist_get_string_ptr(node, &length);
            if (!value) return "";
            std::string text(value, static_cast<size_t>(length));
            if (text.find('\0') != std::string::npos) return std::nullopt;
            return text;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value ? "TRUE" : "FALSE";
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return std::to_string(value);
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            char buffer[40];
            // Writes the shortest decimal that reads back as the same double, whatever the locale:
            // 0.5 gives "0.5". No terminator is written, so the string is built from the range up
            // to end.
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
            return std::string(buffer, end);
        }
        default:
            return "";  // containers and data have no text form here
    }
}

}  // namespace

std::optional<LocalConfiguration> ParseLocalConfiguration(std::string_view text,
                                                          std::string_view source,
                                                          std::string& error) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        error = std::string(source) + ": too large for a property list";
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &raw);
    std::unique_ptr<void, PlistDeleter> root(raw);
    if (!raw) {
        error = std::string(source) + ": not a property list (check the XML)";
        return std::nullopt;
    }
    if (plist_get_node_type(raw) != PLIST_DICT) {
        error = std::string(source) + ": the root is not a dictionary; wrap the keys in <dict>";
        return std::nullopt;
    }
    LocalConfiguration configuration;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(raw, &iter);
    while (iter) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(raw, iter, &key, &value);
        if (!key) break;
        std::unique_ptr<char, decltype(&std::free)> keyText(key, &std::free);
        auto valueText = value ? TextForm(value) : std::optional<std::string>("");
        if (!valueText) {
            std::free(iter);
            error = std::string(source) + ": the value of \"" + key +
                    "\" holds a NUL character; remove it";
            return std::nullopt;
        }
        configuration[key] = std::move(*valueText);
    }
    std::free(iter);
    return configuration;
}

std::string LocalConfigurationPath() {
    return (std::filesystem::path(ff::Directories::StreamingAssets()) / "Android" /
            "AndroidConfiguration.plist")
        .string();
}

}  // namespace kit
