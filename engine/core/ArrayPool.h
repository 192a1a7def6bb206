// ArrayPool - the allocator behind DoubleArrayStack and ComplexArrayStack.
//
// Arrays are made here (1 x 1, then sized by the value factories) and given
// back here. Interpreted code makes and drops small arrays (scalars above all)
// on every operator, so arrays of up to smallLimit elements are kept on bounded
// free lists, one per element count, and handed out again reshaped and
// zero-filled; larger ones are destroyed with their storage at once. Makers
// that write every element take larger arrays unfilled. The real
// and the complex pool differ only in the array class, so both are this one
// template; each names itself as its own class. destroy() stays static so that
// code without an engine at hand can still give an array back to the heap.
#pragma once

#include "platform/classlib/VObject.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/NumericArray.h"

class QalixProgram;

template <class Array>
class ArrayPool : public VObject {
public:
    using Element = typename std::remove_reference_t<decltype(std::declval<Array&>().matrix())>::value_type;

    // Arrays of 1..smallLimit elements are recycled, at most freeLimit of each count.
    static constexpr int smallLimit = 16;
    static constexpr int freeLimit = 64;

    ArrayPool(const ArrayPool&) = delete;
    ArrayPool& operator=(const ArrayPool&) = delete;

    // A new 1 x 1 array, or null when memory runs out.
    Array* allocate() { return allocate(1, 1); }
    // A new rows x cols array (zero-filled), or null.
    Array* allocate(int rows, int cols) {
        const int64_t n = int64_t(rows) * cols;
        if (rows > 0 && cols > 0 && n <= smallLimit && !free_[n - 1].empty()) {
            Array* a = free_[n - 1].back();
            free_[n - 1].pop_back();
            ASAN_UNPOISON_MEMORY_REGION(a, sizeof(Array));
            Element* d = a->matrix().data();
            ASAN_UNPOISON_MEMORY_REGION(d, size_t(n) * sizeof(Element));
            a->matrix().reshape(rows, cols);
            std::fill(d, d + n, Element());
            return a;
        }
        return Array::create(rows, cols);
    }
    // A new rows x cols array whose elements the caller writes, every one,
    // before anything reads them: larger arrays are not zero-filled first.
    Array* allocateUnfilled(int rows, int cols) {
        if (int64_t(rows) * cols <= smallLimit) return allocate(rows, cols);
        return Array::createUnfilled(rows, cols);
    }
    // Takes the array back (kept for reuse or destroyed); null is ignored.
    void release(Array* array) {
        if (array == nullptr) return;
        const int64_t n = array->matrix().length();
        if (n < 1 || n > smallLimit || free_[n - 1].size() >= free_[n - 1].capacity()) {
            destroy(array);
            return;
        }
        free_[n - 1].push_back(array);
        ASAN_POISON_MEMORY_REGION(array->matrix().data(), size_t(n) * sizeof(Element));
        ASAN_POISON_MEMORY_REGION(array, sizeof(Array));
    }
    static void destroy(Array* array) { NumericArray::release(array); }

    QalixProgram* engine() const { return engine_; }
    // Arrays waiting for reuse (all element counts).
    int freeCount() const {
        size_t n = 0;
        for (const auto& list : free_) n += list.size();
        return int(n);
    }

protected:
    explicit ArrayPool(QalixProgram* engine) : engine_(engine) {
        // Reserved once, so giving an array back never allocates.
        try {
            for (auto& list : free_) list.reserve(freeLimit);
        } catch (...) {
        }
    }
    ~ArrayPool() override {
        for (auto& list : free_)
            for (Array* a : list) {
                ASAN_UNPOISON_MEMORY_REGION(a, sizeof(Array));
                ASAN_UNPOISON_MEMORY_REGION(a->matrix().data(), size_t(a->matrix().length()) * sizeof(Element));
                destroy(a);
            }
    }

private:
    QalixProgram* engine_;
    // free_[n - 1]: arrays of n elements.
    std::vector<Array*> free_[smallLimit];
};
