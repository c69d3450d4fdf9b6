#include "Platform/Engine/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "Platform/Engine/Debug.h"
#include "Platform/Engine/ThrowRecord.h"

namespace ff {
namespace {

std::string Demangled(const char* symbol) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// "  at Function(args) (module+0x1f2)"; a frame without a symbol keeps the offset, which
// addr2line turns into a line.
std::string DescribeFrame(void* address) {
    // A return address points after the call; one byte back is inside it.
    void* inside = static_cast<char*>(address) - 1;
    Dl_info info{};
    std::string line = "  at ";
    char offset[64] = "";
    if (dladdr(inside, &info) && info.dli_fname) {
        std::snprintf(
            offset, sizeof offset, "+0x%zx",
            static_cast<size_t>(static_cast<char*>(inside) - static_cast<char*>(info.dli_fbase)));
        line += info.dli_sname ? Demangled(info.dli_sname) : std::string("??");
        line += " (";
        line += BaseName(info.dli_fname);
        line += offset;
        line += ")";
    } else {
        std::snprintf(offset, sizeof offset, "%p", address);
        line += "?? (";
        line += offset;
        line += ")";
    }
    return line;
}

std::string Describe(void* const* frames, int depth, int skip) {
    std::string text;
    for (int i = skip; i < depth; ++i) {
        text += DescribeFrame(frames[i]);
        text += '\n';
    }
    return text;
}

// The thrown object of the exception being handled (libstdc++ keeps it as the only member
// of std::exception_ptr).
const void* CurrentThrownObject() {
    std::exception_ptr current = std::current_exception();
    static_assert(sizeof current == sizeof(void*));
    const void* object = nullptr;
    std::memcpy(&object, &current, sizeof object);
    return object;
}

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? "an exception of type " + Demangled(type->name()) : "an unknown exception";
    }
}

}  // namespace

std::string CaptureStackTrace(int skip) {
    void* frames[internal::ThrowRecord::kMaxFrames];
    int depth = backtrace(frames, internal::ThrowRecord::kMaxFrames);
    // Start at the caller, however many frames of our own the build left above it.
    void* caller = __builtin_return_address(0);
    int first = 0;
    while (first < depth && frames[first] != caller) ++first;
    if (first == depth) first = 1;
    return Describe(frames, depth, first + skip);
}

std::string CurrentExceptionStackTrace() {
    const void* object = CurrentThrownObject();
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (object) {
        // Newest first: the memory of an exception handled earlier is reused for later ones.
        const internal::ThrowRecords& records = internal::ThisThreadThrows();
        for (int age = 1; age <= internal::ThrowRecords::kSlots; ++age) {
            const internal::ThrowRecord& record =
                records.slots[(records.next - age + internal::ThrowRecords::kSlots) %
                              internal::ThrowRecords::kSlots];
            // The first frame is the throw hook itself.
            if (record.object == object && record.type == type)
                return Describe(record.frames, record.depth, 1);
        }
    }
    return "  (thrown elsewhere; stack of the catch site)\n" + CaptureStackTrace(1);
}

namespace internal {

void LogCurrentException(std::string_view where) noexcept {
    try {
        std::string message = std::string(where) + " threw: " + CurrentExceptionText();
        Debug::LogException(message, CurrentExceptionStackTrace());
    } catch (...) {
        // Out of memory while reporting: nothing better to do than go on.
    }
}

}  // namespace internal

}  // namespace ff
