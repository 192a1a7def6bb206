#include "engine/core/ComplexArrayStack.h"

#include "engine/core/ComplexArray.h"

const VClass ComplexArrayStack::classInfo("ComplexArrayStack", vclassFactory<ComplexArrayStack>(),
                                  sizeof(ComplexArrayStack), {&VObject::classInfo});

ComplexArray* ComplexArrayStack::allocate() {
    return ComplexArray::create(1, 1);
}

ComplexArray* ComplexArrayStack::allocate(int rows, int cols) {
    return ComplexArray::create(rows, cols);
}

void ComplexArrayStack::destroy(ComplexArray* array) {
    NumericArray::release(array);
}
