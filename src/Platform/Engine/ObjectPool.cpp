#include "Platform/Engine/ObjectPool.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define FF_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FF_POOL_ASAN 1
#endif
#endif

#ifdef FF_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define FF_POISON(p, n) __asan_poison_memory_region((p), (n))
#define FF_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define FF_POISON(p, n) ((void)(p), (void)(n))
#define FF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ff::internal {
namespace {
constexpr size_t kSlab = 16 * 1024;
// Slabs are cut from blocks of this many, so that aligning them wastes nothing between them
// and the pages of a block are touched only as its slabs are used.
constexpr size_t kSlabsPerBlock = 64;
}  // namespace

const size_t ObjectPool::kSlabBytes = kSlab;

namespace {

// Aligned to its own size, so that a block finds its slab by masking its address.
struct Slab {
    Slab* prev;
    Slab* next;      // in its class's list of slabs with room, or in the list of empty ones
    void* freeList;  // freed slots, each holding the next
    uint32_t live;
    uint32_t bump;  // offset of the first slot never handed out
    uint32_t slotBytes;
    bool listed;
    // In the first slab of a block only: the block made before it. The chain from
    // `g_newestBlock` keeps every block's start in reach, as a leak checker wants.
    void* olderBlock;
};
constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(Slab) <= kHeaderBytes);

constexpr size_t kClasses = ObjectPool::kMaxBlock / ObjectPool::kGrain + 1;

// Constant-initialised and trivially destructible: blocks may be freed during static
// destruction, and the first may be asked for during static initialisation.
Slab* g_withRoom[kClasses];
// Empty slabs, of any size of slot until one is taken again: a scene load builds about what
// it tore down, and an object made and destroyed every frame stays cheap.
Slab* g_empty = nullptr;
void* g_newestBlock = nullptr;
char* g_blockNext = nullptr;  // the rest of the newest block
char* g_blockEnd = nullptr;
size_t g_slabCount = 0;
size_t g_emptyCount = 0;
size_t g_liveBlocks = 0;

bool IsFull(const Slab* s) {
    return !s->freeList && s->bump + s->slotBytes > kSlab;
}

void Link(Slab* s, size_t sizeClass) {
    s->prev = nullptr;
    s->next = g_withRoom[sizeClass];
    if (s->next) s->next->prev = s;
    g_withRoom[sizeClass] = s;
    s->listed = true;
}

void Unlink(Slab* s, size_t sizeClass) {
    if (s->prev)
        s->prev->next = s->next;
    else
        g_withRoom[sizeClass] = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
    s->listed = false;
}

Slab* NewSlab(size_t sizeClass) {
    void* memory;
    if (g_empty) {
        memory = g_empty;
        g_empty = g_empty->next;
        --g_emptyCount;
    } else {
        if (g_blockNext == g_blockEnd) {
            void* block = std::aligned_alloc(kSlab, kSlab * kSlabsPerBlock);
            if (!block) throw std::bad_alloc();
            FF_POISON(block, kSlab * kSlabsPerBlock);
            FF_UNPOISON(block, kHeaderBytes);
            static_cast<Slab*>(block)->olderBlock = g_newestBlock;
            g_newestBlock = block;
            g_blockNext = static_cast<char*>(block);
            g_blockEnd = g_blockNext + kSlab * kSlabsPerBlock;
        }
        memory = g_blockNext;
        g_blockNext += kSlab;
        ++g_slabCount;
        FF_UNPOISON(memory, kHeaderBytes);
    }
    auto* s = static_cast<Slab*>(memory);
    s->freeList = nullptr;
    s->live = 0;
    s->bump = kHeaderBytes;
    s->slotBytes = static_cast<uint32_t>(sizeClass * ObjectPool::kGrain);
    Link(s, sizeClass);
    return s;
}

void ReleaseSlab(Slab* s) {
    // Its slots are poisoned already. The header stays readable: a leak checker does not look
    // for pointers in poisoned memory, and the chain of blocks runs through headers.
    s->next = g_empty;
    g_empty = s;
    ++g_emptyCount;
}

}  // namespace

void* ObjectPool::AllocateSmall(size_t sizeClass) {
    if (sizeClass == 0) sizeClass = 1;
    Slab* s = g_withRoom[sizeClass];
    if (!s) s = NewSlab(sizeClass);
    char* block;
    if (s->freeList) {
        block = static_cast<char*>(s->freeList);
        FF_UNPOISON(block, s->slotBytes);
        s->freeList = *reinterpret_cast<void**>(block);
    } else {
        block = reinterpret_cast<char*>(s) + s->bump;
        s->bump += s->slotBytes;
        FF_UNPOISON(block, s->slotBytes);
    }
    ++s->live;
    ++g_liveBlocks;
    if (IsFull(s)) Unlink(s, sizeClass);
    return block;
}

void ObjectPool::FreeSmall(void* block, size_t sizeClass) noexcept {
    if (sizeClass == 0) sizeClass = 1;
    auto* s = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(kSlab - 1));
    *static_cast<void**>(block) = s->freeList;
    s->freeList = block;
    FF_POISON(block, s->slotBytes);
    --g_liveBlocks;
    if (--s->live == 0) {
        if (s->listed) Unlink(s, sizeClass);
        ReleaseSlab(s);
    } else if (!s->listed) {
        Link(s, sizeClass);
    }
}

size_t ObjectPool::SlabCount() {
    return g_slabCount;
}

size_t ObjectPool::EmptySlabCount() {
    return g_emptyCount;
}

size_t ObjectPool::LiveBlocks() {
    return g_liveBlocks;
}

bool ObjectPool::IsPoisoned(const void* block) {
#ifdef FF_POOL_ASAN
    return __asan_address_is_poisoned(block) != 0;
#else
    (void)block;
    return false;
#endif
}

}  // namespace ff::internal
