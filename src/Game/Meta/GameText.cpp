#include "Game/Meta/GameText.h"

#include "Core/Core.h"
#include "Core/CoreService.h"
#include "Localization/ILocalizationService.h"

namespace GameText {

std::string Get(std::string_view key, std::string_view english) {
    auto localization = Orvane::Core::GetService<Orvane::ILocalizationService>();
    // A service not started yet has no texts and would warn about each key.
    auto service = std::dynamic_pointer_cast<Orvane::CoreService>(localization);
    if (localization && (!service || service->IsInitialized())) {
        std::string text = localization->GetString(std::string(key));
        if (!text.empty()) return text;
    }
    return std::string(english);
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const size_t index = static_cast<size_t>(pattern[i + 1] - '0');
            if (index < arguments.size()) {
                out += *(arguments.begin() + index);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string Get(std::string_view key, std::string_view english,
                std::initializer_list<std::string_view> arguments) {
    return Format(Get(key, english), arguments);
}

}  // namespace GameText
