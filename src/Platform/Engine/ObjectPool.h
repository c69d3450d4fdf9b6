#pragma once
// Slabs of equal slots for the scene's small blocks: objects, components, their child and
// component lists, and routine frames. A scene's blocks sit together in creation order, and a
// slab whose last block is freed waits, empty, for blocks of any size, so that tearing a large
// scene down hands the C library nothing instead of a scattered chunk per object. The pool
// keeps what the largest scene needed, as the C library's heap would.
//
// Blocks never move while they live. Sizes above `kMaxBlock` go to the global allocator.
// Main thread only, as the objects are. Under AddressSanitizer a free slot is poisoned, so a
// read through a stale pointer is reported as it would be on the heap.

#include <cstddef>
#include <cstdint>
#include <new>

namespace ff::internal {

class ObjectPool {
  public:
    static const size_t kSlabBytes;
    static constexpr size_t kGrain = 16;
    static constexpr size_t kMaxBlock = 1024;

    static void* Allocate(size_t size) {
        if (size > kMaxBlock) return ::operator new(size);
        return AllocateSmall(ClassOf(size));
    }
    static void Free(void* block, size_t size) noexcept {
        if (!block) return;
        if (size > kMaxBlock) {
            ::operator delete(block);  // not the sized form: not every compiler declares it
            return;
        }
        FreeSmall(block, ClassOf(size));
    }

    // For tests and measurements: slabs made (empty ones included), and empty ones.
    static size_t SlabCount();
    static size_t EmptySlabCount();
    static size_t LiveBlocks();
    // Whether `block`'s memory is poisoned for the address sanitizer (false without it).
    static bool IsPoisoned(const void* block);

  private:
    static constexpr size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain; }
    static void* AllocateSmall(size_t sizeClass);
    static void FreeSmall(void* block, size_t sizeClass) noexcept;
};

// An allocator over the pool, for the scene's per-object lists.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(ObjectPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { ObjectPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace ff::internal
