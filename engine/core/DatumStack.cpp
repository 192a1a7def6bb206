#include "engine/core/DatumStack.h"

#include <new>

#include "engine/core/SymbolEntry.h"

const VClass DatumStack::classInfo("DatumStack", vclassFactory<DatumStack>(),
                                  sizeof(DatumStack), {&VObject::classInfo});

SymbolEntry* DatumStack::take() {
    return new (std::nothrow) SymbolEntry();
}

void DatumStack::give(SymbolEntry* cell) {
    delete cell;
}
