#pragma once
// Private: the stacks of the last few throws of a thread, written by the throw hook.

#include <typeinfo>

namespace ff::internal {

struct ThrowRecord {
    static constexpr int kMaxFrames = 48;
    // The thrown object and its type, to match it at the catch site.
    const void* object = nullptr;
    const std::type_info* type = nullptr;
    int depth = 0;
    void* frames[kMaxFrames];
};

// A small ring: an exception thrown and caught while another unwinds must not hide it.
struct ThrowRecords {
    static constexpr int kSlots = 4;
    ThrowRecord slots[kSlots];
    int next = 0;
};

ThrowRecords& ThisThreadThrows();

}  // namespace ff::internal
