// ComplexArrayStack - the allocator of complex matrices: the array pool
// (ArrayPool.h) over ComplexArray, registered under its own class name.
#pragma once

#include "engine/core/ArrayPool.h"
#include "engine/core/ComplexArray.h"

class ComplexArrayStack : public ArrayPool<ComplexArray> {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit ComplexArrayStack(QalixProgram* engine = nullptr) : ArrayPool(engine) {}
};
