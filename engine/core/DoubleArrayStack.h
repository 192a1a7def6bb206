// DoubleArrayStack - the allocator of real matrices.
//
// Real arrays are made here (1 x 1, then sized by the value factories) and
// destroyed here with their storage. No free list is kept; destroy() is
// static so that a cell can give its array back even after the engine that
// was current when it was made has gone.
#pragma once

#include "platform/classlib/VObject.h"

class QalixProgram;
class DoubleArray;

class DoubleArrayStack : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit DoubleArrayStack(QalixProgram* engine) : engine_(engine) {}

    // A new 1 x 1 real array, or null when memory runs out.
    DoubleArray* allocate();
    // A new rows x cols real array (zero-filled), or null.
    DoubleArray* allocate(int rows, int cols);
    void release(DoubleArray* array) { destroy(array); }
    static void destroy(DoubleArray* array);

    QalixProgram* engine() const { return engine_; }

private:
    QalixProgram* engine_;
};
