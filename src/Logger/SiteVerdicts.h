#pragma once
// Orvane::FilteredLogger::detail::SiteVerdicts: remembers, per call site, that every output
// configuration rejects its messages of one severity whatever their priority (a category
// rule), so that the next message from there costs one table read instead of a filter pass.
//
// A call site is the caller's function signature (its address: one text per function) and
// a severity. Lock-free for readers; forgotten at once whenever the configuration changes.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Logger/Severity.h"

namespace Orvane::FilteredLogger::detail {

class SiteVerdicts {
  public:
    constexpr SiteVerdicts() = default;
    SiteVerdicts(const SiteVerdicts&) = delete;
    SiteVerdicts& operator=(const SiteVerdicts&) = delete;

    // True when messages of `severity` from `function` are known to be rejected. Lock-free.
    [[nodiscard]] bool Rejects(const char* function, Severity severity) const {
        const uint64_t key = Key(function, severity);
        return slots_[Index(key)].load(std::memory_order_relaxed) == key;
    }

    // Read before filtering a message, and given back to Remember with its verdict.
    [[nodiscard]] uint64_t Generation() const {
        return generation_.load(std::memory_order_seq_cst);
    }
    // Records a rejection worked out against the configuration of `generation`.
    void RememberRejected(const char* function, Severity severity, uint64_t generation);

    // Forgets every verdict; called after the configuration changed.
    void Forget();

  private:
    static constexpr size_t kSlots = 4096;  // a power of two
    static constexpr int kPointerBits = 48;

    // The signature's address with the severity above it: user-space addresses fit in
    // 48 bits. Never zero, so that an empty slot matches nothing.
    static uint64_t Key(const char* function, Severity severity) {
        return reinterpret_cast<uintptr_t>(function) |
               static_cast<uint64_t>(severity) << kPointerBits | uint64_t{1} << 63;
    }
    static size_t Index(uint64_t key) {
        return static_cast<size_t>((key >> 4) ^ (key >> 13) ^ (key >> kPointerBits)) & (kSlots - 1);
    }

    std::atomic<uint64_t> slots_[kSlots] = {};
    std::atomic<uint64_t> generation_{0};
};

}  // namespace Orvane::FilteredLogger::detail
