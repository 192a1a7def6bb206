// DoubleArrayStack - the allocator of real matrices.
//
// Real arrays are made here (1 x 1, then sized by the value factories) and
// given back here. Interpreted code makes and drops small arrays (scalars
// above all) on every operator, so arrays of up to smallLimit elements are
// kept on bounded free lists, one per element count, and handed out again
// reshaped and zero-filled; larger ones are destroyed with their storage at
// once. destroy() stays static so that code without an engine at hand can
// still give an array back to the heap.
#pragma once

#include "platform/classlib/VObject.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/DoubleArray.h"

class QalixProgram;

class DoubleArrayStack : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    // Arrays of 1..smallLimit elements are recycled, at most freeLimit of each count.
    static constexpr int smallLimit = 16;
    static constexpr int freeLimit = 64;

    explicit DoubleArrayStack(QalixProgram* engine = nullptr);
    ~DoubleArrayStack() override;
    DoubleArrayStack(const DoubleArrayStack&) = delete;
    DoubleArrayStack& operator=(const DoubleArrayStack&) = delete;

    // A new 1 x 1 real array, or null when memory runs out.
    DoubleArray* allocate();
    // A new rows x cols real array (zero-filled), or null.
    DoubleArray* allocate(int rows, int cols) {
        const int64_t n = int64_t(rows) * cols;
        if (rows > 0 && cols > 0 && n <= smallLimit && !free_[n - 1].empty()) {
            DoubleArray* a = free_[n - 1].back();
            free_[n - 1].pop_back();
            ASAN_UNPOISON_MEMORY_REGION(a, sizeof(DoubleArray));
            double* d = a->matrix().data();
            ASAN_UNPOISON_MEMORY_REGION(d, size_t(n) * sizeof(double));
            a->matrix().reshape(rows, cols);
            std::fill(d, d + n, 0.0);
            return a;
        }
        return DoubleArray::create(rows, cols);
    }
    // Takes the array back (kept for reuse or destroyed); null is ignored.
    void release(DoubleArray* array) {
        if (array == nullptr) return;
        const int64_t n = array->matrix().length();
        if (n < 1 || n > smallLimit || free_[n - 1].size() >= free_[n - 1].capacity()) {
            destroy(array);
            return;
        }
        free_[n - 1].push_back(array);
        ASAN_POISON_MEMORY_REGION(array->matrix().data(), size_t(n) * sizeof(double));
        ASAN_POISON_MEMORY_REGION(array, sizeof(DoubleArray));
    }
    static void destroy(DoubleArray* array);

    QalixProgram* engine() const { return engine_; }
    // Arrays waiting for reuse (all element counts).
    int freeCount() const;

private:
    QalixProgram* engine_;
    // free_[n - 1]: arrays of n elements.
    std::vector<DoubleArray*> free_[smallLimit];
};
