// KitBlocks: where the kit's vectors take the blocks that hold their elements.
//
// Small blocks come from the C allocator as they are. Large ones (kLargeBlock
// bytes and more) are the arrays of element-wise work, the arrays a loop makes
// and drops, and arrays that grow: the C allocator maps each of them afresh
// and gives it back to the system when it is freed, so every page of every
// new large array faults on its first touch, and that cost, not the
// arithmetic, dominated such loops. So a large block given back is kept (per
// thread, as engines run on their callers' threads) and the next request it
// fits takes it: a loop that makes and drops arrays of one size touches the
// same pages again, and a growing array takes a kept block with room to grow
// into (the one it grew into last time, in a loop that builds it anew). What is kept is bounded by count and by bytes;
// when a block would go over, the oldest ones go back to the system first. A growing block is moved by realloc, which
// for a large block remaps its pages instead of copying them.
//
// A block's size is known to its owner (a vector's capacity), which gives it
// back with that size; the blocks are plain C allocator blocks throughout.
#pragma once

#include <cstddef>

class KitBlocks {
public:
    // Blocks of this many bytes and more are kept for reuse.
    static constexpr std::size_t kLargeBlock = std::size_t(256) << 10;
    // At most this many blocks, of at most kMaxKeptBytes together, are kept per thread.
    static constexpr int kMaxKept = 8;
    static constexpr std::size_t kMaxKeptBytes = std::size_t(512) << 20;
    // A block that grows may take a kept block up to this many times the size it asks for.
    static constexpr std::size_t kGrowthReach = 32;

    // A block of at least `bytes` bytes (bytes > 0), all zero when zeroed; `granted` is set to
    // the size it really has. Null when memory runs out.
    static void* allocate(std::size_t bytes, bool zeroed, std::size_t& granted);
    // The block (of `granted` bytes, or null with granted 0) made at least `bytes` long, its
    // first `keep` bytes kept; what lies past them is unset. `granted` becomes the new size.
    // Null, and the old block untouched, when memory runs out.
    static void* grow(void* block, std::size_t& granted, std::size_t keep, std::size_t bytes);
    // Gives a block of `bytes` bytes back; null is ignored.
    static void release(void* block, std::size_t bytes);

    // Whether large blocks are kept (on unless switched off; the benchmarks compare both).
    static void setKeeping(bool on);
    static bool keeping();
    // Gives every block this thread keeps back to the system.
    static void trim();
    // Blocks and bytes this thread keeps now.
    static int keptCount();
    static std::size_t keptBytes();
};
