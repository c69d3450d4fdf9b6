/*
 * Keeps typed values in a hash map and can undo groups of writes. While a scope is open, each
 * change first logs the key's earlier state in the innermost scope's log; ending the scope replays
 * that log backwards or hands it to the scope around it. Reads go straight to the map, so they see
 * writes that may still be rolled back. Nothing here locks, so callers must serialise their calls.
 */
#include "Platform/Storage/MemorySettings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ff {

template <class T>
const T* MemorySettings::Find(std::string_view key) const {
    auto it = values_.find(key);
    // get_if gives null when the variant holds another type, so a key set as the float 1.0 reads
    // as absent through GetInt.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

const MemorySettings::Value* MemorySettings::Lookup(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void MemorySettings::KeysChangedInScopes(std::vector<std::string_view>& keys) const {
    keys.clear();
    for (const std::vector<Undo>& scope : scopes_)
        for (const Undo& undo : scope) keys.push_back(undo.key);
}

int MemorySettings::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float MemorySettings::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string MemorySettings::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

template <class T>
void MemorySettings::Set(std::string_view key, T&& value) {
    // Must come before the map changes, or the log would record the new value and a rollback would
    // restore nothing.
    RememberBefore(key);
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::forward<T>(value));
    else
        it->second = std::forward<T>(value);
}

void MemorySettings::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void MemorySettings::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void MemorySettings::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool MemorySettings::HasKey(std::string_view key) {
    return values_.find(key) != values_.end();
}

std::vector<std::string> MemorySettings::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    // The hash map has no useful order of its own.
    std::sort(keys.begin(), keys.end());
    return keys;
}

void MemorySettings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    // Reached only for a key that exists, so deleting an absent one logs nothing.
    RememberBefore(key);
    values_.erase(it);
}

void MemorySettings::DeleteAll() {
    if (!scopes_.empty())
        for (auto& [key, value] : values_) scopes_.back().push_back({key, std::move(value)});
    values_.clear();
}

void MemorySettings::RememberBefore(std::string_view key) {
    if (scopes_.empty()) return;
    auto it = values_.find(key);
    scopes_.back().push_back(
        {std::string(key), it == values_.end() ? std::nullopt : std::optional<Value>(it->second)});
}

void MemorySettings::BeginScope() {
    scopes_.emplace_back();
}

void MemorySettings::EndScope(bool commit) {
    if (scopes_.empty()) return;
    // Taken out first, because pop_back destroys the scope's log.
    std::vector<Undo> log = std::move(scopes_.back());
    scopes_.pop_back();
    if (commit) {
        // The outer scope may still roll back, and must then undo these writes too.
        if (!scopes_.empty())
            scopes_.back().insert(scopes_.back().end(), std::make_move_iterator(log.begin()),
                                  std::make_move_iterator(log.end()));
        return;
    }
    // A key written twice has two entries. Going 1, 2, 3 logs 1 then 2; undoing the newest first
    // restores 2, then 1, while the other order would end on 2.
    for (auto undo = log.rbegin(); undo != log.rend(); ++undo) {
        if (undo->before)
            values_.insert_or_assign(std::move(undo->key), std::move(*undo->before));
        else
            values_.erase(undo->key);
    }
}

std::unique_ptr<ISettingsBackend> MakeMemorySettings() {
    return std::make_unique<MemorySettings>();
}

}  // namespace ff
