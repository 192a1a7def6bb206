// DatumStack - the allocator of value cells.
//
// Every cell the engine makes comes from here in its initial state (kind 269,
// no value, no flags, no links) and goes back here to be destroyed. There is
// no free list: a given-back cell is gone, so nothing can reach a stale one.
#pragma once

#include "platform/classlib/VObject.h"

class QalixProgram;
class SymbolEntry;

class DatumStack : public VObject {
public:
    static const VClass classInfo;
    const VClass* iam() const override { return &classInfo; }

    explicit DatumStack(QalixProgram* engine) : engine_(engine) {}

    SymbolEntry* take();
    // Destroys the cell; its value must have been released before. Null is ignored.
    void give(SymbolEntry* cell);

    QalixProgram* engine() const { return engine_; }

private:
    QalixProgram* engine_;
};
