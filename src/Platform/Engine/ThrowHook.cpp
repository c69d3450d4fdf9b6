// Records the stack of every throw. The C++ runtime's throw entry point is wrapped: this
// definition comes first in symbol lookup, takes the trace, and hands over to the runtime's
// own, found once with RTLD_NEXT.

#include <dlfcn.h>
#include <execinfo.h>

#include <typeinfo>

#include "Platform/Engine/ThrowRecord.h"

namespace ff::internal {
namespace {

thread_local ThrowRecords t_records;

// The first backtrace() loads the unwinder; do it before any throw needs it.
const bool g_unwinderLoaded = [] {
    void* frame[1];
    return backtrace(frame, 1) >= 0;
}();

}  // namespace

ThrowRecords& ThisThreadThrows() {
    return t_records;
}

}  // namespace ff::internal

extern "C" {

using ThrowFunction = void (*)(void*, std::type_info*, void (*)(void*));

[[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    ff::internal::ThrowRecords& records = ff::internal::ThisThreadThrows();
    ff::internal::ThrowRecord& record = records.slots[records.next];
    records.next = (records.next + 1) % ff::internal::ThrowRecords::kSlots;
    record.object = object;
    record.type = type;
    record.depth = backtrace(record.frames, ff::internal::ThrowRecord::kMaxFrames);
    static const ThrowFunction runtimeThrow =
        reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    runtimeThrow(object, type, destroy);
    __builtin_unreachable();
}

}  // extern "C"
