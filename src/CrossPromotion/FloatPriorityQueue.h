#pragma once
// A priority queue keyed by float: the lowest value comes out first, equal values in the order
// they went in, and a waiting key's value can be changed (it then queues behind the others of
// its new value). Not thread-safe; its owner locks.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace Orvane::CrossPromotion {

template <class Key>
class FloatPriorityQueue {
  public:
    // False when the key is already waiting (its value is left alone).
    bool Push(const Key& key, float priority) {
        if (index_.count(key)) return false;
        auto it = order_.insert({priority, next_++, key}).first;
        index_.emplace(key, it);
        return true;
    }

    // The waiting key with the lowest value, removed; nothing when empty.
    std::optional<Key> Pop() {
        if (order_.empty()) return std::nullopt;
        auto first = order_.begin();
        Key key = std::get<2>(*first);
        index_.erase(key);
        order_.erase(first);
        return key;
    }

    // False when the key is not waiting.
    bool ChangePriority(const Key& key, float priority) {
        auto found = index_.find(key);
        if (found == index_.end()) return false;
        order_.erase(found->second);
        found->second = order_.insert({priority, next_++, key}).first;
        return true;
    }

    [[nodiscard]] std::optional<float> PriorityOf(const Key& key) const {
        auto found = index_.find(key);
        if (found == index_.end()) return std::nullopt;
        return std::get<0>(*found->second);
    }
    [[nodiscard]] bool Contains(const Key& key) const { return index_.count(key) != 0; }
    [[nodiscard]] size_t Size() const { return order_.size(); }
    [[nodiscard]] bool Empty() const { return order_.empty(); }
    void Clear() {
        order_.clear();
        index_.clear();
    }

  private:
    using Entry = std::tuple<float, uint64_t, Key>;
    std::set<Entry> order_;
    std::map<Key, typename std::set<Entry>::iterator> index_;
    uint64_t next_ = 0;
};

}  // namespace Orvane::CrossPromotion
