#pragma once
// An in-memory settings store that remembers, for every key written, which outermost
// transaction the write belonged to (tests). Two writes of one game action must share one
// committed transaction, or a kill between them keeps half of the action.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Storage/Settings.h"

namespace game_test {

class ScopeRecordingSettings final : public ff::ISettingsBackend {
  public:
    static constexpr int kNoTransaction = 0;

    // The transaction of the last write of `key`: kNoTransaction when it was written on its
    // own, -1 when it was not written or its transaction was rolled back; else a number that
    // two writes share exactly when they were committed together.
    int TransactionOf(const std::string& key) const {
        auto found = writes_.find(key);
        if (found == writes_.end()) return -1;
        for (int rolledBack : rolledBack_)
            if (found->second == rolledBack) return -1;
        return found->second;
    }
    void Forget() { writes_.clear(); }

    int GetInt(std::string_view key, int defaultValue) override {
        return store_->GetInt(key, defaultValue);
    }
    void SetInt(std::string_view key, int value) override {
        Note(key);
        store_->SetInt(key, value);
    }
    float GetFloat(std::string_view key, float defaultValue) override {
        return store_->GetFloat(key, defaultValue);
    }
    void SetFloat(std::string_view key, float value) override {
        Note(key);
        store_->SetFloat(key, value);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        return store_->GetString(key, defaultValue);
    }
    void SetString(std::string_view key, std::string_view value) override {
        Note(key);
        store_->SetString(key, value);
    }
    bool HasKey(std::string_view key) override { return store_->HasKey(key); }
    std::vector<std::string> Keys() override { return store_->Keys(); }
    void DeleteKey(std::string_view key) override {
        Note(key);
        store_->DeleteKey(key);
    }
    void DeleteAll() override { store_->DeleteAll(); }
    void BeginScope() override {
        if (depth_++ == 0) current_ = ++transactions_;
        store_->BeginScope();
    }
    void EndScope(bool commit) override {
        // An inner rollback undoes only its own writes; an outer one all of the transaction's.
        if (--depth_ == 0) {
            if (!commit) rolledBack_.push_back(current_);
            current_ = kNoTransaction;
        }
        store_->EndScope(commit);
    }

  private:
    void Note(std::string_view key) { writes_[std::string(key)] = current_; }

    std::unique_ptr<ff::ISettingsBackend> store_ = ff::MakeMemorySettings();
    std::map<std::string, int> writes_;
    std::vector<int> rolledBack_;
    int depth_ = 0;
    int transactions_ = 0;
    int current_ = kNoTransaction;
};

}  // namespace game_test
