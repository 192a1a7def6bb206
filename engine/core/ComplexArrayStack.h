// ComplexArrayStack - the allocator of complex matrices.
//
// The complex counterpart of DoubleArrayStack: arrays are made here and
// destroyed here with their storage, without a free list.
#pragma once

#include "platform/classlib/VObject.h"

class QalixProgram;
class ComplexArray;

class ComplexArrayStack : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit ComplexArrayStack(QalixProgram* engine) : engine_(engine) {}

    // A new 1 x 1 complex array, or null when memory runs out.
    ComplexArray* allocate();
    // A new rows x cols complex array (zero-filled), or null.
    ComplexArray* allocate(int rows, int cols);
    void release(ComplexArray* array) { destroy(array); }
    static void destroy(ComplexArray* array);

    QalixProgram* engine() const { return engine_; }

private:
    QalixProgram* engine_;
};
