// DoubleArrayStack - the allocator of real matrices: the array pool
// (ArrayPool.h) over DoubleArray, registered under its own class name.
#pragma once

#include "engine/core/ArrayPool.h"
#include "engine/core/DoubleArray.h"

class DoubleArrayStack : public ArrayPool<DoubleArray> {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit DoubleArrayStack(QalixProgram* engine = nullptr) : ArrayPool(engine) {}
};
