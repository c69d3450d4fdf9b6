#include "Logger/CallerName.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace Orvane {
namespace {

constexpr std::string_view kGccAnonymous = "{anonymous}";
constexpr std::string_view kClangAnonymous = "(anonymous namespace)";

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsOperatorSymbol(char c) {
    return std::string_view("+-*/%^&|~!=<>,[]").find(c) != std::string_view::npos;
}

// True when "operator" starts at `i` as a whole word.
bool IsOperatorKeyword(std::string_view s, size_t i) {
    constexpr std::string_view kOperator = "operator";
    if (s.substr(i, kOperator.size()) != kOperator) return false;
    if (i > 0 && IsIdentifierChar(s[i - 1])) return false;
    size_t end = i + kOperator.size();
    return end >= s.size() || !IsIdentifierChar(s[end]);
}

// Skips the operator token that starts at `i` ("operator<<", "operator()", "operator int");
// returns the index of the parameter list's "(".
size_t SkipOperatorName(std::string_view s, size_t i) {
    i += 8;
    if (s.substr(i, 2) == "()") return i + 2;
    if (i < s.size() && s[i] == ' ') {  // conversion, new, delete: the name runs up to "("
        while (i < s.size() && s[i] != '(') ++i;
        return i;
    }
    while (i < s.size() && IsOperatorSymbol(s[i])) ++i;
    return i;
}

// The qualified name of the function: the text between the return type and the parameter
// list ("Orvane::Ads::AdsService<T>::Show"). Empty when there is no parameter list.
std::string_view QualifiedName(std::string_view s) {
    if (size_t with = s.rfind(" [with "); with != std::string_view::npos) s = s.substr(0, with);
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '(' && depth == 0 && s.substr(i, kClangAnonymous.size()) == kClangAnonymous) {
            i += kClangAnonymous.size() - 1;
            continue;
        }
        if (c == 'o' && IsOperatorKeyword(s, i)) {
            size_t paren = SkipOperatorName(s, i);
            if (depth == 0) return s.substr(start, paren - start);
            i = paren - 1;
            continue;
        }
        switch (c) {
            case '<':
            case '[':
            case '{':
                ++depth;
                break;
            case '>':
            case ']':
            case '}':
                --depth;
                break;
            case '(':
                if (depth == 0) return s.substr(start, i - start);
                ++depth;
                break;
            case ')':
                --depth;
                break;
            case ' ':
                if (depth == 0) start = i + 1;
                break;
            default:
                break;
        }
    }
    return {};
}

class BoundedWriter {
  public:
    BoundedWriter(char* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Put(char c) {
        if (length_ + 1 < capacity_) out_[length_++] = c;
    }
    void Put(std::string_view text) {
        for (char c : text) Put(c);
    }
    size_t Finish() {
        if (capacity_ > 0) out_[length_] = '\0';
        return length_;
    }
    size_t length() const { return length_; }

  private:
    char* out_;
    size_t capacity_;
    size_t length_ = 0;
};

// Writes the parts of a "::"-qualified name joined by ".", without template arguments or
// anonymous namespaces.
size_t WriteDotted(std::string_view name, char* out, size_t capacity) {
    while (!name.empty() && (name.front() == '*' || name.front() == '&')) name.remove_prefix(1);
    BoundedWriter writer(out, capacity);
    int depth = 0;
    size_t partStart = 0;
    auto flushPart = [&](size_t end) {
        std::string_view part = name.substr(partStart, end - partStart);
        if (part.empty() || part == kGccAnonymous || part == kClangAnonymous) return;
        if (writer.length() > 0) writer.Put('.');
        int templateDepth = 0;
        for (char c : part) {
            if (c == '<' && !part.starts_with("operator")) {
                ++templateDepth;
            } else if (c == '>' && templateDepth > 0) {
                --templateDepth;
            } else if (templateDepth == 0) {
                writer.Put(c);
            }
        }
    };
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == 'o' && IsOperatorKeyword(name, i)) break;  // the operator is the last part
        if (c == '<' || c == '(' || c == '{') ++depth;
        if (c == '>' || c == ')' || c == '}') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            flushPart(i);
            partStart = i + 2;
            ++i;
        }
    }
    flushPart(name.size());
    return writer.Finish();
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// Names of functions that logged, keyed by the address of their signature text. Entries are
// written once into a fixed arena and published with a release store; they are never freed.
class CallerNameCache {
  public:
    std::string_view Find(const char* signature, char* fallback, size_t capacity) {
        size_t start = std::hash<const void*>{}(signature) % kSlots;
        for (size_t probe = 0; probe < kProbes; ++probe) {
            std::atomic<const Entry*>& slot = slots_[(start + probe) % kSlots];
            const Entry* entry = slot.load(std::memory_order_acquire);
            if (!entry) entry = Insert(slot, signature);
            if (!entry) break;  // arena full
            if (entry->signature == signature) return {entry->name, entry->length};
        }
        return {fallback, DottedCallerName(signature, fallback, capacity)};
    }

  private:
    struct Entry {
        const char* signature;
        size_t length;
        char name[1];  // length + 1 characters in the arena
    };
    static constexpr size_t kSlots = 8192;
    static constexpr size_t kProbes = 16;
    static constexpr size_t kArenaBytes = 1 << 20;

    // Fills a new entry and tries to claim the empty slot with it; answers what the slot
    // holds afterwards (ours or a racing thread's), or null when the arena is full.
    const Entry* Insert(std::atomic<const Entry*>& slot, const char* signature) {
        char name[512];
        size_t length = DottedCallerName(signature, name, sizeof name);
        size_t bytes =
            (offsetof(Entry, name) + length + 1 + alignof(Entry) - 1) & ~(alignof(Entry) - 1);
        size_t offset = used_.fetch_add(bytes, std::memory_order_relaxed);
        if (offset + bytes > kArenaBytes) return nullptr;
        auto* entry = reinterpret_cast<Entry*>(arena_ + offset);
        entry->signature = signature;
        entry->length = length;
        std::memcpy(entry->name, name, length + 1);
        const Entry* expected = nullptr;
        if (slot.compare_exchange_strong(expected, entry, std::memory_order_acq_rel)) return entry;
        return expected;  // another thread filled the slot first; our bytes stay unused
    }

    std::atomic<const Entry*> slots_[kSlots] = {};
    std::atomic<size_t> used_{0};
    alignas(Entry) char arena_[kArenaBytes];
};

}  // namespace

std::string_view CachedDottedCallerName(const char* functionSignature, char* fallback,
                                        size_t capacity) {
    static CallerNameCache* cache = new CallerNameCache();  // used by threads during exit
    if (!functionSignature) return {};
    return cache->Find(functionSignature, fallback, capacity);
}

size_t DottedCallerName(std::string_view functionSignature, char* out, size_t capacity) {
    std::string_view name = QualifiedName(functionSignature);
    return WriteDotted(name, out, capacity);
}

std::string DottedCallerName(std::string_view functionSignature) {
    std::string out(functionSignature.size() + 1, '\0');
    out.resize(DottedCallerName(functionSignature, out.data(), out.size()));
    return out;
}

std::string DottedTypeName(const std::type_info& type) {
    std::string name = Demangle(type);
    std::string out(name.size() + 1, '\0');
    out.resize(WriteDotted(name, out.data(), out.size()));
    return out;
}

std::string ShortTypeName(const std::type_info& type) {
    std::string dotted = DottedTypeName(type);
    size_t dot = dotted.rfind('.');
    return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

}  // namespace Orvane
