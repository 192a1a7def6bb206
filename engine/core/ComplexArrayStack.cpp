#include "engine/core/ComplexArrayStack.h"

const VClass ComplexArrayStack::classInfo("ComplexArrayStack", vclassFactory<ComplexArrayStack>(),
                                  sizeof(ComplexArrayStack), {&VObject::classInfo});

ComplexArrayStack::ComplexArrayStack(QalixProgram* engine) : engine_(engine) {
    // Reserved once, so giving an array back never allocates.
    try {
        for (auto& list : free_) list.reserve(freeLimit);
    } catch (...) {
    }
}

ComplexArrayStack::~ComplexArrayStack() {
    for (auto& list : free_)
        for (ComplexArray* a : list) {
            ASAN_UNPOISON_MEMORY_REGION(a, sizeof(ComplexArray));
            ASAN_UNPOISON_MEMORY_REGION(a->matrix().data(), size_t(a->matrix().length()) * sizeof(DComplex));
            destroy(a);
        }
}

ComplexArray* ComplexArrayStack::allocate() {
    return allocate(1, 1);
}

void ComplexArrayStack::destroy(ComplexArray* array) {
    NumericArray::release(array);
}

int ComplexArrayStack::freeCount() const {
    size_t n = 0;
    for (const auto& list : free_) n += list.size();
    return int(n);
}
