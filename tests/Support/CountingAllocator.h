#pragma once
// A test program that links CountingAllocator.cpp replaces the global allocation functions
// with ones that count, so it must be a program of its own: every other test in it would be
// counted too.

namespace ff::testing {

// Heap allocations through operator new since the program started; compare two readings.
long AllocationCount();

}  // namespace ff::testing
