/*
 * Replaces the global operator new and delete, adding each block's usable size to a running total
 * and taking it off again when freed. Growth of the total also pushes up a peak. The counters are
 * relaxed atomics: threads may allocate at once, and no other data is ordered by them.
 */
#include "bench/allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void held(void* p) {
    const std::size_t now = live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void release(void* p) {
    if (p != nullptr) {
        // The size has to be read before free, while the block is still valid.
        live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
        std::free(p);
    }
}
}  // namespace

namespace lumbrel::bench {

std::size_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

std::size_t liveBytes() {
    return live.load(std::memory_order_relaxed);
}

std::size_t peakBytes() {
    return peak.load(std::memory_order_relaxed);
}

void resetPeakBytes() {
    // Restarts from the bytes still held, not from zero.
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace lumbrel::bench

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        held(p);
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    release(p);
}

void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
