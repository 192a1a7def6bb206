#include "platform/numerics/KitBlocks.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> keepOn{true};

// The blocks one thread keeps, oldest first. Plain data, so that it stays readable while the
// thread's objects are destroyed at its exit; the reaper below empties it then.
struct Kept {
    void* block[KitBlocks::kMaxKept];
    std::size_t size[KitBlocks::kMaxKept];
    int count;
    std::size_t bytes;
    bool reaperArmed;
    bool closed;  // the thread is ending: nothing more is kept
};
thread_local Kept kept{};

void forget(int k) {
    kept.bytes -= kept.size[k];
    for (int j = k + 1; j < kept.count; ++j) {
        kept.block[j - 1] = kept.block[j];
        kept.size[j - 1] = kept.size[j];
    }
    --kept.count;
}

void dropAll() {
    while (kept.count > 0) {
        void* b = kept.block[0];
        ASAN_UNPOISON_MEMORY_REGION(b, kept.size[0]);
        forget(0);
        std::free(b);
    }
}

struct Reaper {
    ~Reaper() {
        dropAll();
        kept.closed = true;
    }
};

// The smallest kept block of at least `bytes` and at most `limit` bytes (so that a small request
// does not take a large block), taken out of the list; null when none fits.
void* takeFitting(std::size_t bytes, std::size_t limit, std::size_t& granted) {
    int best = -1;
    for (int k = 0; k < kept.count; ++k)
        if (kept.size[k] >= bytes && kept.size[k] <= limit && (best < 0 || kept.size[k] < kept.size[best])) best = k;
    if (best < 0) return nullptr;
    void* b = kept.block[best];
    granted = kept.size[best];
    forget(best);
    ASAN_UNPOISON_MEMORY_REGION(b, granted);
    return b;
}

}  // namespace

void* KitBlocks::allocate(std::size_t bytes, bool zeroed, std::size_t& granted) {
    granted = 0;
    if (bytes >= kLargeBlock && kept.count > 0) {
        if (void* b = takeFitting(bytes, bytes + bytes / 4, granted)) {
            if (zeroed) std::memset(b, 0, bytes);
            return b;
        }
    }
    // calloc takes pages that the system hands over already zero without writing them.
    void* b = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (b != nullptr) granted = bytes;
    return b;
}

void* KitBlocks::grow(void* block, std::size_t& granted, std::size_t keep, std::size_t bytes) {
    if (block != nullptr && bytes <= granted) return block;
    if (bytes >= kLargeBlock && kept.count > 0) {
        // A block that grows is likely to go on growing: a kept block up to kGrowthReach times
        // larger serves it, its room then spares the steps that follow (often it is the block
        // the same loop grew last time).
        std::size_t size = 0;
        const std::size_t limit = bytes > SIZE_MAX / kGrowthReach ? SIZE_MAX : bytes * kGrowthReach;
        if (void* b = takeFitting(bytes, limit, size)) {
            if (keep > 0) std::memcpy(b, block, keep);
            release(block, granted);
            granted = size;
            return b;
        }
    }
    void* b = std::realloc(block, bytes);
    if (b == nullptr) return nullptr;
    granted = bytes;
    return b;
}

void KitBlocks::release(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes < kLargeBlock || bytes > kMaxKeptBytes || kept.closed || !keepOn.load(std::memory_order_relaxed)) {
        std::free(block);
        return;
    }
    if (!kept.reaperArmed) {
        kept.reaperArmed = true;
        thread_local Reaper reaper;
        (void)reaper;
    }
    while (kept.count > 0 && (kept.count == kMaxKept || kept.bytes + bytes > kMaxKeptBytes)) {
        void* oldest = kept.block[0];
        ASAN_UNPOISON_MEMORY_REGION(oldest, kept.size[0]);
        forget(0);
        std::free(oldest);
    }
    kept.block[kept.count] = block;
    kept.size[kept.count] = bytes;
    ++kept.count;
    kept.bytes += bytes;
    // A kept block is no one's: a read or write through a stale pointer is caught.
    ASAN_POISON_MEMORY_REGION(block, bytes);
}

void KitBlocks::setKeeping(bool on) {
    keepOn.store(on, std::memory_order_relaxed);
    if (!on) dropAll();
}

bool KitBlocks::keeping() { return keepOn.load(std::memory_order_relaxed); }

void KitBlocks::trim() { dropAll(); }

int KitBlocks::keptCount() { return kept.count; }

std::size_t KitBlocks::keptBytes() { return kept.bytes; }
