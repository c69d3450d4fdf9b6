#include "Logger/SiteVerdicts.h"

namespace Orvane::FilteredLogger::detail {

void SiteVerdicts::RememberRejected(const char* function, Severity severity, uint64_t generation) {
    // Widened first: on a 32-bit target (the browser build) the shift would be past the width.
    const uint64_t address = reinterpret_cast<uintptr_t>(function);
    if (!function || address >> kPointerBits) return;
    const uint64_t key = Key(function, severity);
    std::atomic<uint64_t>& slot = slots_[Index(key)];
    slot.store(key, std::memory_order_seq_cst);
    // The configuration changed while this verdict was worked out: it may be stale. The
    // change moved the generation on before clearing, so either the clear or this check
    // removes it.
    if (Generation() != generation) {
        uint64_t expected = key;
        slot.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
    }
}

void SiteVerdicts::Forget() {
    generation_.fetch_add(1, std::memory_order_seq_cst);
    for (std::atomic<uint64_t>& slot : slots_) slot.store(0, std::memory_order_seq_cst);
}

}  // namespace Orvane::FilteredLogger::detail
