#include "engine/core/DoubleArrayStack.h"

#include "engine/core/DoubleArray.h"

const VClass DoubleArrayStack::classInfo("DoubleArrayStack", vclassFactory<DoubleArrayStack>(),
                                  sizeof(DoubleArrayStack), {&VObject::classInfo});

DoubleArray* DoubleArrayStack::allocate() {
    return DoubleArray::create(1, 1);
}

DoubleArray* DoubleArrayStack::allocate(int rows, int cols) {
    return DoubleArray::create(rows, cols);
}

void DoubleArrayStack::destroy(DoubleArray* array) {
    NumericArray::release(array);
}
