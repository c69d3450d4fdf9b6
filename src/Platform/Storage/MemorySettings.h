#pragma once
// Private to Platform/Storage: the in-memory backend (tests, fallback, and the SQLite
// backend's read cache).

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Platform/Storage/Settings.h"

namespace ff {

class MemorySettings final : public ISettingsBackend {
  public:
    using Value = std::variant<int, float, std::string>;

    // The value under `key` with its type; null when absent. Valid until the next change.
    const Value* Lookup(std::string_view key) const;
    // Replaces `keys` with every key changed inside the open scopes (with repeats); empty
    // outside any scope. The views are valid until the cache or its scopes next change.
    void KeysChangedInScopes(std::vector<std::string_view>& keys) const;

    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    std::vector<std::string> Keys() override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void BeginScope() override;
    void EndScope(bool commit) override;

  private:
    // Transparent hashing so that string_view keys are looked up without a copy.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    template <class T>
    const T* Find(std::string_view key) const;
    template <class T>
    void Set(std::string_view key, T&& value);
    void RememberBefore(std::string_view key);

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;

    // What each open scope changed, innermost last: a key and the value it held before (none
    // when it was absent). Rolling back replays a log backwards.
    struct Undo {
        std::string key;
        std::optional<Value> before;
    };
    std::vector<std::vector<Undo>> scopes_;
};

}  // namespace ff
