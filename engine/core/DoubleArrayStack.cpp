#include "engine/core/DoubleArrayStack.h"

const VClass DoubleArrayStack::classInfo("DoubleArrayStack", vclassFactory<DoubleArrayStack>(),
                                  sizeof(DoubleArrayStack), {&VObject::classInfo});

DoubleArrayStack::DoubleArrayStack(QalixProgram* engine) : engine_(engine) {
    // Reserved once, so giving an array back never allocates.
    try {
        for (auto& list : free_) list.reserve(freeLimit);
    } catch (...) {
    }
}

DoubleArrayStack::~DoubleArrayStack() {
    for (auto& list : free_)
        for (DoubleArray* a : list) {
            ASAN_UNPOISON_MEMORY_REGION(a, sizeof(DoubleArray));
            ASAN_UNPOISON_MEMORY_REGION(a->matrix().data(), size_t(a->matrix().length()) * sizeof(double));
            destroy(a);
        }
}

DoubleArray* DoubleArrayStack::allocate() {
    return allocate(1, 1);
}

void DoubleArrayStack::destroy(DoubleArray* array) {
    NumericArray::release(array);
}

int DoubleArrayStack::freeCount() const {
    size_t n = 0;
    for (const auto& list : free_) n += list.size();
    return int(n);
}
