#include "engine/core/DatumStack.h"

#include <new>

const VClass DatumStack::classInfo("DatumStack", vclassFactory<DatumStack>(), sizeof(DatumStack),
                                   {&VObject::classInfo});

DatumStack::DatumStack(QalixProgram* engine) : engine_(engine) {
    // Reserved once, so giving a cell back never allocates.
    try {
        free_.reserve(freeLimit);
    } catch (...) {
    }
}

DatumStack::~DatumStack() {
    // Shelved cells give their arrays back to the heap as they go.
    for (int k = 0; k < scalarCount_; ++k) delete scalars_[k];
    for (SymbolEntry* cell : free_) {
        ASAN_UNPOISON_MEMORY_REGION(cell, sizeof(SymbolEntry));
        delete cell;
    }
}

SymbolEntry* DatumStack::takeNew() { return new (std::nothrow) SymbolEntry(); }
