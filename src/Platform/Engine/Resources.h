#pragma once
// Text resources by name from the content folder (`content/`).

#include <optional>
#include <string>
#include <string_view>

namespace ff {

class Resources {
  public:
    // "FakeUsernames" finds content/FakeUsernames as it is, then with .txt, then .json.
    // Empty when there is no such file; logs nothing (callers know whether it is optional).
    static std::optional<std::string> LoadText(std::string_view name);
    static std::string ContentRoot();
    static void SetContentRoot(std::string root);
};

}  // namespace ff
